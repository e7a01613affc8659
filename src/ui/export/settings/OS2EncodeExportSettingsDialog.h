/*
 * Declares the re-encode settings dialog, which keeps its check boxes in step with a stored
 * document through setExporterData and storeShownSettings.
 */
#pragma once

#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;

// Re-encoded raw clips: sidecar, camera audio and the FCP XML options (root "OS2ENCODE").
class OS2EncodeExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit OS2EncodeExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    QCheckBox* sidecarCheckBox() const { return m_sidecar; }
    QCheckBox* fcpXmlCheckBox() const { return m_xml.fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_xml.fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_xml.sendToFcp; }
    QCheckBox* audioCheckBox() const { return m_audio; }
    QCheckBox* framingCheckBox() const { return m_xml.framing; }

public slots:
    bool storeShownSettings() override;
    void onIncludeXml();
    // Does nothing, since there is no link choice here whose change could affect other boxes.
    void onLinkToChanged(int) {}

private:
    // The boxes are children of the dialog, so Qt deletes them with it.
    QCheckBox* m_sidecar;
    QCheckBox* m_audio;
    FcpXmlOptions m_xml;
};
