#pragma once

#include "ui/export/settings/FormatSettingsDialog.h"

// Whole copies of raw clips: no options (root "COPY").
class K7QCopyExportSettingsDialog : public FormatSettingsDialog
{
    Q_OBJECT
public:
    explicit K7QCopyExportSettingsDialog(QWidget* parent = nullptr);
    void setExporterData(QString const& text) override;

public slots:
    void accept() override;
};
