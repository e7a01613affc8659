/*
 * Supplies only a title and the root key to the option-free base dialog.
 */
#include "ui/export/settings/K7QCopyExportSettingsDialog.h"

K7QCopyExportSettingsDialog::K7QCopyExportSettingsDialog(QWidget* parent)
    : EmptyFormatSettingsDialog(tr("K7Q Copy Settings"), QStringLiteral("COPY"), parent)
{
}
