#include "ui/widgets/ItemViewKeyFilter.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace {

bool isViewKey(QKeyEvent const& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Space:
        return true;
    // Return, Enter and Escape stay with the dialog or window around the view, as in a text field.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    QString const text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool matches(QList<QKeySequence> const& shortcuts, QKeySequence const& key)
{
    for (QKeySequence const& shortcut : shortcuts)
        if (shortcut.matches(key) == QKeySequence::ExactMatch)
            return true;
    return false;
}

// A shortcut of the view itself, or of a panel around it for its children, is the view's own key.
bool ownShortcut(QWidget* view, QKeySequence const& key)
{
    for (QWidget* widget = view; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        auto const local = [&](Qt::ShortcutContext context) {
            return context == Qt::WidgetWithChildrenShortcut ||
                   (context == Qt::WidgetShortcut && widget == view);
        };
        for (QAction const* action : widget->actions())
            if (action->isEnabled() && local(action->shortcutContext()) && matches(action->shortcuts(), key))
                return true;
        for (QShortcut const* shortcut :
             widget->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly))
            if (shortcut->isEnabled() && local(shortcut->context()) && matches({shortcut->key()}, key))
                return true;
    }
    return false;
}

// A focused tree, list or table, or a text field: a read-only one too, which the toolkit leaves the window's
// letters to, though it holds the focus and the user types at it.
bool keepsKeysWhileFocused(QObject* focused)
{
    if (qobject_cast<QAbstractItemView*>(focused) != nullptr || qobject_cast<QLineEdit*>(focused) != nullptr)
        return true;
    // A text view that only shows its text, taking no keys, is not a field.
    if (auto* const text = qobject_cast<QTextEdit*>(focused))
        return text->textInteractionFlags() != Qt::NoTextInteraction;
    if (auto* const text = qobject_cast<QPlainTextEdit*>(focused))
        return text->textInteractionFlags() != Qt::NoTextInteraction;
    return false;
}

} // namespace

ItemViewKeyFilter::ItemViewKeyFilter(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ItemViewKeyFilter::~ItemViewKeyFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ItemViewKeyFilter::keepsKey(QObject* focused, QKeyEvent const& event)
{
    if (!keepsKeysWhileFocused(focused) || !isViewKey(event))
        return false;
    auto* const view = qobject_cast<QWidget*>(focused);
    // As the shortcut map does, a shifted key matches with and without its Shift ("<" is Shift and comma).
    int const key = event.key();
    bool const shifted = event.modifiers() & Qt::ShiftModifier;
    return !ownShortcut(view, QKeySequence(key)) &&
           !(shifted && ownShortcut(view, QKeySequence(key | Qt::SHIFT)));
}

bool ItemViewKeyFilter::leavesUndoToWindow(QObject* focused, QKeyEvent const& event)
{
    auto* const edit = qobject_cast<QLineEdit*>(focused);
    if (!edit || edit->isReadOnly())
        return false;
    return (event.matches(QKeySequence::Undo) && !edit->isUndoAvailable()) ||
           (event.matches(QKeySequence::Redo) && !edit->isRedoAvailable());
}

bool ItemViewKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    // Accepted, the override turns the key into a plain press for the view; the view's own filters and
    // handlers still see the override after this.
    if (keepsKey(watched, *key)) {
        event->accept();
        return false;
    }
    // The field would take the key and do nothing with it: it goes on to the window's undo or redo.
    if (leavesUndoToWindow(watched, *key)) {
        event->ignore();
        return true;
    }
    return false;
}
