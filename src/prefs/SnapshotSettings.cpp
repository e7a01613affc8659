#include "prefs/SnapshotSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// Linux desktops often have no desktop folder: then pictures, then home.
QString desktopFolder()
{
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::PicturesLocation}) {
        QString const folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

// Taken as unsigned, so a negative value is out of range too.
int inRangeOrZero(int value, unsigned largest)
{
    return unsigned(value) <= largest ? value : 0;
}

} // namespace

SnapshotSettings::SnapshotSettings() : directory(desktopFolder()) {}

void SnapshotSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    settings.beginGroup(snapshotGroup);
    format = Format(inRangeOrZero(settings.value(ZarnPreferences::format, 0).toInt(), JPEG));
    quality = Quality(inRangeOrZero(settings.value(ZarnPreferences::quality, 0).toInt(), Sixteenth));
    directory = settings.value(ZarnPreferences::directory, desktopFolder()).toString();
    promptForFilename = settings.value(ZarnPreferences::promptForFilename, false).toBool();
    useExportPreset = settings.value(ZarnPreferences::useExportPreset, false).toBool();
    settings.endGroup();
}

void SnapshotSettings::saveSettings(QSettings& settings)
{
    settings.beginGroup(ZarnPreferences::snapshotGroup);
    settings.setValue(ZarnPreferences::format, int(format));
    settings.setValue(ZarnPreferences::quality, int(quality));
    settings.setValue(ZarnPreferences::directory, directory);
    settings.setValue(ZarnPreferences::promptForFilename, promptForFilename);
    settings.setValue(ZarnPreferences::useExportPreset, useExportPreset);
    settings.endGroup();
}

QString SnapshotSettings::toFormatString(Format format)
{
    switch (format) {
    case TIFF:
        return QStringLiteral("TIFF");
    case DPX:
        return QStringLiteral("DPX");
    case JPEG:
        return QStringLiteral("JPEG");
    }
    return {};
}

QString SnapshotSettings::toQualityString(Quality quality)
{
    switch (quality) {
    case Full:
        return QStringLiteral("Full res");
    case Half:
        return QStringLiteral("Half res");
    case Quarter:
        return QStringLiteral("Quarter res");
    case Eighth:
        return QStringLiteral("Eighth res");
    case Sixteenth:
        return QStringLiteral("Sixteenth res");
    }
    return {};
}

QStringList SnapshotSettings::formatStrings()
{
    QStringList texts;
    for (int i = 0; i < 3; ++i)
        texts << toFormatString(toFormatEnum(i));
    return texts;
}

QStringList SnapshotSettings::qualityStrings()
{
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << toQualityString(toQualityEnum(i));
    return texts;
}
