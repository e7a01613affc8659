#pragma once

#include "export/formats/ExportPreset.h"

#include <QStringList>
#include <QWidget>

class ExportToolWidget;

// The stills export form, for now the traffic with the export tool's stills presets: the names it was
// given, the preset it loaded last, and the requests it sends.
class StillsExporterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StillsExporterWidget(QWidget* parent = nullptr);

    void connectTo(ExportToolWidget* tool);
    QStringList presetNames() const { return m_names; }
    ExportPresetPtr currentPreset() const { return m_preset; }

signals:
    void onStillsExport(int target, ExportPreset& preset);
    void saveStillsExportPresetToFile(QString const& presetName, ExportPreset& preset);
    void loadStillsExportPreset(QString const& presetName);
    void deleteStillsExportPreset(QString const& presetName);

public slots:
    void setPresetFields(ExportPresetPtr preset);
    void setPresetList(QStringList const& names);
    void loadInitialPreset();
    void toggleShowAdvancedControls(bool show);
    void savePresetNameSettings();

private:
    QStringList m_names;
    ExportPresetPtr m_preset;
    bool m_advanced = false;
};
