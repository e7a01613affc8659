/*
 * Implements a slider whose focus policy doubles as the record of whether it may take the wheel.
 * With the ignore flag on, the policy is StrongFocus while unfocused and WheelFocus while focused,
 * and an event filter passes wheel events to holdWheelEvent() before the slider sees them. With
 * the flag off there is no filter and the policy stays at WheelFocus. SliderFactory picks the
 * subclass for a kind.
 */
#include "ui/widgets/TovaSlider.h"

#include "ui/widgets/WheelEventHold.h"

#include <QMouseEvent>

TovaSlider::TovaSlider(QWidget* parent, bool ignoreUnfocusedWheel) : QSlider(Qt::Horizontal, parent)
{
    setFixedWidth(150);
    setIgnoreUnfocusedWheel(ignoreUnfocusedWheel);
}

TovaSlider::~TovaSlider() = default;

void TovaSlider::setIgnoreUnfocusedWheel(bool ignore)
{
    m_ignoreUnfocusedWheel = ignore;
    if (ignore) {
        setFocusPolicy(Qt::StrongFocus);
        // Repeated calls with true keep the one filter. It is a child of the slider, so it is
        // deleted here only when the flag is turned off.
        if (!m_wheelFilter) {
            m_wheelFilter = new TovaSliderEventFilter(this);
            installEventFilter(m_wheelFilter);
        }
    } else {
        if (m_wheelFilter) {
            removeEventFilter(m_wheelFilter);
            delete m_wheelFilter;
            m_wheelFilter = nullptr;
        }
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaSlider::setDoubleRange(double, double) {}

void TovaSlider::mousePressEvent(QMouseEvent* event)
{
    // QSlider never sees an Alt press, so no drag starts and mousePress is not emitted.
    if (event->modifiers() & Qt::AltModifier) {
        emit optionClicked();
        event->accept();
        return;
    }
    // Emitted before QSlider reacts, so listeners still read the old value; the release is emitted
    // after QSlider, when the value is final. The event lives only for the duration of the call,
    // so listeners must not keep the pointer.
    emit mousePress(event);
    QSlider::mousePressEvent(event);
}

void TovaSlider::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    emit mouseRelease(event);
}

void TovaSlider::wheelEvent(QWheelEvent* event)
{
    // With the slider at 40 and a notch that takes it to 43, listeners get 40.
    emit wheelMoved(value());
    QSlider::wheelEvent(event);
}

void TovaSlider::focusInEvent(QFocusEvent* event)
{
    QSlider::focusInEvent(event);
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaSlider::focusOutEvent(QFocusEvent* event)
{
    QSlider::focusOutEvent(event);
    // Without this test, a slider with the flag off would drop to StrongFocus the first time it
    // lost focus.
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::StrongFocus);
    }
}

void TovaSlider::resizeEvent(QResizeEvent* event)
{
    event->ignore();
}

TovaSliderEventFilter::TovaSliderEventFilter(TovaSlider* slider) : QObject(slider), m_slider(slider) {}

bool TovaSliderEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_slider || event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    // Returning true ends the event here, so wheelEvent() does not run and wheelMoved is not
    // emitted.
    return holdWheelEvent(*m_slider, static_cast<QWheelEvent*>(event));
}

TovaSlider* SliderFactory::create(SliderTypes::SliderType type, QWidget* parent, bool ignoreUnfocusedWheel)
{
    switch (type) {
    case SliderTypes::Red:
        return new TovaSliderRed(parent, ignoreUnfocusedWheel);
    case SliderTypes::Green:
        return new TovaSliderGreen(parent, ignoreUnfocusedWheel);
    case SliderTypes::Blue:
        return new TovaSliderBlue(parent, ignoreUnfocusedWheel);
    case SliderTypes::Left:
        return new TovaSliderLeft(parent, ignoreUnfocusedWheel);
    case SliderTypes::Right:
        return new TovaSliderRight(parent, ignoreUnfocusedWheel);
    case SliderTypes::Kelvin:
        return new TovaSliderKelvin(parent, ignoreUnfocusedWheel);
    case SliderTypes::Tint:
        return new TovaSliderTint(parent, ignoreUnfocusedWheel);
    case SliderTypes::Grey:
        return new TovaSliderGrey(parent, ignoreUnfocusedWheel);
    case SliderTypes::Flat:
        return new TovaSliderFlat(parent, ignoreUnfocusedWheel);
    case SliderTypes::Short:
        return new TovaSliderShort(parent, ignoreUnfocusedWheel);
    }
    // Reached by a number cast to the enum that matches no case, such as 10.
    return nullptr;
}
