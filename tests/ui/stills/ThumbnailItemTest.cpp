/*
 * Checks the rows of the still-sequence editor without an editor: what a row shows in a graphics
 * scene, the queue that limits how many rows keep their scene items, and the layout that places
 * rows and packs. The fixture creates rows, enters them in the map the layout works from, and by
 * default gives each a black 60 x 30 pixmap and a caption. Tests then change rows directly or run
 * the layout over a range and read back positions, stacking and visibility.
 */
#include "ui/stills/ThumbnailItem.h"
#include "ui/stills/Layout.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace plx::still_sequence;

namespace {

struct ItemFixture : ::testing::Test
{
    QGraphicsScene scene;
    // The capacity lies far above what these tests push, so the queue evicts nothing by itself.
    ThumbnailItem::Queue queue{1000, [](ThumbnailItem*) { return true; }};
    ThumbnailItemMap map;
    PackedLayout packed{map};
    Layout* layout = &packed;
    QFont font{QStringLiteral("Sans"), 11};
    // Declared last and so destroyed first: a row takes itself off the queue in its destructor,
    // and the queue must still exist then.
    std::vector<std::unique_ptr<ThumbnailItem>> owned;

    // With init false the row has neither pixmap nor caption, the state of a row that has not been
    // shown yet.
    ThumbnailItem* add(int row, bool init = true)
    {
        owned.push_back(std::make_unique<ThumbnailItem>(row, &scene, queue, layout, &font,
                                                        QStringLiteral("frame_%1.dpx").arg(row)));
        // The plain pointer stays valid as the vector grows, because the row itself lives on the
        // heap.
        ThumbnailItem* const item = owned.back().get();
        map.insert(item);
        if (init) {
            item->initBlack(60, 30);
            item->initTextItem();
        }
        return item;
    }
};

bool isBlack(QPixmap const& pixmap, int w, int h)
{
    // A pixmap of another size counts as not black. The comparison includes alpha, so a
    // transparent pixel fails too.
    QImage const image = pixmap.toImage();
    if (image.width() != w || image.height() != h)
        return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.pixel(x, y) != qRgb(0, 0, 0))
                return false;
    return true;
}

} // namespace

TEST_F(ItemFixture, SizesShowBlackUntilLoadedAndAfterClearing)
{
    ThumbnailItem* const item = add(0);
    // Nothing is loaded yet, so the new size is filled with black.
    item->setSize(80, 40);
    EXPECT_TRUE(isBlack(item->qgItem()->pixmap(), 80, 40));

    QPixmap red(4, 2);
    red.fill(Qt::red);
    item->setLoadedThumbnail(red, 40, 20);
    item->setLoaded(true);
    // The bottom right pixel shows that the 4 x 2 image was scaled to the whole 40 x 20.
    EXPECT_EQ(item->qgItem()->pixmap().toImage().pixel(39, 19), qRgb(255, 0, 0));

    item->clearThumbnail(40, 20);
    EXPECT_FALSE(item->loaded());
    EXPECT_TRUE(isBlack(item->qgItem()->pixmap(), 40, 20));
}

TEST_F(ItemFixture, AThumbnailLoadedBeforeTheRowIsShownIsWhatItShows)
{
    ThumbnailItem* const item = add(0, false);
    QPixmap red(4, 2);
    red.fill(Qt::red);
    item->setLoadedThumbnail(red, 40, 20);
    item->setLoaded(true);
    // The thumbnail is kept by the row although there is no scene item to show it yet.
    ASSERT_EQ(item->qgItem(), nullptr);

    // Despite its name, this call shows the stored thumbnail, scaled to the given size, when one
    // is loaded.
    item->initBlack(40, 20);
    ASSERT_NE(item->qgItem(), nullptr);
    QImage const shown = item->qgItem()->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(40, 20));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(39, 19), qRgb(255, 0, 0));
}

