/*
 * Draws viewer actors through a real Metal renderer and compares the presented pixels with colours
 * worked out on the CPU. Most tests set up the scene's camera, configure an actor, call drawPass
 * and read the result with presented(passes), so the pass counter must stay in step with the
 * passes drawn. Source images encode their own coordinates in the colour channels, so a shifted,
 * mirrored or wrongly scaled picture gives wrong values. Two tests leave drawPass aside: one
 * checks how long a pass keeps its frame alive, the other which pipelines a visit creates.
 */
#include "RenderTestSupport.h"
#include "SceneTestSupport.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/MetalRenderer.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/VideoQuadMetal.h"
#include "viewer/render/ViewFramingContext.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace SCENE;
using scenetest::RenderFixture;
using scenetest::TestScene;

namespace {

// The three colour channels differ, so swapped channels show even where nothing is drawn.
MTL::Float4 const kBackground{0.2f, 0.4f, 0.6f, 1.0f};

class MetalRendererTest : public RenderFixture
{
protected:
    // One pass: the pipelines of each actor's kind (the video quad makes those of its overlays itself,
    // so the visit is called directly), then every actor drawn in order.
    template <class... A> void drawPass(A&... actors)
    {
        // Pipelines are made before the render pass begins, because sceneDraw needs them once
        // drawing starts.
        MetalResourcesVisitor resources(renderer);
        (resources.visit(&actors), ...);
        // The cast selects the overload; no object is needed because the pipeline belongs to the
        // kind, not to one actor.
        resources.visit(static_cast<ViewFramingContext*>(nullptr)); // the magnifier's outline
        float matrix[16];
        scene.camera.getOrthoMatrix(matrix);
        renderer->setClearColor(kBackground[0], kBackground[1], kBackground[2]);
        renderer->beginRenderPass(*layer);
        {
            // The braces end this object's lifetime before endRenderPass closes the pass it draws
            // into.
            MetalRenderer pass(renderer, layer, matrix, 41708, 0);
            (actors.sceneDraw(&pass), ...);
        }
        renderer->endRenderPass();
        // Counted only after the pass has ended; the tests hand this number to presented to get
        // the image just drawn.
        ++passes;
    }
    // Rows are stored one after another, top row first: in a 400 wide image, pixel (140, 40) is
    // element 40 * 400 + 140 = 16140. There is no range check, so width must match the image and
    // callers check its size where they scan it.
    MTL::Float4 at(std::vector<MTL::Float4> const& image, int x, int y) const
    {
        return image[size_t(y) * width + size_t(x)];
    }

    TestScene scene{400, 200};
    uint64_t passes = 0;
};

// A frame whose texel (x, y) encodes its 256-texel block.
MTL::TexturePtr patternFrame(MTL::DevicePtr const& device, uint64_t w, uint64_t h)
{
    auto d = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, w, h);
    MTL::TexturePtr texture = device->newTexture(d);
    std::vector<uint8_t> bytes(w * h * 4);
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < w; ++x) {
            uint8_t* p = &bytes[(y * w + x) * 4];
            // Texel (1000, 600) lies in block column 3 and row 2 and gets B 48, G 64 and R 1000 -
            // 768 = 232. The factors keep a 4096 by 2048 frame within a byte (15 * 16 = 240, 7 *
            // 32 = 224); a larger frame would wrap around and repeat block colours.
            p[0] = uint8_t((x / 256) * 16); // B
            p[1] = uint8_t((y / 256) * 32); // G
            p[2] = uint8_t(x % 256);        // R
            p[3] = 255;
        }
    texture->replaceRegion(MTL::Region::make2D(0, 0, w, h), 0, bytes.data(), w * 4);
    return texture;
}

// Axis-aligned rectangles in scene units.
struct Box
{
    // The two ends of each axis may come in either order, since outlineBands produces both.
    float x0, x1, y0, y1;
    bool contains(float x, float y) const
    {
        // Both comparisons are strict, so a point exactly on an edge is outside.
        return x > std::min(x0, x1) && x < std::max(x0, x1) && y > std::min(y0, y1) && y < std::max(y0, y1);
    }
};

