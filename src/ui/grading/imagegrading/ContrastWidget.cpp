/*
 * Shows one contrast slider under a fold button and reset buttons, and passes signals between it
 * and a colour model. Edits leave the control as contrastChanged and onContrastDelta; values and
 * limits come back through setContrast and setContrastLimits. The constructor wires just the
 * inside of the widget, so connectTo has to be called before a model hears of an edit.
 */
#include "ui/grading/imagegrading/ContrastWidget.h"

#include "ui/grading/imagegrading/ImageGradingHeaders.h"
#include "ui/widgets/GridLayoutRowCollapser.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaResetButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>

ContrastWidget::ContrastWidget(QWidget* parent)
    : QWidget(parent), m_control(new TovaCorrectionControl(SliderTypes::Right, false)), m_collapser(nullptr)
{
    m_control->setRanges(0, 1000, 0.0, 1.0, 0.001, 1000.0, 3);
    auto* const grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 10);
    grid->setHorizontalSpacing(2);
    m_collapser = new GridLayoutRowCollapser(grid, this, this, 0);
    auto* const resetHolder = new QWidget;
    QHBoxLayout* const resetRow = TovaResetButtons::createSeparatorLayout(
        this, SIGNAL(resetContrastToMeta()), SIGNAL(resetContrastToDefault()), 270);
    resetRow->setContentsMargins(0, 0, 0, 0);
    resetHolder->setLayout(resetRow);
    resetHolder->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(ImageGradingHeaders::newCollapseButton(m_collapser), 1, 0, Qt::AlignLeft);
    grid->addWidget(resetHolder, 1, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_control, 2, 1, Qt::AlignLeft);
    // Row 2, the slider, is the one tracked row; the fold button and the resets sit in row 1, so
    // they stay when the slider is folded away.
    m_collapser->trackRow(2);
    connect(m_collapser, SIGNAL(hiddenChanged(bool)), this, SLOT(onCollapserHiddenChanged(bool)));
    connect(m_control, SIGNAL(valueChanged(float)), this, SIGNAL(contrastChanged(float)));
    connect(m_control, SIGNAL(valueDelta(double, double)), this, SIGNAL(onContrastDelta(double, double)));
}

void ContrastWidget::connectTo(QObject* colourModel)
{
    connect(this, SIGNAL(resetContrastToMeta()), colourModel, SLOT(resetContrastToMeta()));
    connect(this, SIGNAL(resetContrastToDefault()), colourModel, SLOT(resetContrastToDefault()));
    connect(this, SIGNAL(contrastChanged(float)), colourModel, SLOT(contrastChanged(float)));
    connect(this, SIGNAL(onContrastDelta(double, double)), colourModel,
            SLOT(onContrastDelta(double, double)));
    connect(colourModel, SIGNAL(setContrast(float)), this, SLOT(setContrast(float)));
    connect(colourModel, SIGNAL(setContrastLimits(float, float, float)), this,
            SLOT(setContrastLimits(float, float, float)));
}

void ContrastWidget::setContrast(float value)
{
    m_control->setValue(value);
}

void ContrastWidget::setContrastLimits(float minimum, float maximum, float value)
{
    // The slider's whole-number range is the limits times 1000, cut to integers: limits 0.5 and 2
    // give 500 to 2000. The range goes first so that the value is set under the new limits.
    m_control->setRanges(static_cast<int>(minimum * 1000.0f), static_cast<int>(maximum * 1000.0f), minimum,
                         maximum, 0.001, 1000.0, 3);
    m_control->setValue(value);
}

void ContrastWidget::onCollapserHiddenChanged(bool)
{
    // This widget is refitted first, so that the parent then adjusts to its new size.
    adjustSize();
    if (QWidget* p = parentWidget())
        p->adjustSize();
}
