#pragma once

#include "export/formats/ExportPreset.h"

#include <QMap>
#include <QWidget>

class ExportPresetController;
class ExportPresetFlatModel;
class QComboBox;
class TovaExportSource;

// The two choosers above the export dialog's tabs: what to export and which preset.
class ExportDialogTopWidget : public QWidget
{
    Q_OBJECT
public:
    ExportDialogTopWidget(ExportPresetController* controller, QMap<int, TovaExportSource*> const& sources,
                          QWidget* parent = nullptr);

    QComboBox* sourceBox() const { return m_source; }
    QComboBox* presetBox() const { return m_preset; }
    // The export target of the chosen source entry.
    int currentTarget() const;
    // False when the chosen source says its export would have no sound.
    bool currentSourceHasSound() const;

signals:
    void presetChanged(ExportPresetPtr preset);
    // The chosen source changed: whether its export would have sound.
    void soundChanged(bool hasSound);

public slots:
    void onPresetSelected(int);

private:
    void fillSources();

    ExportPresetController* m_controller;
    QComboBox* m_source;
    QComboBox* m_preset;
    ExportPresetFlatModel* m_model;
    QMap<int, TovaExportSource*> m_sources;
};
