/*
 * Ties five number boxes to two sliders so that either side can drive the same five levels. A
 * handle writes to its box as an integer, and a typed or wheeled value goes back to the handle
 * through setHandle, so that integer is their common unit. getValue reads the boxes, not the
 * handles. Edits by typing, wheel or handle are framed by editingStarted and editingFinished,
 * while m_showing keeps values set from outside from going out as live changes.
 */
#include "ui/effects/LevelsWidget.h"

#include "ui/effects/EffectSectionHeader.h"
#include "ui/effects/LevelsSlider.h"
#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The largest exponent input for gamma: exp(0.4 * 5.75646) = 10 and exp(0.4 * -5.75646) = 0.1, so
// the gamma box runs from 0.1 to 10.
constexpr double GammaLogRange = 5.75646273248512;

// The scale is the number of integer steps per unit of the linear value. The lambdas capture it by
// value because they outlive this call.
TovaDoubleSpinBox* makeBox(QWidget* parent, double scale)
{
    auto* box = new TovaDoubleSpinBox(parent, true, true);
    // Rounding keeps a shown value on its integer: 575 shows 9.97, which must map back to 575.
    box->setIntegerMapper([scale](double value) { return DoubleSpinBox::Linear::toInt(scale, value); },
                          [scale](int integer) { return DoubleSpinBox::Linear::toDouble(scale, integer); });
    return box;
}

} // namespace

LevelsWidget::LevelsWidget(QWidget* parent)
    : QWidget(parent), m_input(new LevelsInputSlider(this)), m_output(new LevelsOutputSlider(this))
{
    for (int i = 0; i < Count; ++i) {
        bool const gamma = i == InputGamma;
        // Gamma counts in hundredths of x = ln(g) / 0.4, which matches the 250 ln(g) integer of
        // the slider: g = 2 gives x = 1.733 and integer 173.
        TovaDoubleSpinBox* box = makeBox(this, gamma ? 100.0 : 1.0);
        if (gamma) {
            box->setExpMapper([](double x) { return std::exp(0.4 * x); },
                              [](double value) { return std::log(value) / 0.4; });
            box->setRange(-GammaLogRange, GammaLogRange);
            box->setSingleStep(0.01);
            box->setDecimals(2);
        } else {
            box->setRange(0, 255);
            box->setSingleStep(1);
            box->setDecimals(0);
        }
        // Also the start of the box's first delta.
        box->setBlockUpdate(true);
        box->setValue(gamma ? 1.f : (i == InputWhite || i == OutputWhite ? 255.f : 0.f));
        box->setBlockUpdate(false);
        // Stored before wireBox, which looks the box up by index; wiring after the first value
        // keeps that value from being reported.
        m_boxes[i] = box;
        wireBox(static_cast<Index>(i));
    }

    connect(m_input, &LevelsInputSlider::inputBlackChanged, m_boxes[InputBlack],
            &TovaDoubleSpinBox::setIntegerValue);
    connect(m_input, &LevelsInputSlider::inputGammaChanged, m_boxes[InputGamma],
            &TovaDoubleSpinBox::setIntegerValue);
    connect(m_input, &LevelsInputSlider::inputWhiteChanged, m_boxes[InputWhite],
            &TovaDoubleSpinBox::setIntegerValue);
    connect(m_output, &LevelsOutputSlider::outputBlackChanged, m_boxes[OutputBlack],
            &TovaDoubleSpinBox::setIntegerValue);
    connect(m_output, &LevelsOutputSlider::outputWhiteChanged, m_boxes[OutputWhite],
            &TovaDoubleSpinBox::setIntegerValue);
    connect(m_input, &LevelsSlider::optionClicked, this, &LevelsWidget::resetLevels);
    connect(m_output, &LevelsSlider::optionClicked, this, &LevelsWidget::resetLevels);
    connect(m_input, &LevelsInputSlider::inputPositionsUpdated, this, &LevelsWidget::inputPositionsUpdated);
    connect(m_input, &LevelsSlider::sliderPressed, this, &LevelsWidget::onInputSliderPressed);
    connect(m_input, &LevelsSlider::sliderReleased, this, &LevelsWidget::onInputSliderReleased);
    connect(m_output, &LevelsSlider::sliderPressed, this, &LevelsWidget::onOutputSliderPressed);
    connect(m_output, &LevelsSlider::sliderReleased, this, &LevelsWidget::onOutputSliderReleased);

    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->addWidget(m_input);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_boxes[InputBlack]);
    inputRow->addStretch();
    inputRow->addWidget(m_boxes[InputGamma]);
    inputRow->addStretch();
    inputRow->addWidget(m_boxes[InputWhite]);
    layout->addLayout(inputRow);
    layout->addLayout(EffectSectionHeader::create(tr("Output Levels")));
    layout->addWidget(m_output);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(m_boxes[OutputBlack]);
    outputRow->addStretch();
    outputRow->addWidget(m_boxes[OutputWhite]);
    layout->addLayout(outputRow);
}