TEST_F(ItemFixture, CaptionFollowsThumbnailHeight)
{
    struct Case
    {
        int h, y;
    };
    // The caption starts at the thumbnail's right edge, and its offset depends on the height. A
    // height of 20 gives a thumbnail 40 wide and a caption at (40, -3); heights 30 and 100 share
    // the offset 6.
    for (Case const c : {Case{30, 6}, Case{20, -3}, Case{29, 0}, Case{100, 6}}) {
        EXPECT_EQ(ThumbnailItem::captionOffset(c.h), c.y) << c.h;
        // The count of rows so far serves as the row number, so no two cases share a row.
        ThumbnailItem* const item = add(int(owned.size()));
        item->setSize(2 * c.h, c.h);
        EXPECT_EQ(item->textItem()->pos(), QPointF(2 * c.h, c.y)) << c.h;
    }
}

TEST_F(ItemFixture, PackItemsAppearOnlyForPacksOfTwoOrMore)
{
    ThumbnailItem* const plain = add(0);
    // A row that is not a pack ignores the request to expand, and a block size of 1 does not
    // change that.
    plain->setExpanded(true);
    EXPECT_FALSE(plain->isExpanded());
    plain->setBlockSize(1);
    plain->setExpanded(true);
    EXPECT_FALSE(plain->isExpanded());

    // The size alone makes no pack: without setIsPack(true) no count, sign or frame appears.
    plain->setBlockSize(5);
    EXPECT_EQ(plain->packTextItem(), nullptr);
    EXPECT_EQ(plain->plusMinusItem(), nullptr);
    EXPECT_EQ(plain->packRectItem(), nullptr);

    // A pack without scene items gets a black 60 x 30 pixmap, count and sign, but no frame without a caption.
    ThumbnailItem* const bare = add(1, false);
    bare->setIsPack(true);
    bare->setBlockSize(5);
    ASSERT_NE(bare->qgItem(), nullptr);
    EXPECT_EQ(bare->qgItem()->pixmap().size(), QSize(60, 30));
    ASSERT_NE(bare->packTextItem(), nullptr);
    EXPECT_EQ(bare->packTextItem()->toPlainText(), QStringLiteral("5"));
    EXPECT_NE(bare->plusMinusItem(), nullptr);

    ThumbnailItem* const captioned = add(2);
    captioned->setIsPack(true);
    captioned->setBlockSize(3);
    ASSERT_NE(captioned->packRectItem(), nullptr);
    // The scene items of the pack go, but the block size stays at 3.
    captioned->setIsPack(false);
    EXPECT_EQ(captioned->packTextItem(), nullptr);
    EXPECT_EQ(captioned->plusMinusItem(), nullptr);
    EXPECT_EQ(captioned->packRectItem(), nullptr);
    EXPECT_EQ(captioned->blockSize(), 3);
}

TEST_F(ItemFixture, SamePositionMarksPositionedWithoutAnimating)
{
    ThumbnailItem* const item = add(0);
    EXPECT_FALSE(item->positioned());
    // A new row already stands at (0, 0), so there is nothing to animate, yet it must count as
    // positioned from now on.
    item->setPos(0, 0, true);
    EXPECT_TRUE(item->positioned());
    EXPECT_NE(item->timeLine()->state(), QTimeLine::Running);

    item->setPos(-244, 39, true);
    EXPECT_EQ(item->timeLine()->state(), QTimeLine::Running);
    // A move without animation also stops the one still running, which would otherwise pull the
    // row away from its new place.
    item->setPos(-244, 75, false);
    EXPECT_EQ(item->qgItem()->pos(), QPointF(-244, 75));
    EXPECT_NE(item->timeLine()->state(), QTimeLine::Running);
}

