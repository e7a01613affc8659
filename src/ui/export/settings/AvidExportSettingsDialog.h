#pragma once

#include "ui/export/settings/AvidSettingsDialogBase.h"

#include <cstdint>

class QGroupBox;
class TovaTextBox;

// The DNxHD Avid media outputs: a fixed list of presets and, when the preferences allow it, advanced
// settings that name the compression parameters directly (root "AVID").
class AvidExportSettingsDialog : public AvidSettingsDialogBase
{
    Q_OBJECT
public:
    // The value of an "Avid Codec:" entry: the presets 0 to 27, the advanced settings 28.
    using AvidOptions = int;
    static constexpr AvidOptions AdvancedSettings = 28;

    explicit AvidExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    void setListIndex(AvidOptions option);
    void updateAvidExportGuiSettings();
    TovaTextBox* createTextBox(int left, int top, int right, int bottom);

    QComboBox* codecBox() const { return m_codec; }
    QGroupBox* advancedGroup() const { return m_advanced; }
    QComboBox* compressionTypeBox() const { return m_compressionType; }
    QComboBox* frameRateBox() const { return m_frameRate; }
    QComboBox* signalStandardBox() const { return m_signalStandard; }
    TovaTextBox* bitRateBox() const { return m_bitRate; }
    TovaTextBox* componentBitsBox() const { return m_componentBits; }
    TovaTextBox* widthBox() const { return m_width; }
    TovaTextBox* heightBox() const { return m_height; }

public slots:
    bool storeShownSettings() override;
    void accept() override;
    void onCodecComboBoxChanged(int index);

private:
    void buildAdvancedGroup();

    QComboBox* m_codec;
    QGroupBox* m_advanced = nullptr;
    QComboBox* m_compressionType = nullptr;
    QComboBox* m_frameRate = nullptr;
    QComboBox* m_signalStandard = nullptr;
    TovaTextBox* m_bitRate = nullptr;
    TovaTextBox* m_componentBits = nullptr;
    TovaTextBox* m_width = nullptr;
    TovaTextBox* m_height = nullptr;

    QString m_codecName;
    QString m_frameRateText;
    QString m_signalStandardText;
    int m_bitRateValue = 220;
    std::uint16_t m_componentBitsValue = 8;
    int m_widthValue = 1920;
    int m_heightValue = 1080;
};
