/*
 * Turns a range of item rows into positions: range() finds both ends in the index by row, and the
 * layouts walk between them, taking y from rowY() and counting display rows separately from item
 * rows.
 */
#include "ui/stills/Layout.h"

#include <QGraphicsTextItem>

#include <algorithm>

namespace plx::still_sequence {

QRectF Layout::boundingRect(int, int, int, int) const
{
    return QRectF(0, 0, 0, 0);
}

std::pair<Layout::Iterator, Layout::Iterator> Layout::range(int firstItemRow, int endItemRow) const
{
    auto& byRow = m_items.get<ByRow>();
    auto const first = byRow.find(firstItemRow);
    if (first == byRow.end())
        return {byRow.end(), byRow.end()};
    return {first, byRow.find(endItemRow)};
}

void StackLayout::layout(int firstDisplayRow, int, int h, int firstItemRow, int endItemRow, int animate)
{
    auto [it, end] = range(firstItemRow, endItemRow);
    // With h 60, display rows 0 and 1 land at y 3 and 69.
    for (int r = firstDisplayRow; it != end; ++it, ++r)
        (*it)->setPos(-294, rowY(r, h), animate != 0);
}

void PackedLayout::layout(int firstDisplayRow, int, int h, int firstItemRow, int endItemRow, int animate)
{
    auto& byRow = m_items.get<ByRow>();
    auto [it, end] = range(firstItemRow, endItemRow);
    int r = firstDisplayRow;
    while (it != end) {
        ThumbnailItem* const item = *it;
        if (item->isPack()) {
            // The pack's end is looked up by row number, yet computed from the head's position in
            // the index, so this relies on rows numbered from 0 without gaps: a head at position 2
            // with block size 3 ends at row 5.
            int const p = int(std::distance(byRow.begin(), it));
            auto const packEnd = byRow.find(p + item->blockSize());
            renderAsPack(r, h, {it, packEnd}, item->isExpanded(), animate);
            // An expanded pack advances by one item, so its members come round in this loop again;
            // a collapsed one is stepped over whole.
            it = item->isExpanded() ? std::next(it) : packEnd;
            ++r;
            continue;
        }
        // A selected item isn't moved but still uses up a display row, which keeps its place open.
        if (!item->isSelected()) {
            item->setPos(itemX, rowY(r, h), animate != 0);
            item->setVisible(true);
            item->setZValue(1);
        }
        ++it;
        ++r;
    }
}

void PackedLayout::renderAsPack(int displayRow, int h, std::pair<Iterator, Iterator> range, bool expanded,
                                int animate)
{
    auto [it, end] = range;
    if (it == end)
        return;
    ThumbnailItem* const head = *it;
    for (int r = displayRow; it != end; ++it) {
        ThumbnailItem* const item = *it;
        if (!item->isSelected()) {
            item->setPos(itemX, rowY(r, h), animate != 0);
            if (item == head) {
                item->setZValue(1);
            } else {
                item->setZValue(2);
                item->setVisible(expanded);
            }
        }
        if (expanded)
            ++r;
    }
}

QRectF PackedLayout::boundingRect(int w, int h, int firstRow, int endRow) const
{
    // Three rows at h 60 give 66 * 3 - 2 = 196, which is 192 for the rows and a margin of 2 above
    // and below.
    return QRectF(-3, -2, calcBoundingRectW(w, firstRow, endRow), (h + 6) * (endRow - firstRow) - 2);
}

int PackedLayout::calcBoundingRectW(int w, int firstRow, int endRow) const
{
    int widest = 0;
    auto [it, end] = range(firstRow, endRow);
    for (; it != end; ++it)
        if (QGraphicsTextItem* const caption = (*it)->textItem())
            widest = std::max(widest, int(caption->boundingRect().width()));
    return w + widest + 6;
}

} // namespace plx::still_sequence
