/*
 * Edits the TIFF output's settings and keeps them in a document with the root "TIFF".
 * setExporterData() spreads the properties over the widgets, and storeShownSettings() writes them
 * all into a new document. The color profile goes through m_profile, which wraps its own drop-down
 * and is asked for its list when the dialog is shown.
 */
#include "ui/export/settings/TiffExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/export/settings/SettingsNumberControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString const tiffRoot = QStringLiteral("TIFF");
}

TiffExportSettingsDialog::TiffExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_bitDepth(TovaWidgetFactory::newComboBox(this)),
      m_endianness(TovaWidgetFactory::newComboBox(this)), m_compression(new QCheckBox(tr("Use Compression"), this)),
      m_writers(new SettingsNumberControl(1, 16, 16, this)), m_profile(TovaWidgetFactory::newComboBox(this)),
      m_xmp(new QCheckBox(tr("Include XMP"), this))
{
    setWindowTitle(tr("TIFF Settings"));
    m_bitDepth->addItem(tr("8 Bits Per Channel"), 8);
    m_bitDepth->addItem(tr("16 Bits Per Channel"), 16);
    // Row 1 is 16 bits, matching the 16 that loading assumes when "BitDepth" is missing.
    m_bitDepth->setCurrentIndex(1);
    m_endianness->addItem(tr("LSB"), 0);
    m_endianness->addItem(tr("MSB"), 1);

    addChoiceRow(tr("Bit Depth:"), m_bitDepth);
    addChoiceRow(tr("Byte Order:"), m_endianness);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Color Profile:"), this));
    column()->addWidget(m_profile.box());
    column()->addWidget(m_compression);
    column()->addWidget(m_xmp);
    column()->addWidget(TovaWidgetFactory::newLabel(tr("Max Simultaneous Writers:"), this));
    column()->addWidget(m_writers);
    finishLayout();
}

void TiffExportSettingsDialog::showEvent(QShowEvent* event)
{
    // The constructor does not ask for the profile list; that happens here, before the base class
    // handles the event. Show events can come repeatedly, so this call must bear being repeated.
    m_profile.listOnce();
    FormatSettingsDialog::showEvent(event);
}

void TiffExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(tiffRoot);
    if (!loadDocument(text, data))
        return;
    // The choice is made by the item's number, not its row: 8 or 16 here, and 0 or 1 for the byte
    // order below.
    selectValue(m_bitDepth, readInt(data, QStringLiteral("BitDepth"), 16));
    selectValue(m_endianness, readInt(data, QStringLiteral("Endianness"), 0));
    m_compression->setChecked(readFlag(data, QStringLiteral("Compression"), false));
    m_writers->setValue(readInt(data, QStringLiteral("MaxWriters"), 16));
    m_profile.select(data.getProperty(QStringLiteral("ProfileName")).toString());
    m_xmp->setChecked(readFlag(data, QStringLiteral("WriteXMP"), false));
}

bool TiffExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(tiffRoot);
    data.addProperty(QStringLiteral("BitDepth"), chosenValue(m_bitDepth));
    data.addProperty(QStringLiteral("Endianness"), chosenValue(m_endianness));
    data.addProperty(QStringLiteral("Compression"), flagValue(m_compression->isChecked()));
    data.addProperty(QStringLiteral("MaxWriters"), m_writers->value());
    // The profile adds its own property, so the name it writes must match the "ProfileName" that
    // setExporterData() reads.
    m_profile.write(data);
    data.addProperty(QStringLiteral("WriteXMP"), flagValue(m_xmp->isChecked()));
    storeDocument(data);
    return true;
}
