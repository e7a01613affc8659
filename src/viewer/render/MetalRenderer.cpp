/*
 * Draws the scene's actors through Metal and builds the pipelines this drawing needs.
 * MetalResourcesVisitor stores each pipeline in the AAPLRenderer under a label and MetalRenderer
 * looks it up there by the same label, so the resource visit has to come first or the actor is
 * skipped. A drawing visit gets its encoder from begin(), binds vertices at index 0 and a
 * column-order matrix at index 1, then issues triangle strips.
 */
#include "viewer/render/MetalRenderer.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/FramingGrips.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/SceneShaders.h"
#include "viewer/render/VideoQuadMetal.h"
#include "viewer/render/ViewFramingContext.h"

#include "platform/metal/SystemLog.h"

namespace SCENE {

namespace {

// The keys under which makePipeline() stores a pipeline and begin() finds it, so both sides must
// use the same constant.
constexpr char const* VideoQuadPipeline = "VideoQuadPipeline";
constexpr char const* DelayIndicatorPipeline = "DelayIndicatorPipeline";
constexpr char const* FramingPipeline = "ViewFramingContextPipeline";
constexpr char const* PixelMaskingPipeline = "PixelMaskingContextPipeline";

MetalVertex metalVertex(float x, float y, float z, float u, float v, Float4 attribute)
{
    return {{x, y, z, 0}, {u, v, 0, 0}, {attribute[0], attribute[1], attribute[2], attribute[3]}};
}

// Index 1 leaves fragment buffer 0 free for the pixel data that some visits bind there.
template <class T> void setFragmentBlock(MTL::RenderCommandEncoder& encoder, T const& block)
{
    static_assert(sizeof(T) == 16);
    encoder.setFragmentBytes(&block, sizeof block, 1);
}

} // namespace

void transposeMatrix(float const* rows, float* columns)
{
    // The value in rows[3], for example, lands in columns[12]. The arrays must not overlap: in
    // place, writing columns[4] would destroy rows[4] before it is read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            columns[4 * c + r] = rows[4 * r + c];
}

MetalRenderer::MetalRenderer(std::shared_ptr<AAPLRenderer> renderer, CA::MetalLayerPtr layer,
                             float const* matrix, unsigned long pacedFrameInterval,
                             unsigned long lastFrameDuration)
    : BaseRendererImpl(matrix, pacedFrameInterval, lastFrameDuration), m_renderer(std::move(renderer)),
      m_layer(std::move(layer))
{
    transposeMatrix(matrix, m_metalMatrix);
}

// The pointer is borrowed from the renderer, so callers must not keep it. On null they skip their
// drawing.
MTL::RenderCommandEncoder* MetalRenderer::begin(char const* label)
{
    MTL::RenderCommandEncoderPtr const& encoder = m_renderer->getRenderEncoder();
    MTL::RenderPipelineStatePtr const state = m_renderer->getPipelineState(label);
    if (!encoder || !state)
        return nullptr;
    encoder->setRenderPipelineState(state);
    return encoder.get();
}

void MetalRenderer::visit(VideoQuadMetal* quad)
{
    VideoQuadMetal::Picture const& picture = quad->picture();
    // The width test also guards the division below.
    if (!picture.texture || !picture.hasMetalImage || picture.width <= 0.0f)
        return;
    MTL::RenderCommandEncoder* encoder = begin(VideoQuadPipeline);
    if (!encoder)
        return;
    // The quad is one unit wide and centred on the origin, and its height follows the picture:
    // 1920 by 1080 gives hh = 0.28125.
    float const hh = picture.height / picture.width * 0.5f;
    MetalVertex const strip[4] = {
        metalVertex(-0.5f, hh, 0, 0, 0, {0, 0, 0, 0}), metalVertex(0.5f, hh, 0, 1, 0, {1, 0, 0, 0}),
        metalVertex(-0.5f, -hh, 0, 0, 1, {0, 1, 0, 0}), metalVertex(0.5f, -hh, 0, 1, 1, {0, 0, 1, 0})};
    // The bytes are copied during the call, so the local array may go out of scope before the GPU
    // runs.
    encoder->setVertexBytes(strip, sizeof strip, 0);
    encoder->setVertexBytes(m_metalMatrix, sizeof m_metalMatrix, 1);
    setFragmentBlock(*encoder,
                     ImageBlock{picture.width, picture.height, picture.pixelType, quad->getChannelMode()});
    encoder->setFragmentTexture(picture.texture, 0);
    encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
    // The deleter frees nothing itself, but its capture holds a copy of owner. The picture
    // therefore stays alive for as long as the command buffer keeps this pointer, even if the
    // actor moves on to another picture.
    if (picture.owner)
        m_renderer->getCommandBuffer()->retain(
            std::shared_ptr<void const>(picture.owner.get(), [owner = picture.owner](void const*) {}));
}

void MetalRenderer::visit(DelayIndicator* indicator)
{
    MTL::RenderCommandEncoder* encoder = begin(DelayIndicatorPipeline);
    if (!encoder || !indicator->pixelBuffer())
        return;
    MetalVertex strip[4];
    for (int i = 0; i < 4; ++i) {
        Vertex const& v = indicator->vertices()[size_t(i)];
        strip[i] = metalVertex(v.x, v.y, v.z, v.v, v.u, {v.nx, v.ny, v.nz, 1});
    }
    // The indicator brings its own projection, so the pass's matrix is not used here.
    float matrix[16];
    transposeMatrix(indicator->projectionMatrix(), matrix);
    encoder->setVertexBytes(strip, sizeof strip, 0);
    encoder->setVertexBytes(matrix, sizeof matrix, 1);
    int32_t const block[4] = {indicator->tileWidth(), indicator->tileHeight(), indicator->tilesPerRow(),
                              indicator->currentTile()};
    encoder->setFragmentBytes(block, sizeof block, 1);
    encoder->setFragmentBuffer(indicator->pixelBuffer(), 0, 0);
    encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 4);
}