// The four bands of an outline around corners a, b, c, e (in order), line width w: the strips of
// vertices 0-3, 3-6, 6-9 and 9-12 of the outline's vertex table.
void outlineBands(std::vector<Box>& boxes, std::array<float, 2> a, std::array<float, 2> b,
                  std::array<float, 2> c, std::array<float, 2> e, float w)
{
    // With corners at x ±0.03 and y ±0.015, starting top left, and w = 0.001, the first band
    // covers x -0.0305..0.0305 and y 0.0145..0.0155. The signs of d are fixed and do not follow
    // the direction of travel. For the grip at c2, which starts at its lower right and runs left,
    // the bands therefore leave out the small squares at its two lower corners. Making the signs
    // symmetric would change the expected image.
    float const d = w / 2;
    boxes.push_back({a[0] - d, b[0] + d, a[1] - d, b[1] + d});
    boxes.push_back({b[0] + d, c[0] - d, b[1] + d, c[1] + d});
    boxes.push_back({c[0] - d, e[0] - d, c[1] + d, e[1] - d});
    boxes.push_back({e[0] - d, a[0] + d, e[1] - d, a[1] + d});
}

// What the framing overlay shows at a scene point over the background.
MTL::Float4 framingPixel(ViewFramingContext::Settings const& s, bool edgeGrips, bool cornerGrips,
                         MTL::Float4 bg, float x, float y)
{
    using P = std::array<float, 2>;
    // Only x and y of a corner count here. The order is top left, top right, bottom right, bottom
    // left, and the crop test below depends on it.
    auto const c = [&](int i) { return P{s.corners[size_t(i)].x, s.corners[size_t(i)].y}; };
    P const c0 = c(0), c1 = c(1), c2 = c(2), c3 = c(3);
    std::vector<Box> red;
    outlineBands(red, c0, c1, c2, c3, 0.001f);
    float const g = 0.005f;
    auto const grip = [&](P a, P b, P cc, P e) { outlineBands(red, a, b, cc, e, 0.001f); };
    if (edgeGrips) {
        // Half a grip is added so that the grip, which extends downwards or leftwards from here,
        // is centred on the edge. With corner y at 0.015 and -0.015, my is 0.0025 and the grip
        // spans 0.0025 to -0.0025.
        float const my = (c2[1] - c0[1]) * 0.5f + c0[1] + 0.0025f,
                    mx = (c1[0] - c0[0]) * 0.5f + c0[0] + 0.0025f;
        // All grips extend from their edge into the crop: right, left, down and up in turn.
        grip({c0[0], my}, {c0[0] + g, my}, {c0[0] + g, my - g}, {c0[0], my - g});
        grip({c1[0], my}, {c1[0] - g, my}, {c1[0] - g, my - g}, {c1[0], my - g});
        grip({mx, c0[1]}, {mx - g, c0[1]}, {mx - g, c0[1] - g}, {mx, c0[1] - g});
        grip({mx, c2[1]}, {mx - g, c2[1]}, {mx - g, c2[1] + g}, {mx, c2[1] + g});
    }
    if (cornerGrips) {
        grip(c0, {c0[0] + g, c0[1]}, {c0[0] + g, c0[1] - g}, {c0[0], c0[1] - g});
        grip(c1, {c1[0] - g, c1[1]}, {c1[0] - g, c1[1] - g}, {c1[0], c1[1] - g});
        grip(c2, {c2[0] - g, c2[1]}, {c2[0] - g, c2[1] + g}, {c2[0], c2[1] + g});
        grip(c3, {c3[0] + g, c3[1]}, {c3[0] + g, c3[1] + g}, {c3[0], c3[1] + g});
    }
    // The red lines come first and the darkening after them, so the outer half of the outline,
    // which lies beyond the crop, is dimmed as well.
    MTL::Float4 out = bg;
    for (Box const& b : red)
        if (b.contains(x, y))
            out = {s.r, s.g, s.b, 1};
    // Rotation, flip and aspect lock are not read here; they reach the expected image only through
    // the two grip flags.
    bool const inPicture = Box{s.left, s.right, s.bottom, s.top}.contains(x, y);
    bool const inCrop = Box{c0[0], c1[0], c2[1], c0[1]}.contains(x, y);
    // This is black with alpha 0.8 blended over the pixel. Green 0.4 becomes 0.08, while alpha 1
    // becomes 0.2 + 0.64 = 0.84, which is why the fourth channel, recognised by its address, gets
    // an extra term.
    if (inPicture && !inCrop)
        for (auto& channel : out)
            channel = channel * 0.2f + (&channel == &out[3] ? 0.8f * 0.8f : 0.0f);
    return out;
}

} // namespace

