#pragma once

#include "ui/stills/ThumbnailItemMap.h"

#include <QRectF>

namespace plx::still_sequence {

// Places the editor's thumbnail items in one column of rows; a row's pitch is the thumbnail height + 6.
class Layout
{
public:
    explicit Layout(ThumbnailItemMap& items) : m_items(items) {}
    virtual ~Layout() = default;

    // Places the items of rows [first, end); a first row no item has places nothing, an end row no item has
    // runs to the last item.
    virtual void layout(int firstDisplayRow, int w, int h, int firstItemRow, int endItemRow, int animate) = 0;
    // The rectangle, relative to an item's pixmap, framing rows [first, end).
    virtual QRectF boundingRect(int w, int h, int firstRow, int endRow) const;

    static int rowY(int displayRow, int h) { return displayRow * (h + 6) + 3; }

protected:
    using Iterator = ThumbnailItemMap::index<ByRow>::type::iterator;
    // The range [first, end) of the item map by row, empty when no item has the first row.
    std::pair<Iterator, Iterator> range(int firstItemRow, int endItemRow) const;

    ThumbnailItemMap& m_items;
};

// Places nothing.
class FlowLayout : public Layout
{
public:
    using Layout::Layout;
    void layout(int, int, int, int, int, int) override {}
};

// One row per item at x -294; packs and selection are ignored.
class StackLayout : public Layout
{
public:
    using Layout::Layout;
    void layout(int firstDisplayRow, int w, int h, int firstItemRow, int endItemRow, int animate) override;
};

// One row per item at x -244, a collapsed pack's items stacked under its head; items being dragged stay.
class PackedLayout : public Layout
{
public:
    static constexpr int itemX = -244;

    using Layout::Layout;
    void layout(int firstDisplayRow, int w, int h, int firstItemRow, int endItemRow, int animate) override;
    QRectF boundingRect(int w, int h, int firstRow, int endRow) const override;

    void renderAsPack(int displayRow, int h, std::pair<Iterator, Iterator> range, bool expanded, int animate);
    int calcBoundingRectW(int w, int firstRow, int endRow) const;
};

} // namespace plx::still_sequence
