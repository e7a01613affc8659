/*
 * Stacks body widgets below a title bar, folds them away with a timed change of the panel's own
 * size, and lets a title bar either fold its panel or drag its window. The size of the full stack
 * is remembered even while folded, so unfolding knows its goal. Panels can nest: the holder
 * filters the events of its body widgets, so a nested panel that changes size, or posts itself a
 * layout request, makes the holder stack its widgets again. Subclasses supply the mapping of both
 * axes to width and height.
 */
#include "ui/widgets/FoldingPanel.h"

#include "ui/widgets/TovaWidgetFactory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimeLine>

#include <algorithm>
#include <cmath>

// Registered during static initialisation, so static initialisers in other source files cannot
// rely on its value.
QEvent::Type const FoldingPanel::s_layoutEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

namespace {

// Used both to append the suffix and to find it again in setWindowTitle(), so the two stay in
// step.
QString const Unavailable = QStringLiteral(" -- Not Available");

QPoint rounded(QPointF const& point)
{
    // Halves round away from zero, also for the negative coordinates of a screen left of the main
    // one: -10.5 becomes -11.
    return {static_cast<int>(std::lround(point.x())), static_cast<int>(std::lround(point.y()))};
}

} // namespace

FoldingPanel::FoldingPanel(QWidget* parent) : QFrame(parent), m_timeLine(new QTimeLine(150, this))
{
    // About 15 steps in the 150 ms of a fold.
    m_timeLine->setUpdateInterval(10);
}

void FoldingPanel::adopt(QWidget* widget)
{
    // The panel now owns the widget. Changing the parent hides a widget, so one added to a panel
    // already on screen has to be shown by the caller.
    widget->setParent(this);
    widget->installEventFilter(this);
}

void FoldingPanel::release(QWidget* widget)
{
    widget->removeEventFilter(this);
    // Ownership goes back to the caller: the widget is left hidden, without a parent, and is no
    // longer deleted with the panel.
    widget->setParent(nullptr);
}

void FoldingPanel::addWidget(QWidget* widget, bool relayout)
{
    addWidgets({widget}, relayout);
}

void FoldingPanel::addWidgets(QList<QWidget*> const& widgets, bool relayout)
{
    for (QWidget* widget : widgets) {
        // Null and duplicate entries are skipped, so a widget has one place in the stack and one
        // event filter.
        if (!widget || m_widgets.contains(widget)) {
            continue;
        }
        adopt(widget);
        m_widgets.append(widget);
    }
    if (relayout) {
        layoutWidgets();
    }
}

void FoldingPanel::insertWidget(int index, QWidget* widget, bool relayout)
{
    if (!widget || m_widgets.contains(widget)) {
        return;
    }
    adopt(widget);
    // The index counts body widgets only; the title bar is not in the list.
    m_widgets.insert(index, widget);
    if (relayout) {
        layoutWidgets();
    }
}

void FoldingPanel::removeWidget(QWidget* widget, bool relayout)
{
    removeWidgets({widget}, relayout);
}

void FoldingPanel::removeWidgets(QList<QWidget*> const& widgets, bool relayout)
{
    for (QWidget* widget : widgets) {
        // A widget that is not in this panel keeps its parent and its filters.
        if (m_widgets.removeAll(widget) > 0) {
            release(widget);
        }
    }
    if (relayout) {
        layoutWidgets();
    }
}

void FoldingPanel::removeAllWidgets(bool relayout)
{
    if (m_widgets.isEmpty()) {
        return;
    }
    for (QWidget* widget : m_widgets) {
        release(widget);
    }
    m_widgets.clear();
    if (relayout) {
        layoutWidgets();
    }
}

void FoldingPanel::sortWidgetsByProperty(QString const& property)
{
    // Holds the bytes that the comparison below points into. A widget without the property counts
    // as 0, and widgets with equal values may change their order.
    QByteArray const name = property.toUtf8();
    std::sort(m_widgets.begin(), m_widgets.end(), [&name](QWidget* a, QWidget* b) {
        return a->property(name.constData()).toInt() < b->property(name.constData()).toInt();
    });
    layoutWidgets();
}

