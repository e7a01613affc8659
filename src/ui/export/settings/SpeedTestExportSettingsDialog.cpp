/*
 * Edits one choice, the pixel type, saved as a number under the root "SpeedTest". The items carry
 * that number as their data, and loading finds the row by it.
 */
#include "ui/export/settings/SpeedTestExportSettingsDialog.h"

#include "export/formats/ExportFormatExporterData.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString const speedTestRoot = QStringLiteral("SpeedTest");
}

SpeedTestExportSettingsDialog::SpeedTestExportSettingsDialog(QWidget* parent)
    : FormatSettingsDialog(parent), m_pixelType(new TovaDropDown(this))
{
    setWindowTitle(tr("Speed Test Settings"));
    struct Item
    {
        char const* text;
        int value;
    };
    // The pixel-type numbers of the renderer; 4 has no entry.
    for (Item const item : {Item{"RGB16 Interleaved", 0}, Item{"RGB16 Planar", 1}, Item{"BGRA8 Interleaved", 2},
                            Item{"RGB10 Interleaved", 3}, Item{"ARGB16 Interleaved", 5},
                            Item{"ARGB16 Interleaved Swap 16", 6}, Item{"RGB16 Interleaved Half Float", 7},
                            Item{"RGB16 Interleaved ACES Int", 8}, Item{"BGR8 Interleaved", 9}})
        m_pixelType->addItem(QString::fromLatin1(item.text), item.value);
    // Row 0 carries the number 0, which is also what a document without "PixelType" falls back to.
    m_pixelType->setCurrentIndex(0);

    auto* inner = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    row->addWidget(TovaWidgetFactory::newLabel(tr("Pixel Type:"), this));
    row->addWidget(m_pixelType);
    row->addStretch(0);
    inner->addLayout(row);
    // This dialog adds its own OK and Cancel box beneath the row and sets its size itself; it does
    // not call finishLayout().
    inner->addWidget(TovaWidgetFactory::newOkCancelConnectedButtonBox(this, this));
    column()->addLayout(inner);
    setFixedSize();
}

void SpeedTestExportSettingsDialog::setExporterData(QString const& text)
{
    ExportFormatExporterData data(speedTestRoot);
    if (!loadDocument(text, data))
        return;
    // Rows and numbers part after 3, as 4 is left out: a stored 5 is found in row 4, so the number
    // must not be used as a row.
    m_pixelType->setCurrentIndex(m_pixelType->findData(readInt(data, QStringLiteral("PixelType"), 0)));
}

bool SpeedTestExportSettingsDialog::storeShownSettings()
{
    ExportFormatExporterData data(speedTestRoot);
    data.addProperty(QStringLiteral("PixelType"), chosenValue(m_pixelType));
    storeDocument(data);
    return true;
}
