#include "ui/widgets/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

ScreenFit::ScreenFit(QWidget* window) : QObject(window), m_window(window)
{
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

int ScreenFit::sideWidth(int wanted, int sidesWidth, int centreWidth)
{
    QScreen* const screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? wanted : sideWidth(wanted, sidesWidth, centreWidth, screen->availableGeometry().width());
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
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The window manager's frame arrives after the show: the first framed geometry is fitted once,
            // and from then on where the user puts the window is theirs.
            if (m_window->isVisible() && framed(m_window)) {
                fit();
                m_window->removeEventFilter(this);
                deleteLater();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScreenFit::fit()
{
    if (m_window->isFullScreen() || m_window->isMaximized())
        return;
    // Before it shows, a window has no frame of its own yet.
    QRect const frame = m_window->isVisible() ? m_window->frameGeometry() : m_window->geometry();
    QRect const area = availableArea(m_window);
    QRect const target = fitted(frame, area);
    if (target == frame)
        return;
    QSize const margins = frame.size() - m_window->geometry().size();
    QSize const client = (target.size() - margins).expandedTo(m_window->minimumSize());
    if (client != m_window->size())
        m_window->resize(client);
    if (target.topLeft() != frame.topLeft())
        m_window->move(target.topLeft());
}
