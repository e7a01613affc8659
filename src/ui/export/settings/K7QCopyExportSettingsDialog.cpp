#include "ui/export/settings/K7QCopyExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"

K7QCopyExportSettingsDialog::K7QCopyExportSettingsDialog(QWidget* parent) : FormatSettingsDialog(parent)
{
    setWindowTitle(tr("K7Q Copy Settings"));
    finishLayout();
}

void K7QCopyExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("COPY"));
    loadDocument(text, data);
}

void K7QCopyExportSettingsDialog::accept()
{
    storeDocument(ExportFormatExporterData(QStringLiteral("COPY")));
    QDialog::accept();
}
