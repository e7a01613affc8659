/*
 * Stacks layout items vertically at full width and sizes a container to the sum of its children.
 * Placement uses itemHeight, while the layout's own hints come from calculateSize, which adds up
 * the items' hints or minimum sizes.
 */
#include "ui/lut/LutManagerLayout.h"

#include <algorithm>

namespace {
// Room the layout's size hint keeps below its items.
constexpr int HintPadding = 40;

// Asks the widget itself, because a widget's layout item reports zero size while the widget is
// hidden.
int itemHeight(QLayoutItem* item)
{
    QWidget* widget = item->widget();
    return widget ? widget->sizeHint().height() : item->sizeHint().height();
}
} // namespace

LutManagerLayout::LutManagerLayout(QWidget* parent) : QLayout(parent) {}

LutManagerLayout::~LutManagerLayout()
{
    // A layout owns its items but not the widgets in them. takeAt returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void LutManagerLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* LutManagerLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* LutManagerLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void LutManagerLayout::setGeometry(QRect const& rect)
{
    QLayout::setGeometry(rect);
    int y = 0;
    for (QLayoutItem* item : m_items) {
        int const height = itemHeight(item);
        item->setGeometry(QRect(rect.left(), y, rect.width(), height));
        y += height;
    }
}

QSize LutManagerLayout::calculateSize(SizeType type) const
{
    // Starting from the current width, the hint is never narrower than the layout is now.
    int width = geometry().width();
    // Two items with hints of 100 and 60 give 200; the minimum size has no padding.
    int height = type == SizeHint ? HintPadding : 0;
    for (QLayoutItem* item : m_items) {
        QSize const size = type == SizeHint ? item->sizeHint() : item->minimumSize();
        width = std::max(width, size.width());
        height += size.height();
    }
    return {width, height};
}

QSize LutManagerListsWidget::sizeHint() const
{
    int height = 0;
    // Direct children only, since deeper widgets already count in their parent's hint.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        height += child->sizeHint().height();
    }
    return {QWidget::sizeHint().width(), height};
}

void LutManagerListsWidget::calculateSize()
{
    resize(width(), sizeHint().height());
}
