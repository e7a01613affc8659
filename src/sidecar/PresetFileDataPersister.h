#pragma once

#include <QString>

// How one preset kind writes and reads the data file of one preset.
class PresetFileDataPersister
{
public:
    virtual ~PresetFileDataPersister() = default;
    // Writes the preset this object holds to the file.
    virtual bool saveData(QString const& dataFile) = 0;
    // Reads the file into this object.
    virtual bool loadData(QString const& dataFile) = 0;
    // Export presets report the preset they hold; other kinds give empty text.
    virtual QString getExportFormat() const { return QString(); }
    virtual QString getExportResolution() const { return QString(); }
    virtual QString getExportFramerate() const { return QString(); }
    virtual QString getExportOutputFolder() const { return QString(); }
};
