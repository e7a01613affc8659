/*
 * Checks the overlay classes by their CPU-side state: atlas rectangles, quad vertices, label
 * counts and tile numbers. NullRenderer stands in for the Metal renderer, so sceneDraw can run
 * without a device. StatGraph and DelayIndicator put their texts into the scene's shared
 * ScreenText, which must therefore exist and have a font before either is used; the tests follow
 * its string count to see texts come and go.
 */
#include "SceneTestSupport.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"
#include "viewer/render/TextureAtlas.h"

#include "core/Logger.h"
#include "core/ZarnResources.h"

#include <gtest/gtest.h>

using namespace SCENE;
using scenetest::TestScene;

namespace {

// Every byte has the same value, so one byte of a pixel tells which image was copied there, or 0
// if none was.
std::vector<unsigned char> solid(unsigned long w, unsigned long h, unsigned char value)
{
    return std::vector<unsigned char>(w * h * 4, value);
}

// Records the graph's state at each visit.
class NullRenderer : public BaseRendererImpl
{
public:
    // The base gets neither renderer nor matrix, and the visits draw nothing. Whatever changes in
    // an actor during sceneDraw is thus its own doing.
    NullRenderer() : BaseRendererImpl(nullptr, 0, 0) {}
    void visit(VideoQuadMetal*) override {}
    void visit(VideoQuad*) override {}
    void visit(Camera*) override {}
    void visit(DelayIndicator*) override {}
    void visit(ScreenText*) override {}
    void visit(StatGraph*) override { ++graphVisits; }
    void visit(ViewFramingContext*) override {}
    void visit(PixelMaskingContext*) override {}
    void visit(QuadBuffer*) override {}
    int graphVisits = 0;
};

} // namespace

TEST(TextureAtlasTest, PacksAsTheExamplesSay)
{
    TextureAtlas atlas;
    unsigned long tall = 0, shortId = 0, none = 77;
    auto const a = solid(10, 20, 1), b = solid(10, 10, 2);
    // The shorter image is added first but packed second: ids follow the order of adding,
    // placement follows the height.
    EXPECT_TRUE(atlas.add(b.data(), 10, 10, shortId));
    EXPECT_TRUE(atlas.add(a.data(), 10, 20, tall));
    EXPECT_EQ(shortId, 1u);
    EXPECT_EQ(tall, 2u);
    // An image without width counts as success but gets no id, so the variable keeps its 77.
    EXPECT_TRUE(atlas.add(a.data(), 0, 5, none));
    EXPECT_EQ(none, 77u);
    EXPECT_TRUE(atlas.changed());

    std::vector<unsigned char> buffer(20 * 20 * 4, 0);
    std::map<unsigned long, TextureAtlas::RectF> rects;
    ASSERT_TRUE(atlas.buildAtlas(buffer.data(), 20, 20, rects));
    // A successful build clears the flag; the test below shows that a failed one leaves it set.
    EXPECT_FALSE(atlas.changed());
    EXPECT_FLOAT_EQ(rects[tall].x, 0.0f);
    // The tall image takes columns 0 to 9, so the short one starts at column 10 of 20. Rectangles
    // are fractions of the atlas, not pixels.
    EXPECT_FLOAT_EQ(rects[shortId].x, 0.5f);
    EXPECT_FLOAT_EQ(rects[shortId].y, 0.0f);
    EXPECT_FLOAT_EQ(rects[tall].height, 1.0f);
    EXPECT_EQ(buffer[(19 * 20 + 0) * 4], 1);  // the tall one's last row
    EXPECT_EQ(buffer[(9 * 20 + 10) * 4], 2);  // the short one's last row
    EXPECT_EQ(buffer[(10 * 20 + 10) * 4], 0); // untouched below it

    // 15 × 30: the second starts on row 10 under the first.
    TextureAtlas stacked;
    unsigned long first = 0, second = 0;
    auto const c = solid(10, 10, 3), d = solid(10, 5, 4);
    stacked.add(c.data(), 10, 10, first);
    stacked.add(d.data(), 10, 5, second);
    // Two widths of 10 do not fit into 15, so a new row begins below the tallest image of the
    // first, at 10 of 30.
    std::vector<unsigned char> column(15 * 30 * 4, 0);
    ASSERT_TRUE(stacked.buildAtlas(column.data(), 15, 30, rects));
    EXPECT_FLOAT_EQ(rects[second].x, 0.0f);
    EXPECT_FLOAT_EQ(rects[second].y, 10.0f / 30.0f);
}

