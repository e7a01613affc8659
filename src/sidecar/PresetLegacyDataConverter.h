#pragma once

#include <QString>

// Writes one preset of the older single-file tree form as a data file.
class PresetLegacyDataConverter
{
public:
    virtual ~PresetLegacyDataConverter() = default;
    virtual bool saveData(QString const& legacyId, QString const& dataFile) = 0;
};