void FoldingPanel::setWidgetsVisible(bool visible)
{
    for (QWidget* widget : m_widgets) {
        widget->setVisible(visible);
    }
}

void FoldingPanel::setWidgetsUpdatesEnabled(bool enabled)
{
    for (QWidget* widget : m_widgets) {
        widget->setUpdatesEnabled(enabled);
    }
}

int FoldingPanel::titleBarSuperior() const
{
    // A disabled or absent title bar takes no room, so the body starts at 0.
    return m_titleBar && m_titleBar->isEnabled() ? m_titleBar->getSuperior() : 0;
}

// Walks the stack with a running offset: under a title of 20, widgets of 30 and 50 land at 20 and
// 50, and the total is 100.
void FoldingPanel::layoutWidgets()
{
    int const crossSize = inferior();
    int offset = titleBarSuperior();
    for (QWidget* widget : m_widgets) {
        if (auto* nested = qobject_cast<FoldingPanel*>(widget)) {
            if (!nested->isPanelVisible()) {
                continue;
            }
            // Indents a nested panel one step deeper than its holder. The panel itself is placed
            // at cross position 0, as the indent is applied to its contents.
            nested->setInferiorMargin(inferiorMargin() + inferiorMarginSize());
            moveWidgetTo(nested, offset, 0);
            offset += superiorOf(nested);
            continue;
        }
        moveWidgetTo(widget, offset, widgetPosition(widget, crossSize));
        offset += superiorOf(widget);
    }
    // Kept up to date while collapsed or unavailable too, but applied to the panel only when it is
    // open.
    m_totalSize = offset;
    if (!m_collapsed && m_available) {
        setSuperior(m_totalSize);
        emit totalHeightChanged(m_totalSize);
    }
}

int FoldingPanel::widgetPosition(QWidget const* widget, int crossSize) const
{
    // Centred, a widget as wide as the room the margin leaves still ends at the panel's edge.
    if (m_widgetAlignment & Qt::AlignHCenter)
        return std::max(0, std::min(m_inferiorMargin + (crossSize - inferiorOf(widget)) / 2,
                                    crossSize - inferiorOf(widget)));
    if (m_widgetAlignment & Qt::AlignLeft)
        return std::max(0, m_inferiorMargin + m_widgetMargin);
    return 0;
}

int FoldingPanel::requiredInferior() const
{
    // Takes the largest need, not the sum, as the widgets lie one under the other. Nested panels
    // answer for their own contents, so the search goes down the whole tree.
    int needed = 0;
    for (QWidget* widget : m_widgets) {
        if (auto* nested = qobject_cast<FoldingPanel*>(widget)) {
            if (nested->isPanelVisible())
                needed = std::max(needed, nested->requiredInferior());
            continue;
        }
        if (widget->isHidden())
            continue;
        // Centred, a widget narrower than the panel starts at the margin when the panel is as narrow as it.
        int const least = minimumInferiorOf(widget);
        int const position = m_widgetAlignment & Qt::AlignHCenter ? std::max(0, m_inferiorMargin)
                                                                  : widgetPosition(widget, 0);
        needed = std::max(needed, position + least);
    }
    return needed;
}

void FoldingPanel::onWidgetResize(QResizeEvent*)
{
    layoutWidgets();
}

void FoldingPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (m_titleBar) {
        setInferiorOf(m_titleBar, inferior());
    }
    for (QWidget* widget : m_widgets) {
        if (qobject_cast<FoldingPanel*>(widget)) {
            // Nested panels get the full cross size because they indent their contents themselves.
            setFixedInferiorOf(widget, inferior());
        } else {
            // A left-aligned widget starts after the widget margin too: it ends at the panel's edge.
            int const margin = m_widgetAlignment & Qt::AlignHCenter || !(m_widgetAlignment & Qt::AlignLeft)
                                   ? 0
                                   : m_widgetMargin;
            // Left-aligned in a panel of 300 with a margin of 20 and a widget margin of 10, a
            // widget starts at 30 and is made 270 wide.
            setFixedInferiorOf(widget, inferior() - inferiorMargin() - std::max(0, margin));
        }
    }
}