// The wide image is also the higher one (8 against 4) and is tried first. Packing stops there,
// although the small one would fit by itself.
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
    // Both ids still get an entry, so a zero width, not a missing key, marks an image that was not
    // placed.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[small].width, 0.0f);
    EXPECT_FALSE(atlas.buildAtlas(buffer.data(), 20, 0, rects)); // no rows at all
}

TEST(ScreenTextTest, FontFitsTheAtlasAndStringsMeasureAndPlaceAsSpecified)
{
    ZarnResourcesInit();
    TestScene scene(1024, 768);
    ScreenText text(&scene);
    EXPECT_FALSE(text.setFont(64, "/nonexistent/font.ttf"));
    // The font comes from a resource path, which is why the resources are initialised first.
    ASSERT_TRUE(text.setFont(64, ":/fonts/Arial Narrow.ttf"));
    EXPECT_TRUE(text.atlasChanged());
    TextureAtlas::RectF const a = text.glyph('A'), b = text.glyph('B');
    ASSERT_GT(a.width, 0.0f);
    ASSERT_GT(b.width, 0.0f);

    EXPECT_FLOAT_EQ(text.computeStringSize(" ", 0.5f), 34.0f);
    // Glyph widths are fractions, and 1024 turns them into pixels. Each letter adds a gap of 2,
    // the last one included.
    float const widthA = 1024.0f * a.width, widthB = 1024.0f * b.width;
    EXPECT_FLOAT_EQ(text.computeStringSize("AB", 1.0f), widthA + 2 + widthB + 2);
    EXPECT_FLOAT_EQ(text.computeStringSize(std::string(1, char(255)), 1.0f), 2.0f); // no entry: zero width

    // "AB" at x = 100: the second letter first, at pen 100; the first at 100 + its width + 2.
    unsigned long const id = text.addString(100, 10, "AB", ScreenText::EndAtX, 1.0f);
    EXPECT_EQ(id, 1u);
    {
        QuadBuffer& quads = text.quads();
        // The vertices are read under the buffer's lock. A boost::mutex is not recursive, so the
        // block releases it before the text object is used again.
        boost::mutex::scoped_lock lock(quads.lock());
        ASSERT_EQ(quads.used(), 2u);
        EXPECT_FLOAT_EQ(quads.vertices()[1].x, 100.0f);
        // Each quad has four vertices, so index 5 is the second quad's counterpart of index 1, and
        // index 9 further down the third's.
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
    // An unknown id is ignored.
    text.remove(999);
    EXPECT_EQ(text.stringCount(), 2u);
    text.remove(id);
    EXPECT_EQ(text.stringCount(), 1u);
    // Freed slots go to the next string.
    text.addString(0, 0, "A", ScreenText::EndAtX, 1.0f);
    // One quad is left from "B" and one comes from the new "A"; the two of "AB" no longer count.
    EXPECT_EQ(text.quads().used(), 2u);
    text.remove(second);
}

TEST(StatGraphTest, LabelsFollowTheTopValue)
{
    ZarnResourcesInit();
    TestScene scene(1024, 768);
    scene.text = boost::shared_ptr<ScreenText>(new ScreenText(&scene));
    ASSERT_TRUE(scene.text->setFont(64, ":/fonts/Arial Narrow.ttf"));
    NullRenderer renderer;

    struct Case
    {
        // The logger is a singleton that outlives each case, so every case needs an id of its own
        // or it would see earlier samples.
        unsigned long statId;
        std::vector<uint64_t> samples;
        bool percent;
        uint64_t top;
    };
    // The top is the largest sample but at least 10, so 3 gives 10 and 40 stays 40. On a percent
    // scale it is 100, even with a sample of 250.
    Case const cases[] = {{9101, {3, 3, 3}, false, 10},
                          {9102, {}, false, 10},
                          {9103, {250, 7}, true, 100},
                          {9104, {40, 12}, false, 40}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.statId);
        for (uint64_t v : c.samples)
            Logger::Instance().stats().addStat(c.statId, v);
        StatGraph graph(&scene, c.statId, "Graph");
        graph.setPercentScale(c.percent);
        graph.setRectangle(10, 20, 200, 100);
        graph.setVisible(true);
        size_t const before = scene.text->stringCount();
        graph.sceneDraw(&renderer);
        EXPECT_EQ(renderer.graphVisits > 0, true);
        EXPECT_EQ(graph.lastTop(), c.top);
        EXPECT_NE(graph.titleId(), 0u);
        EXPECT_EQ(graph.labelIds().size(), 5u);
        // One title and five labels make six strings.
        EXPECT_EQ(scene.text->stringCount(), before + 6);
        // The statistic keeps its first 0 sample as well.
        EXPECT_EQ(graph.points().size(), c.samples.size() + 1);
        // The rectangle's y is 20, and a fifth of its height of 100 adds another 20.
        EXPECT_FLOAT_EQ(graph.gridLines()[2].y, 20.0f + 20.0f);
        // Hidden: the next draw removes title and labels.
        graph.setVisible(false);
        // Hiding alone is not enough: the strings go in the next sceneDraw, so a hidden graph must
        // still be drawn once. Id 0 then means that there is no title.
        graph.sceneDraw(&renderer);
        EXPECT_EQ(scene.text->stringCount(), before);
        EXPECT_EQ(graph.titleId(), 0u);
    }
}

