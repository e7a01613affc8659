#include "prefs/TangentSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QSettings>

namespace ZarnUiDevice {

TangentSettings::TangentSettings() = default;

TangentSettings::PageMap TangentSettings::configurationForPage(unsigned long page) const
{
    return page < (unsigned long)m_pages.size() ? m_pages.at(int(page)) : PageMap();
}

void TangentSettings::setConfigurationForPage(unsigned long page, PageMap const& map)
{
    if (page < (unsigned long)m_pages.size())
        m_pages[int(page)] = map;
    else
        m_pages.append(map);
}

void TangentSettings::loadSettings(QSettings const& constSettings)
{
    using namespace ZarnPreferences;
    // Groups are entered and left again, so the store ends as it was given.
    QSettings& settings = const_cast<QSettings&>(constSettings);
    m_pages.clear();
    settings.beginGroup(externalUiGroup);
    settings.beginGroup(tangentGroup);
    int const pages = settings.value(pageCount, 4).toInt();
    for (int page = 0; page < pages; ++page) {
        settings.beginGroup(pageNumWithPlaceholder.arg(page));
        PageMap map;
        for (QString const& control : settings.childKeys())
            map.insert(control.toUtf8(), settings.value(control, 0).toInt());
        m_pages.append(map);
        settings.endGroup();
    }
    settings.beginGroup(sensitivity);
    for (QString const& action : settings.childKeys())
        m_sensitivities.insert(action.toUtf8(), settings.value(action, 0).toInt());
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

void TangentSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(externalUiGroup);
    settings.beginGroup(tangentGroup);
    settings.setValue(pageCount, m_pages.size());
    for (int page = 0; page < m_pages.size(); ++page) {
        settings.beginGroup(pageNumWithPlaceholder.arg(page));
        PageMap const& map = m_pages.at(page);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            settings.setValue(QString::fromUtf8(it.key()), it.value());
        settings.endGroup();
    }
    settings.beginGroup(sensitivity);
    for (auto it = m_sensitivities.cbegin(); it != m_sensitivities.cend(); ++it)
        settings.setValue(QString::fromUtf8(it.key()), it.value());
    settings.endGroup();
    settings.endGroup();
    settings.endGroup();
}

} // namespace ZarnUiDevice
