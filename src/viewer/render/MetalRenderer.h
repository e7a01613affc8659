#pragma once

#include "viewer/render/AAPLRenderer.h"
#include "viewer/render/ISceneVisitor.h"

#include <array>
#include <memory>

namespace SCENE {

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;

// The renderer of one pass: draws the video quad, the delay indicator, the framing overlay and the
// pixel-masking overlay; the text and graphs are not drawn on Metal.
class MetalRenderer : public BaseRendererImpl
{
public:
    MetalRenderer(std::shared_ptr<AAPLRenderer> renderer, CA::MetalLayerPtr layer, float const* matrix,
                  unsigned long pacedFrameInterval, unsigned long lastFrameDuration);

    void visit(VideoQuadMetal* quad) override;
    void visit(VideoQuad*) override {}
    void visit(Camera*) override {}
    void visit(DelayIndicator* indicator) override;
    void visit(ScreenText*) override {}
    void visit(StatGraph*) override {}
    void visit(ViewFramingContext* framing) override;
    void visit(PixelMaskingContext* masking) override;
    void visit(QuadBuffer*) override {}

    // Corners in order around the rectangle; one band of lineWidth along each edge.
    static void drawRectangle(MTL::RenderCommandEncoder& encoder, Float3 c0, Float3 c1, Float3 c2, Float3 c3,
                              float lineWidth, Float4 colour);
    static void drawGrip(MTL::RenderCommandEncoder& encoder, float x, float y, float z, float w, float h,
                         Float4 colour);

private:
    // The encoder with the label's pipeline set, or null when the pass cannot draw it.
    MTL::RenderCommandEncoder* begin(char const* label);

    std::shared_ptr<AAPLRenderer> m_renderer;
    CA::MetalLayerPtr m_layer;
    float m_metalMatrix[16];
};

// Makes the pipeline state each actor kind needs, once.
class MetalResourcesVisitor : public ISceneVisitor
{
public:
    explicit MetalResourcesVisitor(std::shared_ptr<AAPLRenderer> renderer) : m_renderer(std::move(renderer))
    {
    }

    void visit(VideoQuadMetal* quad) override;
    void visit(VideoQuad*) override {}
    void visit(Camera*) override {}
    void visit(DelayIndicator*) override;
    void visit(ScreenText*) override {}
    void visit(StatGraph*) override {}
    void visit(ViewFramingContext*) override;
    void visit(PixelMaskingContext*) override;
    void visit(QuadBuffer*) override {}

private:
    void makePipeline(char const* label, char const* vertexFunction, char const* fragmentFunction);

    std::shared_ptr<AAPLRenderer> m_renderer;
};

// Row-by-row matrices become Metal's column-by-column order.
void transposeMatrix(float const* rows, float* columns);

} // namespace SCENE