bool FoldingPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !m_widgets.contains(widget)) {
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        // While a nested panel folds, each change of its size arrives here and moves the widgets
        // below it along.
        onWidgetResize(static_cast<QResizeEvent*>(event));
    } else if (event->type() == s_layoutEvent) {
        layoutWidgets();
    }
    // Only watched, not consumed: the widget still handles the event itself.
    return false;
}

void FoldingPanel::postLayoutRequest()
{
    // Addressed to this panel but acted on by its holder's event filter. Posting defers the layout
    // until control is back in the event loop, and the queue takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(s_layoutEvent));
}

void FoldingPanel::setWindowTitle(QString const& title)
{
    QString text = title;
    // Strips a suffix from an earlier call, so setting the current title again does not double it.
    // "Mixer -- Not Available" is cut to "Mixer" before the suffix is considered afresh.
    int const suffix = text.indexOf(Unavailable);
    if (suffix >= 0) {
        text.truncate(suffix);
    }
    if (isVisible()) {
        m_wasShown = true;
    }
    if (!m_available) {
        text += Unavailable;
        if (m_hideWhenUnavailable) {
            // Availability acts on visibility here. A panel comes back by itself only if an
            // earlier call found it visible and it is still active.
            hide();
        }
    } else if (m_wasShown && m_active && m_hideWhenUnavailable) {
        show();
    }
    if (m_titleBar) {
        m_titleBar->setTitleText(text);
    }
    m_title = text;
    // The base method is not virtual, so a title set through a QWidget pointer bypasses the suffix
    // and visibility handling above.
    QFrame::setWindowTitle(text);
    postLayoutRequest();
}

void FoldingPanel::refreshWindowTitle()
{
    setWindowTitle(m_title);
}

void FoldingPanel::setTitleBar(FoldingTitleBar* titleBar)
{
    m_titleBar = titleBar;
    // Connected by name, as FoldingTitleBar does not declare onCollapsed(): the concrete title bar
    // has to provide that slot, and a missing one shows up only as a run-time warning.
    connect(this, SIGNAL(collapsed(bool)), titleBar, SLOT(onCollapsed(bool)));
    connect(titleBar, &FoldingTitleBar::clicked, this, &FoldingPanel::onTitleBarClicked);
}

void FoldingPanel::setTitleBarEnabled(bool enabled)
{
    if (!m_titleBar) {
        return;
    }
    m_titleBar->setVisible(enabled);
    m_titleBar->setEnabled(enabled);
}

void FoldingPanel::addTitleBarWidget(QWidget* widget)
{
    if (m_titleBar) {
        m_titleBar->addWidgetToCorner(widget);
    }
}

void FoldingPanel::insertTitleBarWidget(int index, QWidget* widget)
{
    if (m_titleBar) {
        m_titleBar->insertWidget(index, widget);
    }
}

void FoldingPanel::setTitleBarCollapsedButtonDarker()
{
    if (m_titleBar) {
        m_titleBar->setCollapseButtonDarker();
    }
}

bool FoldingPanel::isPanelVisible() const
{
    // Judged by the panel's own flags, not by what is on screen, so a layout is right even before
    // the window is shown.
    return m_hideWhenUnavailable ? m_active && m_available : m_active;
}

void FoldingPanel::setPanelAvailable(bool const& available)
{
    if (available != m_available) {
        m_available = available;
        // The flag has to be set first, since setWindowTitle() reads it to choose the suffix and
        // to show or hide the panel.
        setWindowTitle(windowTitle());
    }
    // Runs even when the availability did not change. An available but collapsed panel matches
    // neither case and keeps its size.
    if (m_available && !m_collapsed) {
        setSuperior(m_totalSize);
    } else if (!m_available) {
        setSuperior(titleBarSuperior());
    }
}

