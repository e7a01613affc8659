#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QTimer>

class QScreen;
class QWidget;

// Keeps a top-level window inside the available area of the screen it opens on: the sizes windows ask for
// are kept where they fit, and shrunk to the area where they do not. A window manager frames a window only
// after it is shown, so the fit is made again once the frame is known, and again while the window manager
// settles its margins. Owned by the window, GUI thread.
class ScreenFit : public QObject
{
    Q_OBJECT
public:
    // Fits the window now and again when it is first shown and framed.
    static void install(QWidget* window);

    // The frame rectangle moved and shrunk into the area; unchanged when it lies inside already.
    static QRect fitted(QRect const& frame, QRect const& area);
    // What a side panel's fixed width leaves of itself on a screen too narrow for both sides and the centre:
    // each side gives up an equal share of the shortfall, and keeps at least half its width.
    static int sideWidth(int wanted, int sidesWidth, int centreWidth, int screenWidth);
    // The same on the primary screen's available width; with fitSmallest, on the smallest screen's where
    // that is wider.
    static int sideWidthOnScreen(int wanted, int sidesWidth, int centreWidth, bool fitSmallest);
    // The narrowest screen a window's least size is made to fit: a 720p display's.
    static constexpr int SmallestWidth = 1280;
    // The available area of the window's screen, or of the primary screen before it has one.
    static QRect availableArea(QWidget const* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScreenFit(QWidget* window);
    // Whether the window manager's frame around the window is known.
    static bool framed(QWidget const* window);
    void fit();
    // The first fit with the window manager's frame known; then the margins are watched.
    void fitFramed();
    // The frame's margins as the window system has them now; none before the window shows.
    static QMargins systemMargins(QWidget const* window);
    // Watches the margins the fit was made with, for a while after it.
    void startWatch();
    void watchFrame();

    static constexpr int WatchIntervalMs = 100;
    static constexpr int WatchTicks = 50;
    QWidget* m_window;
    QTimer m_watch;
    QRect m_placed;
    QMargins m_margins;
    int m_watchTicks = 0;
    // Shown, and the frame not yet seen.
    bool m_awaitingFrame = false;
};
