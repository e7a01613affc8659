#pragma once

#include "viewer/render/ISceneVisitor.h"
#include "viewer/render/SceneTypes.h"

#include <boost/shared_ptr.hpp>

namespace SCENE {

class SceneUtil;

// Makes the buffers, textures and shader programs of each actor kind, with the context current.
class OpenGLResourcesVisitor : public ISceneVisitor
{
public:
    OpenGLResourcesVisitor(boost::shared_ptr<SceneUtil> sceneUtil, GraphicsCardInfo& info);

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
    boost::shared_ptr<SceneUtil> m_sceneUtil;
    GraphicsCardInfo& m_info;
};

} // namespace SCENE
