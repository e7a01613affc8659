/*
 * Passes the path questions of the job descriptions on to the widget factory, with no dialog
 * options set and no parent for the save dialog.
 */
#include "ui/export/jobs/WidgetExportPathDialogs.h"

#include "ui/widgets/TovaWidgetFactory.h"

QString WidgetExportPathDialogs::getSaveFileName(QString const& title, QString const& path)
{
    return TovaWidgetFactory::getSaveFileName(title, path, QString(), nullptr, QFileDialog::Options());
}

QString WidgetExportPathDialogs::getExistingDirectory(QString const& title, QString const& start)
{
    return TovaWidgetFactory::getExistingDirectory(title, start, QFileDialog::Options());
}
