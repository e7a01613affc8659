#pragma once

#include "viewer/render/ISceneVisitor.h"

class QOpenGLFunctions_2_0;

namespace SCENE {

class SceneUtil;
class Shader;

// Draws every actor kind with the calling thread's OpenGL context; the video quad draws itself.
class OpenGLRenderer : public BaseRendererImpl
{
public:
    OpenGLRenderer(SceneUtil* sceneUtil, float* matrix, unsigned long pacedFrameInterval,
                   unsigned long lastFrameDuration);

    void visit(VideoQuadMetal*) override {}
    void visit(VideoQuad*) override {}
    void visit(Camera*) override {}
    void visit(DelayIndicator* indicator) override;
    void visit(ScreenText* text) override;
    void visit(StatGraph* graph) override;
    void visit(ViewFramingContext* framing) override;
    void visit(PixelMaskingContext* masking) override;
    void visit(QuadBuffer* buffer) override;

    // Uploads a changed quad buffer and binds its buffers for drawing.
    void bind(QuadBuffer* buffer);
    void unbind(QuadBuffer* buffer);

    // The vertex layout of SCENE::Vertex: position at 0, texture coordinate at 12, stride 32.
    static void enableVertexAttributes(QOpenGLFunctions_2_0* gl, Shader& shader);
    static void disableVertexAttributes(QOpenGLFunctions_2_0* gl, Shader& shader);

private:
    SceneUtil* m_sceneUtil;
    QOpenGLFunctions_2_0* m_gl;
};

} // namespace SCENE
