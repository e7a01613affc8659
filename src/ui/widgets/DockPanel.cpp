/*
 * Stacks a content widget and a 16-pixel bar along one axis and folds the pair down to the bar. A
 * click on the bar or a call to toggleCollapsed() runs CollapseBar::click(), which saves or
 * restores the sizes and then lets the base class flip the state and signal it. Sizes travel both
 * ways: the content's Resize event reaches layoutWidgets() through the event filter, and the
 * panel's own resize reaches the content through resizeEvent(). m_inLayout keeps these two from
 * calling each other without end.
 */
#include "ui/widgets/DockPanel.h"

#include "ui/widgets/PixmapCache.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace ZarnWorkspace {

namespace {

int const BarSize = 16;

QPixmap arrow(char const* name)
{
    return PixmapCache::get(QStringLiteral(":/images/window/") + QLatin1String(name), QString());
}

} // namespace

SimpleCollapseBar::SimpleCollapseBar(QPixmap const& expandedPixmap, QPixmap const& collapsedPixmap,
                                     QWidget* parent)
    : QWidget(parent), m_expandedPixmap(expandedPixmap), m_collapsedPixmap(collapsedPixmap)
{
}

bool SimpleCollapseBar::hitBar(QPoint const& point) const
{
    return QRect(0, 0, width(), height()).contains(point);
}

void SimpleCollapseBar::click()
{
    // The plain clicked() goes out while m_collapsed still holds the old state, and clicked(bool)
    // after the flip, so the order of these lines decides what a slot reads from isCollapsed().
    emit clicked();
    m_pressed = false;
    m_collapsed = !m_collapsed;
    emit clicked(m_collapsed);
    update();
}

void SimpleCollapseBar::setCollapsedWithoutUpdate(bool collapsed)
{
    m_collapsed = collapsed;
    update();
}

void SimpleCollapseBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && hitBar(event->pos())) {
        m_pressed = true;
        event->accept();
    } else {
        event->ignore();
    }
}

void SimpleCollapseBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    if (hitBar(event->pos())) {
        // These two signals bracket the whole fold, and only for the mouse: toggleCollapsed()
        // calls click() directly and emits neither. click() is virtual, so a CollapseBar has
        // resized its target and parent before doneClickedDockBar().
        emit mouseClickedDockBar();
        click();
        emit doneClickedDockBar();
        event->accept();
    } else {
        m_pressed = false;
        event->ignore();
    }
}

void SimpleCollapseBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(43, 43, 43));
    QPixmap const& pixmap = m_collapsed ? m_collapsedPixmap : m_expandedPixmap;
    painter.drawPixmap((width() - pixmap.width()) / 2, (height() - pixmap.height()) / 2, pixmap);
}

CollapseBar::CollapseBar(Qt::Orientation orientation, QWidget* target, QPixmap const& expandedPixmap,
                         QPixmap const& collapsedPixmap, QWidget* parent)
    : SimpleCollapseBar(expandedPixmap, collapsedPixmap, parent), m_target(target), m_orientation(orientation)
{
}

int CollapseBar::extentOf(QSize const& size) const
{
    return m_orientation == Qt::Horizontal ? size.width() : size.height();
}

void CollapseBar::setExtent(QWidget* widget, int extent) const
{
    if (m_orientation == Qt::Horizontal) {
        widget->resize(extent, widget->height());
    } else {
        widget->resize(widget->width(), extent);
    }
}

