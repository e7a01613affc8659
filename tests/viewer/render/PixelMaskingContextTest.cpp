/*
 * Checks, without a Metal image, how a pointer position becomes an image texel and a textured
 * square, which view changes make that geometry be computed again, and when the context draws.
 * Each test hands the context a frame first and the masking settings after it, then reads back the
 * texel.
 */
#include "SceneTestSupport.h"

#include "viewer/render/PixelMaskingContext.h"

#include <gtest/gtest.h>

using namespace SCENE;
using scenetest::TestScene;

namespace {

class CountingRenderer : public scenetest::NullRenderer
{
public:
    void visit(PixelMaskingContext*) override { ++maskVisits; }
    int maskVisits = 0;
};

} // namespace

TEST(PixelMaskingContextTest, PointerGivesTheTexelAndTheSquareAroundTheWindowPosition)
{
    TestScene scene(400, 200);
    PixelMaskingContext masking(&scene);
    PixelMaskingContext::FrameImage const frame{4096, 2160, 2, nullptr};
    masking.setImageAndMode(&frame, 0);
    // The pointer comes as fractions of the frame: 0.5 × 4096 = 2048 and 0.25 × 2160 = 540. The
    // two zeros are the window position.
    masking.setMaskingSettings(0.5f, 0.25f, 0, 0, false, false);
    float x = 0, y = 0;
    masking.getValuesInTextureSpace(x, y);
    EXPECT_EQ(x, 2048.0f);
    EXPECT_EQ(y, 540.0f);
    auto const& v = masking.vertices();
    // The square is 100 units wide, from 50.5 before the position to 49.5 past it.
    EXPECT_FLOAT_EQ(v[0].x, -50.5f);
    EXPECT_FLOAT_EQ(v[0].y, -50.5f);
    EXPECT_FLOAT_EQ(v[2].x, 49.5f);
    EXPECT_FLOAT_EQ(v[2].y, 49.5f);
    // The upper edge shows row y − 2, the lower row y + 3.
    EXPECT_FLOAT_EQ(v[3].v, 538.0f);
    EXPECT_FLOAT_EQ(v[0].v, 543.0f);
    // Five texels, 2046 to 2051, fill the 100 units, so each covers 20.
    EXPECT_FLOAT_EQ(v[0].u, 2046.0f);
    EXPECT_FLOAT_EQ(v[1].u, 2051.0f);
    EXPECT_FLOAT_EQ(v[1].z, 0.1f);
    // No Metal image: no buffer to draw from.
    EXPECT_FALSE(masking.imageBuffer());
}

TEST(PixelMaskingContextTest, SmallViewChangesDoNotRecomputeAndDisabledDrawsNothing)
{
    TestScene scene(400, 200);
    PixelMaskingContext masking(&scene);
    PixelMaskingContext::FrameImage const frame{100, 100, 2, nullptr};
    masking.setImageAndMode(&frame, 0);
    Vertex corners[4] = {{-0.5f, 0.25f}, {0.5f, 0.25f}, {0.5f, -0.25f}, {-0.5f, -0.25f}};
    masking.setViewSettings(corners, 4);
    masking.setMaskingSettings(0.5f, 0.5f, 10, 10, false, false);
    float x = 0, y = 0;
    masking.getValuesInTextureSpace(x, y);
    ASSERT_EQ(x, 50.0f);

    // A new frame size is taken at the next geometry update only: a view change below 0.01 makes none.
    PixelMaskingContext::FrameImage const larger{200, 200, 2, nullptr};
    masking.setImageAndMode(&larger, 0);
    // Both shifts stay under 0.01, so the texel remains 0.5 × 100 = 50 although the new frame is
    // 200 wide.
    corners[0].x += 0.005f;
    corners[2].y -= 0.009f;
    masking.setViewSettings(corners, 4);
    masking.getValuesInTextureSpace(x, y);
    EXPECT_EQ(x, 50.0f);
    corners[0].x += 0.02f;
    masking.setViewSettings(corners, 3); // fewer than four vertices: ignored
    masking.getValuesInTextureSpace(x, y);
    EXPECT_EQ(x, 50.0f);
    // With all four corners the 0.02 shift counts, and the texel becomes 0.5 × 200 = 100.
    masking.setViewSettings(corners, 4);
    masking.getValuesInTextureSpace(x, y);
    EXPECT_EQ(x, 100.0f);

    CountingRenderer renderer;
    masking.sceneDraw(&renderer);
    EXPECT_EQ(renderer.maskVisits, 0); // disabled after construction
    masking.setEnabled(true);
    masking.sceneDraw(&renderer);
    EXPECT_EQ(renderer.maskVisits, 1);
    float expected[16];
    scene.camera.getUnzoomedOrthoMatrix(expected);
    EXPECT_TRUE(std::equal(expected, expected + 16, masking.projectionMatrix()));
}
