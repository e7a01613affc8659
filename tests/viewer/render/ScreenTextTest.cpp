#include "SceneTestSupport.h"

#include "viewer/render/ScreenText.h"

#include "core/ZarnResources.h"

#include <gtest/gtest.h>

using namespace SCENE;
using scenetest::TestScene;

TEST(ScreenTextTest, FontFitsTheAtlasAndStringsMeasureAndPlaceAsSpecified)
{
    ZarnResourcesInit();
    TestScene scene(1024, 768);
    ScreenText text(&scene);
    EXPECT_FALSE(text.setFont(64, "/nonexistent/font.ttf"));
    ASSERT_TRUE(text.setFont(64, ":/fonts/Arial Narrow.ttf"));
    EXPECT_TRUE(text.atlasChanged());
    TextureAtlas::RectF const a = text.glyph('A'), b = text.glyph('B');
    ASSERT_GT(a.width, 0.0f);
    ASSERT_GT(b.width, 0.0f);

    EXPECT_FLOAT_EQ(text.computeStringSize(" ", 0.5f), 34.0f);
    float const widthA = 1024.0f * a.width, widthB = 1024.0f * b.width;
    EXPECT_FLOAT_EQ(text.computeStringSize("AB", 1.0f), widthA + 2 + widthB + 2);
    EXPECT_FLOAT_EQ(text.computeStringSize(std::string(1, char(255)), 1.0f), 2.0f); // no entry: zero width

    // "AB" at x = 100: the second letter first, at pen 100; the first at 100 + its width + 2.
    unsigned long const id = text.addString(100, 10, "AB", ScreenText::EndAtX, 1.0f);
    EXPECT_EQ(id, 1u);
    {
        QuadBuffer& quads = text.quads();
        boost::mutex::scoped_lock lock(quads.lock());
        ASSERT_EQ(quads.used(), 2u);
        EXPECT_FLOAT_EQ(quads.vertices()[1].x, 100.0f);
        EXPECT_FLOAT_EQ(quads.vertices()[5].x, 100.0f + widthB + 2.0f);
        // Glyphs stand on the base line 64 pixels below y.
        EXPECT_FLOAT_EQ(quads.vertices()[0].y, 64.0f + 10.0f);
    }
    // Direction 1 starts the pen at x − the string's width.
    float const size = text.computeStringSize("B", 1.0f);
    unsigned long const second = text.addString(500, 0, "B", ScreenText::StartAtX, 1.0f);
    {
        boost::mutex::scoped_lock lock(text.quads().lock());
        EXPECT_FLOAT_EQ(text.quads().vertices()[9].x, 500.0f - size);
    }
    text.remove(999);
    EXPECT_EQ(text.stringCount(), 2u);
    text.remove(id);
    EXPECT_EQ(text.stringCount(), 1u);
    // Freed slots go to the next string.
    text.addString(0, 0, "A", ScreenText::EndAtX, 1.0f);
    EXPECT_EQ(text.quads().used(), 2u);
    text.remove(second);
}
