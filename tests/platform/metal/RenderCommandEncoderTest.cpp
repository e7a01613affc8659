/*
 * Draws small scenes through command buffers and compares the target's bytes with a formula, a
 * reference rasteriser or a second way of drawing the same thing. The device and queue come from
 * the fixture, and the shaders are C++ functions registered under a name by static initialisers,
 * so that they are there before a test looks them up in the default library. Each draw follows one
 * path: encode into a pass that clears the target, commit, wait for completion, and only then read
 * texels or status. Errors in encoding are expected in the command buffer's final status, not at
 * the call that caused them.
 */
#include "RenderTestSupport.h"

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>

using namespace metaltest;

namespace {

class RenderCommandEncoderTest : public MetalTest
{
protected:
    // Draws the strip (or triangles) in vertices with the fragment colour, blended or not, into the target.
    MTL::CommandBufferPtr draw(const MTL::TexturePtr& target, const std::vector<float>& vertices,
                               MTL::Float4 colour, MTL::PrimitiveType type, bool blending,
                               MTL::ClearColor clear, const MTL::BufferPtr& indices = nullptr)
    {
        // Waits before returning, so the caller may read the target and the status at once. The
        // command buffer is handed back for that status.
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->renderCommandEncoder(clearingPass(target, clear));
        encoder->setRenderPipelineState(renderPipeline(device, "test_solid_fragment", blending));
        // Lengths are in bytes: 4 for each float here, and 16 for the colour's four floats below.
        encoder->setVertexBytes(vertices.data(), vertices.size() * 4, 0);
        encoder->setFragmentBytes(colour.data(), 16, 0);
        // A vertex is four floats. The same count serves as the number of indices, so an index
        // buffer passed in needs at least as many entries as there are vertices.
        const uint64_t count = vertices.size() / 4;
        if (indices)
            encoder->drawIndexedPrimitives(type, count, MTL::IndexType::UInt16, indices, 0);
        else
            encoder->drawPrimitives(type, 0, count);
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        return commandBuffer;
    }
};

TEST_F(RenderCommandEncoderTest, AlphaBlackOverWhiteGivesTheBlendFormulaOnEveryPixel)
{
    MTL::TexturePtr target = renderTarget(device, 64, 48);
    auto done = draw(target, kFullStrip, {0.0f, 0.0f, 0.0f, 0.8f}, MTL::PrimitiveType::TriangleStrip, true,
                     {1.0, 1.0, 1.0, 1.0});
    ASSERT_EQ(done->status(), MTL::CommandBufferStatus::Completed) << done->error().description;
    // source × source alpha + destination × (1 − source alpha), in float, then to 8 bits.
    const float a = 0.8f;
    const auto channel = [&](float source, float destination) {
        // Black over white gives 0 × 0.8 + 1 × 0.2 = 0.2, which is 51. Alpha goes through the same
        // formula with itself as source: 0.8 × 0.8 + 1 × 0.2 = 0.84, and 214.2 rounds to 214.
        return uint8_t(std::lround(std::clamp(source * a + destination * (1.0f - a), 0.0f, 1.0f) * 255.0f));
    };
    const uint8_t colour = channel(0.0f, 1.0f);
    const uint8_t alpha = channel(a, 1.0f);
    const std::vector<uint8_t> bytes = textureBytes(*target);
    // One sum for the whole target, so a wrong blend reports once with its expected values. Blue,
    // green and red share one expected byte because the source is black and the clear colour
    // white.
    uint64_t wrong = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
        wrong +=
            bytes[i] != colour || bytes[i + 1] != colour || bytes[i + 2] != colour || bytes[i + 3] != alpha;
    EXPECT_EQ(wrong, 0u) << "expected " << int(colour) << ", " << int(alpha);

    // The same strip through 16-bit indices draws the same bytes.
    const uint16_t order[] = {0, 1, 2, 3};
    MTL::BufferPtr indices = device->newBufferWithBytes(order, sizeof order, MTL::ResourceStorageModeShared);
    MTL::TexturePtr indexed = renderTarget(device, 64, 48);
    draw(indexed, kFullStrip, {0.0f, 0.0f, 0.0f, 0.8f}, MTL::PrimitiveType::TriangleStrip, true,
         {1.0, 1.0, 1.0, 1.0}, indices);
    EXPECT_EQ(textureBytes(*indexed), bytes);
}

TEST_F(RenderCommandEncoderTest, YPointsUpAndPixelCentresLieAtHalves)
{
    // The upper-left quarter in clip space is the first 8 columns of the first 6 rows.
    MTL::TexturePtr target = renderTarget(device, 16, 12);
    // Clip x from -1 to 0 covers pixels 0 to 8 and clip y from 1 down to 0 covers rows 0 to 6. The
    // last centre inside is at 7.5, 5.5; the next, at 8.5 or 6.5, is out. A flipped y axis would
    // fill the lower rows instead.
    const std::vector<float> quarter{-1, 1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
    draw(target, quarter, {1.0f, 0.0f, 0.0f, 1.0f}, MTL::PrimitiveType::TriangleStrip, false, {0, 0, 0, 1});
    for (uint64_t y = 0; y < 12; ++y)
        for (uint64_t x = 0; x < 16; ++x) {
            const auto* texel = static_cast<const uint8_t*>(target->texel(x, y));
            EXPECT_EQ(texel[2], x < 8 && y < 6 ? 255 : 0) << x << "," << y; // R of B, G, R, A
        }
}

// Independent coverage: a pixel centre is inside when it lies strictly inside the triangle, or on an
// edge that is a top edge (horizontal, interior below) or a left edge (interior to its right).
bool referenceCovers(const double (&p)[3][2], double cx, double cy)
{
    // Twice the signed area. Only its sign is used, to make the test below independent of the
    // winding; a triangle with no area has no such sign, so the caller sorts those out first.
    const double area = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    int covered = 0;
    for (int k = 0; k < 3; ++k) {
        const double* a = p[k];
        const double* b = p[(k + 1) % 3];
        // Side of the centre, signed so that the interior is positive whatever the winding.
        const double side = ((b[0] - a[0]) * (cy - a[1]) - (b[1] - a[1]) * (cx - a[0])) * (area > 0 ? 1 : -1);
        if (side < 0)
            return false;
        if (side == 0) {
            // Interior direction: the third vertex.
            const double* c = p[(k + 2) % 3];
            const bool horizontal = a[1] == b[1];
            // Pixel rows grow downwards, so a third vertex with the larger y means that the
            // interior is below the edge.
            const bool top = horizontal && c[1] > a[1];
            // Compares the third vertex with the edge's own x at that vertex's height. For (2.5,
            // 2.5), (20.5, 2.5), (2.5, 16.5) the vertical edge has the third vertex at 20.5 > 2.5
            // and is a left edge. The slanted one is at x = 20.5 where the third vertex is at 2.5,
            // so centres on it are out. Horizontal edges are excluded first, as they would divide
            // by zero.
            const bool left = !horizontal && c[0] > a[0] + (b[0] - a[0]) * (c[1] - a[1]) / (b[1] - a[1]);
            if (!top && !left)
                return false;
        }
        ++covered;
    }
    return covered == 3;
}

// Two checks of the same fill rule: single triangles pixel by pixel against referenceCovers(),
// then random strips whose shared edge must neither be drawn twice nor depend on the reference.
TEST_F(RenderCommandEncoderTest, CoverageAgreesWithAReferenceAndSharedEdgesAreCoveredOnce)
{
    constexpr uint64_t kW = 24, kH = 20;
    // Pixel positions (in 1/256 steps so that snapping changes nothing), several with edges through centres.
    const std::vector<std::array<double, 6>> triangles{
        {2.5, 2.5, 20.5, 2.5, 2.5, 16.5},   // edges along centre rows and columns
        {20.5, 2.5, 20.5, 16.5, 2.5, 16.5}, // the other half of that square
        {0, 0, 24, 0, 0, 20},
        {3.25, 1.75, 22.5, 10.5, 6.0, 19.0},
        {12.5, 0.5, 12.5, 19.5, 4.5, 10.5},
        {12.5, 0.5, 20.5, 10.5, 12.5, 19.5},
        {-5, -5, 30, 3.5, 10.5, 40},
        {5.5, 5.5, 9.5, 5.5, 7.5, 5.5}, // degenerate
    };
    const auto toClip = [&](double x, double y) {
        // The inverse of the viewport mapping, with y turned over: in a 24 × 20 target, pixel (12,
        // 0) becomes clip (0, 1) and (12, 20) becomes (0, -1).
        return std::array<float, 2>{float(x / kW * 2.0 - 1.0), float(1.0 - y / kH * 2.0)};
    };
    for (size_t t = 0; t < triangles.size(); ++t) {
        SCOPED_TRACE(t);
        const auto& tri = triangles[t];
        std::vector<float> vertices;
        for (int i = 0; i < 3; ++i) {
            const auto c = toClip(tri[2 * i], tri[2 * i + 1]);
            vertices.insert(vertices.end(), {c[0], c[1], 0.0f, 0.0f});
        }
        MTL::TexturePtr target = renderTarget(device, kW, kH);
        draw(target, vertices, {1, 1, 1, 1}, MTL::PrimitiveType::Triangle, false, {0, 0, 0, 0});
        // The reference works on the pixel positions themselves in double, not on the clip
        // coordinates already rounded to float.
        const double p[3][2] = {{tri[0], tri[1]}, {tri[2], tri[3]}, {tri[4], tri[5]}};
        // The two products of the cross product are equal when the corners lie on one line. Such a
        // triangle has to leave the target at its clear colour.
        const bool degenerate =
            (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) == (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
        for (uint64_t y = 0; y < kH; ++y)
            for (uint64_t x = 0; x < kW; ++x) {
                const bool expected = !degenerate && referenceCovers(p, x + 0.5, y + 0.5);
                // White on a target cleared to zero: with no blending and no partial coverage, one
                // channel is enough to tell whether the pixel was drawn.
                EXPECT_EQ(static_cast<const uint8_t*>(target->texel(x, y))[0] == 255, expected)
                    << x << "," << y;
            }
    }

    // Two triangles sharing a diagonal, drawn with additive blending: a pixel covered twice would double.
    MTL::RenderPipelineDescriptor d;
    MTL::LibraryPtr library = device->newDefaultLibrary();
    d.vertexFunction = library->newFunction("test_quad_vertex");
    d.fragmentFunction = library->newFunction("test_solid_fragment");
    d.colorAttachments[0].pixelFormat = MTL::PixelFormat::BGRA8Unorm;
    d.colorAttachments[0].blendingEnabled = true; // one + one
    d.colorAttachments[0].destinationRGBBlendFactor = d.colorAttachments[0].destinationAlphaBlendFactor =
        MTL::BlendFactor::One;
    MTL::RenderPipelineStatePtr additive = device->newRenderPipelineState(d);
    ASSERT_TRUE(additive);
    // A fixed seed, so that a failing round can be run again with the same corners.
    std::mt19937 random(7);
    // Corners may fall outside clip space, which runs from -1 to 1, so shapes cut off by the
    // target's border are tried as well.
    std::uniform_real_distribution<float> corner(-1.2f, 1.2f);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::vector<float> strip{
            corner(random), corner(random), 0, 0, corner(random), corner(random), 0, 0,
            corner(random), corner(random), 0, 0, corner(random), corner(random), 0, 0};
        MTL::TexturePtr target = renderTarget(device, kW, kH);
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->renderCommandEncoder(clearingPass(target, {0, 0, 0, 0}));
        // 0.4 × 255 = 102, so the byte counts the layers: 0 for none, 102 for one, 204 for two.
        // Two layers stay below 255, where clamping would hide the number.
        const MTL::Float4 colour{0.4f, 0.4f, 0.4f, 0.4f};
        encoder->setRenderPipelineState(additive);
        encoder->setVertexBytes(strip.data(), strip.size() * 4, 0);
        encoder->setFragmentBytes(colour.data(), 16, 0);
        encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        // When the first and last corners lie on either side of the shared edge (1, 2), the two triangles
        // do not overlap: every pixel is covered at most once. Otherwise they may overlap, but a pixel is
        // still never covered by one triangle twice.
        const auto side = [&](int v) {
            // Corners 1 and 2 of the strip, four floats each. They belong to both triangles, (0,
            // 1, 2) and (1, 2, 3).
            const float* a = &strip[4];
            const float* b = &strip[8];
            return (b[0] - a[0]) * (strip[4 * v + 1] - a[1]) - (b[1] - a[1]) * (strip[4 * v] - a[0]);
        };
        // side() has opposite signs for points on either side of the line, so a negative product
        // means that corners 0 and 3 are separated by it. A corner exactly on the line gives 0 and
        // counts as not apart, which only loosens the check.
        const bool apart = side(0) * side(3) < 0;
        const std::vector<uint8_t> bytes = textureBytes(*target);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            // A strip folded over its shared edge may show 204 where both triangles lie; more than
            // two layers is an error in either case.
            ASSERT_TRUE(bytes[i] == 0 || bytes[i] == 102 || (!apart && bytes[i] == 204)) << int(bytes[i]);
        }
    }
}

TEST_F(RenderCommandEncoderTest, SynchronousModeDrawsTheSameBytesOnOneThread)
{
    // Overlapping translucent triangles: each pixel blends them in draw order in both modes.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> corner(-1.1f, 1.1f);
    std::vector<float> triangles;
    // Three vertices for each of 40 triangles, placed at random so that many pixels get several
    // layers.
    for (int i = 0; i < 3 * 40; ++i)
        triangles.insert(triangles.end(), {corner(random), corner(random), 0.0f, 0.0f});
    std::vector<std::vector<uint8_t>> results;
    // The threaded result comes first and the synchronous one second. The switch is set on the
    // device before the command buffer is made and is left on after the loop.
    for (bool synchronous : {false, true}) {
        device->setSynchronous(synchronous);
        MTL::TexturePtr target = renderTarget(device, 300, 200);
        // At alpha 0.3 the number of layers shows in the bytes: red starts at 0, is 0.27 after one
        // layer and 0.27 + 0.7 × 0.27 = 0.459 after two. A triangle skipped or drawn twice for
        // some pixels therefore changes the result.
        auto done = draw(target, triangles, {0.9f, 0.3f, 0.1f, 0.3f}, MTL::PrimitiveType::Triangle, true,
                         {0.0, 0.2, 0.4, 1.0});
        ASSERT_EQ(done->status(), MTL::CommandBufferStatus::Completed) << done->error().description;
        results.push_back(textureBytes(*target));
    }
    EXPECT_EQ(results[0], results[1]);
}

// x, y, u, v, w per vertex: the position is (x, y, 0, 1) times w, so that the varyings need the perspective
// division. The fragment's colour comes from its varyings and its pixel position.
const bool perspectiveVertexRegistered =
    MTL::DefaultLibrary::registerVertexFunction("test_perspective_vertex", [](const MTL::VertexContext& v) {
        // Five floats a vertex, so the draw's vertex count has to be the array's size divided by
        // 5.
        const float* p = v.buffer<float>(0) + 5 * v.vertexID();
        MTL::VertexOut out;
        // The division by w gives x and y back, so the shape on screen does not depend on w. The
        // varyings do: interpolated without the perspective correction, they would come out
        // different.
        out.position = {p[0] * p[4], p[1] * p[4], 0.0f, p[4]};
        out.varyings[0] = p[2];
        out.varyings[1] = p[3];
        // Varyings the fragments never read: a run form that says so is not given them.
        out.varyings[2] = p[2] + p[3];
        out.varyings[3] = p[2] - p[3];
        return out;
    });

// Used by both forms of the gradient shader, so a difference between their pictures comes from the
// varyings or positions they are given, or from how their colours are written, not from the
// formula.
MTL::Float4 gradientColour(float u, float v, float x, float y)
{
    // The third channel is the fraction of 0.37 × x, which changes from one pixel to the next, so
    // a run shifted by one pixel is noticed. Alpha climbs from about -0.1 in the first row to
    // about 1.1 in row 299, so blending also meets alphas below 0 and above 1.
    return {u, v, x * 0.37f - std::floor(x * 0.37f), y * 0.004f - 0.1f};
}

const bool gradientRegistered = MTL::DefaultLibrary::registerFragmentFunction(
    "test_gradient_fragment",
    [](const MTL::FragmentContext& f) { return gradientColour(f.varyings()[0], f.varyings()[1], f.x(), f.y()); });
// The same colours with a run form added. The closing 2 is the number of varyings that form reads:
// it may use varying(0) and varying(1) only, though the vertex function writes four.
const bool gradientRunsRegistered = MTL::DefaultLibrary::registerFragmentFunction(
    "test_gradient_fragment_runs",
    [](const MTL::FragmentContext& f) { return gradientColour(f.varyings()[0], f.varyings()[1], f.x(), f.y()); },
    [](const MTL::FragmentRun& run, MTL::Float4* colours) {
        // A run is count() pixels of one row starting at x0(). The half added to each position is
        // the pixel centre: with x0() = 10, pixel i = 3 has x = 13.5.
        for (size_t i = 0; i < run.count(); ++i)
            colours[i] = gradientColour(run.varying(0)[i], run.varying(1)[i], float(run.x0() + int64_t(i)) + 0.5f,
                                        float(run.y()) + 0.5f);
    },
    2);

// Each combination of format and blending is drawn twice, with the per-pixel shader and with the
// one that has a run form, and the two targets must agree byte for byte. Agreement within a
// tolerance would not do, as which form draws a pixel must not be visible.
TEST_F(RenderCommandEncoderTest, AShaderWrittenForRunsDrawsWhatItsPerPixelFormDraws)
{
    // Overlapping triangles in perspective, several wider than a run, some reaching past the target; the
    // first reaches hundreds of thousands of pixels past it, beyond what a run works out in double.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> corner(-1.3f, 1.3f), texture(-0.2f, 1.2f), depth(0.5f, 2.0f);
    // Clip x = -900 on a target 700 pixels wide lies at (-900 + 1) / 2 × 700 = -314650.
    std::vector<float> triangles = {-900, -700, 0.1f, 0.05f, 1.0f, 800, -650, 0.0f, 0.1f, 1.5f,
                                    10,   900,  0.05f, 0.0f, 0.7f};
    // The last value of each vertex is its w. It stays between 0.5 and 2, so no vertex lies behind
    // the viewer and clipping there plays no part.
    for (int i = 0; i < 3 * 60; ++i)
        triangles.insert(triangles.end(), {corner(random), corner(random), texture(random), texture(random),
                                           depth(random)});
    MTL::LibraryPtr library = device->newDefaultLibrary();
    struct Blending
    {
        bool enabled;
        MTL::BlendFactor source, destination;
    };
    // An 8-bit target clamps and rounds what is written, while a 16-bit float one keeps values
    // outside 0 to 1, so differences hidden by the first can show in the second.
    for (const MTL::PixelFormat format : {MTL::PixelFormat::BGRA8Unorm, MTL::PixelFormat::RGBA16Float}) {
        // Overwriting, blending by source alpha and adding: with the last two the result depends
        // on what is already in the target.
        for (const Blending blending : {Blending{false, MTL::BlendFactor::One, MTL::BlendFactor::Zero},
                                        Blending{true, MTL::BlendFactor::SourceAlpha,
                                                 MTL::BlendFactor::OneMinusSourceAlpha},
                                        Blending{true, MTL::BlendFactor::One, MTL::BlendFactor::One}}) {
            SCOPED_TRACE(testing::Message() << uint64_t(format) << " blending " << blending.enabled << " "
                                            << int(blending.source) << "/" << int(blending.destination));
            std::vector<std::vector<uint8_t>> results;
            // The per-pixel form is drawn first and serves as the reference in results[0].
            for (const char* fragment : {"test_gradient_fragment", "test_gradient_fragment_runs"}) {
                MTL::RenderPipelineDescriptor d;
                d.vertexFunction = library->newFunction("test_perspective_vertex");
                d.fragmentFunction = library->newFunction(fragment);
                auto& a = d.colorAttachments[0];
                a.pixelFormat = format;
                a.blendingEnabled = blending.enabled;
                a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = blending.source;
                a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = blending.destination;
                MTL::RenderPipelineStatePtr pipeline = device->newRenderPipelineState(d);
                ASSERT_TRUE(pipeline);
                MTL::TexturePtr target = renderTarget(device, 700, 300, format);
                MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
                auto encoder = commandBuffer->renderCommandEncoder(clearingPass(target, {0.1, 0.5, 0.9, 0.6}));
                encoder->setRenderPipelineState(pipeline);
                encoder->setVertexBytes(triangles.data(), triangles.size() * 4, 0);
                // 15 floats of the large triangle and 900 random ones make 915 / 5 = 183 vertices,
                // or 61 triangles.
                encoder->drawPrimitives(MTL::PrimitiveType::Triangle, 0, triangles.size() / 5);
                encoder->endEncoding();
                commandBuffer->commit();
                commandBuffer->waitUntilCompleted();
                ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed);
                results.push_back(textureBytes(*target));
            }
            EXPECT_EQ(results[0], results[1]);
            // The gradient was drawn, not only the clear colour.
            EXPECT_GT(std::set<uint8_t>(results[0].begin(), results[0].end()).size(), 100u);
        }
    }
}

