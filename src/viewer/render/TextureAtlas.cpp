/*
 * Copies images into owned items and later draws them into one buffer a pixel row at a time. add()
 * only stores an item and marks the atlas as changed; buildAtlas() lays out all items from
 * scratch, so their ids stay while their rectangles may move. The rectangles it gives out are
 * fractions of the atlas size.
 */
#include "viewer/render/TextureAtlas.h"

#include <algorithm>
#include <cstring>
#include <deque>

bool TextureAtlas::add(unsigned char const* pixels, unsigned long width, unsigned long height,
                       unsigned long& id)
{
    if (width * height == 0)
        return true;
    auto item = std::make_unique<AtlasItem>();
    item->width = width;
    item->height = height;
    item->pixels.assign(pixels, pixels + width * height * 4);
    item->id = ++m_lastId;
    id = item->id;
    m_items.push_back(std::move(item));
    m_changed = true;
    return true;
}

bool TextureAtlas::buildAtlas(unsigned char* buffer, unsigned long width, unsigned long height,
                              std::map<unsigned long, RectF>& rects)
{
    std::deque<AtlasItem*> sorted;
    for (auto& item : m_items) {
        item->rowsCopied = 0;
        item->x = 0;
        sorted.push_back(item.get());
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](AtlasItem const* a, AtlasItem const* b) { return a->height > b->height; });

    // Holds the items begun on earlier rows that still have rows left, from left to right, because
    // each row appends to `next` in the order of x.
    std::deque<AtlasItem*> active;
    for (unsigned long y = 0; y < height; ++y) {
        std::deque<AtlasItem*> next;
        uint64_t c = 0;
        for (;;) {
            AtlasItem* item = nullptr;
            if (active.empty()) {
                // Just the tallest waiting item is tried, so a wide one holds back the narrower
                // ones behind it.
                if (sorted.empty() || sorted.front()->width > width - c)
                    break;
                item = sorted.front();
                sorted.pop_front();
            } else if (active.front()->x == c) {
                item = active.front();
                active.pop_front();
            } else {
                uint64_t const gapEnd = std::min<uint64_t>(active.front()->x, width);
                // With c at 0 and the next running item at x 6, an item 4 wide fits the gap, one 7
                // wide does not.
                if (!sorted.empty() && sorted.front()->width <= gapEnd - c) {
                    item = sorted.front();
                    sorted.pop_front();
                } else {
                    c = active.front()->x;
                    continue;
                }
            }
            std::memcpy(buffer + (y * width + c) * 4,
                        item->pixels.data() + item->rowsCopied * item->width * 4, item->width * 4);
            if (item->rowsCopied == 0) {
                item->x = c;
                item->rectangle = {float(c) / float(width), float(y) / float(height),
                                   float(item->width) / float(width), float(item->height) / float(height)};
            }
            ++item->rowsCopied;
            c += item->width;
            if (item->rowsCopied < item->height)
                next.push_back(item);
        }
        active = std::move(next);
    }

    rects.clear();
    for (auto& item : m_items)
        rects[item->id] = item->rectangle;
    // An item cut off by the last row is still in `active`, so the build fails and the atlas stays
    // marked as changed.
    if (sorted.empty() && active.empty()) {
        m_changed = false;
        return true;
    }
    return false;
}
