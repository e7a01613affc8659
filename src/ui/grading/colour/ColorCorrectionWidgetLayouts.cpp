// The two grids of the colour correction widget and what the workspace mode folds away.
#include "ui/grading/colour/ColorCorrectionWidget.h"

#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCheckBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaPushButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariant>

namespace ColorCorrectionWidgetGrid {

// The collapser property that keeps a widget hidden when its folded rows are shown again.
char const* const ShowableMask = "GridShowableMask";

} // namespace ColorCorrectionWidgetGrid

// Hides each direct child and takes the old layout apart without deleting a widget: a deleted
// layout item leaves its widget alive as a child of this one. The next grid reuses the widgets,
// and since they were hidden explicitly, the placing code has to call show() on them.
void ColorCorrectionWidget::clearLayout()
{
    // Also before the first grid: what it does not place must stay hidden.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    QLayout* const old = layout();
    if (!old)
        return;
    while (QLayoutItem* item = old->takeAt(0)) {
        // A nested layout is its own layout item, so sub and item are the same object and just one
        // of them may be deleted.
        if (QLayout* sub = item->layout())
            delete sub;
        else
            delete item;
    }
    // A widget holds one layout at a time; new QGridLayout(this) would not be installed while the
    // old one exists.
    delete old;
}

// Drops the collapsers together with the grid they were made for. Their pointers become null, so
// setSectionShown() can tell that a section missing from the next grid has no rows to fold.
QGridLayout* ColorCorrectionWidget::newGrid()
{
    clearLayout();
    for (SectionParts& parts : m_sections) {
        delete parts.collapser;
        parts.collapser = nullptr;
    }
    return new QGridLayout(this);
}

GridLayoutRowCollapser* ColorCorrectionWidget::newCollapser(Section which, QGridLayout* grid)
{
    auto* collapser = new GridLayoutRowCollapser(grid, this, this);
    m_sections[which].collapser = collapser;
    return collapser;
}

void ColorCorrectionWidget::finishGrid(QGridLayout* grid)
{
    // setSpacing() sets both directions, so the vertical spacing has to be set after it; the other
    // order would leave 2 pixels between rows.
    grid->setSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 10, 0, 10);
    grid->setColumnStretch(4, 1);
}

// Must run before placeControl() places Iso, which puts this box in the label column. Adding the
// labels to the new box's layout moves them out of the old box.
void ColorCorrectionWidget::build_iso_label_widget()
{
    QWidget* const old = m_isoLabelBox;
    m_isoLabelBox = new QWidget(this);
    m_isoLabelBox->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout(m_isoLabelBox);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_isoTextLabel);
    QLabel* const beside = m_lowLight ? m_lowLightBadge : m_isoBlankLabel;
    QLabel* const unused = m_lowLight ? m_isoBlankLabel : m_lowLightBadge;
    row->addWidget(beside);
    m_isoTextLabel->show();
    beside->show();
    // The label not in the box stays with the widget, hidden, for the next build.
    unused->setParent(this);
    unused->hide();
    // Comes last, because a widget deletes its children: by now the reusable labels have left the
    // old box. On the first build old is null and nothing happens.
    delete old;
}

// The header row is not given to the returned collapser, so it stays visible when the section
// folds; the caller adds the rows below it with trackRow().
GridLayoutRowCollapser* ColorCorrectionWidget::placeHeader(QGridLayout* grid, Section which, int row,
                                                           Qt::Alignment alignment)
{
    SectionParts const& parts = m_sections[which];
    grid->addWidget(parts.button, row, 0);
    grid->addWidget(parts.header, row, 1, 1, 3, alignment);
    parts.button->show();
    parts.header->show();
    return newCollapser(which, grid);
}

void ColorCorrectionWidget::placeControl(QGridLayout* grid, Control which, int row)
{
    grid->addWidget(m_controls[which], row, 1, 1, 2);
    QWidget* const label = which == Iso ? m_isoLabelBox : static_cast<QWidget*>(m_labels[which]);
    grid->addWidget(label, row, 3);
    m_controls[which]->show();
    label->show();
}

void ColorCorrectionWidget::placeWhiteBalanceRows(QGridLayout* grid, int firstRow)
{
    grid->addWidget(m_pickerButton, firstRow, 2, Qt::AlignRight);
    grid->addWidget(m_pickerLabel, firstRow, 3);
    m_pickerButton->show();
    m_pickerLabel->show();
    placeControl(grid, Kelvin, firstRow + 1);
    placeControl(grid, Tint, firstRow + 2);
}

void ColorCorrectionWidget::setRowShowable(QWidget* widget, bool showable)
{
    using ColorCorrectionWidgetGrid::ShowableMask;
    // Mask 0 never matches the collapsers' show mask; no mask means shown with its row.
    widget->setProperty(ShowableMask, showable ? QVariant() : QVariant(0u));
}