// Colours opaque grey 0.2; the texel form, where the target is BGRA8, writes 0x66 instead, so that a test
// sees which form drew.
const bool texelRunsRegistered = MTL::DefaultLibrary::registerFragmentFunction(
    "test_texel_run_fragment",
    [](const MTL::FragmentContext&) {
        // The colour must be opaque: with alpha 1, blending by source alpha leaves nothing of the
        // destination, which is what lets finished texels stand in for colours.
        return MTL::Float4{0.2f, 0.2f, 0.2f, 1.0f};
    },
    [](const MTL::FragmentRun& run, MTL::Float4* colours) {
        std::fill_n(colours, run.count(), MTL::Float4{0.2f, 0.2f, 0.2f, 1.0f});
    },
    0,
    [](const MTL::FragmentRun& run, const MTL::PixelFormatInfo& target, void* texels) {
        // Returning false declines the target, and the colours of the run form are used instead.
        // It has to be decided before anything is written to texels.
        if (!(target.bgra && target.bytesPerPixel == 4))
            return false;
        // Four bytes a texel. 0x66 is 102, or 0.4, against 51 for the grey of the other forms, so
        // one texel read back tells them apart.
        std::memset(texels, 0x66, 4 * run.count());
        return true;
    });

TEST_F(RenderCommandEncoderTest, ATexelFormDrawsOnlyWhereOpaqueColoursWouldBeWrittenAsTheyAre)
{
    // Registration runs before the tests and its result would otherwise go unseen; without the
    // shader the draws below would mean nothing.
    ASSERT_TRUE(texelRunsRegistered);
    // Without a run form a texel form has nothing to stand beside.
    EXPECT_FALSE(MTL::DefaultLibrary::registerFragmentFunction(
        "test_texel_form_alone", [](const MTL::FragmentContext&) { return MTL::Float4{}; }, {}, 0,
        [](const MTL::FragmentRun&, const MTL::PixelFormatInfo&, void*) { return true; }));
    MTL::LibraryPtr library = device->newDefaultLibrary();
    struct Case
    {
        const char* what;
        MTL::PixelFormat format;
        bool blending;
        MTL::BlendFactor source, destination;
        bool texels; // the texel form draws
    };
    // "over" allows texels because source alpha 1 makes the factors 1 and 0, the same as no
    // blending. "added" needs the destination, so finished texels cannot replace it. In "declined"
    // the texels are 4 bytes wide but not in BGRA order, so the shader itself says no.
    const Case cases[] = {
        {"no blending", MTL::PixelFormat::BGRA8Unorm, false, MTL::BlendFactor::One, MTL::BlendFactor::Zero,
         true},
        {"over", MTL::PixelFormat::BGRA8Unorm, true, MTL::BlendFactor::SourceAlpha,
         MTL::BlendFactor::OneMinusSourceAlpha, true},
        {"added", MTL::PixelFormat::BGRA8Unorm, true, MTL::BlendFactor::One, MTL::BlendFactor::One, false},
        {"over a float target", MTL::PixelFormat::RGBA16Float, true, MTL::BlendFactor::SourceAlpha,
         MTL::BlendFactor::OneMinusSourceAlpha, false},
        {"declined", MTL::PixelFormat::RGBA8Unorm, false, MTL::BlendFactor::One, MTL::BlendFactor::Zero,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MTL::RenderPipelineDescriptor d;
        d.vertexFunction = library->newFunction("test_quad_vertex");
        d.fragmentFunction = library->newFunction("test_texel_run_fragment");
        auto& a = d.colorAttachments[0];
        a.pixelFormat = c.format;
        a.blendingEnabled = c.blending;
        a.sourceRGBBlendFactor = a.sourceAlphaBlendFactor = c.source;
        a.destinationRGBBlendFactor = a.destinationAlphaBlendFactor = c.destination;
        MTL::RenderPipelineStatePtr pipeline = device->newRenderPipelineState(d);
        ASSERT_TRUE(pipeline);
        MTL::TexturePtr target = renderTarget(device, 37, 11, c.format);
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->renderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBytes(kFullStrip.data(), kFullStrip.size() * 4, 0);
        encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
        encoder->endEncoding();
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        // Grey 0.2 with additive blending over black is still 0.2: 51 in 8 bits.
        const MTL::Float4 got = target->read(20, 5);
        const float want = c.texels ? 0x66 / 255.0f : 0.2f;
        // Alpha is left out, since it does not hold the grey: the texel form sets it to 0x66 and
        // the colour forms to 1. The tolerance is below one 8-bit step, 1/255, but lets through
        // the half nearest to 0.2, which is about 0.00005 off.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[size_t(i)], want, 1e-3f) << "channel " << i;
    }
}

// The first part changes one field of the same descriptor at a time, so each refusal has a single
// cause, and ends with a valid one to show that nothing else was wrong. The second part tries the
// length limit of setVertexBytes from both sides.
TEST_F(RenderCommandEncoderTest, MissingFunctionsGiveNoStateAndOversizedBytesAreRefused)
{
    MTL::LibraryPtr library = device->newDefaultLibrary();
    MTL::RenderPipelineDescriptor d;
    d.colorAttachments[0].pixelFormat = MTL::PixelFormat::BGRA8Unorm;
    d.vertexFunction = library->newFunction("test_quad_vertex");
    d.fragmentFunction = library->newFunction("no_such_fragment");
    MTL::Error error;
    // A null state is how failure is reported; the error argument only adds the reason.
    EXPECT_EQ(device->newRenderPipelineState(d, &error), nullptr);
    EXPECT_NE(error.code, 0);
    d.fragmentFunction =
        library->newFunction("test_quad_vertex"); // a vertex function in the fragment's place
    EXPECT_EQ(device->newRenderPipelineState(d, &error), nullptr);
    d.fragmentFunction = library->newFunction("test_solid_fragment");
    d.colorAttachments[0].pixelFormat = MTL::PixelFormat::Invalid;
    EXPECT_EQ(device->newRenderPipelineState(d, &error), nullptr);
    d.colorAttachments[0].pixelFormat = MTL::PixelFormat::BGRA8Unorm;
    EXPECT_NE(device->newRenderPipelineState(d, &error), nullptr);
    // The error still held the last failure, so a success has to reset it.
    EXPECT_EQ(error.code, 0);

    // 4096 bytes is the largest length accepted, and one more is refused.
    for (uint64_t length : {uint64_t(4096), uint64_t(4097)}) {
        SCOPED_TRACE(length);
        // The extra element covers the division's remainder: 4097 / 4 + 1 = 1025 floats, or 4100
        // bytes, so the 4097 bytes named in the call do exist.
        std::vector<float> big(length / 4 + 1, 0.0f);
        // Only the four vertices at the front are drawn; the zeros behind them are there for the
        // length.
        std::memcpy(big.data(), kFullStrip.data(), kFullStrip.size() * 4);
        MTL::TexturePtr target = renderTarget(device, 8, 8);
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        auto encoder = commandBuffer->renderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
        encoder->setRenderPipelineState(renderPipeline(device, "test_solid_fragment", false));
        encoder->setVertexBytes(big.data(), length, 0);
        const MTL::Float4 white{1, 1, 1, 1};
        encoder->setFragmentBytes(white.data(), 16, 0);
        encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
        commandBuffer->commit();
        commandBuffer->waitUntilCompleted();
        // The refused call returns nothing to check. The refusal is seen in the command buffer's
        // status, once it has been committed and has finished.
        EXPECT_EQ(commandBuffer->status(),
                  length <= 4096 ? MTL::CommandBufferStatus::Completed : MTL::CommandBufferStatus::Error);
    }
}

TEST_F(RenderCommandEncoderTest, PipelineFormatMustMatchTheAttachment)
{
    auto d = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::RGBA32Float, 4, 4);
    MTL::TexturePtr floatTarget = device->newTexture(d);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->renderCommandEncoder(clearingPass(floatTarget, {0, 0, 0, 1}));
    // The pipeline is made without being told of the RGBA32Float target. Both are valid alone, so
    // the mismatch can only be found once pipeline and pass meet in the encoder.
    encoder->setRenderPipelineState(renderPipeline(device, "test_solid_fragment", false));
    encoder->setVertexBytes(kFullStrip.data(), kFullStrip.size() * 4, 0);
    encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Error);
    // Ties the test to the wording of the message: a new text has to keep "pixel format" in it.
    EXPECT_NE(commandBuffer->error().description.find("pixel format"), std::string::npos);
}

