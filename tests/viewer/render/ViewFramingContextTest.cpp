/*
 * Checks a crop overlay by dragging its handles and comparing the resulting rectangle, hit
 * regions, outline corners and callback values. The fixture loads a crop in source pixels, and
 * drags and expected rectangles then use fractions of the source, with 0,0 at the top left. A test
 * loads first, because the load installs the callback, the quad and the crop that later drags
 * start from. Drags accumulate within a test, so each expected rectangle depends on those before
 * it.
 */
#include "SceneTestSupport.h"

#include "viewer/render/ViewFramingContext.h"

#include "decode/ClipFramingSettings.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace SCENE;
using Region = ViewFramingContext::framingRegion;

namespace {

// One call of the update callback: the crop in whole source pixels and the moved flag.
struct Report
{
    int x, y, w, h;
    bool moved;
};

class ViewFramingContextTest : public ::testing::Test
{
protected:
    // A 1000 × 1000 source shown on a quad from (-0.5, 0.5) to (0.5, -0.5).
    void load(ClipFramingSettings::CropSetting setting, int x, int y, int w, int h, bool locked = false,
              float aspect = 1.0f, bool flipH = false, float rotation = 0)
    {
        // With a source of 1000 by 1000, pixels divided by 1000 give the fractions: origin 200 and
        // width 400 become left 0.2 and right 0.6.
        auto s = boost::make_shared<ClipFramingSettings>();
        s->setCropEnabled(true);
        s->setCropSetting(setting);
        s->setCropSourceWidth(1000);
        s->setCropSourceHeight(1000);
        s->setCropOriginX(x);
        s->setCropOriginY(y);
        s->setCropWidth(w);
        s->setCropHeight(h);
        s->setAspectLocked(locked);
        s->setFlipHorizontally(flipH);
        s->setRotation(rotation);
        framing.setOnUpdateCallback([this](int a, int b, int c, int d, bool m) {
            reports.push_back({a, b, c, d, m});
        });
        // Corner 0 is top left and corner 2 bottom right, with y pointing up, so a fraction (x, y)
        // lies at (x - 0.5, 0.5 - y) on the quad.
        Vertex v[4];
        v[0].x = -0.5f;
        v[0].y = 0.5f;
        v[2].x = 0.5f;
        v[2].y = -0.5f;
        framing.setViewSettings(v, 4);
        // The framing's 4:3 over a picture of aspect 4/3 gives a square crop in normalised units.
        framing.setFramingSettings(s, 4.0f / 3.0f / aspect, 0, 0);
    }
    void drag(Region region, float x, float y, bool moving = false)
    {
        framing.setCropSettings(region, x, y, moving, true);
    }
    void expectRect(float l, float t, float r, float b, char const* what)
    {
        // The tolerance of 1e-4 is a tenth of a source pixel here.
        ViewFramingContext::Rect const q = framing.rectangle();
        EXPECT_NEAR(q.l, l, 1e-4f) << what;
        EXPECT_NEAR(q.t, t, 1e-4f) << what;
        EXPECT_NEAR(q.r, r, 1e-4f) << what;
        EXPECT_NEAR(q.b, b, 1e-4f) << what;
    }
    Region regionAt(float x, float y)
    {
        // Starts at RegionNone so that a lookup that leaves r untouched reads as no hit.
        Region r = ViewFramingContext::RegionNone;
        framing.getFramingRegion(x, y, r);
        return r;
    }