void CollapseBar::click()
{
    QWidget* parent = parentWidget();
    bool const horizontal = m_orientation == Qt::Horizontal;
    // m_collapsed is still the state before the click, so true means unfold. Without a parent only
    // the target changes size.
    if (m_collapsed) {
        setExtent(m_target, m_savedExtent);
        if (parent) {
            // The fixed size makes a surrounding layout give the parent its full extent: a
            // 16-pixel bar and a saved extent of 200 give 216.
            if (horizontal) {
                parent->setFixedWidth(width() + m_savedExtent);
            } else {
                parent->setFixedHeight(height() + m_savedExtent);
            }
            // Only the layouts settle here: delivering every posted event would run queued slots and
            // window-system events in the middle of the change.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (horizontal) {
                parent->setMinimumWidth(m_savedMinimum);
                parent->setMaximumWidth(m_savedMaximum);
            } else {
                parent->setMinimumHeight(m_savedMinimum);
                parent->setMaximumHeight(m_savedMaximum);
            }
        }
        m_target->show();
    } else {
        m_savedExtent = extentOf(m_target->size());
        if (parent) {
            // Saved before setFixedWidth() or setFixedHeight() below, which overwrite both the
            // minimum and the maximum.
            m_savedMinimum = extentOf(parent->minimumSize());
            m_savedMaximum = extentOf(parent->maximumSize());
        }
        setExtent(m_target, 0);
        if (parent) {
            if (horizontal) {
                parent->setFixedWidth(width());
            } else {
                parent->setFixedHeight(height());
            }
        }
        m_target->hide();
    }
    // Comes last because the branches above need the old m_collapsed, and so that slots run after
    // the sizes have changed.
    SimpleCollapseBar::click();
}

CollapseBarButton::CollapseBarButton(QWidget* target, QWidget* parent)
    : TovaOrientationButton(parent), m_target(target)
{
    setObjectName(QStringLiteral("checkablePushButton"));
    setStyleSheet(QStringLiteral("QPushButton { padding-left: 5px; padding-right: 5px; }"));
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setChecked(target->isVisible());
    target->installEventFilter(this);
    connect(this, &QAbstractButton::clicked, this, &CollapseBarButton::toggleVisibility);
}

void CollapseBarButton::toggleVisibility()
{
    // isHidden() asks about the target itself. isVisible() would also be false while only a parent
    // is hidden, and the click would then show a target that was never hidden.
    m_target->setVisible(m_target->isHidden());
}

bool CollapseBarButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::Show) {
            // setChecked() does not emit clicked(), so following the target here cannot run
            // toggleVisibility() again.
            setChecked(true);
        } else if (event->type() == QEvent::Hide) {
            setChecked(false);
        }
        return false;
    }
    return TovaOrientationButton::eventFilter(watched, event);
}

DockPanel::DockPanel(DockPosition position, QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content), m_position(position),
      m_orientation(position == Left || position == Right ? Qt::Horizontal : Qt::Vertical)
{
    struct Look
    {
        char const* open;
        char const* collapsed;
        bool barFirst;
    };
    // Indexed by DockPosition, so the rows must stay in the enum's order. Right, with the value 1,
    // gets an arrow to the right while open and its bar after the content, at the right edge.
    Look const looks[] = {
        {"collapse-arrow-left", "collapse-arrow-right", true},
        {"collapse-arrow-right", "collapse-arrow-left", false},
        {"collapse-arrow-up", "collapse-arrow-down", true},
        {"collapse-arrow-down", "collapse-arrow-up", false},
    };
    Look const& look = looks[position];
    m_collapseBar = new CollapseBar(m_orientation, content, arrow(look.open), arrow(look.collapsed));
    if (m_orientation == Qt::Horizontal) {
        m_collapseBar->setFixedWidth(BarSize);
    } else {
        m_collapseBar->setFixedHeight(BarSize);
    }
    if (look.barFirst) {
        addWidget(m_collapseBar);
        addWidget(content);
    } else {
        addWidget(content);
        addWidget(m_collapseBar);
    }
    connect(m_collapseBar, QOverload<>::of(&SimpleCollapseBar::clicked), this, &DockPanel::onCollapsed);
    connect(m_collapseBar, &SimpleCollapseBar::mouseClickedDockBar, this, &DockPanel::mouseClickedDockBar);
    connect(m_collapseBar, &SimpleCollapseBar::doneClickedDockBar, this, &DockPanel::doneClickedDockBar);
    if (m_orientation == Qt::Horizontal) {
        setMinimumWidth(BarSize);
    } else {
        setMinimumHeight(BarSize);
    }
    layoutWidgets();
}

