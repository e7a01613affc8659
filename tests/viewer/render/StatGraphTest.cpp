/*
 * Draws a statistics graph through a renderer that only counts visits and checks the text it
 * places in the scene. Samples go into the shared logger first, then the graph picks its top value
 * on drawing and adds a title and labels to the scene's ScreenText, whose string and quad counts
 * show what was added or removed.
 */
#include "SceneTestSupport.h"

#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"

#include "core/Logger.h"
#include "core/ZarnResources.h"

#include <gtest/gtest.h>

using namespace SCENE;
using scenetest::NullRenderer;
using scenetest::TestScene;

TEST(StatGraphTest, LabelsFollowTheTopValue)
{
    ZarnResourcesInit();
    TestScene scene(1024, 768);
    scene.text = boost::shared_ptr<ScreenText>(new ScreenText(&scene));
    ASSERT_TRUE(scene.text->setFont(64, ":/fonts/Arial Narrow.ttf"));
    NullRenderer renderer;

    struct Case
    {
        unsigned long statId;
        std::vector<uint64_t> samples;
        bool percent;
        uint64_t top;
        // Glyphs of the five labels: "10 8 6 4 2", "100 80 60 40 20", "40 32 24 16 8".
        uint64_t labelGlyphs;
    };
    // The top is 10 for small or missing samples, the largest sample when that is 40, and 100 on
    // the percent scale even with a sample of 250. Each case has its own id because the logger is
    // shared and would otherwise carry samples over.
    Case const cases[] = {{9101, {3, 3, 3}, false, 10, 6},
                          {9102, {}, false, 10, 6},
                          {9103, {250, 7}, true, 100, 11},
                          {9104, {40, 12}, false, 40, 9}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.statId);
        for (uint64_t v : c.samples)
            Logger::Instance().stats().addStat(c.statId, v);
        StatGraph graph(&scene, c.statId, "Graph");
        graph.setPercentScale(c.percent);
        graph.setRectangle(10, 20, 200, 100);
        graph.setVisible(true);
        // Counts are compared with this baseline, so the checks don't depend on what the text
        // object already holds.
        size_t const before = scene.text->stringCount();
        uint64_t const quadsBefore = scene.text->quads().used();
        graph.sceneDraw(&renderer);
        EXPECT_EQ(renderer.graphVisits > 0, true);
        EXPECT_EQ(graph.lastTop(), c.top);
        EXPECT_NE(graph.titleId(), 0u);
        EXPECT_EQ(graph.labelIds().size(), 5u);
        EXPECT_EQ(scene.text->stringCount(), before + 6);
        EXPECT_EQ(scene.text->quads().used(), quadsBefore + 5 + c.labelGlyphs); // title "Graph" and labels
        // The statistic keeps its first 0 sample as well.
        EXPECT_EQ(graph.points().size(), c.samples.size() + 1);
        // The rectangle starts at y = 20 and is 100 high, so one fifth of the height is 20 and
        // this line lies at 40.
        EXPECT_FLOAT_EQ(graph.gridLines()[2].y, 20.0f + 20.0f);
        // The same top again: labels stay as they are.
        graph.sceneDraw(&renderer);
        EXPECT_EQ(scene.text->stringCount(), before + 6);
        // Hidden: the next draw removes title and labels.
        graph.setVisible(false);
        // Hiding alone leaves the strings in place; it is this draw that takes them out.
        graph.sceneDraw(&renderer);
        EXPECT_EQ(scene.text->stringCount(), before);
        EXPECT_EQ(graph.titleId(), 0u);
    }
}