// Grid for colour versions below 3. Row numbers are fixed by hand: a section is a header row
// followed by its tracked rows, and the next header takes the row after them, so inserting a
// control shifts everything that follows.
void ColorCorrectionWidget::do_grid_layout_qlm1()
{
    QGridLayout* const grid = newGrid();
    build_iso_label_widget();
    auto const header = [&](Section which, int row) {
        return placeHeader(grid, which, row, Qt::Alignment());
    };
    auto const placeRight = [&](QWidget* widget, QWidget* label, int row) {
        grid->addWidget(widget, row, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 3);
        widget->show();
        label->show();
    };

    grid->addWidget(m_narrowSpacer, 0, 0);
    grid->addWidget(m_wideSpacer, 0, 1);
    m_narrowSpacer->show();
    m_wideSpacer->show();
    GridLayoutRowCollapser* c = header(GammaColorSpaces, 0);
    placeRight(m_colorSpaceBox, m_colorSpaceLabel, 1);
    grid->addWidget(m_gapSpacer, 2, 0, 1, 4);
    m_gapSpacer->show();
    placeRight(m_gammaCurveBox, m_gammaCurveLabel, 3);
    grid->addWidget(m_bebBox, 4, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(m_bebLabel, 4, 3);
    m_bebBox->show();
    m_bebLabel->show();
    // Row 2 holds only the gap and is tracked too, so that no gap remains when the section folds.
    for (int row : {1, 2, 3, 4})
        c->trackRow(row);

    c = header(WhiteBalance, 5);
    placeWhiteBalanceRows(grid, 6);
    // ISO folds with white balance, though its reset is the next header's.
    placeControl(grid, Iso, 9);
    for (int row : {6, 7, 8, 9})
        c->trackRow(row);

    c = header(IsoQuarnShadowHlq, 10);
    placeControl(grid, Quarn, 11);
    placeControl(grid, Shadow, 12);
    placeControl(grid, Hlq, 13);
    for (int row : {11, 12, 13})
        c->trackRow(row);

    c = header(SatContrastBrightExposure, 14);
    int row = 15;
    for (Control control : {Saturation, Contrast, Brightness, Exposure}) {
        placeControl(grid, control, row);
        c->trackRow(row++);
    }

    c = header(Gains, 19);
    row = 20;
    for (Control control : {RedGain, GreenGain, BlueGain}) {
        placeControl(grid, control, row);
        c->trackRow(row++);
    }

    c = header(DetailDenoiseOlpf, 23);
    row = 24;
    for (Control control : {Sharpness, Denoise, Detail}) {
        placeControl(grid, control, row);
        c->trackRow(row++);
    }

    grid->addWidget(m_bottomFiller, 27, 0, 1, 4);
    m_bottomFiller->show();
    finishGrid(grid);

    // Done after placement, because placeControl() shows whatever it places, HLQ included.
    m_controls[Hlq]->setVisible(m_hlqSupported);
    m_labels[Hlq]->setVisible(m_hlqSupported);
    // Unfolding the section must not show HLQ for a clip without it.
    setRowShowable(m_controls[Hlq], m_hlqSupported);
    setRowShowable(m_labels[Hlq], m_hlqSupported);
    adjustSize();
}

// Grid for versions 3 and up. Controls it does not place, such as Saturation or the gains, remain
// children of the widget, hidden by clearLayout().
void ColorCorrectionWidget::do_grid_layout_qlm2()
{
    QGridLayout* const grid = newGrid();
    build_iso_label_widget();
    auto const header = [&](Section which, int row, Qt::Alignment alignment) {
        return placeHeader(grid, which, row, alignment);
    };

    grid->addWidget(m_narrowSpacer, 0, 0);
    grid->addWidget(m_wideSpacer, 0, 1, 1, 2);
    m_narrowSpacer->show();
    m_wideSpacer->show();

    GridLayoutRowCollapser* c = header(Qlm2Section1, 1, Qt::AlignLeft);
    grid->addWidget(m_bypassBox, 2, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    m_bypassBox->show();
    c->trackRow(2);

    c = header(Qlm2Section2, 3, Qt::Alignment());
    placeControl(grid, Iso, 4);
    placeControl(grid, ExposureAdjust, 5);
    c->trackRow(4);
    c->trackRow(5);

    c = header(Qlm2Section3, 6, Qt::Alignment());
    placeWhiteBalanceRows(grid, 7);
    for (int row : {7, 8, 9})
        c->trackRow(row);

    grid->addWidget(m_bottomFiller, 10, 0, 1, 4);
    m_bottomFiller->show();
    finishGrid(grid);
    adjustSize();
}

void ColorCorrectionWidget::setSectionShown(Section which, bool shown, bool collapsed)
{
    SectionParts& parts = m_sections[which];
    parts.button->setVisible(shown);
    parts.header->setVisible(shown);
    if (parts.collapser)
        parts.collapser->collapse(collapsed);
}

// Reduces the first grid in the three stills modes unless advanced controls are shown; other modes
// get everything. ModeStillsColor with m_showAdvanced false gives full = false, which hides the
// gamma and colour space, saturation to exposure and gains sections as well as Shadow.
void ColorCorrectionWidget::setModeSetting(ModeSettings newMode)
{
    // Kept even when the grid ignores modes, so that a later switch to a version below 3 can apply
    // it.
    m_mode = newMode;
    if (m_colorVersion > 2)
        return;
    bool const stills =
        newMode == ModeStillsImport || newMode == ModeStillsColor || newMode == ModeStillsExport;
    bool const full = !stills || m_showAdvanced;
    // Checking a section's button folds it through its toggled signal.
    m_sections[GammaColorSpaces].button->setChecked(!full);
    // setChecked() emits toggled only when the state changes, so the rows are also folded or
    // unfolded explicitly.
    setSectionShown(GammaColorSpaces, full, !full);
    setSectionShown(SatContrastBrightExposure, full, !full);
    for (QWidget* widget :
         {static_cast<QWidget*>(m_controls[Shadow]), static_cast<QWidget*>(m_labels[Shadow])}) {
        // Shadow sits in a section that stays available, so hiding it is not enough: the mask
        // keeps it hidden when the user unfolds that section.
        widget->setVisible(full);
        setRowShowable(widget, full);
    }
    if (!full) {
        m_controls[Saturation]->hide();
        m_labels[Saturation]->hide();
    }
    m_sections[Gains].button->setChecked(!full);
    setSectionShown(Gains, full, !full);
}
