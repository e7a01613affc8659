#pragma once

#include "viewer/render/gl/GLTextureResource.h"
#include "viewer/render/gl/Shader.h"

#include "viewer/render/VideoQuadTypes.h"

#include <boost/shared_ptr.hpp>

#include <vector>

class QOpenGLFunctions_2_0;

namespace SCENE {

class ViewFramingContext;

// The frame type of a frame-list entry (1 the default frame, 3 the left eye, 4 the right eye).
int frameTypeOf(TOVA::Frame const& frame);

// The program of the OpenGL video quad: the picture's rectangle textures and the display settings.
class VideoQuadShader : public Shader
{
public:
    static constexpr char const* FragmentResource = ":/gl/zvp_shaders/frag_s3d_combined_shader.h";

    VideoQuadShader(QString fragmentResource, boost::shared_ptr<SceneUtil> sceneUtil);

    QString getStartupDefines() const override;
    bool init_uniforms(bool useShaders, QString defines);
    void bind_uniforms(float const* matrix, std::vector<boost::shared_ptr<GLTextureResource>>& textures,
                       VideoQuadConfigurationParameters& params, boost::shared_ptr<ViewFramingContext> left,
                       boost::shared_ptr<ViewFramingContext> right, QOpenGLFunctions_2_0* gl);

private:
    QString m_defines;
    int m_channelMode = -1;
    int m_present = -1;
    int m_image = -1;
    int m_framing = -1;
    int m_convergence = -1;
    int m_size = -1;
    int m_priority = -1;
};

} // namespace SCENE
