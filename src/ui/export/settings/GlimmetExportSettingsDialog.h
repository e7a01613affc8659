/*
 * Declares the encoder dialog, whose combo boxes and check boxes are filled from a settings
 * document and written back to one on OK.
 */
#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class QComboBox;

// The playback-format encoder's settings, written as a plug-in settings document.
class GlimmetExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit GlimmetExportSettingsDialog(QWidget* parent = nullptr);

    // Ignores a text without any Field element, just as it ignores one that does not parse.
    void setExporterData(QString const& text) override;

    QComboBox* frameRateBox() const { return m_frameRate; }
    QComboBox* qualityBox() const { return m_quality; }
    // Its first item is disabled for the user but can still be the current one after a load.
    QComboBox* distributionBox() const { return m_distribution; }
    QCheckBox* posterFrameCheckBox() const { return m_posterFrame; }
    QCheckBox* hdcpCheckBox() const { return m_hdcp; }
    QCheckBox* uncompressedCheckBox() const { return m_uncompressed; }

public slots:
    bool storeShownSettings() override;
    void onDistributionChanged(int) {}

private:
    // The controls are created with the dialog as parent, which deletes them.
    QComboBox* m_frameRate;
    QComboBox* m_quality;
    QComboBox* m_distribution;
    QCheckBox* m_posterFrame;
    QCheckBox* m_hdcp;
    QCheckBox* m_uncompressed;
};
