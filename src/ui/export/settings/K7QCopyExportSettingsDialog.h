#pragma once

#include "ui/export/settings/EmptyFormatSettingsDialog.h"

// Whole copies of raw clips: no options (root "COPY").
class K7QCopyExportSettingsDialog : public EmptyFormatSettingsDialog
{
    Q_OBJECT
public:
    explicit K7QCopyExportSettingsDialog(QWidget* parent = nullptr);
};
