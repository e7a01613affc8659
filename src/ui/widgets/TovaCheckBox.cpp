/*
 * Extends a check box with a silent setter, an Alt-click signal and a wheel guard. The guard is an
 * event filter that exists only while the flag is set and passes the box's wheel events to
 * holdWheelEvent(); the focus handlers change the focus policy, since StrongFocus, unlike
 * WheelFocus, lets no wheel turn give the box focus.
 */
#include "ui/widgets/TovaCheckBox.h"

#include "ui/widgets/WheelEventHold.h"

#include <QMouseEvent>
#include <QSignalBlocker>

TovaCheckBox::TovaCheckBox(QWidget* parent, bool ignoreUnfocusedWheel) : QCheckBox(parent)
{
    setIgnoreUnfocusedWheel(ignoreUnfocusedWheel);
}

TovaCheckBox::TovaCheckBox(QString const& text, QWidget* parent, bool ignoreUnfocusedWheel)
    : QCheckBox(text, parent)
{
    setIgnoreUnfocusedWheel(ignoreUnfocusedWheel);
}

void TovaCheckBox::setIgnoreUnfocusedWheel(bool ignore)
{
    m_ignoreUnfocusedWheel = ignore;
    if (ignore) {
        setFocusPolicy(Qt::StrongFocus);
        if (!m_filter) {
            m_filter = new TovaCheckBoxEventFilter(this);
            installEventFilter(m_filter);
        }
    } else {
        if (m_filter) {
            removeEventFilter(m_filter);
            delete m_filter;
            // Clearing the pointer lets a later call with true build a new filter; repeated calls
            // with true keep the one in place.
            m_filter = nullptr;
        }
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaCheckBox::setValue(bool checked)
{
    QSignalBlocker const blocker(this);
    setChecked(checked);
}

void TovaCheckBox::mousePressEvent(QMouseEvent* event)
{
    // Returning before the base class leaves the button not pressed down, so the release that
    // follows toggles nothing. Alt with other modifiers counts too.
    if (event->modifiers() & Qt::AltModifier) {
        emit optionClicked();
        event->accept();
        return;
    }
    QCheckBox::mousePressEvent(event);
}

void TovaCheckBox::mouseReleaseEvent(QMouseEvent* event)
{
    QCheckBox::mouseReleaseEvent(event);
}

void TovaCheckBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    // Also without the flag: the policy is the box's record of having no focus.
    setFocusPolicy(Qt::StrongFocus);
}

TovaCheckBoxEventFilter::TovaCheckBoxEventFilter(TovaCheckBox* checkBox)
    : QObject(checkBox), m_checkBox(checkBox)
{
}

bool TovaCheckBoxEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_checkBox || event->type() != QEvent::Wheel) {
        return QObject::eventFilter(watched, event);
    }
    // The type test above makes this cast valid.
    return holdWheelEvent(*m_checkBox, static_cast<QWheelEvent*>(event));
}
