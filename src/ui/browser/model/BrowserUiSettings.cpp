/*
 * Holds the browser's scan depth in memory, read from the settings group filebrowser/uisettings at
 * first use, 1 if none is stored, and written back whenever it is set.
 */
#include "ui/browser/model/BrowserUiSettings.h"

#include "core/TovaSettings.h"

namespace {

void enterGroup(TovaSettings& settings)
{
    settings.beginGroup(QStringLiteral("filebrowser"));
    settings.beginGroup(QStringLiteral("uisettings"));
}

} // namespace

BrowserUiSettings& BrowserUiSettings::Instance()
{
    // Loaded before the first caller sees it, and never deleted, so it outlasts other static
    // objects at exit.
    static BrowserUiSettings* const instance = [] {
        auto* settings = new BrowserUiSettings;
        settings->loadSettings();
        return settings;
    }();
    return *instance;
}

void BrowserUiSettings::loadSettings()
{
    TovaSettings settings;
    enterGroup(settings);
    m_scanDepth = settings.value(QStringLiteral("scan_depth"), 1).toInt();
}

void BrowserUiSettings::setScanDepth(int depth)
{
    m_scanDepth = depth;
    TovaSettings settings;
    enterGroup(settings);
    settings.setValue(QStringLiteral("scan_depth"), depth);
}