void LevelsWidget::wireBox(Index index)
{
    TovaDoubleSpinBox* box = m_boxes[index];
    connect(box, &QAbstractSpinBox::editingFinished, this, [this, index] { onBoxFinished(index); });
    connect(box, &TovaDoubleSpinBox::wheelMoved, this,
            [this, index](int integer) { onBoxWheel(index, integer); });
    connect(box, qOverload<float>(&TovaDoubleSpinBox::valueChanged), this, [this](float) {
        if (!m_showing)
            emit levelsValueChanged(getValue());
    });
    connect(box, qOverload<double, double>(&TovaDoubleSpinBox::valueDelta), this,
            [this, index](double oldValue, double newValue) { onBoxDelta(index, oldValue, newValue); });
}

std::vector<float> LevelsWidget::getValue() const
{
    std::vector<float> values;
    values.reserve(Count);
    for (TovaDoubleSpinBox const* box : m_boxes)
        values.push_back(static_cast<float>(box->value()));
    return values;
}

void LevelsWidget::setHandle(Index index, int integer)
{
    switch (index) {
    case InputBlack:
        m_input->setInputBlack(integer);
        break;
    case InputGamma:
        m_input->setInputGamma(integer);
        break;
    case InputWhite:
        m_input->setInputWhite(integer);
        break;
    case OutputBlack:
        m_output->setOutputBlack(integer);
        break;
    default:
        m_output->setOutputWhite(integer);
        break;
    }
}

// Takes the values in Index order. A list shorter than five leaves the remaining boxes and handles
// as they are, and extra entries are ignored.
void LevelsWidget::setValue(std::vector<float> const& values)
{
    // The rollback restores the earlier flag on leaving, so a nested call does not switch
    // reporting back on too soon.
    QScopedValueRollback<bool> const showing(m_showing, true);
    for (int i = 0; i < Count && i < static_cast<int>(values.size()); ++i) {
        TovaDoubleSpinBox* box = m_boxes[i];
        box->setBlockUpdate(true);
        box->setValue(values[i]);
        box->setBlockUpdate(false);
        setHandle(static_cast<Index>(i), box->getIntegerValue());
    }
}

void LevelsWidget::onBoxFinished(Index index)
{
    // QAbstractSpinBox also sends editingFinished when a box merely loses focus. When takeTextEdit
    // returns false, no edit is opened and the handle stays put.
    if (!m_boxes[index]->takeTextEdit())
        return;
    emit editingStarted();
    setHandle(index, m_boxes[index]->getIntegerValue());
    emit editingFinished();
}

void LevelsWidget::onBoxWheel(Index index, int integer)
{
    emit editingStarted();
    setHandle(index, integer);
    emit editingFinished();
}

// One box changed, but listeners get two full lists in which the other four entries are the
// current values. With the starting values, input black going from 0 to 12 gives {0, 1, 255, 0,
// 255} and {12, 1, 255, 0, 255}.
void LevelsWidget::onBoxDelta(Index index, double oldValue, double newValue)
{
    std::vector<float> oldValues = getValue();
    std::vector<float> newValues = oldValues;
    oldValues[index] = static_cast<float>(oldValue);
    newValues[index] = static_cast<float>(newValue);
    emit levelsValueDelta(oldValues, newValues);
}

// Opens a drag. The box stays blocked from here until onSliderReleased, so the two must come in
// pairs for the same handle.
void LevelsWidget::onSliderPressed(Index index)
{
    TovaDoubleSpinBox* box = m_boxes[index];
    box->setBlockUpdate(true);
    emit editingStarted();
    // Input handles have the same numbers as the first three indexes. Output handles start again
    // at 0, so OutputBlack (3) reads position 0 and OutputWhite (4) position 1.
    int position = (index == InputGamma || index == InputBlack || index == InputWhite)
                       ? m_input->positions()[index]
                       : m_output->positions()[index - OutputBlack];
    box->setIntegerValue(index == InputGamma ? LevelsInputSlider::gammaIntegerFromPosition(position)
                                             : position);
    emit levelsValueChanged(getValue());
}

// Closes the drag: the final values go out while the box is still blocked, and only then is it
// unblocked and its timeout forced.
void LevelsWidget::onSliderReleased(Index index)
{
    TovaDoubleSpinBox* box = m_boxes[index];
    emit editingFinished();
    emit levelsValueChanged(getValue());
    box->setBlockUpdate(false);
    box->forceTimeout();
}

void LevelsWidget::onInputSliderPressed(int handle)
{
    // A press with a handle number outside the range still opens an edit, and its release closes
    // it, so started and finished stay balanced.
    if (handle >= 0 && handle <= 2)
        onSliderPressed(static_cast<Index>(InputBlack + handle));
    else
        emit editingStarted();
}

void LevelsWidget::onInputSliderReleased(int handle)
{
    if (handle >= 0 && handle <= 2)
        onSliderReleased(static_cast<Index>(InputBlack + handle));
    else
        emit editingFinished();
}

void LevelsWidget::onOutputSliderPressed(int handle)
{
    if (handle == 0 || handle == 1)
        onSliderPressed(static_cast<Index>(OutputBlack + handle));
    else
        emit editingStarted();
}

void LevelsWidget::onOutputSliderReleased(int handle)
{
    if (handle == 0 || handle == 1)
        onSliderReleased(static_cast<Index>(OutputBlack + handle));
    else
        emit editingFinished();
}
