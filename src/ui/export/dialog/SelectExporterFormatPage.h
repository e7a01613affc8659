#pragma once

#include "export/formats/ExportFormat.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class AboutPluginDialog;
class AvidDNXExportSettingsDialog;
class AvidExportSettingsDialog;
class DeBayerSettingsDialog;
class DpxExportSettingsDialog;
class ExportPreset;
class FormatSettingsDialog;
class GlimmetExportSettingsDialog;
class IntelMediaExportSettingsDialog;
class JpegExportSettingsDialog;
class K7QCopyExportSettingsDialog;
class K7QTrimExportSettingsDialog;
class NvidiaH264ExportSettingsDialog;
class OpenEXRExportSettingsDialog;
class OS2EncodeExportSettingsDialog;
class OutputSettingsDialog;
class OutputTransformComboBox;
class PluginManager;
class PluginSettingsDialog;
class ProResExportSettingsDialog;
class PSDExportSettingsDialog;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSize;
class QTWrappersExportSettingsDialog;
class QuicktimeExportSettingsDialog;
class SGIExportSettingsDialog;
class SpeedTestExportSettingsDialog;
class TiffExportSettingsDialog;
class TovaOutputTransformSettingsGroupBox;
class TovaSpinBox;

// The "Format" tab: the output format and its settings dialog, resolution, export pipeline and output
// transform, output location and the command-line render script. It tells the other tabs which of their
// controls apply to the chosen format, and refuses a format that has not been set up.
class SelectExporterFormatPage : public QWidget
{
    Q_OBJECT
public:
    SelectExporterFormatPage(boost::shared_ptr<PluginManager> const& plugins, QWidget* parent = nullptr);
    ~SelectExporterFormatPage() override;

    void getFormat(ExportFormat& format) const;
    void setFormat(ExportFormat const& format);
    // Expects the preset to hold a format.
    void getPreset(ExportPreset& preset) const;
    void setPreset(ExportPreset const& preset);
    void updateWidgets();
    bool checkValid();
    void SetOutputTransformSettingsMenuOptions(ExportFormat::FormatType type);

    QComboBox* formatBox() const { return m_format; }
    QPushButton* setupButton() const { return m_setup; }
    QPushButton* aboutButton() const { return m_about; }
    QComboBox* resolutionBox() const { return m_resolution; }
    TovaSpinBox* widthBox() const { return m_width; }
    TovaSpinBox* heightBox() const { return m_height; }
    QCheckBox* rotateBox() const { return m_rotate; }
    QComboBox* locationBox() const { return m_location; }
    QPushButton* locationSetupButton() const { return m_locationSetup; }
    QPushButton* debayerButton() const { return m_debayer; }
    QCheckBox* scriptBox() const { return m_script; }
    QPushButton* vmkButton() const { return m_vmkButton; }
    QLineEdit* vmkEdit() const { return m_vmkEdit; }
    OutputTransformComboBox* pipelineBox() const { return m_pipeline; }
    TovaOutputTransformSettingsGroupBox* transformBox() const { return m_transform; }
    OpenEXRExportSettingsDialog* openExrDialog() const { return m_openExr; }
    ProResExportSettingsDialog* proResDialog() const { return m_proRes; }
    OutputSettingsDialog* outputSettingsDialog() const { return m_outputSettings; }
    PluginSettingsDialog* pluginDialog() const { return m_pluginDialog; }
    // The settings dialog whose exporter data the format type uses, or null.
    static void takeShownSettingsIfNotSetUp(FormatSettingsDialog* dialog);
    FormatSettingsDialog* dialogFor(int type) const;