void FoldingPanel::setActive(bool active)
{
    if (active == m_active) {
        return;
    }
    m_active = active;
    setVisible(active);
    postLayoutRequest();
    emit activeStateChanged(active);
}

void FoldingPanel::setSuperior(int size)
{
    // Goes through the per-widget mapping, so an orientation needs to define its axes only once.
    setSuperiorOf(this, size);
}

int FoldingPanel::superior() const
{
    return superiorOf(this);
}

int FoldingPanel::inferior() const
{
    return inferiorOf(this);
}

int FoldingPanel::inferiorMargin() const
{
    return m_inferiorMargin;
}

void FoldingPanel::setInferiorMargin(int margin)
{
    // Body widgets move to the new margin at the next layout, not here.
    m_inferiorMargin = margin;
    if (m_titleBar) {
        m_titleBar->setInferiorMargin(margin);
    }
}

void FoldingPanel::toggleCollapsed()
{
    if (!m_available) {
        // Without availability there is no body to animate, so only the state changes and is
        // announced.
        m_collapsed = !m_collapsed;
        emit collapsed(m_collapsed);
        return;
    }
    // Drops the connections of the previous toggle; otherwise collapse() would run several times
    // per step and the finish slot of the other direction would fire too.
    m_timeLine->disconnect();
    connect(m_timeLine, &QTimeLine::valueChanged, this, &FoldingPanel::collapse);
    if (m_collapsed) {
        m_timeLine->setDirection(QTimeLine::Forward);
        connect(m_timeLine, &QTimeLine::finished, this, &FoldingPanel::finishExpanding);
    } else {
        m_timeLine->setDirection(QTimeLine::Backward);
        connect(m_timeLine, &QTimeLine::finished, this, &FoldingPanel::finishCollapsing);
    }
    // A toggle in mid-run only turns the direction, so the panel goes on from its present size.
    if (m_timeLine->state() != QTimeLine::Running) {
        m_timeLine->start();
    }
    m_collapsed = !m_collapsed;
    emit collapsed(m_collapsed);
}

void FoldingPanel::collapse(double progress)
{
    int const title = titleBarSuperior();
    // Progress 1 is fully open, 0 leaves the title bar. With a title of 20 and a total of 120, 0.5
    // gives 70.
    setSuperior(static_cast<int>(title + (m_totalSize - title) * progress));
}

void FoldingPanel::setCollapsed(bool collapsed)
{
    if (collapsed != m_collapsed) {
        toggleCollapsed();
    }
}

void FoldingPanel::setCollapsedWithoutAnimation(bool collapsed)
{
    if (collapsed == m_collapsed) {
        return;
    }
    m_collapsed = collapsed;
    setSuperior(!collapsed && m_available ? m_totalSize : titleBarSuperior());
    // The parameter hides the signal of the same name, hence the explicit this.
    // finishedExpanding() is not emitted on this path.
    emit this->collapsed(collapsed);
}

void FoldingPanel::onTitleBarClicked()
{
    toggleCollapsed();
}

void FoldingPanel::finishExpanding()
{
    emit finishedExpanding();
}

void FoldingPanel::finishCollapsing() {}

FoldingTitleBar::FoldingTitleBar(QWidget* parent) : QFrame(parent) {}

void FoldingTitleBar::setMovable(bool movable)
{
    if (movable && !m_mover) {
        m_mover = new FoldingWindowMover(this);
    } else if (!movable && m_mover) {
        // Without a mover, a release in the left half folds the panel again.
        delete m_mover;
        m_mover = nullptr;
    }
}

namespace {

// Other buttons and Control-clicks belong to the parent.
bool ignored(QMouseEvent* event)
{
    return event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier);
}

} // namespace

void FoldingTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (ignored(event)) {
        event->ignore();
        return;
    }
    m_pressed = true;
    if (m_mover) {
        m_mover->press(event);
    }
}

