/*
 * Builds the GLSL program that draws the video quad and hands it the values of one draw.
 * init_uniforms compiles and links when needed and looks up the uniform locations, which
 * bind_uniforms then fills from the texture list, the display parameters and the left framing
 * crop. Both need a current OpenGL context, and m_defines links them by recording which defines
 * the program was last built with.
 */
#include "viewer/render/gl/VideoQuadShader.h"

#include "viewer/render/ViewFramingContext.h"

#include <QOpenGLShaderProgram>

#include <array>

namespace SCENE {

namespace {

// Cuts the resource folder off a full path before the name goes to the Shader base; a path outside
// that folder passes unchanged.
QString resourceFile(QString const& resource)
{
    QString const folder = QString::fromLatin1(Shader::ResourceFolder);
    return resource.startsWith(folder) ? resource.mid(folder.size()) : resource;
}

// The crop of a framing context in texture space (left, top, right, bottom); the whole picture while the
// context is off. The passes run on the GUI thread, where the context's settings are written too.
std::array<float, 4> framingInTextureSpace(ViewFramingContext const* framing)
{
    if (!framing || !framing->getEnabled())
        return {0, 0, 1, 1};
    ViewFramingContext::Settings const& s = framing->settings();
    float const w = s.right - s.left, h = s.top - s.bottom;
    // An empty extent would divide by zero below, so it counts as no crop.
    if (w == 0 || h == 0)
        return {0, 0, 1, 1};
    // Texture y runs downwards, hence top minus y. With left -1, right 1, top 1 and bottom -1,
    // corners (-0.5, 0.5) and (0.5, -0.5) give 0.25, 0.25, 0.75, 0.75.
    return {(s.corners[0].x - s.left) / w, (s.top - s.corners[0].y) / h, (s.corners[2].x - s.left) / w,
            (s.top - s.corners[2].y) / h};
}

} // namespace

int frameTypeOf(TOVA::Frame const& frame)
{
    return frame.frameType;
}

VideoQuadShader::VideoQuadShader(QString fragmentResource, boost::shared_ptr<SceneUtil> sceneUtil)
    : Shader(resourceFile(fragmentResource), std::move(sceneUtil))
{
}

QString VideoQuadShader::getStartupDefines() const
{
    // GLSL wants #version ahead of everything else, and version 1.20 needs the extension for
    // rectangle samplers.
    return QStringLiteral("#version 120\n#extension GL_ARB_texture_rectangle : enable\n");
}

bool VideoQuadShader::init_uniforms(bool useShaders, QString defines)
{
    if (!useShaders || !QOpenGLShaderProgram::hasOpenGLShaderPrograms())
        return false;
    // An already linked program with the same defines is kept, so repeated calls cost only the
    // lookups below.
    if (!isLinked() || defines != m_defines) {
        removeAllShaders();
        if (!initShader(defines))
            return false;
        m_defines = defines;
    }
    // Linking may move uniforms, so the locations are read again; a name the program lacks yields
    // -1, which setUniformValue ignores.
    m_channelMode = uniformLocation("display_channel_mode");
    m_present = uniformLocation("left_image_data.present");
    m_image = uniformLocation("left_image");
    m_framing = uniformLocation("left_image_data.framing");
    m_convergence = uniformLocation("left_image_data.convergence");
    m_size = uniformLocation("left_image_data.size");
    m_priority = uniformLocation("left_image_data.priority");
    return true;
}

void VideoQuadShader::bind_uniforms(float const* matrix,
                                    std::vector<boost::shared_ptr<GLTextureResource>>& textures,
                                    VideoQuadConfigurationParameters& params,
                                    boost::shared_ptr<ViewFramingContext> left,
                                    boost::shared_ptr<ViewFramingContext>, QOpenGLFunctions_2_0*)
{
    if (m_defines != getStartupDefines())
        init_uniforms(true, getStartupDefines());
    // Uniform values go to the bound program, so this precedes the first setUniformValue.
    bind();
    QOpenGLShaderProgram& p = program();
    p.setUniformValue(m_channelMode, int(params.channelMode));
    Shader::bind_uniforms(matrix);
    // Uniforms keep their values between draws; without this reset, a list holding no frame of
    // type 1 or 3 would still show as present.
    p.setUniformValue(m_present, 0);
    for (auto const& texture : textures) {
        int const type = frameTypeOf(texture->frame);
        if (type != 1 && type != 3)
            continue;
        p.setUniformValue(m_present, 1);
        // A sampler takes the number of the texture unit, not the texture's name. If several
        // textures qualify, the last one in the list wins.
        p.setUniformValue(m_image, texture->textureUnit);
        p.setUniformValue(m_priority, params.activeFrameType == 1 || params.activeFrameType == 3 ? 1 : 0);
        std::array<float, 4> const crop = framingInTextureSpace(left.get());
        p.setUniformValue(m_framing, crop[0], crop[1], crop[2], crop[3]);
        p.setUniformValue(m_convergence, 0.0f, 0.0f);
        float w = float(texture->width), h = float(texture->height);
        p.setUniformValue(m_size, w, h);
    }
}

} // namespace SCENE