TEST_F(ItemFixture, DeletingSceneItemsKeepsTheRowAndItsThumbnail)
{
    ThumbnailItem* const item = add(4);
    item->setIsPack(true);
    item->setBlockSize(2);
    // Together with the pack's items and the caption, the border gives deleteQGItem() one of each
    // kind to remove.
    item->createBorderItem(QPen(Qt::white), QBrush());
    QPixmap thumb(2, 2);
    thumb.fill(Qt::blue);
    item->setLoadedThumbnail(thumb, 60, 30);
    queue.push(item);
    item->deleteQGItem();
    EXPECT_EQ(item->qgItem(), nullptr);
    EXPECT_TRUE(scene.items().isEmpty());
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(item->m_row, 4);
    EXPECT_FALSE(item->fullsizeThumbnail().isNull());
    // The row can be shown again after losing its scene items.
    item->initBlack(60, 30);
    EXPECT_NE(item->qgItem(), nullptr);

    // Destroying the row takes it off the queue, so no dangling pointer is left there.
    owned.clear();
    EXPECT_TRUE(queue.empty());
}

namespace {

std::vector<std::string> contents(DeleteQ<std::string const*>& q)
{
    // Reads by popping, oldest first, so the queue is empty afterwards; the tests below build on
    // that.
    std::vector<std::string> out;
    while (!q.empty())
        out.push_back(*q.pop());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

TEST(DeleteQTest, EvictsOldestPastCapacityAndKeepsRefusedInOrder)
{
    std::string const a = "a", b = "b", c = "c", d = "d", e = "e";
    std::vector<std::string const*> evicted;
    DeleteQ<std::string const*> q(2, [&](std::string const* s) {
        evicted.push_back(s);
        return true;
    });
    q.push(&a);
    q.push(&b);
    q.push(&c);
    // The limit is checked before the new entry goes in: with capacity 2 the third push finds two
    // entries and evicts nothing, and the fourth finds three and evicts a. The queue can thus hold
    // one more than its capacity.
    EXPECT_EQ(q.size(), 3u);
    EXPECT_TRUE(evicted.empty());
    q.push(&d);
    EXPECT_EQ(evicted, std::vector<std::string const*>{&a});
    EXPECT_EQ(*q.front(), "b");
    EXPECT_EQ(contents(q), (Names{"b", "c", "d"}));

    // Re-pushing a queued entry within capacity only moves it to the newest end.
    evicted.clear();
    q.push(&a);
    q.push(&b);
    q.push(&a);
    EXPECT_TRUE(evicted.empty());
    EXPECT_EQ(contents(q), (Names{"b", "a"}));

    // With capacity 1 and refusals, a, b gives a b; c moves a back for b a c; d moves b and a for
    // c b a d; e moves c, b and a for d c b a e.
    DeleteQ<std::string const*> refusing(1, [](std::string const*) { return false; });
    for (std::string const* s : {&a, &b, &c, &d, &e})
        refusing.push(s);
    // Nothing is dropped; each push moves the refused oldest entries, in the order taken, behind the rest.
    EXPECT_EQ(contents(refusing), (Names{"d", "c", "b", "a", "e"}));

    // Drained above, so both calls return null, and erasing an entry that is not queued does
    // nothing.
    EXPECT_EQ(q.pop(), nullptr);
    EXPECT_EQ(q.front(), nullptr);
    q.erase(&e);
    EXPECT_TRUE(q.empty());
}

TEST_F(ItemFixture, PackedLayoutPlacesRowsAndPacks)
{
    for (int row = 0; row < 3; ++row)
        add(row);
    packed.layout(0, 60, 30, 0, 3, 0);
    for (int row = 0; row < 3; ++row) {
        // A row takes the thumbnail height plus 6, here 36, so the rows stand at y = 3, 39 and 75.
        EXPECT_EQ(owned[row]->qgItem()->pos(), QPointF(-244, 3 + 36 * row));
        EXPECT_TRUE(owned[row]->isVisible());
        EXPECT_EQ(owned[row]->zValue(), 1);
    }
    // A first row nothing has places nothing; an end row nothing has runs to the last item.
    owned[0]->setPos(0, 0, false);
    packed.layout(5, 60, 30, 9, 3, 0);
    EXPECT_EQ(owned[0]->qgItem()->pos(), QPointF(0, 0));
    packed.layout(1, 60, 30, 1, 99, 0);
    EXPECT_EQ(owned[2]->qgItem()->pos(), QPointF(-244, 3 + 36 * 2));
}

TEST_F(ItemFixture, PackedLayoutCollapsesAndExpandsAPack)
{
    for (int row = 0; row < 8; ++row)
        add(row);
    // Row 2 heads a pack of four, rows 2 to 5. It is hidden beforehand to show that the layout
    // leaves the head's visibility alone, while it sets that of the other members.
    ThumbnailItem* const head = owned[2].get();
    head->setIsPack(true);
    head->setBlockSize(4);
    head->setVisible(false);

    packed.layout(0, 60, 30, 0, 8, 0);
    auto y = [&](int row) { return owned[row]->qgItem()->pos().y(); };
    EXPECT_EQ(y(0), 3);
    EXPECT_EQ(y(1), 39);
    // A collapsed pack takes the height of one row: its members share y = 75, and row 6 follows at
    // 75 + 36 = 111.
    for (int row = 2; row < 6; ++row)
        EXPECT_EQ(y(row), 75) << row;
    EXPECT_EQ(head->zValue(), 1);
    EXPECT_FALSE(head->isVisible());
    for (int row = 3; row < 6; ++row) {
        EXPECT_EQ(owned[row]->zValue(), 2);
        EXPECT_FALSE(owned[row]->isVisible());
    }
    EXPECT_EQ(y(6), 111);
    EXPECT_EQ(y(7), 147);

    head->setExpanded(true);
    packed.layout(0, 60, 30, 0, 8, 0);
    // Expanded, the members take rows of their own again, so row 6 returns from 111 to 219.
    for (int row = 2; row < 8; ++row)
        EXPECT_EQ(y(row), 3 + 36 * row) << row;
    for (int row = 3; row < 6; ++row) {
        EXPECT_EQ(owned[row]->zValue(), 1);
        EXPECT_TRUE(owned[row]->isVisible());
    }
    EXPECT_FALSE(head->isVisible());
}

TEST_F(ItemFixture, PackedLayoutLeavesDraggedItemsAndTheirRow)
{
    for (int row = 0; row < 3; ++row)
        add(row);
    owned[1]->setIsSelected(true);
    owned[1]->setPos(7, 7, false);
    packed.layout(0, 60, 30, 0, 3, 0);
    // A selected row stays where the drag put it, but its slot is kept free: row 2 goes to 75, not
    // up to 39.
    EXPECT_EQ(owned[1]->qgItem()->pos(), QPointF(7, 7));
    EXPECT_EQ(owned[2]->qgItem()->pos(), QPointF(-244, 75));
}

TEST_F(ItemFixture, PackRectangleSpansTheWidestCaption)
{
    // Only row 5 has a caption, of a width set here since caption widths depend on the font.
    for (int row = 0; row < 10; ++row)
        add(row, false)->initBlack(60, 30);
    owned[5]->initTextItem();
    owned[5]->textItem()->setTextWidth(100);
    ASSERT_EQ(int(owned[5]->textItem()->boundingRect().width()), 100);

    // The width is 60 for the thumbnail, 100 for the caption and 6 for the margins; the height is
    // 30 plus 4. The end row is exclusive, so this is row 5 alone.
    EXPECT_EQ(packed.boundingRect(60, 30, 5, 6), QRectF(-3, -2, 166, 34));
    // Four rows: three steps of 36 plus 34 make 142.
    EXPECT_EQ(packed.boundingRect(60, 30, 5, 9), QRectF(-3, -2, 166, 142));
    // Without row 5 there is no caption, which leaves a width of 60 + 6. Three rows give 2 * 36 +
    // 34 = 106.
    EXPECT_EQ(packed.boundingRect(60, 30, 6, 9), QRectF(-3, -2, 66, 106));
    // A range without any rows falls back to the thumbnail's width plus margins.
    EXPECT_EQ(packed.calcBoundingRectW(60, 42, 50), 66);
    EXPECT_EQ(FlowLayout(map).boundingRect(60, 30, 5, 6), QRectF(0, 0, 0, 0));
}
