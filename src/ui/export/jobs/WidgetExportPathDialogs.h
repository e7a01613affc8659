#pragma once

#include "export/jobs/ExportPathDialogs.h"

// The job descriptions' path dialogs as the widget factory's modal file dialogs.
class WidgetExportPathDialogs : public ExportPathDialogs
{
public:
    QString getSaveFileName(QString const& title, QString const& path) override;
    QString getExistingDirectory(QString const& title, QString const& start) override;
};
