#include "ui/widgets/TovaSpinBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>

TovaSpinBox::TovaSpinBox(QWidget* parent, bool ignoreUnfocusedWheel, bool showButtons)
    : QSpinBox(parent), m_deltaTimer(new QTimer(this)), m_ignoreUnfocusedWheel(ignoreUnfocusedWheel)
{
    m_deltaTimer->setSingleShot(true);
    m_deltaTimer->setInterval(500);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    if (!showButtons) {
        setButtonSymbols(QAbstractSpinBox::NoButtons);
    }
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(false);
    if (ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::StrongFocus);
    }
    auto* filter = new SpinBoxEventFilter(this);
    filter->setSpinBox(this);
    installEventFilter(filter);
    connect(m_deltaTimer, &QTimer::timeout, this, &TovaSpinBox::onChangeTimeout);
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &TovaSpinBox::onValueChanged);
}

void TovaSpinBox::setSpinValue(int value)
{
    m_deltaBase = value;
    setValue(value);
}

void TovaSpinBox::setRange(int minimum, int maximum)
{
    m_blockUpdate = true;
    QSpinBox::setRange(minimum, maximum);
    m_blockUpdate = false;
}

void TovaSpinBox::onValueChanged(int value)
{
    m_current = value;
    if (!m_blockUpdate && m_deltaTracking) {
        m_deltaTimer->start();
    }
}

void TovaSpinBox::onChangeTimeout()
{
    if (std::abs(static_cast<long long>(m_current) - m_deltaBase) >= singleStep()) {
        int const old = m_deltaBase;
        emit valueDelta();
        emit valueDelta(old, m_current);
        m_deltaBase = m_current;
    }
}

void TovaSpinBox::forceTimeout()
{
    onChangeTimeout();
}

void TovaSpinBox::setIgnoreUnfocusedWheel(bool ignore)
{
    m_ignoreUnfocusedWheel = ignore;
    setFocusPolicy(ignore ? Qt::StrongFocus : Qt::WheelFocus);
}

void TovaSpinBox::wheelEvent(QWheelEvent* event)
{
    QSpinBox::wheelEvent(event);
    emit wheelMoved(value());
}

void TovaSpinBox::focusInEvent(QFocusEvent* event)
{
    QSpinBox::focusInEvent(event);
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaSpinBox::focusOutEvent(QFocusEvent* event)
{
    QSpinBox::focusOutEvent(event);
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::StrongFocus);
    }
}

SpinBoxEventFilter::SpinBoxEventFilter(QObject* parent) : QObject(parent) {}

void SpinBoxEventFilter::setSpinBox(QAbstractSpinBox* spinBox)
{
    m_spinBox = spinBox;
}

bool SpinBoxEventFilter::onKeyPress(QKeyEvent* event)
{
    int const key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        return false;
    }
    if (m_spinBox && m_spinBox->hasFocus()) {
        m_spinBox->stepBy(key == Qt::Key_Up ? 1 : -1);
        QCoreApplication::postEvent(
            m_spinBox, new QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QString(), false, 1),
            Qt::NormalEventPriority);
    }
    return true;
}

bool SpinBoxEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_spinBox || watched != m_spinBox) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::Shortcut:
        return true;
    case QEvent::ShortcutOverride:
        // Typing keys stay in the box; a Ctrl or Alt key is the box's only when its text field edits with it
        // (copy, paste, select all, undo), which the box's own override answers. The others reach the menus.
        if (static_cast<QKeyEvent*>(event)->modifiers() &
            (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        event->accept();
        return true;
    case QEvent::Wheel:
        if (m_spinBox->focusPolicy() != Qt::WheelFocus) {
            event->ignore();
            return true;
        }
        event->accept();
        return false;
    default:
        return QObject::eventFilter(watched, event);
    }
}

TovaTextBox::TovaTextBox(QWidget* parent) : QSpinBox(parent)
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}
