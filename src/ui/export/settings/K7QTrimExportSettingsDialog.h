#pragma once

#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class TovaDropDown;

// Trimmed copies of raw clips: sidecar, camera audio, frame-rate override and the FCP XML options (root
// "TRIM"). Properties it does not show, such as the low-pass filter override, are not written.
class K7QTrimExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit K7QTrimExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;

    QCheckBox* sidecarCheckBox() const { return m_sidecar; }
    QCheckBox* fcpXmlCheckBox() const { return m_xml.fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_xml.fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_xml.sendToFcp; }
    QCheckBox* audioCheckBox() const { return m_audio; }
    QCheckBox* framingCheckBox() const { return m_xml.framing; }
    QCheckBox* ignoreFrameRateCheckBox() const { return m_ignoreFrameRate; }
    TovaDropDown* linkToBox() const { return m_linkTo; }

public slots:
    bool storeShownSettings() override;
    void onIncludeXml();
    void onLinkToChanged(int index);

private:
    QCheckBox* m_sidecar;
    QCheckBox* m_audio;
    QCheckBox* m_ignoreFrameRate;
    FcpXmlOptions m_xml;
    TovaDropDown* m_linkTo;
};
