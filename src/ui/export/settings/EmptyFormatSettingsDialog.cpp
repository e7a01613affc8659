/*
 * Provides settings dialogs that show only the OK/Cancel box and differ just in title and root
 * key. A loaded text is kept if it parses, and OK replaces it with an empty document under the
 * root.
 */
#include "ui/export/settings/EmptyFormatSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"

EmptyFormatSettingsDialog::EmptyFormatSettingsDialog(QString const& title, QString const& root, QWidget* parent)
    : FormatSettingsDialog(parent), m_root(root)
{
    setWindowTitle(title);
    finishLayout();
}

void EmptyFormatSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(m_root);
    // There are no controls to fill, so the result is not needed: loadDocument() has already kept
    // or ignored the text.
    loadDocument(text, data);
}

bool EmptyFormatSettingsDialog::storeShownSettings()
{
    storeDocument(ExportFormatExporterData(m_root));
    return true;
}

IntelMediaExportSettingsDialog::IntelMediaExportSettingsDialog(QWidget* parent)
    : EmptyFormatSettingsDialog(tr("Intel Media Settings"), QStringLiteral("IntelMedia"), parent)
{
}

NvidiaH264ExportSettingsDialog::NvidiaH264ExportSettingsDialog(QWidget* parent)
    : EmptyFormatSettingsDialog(tr("Nvidia H264 Settings"), QStringLiteral("NvidiaH264"), parent)
{
}
