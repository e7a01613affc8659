/*
 * Couples a slider with a numeric field, so that an edit in one shows in the other. Slider signals
 * write the position into the field, and a committed text or wheel step in the field moves the
 * slider. The field holds the value that counts; the slider can only show a position within its
 * own range. Blocking updates on the field keeps its delta timer from starting, while a signal
 * blocker on the slider stops it from writing back into the field. Set the ranges before the
 * values.
 */
#include "ui/widgets/TovaCorrectionControl.h"

#include "ui/widgets/TovaDoubleSpinBox.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <boost/bind/bind.hpp>

#include <limits>

namespace {

// The control's frame around a slider and a spin box: slider, 2 pixels, spin box.
void layOut(QFrame* control, QWidget* slider, QWidget* spinBox, bool noLayout)
{
    control->setContentsMargins(0, 0, 0, 0);
    // Both widgets were created without a parent and only the layout would adopt them, so here the
    // owner has to place them itself.
    if (noLayout) {
        return;
    }
    auto* layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(slider);
    layout->addSpacing(2);
    layout->addWidget(spinBox);
}

void prepareSlider(TovaSlider* slider)
{
    slider->setFocusPolicy(Qt::ClickFocus);
    // Without tracking, a drag reports through sliderMoved and valueChanged waits for the release;
    // the constructors connect both signals to the same slot.
    slider->setTracking(false);
}

// Moves the slider to the position of a value the field was given. Inside the slider's range a changed
// position comes back through the slider's signals and puts the value on its grid; past either end the
// slider shows that end and the field keeps the value it took.
void followField(QSlider* slider, int position)
{
    if (position < slider->minimum() || position > slider->maximum()) {
        // For a slider of 0 to 100, position 150 stops at 100; unblocked, that 100 would be
        // written back over the field's 150.
        QSignalBlocker const blocker(slider);
        slider->setValue(position);
        return;
    }
    slider->setValue(position);
}

} // namespace

TovaCorrectionControl::TovaCorrectionControl(SliderTypes::SliderType type, bool noLayout, QWidget* parent)
    : QFrame(parent), m_spinBox(new TovaDoubleSpinBox(nullptr, true, true)),
      m_slider(SliderFactory::create(type, nullptr, true))
{
    if (!m_slider) {
        // Not one of the kinds: a plain slider keeps the control usable.
        m_slider = new TovaSlider(nullptr, true);
    }
    layOut(this, m_slider, m_spinBox, noLayout);
    prepareSlider(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, &TovaCorrectionControl::onSliderMoved);
    connect(m_slider, &QSlider::sliderPressed, this, &TovaCorrectionControl::onSliderPressed);
    connect(m_slider, &QSlider::sliderReleased, this, &TovaCorrectionControl::onSliderReleased);
    connect(m_slider, &TovaSlider::optionClicked, this, &TovaCorrectionControl::optionClicked);
    connect(m_slider, &QSlider::sliderMoved, this, &TovaCorrectionControl::onSliderMoved);
    connect(m_slider, &TovaSlider::wheelMoved, this, &TovaCorrectionControl::onSliderWheelMoved);
    connect(m_spinBox, &QAbstractSpinBox::editingFinished, this, &TovaCorrectionControl::onSpinBoxChanged);
    connect(m_spinBox, QOverload<double, double>::of(&TovaDoubleSpinBox::valueDelta), this,
            &TovaCorrectionControl::valueDelta);
    connect(m_spinBox, &TovaDoubleSpinBox::wheelMoved, this, &TovaCorrectionControl::onSpinBoxWheelMoved);
}

void TovaCorrectionControl::setRanges(int sliderMin, int sliderMax, double valueMin, double valueMax,
                                      double singleStep, double scale, int decimals)
{
    m_slider->setRange(sliderMin, sliderMax);
    // A new range or precision can change the current value; blocked, that adjustment does not
    // start the delta timer.
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setRange(valueMin, valueMax);
    m_spinBox->setSingleStep(singleStep);
    m_spinBox->setDecimals(decimals);
    // With scale 100 the value 1.25 sits at position 125. The scale must not be zero, since the
    // way back divides by it.
    m_spinBox->setIntegerMapper(
        boost::bind(&DoubleSpinBox::Linear::toInt, scale, boost::placeholders::_1),
        boost::bind(&DoubleSpinBox::Linear::toDouble, scale, boost::placeholders::_1));
    m_spinBox->setBlockUpdate(false);
}

