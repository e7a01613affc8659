/*
 * Turns key presses in a line edit into one key combination. An event filter takes the keys before
 * the line edit sees them, keyPressed() merges key and modifiers into an int, and the field shows
 * the resulting text while shortcutChanged tells the listeners. A combination of 0 means that
 * nothing has been captured.
 */
#include "ui/surfaces/KeyboardShortcutInputWidget.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Modifiers arrive as key presses of their own: for Ctrl+K the Ctrl press comes first and must not
// count as a shortcut.
bool isIgnoredKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return true;
    default:
        return false;
    }
}

// A printable character other than a letter or blank already reflects Shift ("!" for Shift+1).
bool textCarriesShift(QString const& text)
{
    if (text.isEmpty())
        return false;
    QChar const first = text.at(0);
    return first.isPrint() && !first.isLetter() && !first.isSpace();
}

} // namespace

KeyboardShortcutInputWidget::KeyboardShortcutInputWidget(QWidget* parent)
    : QWidget(parent), m_lineEdit(new QLineEdit(this))
{
    setFocusPolicy(Qt::NoFocus);
    m_lineEdit->installEventFilter(this);
    TovaPushButton* const resetButton = TovaWidgetFactory::newPushButton(this);
    resetButton->setObjectName(QStringLiteral("resetToDefaultButton"));
    resetButton->setFocusPolicy(Qt::NoFocus);
    // Only passes the request on; the field keeps its text until the listener sets a new sequence.
    connect(resetButton, &QPushButton::clicked, this, &KeyboardShortcutInputWidget::reset);
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lineEdit);
    layout->addWidget(resetButton);
}

void KeyboardShortcutInputWidget::setKeySequence(QKeySequence const& sequence)
{
    m_keyCombination = 0;
    m_lineEdit->setText(sequence.toString(QKeySequence::PortableText));
}

QKeySequence KeyboardShortcutInputWidget::getKeySequence() const
{
    return m_keyCombination ? QKeySequence(m_keyCombination) : QKeySequence();
}

void KeyboardShortcutInputWidget::clear()
{
    m_keyCombination = 0;
    m_lineEdit->clear();
    emit shortcutChanged(QKeySequence());
    m_lineEdit->setFocus();
}

bool KeyboardShortcutInputWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_lineEdit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        keyPressed(static_cast<QKeyEvent*>(event));
        // Consumed even when keyPressed() ignores the key, so the line edit never inserts typed
        // characters itself.
        return true;
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
        return true;
    case QEvent::ShortcutOverride:
        // Keeps every application shortcut quiet while the field has the focus.
        event->accept();
        return true;
    default:
        return false;
    }
}

// The widget takes no focus by click or Tab, but setFocus() from code still works and is handed on
// to the line edit.
void KeyboardShortcutInputWidget::focusInEvent(QFocusEvent*)
{
    m_lineEdit->setFocus();
}

void KeyboardShortcutInputWidget::keyPressed(QKeyEvent* event)
{
    int const key = event->key();
    if (isIgnoredKey(key))
        return;
    if (key == Qt::Key_Backspace) {
        m_keyCombination = 0;
    } else {
        Qt::KeyboardModifiers const held = event->modifiers();
        // The mask leaves out the keypad flag, so 5 on the keypad gives the same combination as 5
        // in the number row. Shift is decided separately: Shift+A keeps it, since "A" is a letter,
        // while a key that yields "!" is stored without it.
        int combination = key | int(held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if ((held & Qt::ShiftModifier) && !textCarriesShift(event->text()))
            combination |= Qt::ShiftModifier;
        m_keyCombination = combination;
    }
    QKeySequence const sequence = getKeySequence();
    m_lineEdit->setText(sequence.toString(QKeySequence::PortableText));
    emit shortcutChanged(sequence);
    event->accept();
}
