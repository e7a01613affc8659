/*
 * Registers and unregisters the compiled-in resource sets and picks the application style sheet.
 * The sheet is sought first as a file in a folder, then as a built-in resource, and one helper
 * reads both. The built-in sheet is readable only while its set is registered, so loading belongs
 * between ZarnResourcesInit and ZarnResourcesDeInit.
 */
#include "core/ZarnResources.h"

#include "core/Logger.h"
#include "core/ZarnApplication.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

// Qt's resource compiler generates these functions at global scope, so they are declared outside
// the namespace below; inside it the names would mean other functions and fail to link.
int qInitResources_background_tiles();
int qInitResources_PaletteArt();
int qInitResources_styles();
int qInitResources_qml();
int qInitResources_fonts();
int qInitResources_FileBrowser();
int qInitResources_widgets();
int qInitResources_model_widgets();
int qInitResources_timeline();
int qCleanupResources_background_tiles();
int qCleanupResources_PaletteArt();
int qCleanupResources_styles();
int qCleanupResources_qml();
int qCleanupResources_fonts();
int qCleanupResources_FileBrowser();
int qCleanupResources_widgets();
int qCleanupResources_model_widgets();
int qCleanupResources_timeline();

namespace {

// The file's bytes up to the first zero byte as UTF-8, or nothing when it cannot be opened or read.
std::optional<QString> readStylesheet(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so only the error state tells a broken read from a short
    // file.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    int const zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes.truncate(zero);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

void ZarnResourcesInit()
{
    qInitResources_background_tiles();
    qInitResources_PaletteArt();
    qInitResources_styles();
    qInitResources_qml();
    qInitResources_fonts();
    qInitResources_FileBrowser();
    qInitResources_widgets();
    qInitResources_model_widgets();
    qInitResources_timeline();
}

void ZarnResourcesDeInit()
{
    qCleanupResources_background_tiles();
    qCleanupResources_PaletteArt();
    qCleanupResources_styles();
    qCleanupResources_qml();
    qCleanupResources_fonts();
    qCleanupResources_FileBrowser();
    qCleanupResources_widgets();
    qCleanupResources_model_widgets();
    qCleanupResources_timeline();
}

QString ZarnResourcesLoadStylesheet()
{
    return ZarnResourcesLoadStylesheet(ZarnApplication::appDirPath());
}

QString ZarnResourcesLoadStylesheet(QString const& appDirPath)
{
    QString const customPath = appDirPath + QDir::separator() + QStringLiteral("zarn_app.qss");
    if (QFileInfo::exists(customPath)) {
        Logger::Instance().log(Logger::LevelInfo, "Loading custom style sheet from app directory.");
        // An empty custom file still counts as read: the optional then holds an empty string and
        // the built-in sheet is not used. Only nullopt leads on to the warning.
        if (std::optional<QString> custom = readStylesheet(customPath)) {
            return *custom;
        }
        Logger::Instance().log(Logger::LevelWarning,
                               "Custom style sheet %s cannot be read; using the built-in one.",
                               qUtf8Printable(customPath));
    }
    return readStylesheet(QStringLiteral(":/styles/zarn_app")).value_or(QString());
}