// Three values give positions 0 to 2. The lookup is an exact comparison, so decimals must be
// enough to keep the values unrounded: a value not found maps to -1, which puts the slider at its
// first position.
void TovaCorrectionControl::setRanges(QList<double> const& values, int decimals)
{
    m_slider->setRange(0, values.size() - 1);
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setRange(std::numeric_limits<double>::min(), std::numeric_limits<double>::max());
    m_spinBox->setReadOnly(true);
    m_spinBox->setDecimals(decimals);
    m_spinBox->setSingleStep(0.001);
    m_spinBox->setIntegerMapper(
        boost::bind(&DoubleSpinBox::Discrete::toInt, values, boost::placeholders::_1),
        boost::bind(&DoubleSpinBox::Discrete::toDouble, values, boost::placeholders::_1));
    m_spinBox->setBlockUpdate(false);
}

// Puts a curve between position and value: at scale 10, position 50 gives 5 and then exp(0.4 * 5),
// about 7.39. Called before setRanges, it makes the field's bounds pass through the curve too.
// Passing false does not remove an installed curve.
void TovaCorrectionControl::setExpMappedRange(bool exponential)
{
    if (exponential) {
        m_spinBox->setExpMapper(&DoubleSpinBox::Exponential::Exp, &DoubleSpinBox::Exponential::Log);
    }
}

// Passing false drops the mapper: without a curve, a position then is the value itself, and a
// value of 2.7 gives position 2. Passing true restores nothing.
void TovaCorrectionControl::setMapIntegerValues(bool map)
{
    if (!map) {
        m_spinBox->setIntegerMapper(TovaDoubleSpinBox::ToInt(), TovaDoubleSpinBox::ToDouble());
    }
}

void TovaCorrectionControl::setDeltaTrackingEnabled(bool enabled)
{
    m_spinBox->setDeltaTracking(enabled);
}

// Affects the field alone; the slider stays movable.
void TovaCorrectionControl::setReadOnly(bool readOnly)
{
    m_spinBox->setReadOnly(readOnly);
}

void TovaCorrectionControl::setSliderInvertedAppearance(bool inverted)
{
    m_slider->setInvertedAppearance(inverted);
}

// Hides QWidget::setEnabled, which is not virtual: through a QWidget pointer the frame itself is
// switched instead of the two children.
void TovaCorrectionControl::setEnabled(bool enabled)
{
    m_spinBox->setEnabled(enabled);
    m_slider->setEnabled(enabled);
}

double TovaCorrectionControl::value() const
{
    return m_spinBox->value();
}

int TovaCorrectionControl::getIntegerValue() const
{
    return m_spinBox->getIntegerValue();
}

// Settling first makes the shown text count as committed, so a later editingFinished of the field
// does not report it as typed.
void TovaCorrectionControl::emitValueChanged()
{
    m_spinBox->settleText();
    emit valueChanged(static_cast<float>(m_spinBox->value()));
}

void TovaCorrectionControl::moveSliderLive(int position)
{
    followField(m_slider, position);
}

void TovaCorrectionControl::onSliderPressed()
{
    // Held until the release, so a drag from 1.0 over 1.5 to 2.0 ends in a single valueDelta(1.0,
    // 2.0).
    m_spinBox->setBlockUpdate(true);
    emit editingStarted();
    m_spinBox->setIntegerValue(m_slider->value());
    emitValueChanged();
}

void TovaCorrectionControl::onSliderMoved(int position)
{
    m_spinBox->setIntegerValue(position);
    emitValueChanged();
}

void TovaCorrectionControl::onSliderReleased()
{
    emit editingFinished();
    emitValueChanged();
    m_spinBox->setBlockUpdate(false);
    m_spinBox->forceTimeout();
}

void TovaCorrectionControl::onSliderWheelMoved(int valueBeforeStep)
{
    m_spinBox->setIntegerValue(valueBeforeStep);
    emitValueChanged();
}

void TovaCorrectionControl::onSpinBoxChanged()
{
    // Entered and left as it was: a value of finer grain than the field shows stays as it is.
    if (!m_spinBox->takeTextEdit())
        return;
    emit editingStarted();
    // The slider may snap the value: at scale 10 a typed 1.26 goes to position 13 and comes back
    // as 1.3, so the report has to follow this step.
    moveSliderLive(m_spinBox->getIntegerValue());
    emitValueChanged();
    emit editingFinished();
}

void TovaCorrectionControl::onSpinBoxWheelMoved(int position)
{
    emit editingStarted();
    moveSliderLive(position);
    emitValueChanged();
    emit editingFinished();
}

// A float argument selects this overload and means a value; an int selects the other one and means
// a position.
void TovaCorrectionControl::setValue(float value)
{
    QSignalBlocker const controlBlocker(this);
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setValue(value);
    m_spinBox->settleText();
    m_spinBox->setBlockUpdate(false);
    // Unblocked, the slider's move would return through onSliderMoved and round the value to the
    // slider's grid.
    QSignalBlocker const sliderBlocker(m_slider);
    m_slider->setValue(m_spinBox->getIntegerValue());
}