    // Case-blind, byte by byte; a text that begins the other sorts first.
    static bool lessNoCase(QString const& a, QString const& b);
    // Gives the box the format type's colour menus and, when asked, its default settings; false, changing
    // nothing, for a type without its own menus.
    static bool applyTransformMenus(TovaOutputTransformSettingsGroupBox* box, int type, std::uint32_t proResCodec,
                                    bool withDefaults);

signals:
    void enableBurnInTab(bool enabled);
    void enableAudioTab(bool enabled);
    void enableOptionsTab(bool enabled);
    void enableFramesTab(bool enabled);
    void enableSMPTE(bool enabled);
    void setSMPTE(bool checked);
    void enableSoftwareScaling(bool enabled);
    void enableUseVoltrun(bool enabled);
    void enable3DOption(bool enabled);
    void enableTimecodeMode(bool enabled);
    void enableAndSelectAces(bool enabled);

public slots:
    void onFileFormatChanged(int index);
    void onResolutionChanged(int index);
    void onSetupFileFormatButtonClicked();
    void onAboutPluginButtonClicked();
    void onOutputLocationChanged(int index);
    void onAvidResolutionChanged(QSize const& size);
    void showDebayerSettingsDialog();
    void onSelectVMKPathButtonClicked();
    void onOutputSetupButtonClicked();
    void onImagePipelineChanged(int index);

private:
    QWidget* buildFormatGroup();
    QWidget* buildResolutionGroup();
    QWidget* buildLocationGroup();
    QWidget* buildScriptGroup();
    void fillFormatList();
    void applyFormatChoice(int type);
    // False when the plug-in's settings dialog could not be made: the rest of the choice is skipped.
    bool applyPluginSteps(bool& setupEnabled, bool& resolutionEnabled, bool& debayerEnabled);
    void updateResolutionWidgets();
    void changeResolutionWidgets(QSize const& size);
    int currentType() const;
    QString currentPluginId() const;
    // The exporter data of a plug-in format: its own settings view, or the Glimmet dialog for that plug-in.
    QString pluginExporterData() const;
    bool hasPluginSettings() const;
    void setPluginExporterData(QString const& text);
    void runPluginDialog();

    QComboBox* m_format = nullptr;
    QPushButton* m_setup = nullptr;
    QPushButton* m_about = nullptr;
    QComboBox* m_resolution = nullptr;
    TovaSpinBox* m_width = nullptr;
    TovaSpinBox* m_height = nullptr;
    QCheckBox* m_rotate = nullptr;
    QComboBox* m_location = nullptr;
    QPushButton* m_locationSetup = nullptr;
    QPushButton* m_debayer = nullptr;
    QCheckBox* m_script = nullptr;
    QPushButton* m_vmkButton = nullptr;
    QLineEdit* m_vmkEdit = nullptr;
    OutputTransformComboBox* m_pipeline = nullptr;
    TovaOutputTransformSettingsGroupBox* m_transform = nullptr;

    AvidExportSettingsDialog* m_avid;
    AvidDNXExportSettingsDialog* m_avidDnx;
    DpxExportSettingsDialog* m_dpx;
    TiffExportSettingsDialog* m_tiff;
    OpenEXRExportSettingsDialog* m_openExr;
    JpegExportSettingsDialog* m_jpeg;
    SGIExportSettingsDialog* m_sgi;
    PSDExportSettingsDialog* m_psd;
    K7QTrimExportSettingsDialog* m_k7qTrim;
    OS2EncodeExportSettingsDialog* m_os2Encode;
    K7QCopyExportSettingsDialog* m_k7qCopy;
    QTWrappersExportSettingsDialog* m_qtWrappers;
    QuicktimeExportSettingsDialog* m_quicktime;
    SpeedTestExportSettingsDialog* m_speedTest;
    bool m_decodeSpeedTest = false;
    IntelMediaExportSettingsDialog* m_intelMedia;
    ProResExportSettingsDialog* m_proRes;
    NvidiaH264ExportSettingsDialog* m_nvidiaH264;
    GlimmetExportSettingsDialog* m_glimmet;
    DeBayerSettingsDialog* m_debayerDialog;
    AboutPluginDialog* m_aboutDialog;
    OutputSettingsDialog* m_outputSettings;

    PluginSettingsDialog* m_pluginDialog = nullptr;
    QMap<QString, QString> m_pluginNames;
    boost::shared_ptr<PluginManager> m_plugins;
};
