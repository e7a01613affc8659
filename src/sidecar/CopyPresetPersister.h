#pragma once

#include "sidecar/PresetFileDataPersister.h"

#include <QString>

// Copies an item's data file to (loadData) or from (saveData) a file outside the preset tree.
class CopyPresetPersister : public PresetFileDataPersister
{
public:
    explicit CopyPresetPersister(QString const& outsidePath) : m_outsidePath(outsidePath) {}

    bool saveData(QString const& dataFile) override;
    bool loadData(QString const& dataFile) override;
    // The system's description and reason of the last failed copy.
    QString getErrorText() const { return m_error; }

private:
    QString m_outsidePath;
    QString m_error;
};