void FoldingTitleBar::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no button of its own, so the held buttons are tested here instead of
    // using ignored().
    if (!(event->buttons() & Qt::LeftButton) || (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (m_mover) {
        m_mover->move(event);
    }
}

void FoldingTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (ignored(event)) {
        event->ignore();
        return;
    }
    if (m_mover) {
        // A movable bar ends its drag and emits no click. Otherwise the press must have begun on
        // this bar: 200 wide, it takes a release at 99 as a click but not one at 100.
        m_mover->stop();
    } else if (m_clickToCollapse && m_pressed && std::lround(event->localPos().x()) < width() / 2) {
        emit clicked();
    }
    m_pressed = false;
}

void FoldingTitleBar::contextMenuEvent(QContextMenuEvent*)
{
    emit rightClicked();
}

FoldingTitleBar::FoldingWindowMover::FoldingWindowMover(QWidget* titleBar)
    : QObject(titleBar), m_titleBar(titleBar)
{
}

void FoldingTitleBar::FoldingWindowMover::press(QMouseEvent* event)
{
    m_dragging = true;
    m_lastGlobal = rounded(event->screenPos());
    QWidget* window = m_titleBar->window();
    // The position is tracked here from now on, and move() adds the mouse movement to it.
    m_windowPosition = window->pos();
    window->raise();
}

void FoldingTitleBar::FoldingWindowMover::move(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    QPoint const now = rounded(event->screenPos());
    QPoint const delta = now - m_lastGlobal;
    // The reference point stays put below the threshold, so slow movement adds up instead of
    // getting lost: 2 right and 2 down does nothing, one more pixel right moves the window by (3,
    // 2).
    if (std::abs(delta.x()) + std::abs(delta.y()) < 5) {
        return;
    }
    m_lastGlobal = now;
    m_windowPosition += delta;
    QWidget* window = m_titleBar->window();
    if (QScreen* screen = window->screen()) {
        // Keeps the top edge, where the window is grabbed, within the usable screen area. The
        // other sides are not limited.
        m_windowPosition.setY(std::max(m_windowPosition.y(), screen->availableGeometry().top()));
    }
    window->move(m_windowPosition);
}

namespace {

std::function<void(QWidget*)>& attributesHook()
{
    // Created on first use, so a hook can be registered even during static initialisation.
    static std::function<void(QWidget*)> hook;
    return hook;
}

} // namespace

void FoldingPanelWindowUtilities::setAttributesHook(std::function<void(QWidget*)> hook)
{
    // Replaces the earlier hook; an empty function turns it off.
    attributesHook() = std::move(hook);
}

void FoldingPanelWindowUtilities::setAttributes(QWidget* window)
{
    if (attributesHook()) {
        attributesHook()(window);
    }
}

Qt::WindowFlags FoldingPanelWindowUtilities::getWindowFlags()
{
    return Qt::Dialog | Qt::FramelessWindowHint;
}

void FoldingPanelWindowUtilities::addCloseButton(FoldingPanel* panel)
{
    TovaPushButton* button = TovaWidgetFactory::newPushButton(QStringLiteral("X"));
    button->setObjectName(QStringLiteral("tovaResetButton"));
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QAbstractButton::clicked, panel, &QWidget::hide);
    // Connected after hide, and slots run in that order, so the panel is already hidden when
    // windowHidden() goes out. FoldingPanel does not declare that signal, so it is looked up by
    // name in the panel's actual class.
    QObject::connect(button, SIGNAL(clicked()), panel, SIGNAL(windowHidden()));
    if (FoldingTitleBar* bar = panel->titleBar()) {
        bar->addWidgetToCorner(button);
        bar->addSpacingToCorner(5);
    }
}

void FoldingPanelWindowUtilities::handleCloseEvent(FoldingPanel* panel, QCloseEvent* event)
{
    if (!panel) {
        return;
    }
    if (QWidget* parent = panel->parentWidget()) {
        // The close request goes to the parent in place of the panel, whose own event is then
        // refused.
        parent->close();
    }
    event->ignore();
}