// View and frame are both 2:1, so fitting the width fills the height too and one pixel covers 16
// by 16 texels.
TEST_F(MetalRendererTest, QuadStripOfA4096By2048FrameFillsAFitWidthView)
{
    width = 256;
    height = 128;
    layer->setDrawableSize(width, height);
    scene.camera.setViewportSize(256, 128);
    scene.camera.setTarget(1.0f, 0.5f, 4096, 2048, 0);
    scene.camera.setViewportZoom(ZoomFitWidth, 1);
    VideoQuadMetal quad(&scene);
    quad.setPicture({4096, 2048, 2, patternFrame(device, 4096, 2048), true, {}});
    drawPass(quad);
    auto const image = presented(passes);
    ASSERT_EQ(image.size(), 256u * 128u);
    int wrong = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            // Pixel centre → texel (16 x + 8, 16 y + 8).
            uint64_t const tx = uint64_t(16 * x + 8), ty = uint64_t(16 * y + 8);
            // Pixel (100, 60) reads texel (1608, 968), giving R 72, G 96 and B 96.
            MTL::Float4 const want{float(tx % 256) / 255.0f, float((ty / 256) * 32) / 255.0f,
                                   float((tx / 256) * 16) / 255.0f, 1.0f};
            MTL::Float4 const got = at(image, x, y);
            // This counts channels, not pixels. The tolerance is below one 8-bit step, so a
            // neighbouring value already fails.
            for (int c = 0; c < 4; ++c)
                wrong += std::fabs(got[size_t(c)] - want[size_t(c)]) > 0.6f / 255.0f;
        }
    EXPECT_EQ(wrong, 0);

    // Without a Metal image, or stopped, the quad draws nothing.
    quad.setPicture({4096, 2048, 2, patternFrame(device, 16, 16), false, {}});
    // A texture is still supplied, so the false flag alone has to stop the draw. The pass clears
    // the layer anyway, which leaves the background to compare with.
    drawPass(quad);
    auto const empty = presented(passes);
    expectColour(at(empty, 100, 60), kBackground, "no image", 100, 60);
}

// The texture wraps the frame's host pixels: the pass keeps the frame until it has run, even when the
// quad has moved on, and the renderer's idle wait returns only after that.
TEST_F(MetalRendererTest, APassHoldsTheFrameItDrawsUntilItHasRun)
{
    VideoQuadMetal quad(&scene);
    auto owner = boost::make_shared<int>(7);
    boost::weak_ptr<int> const held = owner;
    quad.setPicture({64, 32, 2, patternFrame(device, 64, 32), true, owner});
    // From here the test keeps only the weak pointer, so the frame lives through the quad or the
    // pass.
    owner.reset();
    MetalResourcesVisitor resources(renderer);
    resources.visit(&quad);
    float matrix[16];
    scene.camera.getOrthoMatrix(matrix);
    renderer->beginRenderPass(*layer);
    {
        MetalRenderer pass(renderer, layer, matrix, 41708, 0);
        quad.sceneDraw(&pass);
    }
    // Replacing the picture while the pass is still open drops the quad's share; what keeps the
    // frame alive now is the pass.
    quad.setPicture({});
    EXPECT_FALSE(held.expired());
    renderer->endRenderPass();
    // The wait has to come before the last check, because the GPU may still be running the pass
    // when endRenderPass returns.
    renderer->waitUntilIdle();
    EXPECT_TRUE(held.expired());
}