void MetalRenderer::drawRectangle(MTL::RenderCommandEncoder& encoder, Float3 c0, Float3 c1, Float3 c2,
                                  Float3 c3, float lineWidth, Float4 colour)
{
    float const d = lineWidth / 2.0f;
    auto const at = [&](Float3 const& c, float dx, float dy) {
        return metalVertex(c[0] + dx, c[1] + dy, c[2], 0, 0, colour);
    };
    // Four bands of four vertices, one per edge, need only 13 because neighbours share a vertex:
    // the strips start at 0, 3, 6 and 9, and vertex 3 ends the c0-c1 band and begins the c1-c2
    // band. The offsets run along x and y, so an axis-aligned edge with lineWidth 0.001 gets
    // 0.0005 on either side.
    MetalVertex const v[13] = {at(c0, -d, -d), at(c1, d, -d), at(c0, -d, d), at(c1, d, d),   at(c2, d, d),
                               at(c1, -d, d),  at(c2, -d, d), at(c3, -d, d), at(c2, -d, -d), at(c3, -d, -d),
                               at(c0, -d, d),  at(c3, d, -d), at(c0, d, d)};
    encoder.setVertexBytes(v, sizeof v, 0);
    for (uint64_t start : {0, 3, 6, 9})
        encoder.drawPrimitives(MTL::PrimitiveType::TriangleStrip, start, 4);
}

// A negative w or h extends the grip towards lower x or y from the same starting corner.
void MetalRenderer::drawGrip(MTL::RenderCommandEncoder& encoder, float x, float y, float z, float w, float h,
                             Float4 colour)
{
    drawRectangle(encoder, {x, y, z}, {x + w, y, z}, {x + w, y + h, z}, {x, y + h, z}, 0.001f, colour);
}

void MetalRenderer::visit(ViewFramingContext* framing)
{
    MTL::RenderCommandEncoder* encoder = begin(FramingPipeline);
    if (!encoder)
        return;
    ViewFramingContext::Settings const& s = framing->settings();
    // This stays bound for the whole visit, since drawRectangle() replaces only index 0.
    encoder->setVertexBytes(m_metalMatrix, sizeof m_metalMatrix, 1);
    Float4 const colour{s.r, s.g, s.b, 1.0f};
    auto const at = [](ViewFramingContext::Corner const& c) { return Float3{c.x, c.y, c.z}; };
    Float3 const c0 = at(s.corners[0]), c1 = at(s.corners[1]), c2 = at(s.corners[2]), c3 = at(s.corners[3]);
    // Widths are in the video quad's units, where the picture is 1 wide, so 0.001 covers about two
    // pixels of a 1920-pixel picture.
    drawRectangle(*encoder, c0, c1, c2, c3, 0.001f, colour);
    for (FramingGrip const& grip : framingGrips(s))
        drawRectangle(*encoder, at(grip.corners[0]), at(grip.corners[1]), at(grip.corners[2]),
                      at(grip.corners[3]), 0.001f, colour);

    float const z = FramingOverlayDepth;
    Float4 const dark{0, 0, 0, 0.8f};
    auto const ring = [&](float x, float y) { return metalVertex(x, y, z, 0, 0, dark); };
    // Outer and crop corners alternate, which gives two triangles per side and leaves the crop
    // itself uncovered. The last two vertices repeat the first two to close the ring: 10 vertices
    // make 8 triangles.
    MetalVertex const strip[10] = {ring(s.left, s.top),  ring(c0[0], c0[1]),      ring(s.left, s.bottom),
                                   ring(c3[0], c3[1]),   ring(s.right, s.bottom), ring(c2[0], c2[1]),
                                   ring(s.right, s.top), ring(c1[0], c1[1]),      ring(s.left, s.top),
                                   ring(c0[0], c0[1])};
    encoder->setVertexBytes(strip, sizeof strip, 0);
    encoder->drawPrimitives(MTL::PrimitiveType::TriangleStrip, 0, 10);
}