// The order of calls is the order of the widgets from left to right or top to bottom. The panel
// becomes the parent, which is how CollapseBar::click() finds it.
void DockPanel::addWidget(QWidget* widget)
{
    widget->setParent(this);
    widget->installEventFilter(this);
    m_laidOutWidgets.append(widget);
}

TovaOrientationButton* DockPanel::placeOnBar(TovaOrientationButton* button)
{
    // Panels that stack horizontally have an upright bar, so the button turns vertical and its
    // width is fixed to the bar's. Its length stays free, and resizeEvent() places it after the
    // buttons added before it.
    if (m_orientation == Qt::Horizontal) {
        button->setOrientation(Qt::Vertical);
        button->setFixedWidth(BarSize);
        button->setMirrored(true);
    } else {
        button->setOrientation(Qt::Horizontal);
        button->setFixedHeight(BarSize);
    }
    m_collapseBarButtons.append(button);
    return button;
}

TovaOrientationButton* DockPanel::addCollapseBarButton(QWidget* target)
{
    return placeOnBar(new CollapseBarButton(target, m_collapseBar));
}

TovaOrientationButton* DockPanel::addCollapseBarButton()
{
    return placeOnBar(new TovaOrientationButton(m_collapseBar));
}

void DockPanel::toggleCollapsed()
{
    m_collapseBar->toggleCollapsed();
}

void DockPanel::setCollapsed(bool collapsed)
{
    // toggleCollapsed() can only flip, so a call with the current state has to be skipped or it
    // would reverse it.
    if (collapsed != m_collapseBar->isCollapsed()) {
        m_collapseBar->toggleCollapsed();
    }
}

bool DockPanel::isCollapsed() const
{
    return m_collapseBar->isCollapsed();
}

void DockPanel::showCollapseBar()
{
    m_collapseBar->show();
}

void DockPanel::hideCollapseBar()
{
    m_collapseBar->hide();
}

void DockPanel::layoutWidgets()
{
    // The resize() at the end can run resizeEvent(), which resizes the content, whose event leads
    // back here; the flag ends that loop.
    if (m_inLayout) {
        return;
    }
    m_inLayout = true;
    int running = 0;
    // In a left panel the bar sits at 0 and a content 200 wide at 16, so the panel becomes 216
    // wide.
    for (QWidget* widget : m_laidOutWidgets) {
        if (m_orientation == Qt::Horizontal) {
            widget->move(running, widget->y());
            running += widget->width();
        } else {
            widget->move(widget->x(), running);
            running += widget->height();
        }
    }
    if (m_orientation == Qt::Horizontal) {
        resize(running, height());
    } else {
        resize(width(), running);
    }
    m_inLayout = false;
}

bool DockPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        layoutWidgets();
    }
    return QWidget::eventFilter(watched, event);
}

void DockPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int const w = event->size().width();
    int const h = event->size().height();
    int running = 0;
    if (m_orientation == Qt::Horizontal) {
        // The content gets what the bar leaves: a panel 300 wide gives it 284. Positions are left
        // to layoutWidgets().
        m_content->resize(w - m_collapseBar->width(), h);
        m_collapseBar->resize(m_collapseBar->width(), h);
        for (QWidget* button : m_collapseBarButtons) {
            button->move(0, running);
            running += button->height();
        }
    } else {
        m_content->resize(w, h - m_collapseBar->height());
        m_collapseBar->resize(w, m_collapseBar->height());
        for (QWidget* button : m_collapseBarButtons) {
            button->move(running, 0);
            running += button->width();
        }
    }
}

void DockPanel::onCollapsed()
{
    // The clicked() signal connected here is emitted before the flip, so isCollapsed() is still
    // the old state: folding an open panel hides the buttons and unfolding shows them.
    for (QWidget* button : m_collapseBarButtons) {
        button->setVisible(m_collapseBar->isCollapsed());
    }
}

} // namespace ZarnWorkspace