TEST_F(RenderCommandEncoderTest, TextureOverANoCopyHostImageShowsTheHostBytes)
{
    constexpr uint64_t kW = 20, kH = 10;
    // 20 × 10 × 4 = 800 bytes of image behind 3 bytes that are not part of it. The vector keeps
    // owning the memory, so it has to outlive the buffer and the texture made over it, and must
    // not be resized meanwhile.
    std::vector<uint8_t> host(kW * kH * 4 + 3);
    // Neighbouring bytes differ by 13 and a row further down by 80 × 13 mod 256 = 16, so an image
    // shifted by a byte, a texel or a row does not match.
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = uint8_t(i * 13 + 1);
    // An odd start, as a host frame may have.
    MTL::BufferPtr wrapped = device->newBufferWithBytesNoCopy(host.data() + 3, kW * kH * 4, 0, {});
    ASSERT_TRUE(wrapped);
    auto d = MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, kW, kH);
    // Offset 0 counts from the start of the wrapped memory, which is host byte 3, and rows follow
    // each other without padding, 80 bytes apart.
    MTL::TexturePtr image = wrapped->newTexture(d, 0, kW * 4);
    ASSERT_TRUE(image);
    // Equal addresses, not just equal contents, show that nothing was copied.
    EXPECT_EQ(image->texel(0, 0), host.data() + 3);
    EXPECT_EQ(image->buffer(), wrapped);
    EXPECT_EQ(image->bytesPerRow(), kW * 4);
    EXPECT_EQ(image->resourceOptions(), 0u);

    MTL::TexturePtr target = renderTarget(device, kW, kH);
    MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
    auto encoder = commandBuffer->renderCommandEncoder(clearingPass(target, {0, 0, 0, 1}));
    encoder->setRenderPipelineState(renderPipeline(device, "test_texture_fragment", false));
    encoder->setVertexBytes(kFullStrip.data(), kFullStrip.size() * 4, 0);
    encoder->setFragmentTexture(image, 0);
    encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    ASSERT_EQ(commandBuffer->status(), MTL::CommandBufferStatus::Completed)
        << commandBuffer->error().description;
    // The strip fills a target of the image's own size, so each pixel shows one texel and the
    // bytes come through unchanged. The 3 bytes in front are skipped.
    EXPECT_EQ(textureBytes(*target), std::vector<uint8_t>(host.begin() + 3, host.end()));

    // Rows that do not fit the buffer, or are shorter than a row of texels, give no texture.
    EXPECT_EQ(wrapped->newTexture(d, 4, kW * 4), nullptr);
    // A row of 20 texels needs 80 bytes, and 79 would make rows overlap.
    EXPECT_EQ(wrapped->newTexture(d, 0, kW * 4 - 1), nullptr);
    // The largest offset there is: added to the image's 800 bytes in 64 bits it wraps round to
    // 799, which a plain comparison of the sum with the buffer's length would accept.
    EXPECT_EQ(wrapped->newTexture(d, ~0ull, kW * 4), nullptr);
    // Ten texels take 40 bytes of each 80-byte row, and the last row ends at 9 × 80 + 40 = 760,
    // within the 800.
    EXPECT_NE(
        wrapped->newTexture(MTL::TextureDescriptor::texture2DDescriptor(MTL::PixelFormat::BGRA8Unorm, 10, 10),
                            0, kW * 4),
        nullptr); // a narrower picture with the frame's row pitch
}