    // Declared before the framing, which holds its address, so the scene is built first and
    // destroyed last.
    scenetest::TestScene scene{100, 100};
    ViewFramingContext framing{&scene};
    std::vector<Report> reports;
};

TEST_F(ViewFramingContextTest, CentreCropCornerDragsMirrorAndKeepTheMinimumSize)
{
    load(ClipFramingSettings::CenterCrop, 0, 0, 1000, 1000);
    EXPECT_TRUE(framing.getEnabled());
    // The opposite corner mirrors about 0.5: 1 - 0.1 = 0.9 and 1 - 0.2 = 0.8, which makes 800 by
    // 600 pixels.
    drag(Region::RegionTopLeft, 0.1f, 0.2f);
    expectRect(0.1f, 0.2f, 0.9f, 0.8f, "top-left to (0.1, 0.2)");
    ASSERT_FALSE(reports.empty());
    Report const last = reports.back();
    EXPECT_EQ(std::tie(last.x, last.y, last.w, last.h, last.moved),
              std::make_tuple(100, 200, 800, 600, false));

    drag(Region::RegionBottomRight, 0.3f, 0.4f); // past the middle
    // The minimum side is 0.03, so the centred crop spans 0.5 - 0.015 to 0.5 + 0.015.
    expectRect(0.485f, 0.485f, 0.515f, 0.515f, "minimum around the centre");
}

TEST_F(ViewFramingContextTest, FreeCornersEdgesAndMovesStayInsideTheFrame)
{
    load(ClipFramingSettings::CustomCrop, 200, 200, 400, 400);
    drag(Region::RegionBottomRight, 0.8f, 0.9f);
    expectRect(0.2f, 0.2f, 0.8f, 0.9f, "free corner");
    drag(Region::RegionLeft, 0.85f, 0.5f);
    // The right edge stays at 0.8 and the left stops 0.03 before it, at 0.77.
    expectRect(0.77f, 0.2f, 0.8f, 0.9f, "left edge past the right keeps W");
    // Widens the crop to 0.6 again for the move below.
    drag(Region::RegionLeft, 0.2f, 0.5f);

    // Press (region 0 sets the anchor), then move the whole rectangle past the right edge.
    reports.clear();
    drag(Region::RegionNone, 0.5f, 0.5f);
    // The pointer moves by (0.4, -0.1), which would put the crop at 0.6 to 1.2 across; shifting it
    // back by 0.2 gives 0.4 to 1.0.
    drag(Region::RegionInside, 0.9f, 0.4f, true);
    expectRect(0.4f, 0.1f, 1.0f, 0.8f, "shifted back inside, size kept");
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().moved);
    EXPECT_NEAR(reports.back().x, 400, 1);
    EXPECT_EQ(reports.back().w, 600);
}

TEST_F(ViewFramingContextTest, LeftCropMovesOnlyTheRightEdge)
{
    load(ClipFramingSettings::LeftCrop, 0, 0, 600, 1000);
    // The left, top and bottom edges are fixed in this mode, so only the x of a right-hand handle
    // counts.
    drag(Region::RegionTopLeft, 0.3f, 0.3f);
    expectRect(0, 0, 0.6f, 1, "top-left changes nothing");
    drag(Region::RegionTopRight, 0.5f, 0.3f);
    expectRect(0, 0, 0.5f, 1, "top-right");
    drag(Region::RegionRight, 0.7f, 0.3f);
    expectRect(0, 0, 0.7f, 1, "right edge");
    drag(Region::RegionBottomRight, 0.4f, 0.6f);
    expectRect(0, 0, 0.4f, 1, "bottom-right");
}

TEST_F(ViewFramingContextTest, LockedAspectPicksNoCornersAndEdgesKeepTheAspect)
{
    load(ClipFramingSettings::CustomCrop, 200, 200, 400, 400, true);
    drag(Region::RegionNone, 0.5f, 0.5f);
    EXPECT_EQ(regionAt(0.2f, 0.2f), ViewFramingContext::RegionNone) << "corner while locked";
    EXPECT_EQ(regionAt(0.2f, 0.4f), ViewFramingContext::RegionLeft);
    float const a = framing.aspect();
    // The right edge stays at 0.6, so the width becomes 0.5; the top stays at 0.2 and the height
    // is the width divided by the aspect.
    drag(Region::RegionLeft, 0.1f, 0.4f);
    ViewFramingContext::Rect const q = framing.rectangle();
    EXPECT_NEAR(q.l, 0.1f, 1e-4f);
    EXPECT_NEAR(q.b, 0.2f + 0.5f / a, 1e-4f) << "the bottom follows the width";
}

