#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

class TovaDropDown;

// The decode speed test's pixel type (root "SpeedTest"); the test renders frames and writes no files.
class SpeedTestExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit SpeedTestExportSettingsDialog(QWidget* parent = nullptr);

    void setExporterData(QString const& text) override;
    TovaDropDown* pixelTypeBox() const { return m_pixelType; }

public slots:
    bool storeShownSettings() override;

private:
    TovaDropDown* m_pixelType;
};
