/*
 * Edits one number, the writer count, kept as "MaxWriters" in a document with the root "SGI".
 * Loading sets the control, and storing writes its value into a new document.
 */
#include "ui/export/settings/SGIExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
QString const sgiRoot = QStringLiteral("SGI");
}

// The control runs from 1 to 16 and starts at 16, the same value a document without the property
// gives.
SGIExportSettingsDialog::SGIExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_writers(new SettingsNumberControl(1, 16, 16, this))
{
    setWindowTitle(tr("SGI Settings"));
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    finishLayout();
}

void SGIExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(sgiRoot);
    if (!loadDocument(text, data))
        return;
    // The control clamps what it is given: a stored 40 shows as 16 and a 0 as 1.
    m_writers->setValue(readInt(data, QStringLiteral("MaxWriters"), 16));
}

bool SGIExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(sgiRoot);
    data.addProperty(QStringLiteral("MaxWriters"), m_writers->value());
    storeDocument(data);
    return true;
}
