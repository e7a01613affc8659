/*
 * Declares a form that can be read into an ExportPreset and filled from one, with signals for the
 * work it hands over: exporting, and loading, saving and deleting preset files. An owner joins it
 * to an export tool with connectTo and then lets loadInitialPreset restore the last choices. The
 * accessors return the live widgets, which the form still owns.
 */
#pragma once

#include "export/formats/ExportPreset.h"

#include <QStringList>
#include <QWidget>

// Pointers need no more than these declarations, which keeps the dialog headers out of every
// includer. ExportPreset.h is included in full because the nested FormatType cannot be named from
// a forward declaration.
class DpxExportSettingsDialog;
class ExportToolWidget;
class FormatSettingsDialog;
class JpegExportSettingsDialog;
class K7QSnapshotExportSettingsDialog;
class OpenEXRExportSettingsDialog;
class OutputSettingsDialog;
class OutputTransformComboBox;
class PSDExportSettingsDialog;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class SGIExportSettingsDialog;
class StillsExportPresetWidget;
class TiffExportSettingsDialog;
class TovaOutputTransformSettingsGroupBox;
class TovaSpinBox;

// The stills export form: source, the named stills presets, format, resolution, colour pipeline, location
// and markers-only. Most control changes save the current stills preset at once through the export tool.
class StillsExporterWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StillsExporterWidget(QWidget* parent = nullptr);

    void connectTo(ExportToolWidget* tool);
    void getPresetFields(ExportPreset& preset) const;
    void getFormat(ExportFormat& format) const;
    // The bool is unnamed and has no effect.
    void setPresetFields(ExportPreset const& preset, bool);
    void setFormat(ExportFormat const& format);
    void SetOutputTransformSettingsMenuOptions(ExportFormat::FormatType type, bool withDefaults);

    QStringList presetNames() const;
    StillsExportPresetWidget* presetList() const { return m_presets; }
    QComboBox* sourceBox() const { return m_source; }
    QComboBox* formatBox() const { return m_format; }
    QPushButton* setupButton() const { return m_setup; }
    QComboBox* resolutionBox() const { return m_resolution; }
    TovaSpinBox* widthBox() const { return m_width; }
    TovaSpinBox* heightBox() const { return m_height; }
    QCheckBox* rotateBox() const { return m_rotate; }
    QComboBox* locationBox() const { return m_location; }
    QCheckBox* markersOnlyBox() const { return m_markersOnly; }
    QPushButton* exportButton() const { return m_export; }
    // Open to owners that add buttons of their own, as StillsExporterDialog does with Cancel.
    QHBoxLayout* buttonRow() const { return m_buttonRow; }
    TovaOutputTransformSettingsGroupBox* transformBox() const { return m_transform; }
    FormatSettingsDialog* dialogFor(int format) const;

signals:
    // The preset is a local of onExport and may be changed by receivers, so they must copy what
    // they want to keep.
    void onStillsExport(int target, ExportPreset& preset);
    void onStillsExport();
    void saveStillsExportPresetToFile(QString const& presetName, ExportPreset& preset);
    void loadStillsExportPreset(QString const& presetName);
    void deleteStillsExportPreset(QString const& presetName);

public slots:
    void setPresetFields(ExportPresetPtr preset);
    void setPresetList(QStringList const& names);
    void loadInitialPreset();
    void onExport();
    void toggleShowAdvancedControls(bool show);
    void selectExportPreset(QString const& name);
    void savePresetNameSettings();

private slots:
    void onFileFormatChanged(int index);
    void onResolutionChanged(int index);
    void onWidthHeightChanged(int);
    void onSetupFileFormatButtonClicked();
    void onOutputLocationChanged(int index);
    void onOutputSetupButtonClicked();
    void onImagePipelineChanged(int index);
    void onTargetActivated(int index);
    void onMarkersOnlyToggled(bool);
    void onExportPresetChanged(QString const& name);
    void saveExportPreset();
    void onSaveExportPreset(QString const& name);
    void onDeleteExportPreset(QString const& name);

private:
    QWidget* buildResolutionGroup();
    QWidget* buildLocationGroup();
    void fillFormats();
    void updateFormatControls(int format, bool withDefaults = true);
    OutputTransformSettings chosenTransform() const;
    void updateSizeBoxes();

    OutputTransformComboBox* m_pipeline;
    QLabel* m_pipelineLabel;
    TovaOutputTransformSettingsGroupBox* m_transform;
    QComboBox* m_format;
    QPushButton* m_setup;
    // The resolution and location controls are null until the two build methods have run.
    QComboBox* m_resolution = nullptr;
    TovaSpinBox* m_width = nullptr;
    TovaSpinBox* m_height = nullptr;
    QCheckBox* m_rotate = nullptr;
    QComboBox* m_location = nullptr;
    QPushButton* m_locationSetup = nullptr;
    QComboBox* m_source;
    StillsExportPresetWidget* m_presets;
    QCheckBox* m_markersOnly;
    // Counters rather than flags, because loads nest: onResolutionChanged raises this one again
    // while setPresetFields already holds it. Saving resumes when both are back at zero.
    int m_loading = 0;
    int m_rebuilding = 0;
    bool m_advanced = false;
    // Format number of the preset last loaded, set by setFormat; -1 until then.
    int m_currentFormat = -1;
    QHBoxLayout* m_buttonRow;
    QPushButton* m_export;
    DpxExportSettingsDialog* m_dpx;
    TiffExportSettingsDialog* m_tiff;
    OpenEXRExportSettingsDialog* m_openExr;
    JpegExportSettingsDialog* m_jpeg;
    SGIExportSettingsDialog* m_sgi;
    PSDExportSettingsDialog* m_psd;
    K7QSnapshotExportSettingsDialog* m_snapshot;
    OutputSettingsDialog* m_outputSettings;
};
