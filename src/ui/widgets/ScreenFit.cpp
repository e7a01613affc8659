#include "ui/widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

ScreenFit::ScreenFit(QWidget* window) : QObject(window), m_window(window)
{
    m_watch.setInterval(WatchIntervalMs);
    connect(&m_watch, &QTimer::timeout, this, &ScreenFit::watchFrame);
}

void ScreenFit::install(QWidget* window)
{
    if (window == nullptr || window->findChild<ScreenFit*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* const fit = new ScreenFit(window);
    window->installEventFilter(fit);
    fit->fit();
}

QRect ScreenFit::fitted(QRect const& frame, QRect const& area)
{
    if (!area.isValid())
        return frame;
    QRect result(frame.topLeft(), frame.size().boundedTo(area.size()));
    result.moveLeft(std::clamp(result.left(), area.left(), area.right() - result.width() + 1));
    result.moveTop(std::clamp(result.top(), area.top(), area.bottom() - result.height() + 1));
    return result;
}

int ScreenFit::sideWidth(int wanted, int sidesWidth, int centreWidth, int screenWidth)
{
    int const shortfall = sidesWidth + centreWidth - screenWidth;
    return shortfall <= 0 ? wanted : std::max(wanted / 2, wanted - (shortfall + 1) / 2);
}

int ScreenFit::sideWidthOnScreen(int wanted, int sidesWidth, int centreWidth, bool fitSmallest)
{
    // A window saved here may open on a smaller screen next time, or the user may make it as narrow as one:
    // a dock's least width fits the smallest whatever screen the window starts on.
    QScreen* const screen = QGuiApplication::primaryScreen();
    int width = screen == nullptr ? SmallestWidth : screen->availableGeometry().width();
    if (fitSmallest)
        width = std::min(width, SmallestWidth);
    return sideWidth(wanted, sidesWidth, centreWidth, width);
}

QRect ScreenFit::availableArea(QWidget const* window)
{
    QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

bool ScreenFit::framed(QWidget const* window)
{
    // While the window manager reparents, the frame is briefly reported as a 1x1 rectangle.
    QRect const frame = window->frameGeometry();
    QRect const client = window->geometry();
    return frame != client && frame.contains(client);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
            fit();
            // A window the manager frames where it stands (its client kept in place, the title bar above
            // the screen) gets no move or resize of its own: the frame is looked for until it comes.
            m_awaitingFrame = true;
            m_watchTicks = 0;
            m_watch.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager's frame arrives after the show: the first framed geometry is fitted once,
            // and from then on where the user puts the window is theirs.
            if (m_window->isVisible() && framed(m_window))
                fitFramed();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QMargins ScreenFit::systemMargins(QWidget const* window)
{
    // The widget's own copy lags behind the window manager's latest answer.
    QWindow const* const handle = window->windowHandle();
    return window->isVisible() && handle != nullptr ? handle->frameMargins() : QMargins();
}

void ScreenFit::startWatch()
{
    m_placed = m_window->geometry();
    m_margins = systemMargins(m_window);
    m_watch.start();
}

void ScreenFit::fitFramed()
{
    m_awaitingFrame = false;
    m_watchTicks = 0;
    fit();
    m_window->removeEventFilter(this);
    startWatch();
}

void ScreenFit::watchFrame()
{
    if (m_awaitingFrame) {
        if (!m_window->isVisible() || ++m_watchTicks > WatchTicks) {
            m_watch.stop();
            deleteLater();
        } else if (framed(m_window)) {
            fitFramed();
        }
        return;
    }
    // The first frame can be measured before the window manager has placed the window inside it (its
    // margins all on the right and bottom), and the right ones give no event of their own. Until someone
    // moves or resizes the window, it is fitted again when its margins change.
    if (!m_window->isVisible() || m_window->geometry() != m_placed || ++m_watchTicks > WatchTicks) {
        m_watch.stop();
        deleteLater();
        return;
    }
    if (systemMargins(m_window) != m_margins) {
        fit();
        startWatch();
    }
}

void ScreenFit::fit()
{
    if (m_window->isFullScreen() || m_window->isMaximized())
        return;
    // Before it shows, a window has no frame of its own yet.
    QMargins const margins = systemMargins(m_window);
    QRect const client = m_window->geometry();
    QRect const frame = client.marginsAdded(margins);
    QRect const target = fitted(frame, availableArea(m_window));
    if (target == frame)
        return;
    QSize const size = target.marginsRemoved(margins).size().expandedTo(m_window->minimumSize());
    if (margins.isNull()) {
        // Placed by its frame, which the window manager puts there once it has framed the window.
        if (size != client.size())
            m_window->resize(size);
        if (target.topLeft() != frame.topLeft())
            m_window->move(target.topLeft());
        return;
    }
    // Framed: placed by its client area, as a frame position is taken for the client's while the window
    // system has not yet read the frame it was just given, which left the title bar above the screen.
    QRect const placed(target.topLeft() + QPoint(margins.left(), margins.top()), size);
    if (placed != client)
        m_window->setGeometry(placed);
}
