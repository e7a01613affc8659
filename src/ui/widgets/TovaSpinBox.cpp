#include "ui/widgets/TovaSpinBox.h"

#include "ui/widgets/TovaDoubleSpinBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

template <class Box> QString shownFor(Box const& box, QString const& valueText)
{
    if (!box.specialValueText().isEmpty() && box.value() == box.minimum())
        return box.specialValueText();
    return box.prefix() + valueText + box.suffix();
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

bool SpinBoxEventFilter::holdsTypedText(QAbstractSpinBox const* box)
{
    if (auto const* reals = qobject_cast<TovaDoubleSpinBox const*>(box))
        return box->text() != shownFor(*reals, reals->textFromValue(reals->value()));
    if (auto const* ints = qobject_cast<TovaSpinBox const*>(box))
        return box->text() != shownFor(*ints, ints->textFromValue(ints->value()));
    auto const* edit = box->findChild<QLineEdit const*>();
    return edit && edit->isModified();
}

void SpinBoxEventFilter::commitTypedText(QAbstractSpinBox* box)
{
    if (!holdsTypedText(box)) {
        // A value committed a moment ago is still to be reported: a save or an undo now would miss it.
        if (auto* const reals = qobject_cast<TovaDoubleSpinBox*>(box))
            reals->endPendingDelta();
        else if (auto* const ints = qobject_cast<TovaSpinBox*>(box))
            ints->endPendingDelta();
        return;
    }
    box->interpretText();
    // What Return or leaving the field reports, so that the controls built on the box take the value.
    emit box->editingFinished();
    // The change's undo step now, not half a second later, after the shortcut's action.
    if (auto* const reals = qobject_cast<TovaDoubleSpinBox*>(box))
        reals->forceTimeout();
    else if (auto* const ints = qobject_cast<TovaSpinBox*>(box))
        ints->forceTimeout();
}

bool SpinBoxEventFilter::typesText(QKeyEvent const* event)
{
    Qt::KeyboardModifiers const commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !(event->modifiers() & commands) && !event->text().isEmpty() && event->text().at(0).isPrint();
}

void SpinBoxEventFilter::commitFocusedField()
{
    QWidget* const focused = QApplication::focusWidget();
    for (QWidget* up = focused; up != nullptr; up = up->parentWidget())
        if (auto* const box = qobject_cast<QAbstractSpinBox*>(up)) {
            commitTypedText(box);
            return;
        }
    // A text field reports what leaving it reports, once per edit.
    auto* const edit = qobject_cast<QLineEdit*>(focused);
    if (edit && !edit->isReadOnly() && edit->isModified() && edit->hasAcceptableInput()) {
        edit->setModified(false);
        emit edit->editingFinished();
    }
}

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

void SettledText::settle(QAbstractSpinBox const& box)
{
    m_text = box.text();
    m_settled = true;
}

bool SettledText::takeEdit(QAbstractSpinBox const& box)
{
    bool const edited = !m_settled || box.text() != m_text;
    settle(box);
    return edited;
}

namespace {

bool typedInteger(QSpinBox const& box, QString text, qlonglong& value)
{
    if (!box.prefix().isEmpty() && text.startsWith(box.prefix()))
        text.remove(0, box.prefix().size());
    if (!box.suffix().isEmpty() && text.endsWith(box.suffix()))
        text.chop(box.suffix().size());
    text = text.trimmed();
    bool ok = false;
    value = box.locale().toLongLong(text, &ok);
    if (!ok)
        value = QLocale::c().toLongLong(text, &ok);
    return ok;
}

} // namespace

QValidator::State TovaSpinBox::validate(QString& text, int& position) const
{
    QValidator::State const state = QSpinBox::validate(text, position);
    qlonglong value = 0;
    if (state == QValidator::Invalid && typedInteger(*this, text, value))
        return QValidator::Intermediate;
    return state;
}

void TovaSpinBox::fixup(QString& text) const
{
    qlonglong value = 0;
    if (typedInteger(*this, text, value)) {
        text = prefix() + textFromValue(int(std::clamp<qlonglong>(value, minimum(), maximum()))) + suffix();
        return;
    }
    QSpinBox::fixup(text);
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

void TovaSpinBox::endPendingDelta()
{
    if (!m_blockUpdate && m_deltaTimer->isActive())
        forceTimeout();
}

void TovaSpinBox::forceTimeout()
{
    m_deltaTimer->stop();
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
    // Back from a dialog with typed text, that text is still the edit to commit.
    if (!lineEdit()->isModified())
        m_settled.settle(*this);
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::WheelFocus);
    }
}

