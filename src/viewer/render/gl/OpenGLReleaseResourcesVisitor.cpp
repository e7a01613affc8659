/*
 * Frees the OpenGL buffers and texture that the SceneUtil has on record for a visited actor,
 * looked up by the actor's address. The visits funnel into deleteObjects, apart from that of the
 * video quad, which tears down its own resources. The GL context that owns the names must be
 * current.
 */
#include "viewer/render/gl/OpenGLReleaseResourcesVisitor.h"

#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/VideoQuad.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/QuadBuffer.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"
#include "viewer/render/ViewFramingContext.h"

#include <QOpenGLFunctions_2_0>

namespace SCENE {

OpenGLReleaseResourcesVisitor::OpenGLReleaseResourcesVisitor(boost::shared_ptr<SceneUtil> sceneUtil,
                                                             GraphicsCardInfo& info)
    : m_sceneUtil(std::move(sceneUtil)), m_info(info)
{
}

// Without GL functions it returns before touching the record, so the names stay on file instead of
// being lost undeleted.
void OpenGLReleaseResourcesVisitor::deleteObjects(void const* owner)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(owner);
    for (uint32_t& buffer : objects.buffers)
        if (buffer) {
            gl->glDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    if (objects.texture)
        gl->glDeleteTextures(1, &objects.texture);
    // Comes last because objects refers to this record; dropping it earlier would lose names still
    // to be deleted.
    m_sceneUtil->forgetGLObjects(owner);
}

void OpenGLReleaseResourcesVisitor::visit(VideoQuad* quad)
{
    quad->deinitGLResources(m_info);
}

void OpenGLReleaseResourcesVisitor::visit(DelayIndicator* indicator)
{
    deleteObjects(indicator);
}

void OpenGLReleaseResourcesVisitor::visit(ScreenText* text)
{
    // The quads have a record under their own address, so deleting the text's alone would leave
    // their buffers alive.
    visit(&text->quads());
    deleteObjects(text);
}

void OpenGLReleaseResourcesVisitor::visit(StatGraph* graph)
{
    deleteObjects(graph);
}

void OpenGLReleaseResourcesVisitor::visit(ViewFramingContext* framing)
{
    deleteObjects(framing);
}

void OpenGLReleaseResourcesVisitor::visit(PixelMaskingContext* masking)
{
    deleteObjects(masking);
}

void OpenGLReleaseResourcesVisitor::visit(QuadBuffer* buffer)
{
    deleteObjects(buffer);
}

} // namespace SCENE
