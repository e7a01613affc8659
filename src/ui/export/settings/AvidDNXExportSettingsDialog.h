#pragma once

#include "ui/export/settings/AvidSettingsDialogBase.h"

// The DNxHR output: one of five qualities and a frame rate (root "AVIDDNX").
class AvidDNXExportSettingsDialog : public AvidSettingsDialogBase
{
    Q_OBJECT
public:
    using AvidOptions = int;

    explicit AvidDNXExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    void setListIndex(AvidOptions option);
    // Compared without regard to case; no match leaves the choice.
    void setFrameRate(QString const& frameRate);

    QComboBox* codecBox() const { return m_codec; }
    QComboBox* frameRateBox() const { return m_frameRate; }

public slots:
    bool storeShownSettings() override;
    void accept() override;

private:
    QComboBox* m_codec;
    QComboBox* m_frameRate;
};