TEST_F(MetalRendererTest, FramingOutlineGripsAndDarkRing)
{
    // 4000 pixels per scene unit: the view spans x -0.05..0.05 and y -0.025..0.025.
    scene.camera.setTarget(1.0f, 0.5f, 4096, 2048, 0);
    // The zoom is 0.9765625, which makes the 4096 pixels of the frame, one scene unit, 4000 pixels
    // wide on screen.
    scene.camera.setViewportZoom(ZoomCustom, 10.0f * 400.0f / 4096.0f);
    ViewFramingContext::Settings base;
    base.r = 1;
    base.g = 0;
    base.b = 0;
    base.left = -0.045f;
    base.right = 0.045f;
    base.top = 0.02f;
    base.bottom = -0.02f;
    base.corners = {ViewFramingContext::Corner{-0.03f, 0.015f, 0},
                    {0.03f, 0.015f, 0},
                    {0.03f, -0.015f, 0},
                    {-0.03f, -0.015f, 0}};
    struct Case
    {
        // flip, aspect and rotation go into the settings; the two grip flags are the result
        // expected from them.
        char const* name;
        bool flip, aspect;
        float rotation;
        bool edgeGrips, cornerGrips;
    };
    // Aspect lock leaves only the edge grips, and a flip or a rotation leaves none.
    Case const cases[] = {{"plain", false, false, 0, true, true},
                          {"aspect", false, true, 0, true, false},
                          {"flipped", true, false, 0, false, false},
                          {"rotated", false, false, 0.002f, false, false}};
    MTL::Float4 const red{1, 0, 0, 1};
    MTL::Float4 const dark{kBackground[0] * 0.2f, kBackground[1] * 0.2f, kBackground[2] * 0.2f,
                           kBackground[3] * 0.2f + 0.8f * 0.8f};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFramingContext framing(&scene);
        ViewFramingContext::Settings s = base;
        s.flipHorizontal = c.flip;
        s.aspectLocked = c.aspect;
        s.rotation = c.rotation;
        framing.setSettings(s);
        framing.setEnabled(true);
        drawPass(framing);
        auto const image = presented(passes);
        ASSERT_EQ(image.size(), 400u * 200u);
        // The whole image against the one computed here: pixel centre (px + 0.5, py + 0.5) is scene point
        // ((px + 0.5) / 4000 - 0.05, 0.025 - (py + 0.5) / 4000); no edge passes through a centre.
        int wrong = 0;
        for (int py = 0; py < 200; ++py)
            for (int px = 0; px < 400; ++px) {
                // Pixel (140, 40) is scene point (-0.014875, 0.014875): within the top band and
                // just inside the crop, so it is undimmed red.
                MTL::Float4 const want =
                    framingPixel(s, c.edgeGrips, c.cornerGrips, kBackground,
                                 (float(px) + 0.5f) / 4000.0f - 0.05f, 0.025f - (float(py) + 0.5f) / 4000.0f);
                MTL::Float4 const got = at(image, px, py);
                bool bad = false;
                // One 8-bit step of rounding after the blend is accepted, two are not.
                for (int k = 0; k < 4; ++k)
                    bad = bad || std::fabs(got[size_t(k)] - want[size_t(k)]) > 1.5f / 255.0f;
                // Every bad pixel is counted, but only the first three are printed.
                if (bad && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << px << "," << py << " got " << got[0] << " " << got[1] << " "
                                  << got[2] << " " << got[3] << " want " << want[0] << " " << want[1] << " "
                                  << want[2] << " " << want[3];
            }
        EXPECT_EQ(wrong, 0);
        // Spot checks that the computed image shows what it should.
        expectColour(at(image, 140, 40), red, "top outline", 140, 40);
        expectColour(at(image, 40, 100), dark, "dark ring", 40, 100);
        expectColour(at(image, 100, 100), c.edgeGrips ? red : kBackground, "left edge grip", 100, 100);
        expectColour(at(image, 100, 50), c.cornerGrips ? red : kBackground, "top left corner grip", 100, 50);
    }

    // A disabled context draws nothing.
    ViewFramingContext hidden(&scene);
    hidden.setSettings(base);
    hidden.setEnabled(false);
    drawPass(hidden);
    // The same pixel is red for an enabled context.
    expectColour(at(presented(passes), 140, 40), kBackground, "disabled", 140, 40);
}

TEST_F(MetalRendererTest, MagnifierShowsFiveByFivePixelsFramedInWhite)
{
    uint64_t const iw = 64, ih = 64;
    std::vector<uint8_t> pixels(iw * ih * 4);
    for (uint64_t y = 0; y < ih; ++y)
        for (uint64_t x = 0; x < iw; ++x) {
            uint8_t* p = &pixels[(y * iw + x) * 4];
            // Blue gives the row and green the column; 63 * 4 = 252 still fits a byte.
            p[0] = uint8_t(y * 4);
            p[1] = uint8_t(x * 4);
            p[2] = uint8_t(128);
            p[3] = 255;
        }
    PixelMaskingContext::FrameImage frame{float(iw), float(ih), 2,
                                          device->newBufferWithBytes(pixels.data(), pixels.size(), 0)};
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        PixelMaskingContext masking(&scene);
        masking.setEnabled(true);
        masking.setImageAndMode(&frame, mode);
        masking.setMaskingSettings(0.5f, 0.5f, 0, 0, false, false);
        float tx = 0, ty = 0;
        masking.getValuesInTextureSpace(tx, ty);
        // 0.5 of 64 is 32, the pixel shown by the middle one of the cells 30 to 34.
        ASSERT_EQ(tx, 32);
        ASSERT_EQ(ty, 32);
        drawPass(masking);
        auto const image = presented(passes);
        // The square spans pixels 149.5..249.5 across and 50.5..150.5 down; cell (i, j) shows image pixel
        // (30 + i, 30 + j).
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                // Cells are 20 pixels wide from 149.5, so the centre of pixel 159 is the middle of
                // the first one.
                int const x = 159 + 20 * i, y = 60 + 20 * j;
                float const r = 128 / 255.0f, g = float((30 + i) * 4) / 255.0f,
                            b = float((30 + j) * 4) / 255.0f;
                // Mode 2 spreads green over all three colours: cell (4, 0) shows image pixel (34,
                // 30), so 136 three times instead of 128, 136, 120.
                MTL::Float4 const want = mode == 2 ? MTL::Float4{g, g, g, 1} : MTL::Float4{r, g, b, 1};
                expectColour(at(image, x, y), want, "cell", x, y);
            }
        expectColour(at(image, 149, 100), {1, 1, 1, 1}, "outline", 149, 100);
        expectColour(at(image, 120, 100), kBackground, "outside", 120, 100);
    }

    // Without a frame there is no image buffer and nothing is drawn.
    PixelMaskingContext empty(&scene);
    empty.setEnabled(true);
    empty.setImageAndMode(nullptr, 0);
    EXPECT_FALSE(empty.imageBuffer());
    drawPass(empty);
    expectColour(at(presented(passes), 149, 100), kBackground, "no frame", 149, 100);
}

