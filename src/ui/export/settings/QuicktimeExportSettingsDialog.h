/*
 * Declares a dialog whose state is split between its own check boxes and m_setup, which holds the
 * video and audio compression bytes. The button slots leave the boxes alone and work on m_setup,
 * and storeShownSettings() gathers both parts into one document.
 */
#pragma once

#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/export/settings/FormatSettingsDialog.h"

class QCheckBox;
class QPushButton;
class SelectExporterQuicktimeDialog;

// The QuickTime outputs whose compression the settings helper chooses (root "QuickTime"). It will not
// close with OK until video settings exist.
class QuicktimeExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit QuicktimeExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    // Hides the base's exec() without arguments, so a caller using this type must say whether the
    // Audio button can be pressed.
    int exec(bool enableAudio);

    QCheckBox* clipFrameRateCheckBox() const { return m_clipFrameRate; }
    QCheckBox* monoCheckBox() const { return m_mono; }
    QCheckBox* fcpXmlCheckBox() const { return m_xml.fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_xml.fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_xml.sendToFcp; }
    QCheckBox* framingCheckBox() const { return m_xml.framing; }
    QPushButton* videoButton() const { return m_video; }
    QPushButton* audioButton() const { return m_audio; }
    SelectExporterQuicktimeDialog* setup() const { return m_setup; }

public slots:
    bool storeShownSettings() override;
    void accept() override;
    void onIncludeXml();
    void onVideoSetupClicked();
    void onAudioSetupClicked();

private:
    QCheckBox* m_clipFrameRate;
    QCheckBox* m_mono;
    FcpXmlOptions m_xml;
    QPushButton* m_video;
    QPushButton* m_audio;
    // A child object of the dialog, so it keeps its bytes between runs of the helper.
    SelectExporterQuicktimeDialog* m_setup;
};
