#include "ui/mainwindow/VideoWindowKeyboardEventFilter.h"

#include "ui/viewer/VideoWindow.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QAction>
#include <QKeyEvent>
#include <QShortcutEvent>

VideoWindowKeyboardEventFilter::VideoWindowKeyboardEventFilter(VideoWindow* viewer, QObject* parent)
    : QObject(parent), m_viewer(viewer)
{
}

VideoWindowKeyboardEventFilter::HoldKeys VideoWindowKeyboardEventFilter::holdKeys() const
{
    HoldKeys keys;
    if (!m_actions)
        return keys;
    // The whole first element, modifiers included: a binding with a modifier never equals a bare key code.
    // An action without a shortcut holds no key: its element would read as key code 0.
    auto const firstKey = [](QAction const* action) {
        QKeySequence const shortcut = action->shortcut();
        return shortcut.isEmpty() ? -1 : shortcut[0];
    };
    for (QAction const* action : *m_actions) {
        QString const text = action->text();
        if (text.contains(QLatin1String("Clip Look Metadata")))
            keys.metadata = firstKey(action);
        else if (text.contains(QLatin1String("Clip Look Default")))
            keys.defaultLook = firstKey(action);
    }
    return keys;
}

bool VideoWindowKeyboardEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_viewer)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (onKey(static_cast<QKeyEvent*>(event), false))
            return true;
        break;
    case QEvent::KeyRelease:
        if (onKeyRelease(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::ShortcutOverride:
        // Accepted, the key comes as a plain press and no shortcut fires.
        if (onKey(static_cast<QKeyEvent*>(event), true)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::Shortcut:
        if (onShortcut(static_cast<QShortcutEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool VideoWindowKeyboardEventFilter::onKey(QKeyEvent* event, bool act)
{
    int const key = event->key();
    HoldKeys const keys = holdKeys();
    if (key == keys.metadata || key == keys.defaultLook) {
        if (event->isAutoRepeat()) {
            event->ignore();
            return true;
        }
        return onKey(key, act);
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_6 && event->modifiers() == Qt::AltModifier) {
        // Taking the override would turn the key into a press for the focused widget, which types it or
        // keeps it: the menu's Copy Look items serve these keys from any focus. A press comes here only when
        // no item took the key, and copies once, never on a repeat.
        if (act)
            return false;
        if (!event->isAutoRepeat())
            emit m_viewer->copyLookRequested(key - Qt::Key_1);
        return true;
    }
    return false;
}

bool VideoWindowKeyboardEventFilter::onKey(int key, bool act)
{
    HoldKeys const keys = holdKeys();
    bool const resetting = m_viewer->inMetaReset() || m_viewer->inDefaultReset();
    if (key == keys.metadata) {
        if (act && !resetting) {
            m_viewer->disableMetaResetButton();
            m_viewer->startMetaReset();
        }
        return true;
    }
    if (key == keys.defaultLook) {
        if (act && !resetting) {
            m_viewer->disableDefaultResetButton();
            m_viewer->startDefaultReset();
        }
        return true;
    }
    return false;
}

bool VideoWindowKeyboardEventFilter::onKeyRelease(QKeyEvent* event)
{
    int const key = event->key();
    HoldKeys const keys = holdKeys();
    if (key == keys.metadata) {
        if (event->isAutoRepeat())
            event->ignore();
        else if (m_viewer->inMetaReset()) {
            m_viewer->endMetaReset();
            m_viewer->enableMetaResetButton();
        }
        return true;
    }
    if (key == keys.defaultLook) {
        if (event->isAutoRepeat())
            event->ignore();
        else if (m_viewer->inDefaultReset()) {
            m_viewer->endDefaultReset();
            m_viewer->enableDefaultResetButton();
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_viewer->cancelPickWBMode();
        if (m_viewer->view())
            emit m_viewer->view()->turnOffPixelMaskEditing();
    }
    return false;
}

bool VideoWindowKeyboardEventFilter::onShortcut(QShortcutEvent* event)
{
    QKeySequence const& sequence = event->key();
    if (sequence.count() != 1)
        return false;
    return onKey(sequence[0], false);
}
