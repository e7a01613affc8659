#pragma once

#include <QList>
#include <QObject>

class QAction;
class QKeyEvent;
class QShortcutEvent;
class VideoWindow;

// Serves the viewer's keys whatever panel has the focus, unless the focused widget takes them: the two
// hold-to-compare keys (read from the shortcuts of the "Clip Look Metadata" and "Clip Look Default" actions
// at every key, so a rebinding acts at once), Alt+1 … Alt+6 for the look memories when no menu item took
// them, and Escape, which ends white-balance picking and pixel-mask editing. GUI thread only.
class VideoWindowKeyboardEventFilter : public QObject
{
    Q_OBJECT
public:
    explicit VideoWindowKeyboardEventFilter(VideoWindow* viewer, QObject* parent = nullptr);

    // The application's named actions; set before the first key reaches the filter.
    void setActions(QList<QAction*> const* actions) { m_actions = actions; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool onKey(QKeyEvent* event, bool act);
    bool onKey(int key, bool act);
    bool onKeyRelease(QKeyEvent* event);
    bool onKeyPress(QKeyEvent* event, bool act) { return onKey(event, act); }
    bool onShortcut(QShortcutEvent* event);

private:
    struct HoldKeys
    {
        int metadata = -1;
        int defaultLook = -1;
    };
    HoldKeys holdKeys() const;

    VideoWindow* m_viewer;
    QList<QAction*> const* m_actions = nullptr;
};