TEST_F(MetalRendererTest, IndicatorShowsItsTilesUprightOnePerPass)
{
    // Tile t: R = 8 t, G and B the pixel's column and row within the tile.
    std::vector<char> sheet(176 * 88 * 4);
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 176; ++x) {
            auto* p = reinterpret_cast<uint8_t*>(&sheet[size_t(y * 176 + x) * 4]);
            // Eight tiles to a row and four rows: sheet pixel (50, 30) is in tile 10, at column 6
            // and row 8.
            int const tile = (y / 22) * 8 + x / 22;
            p[0] = uint8_t((y % 22) * 10); // B
            p[1] = uint8_t((x % 22) * 10); // G
            p[2] = uint8_t(tile * 8);      // R
            p[3] = 255;
        }
    DelayIndicator indicator(&scene, 176, 88, sheet.data());
    indicator.setRectangle(10, 10, 22, 22);
    // Hidden: neither drawn nor advanced.
    drawPass(indicator);
    EXPECT_EQ(indicator.currentTile(), 0);
    expectColour(at(presented(passes), 379, 21), kBackground, "hidden", 379, 21);

    indicator.setVisible(true);
    // The loop value is only what is expected. Each displayed pass shows the current tile and then
    // advances, so two passes give tiles 0 and 1.
    for (int tile : {0, 1}) {
        drawPass(indicator);
        auto const image = presented(passes);
        // Overlay x 10..32 from the right edge: screen columns 368..389, rows 10..31.
        for (auto [lx, ly] : {std::pair{1, 1}, std::pair{20, 3}, std::pair{5, 18}}) {
            // The left edge is 400 - 10 - 22 = 368. None of the three points maps onto itself when
            // mirrored, so a flipped tile fails.
            int const x = 368 + lx, y = 10 + ly;
            expectColour(at(image, x, y),
                         {float(tile * 8) / 255.0f, float(lx * 10) / 255.0f, float(ly * 10) / 255.0f, 1},
                         "tile", x, y);
        }
    }
    // The two passes left tile 2 current; thirty more steps go past tile 31 back to 0.
    for (int i = 2; i < 32; ++i)
        indicator.moveToNextTile();
    EXPECT_EQ(indicator.currentTile(), 0);
}

TEST_F(MetalRendererTest, MissingShaderFunctionsLeaveTheKindWithoutPipeline)
{
    // The library of a fresh process has the functions once registered; the lookup by an unknown name
    // stands for a library without them.
    EXPECT_FALSE(renderer->getFunction("no_such_function"));
    EXPECT_TRUE(renderer->getFunction("videoQuad_vertexShader"));
    // Having the shader functions does not create the pipeline; that takes the visit below.
    EXPECT_FALSE(renderer->getPipelineState("VideoQuadPipeline"));
    VideoQuadMetal quad(&scene);
    MetalResourcesVisitor resources(renderer);
    quad.accept(&resources);
    EXPECT_TRUE(renderer->getPipelineState("VideoQuadPipeline"));
    EXPECT_TRUE(renderer->getPipelineState("ViewFramingContextPipeline")) << "the quad's overlays come along";
}