TEST(DelayIndicatorTest, CaptionLivesInTheScenesTextOnlyWhileShown)
{
    ZarnResourcesInit();
    TestScene scene(1024, 768);
    scene.text = boost::shared_ptr<ScreenText>(new ScreenText(&scene));
    ASSERT_TRUE(scene.text->setFont(64, ":/fonts/Arial Narrow.ttf"));
    std::vector<char> sheet(176 * 88 * 4, 0);
    DelayIndicator indicator(&scene, 176, 88, sheet.data());
    EXPECT_FALSE(indicator.isVisible());
    ASSERT_TRUE(indicator.pixelBuffer());
    EXPECT_EQ(indicator.pixelBuffer()->length(), 176u * 88u * 4u);
    indicator.setRectangle(10, 10, 22, 22);
    indicator.setText("Buffering");
    EXPECT_EQ(scene.text->stringCount(), 0u); // hidden: no caption
    indicator.setVisible(true);
    indicator.setText("Buffering");
    EXPECT_EQ(scene.text->stringCount(), 1u);
    // A new caption replaces the old string instead of adding a second one.
    indicator.setText("Waiting");
    EXPECT_EQ(scene.text->stringCount(), 1u);
    indicator.setText("");
    EXPECT_EQ(scene.text->stringCount(), 0u);

    // One tile per displayed pass, 32 tiles, then tile 0 again.
    NullRenderer renderer;
    // The indicator is still visible from above, so each draw advances it: 31 draws lead from tile
    // 0 to the last tile, and one more wraps round. The renderer's visit is empty, so the step
    // does not depend on it.
    for (int i = 0; i < 31; ++i)
        indicator.sceneDraw(&renderer);
    EXPECT_EQ(indicator.currentTile(), 31);
    indicator.sceneDraw(&renderer);
    EXPECT_EQ(indicator.currentTile(), 0);
}
