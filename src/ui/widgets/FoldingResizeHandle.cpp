#include "ui/widgets/FoldingResizeHandle.h"

#include "ui/widgets/FoldingPanel.h"
#include "ui/widgets/PixmapCache.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>

namespace {

QPoint roundedGlobal(QMouseEvent* event)
{
    return {static_cast<int>(std::lround(event->screenPos().x())),
            static_cast<int>(std::lround(event->screenPos().y()))};
}

QString const HandleSheet =
    QStringLiteral("background-color: rgb(40, 40, 40); border: 1px solid rgb(30, 30, 30); "
                   "background-image: url(:/images/window/titlebar_vertical); background-position: center; "
                   "background-repeat: no-repeat;");

// A grip's picture in a label, in a vertical layout without margins.
void showPicture(QWidget* grip, QString const& path)
{
    auto* layout = new QVBoxLayout(grip);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel;
    label->setContentsMargins(0, 0, 0, 0);
    label->setPixmap(PixmapCache::get(path, QString()));
    layout->addWidget(label);
}

QWidget* containerFor(QWidget* widget, FoldingResizeHandle* handle, QBoxLayout::Direction direction)
{
    auto* container = new QWidget;
    auto* layout = new QBoxLayout(direction, container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    layout->addWidget(handle);
    handle->constrainTo(container);
    return container;
}

} // namespace

FoldingResizeHandle::FoldingResizeHandle(QCursor const& cursor, QWidget* parent) : QFrame(parent)
{
    setCursor(cursor);
}

int FoldingResizeHandle::coordinateOf(QMouseEvent* event) const
{
    return superiorCoordinateOf(roundedGlobal(event));
}

void FoldingResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (QWidget* parent = parentWidget()) {
        m_startSize = superiorSizeOf(parent);
    }
    m_pressCoordinate = coordinateOf(event);
    m_dragging = true;
    update();
}

void FoldingResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        return;
    }
    applyOffset(coordinateOf(event) - m_pressCoordinate);
    update();
}

void FoldingResizeHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_dragging = false;
    applyOffset(coordinateOf(event) - m_pressCoordinate);
    emit panelResized();
}

void FoldingResizeHandle::applyOffset(int offset)
{
    QWidget* parent = parentWidget();
    if (!parent) {
        return;
    }
    int size = m_startSize + offset;
    if (m_constraining) {
        int const current = superiorSizeOf(parent);
        int const children = superiorSizeOf(m_constraining->childrenRect());
        int const maximum = maxSuperiorSizeOf(m_constraining);
        if (maximum < size + children - current) {
            size = current + maximum - children;
        } else if (size < minSuperiorSizeOf(parent)) {
            size = minSuperiorSizeOf(parent);
        }
    }
    setSuperiorSizeOf(parent, size);
}

AccordionResizeHandle::AccordionResizeHandle(QWidget* parent) : FoldingResizeHandle(Qt::SplitVCursor, parent)
{
    setStyleSheet(HandleSheet + QStringLiteral(" min-height: 3px; max-height: 3px;"));
}

QWidget* AccordionResizeHandle::createResizableWidgetFrom(QWidget* widget, AccordionResizeHandle** handle)
{
    auto* made = new AccordionResizeHandle;
    if (handle) {
        *handle = made;
    }
    return containerFor(widget, made, QBoxLayout::TopToBottom);
}

DrawerResizeHandle::DrawerResizeHandle(QWidget* parent) : FoldingResizeHandle(Qt::SplitHCursor, parent)
{
    setStyleSheet(HandleSheet + QStringLiteral(" min-width: 3px; max-width: 3px;"));
}

QWidget* DrawerResizeHandle::createResizableWidgetFrom(QWidget* widget, DrawerResizeHandle** handle)
{
    auto* made = new DrawerResizeHandle;
    if (handle) {
        *handle = made;
    }
    return containerFor(widget, made, QBoxLayout::LeftToRight);
}

FoldingPanelResizeWidget::FoldingPanelResizeWidget(QWidget* parent) : QWidget(parent)
{
    showPicture(this, QStringLiteral(":/images/palette/scale_panel_icon"));
}

void FoldingPanelResizeWidget::setParentWindow(FoldingPanel* panel, bool fixedWidth, bool fixedHeight)
{
    m_panel = panel;
    m_fixedWidth = fixedWidth;
    m_fixedHeight = fixedHeight;
    panel->installEventFilter(this);
    connect(panel, &FoldingPanel::collapsed, this, &FoldingPanelResizeWidget::onParentCollapsed);
}