void TovaSpinBox::focusOutEvent(QFocusEvent* event)
{
    QSpinBox::focusOutEvent(event);
    // Leaving the box ends the edit: its delta is reported now, not after a save that may follow at once.
    endPendingDelta();
    if (m_ignoreUnfocusedWheel) {
        setFocusPolicy(Qt::StrongFocus);
    }
}

SpinBoxEventFilter::SpinBoxEventFilter(QObject* parent) : QObject(parent) {}

void SpinBoxEventFilter::setSpinBox(QAbstractSpinBox* spinBox)
{
    if (m_spinBox)
        disconnect(m_spinBox, nullptr, this, nullptr);
    m_spinBox = spinBox;
    if (spinBox)
        connect(spinBox, &QAbstractSpinBox::editingFinished, this, [spinBox] { forgetTypedEdits(spinBox); });
}

void SpinBoxEventFilter::forgetTypedEdits(QAbstractSpinBox* box)
{
    // A committed value is the window's to undo: the text field's own history of the typing ends with it.
    auto* const edit = box->findChild<QLineEdit*>();
    if (!edit || (!edit->isUndoAvailable() && !edit->isRedoAvailable()))
        return;
    int const cursor = edit->cursorPosition();
    bool const all = edit->selectedText() == edit->text();
    QSignalBlocker const quiet(edit);
    edit->setText(edit->text());
    if (all)
        edit->selectAll();
    else
        edit->setCursorPosition(cursor);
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
    Qt::KeyboardModifiers const commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* const key = static_cast<QKeyEvent*>(event);
        // An Alt key that no shortcut took never types (the text field types it, unlike a Ctrl key): Alt+1
        // must not turn 0.2 into 01.2.
        if ((key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && !key->text().isEmpty() &&
            key->text().at(0).isPrint())
            return true;
        // A read-only box keeps what would type: ignored, it would reach the window's single-key shortcuts.
        if (m_spinBox->isReadOnly() && typesText(key)) {
            key->accept();
            return true;
        }
        return onKeyPress(key);
    }
    case QEvent::Shortcut:
        return true;
    case QEvent::ShortcutOverride: {
        auto* const key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & commands)) {
            // Typing keys stay in the box.
            event->accept();
            return true;
        }
        if (isModifierKey(key->key()))
            return false;
        // Undo and redo are the field's while it holds typed text or an edit of its own to take back, the
        // window's once a commit left it neither.
        bool const undo = key->matches(QKeySequence::Undo);
        if (undo || key->matches(QKeySequence::Redo)) {
            auto const* const edit = m_spinBox->findChild<QLineEdit const*>();
            bool const ownEdit = edit && (undo ? edit->isUndoAvailable() : edit->isRedoAvailable());
            if (!ownEdit && !holdsTypedText(m_spinBox)) {
                // The step the window undoes is the field's last one, reported first.
                commitTypedText(m_spinBox);
                event->ignore();
                return true;
            }
        }
        // The box's own answer takes the keys its text field edits with (copy, paste, select all); any other
        // Ctrl or Alt key goes to the menus, and what was typed is committed first, as leaving the field
        // does.
        m_spinBox->event(event);
        if (!event->isAccepted())
            commitTypedText(m_spinBox);
        return true;
    }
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
