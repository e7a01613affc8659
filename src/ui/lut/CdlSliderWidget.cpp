/*
 * Carries one value between a slider with its field, the model and the wheel. An edit in the
 * control arrives at onValueChanged and goes out to wheel, model and bias slider; a value from
 * outside goes through setSilently, which blocks the control so that the model does not get its
 * own value back as an edit. Ranges pass through setRange, which sets slider and field together
 * and keeps the field at least as wide as setFieldRange asked.
 */
#include "ui/lut/CdlSliderWidget.h"

#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

CdlSliderWidget::CdlSliderWidget(QString const& label, SliderTypes::SliderType style, QWidget* parent)
    : QWidget(parent), m_control(new TovaCorrectionControl(style, true, this)),
      m_label(new QLabel(label, this))
{
}

float CdlSliderWidget::getValue() const
{
    return static_cast<float>(m_control->value());
}

float CdlSliderWidget::withinRange(float value) const
{
    float const minimum = static_cast<float>(getSpinBox()->minimum());
    float const maximum = static_cast<float>(getSpinBox()->maximum());
    return std::clamp(value, minimum, maximum);
}

TovaSlider* CdlSliderWidget::getSlider() const
{
    return m_control->getSlider();
}

TovaDoubleSpinBox* CdlSliderWidget::getSpinBox() const
{
    return m_control->getSpinBox();
}

void CdlSliderWidget::showValue(bool show)
{
    getSpinBox()->setVisible(show);
}

void CdlSliderWidget::setEnabled(bool enabled)
{
    m_control->setEnabled(enabled);
    m_label->setEnabled(enabled);
}

void CdlSliderWidget::setInvertedAppearance(bool inverted)
{
    m_control->setSliderInvertedAppearance(inverted);
}

int CdlSliderWidget::addToLayout(QGridLayout* layout, int row, int column)
{
    layout->addWidget(getSlider(), row, column);
    layout->addWidget(getSpinBox(), row, column + 1);
    layout->addWidget(m_label, row, column + 2);
    // Its controls now stand in the layout's rows; the empty holder would lie over the top of its parent and
    // hide the first section's title there.
    hide();
    return 1;
}

// The set, limits, delta and option members may be null and are then left unconnected; the
// started, finished and changed members are connected without a test.
void CdlSliderWidget::connectTo(QObject* model, char const* startedMember, char const* finishedMember,
                                char const* changedMember, char const* deltaMember, char const* setMember,
                                char const* limitsMember, QObject* optionReceiver, char const* optionMember)
{
    connect(m_control, SIGNAL(editingStarted()), model, startedMember);
    connect(m_control, SIGNAL(editingFinished()), model, finishedMember);
    if (optionReceiver && optionMember)
        connect(m_control, SIGNAL(optionClicked()), optionReceiver, optionMember);
    connect(this, SIGNAL(notifyColorCorrectionValueChanged(float)), model, changedMember);
    if (setMember)
        connect(model, setMember, this, SLOT(setValueAndNotify(float)));
    if (limitsMember)
        connect(model, limitsMember, this, SLOT(setLimits(float, float, float)));
    connect(m_control, SIGNAL(valueChanged(float)), this, SLOT(onValueChanged(float)));
    if (deltaMember)
        connect(m_control, SIGNAL(valueDelta(double, double)), model, deltaMember);
}

void CdlSliderWidget::setRange(float minimum, float maximum)
{
    // The slider counts whole thousandths: 0 to 2 becomes 0 to 2000. With a field range of 0 to 4
    // the field still takes 4 while the slider ends at 2.
    float const fieldMinimum = m_ownFieldRange ? std::min(minimum, m_fieldMinimum) : minimum;
    float const fieldMaximum = m_ownFieldRange ? std::max(maximum, m_fieldMaximum) : maximum;
    m_control->setRanges(static_cast<int>(minimum * 1000.0f), static_cast<int>(maximum * 1000.0f), fieldMinimum,
                         fieldMaximum, 0.001, 1000.0, 3);
}

void CdlSliderWidget::setFieldRange(float minimum, float maximum)
{
    m_fieldMinimum = minimum;
    m_fieldMaximum = maximum;
    m_ownFieldRange = true;
    // Read before the ranges change, since a new range may move the value; setSilently puts it
    // back.
    float const value = getValue();
    setRange(static_cast<float>(getSlider()->minimum()) / 1000.0f,
             static_cast<float>(getSlider()->maximum()) / 1000.0f);
    setSilently(value);
}

void CdlSliderWidget::setSilently(float value)
{
    // A grade past the range the limits gave (a CDL file's slope of 6) widens the range to take it: the
    // field shows the grade's value, and a nudge starts from there instead of from the range's end.
    float const minimum = static_cast<float>(getSpinBox()->minimum());
    float const maximum = static_cast<float>(getSpinBox()->maximum());
    // The slider widens with the field: from 0 to 2, a value of 6 takes both to 0 to 6.
    if (value < minimum || value > maximum)
        setRange(std::min(minimum, value), std::max(maximum, value));
    QSignalBlocker const block(m_control);
    m_control->setValue(value);
}

// Tells the other bias slider alone; the wheel and the model hear nothing.
void CdlSliderWidget::setValue(float value)
{
    setSilently(value);
    emit notifyOtherBiasSlider(value);
}

// For values the model sends: the wheel is told as well, but not the model.
void CdlSliderWidget::setValueAndNotify(float value)
{
    setValue(value);
    emit notifyWheelValueChanged(value);
}

void CdlSliderWidget::setLimits(float minimum, float maximum, float value)
{
    // The range comes first and replaces one an earlier grade had widened; the value may widen it
    // again.
    setRange(minimum, maximum);
    setValue(value);
}

void CdlSliderWidget::onValueChanged(float value)
{
    emit notifyWheelValueChanged(value);
    emit notifyColorCorrectionValueChanged(value);
    emit notifyOtherBiasSlider(value);
}