void FoldingPanelResizeWidget::trackSibling(QWidget* widget, FoldingPanel* panel)
{
    auto sibling = std::make_shared<Sibling>();
    sibling->widget = widget;
    sibling->panel = panel;
    m_siblings.append(sibling);
}

int FoldingPanelResizeWidget::originalSiblingWidth() const
{
    int sum = 0;
    for (auto const& sibling : m_siblings) {
        sum += sibling->startingSize.width();
    }
    return sum;
}

int FoldingPanelResizeWidget::originalSiblingHeight() const
{
    int sum = 0;
    for (auto const& sibling : m_siblings) {
        sum += sibling->startingSize.height();
    }
    return sum;
}

void FoldingPanelResizeWidget::moveToCorner(QSize const& panelSize)
{
    move(panelSize.width() - width(), panelSize.height() - height());
}

void FoldingPanelResizeWidget::handleParentResizeEvent(QResizeEvent* event)
{
    moveToCorner(event->size());
}

bool FoldingPanelResizeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Resize) {
        handleParentResizeEvent(static_cast<QResizeEvent*>(event));
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void FoldingPanelResizeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_panel) {
        moveToCorner(m_panel->size());
    }
}

void FoldingPanelResizeWidget::onParentCollapsed(bool collapsed)
{
    setVisible(!collapsed);
}

void FoldingPanelResizeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_panel) {
        return;
    }
    m_startSize = m_panel->size();
    for (auto const& sibling : m_siblings) {
        sibling->startingSize = sibling->widget->size();
    }
    m_pressPosition = roundedGlobal(event);
    m_dragging = true;
}

void FoldingPanelResizeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        resizeParent(roundedGlobal(event) - m_pressPosition);
    }
}

void FoldingPanelResizeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_panel) {
        return;
    }
    m_dragging = false;
    resizeParent(roundedGlobal(event) - m_pressPosition);
    if (!m_fixedWidth) {
        m_panel->setMinimumWidth(0);
    }
    if (!m_fixedHeight) {
        m_panel->setMinimumHeight(0);
    }
}

FoldingPanelResizeWidget::Sibling* FoldingPanelResizeWidget::siblingToResize()
{
    for (int i = m_siblings.size() - 1; i >= 0; --i) {
        Sibling* sibling = m_siblings.at(i).get();
        if (!sibling->panel || (!sibling->panel->isCollapsed() && sibling->panel->isPanelVisible())) {
            return sibling;
        }
    }
    return nullptr;
}

void FoldingPanelResizeWidget::resizeParent(QPoint const& offset)
{
    if (!m_panel) {
        return;
    }
    if (m_fixedWidth) {
        int const width = m_startSize.width() + offset.x();
        if (width > m_minimumSize.width()) {
            m_panel->setFixedWidth(width);
        }
    } else if (originalSiblingWidth() + offset.x() > m_minimumSize.width()) {
        Sibling* sibling = siblingToResize();
        if (sibling && sibling->startingSize.width() + offset.x() > sibling->widget->minimumWidth()) {
            sibling->widget->resize(sibling->startingSize.width() + offset.x(), sibling->widget->height());
        }
    }
    if (m_fixedHeight) {
        int const height = m_startSize.height() + offset.y();
        if (height > m_minimumSize.height()) {
            m_panel->setFixedHeight(height);
        }
    } else if (originalSiblingHeight() + offset.y() > m_minimumSize.height()) {
        Sibling* sibling = siblingToResize();
        if (sibling && sibling->startingSize.height() + offset.y() > sibling->widget->minimumHeight()) {
            sibling->widget->resize(sibling->widget->width(), sibling->startingSize.height() + offset.y());
        }
    }
}

DrawerVerticalResizeWidget::DrawerVerticalResizeWidget(QWidget* parent) : QWidget(parent)
{
    showPicture(this, QStringLiteral(":/images/window/scale_panel_icon"));
}

void DrawerVerticalResizeWidget::resizeParent(int offset)
{
    if (m_window && m_startHeight + offset > m_minimumHeight) {
        m_window->setFixedHeight(m_startHeight + offset);
    }
}

void DrawerVerticalResizeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_window) {
        return;
    }
    m_startHeight = m_window->height();
    m_pressY = roundedGlobal(event).y();
    m_dragging = true;
}

void DrawerVerticalResizeWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        resizeParent(roundedGlobal(event).y() - m_pressY);
    }
}

void DrawerVerticalResizeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        return;
    }
    m_dragging = false;
    resizeParent(roundedGlobal(event).y() - m_pressY);
}