TEST_F(ViewFramingContextTest, HitTestRegionsAndTolerance)
{
    load(ClipFramingSettings::CustomCrop, 200, 200, 400, 400);
    struct
    {
        float x, y;
        // Compared as plain numbers, so the test also pins the enum values: 0 none, 1 to 4
        // corners, 5 to 8 edges, 9 inside.
        int region;
    } const cases[] = {{0.4f, 0.4f, 9},   {0.2f, 0.4f, 7},   {0.6f, 0.4f, 8},   {0.4f, 0.2f, 5},
                       {0.4f, 0.6f, 6},   {0.2f, 0.2f, 1},   {0.6f, 0.2f, 2},   {0.2f, 0.6f, 3},
                       {0.6f, 0.6f, 4},   {0.205f, 0.8f, 0}, {0.195f, 0.4f, 7}, {0.185f, 0.4f, 0},
                       {0.8f, 0.605f, 0}, {0.0f, 0.0f, 0}};
    // A point 0.005 outside the left edge still hits it and one 0.015 outside does not. An edge is
    // hit only along its own length: (0.205, 0.8) is near the left edge's x but below the crop.
    for (auto const& c : cases)
        EXPECT_EQ(int(regionAt(c.x, c.y)), c.region) << c.x << "," << c.y;
}

TEST_F(ViewFramingContextTest, RotationAndFlipTransformTheOutline)
{
    load(ClipFramingSettings::CustomCrop, 100, 200, 300, 400, false, 1.0f, true, 90.0f);
    // Rotated by 90: (1 - b, l, 1 - t, r) = (0.4, 0.1, 0.8, 0.4); the flip then mirrors it vertically.
    auto const& c = framing.settings().corners;
    // The flip turns the vertical span 0.1 to 0.4 into 0.6 to 0.9, so corner 0 is at (-0.1, -0.1)
    // and corner 2 at (0.3, -0.4).
    EXPECT_NEAR(c[0].x, 0.4f - 0.5f, 1e-4f);
    EXPECT_NEAR(c[0].y, 0.5f - (1 - 0.4f), 1e-4f);
    EXPECT_NEAR(c[2].x, 0.8f - 0.5f, 1e-4f);
    EXPECT_NEAR(c[2].y, 0.5f - (1 - 0.1f), 1e-4f);
    EXPECT_NEAR(c[0].z, 0.1f, 1e-6f);
}

TEST_F(ViewFramingContextTest, NoSourceSizeIsSkippedAndAZeroAspectCountsAsOne)
{
    // Built by hand because load() would set a source size.
    auto s = boost::make_shared<ClipFramingSettings>();
    s->setCropEnabled(true);
    s->setCropSetting(ClipFramingSettings::CustomCrop);
    framing.setOnUpdateCallback([this](int a, int b, int c, int d, bool m) {
        reports.push_back({a, b, c, d, m});
    });
    framing.setFramingSettings(s, 0.0f, 0, 0);
    drag(Region::RegionTopLeft, 0.1f, 0.1f);
    EXPECT_TRUE(reports.empty()) << "nothing to report in source pixels yet";
    EXPECT_FLOAT_EQ(framing.aspect(), 4.0f / 3.0f);

    // Nothing but the overlay's own lock: the callback may not re-enter, but a draw of a disabled
    // context returns at once.
    s->setCropSetting(ClipFramingSettings::NoCrop);
    // NoCrop disables the context even though the crop enabled flag is still set.
    framing.setFramingSettings(s, 1.0f, 0, 0);
    EXPECT_FALSE(framing.getEnabled());
}

} // namespace
