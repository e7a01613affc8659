#pragma once

#include <cstdint>

class QuadBuffer;

namespace SCENE {

class VideoQuadMetal;
class VideoQuad;
class Camera;
class DelayIndicator;
class ScreenText;
class StatGraph;
class ViewFramingContext;
class PixelMaskingContext;

// One visit per actor kind, so that all the drawing code of one backend lives in one class.
class ISceneVisitor
{
public:
    virtual ~ISceneVisitor() = default;
    virtual void visit(VideoQuadMetal*) = 0;
    virtual void visit(VideoQuad*) = 0;
    virtual void visit(Camera*) = 0;
    virtual void visit(DelayIndicator*) = 0;
    virtual void visit(ScreenText*) = 0;
    virtual void visit(StatGraph*) = 0;
    virtual void visit(ViewFramingContext*) = 0;
    virtual void visit(PixelMaskingContext*) = 0;
    virtual void visit(QuadBuffer*) = 0;
};

class IRenderer : public ISceneVisitor
{
public:
    // 16 floats, row by row, valid for the pass.
    virtual float const* projectionMatrix() const = 0;
};

class BaseRendererImpl : public IRenderer
{
public:
    BaseRendererImpl(float const* projection, uint64_t pacedFrameInterval, uint64_t lastFrameDuration)
        : m_projection(projection), m_pacedFrameInterval(pacedFrameInterval),
          m_lastFrameDuration(lastFrameDuration)
    {
    }
    float const* projectionMatrix() const override { return m_projection; }

protected:
    float const* m_projection;
    uint64_t m_pacedFrameInterval;
    uint64_t m_lastFrameDuration;
};

} // namespace SCENE
