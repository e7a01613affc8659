/*
 * Edits the corner texts and the watermark of a format on two inner tabs and copies them to and
 * from the format's fields. setFormat loads the widgets and then calls updateWidgets to grey what
 * the two Enabled boxes switch off; getFormat reads the widgets back, greyed or not, so
 * switched-off settings survive a save. Fonts travel as numbers held in the item data of the font
 * boxes. The constructor does not grey anything itself, so the owner has to call updateWidgets
 * once after building the page.
 */
#include "ui/export/dialog/SelectExporterBurnInPage.h"

#include "export/formats/ExportPreset.h"
#include "imaging/cpu/blit/ZarnImageBlitRegionDrawText.h"
#include "ui/export/settings/MetadataEditorWidget.h"
#include "ui/export/settings/MetadataProvider.h"
#include "ui/widgets/TovaColorButton.h"
#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

#include <climits>

namespace {

// Font numbers start at 1, so number 2 gives "Monaco". A number outside 1 to 8 gives an empty
// string instead of reading past the table.
QString fontName(int number)
{
    static char const* const names[] = {"Letter Gothic", "Monaco",      "Courier",    "Lucida Type",
                                        "Andale Mono",   "OCRA",        "Orator Std", "DejaVu Sans Mono"};
    return number >= 1 && number <= 8 ? QString::fromLatin1(names[number - 1]) : QString();
}

TovaDoubleSpinBox* newPercentBox(double value)
{
    auto* box = new TovaDoubleSpinBox(nullptr, true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // One decimal is kept: a loaded height of 2.54 is shown, and saved again, as 2.5.
    box->setDecimals(1);
    box->setRange(0.0, 100.0);
    box->setSuffix(QStringLiteral("%"));
    box->setValue(static_cast<float>(value));
    return box;
}

TovaSpinBox* newPlainSpinBox(int minimum, int maximum, int value)
{
    auto* box = new TovaSpinBox;
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The range must be in force before the value is set, because a spin box clamps a new value to
    // its current range.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

TovaColorButton* newColorButton(QColor const& color)
{
    auto* button = new TovaColorButton;
    button->setFixedSize(60, 20);
    button->setColor(color);
    return button;
}

MetadataEditorWidget* newEditor()
{
    // Every editor gets a provider of its own, so the corners and the watermark share none.
    return new MetadataEditorWidget(boost::make_shared<ExportMetadataProvider>());
}

void selectFont(QComboBox* box, int number)
{
    // The search goes by font number, not position. A number that is not offered falls back to the
    // first entry, and the next getFormat then stores that entry's number in place of the loaded
    // one.
    int const index = box->findData(number);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

QLabel* rightLabel(QString const& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

void SelectExporterBurnInPage::fillFontList(QComboBox* box)
{
    for (int number = 1; number <= 8; ++number) {
        // The number is kept as item data because positions shift when a font is missing: without
        // font 2, font 3 sits at index 1. Entries are appended, so the box should be empty when it
        // is passed in.
        if (ZarnImageBlitRegionDrawText::isFontAvailable(number))
            box->addItem(fontName(number), number);
    }
}

SelectExporterBurnInPage::SelectExporterBurnInPage(QWidget* parent)
    : QWidget(parent),
      m_enabled(new QCheckBox(QStringLiteral("Enabled"))),
      m_font(new QComboBox),
      m_display(new QComboBox),
      m_frameCount(newPlainSpinBox(1, 99, 1)),
      m_height(newPercentBox(5.0)),
      m_location(newPercentBox(2.5)),
      m_corners{newEditor(), newEditor(), newEditor(), newEditor()},
      m_boxColor(newColorButton(QColor(128, 128, 128, 128))),
      m_textColor(newColorButton(QColor(255, 255, 255, 255))),
      m_watermarkEnabled(new QCheckBox(QStringLiteral("Enabled"))),
      m_watermarkFont(new QComboBox),
      m_watermarkHeight(newPercentBox(5.0)),
      m_watermarkLocationY(newPercentBox(2.5)),
      m_watermarkLocationX(newPlainSpinBox(0, INT_MAX, 0)),
      m_watermarkColor(newColorButton(QColor(255, 255, 255, 255))),
      m_watermarkText(newEditor())
{
    // Both lists must be filled before setFormat runs, since selectFont can only pick from entries
    // that exist.
    fillFontList(m_font);
    fillFontList(m_watermarkFont);
    int index = 0;
    // The order is part of the stored format: setFormat and getFormat use the position itself, so
    // "Start and End" is saved as 2. A new choice belongs at the end, or saved presets change
    // meaning.
    for (char const* text : {"All", "Start", "Start and End", "End"})
        m_display->addItem(QString::fromLatin1(text), index++);

    auto* tabs = new QTabWidget;
    auto* general = new QWidget;
    auto* generalRow = new QHBoxLayout(general);
    auto* grid = new QGridLayout;
    grid->addWidget(m_enabled, 0, 1);
    grid->addWidget(rightLabel(QStringLiteral("Display:")), 1, 0);
    grid->addWidget(m_display, 1, 1, 1, 2);
    grid->addWidget(rightLabel(QStringLiteral("Display Frame Count:")), 2, 0);
    grid->addWidget(m_frameCount, 2, 1, 1, 2);
    grid->addWidget(rightLabel(QStringLiteral("Font:")), 3, 0);
    grid->addWidget(m_font, 3, 1, 1, 2);
    grid->addWidget(rightLabel(QStringLiteral("Height:")), 4, 0);
    grid->addWidget(m_height, 4, 1);
    grid->addWidget(rightLabel(QStringLiteral("Location:")), 5, 0);
    grid->addWidget(m_location, 5, 1);
    grid->addWidget(rightLabel(QStringLiteral("Box Color:")), 6, 0);
    grid->addWidget(m_boxColor, 6, 1);
    grid->addWidget(rightLabel(QStringLiteral("Text Color:")), 7, 0);
    grid->addWidget(m_textColor, 7, 1);
    grid->addItem(new QSpacerItem(0, 5), 8, 1);
    // The editors sit on the grid as the corners sit on the picture, while the array runs down the
    // left side first. Going through the Corner names keeps the two orders apart.
    grid->addWidget(m_corners[UpperLeft], 9, 0);
    grid->addWidget(m_corners[UpperRight], 9, 1);
    grid->addWidget(m_corners[LowerLeft], 10, 0);
    grid->addWidget(m_corners[LowerRight], 10, 1);
    // The empty row below the editors takes the spare height, so the rows above stay together at
    // the top.
    grid->setRowStretch(11, 1);
    generalRow->addStretch();
    generalRow->addLayout(grid);
    generalRow->addStretch();
    tabs->addTab(general, QStringLiteral("General"));

    auto* watermark = new QWidget;
    auto* form = new QFormLayout(watermark);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setFormAlignment(Qt::AlignHCenter | Qt::AlignTop);
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(m_watermarkEnabled);
    form->addRow(QStringLiteral("Font:"), m_watermarkFont);
    form->addRow(QStringLiteral("Height:"), m_watermarkHeight);
    form->addRow(QStringLiteral("Location X:"), m_watermarkLocationX);
    form->addRow(QStringLiteral("Location Y:"), m_watermarkLocationY);
    form->addRow(QStringLiteral("Text Color:"), m_watermarkColor);
    form->addRow(QStringLiteral("Text:"), m_watermarkText);
    tabs->addTab(watermark, QStringLiteral("Watermark"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);

    connect(m_enabled, &QCheckBox::toggled, this, &SelectExporterBurnInPage::onEnabledToggled);
    connect(m_watermarkEnabled, &QCheckBox::toggled, this, &SelectExporterBurnInPage::onWatermarkEnabledToggled);
    // When one corner reports changed recent tags, the menus of all four corners are refreshed,
    // not just the sender's.
    for (MetadataEditorWidget* editor : m_corners)
        connect(editor, &MetadataEditorWidget::recentTagsChanged, this, &SelectExporterBurnInPage::updateEditorMenus);
}

void SelectExporterBurnInPage::setPreset(ExportPreset const& preset)
{
    if (!preset.formats.isEmpty() && preset.formats.first())
        setFormat(*preset.formats.first());
}

void SelectExporterBurnInPage::getPreset(ExportPreset& preset) const
{
    if (!preset.formats.isEmpty() && preset.formats.first())
        getFormat(*preset.formats.first());
}

void SelectExporterBurnInPage::setFormat(ExportFormat const& format)
{
    // A changed tick already runs the matching slot here, before the other fields are loaded. That
    // does no harm, because the slots only grey widgets and change no values.
    m_enabled->setChecked(format.burnInEnabled);
    m_display->setCurrentIndex(format.displayOnFrames);
    m_frameCount->setValue(format.displayOnFramesCount);
    selectFont(m_font, format.burnInFont);
    m_height->setValue(format.burnInHeight);
    m_location->setValue(format.burnInLocation);
    m_corners[UpperLeft]->setMetadataString(format.upperLeftPattern);
    m_corners[LowerLeft]->setMetadataString(format.lowerLeftPattern);
    m_corners[UpperRight]->setMetadataString(format.upperRightPattern);
    m_corners[LowerRight]->setMetadataString(format.lowerRightPattern);
    m_boxColor->setColor(format.boxColor);
    m_textColor->setColor(format.textColor);
    m_boxColor->update();
    m_textColor->update();
    m_watermarkEnabled->setChecked(format.watermarkEnabled);
    selectFont(m_watermarkFont, format.watermarkFont);
    m_watermarkColor->setColor(format.watermarkTextColor);
    m_watermarkColor->update();
    m_watermarkHeight->setValue(format.watermarkHeight);
    m_watermarkLocationY->setValue(format.watermarkLocation);
    m_watermarkText->setMetadataString(format.watermarkText);
    m_watermarkLocationX->setValue(format.watermarkLocationX);
    // toggled stays silent when a tick does not change, so the greying is brought in line
    // explicitly after loading.
    updateWidgets();
}

void SelectExporterBurnInPage::getFormat(ExportFormat& format) const
{
    format.burnInEnabled = m_enabled->isChecked();
    format.displayOnFrames = m_display->currentIndex();
    format.displayOnFramesCount = m_frameCount->value();
    // With no font available the box is empty, its data is invalid and 0 is stored, a number that
    // fontName does not know.
    format.burnInFont = m_font->currentData().toInt();
    format.burnInHeight = static_cast<float>(m_height->value());
    format.burnInLocation = static_cast<float>(m_location->value());
    format.upperLeftPattern = m_corners[UpperLeft]->getMetadataString();
    format.lowerLeftPattern = m_corners[LowerLeft]->getMetadataString();
    format.upperRightPattern = m_corners[UpperRight]->getMetadataString();
    format.lowerRightPattern = m_corners[LowerRight]->getMetadataString();
    format.boxColor = m_boxColor->getColor();
    format.textColor = m_textColor->getColor();
    format.watermarkEnabled = m_watermarkEnabled->isChecked();
    format.watermarkFont = m_watermarkFont->currentData().toInt();
    format.watermarkTextColor = m_watermarkColor->getColor();
    format.watermarkHeight = static_cast<float>(m_watermarkHeight->value());
    format.watermarkLocation = static_cast<float>(m_watermarkLocationY->value());
    format.watermarkText = m_watermarkText->getMetadataString();
    format.watermarkLocationX = m_watermarkLocationX->value();
}

void SelectExporterBurnInPage::updateWidgets()
{
    updateEnabledWidgets();
    // The slot is called directly because it reads the box itself; this covers the case where no
    // toggled signal was sent.
    onWatermarkEnabledToggled(m_watermarkEnabled->isChecked());
}

void SelectExporterBurnInPage::updateEnabledWidgets()
{
    bool const enabled = m_enabled->isChecked();
    m_font->setEnabled(enabled);
    m_height->setEnabled(enabled);
    m_location->setEnabled(enabled);
    for (MetadataEditorWidget* editor : m_corners)
        editor->setEnabled(enabled);
    m_boxColor->setEnabled(enabled);
    m_textColor->setEnabled(enabled);
}

void SelectExporterBurnInPage::onEnabledToggled(bool)
{
    // The argument is ignored and the box is asked instead, so a direct call with either value
    // gives the state the box really shows.
    updateEnabledWidgets();
}

void SelectExporterBurnInPage::onWatermarkEnabledToggled(bool)
{
    // Read from the box for the same reason as in onEnabledToggled; the corner texts and the
    // watermark are switched independently of each other.
    bool const enabled = m_watermarkEnabled->isChecked();
    m_watermarkFont->setEnabled(enabled);
    m_watermarkHeight->setEnabled(enabled);
    m_watermarkLocationY->setEnabled(enabled);
    m_watermarkColor->setEnabled(enabled);
    m_watermarkText->setEnabled(enabled);
}

void SelectExporterBurnInPage::updateEditorMenus()
{
    for (MetadataEditorWidget* editor : m_corners)
        editor->updateMenuItems();
}
