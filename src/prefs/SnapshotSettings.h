#pragma once

#include <QString>
#include <QStringList>

class ExportPresetSource;
class QSettings;

// What a viewer snapshot is and where it goes. A plain record; its readers use the fields.
class SnapshotSettings
{
public:
    enum Format : int
    {
        TIFF = 0,
        DPX = 1,
        JPEG = 2
    };
    enum Quality : int
    {
        Full = 0,
        Half = 1,
        Quarter = 2,
        Eighth = 3,
        Sixteenth = 4
    };

    SnapshotSettings();

    // Out-of-range format and quality values read as 0.
    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    static Format toFormatEnum(int value) { return Format(value); }
    static Quality toQualityEnum(int value) { return Quality(value); }
    static int toFormatIndex(Format format) { return int(format); }
    static int toQualityIndex(Quality quality) { return int(quality); }
    static QString toFormatString(Format format);
    static QString toQualityString(Quality quality);
    // The texts of every format and quality, in index order, as the snapshot settings' lists show them.
    static QStringList formatStrings();
    static QStringList qualityStrings();

    Format format = TIFF;
    Quality quality = Full;
    QString directory;
    bool promptForFilename = false;
    bool useExportPreset = false;
    // The export tool whose preset a snapshot may use; not owned, never stored.
    ExportPresetSource* presetSource = nullptr;
};
