/*
 * Gives the format dialogs their common load, store and layout steps. A derived class reads a text
 * through loadDocument(), sets its controls with the read and select helpers, and writes them back
 * through storeDocument(). Its constructor adds rows to column() and calls finishLayout() last,
 * since that appends the button box.
 */
#include "ui/export/settings/FormatSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FormatSettingsDialog::FormatSettingsDialog(QWidget* parent) : TovaDialog(parent) {}

bool FormatSettingsDialog::loadDocument(QString const& text, ExportFormatExporterData& data)
{
    if (!data.setContent(text))
        return false;
    // The text is kept exactly as given, not written anew from the parsed data.
    m_exporterData = text;
    return true;
}

void FormatSettingsDialog::storeDocument(ExportFormatExporterData const& data)
{
    m_exporterData = data.toString();
}

int FormatSettingsDialog::readInt(ExportFormatExporterData const& data, QString const& name, int missing,
                                  bool* present)
{
    bool ok = false;
    // "12" gives 12; an empty text or "abc" fails the conversion and yields the fallback.
    int const value = data.getProperty(name).toString().toInt(&ok);
    if (present)
        *present = ok;
    return ok ? value : missing;
}

bool FormatSettingsDialog::readFlag(ExportFormatExporterData const& data, QString const& name, bool missing)
{
    bool present = false;
    int const value = readInt(data, name, 0, &present);
    // "2" and "-1" are set and "0" is not; "true" is no integer, so it gives the fallback.
    return present ? value != 0 : missing;
}

bool FormatSettingsDialog::selectValue(QComboBox* box, int value)
{
    int const index = box->findData(value);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

int FormatSettingsDialog::chosenValue(QComboBox const* box, int none)
{
    // Without a selection there is no item data, so the caller's value stands in for it.
    return box->currentIndex() < 0 ? none : box->currentData().toInt();
}

QVBoxLayout* FormatSettingsDialog::column()
{
    // Created at first use, so whichever row comes first sets up the layout and later calls share
    // it.
    if (!m_column) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(10, 10, 10, 10);
    }
    return m_column;
}

void FormatSettingsDialog::addChoiceRow(QString const& label, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->addWidget(TovaWidgetFactory::newLabel(label, this));
    row->addWidget(control);
    column()->addLayout(row);
}

void FormatSettingsDialog::finishLayout()
{
    column()->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
    setFixedSize();
}

void FormatSettingsDialog::accept()
{
    // When the derived dialog returns false, the dialog stays open with the user's edits.
    if (storeShownSettings())
        QDialog::accept();
}
