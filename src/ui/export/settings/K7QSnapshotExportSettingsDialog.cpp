/*
 * Edits two flags for raw-clip snapshots and converts them to and from a document under one root
 * key, used alike for loading and storing.
 */
#include "ui/export/settings/K7QSnapshotExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"

#include <QCheckBox>
#include <QVBoxLayout>

K7QSnapshotExportSettingsDialog::K7QSnapshotExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_sidecar(new QCheckBox(tr("Save VMK Sidecar"), this)),
      m_framing(new QCheckBox(tr("Include Framing"), this))
{
    setWindowTitle(tr("K7Q Snapshot Settings"));
    // On when the dialog opens, but a loaded document without the flag turns it off.
    m_sidecar->setChecked(true);
    column()->addWidget(m_sidecar);
    column()->addWidget(m_framing);
    finishLayout();
}

void K7QSnapshotExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(QStringLiteral("K7QSNAPSHOT"));
    if (!loadDocument(text, data))
        return;
    m_sidecar->setChecked(readFlag(data, QStringLiteral("VMKSidecar"), false));
    m_framing->setChecked(readFlag(data, QStringLiteral("Framing"), false));
}

bool K7QSnapshotExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(QStringLiteral("K7QSNAPSHOT"));
    // Written as 1 or 0, which readFlag() turns back into the same state.
    data.addProperty(QStringLiteral("VMKSidecar"), flagValue(m_sidecar->isChecked()));
    data.addProperty(QStringLiteral("Framing"), flagValue(m_framing->isChecked()));
    storeDocument(data);
    // Any combination of the two boxes is a complete setting, so OK is never refused.
    return true;
}
