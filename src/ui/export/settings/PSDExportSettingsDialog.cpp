/*
 * Moves the PSD writer count and XMP flag between two controls and the stored settings text, with
 * storeShownSettings writing the same property names that setExporterData reads.
 */
#include "ui/export/settings/PSDExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString const psdRoot = QStringLiteral("PSD");
}

PSDExportSettingsDialog::PSDExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_writers(new SettingsNumberControl(1, 16, 16, this)),
      m_xmp(new QCheckBox(tr("Include XMP"), this))
{
    setWindowTitle(tr("PSD Settings"));
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    column()->addWidget(m_xmp);
    finishLayout();
}

void PSDExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(psdRoot);
    // Text that can't be loaded leaves both controls as they were.
    if (!loadDocument(text, data))
        return;
    // A property missing from the document falls back to the last argument: 16 writers and no XMP.
    m_writers->setValue(readInt(data, QStringLiteral("MaxWriters"), 16));
    m_xmp->setChecked(readFlag(data, QStringLiteral("WriteXMP"), false));
}

bool PSDExportSettingsDialog::storeShownSettings()
{
    // Starts from an empty document, so the stored text holds these two properties and nothing
    // carried over from the text loaded before.
    ExportFormatExporterData data(psdRoot);
    data.addProperty(QStringLiteral("MaxWriters"), m_writers->value());
    data.addProperty(QStringLiteral("WriteXMP"), flagValue(m_xmp->isChecked()));
    storeDocument(data);
    return true;
}
