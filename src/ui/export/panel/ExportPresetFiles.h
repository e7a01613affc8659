#pragma once

#include "export/formats/ExportPreset.h"
#include "project/PresetTreeData.h"
#include "sidecar/CopyPresetPersister.h"
#include "sidecar/PresetFileDataPersister.h"
#include "sidecar/PresetLegacyDataConverter.h"

#include <QMap>
#include <QString>

#include <cstdint>

// Where the export presets live and how the preset tree reads, writes, copies and converts their files.
namespace ExportPresetFiles {

QString presetFolder();
QString legacyPresetFile();
QString stillsPresetFolder();
// A stills preset name that stays inside the stills folder: no separator, not "." or "..", not empty.
bool isSafeStillsName(QString const& name);
// A root folder with one preset per id, in the map's order, named after its preset.
PresetTreeDataPtr flatTree(QMap<QString, ExportPresetPtr> const& presets);

} // namespace ExportPresetFiles

// Writes the caller's preset into an item's file, or reads an item's file into the caller's slot, and
// gives the four summary texts of that preset.
class ExportPresetPersister : public PresetFileDataPersister
{
public:
    explicit ExportPresetPersister(ExportPresetPtr* preset) : m_preset(preset) {}

    bool saveData(QString const& dataFile) override;
    bool loadData(QString const& dataFile) override;
    QString getExportFormat() const override;
    QString getExportResolution() const override;
    QString getExportFramerate() const override;
    QString getExportOutputFolder() const override;

private:
    // The first format, or null.
    ExportFormatPtr firstFormat() const;
    // Scans the QuickTime settings bytes of the format's exporter data for the codec and the rate.
    void scanQuicktimeSettings(ExportFormat const& format) const;

    ExportPresetPtr* m_preset;
    mutable std::uint32_t m_codec = 0;
    mutable std::uint16_t m_rate = 0;
    mutable std::uint16_t m_rateThousandths = 0;
    mutable bool m_hasCodec = false;
    mutable bool m_hasRate = false;
};


// Writes the presets of a preset document, by id, as preset files; runs on the tree's worker and only
// reads its own map.
class LegacyExportPresetConverter : public PresetLegacyDataConverter
{
public:
    explicit LegacyExportPresetConverter(QMap<QString, ExportPresetPtr> presets) : m_presets(std::move(presets))
    {
    }

    bool saveData(QString const& legacyId, QString const& dataFile) override;

private:
    QMap<QString, ExportPresetPtr> m_presets;
};