TEST_F(RenderCommandEncoderTest, CompletedHandlersRunInCommitOrderAfterCompletion)
{
    // Guards order and seen, which the handlers fill while this thread may already be waiting.
    std::mutex mutex;
    std::condition_variable allRan;
    std::vector<int> order;
    std::vector<MTL::CommandBufferStatus> seen;
    constexpr int kBuffers = 12;
    for (int i = 0; i < kBuffers; ++i) {
        MTL::CommandBufferPtr commandBuffer = queue->commandBuffer();
        // i is captured by value because the loop goes on before the handler runs. The rest is
        // captured by reference, so the test may not return until the handlers have finished with
        // it.
        commandBuffer->addCompletedHandler([&, i](MTL::CommandBuffer& done) {
            std::lock_guard lock(mutex);
            order.push_back(i);
            seen.push_back(done.status());
            allRan.notify_all();
        });
        if (i % 3 == 0) { // some carry work, one fails
            // Four bytes long: buffers 0, 3 and 9 fill just that, while buffer 6 asks for 8 and
            // fails by running past the end.
            MTL::BufferPtr small = device->newBuffer(4, MTL::ResourceStorageModeShared);
            commandBuffer->blitCommandEncoder()->fillBuffer(small, {0, i == 6 ? 8u : 4u}, 1);
        }
        commandBuffer->commit();
        commandBuffer->addCompletedHandler([](MTL::CommandBuffer&) { FAIL() << "added after commit"; });
    }
    std::unique_lock lock(mutex);
    // The condition is checked under the lock before sleeping, so handlers that ran before this
    // point are not missed.
    allRan.wait(lock, [&] { return order.size() == kBuffers; });
    for (int i = 0; i < kBuffers; ++i) {
        EXPECT_EQ(order[i], i);
        // The status is already final when the handler sees it. A failed buffer still gets its
        // handler, in its turn, and those committed after it complete as usual.
        EXPECT_EQ(seen[i], i == 6 ? MTL::CommandBufferStatus::Error : MTL::CommandBufferStatus::Completed);
    }
}

} // namespace
