#include "ui/widgets/TovaDoubleSpinBox.h"

#include "ui/widgets/TovaSpinBox.h"

#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Float to int without undefined behaviour: NaN gives 0, out-of-range values the nearest int bound.
int toIntClamped(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

} // namespace

int DoubleSpinBox::Linear::toInt(double scale, double value)
{
    return toIntClamped(std::round(scale * value));
}

double DoubleSpinBox::Linear::toDouble(double scale, int position)
{
    return position / scale;
}

int DoubleSpinBox::Discrete::toInt(QList<double> const& values, double value)
{
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) == value) {
            return i;
        }
    }
    return -1;
}

double DoubleSpinBox::Discrete::toDouble(QList<double> const& values, int index)
{
    return index >= 0 && index < values.size() ? values.at(index) : 0.0;
}

double DoubleSpinBox::Exponential::Exp(double x)
{
    return std::exp(0.4 * x);
}

double DoubleSpinBox::Exponential::Log(double x)
{
    return std::log(x) / 0.4;
}

TovaDoubleSpinBox::TovaDoubleSpinBox(QWidget* parent, bool ignoreUnfocusedWheel, bool keyFilter)
    : QDoubleSpinBox(parent), m_deltaTimer(new QTimer(this)), m_ignoreUnfocusedWheel(ignoreUnfocusedWheel)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    if (ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::StrongFocus);
    }
    if (keyFilter) {
        auto* filter = new SpinBoxEventFilter(this);
        filter->setSpinBox(this);
        installEventFilter(filter);
    }
    m_deltaTimer->setInterval(500);
    m_deltaTimer->setSingleShot(true);
    connect(m_deltaTimer, &QTimer::timeout, this, &TovaDoubleSpinBox::onChangeTimeout);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovaDoubleSpinBox::onValueChange);
}

void TovaDoubleSpinBox::setIntegerMapper(ToInt const& toInt, ToDouble const& toDouble)
{
    m_toInt = toInt;
    m_toDouble = toDouble;
}

void TovaDoubleSpinBox::setExpMapper(Curve const& forward, Curve const& inverse)
{
    m_forward = forward;
    m_inverse = inverse;
}

void TovaDoubleSpinBox::setConverter(Predicate const& predicate, Converter const& converter)
{
    m_predicate = predicate;
    m_converter = converter;
}

void TovaDoubleSpinBox::onValueChange(double value)
{
    emit valueChanged(static_cast<float>(value));
    m_newValue = value;
    if (!m_blockUpdate && m_deltaTracking) {
        m_deltaTimer->start();
    }
}

void TovaDoubleSpinBox::onChangeTimeout()
{
    // One step as the field shows it: a value given as a float (1.2 from a look) lies a hair off the
    // field's grid, and a nudge of one step from it must still count.
    double const grain = 0.5 * std::pow(10.0, -decimals());
    double const step = singleStep() > 2.0 * grain ? singleStep() - grain : 0.5 * singleStep();
    if (std::fabs(m_newValue - m_oldValue) >= step) {
        double const old = m_oldValue;
        emit valueDelta();
        emit valueDelta(old, m_newValue);
        m_oldValue = m_newValue;
    }
}

void TovaDoubleSpinBox::endPendingDelta()
{
    if (!m_blockUpdate && m_deltaTimer->isActive())
        forceTimeout();
}

void TovaDoubleSpinBox::forceTimeout()
{
    m_deltaTimer->stop();
    onChangeTimeout();
}

void TovaDoubleSpinBox::setValue(float value)
{
    m_oldValue = value;
    QDoubleSpinBox::setValue(value);
}

void TovaDoubleSpinBox::setIntegerValue(int position)
{
    double x = m_toDouble ? m_toDouble(position) : static_cast<double>(position);
    if (m_forward) {
        x = m_forward(x);
    }
    QDoubleSpinBox::setValue(x);
}

int TovaDoubleSpinBox::getIntegerValue() const
{
    double v = value();
    if (m_inverse) {
        // The logarithm of zero or less has no position: such values count as the range minimum, or as
        // the smallest positive value when the range itself reaches zero (set before the curve was).
        if (!(v > 0)) {
            v = std::max(minimum(), std::numeric_limits<double>::min());
        }
        v = m_inverse(v);
    }
    if (m_toInt) {
        return m_toInt(v);
    }
    return toIntClamped(v);
}

void TovaDoubleSpinBox::setRange(double minimum, double maximum)
{
    if (m_forward) {
        minimum = m_forward(minimum);
        maximum = m_forward(maximum);
    }
    QDoubleSpinBox::setRange(minimum, maximum);
}

QString TovaDoubleSpinBox::textFromValue(double value) const
{
    if (m_predicate && m_converter && m_predicate(value)) {
        return m_converter(value);
    }
    return QDoubleSpinBox::textFromValue(value);
}

namespace {

// The number a field's text holds without its prefix and suffix, in the field's locale or the C one.
bool typedNumber(QAbstractSpinBox const& box, QString const& prefix, QString const& suffix, QString text,
                 double& value)
{
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    text = text.trimmed();
    bool ok = false;
    value = box.locale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value);
}

} // namespace

QValidator::State TovaDoubleSpinBox::validate(QString& text, int& position) const
{
    QValidator::State const state = QDoubleSpinBox::validate(text, position);
    double value = 0;
    if (state == QValidator::Invalid && typedNumber(*this, prefix(), suffix(), text, value))
        return QValidator::Intermediate;
    return state;
}

void TovaDoubleSpinBox::fixup(QString& text) const
{
    double value = 0;
    if (typedNumber(*this, prefix(), suffix(), text, value)) {
        text = prefix() + textFromValue(std::clamp(value, minimum(), maximum())) + suffix();
        return;
    }
    QDoubleSpinBox::fixup(text);
}

void TovaDoubleSpinBox::wheelEvent(QWheelEvent* event)
{
    QDoubleSpinBox::wheelEvent(event);
    emit wheelMoved(getIntegerValue());
}

void TovaDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    // Back from a dialog with typed text, that text is still the edit to commit.
    if (!lineEdit()->isModified())
        settleText();
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaDoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusOutEvent(event);
    // Leaving the field ends the edit: its undo step is made now, not after a save that may follow at once.
    endPendingDelta();
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::StrongFocus);
    }
}

void TovaDoubleSpinBox::setIgnoreUnfocusedWheel(bool ignore)
{
    m_ignoreUnfocusedWheel = ignore;
    setFocusPolicy(ignore ? Qt::StrongFocus : Qt::WheelFocus);
}