// Reports like a user's edit but leaves valueDelta out, because the block keeps the timer from
// starting.
void TovaCorrectionControl::setValue(int position)
{
    emit editingStarted();
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setIntegerValue(position);
    emitValueChanged();
    m_spinBox->setBlockUpdate(false);
    {
        QSignalBlocker const sliderBlocker(m_slider);
        m_slider->setValue(position);
    }
    emit editingFinished();
}

TovaIntegerCorrectionControl::TovaIntegerCorrectionControl(SliderTypes::SliderType type, bool noLayout,
                                                           QWidget* parent)
    : QFrame(parent), m_spinBox(new TovaSpinBox(nullptr, true, false)),
      m_slider(SliderFactory::create(type, nullptr, true))
{
    if (!m_slider) {
        m_slider = new TovaSlider(nullptr, true);
    }
    layOut(this, m_slider, m_spinBox, noLayout);
    prepareSlider(m_slider);
    connect(m_slider, &QSlider::sliderPressed, this, &TovaIntegerCorrectionControl::onSliderPressed);
    connect(m_slider, &QSlider::sliderReleased, this, &TovaIntegerCorrectionControl::onSliderReleased);
    connect(m_slider, &TovaSlider::optionClicked, this, &TovaIntegerCorrectionControl::optionClicked);
    connect(m_slider, &QSlider::sliderMoved, this, &TovaIntegerCorrectionControl::onSliderMoved);
    connect(m_slider, &QSlider::valueChanged, this, &TovaIntegerCorrectionControl::onSliderMoved);
    connect(m_slider, &TovaSlider::wheelMoved, this, &TovaIntegerCorrectionControl::onSliderWheelMoved);
    connect(m_spinBox, &QAbstractSpinBox::editingFinished, this,
            &TovaIntegerCorrectionControl::onSpinBoxChanged);
    connect(m_spinBox, QOverload<int, int>::of(&TovaSpinBox::valueDelta), this,
            &TovaIntegerCorrectionControl::valueDelta);
    connect(m_spinBox, &TovaSpinBox::wheelMoved, this, &TovaIntegerCorrectionControl::onSpinBoxWheelMoved);
}

// The two ranges may differ: with a slider of 0 to 100 and values up to 500, a value of 300 shows
// at the slider's end.
void TovaIntegerCorrectionControl::setRanges(int sliderMin, int sliderMax, int valueMin, int valueMax,
                                             int singleStep)
{
    m_slider->setRange(sliderMin, sliderMax);
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setRange(valueMin, valueMax);
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setSingleStep(singleStep);
    m_spinBox->setBlockUpdate(false);
}

void TovaIntegerCorrectionControl::setReadOnly(bool readOnly)
{
    m_spinBox->setReadOnly(readOnly);
}

void TovaIntegerCorrectionControl::setSliderInvertedAppearance(bool inverted)
{
    m_slider->setInvertedAppearance(inverted);
}

int TovaIntegerCorrectionControl::value() const
{
    return m_spinBox->value();
}

void TovaIntegerCorrectionControl::onSliderPressed()
{
    m_spinBox->setBlockUpdate(true);
    emit editingStarted();
    m_spinBox->setValue(m_slider->value());
    emit valueChanged(m_spinBox->value());
}

void TovaIntegerCorrectionControl::onSliderMoved(int position)
{
    m_spinBox->setValue(position);
    emit valueChanged(m_spinBox->value());
}

void TovaIntegerCorrectionControl::onSliderReleased()
{
    // Listeners get editingFinished before the last valueChanged; the delta check comes after
    // both.
    emit editingFinished();
    emit valueChanged(m_spinBox->value());
    m_spinBox->setBlockUpdate(false);
    m_spinBox->forceTimeout();
}

void TovaIntegerCorrectionControl::onSliderWheelMoved(int valueBeforeStep)
{
    onSliderMoved(valueBeforeStep);
}

void TovaIntegerCorrectionControl::syncSliderLive()
{
    followField(m_slider, m_spinBox->value());
}

void TovaIntegerCorrectionControl::onSpinBoxChanged()
{
    if (!m_spinBox->takeTextEdit())
        return;
    emit editingStarted();
    syncSliderLive();
    emit valueChanged(m_spinBox->value());
    emit editingFinished();
}

// The field already holds its new value, so the argument is not needed; the check for a text edit
// applies here as well.
void TovaIntegerCorrectionControl::onSpinBoxWheelMoved(int)
{
    onSpinBoxChanged();
}

void TovaIntegerCorrectionControl::setValue(int value)
{
    m_spinBox->setBlockUpdate(true);
    m_spinBox->setSpinValue(value);
    m_spinBox->settleText();
    m_spinBox->setBlockUpdate(false);
    // Keeps a slider that stops at its end from writing that end into the field.
    QSignalBlocker const sliderBlocker(m_slider);
    m_slider->setValue(m_spinBox->value());
}
