/*
 * Edits the DPX options and converts them to and from a document under one root key.
 * setExporterData() parses a text and sets the controls from it, and storeShownSettings() builds a
 * new document from the controls, so properties this dialog does not know are dropped on OK.
 */
#include "ui/export/settings/DpxExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString const dpxRoot = QStringLiteral("DPXS");
}

DpxExportSettingsDialog::DpxExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_bitDepth(TovaWidgetFactory::newComboBox(this)),
      m_endianness(TovaWidgetFactory::newComboBox(this)), m_writers(new SettingsNumberControl(1, 16, 16, this))
{
    setWindowTitle(tr("DPX Settings"));
    m_bitDepth->addItem(tr("10 Bits Per Channel"), 10);
    m_bitDepth->addItem(tr("16 Bits Per Channel"), 16);
    // The dialog opens at 16 bits, whereas a loaded document without a readable depth selects 10.
    m_bitDepth->setCurrentIndex(1);
    m_endianness->addItem(tr("LSB"), 0);
    m_endianness->addItem(tr("MSB"), 1);

    addChoiceRow(tr("Bit Depth:"), m_bitDepth);
    addChoiceRow(tr("Byte Order:"), m_endianness);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    finishLayout();
}

void DpxExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(dpxRoot);
    if (!loadDocument(text, data))
        return;
    bool present = false;
    // Read as unsigned, so "-16" counts as unreadable and gives 10. A readable depth without an
    // item, such as "12", leaves the choice alone.
    uint const depth = data.getProperty(QStringLiteral("BitDepth")).toString().toUInt(&present);
    selectValue(m_bitDepth, present ? static_cast<int>(depth) : 10);
    selectValue(m_endianness, readInt(data, QStringLiteral("Endianness"), 0));
    m_writers->setValue(readInt(data, QStringLiteral("MaxWriters"), 16));
}

bool DpxExportSettingsDialog::use10Bit() const
{
    // Compares the item's value, not its text; with nothing selected chosenValue() gives 0 and the
    // answer is false.
    return chosenValue(m_bitDepth) == 10;
}

bool DpxExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(dpxRoot);
    data.addProperty(QStringLiteral("BitDepth"), chosenValue(m_bitDepth));
    data.addProperty(QStringLiteral("Endianness"), chosenValue(m_endianness));
    data.addProperty(QStringLiteral("MaxWriters"), m_writers->value());
    storeDocument(data);
    return true;
}
