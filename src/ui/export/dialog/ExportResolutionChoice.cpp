/*
 * Fills the resolution and output location boxes and translates between the resolution box and an
 * ExportFormat. A resolution item carries its meaning as item data: a QSize for a fixed size, a
 * string for a named choice. indexFor() turns a format into a row and write() turns the chosen row
 * back into flags and dimensions, so the strings set in fillResolutionBox() must match those used
 * in both.
 */
#include "ui/export/dialog/ExportResolutionChoice.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include <QPushButton>
#include <QHBoxLayout>
#include <QGroupBox>

#include "export/formats/ExportFormat.h"

#include <QComboBox>
#include <QSize>

namespace ExportResolutionChoice {

void fillResolutionBox(QComboBox* box)
{
    struct Size
    {
        int width, height;
        char const* suffix;
    };
    for (Size const& size : {Size{4096, 2160, " - 4K"}, Size{3840, 2160, " - 4K HD"}, Size{2048, 1080, " - 2K"},
                             Size{1920, 1080, " - HD 1080"}, Size{1280, 720, " - HD 720"}})
        box->addItem(QStringLiteral("%1 x %2").arg(size.width).arg(size.height) + QString::fromLatin1(size.suffix),
                     QSize(size.width, size.height));
    for (char const* text : {"Custom", "Clip", "1/2 Clip", "1/4 Clip"})
        box->addItem(QString::fromLatin1(text), QString::fromLatin1(text));
    box->addItem(QStringLiteral("Cropped Size"), QStringLiteral("Crop"));
}

int sizeIndex(QComboBox const* box, QSize const& size)
{
    for (int i = 0; i < box->count(); ++i) {
        QVariant const data = box->itemData(i);
        // toSize() on a string item gives the invalid size -1 x -1, so without the type test a
        // search for that size would hit a named choice.
        if (data.type() == QVariant::Size && data.toSize() == size)
            return i;
    }
    return -1;
}

int indexFor(QComboBox const* box, ExportFormat const& format)
{
    QString choice;
    if (format.useClipResolution)
        choice = QStringLiteral("Clip");
    else if (format.useHalfClipResolution)
        choice = QStringLiteral("1/2 Clip");
    else if (format.useQuarterClipResolution)
        choice = QStringLiteral("1/4 Clip");
    else if (format.useCropResolution)
        choice = QStringLiteral("Crop");
    // With no flag set the dimensions decide: 1920 x 1080 finds its fixed row, 1000 x 500 finds
    // none and shows as Custom. Custom itself is not stored, so 1920 x 1080 entered there comes
    // back as the fixed row.
    int const index = choice.isEmpty() ? sizeIndex(box, QSize(format.width, format.height)) : box->findData(choice);
    return index >= 0 ? index : box->findData(QStringLiteral("Custom"));
}

void write(QComboBox const* box, int width, int height, ExportFormat& format)
{
    QVariant const data = box->currentData();
    // A fixed size leaves the choice empty, which clears all four flags, just as Custom does.
    QString const choice = data.type() == QVariant::String ? data.toString() : QString();
    format.useClipResolution = choice == QLatin1String("Clip");
    format.useHalfClipResolution = choice == QLatin1String("1/2 Clip");
    format.useQuarterClipResolution = choice == QLatin1String("1/4 Clip");
    format.useCropResolution = choice == QLatin1String("Crop");
    // The dimensions come from the caller, not from the item's QSize. For the clip and crop
    // choices the format keeps the width and height it had.
    if (!format.useClipResolution && !format.useHalfClipResolution && !format.useQuarterClipResolution &&
        !format.useCropResolution) {
        format.width = width;
        format.height = height;
    }
}

bool isCustom(QComboBox const* box)
{
    // A QSize does not convert to a string, so a fixed size compares as empty and gives false.
    return box->currentData().toString() == QLatin1String("Custom");
}

void fillLocationBox(QComboBox* box)
{
    // The item data identifies the location, not the row: rows 0, 1 and 2 carry 2, 0 and 1.
    box->addItem(QStringLiteral("Ask for Output Filename"), 2);
    box->addItem(QStringLiteral("Output with Clip Filename to Clip Folder"), 0);
    box->addItem(QStringLiteral("Custom Output"), 1);
}

// Both pointers are overwritten with new widgets that become children of the group. The group is
// returned without a parent, so the caller has to place it; the setup button starts disabled and
// is the caller's to enable.
QGroupBox* newLocationGroup(QComboBox*& location, QPushButton*& setup, bool stretch)
{
    auto* group = new QGroupBox(QStringLiteral("Output Location"));
    auto* layout = new QHBoxLayout(group);
    layout->setSpacing(5);
    location = new QComboBox;
    fillLocationBox(location);
    setup = fixedButton(QStringLiteral("Setup..."), 112, 22);
    setup->setObjectName(QStringLiteral("SelectExportDialogOutputSetupButton"));
    setup->setEnabled(false);
    layout->addWidget(location);
    layout->addWidget(setup);
    if (stretch)
        layout->addStretch();
    return group;
}

QPushButton* fixedButton(QString const& text, int width, int height)
{
    QPushButton* button = TovaWidgetFactory::newPushButton(text);
    button->setFixedSize(width, height);
    return button;
}

} // namespace ExportResolutionChoice
