#pragma once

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
    QCheckBox* fcpXmlCheckBox() const { return m_fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_sendToFcp; }
    QCheckBox* audioCheckBox() const { return m_audio; }
    QCheckBox* framingCheckBox() const { return m_framing; }
    QCheckBox* ignoreFrameRateCheckBox() const { return m_ignoreFrameRate; }
    TovaDropDown* linkToBox() const { return m_linkTo; }

public slots:
    void accept() override;
    void onIncludeXml();
    void onLinkToChanged(int index);

private:
    QCheckBox* m_sidecar;
    QCheckBox* m_fcpXml;
    QCheckBox* m_fcpxXml;
    QCheckBox* m_sendToFcp;
    QCheckBox* m_audio;
    QCheckBox* m_framing;
    QCheckBox* m_ignoreFrameRate;
    TovaDropDown* m_linkTo;
};
