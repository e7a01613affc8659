/*
 * Visits scene actors and frees the OpenGL objects recorded for them, doing nothing for cameras
 * and Metal quads.
 */
#pragma once

#include "viewer/render/ISceneVisitor.h"
#include "viewer/render/SceneTypes.h"

#include <boost/shared_ptr.hpp>

namespace SCENE {

class SceneUtil;

// Deletes what OpenGLResourcesVisitor made.
class OpenGLReleaseResourcesVisitor : public ISceneVisitor
{
public:
    OpenGLReleaseResourcesVisitor(boost::shared_ptr<SceneUtil> sceneUtil, GraphicsCardInfo& info);

    void visit(VideoQuadMetal*) override {}
    void visit(VideoQuad* quad) override;
    void visit(Camera*) override {}
    void visit(DelayIndicator* indicator) override;
    void visit(ScreenText* text) override;
    void visit(StatGraph* graph) override;
    void visit(ViewFramingContext* framing) override;
    void visit(PixelMaskingContext* masking) override;
    void visit(QuadBuffer* buffer) override;

private:
    // The pointer serves purely as a lookup key, so it must be the address the objects were
    // recorded under.
    void deleteObjects(void const* owner);

    boost::shared_ptr<SceneUtil> m_sceneUtil;
    // Held by reference: the caller's object must outlive this visitor.
    GraphicsCardInfo& m_info;
};

} // namespace SCENE
