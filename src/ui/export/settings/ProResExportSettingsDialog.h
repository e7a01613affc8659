#pragma once

#include "ui/export/settings/FcpXmlOptions.h"
#include "ui/export/settings/FormatSettingsDialog.h"

#include <QByteArray>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QPushButton;
class SelectExporterQuicktimeDialog;

// The ProRes movie output: codec, frame rate, mono audio and the FCP XML options (root "Apple ProRes").
// Each accept writes a fresh compression settings container for the chosen rate.
class ProResExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit ProResExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    int exec(bool enableAudio);
    // A code that is none of the six becomes "apcn".
    void setProResCodecType(unsigned int fourCC);
    unsigned int getProResCodecType() const;

    // The 422-byte compression settings container that carries a 16.16 frame rate.
    static QByteArray compressionSettingsContainer(std::uint32_t frameRate);
    // The container's frame rate for a rate in hundredths; 29.97 for the clip's rate and unknown values.
    static std::uint32_t containerFrameRate(unsigned int hundredths);

    QComboBox* codecBox() const { return m_codec; }
    QComboBox* frameRateBox() const { return m_frameRate; }
    QCheckBox* monoCheckBox() const { return m_mono; }
    QCheckBox* fcpXmlCheckBox() const { return m_xml.fcpXml; }
    QCheckBox* fcpxXmlCheckBox() const { return m_xml.fcpxXml; }
    QCheckBox* sendToFcpCheckBox() const { return m_xml.sendToFcp; }
    QCheckBox* framingCheckBox() const { return m_xml.framing; }
    QPushButton* configureAudioButton() const { return m_configureAudio; }
    SelectExporterQuicktimeDialog* setup() const { return m_setup; }

public slots:
    bool storeShownSettings() override;
    void onIncludeXml();
    void onAudioSetupClicked();

private:
    QComboBox* m_codec;
    QComboBox* m_frameRate;
    QCheckBox* m_mono;
    FcpXmlOptions m_xml;
    QPushButton* m_configureAudio;
    SelectExporterQuicktimeDialog* m_setup;
};