void MetalRenderer::visit(PixelMaskingContext* masking)
{
    if (!masking->imageBuffer())
        return;
    MTL::RenderCommandEncoder* encoder = begin(PixelMaskingPipeline);
    if (!encoder)
        return;
    auto const& q = masking->vertices();
    MetalVertex v[4];
    for (size_t i = 0; i < 4; ++i)
        v[i] = metalVertex(q[i].x, q[i].y, q[i].z, q[i].u, q[i].v, {0, 0, 0, 0});
    float matrix[16];
    transposeMatrix(masking->projectionMatrix(), matrix);
    encoder->setVertexBytes(v, sizeof v, 0);
    encoder->setVertexBytes(matrix, sizeof matrix, 1);
    setFragmentBlock(*encoder, ImageBlock{masking->imageWidth(), masking->imageHeight(), masking->pixelType(),
                                          masking->displayChannelMode()});
    encoder->setFragmentBuffer(masking->imageBuffer(), 0, 0);
    // The vertices go around the rectangle, while a strip needs them in zigzag order. These
    // indices give the triangles 0, 1, 3 and 1, 3, 2, which together fill it.
    uint16_t const order[4] = {0, 1, 3, 2};
    MTL::BufferPtr const indices =
        m_renderer->getDevice()->newBufferWithBytes(order, sizeof order, MTL::ResourceStorageModeShared);
    encoder->drawIndexedPrimitives(MTL::PrimitiveType::TriangleStrip, 4, MTL::IndexType::UInt16, indices, 0);

    // The outline borrows the framing pipeline, which the resource visit of ViewFramingContext
    // makes; without it the mask is drawn alone. The masking matrix is still bound at index 1, so
    // the width of 2 is in that projection's units.
    if (MTL::RenderCommandEncoder* outline = begin(FramingPipeline)) {
        auto const corner = [&](size_t i) { return Float3{q[i].x, q[i].y, q[i].z}; };
        drawRectangle(*outline, corner(0), corner(1), corner(2), corner(3), 2.0f, {1, 1, 1, 1});
    }
}

void MetalResourcesVisitor::makePipeline(char const* label, char const* vertexFunction,
                                         char const* fragmentFunction)
{
    if (m_renderer->getPipelineState(label))
        return;
    MTL::RenderPipelineDescriptor descriptor;
    descriptor.label = label;
    descriptor.vertexFunction = m_renderer->getFunction(vertexFunction);
    // A function that cannot be found leaves the label without a pipeline. begin() then returns
    // null for it, and the next resource visit tries again.
    if (!descriptor.vertexFunction) {
        MTL::systemLog(">> ERROR: Couldn't load vertex function from default library");
        return;
    }
    descriptor.fragmentFunction = m_renderer->getFunction(fragmentFunction);
    if (!descriptor.fragmentFunction) {
        MTL::systemLog(" ERROR: Couldn't load fragment function from default library");
        return;
    }
    m_renderer->addPipelineStateWithDescriptor(std::move(descriptor));
}

void MetalResourcesVisitor::visit(VideoQuadMetal*)
{
    makePipeline(VideoQuadPipeline, "videoQuad_vertexShader", "videoQuad_fragmentShader");
}

void MetalResourcesVisitor::visit(DelayIndicator*)
{
    makePipeline(DelayIndicatorPipeline, "tileTexture_vertexShader", "tileTexture_fragmentShader");
}

void MetalResourcesVisitor::visit(ViewFramingContext*)
{
    makePipeline(FramingPipeline, "simple_vertexShader", "simple_fragmentShader");
}

void MetalResourcesVisitor::visit(PixelMaskingContext*)
{
    makePipeline(PixelMaskingPipeline, "pixelMask_vertexShader", "pixelMask_fragmentShader");
}

} // namespace SCENE
