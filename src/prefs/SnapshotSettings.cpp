/*
 * Loads and saves the snapshot options under one settings group and supplies the texts for its
 * choices. The enums are stored as their integer values, which are also the positions in the text
 * lists, so renumbering an enum changes what saved settings mean.
 */
#include "prefs/SnapshotSettings.h"

#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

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
        // writableLocation() can name a folder that does not exist, hence the test for a real
        // directory.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

} // namespace

// A record that is never loaded still names a folder.
SnapshotSettings::SnapshotSettings() : directory(desktopFolder()) {}

void SnapshotSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;
    // The keys below carry their namespace although there is a using directive: inside the class,
    // a plain name such as directory would mean the member.
    settings.beginGroup(snapshotGroup);
    PreferenceReader const reader(settings);
    format = Format(reader.readInt(ZarnPreferences::format, 0));
    quality = Quality(reader.readInt(ZarnPreferences::quality, 0));
    // The fallback applies only when the key is missing; a stored folder is taken as it is, even
    // if it no longer exists.
    directory = settings.value(ZarnPreferences::directory, desktopFolder()).toString();
    promptForFilename = reader.readBool(ZarnPreferences::promptForFilename, false);
    useExportPreset = reader.readBool(ZarnPreferences::useExportPreset, false);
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
    // Reached by a number outside the enum, which toFormatEnum() lets through; the text is then
    // empty.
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
    // The limit has to match the number of formats: 0, 1 and 2 give TIFF, DPX and JPEG, and a
    // format added as 3 would be absent from the list until the limit is 4.
    for (int i = 0; i < 3; ++i)
        texts << toFormatString(toFormatEnum(i));
    return texts;
}

QStringList SnapshotSettings::qualityStrings()
{
    QStringList texts;
    // The same holds here for the five qualities, 0 to 4.
    for (int i = 0; i < 5; ++i)
        texts << toQualityString(toQualityEnum(i));
    return texts;
}
