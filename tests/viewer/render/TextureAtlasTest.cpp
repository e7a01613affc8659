/*
 * Exercises the packing of RGBA images into one buffer: images are added and given ids, then a
 * build copies them in and reports each one's place as fractions of the atlas size. Solid fills
 * make it possible to tell from a single byte which image landed where.
 */
#include "viewer/render/TextureAtlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> solid(unsigned long w, unsigned long h, unsigned char value)
{
    return std::vector<unsigned char>(w * h * 4, value);
}

} // namespace

// The short image is added first, yet the tall one gets the left corner, so placing goes by height
// and not by order of adding. An image without width is accepted but gets no id, which leaves the
// caller's 77 untouched.
TEST(TextureAtlasTest, PacksAsTheExamplesSay)
{
    TextureAtlas atlas;
    unsigned long tall = 0, shortId = 0, none = 77;
    auto const a = solid(10, 20, 1), b = solid(10, 10, 2);
    EXPECT_TRUE(atlas.add(b.data(), 10, 10, shortId));
    EXPECT_TRUE(atlas.add(a.data(), 10, 20, tall));
    EXPECT_EQ(shortId, 1u);
    EXPECT_EQ(tall, 2u);
    EXPECT_TRUE(atlas.add(a.data(), 0, 5, none));
    EXPECT_EQ(none, 77u);
    EXPECT_TRUE(atlas.changed());

    std::vector<unsigned char> buffer(20 * 20 * 4, 0);
    std::map<unsigned long, TextureAtlas::RectF> rects;
    // A successful build clears the changed flag; the failing one in the next test leaves it set.
    ASSERT_TRUE(atlas.buildAtlas(buffer.data(), 20, 20, rects));
    EXPECT_FALSE(atlas.changed());
    EXPECT_FLOAT_EQ(rects[tall].x, 0.0f);
    EXPECT_FLOAT_EQ(rects[shortId].x, 0.5f);
    EXPECT_FLOAT_EQ(rects[shortId].y, 0.0f);
    EXPECT_FLOAT_EQ(rects[tall].height, 1.0f);
    EXPECT_EQ(buffer[(19 * 20 + 0) * 4], 1);  // the tall one's last row
    EXPECT_EQ(buffer[(9 * 20 + 10) * 4], 2);  // the short one's last row
    EXPECT_EQ(buffer[(10 * 20 + 10) * 4], 0); // untouched below it

    // 15 × 30: the second starts on row 10 under the first.
    TextureAtlas stacked;
    // Two images 10 wide need 20 columns and only 15 exist, so the second opens a new row below
    // the first one's 10 rows.
    unsigned long first = 0, second = 0;
    auto const c = solid(10, 10, 3), d = solid(10, 5, 4);
    stacked.add(c.data(), 10, 10, first);
    stacked.add(d.data(), 10, 5, second);
    std::vector<unsigned char> column(15 * 30 * 4, 0);
    ASSERT_TRUE(stacked.buildAtlas(column.data(), 15, 30, rects));
    EXPECT_FLOAT_EQ(rects[second].x, 0.0f);
    EXPECT_FLOAT_EQ(rects[second].y, 10.0f / 30.0f);
}

// The 4 × 4 image would fit into 20 × 20 by itself, but the taller 30 × 8 one comes first and
// cannot be placed. Packing stops there; both ids still get an entry in the map, and the small
// one's has zero width.
TEST(TextureAtlasTest, AnItemWiderThanTheAtlasBlocksEveryLaterOne)
{
    TextureAtlas atlas;
    unsigned long wide = 0, small = 0;
    auto const w = solid(30, 8, 1), s = solid(4, 4, 2);
    atlas.add(w.data(), 30, 8, wide);
    atlas.add(s.data(), 4, 4, small);
    std::vector<unsigned char> buffer(20 * 20 * 4, 0);
    std::map<unsigned long, TextureAtlas::RectF> rects;
    EXPECT_FALSE(atlas.buildAtlas(buffer.data(), 20, 20, rects));
    EXPECT_TRUE(atlas.changed());
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[small].width, 0.0f);
    EXPECT_FALSE(atlas.buildAtlas(buffer.data(), 20, 0, rects)); // no rows at all
}
