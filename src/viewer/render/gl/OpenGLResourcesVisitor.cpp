/*
 * Creates the GL buffers, textures and programs an actor needs before OpenGLRenderer can draw it,
 * and records them in the SceneUtil under the actor's address. That record is the link between the
 * classes: the renderer and the release visitor find the names there by the same pointer. Vertex
 * data is uploaded later, at draw time. An actor whose program fails to build is left without one,
 * and the renderer then draws nothing for it. The video quad sets itself up.
 */
#include "viewer/render/gl/OpenGLResourcesVisitor.h"

#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/Shader.h"
#include "viewer/render/gl/VideoQuad.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/QuadBuffer.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"
#include "viewer/render/ViewFramingContext.h"

#include <QOpenGLFunctions_2_0>

#include <cstring>

namespace SCENE {

namespace {

// The null data pointer reserves storage without filling it. The target is unbound again, so a
// caller that wants to use the buffer at once must bind it, as the DelayIndicator visit does.
GLuint makeBuffer(QOpenGLFunctions_2_0* gl, GLenum target, size_t bytes)
{
    GLuint name = 0;
    gl->glGenBuffers(1, &name);
    gl->glBindBuffer(target, name);
    gl->glBufferData(target, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    gl->glBindBuffer(target, 0);
    return name;
}

// Builds, initialises and registers a program; false leaves the kind without one.
template <class T, class Init>
bool registerProgram(boost::shared_ptr<SceneUtil> const& util, void* owner, int index, T* shader,
                     QString const& defines, QString const& vertexFile, Init&& init)
{
    // Takes ownership at once, so a failed build or init deletes the program; release hands it to
    // the SceneUtil only after both succeed. init runs second because uniform and attribute
    // locations exist only in a linked program.
    std::unique_ptr<T> program(shader);
    if (!program->initShader(defines, vertexFile) || !init(*program))
        return false;
    util->addShader(owner, program.release(), index);
    return true;
}

bool noUniforms(Shader&)
{
    return true;
}

} // namespace

OpenGLResourcesVisitor::OpenGLResourcesVisitor(boost::shared_ptr<SceneUtil> sceneUtil, GraphicsCardInfo& info)
    : m_sceneUtil(std::move(sceneUtil)), m_info(info)
{
}

void OpenGLResourcesVisitor::visit(VideoQuad* quad)
{
    quad->initGLResources(m_info);
}

void OpenGLResourcesVisitor::visit(DelayIndicator* indicator)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(indicator);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    objects.buffers[0] = makeBuffer(gl, GL_ARRAY_BUFFER, indicator->vertices().size() * sizeof(Vertex));
    objects.buffers[1] = makeBuffer(gl, GL_ELEMENT_ARRAY_BUFFER, indicator->indices().size() * 2);

    auto const width = GLsizei(indicator->imageWidth()), height = GLsizei(indicator->imageHeight());
    gl->glGenTextures(1, &objects.texture);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, objects.texture);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Four bytes per pixel: a 64 × 32 sheet takes 8192 bytes.
    size_t const bytes = size_t(width) * size_t(height) * 4;
    GLuint unpack = makeBuffer(gl, GL_PIXEL_UNPACK_BUFFER, bytes);
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    void* mapped = gl->glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY);
    MTL::BufferPtr const& sheet = indicator->pixelBuffer();
    // The copy is skipped if mapping failed or the sheet is shorter than bytes, since memcpy would
    // then read past its end.
    if (mapped && sheet && sheet->contents() && sheet->length() >= bytes)
        std::memcpy(mapped, sheet->contents(), bytes);
    // GL may not read from a buffer that is still mapped, so this must precede glTexImage2D.
    if (mapped)
        gl->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    // With the unpack buffer bound, the null pointer means offset 0 in it, so the pixels come from
    // there; the binding may be cleared only afterwards.
    gl->glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA8, width, height, 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl->glDeleteBuffers(1, &unpack);
    gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);

    registerProgram(m_sceneUtil, indicator, 0, new TileTextureShader(m_sceneUtil), QString(),
                    Shader::SharedVertexShader,
                    [&](TileTextureShader& shader) { return shader.init_uniforms(int(width), int(height)); });
}

void OpenGLResourcesVisitor::visit(ScreenText* text)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    // The quads have a record apart from the text's, and the renderer's bind returns early unless
    // it holds a buffer.
    visit(&text->quads());
    GLActorObjects& objects = m_sceneUtil->glObjects(text);
    gl->glGenTextures(1, &objects.texture);
    gl->glBindTexture(GL_TEXTURE_2D, objects.texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only with no unpack buffer bound does a null pointer mean storage without pixels; otherwise
    // GL would read from offset 0 of that buffer.
    gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(ScreenText::AtlasWidth),
                     GLsizei(ScreenText::AtlasHeight), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // The first draw uploads the whole atlas.
    objects.uploaded = false;
    registerProgram(m_sceneUtil, text, 0, new Font_TextureShader(m_sceneUtil), QString(),
                    Shader::SharedVertexShader,
                    [](Font_TextureShader& shader) { return shader.init_uniforms(0); });
}

void OpenGLResourcesVisitor::visit(QuadBuffer* buffer)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    size_t vertexBytes = 0;
    {
        boost::mutex::scoped_lock lock(buffer->lock());
        vertexBytes = buffer->vertices().size() * sizeof(Vertex);
    }
    GLActorObjects& objects = m_sceneUtil->glObjects(buffer);
    objects.buffers[0] = makeBuffer(gl, GL_ARRAY_BUFFER, vertexBytes);
    // A provisional size: with indexBytes at 0, the first bind that has indices replaces this
    // storage by one of exact size.
    objects.buffers[1] = makeBuffer(gl, GL_ELEMENT_ARRAY_BUFFER, vertexBytes / 4);
    objects.indexBytes = 0;
    // Marks the buffer dirty for the backend: the next bind uploads everything.
    objects.uploaded = false;
}

void OpenGLResourcesVisitor::visit(StatGraph* graph)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLActorObjects& objects = m_sceneUtil->glObjects(graph);
    objects.buffers[0] = makeBuffer(gl, GL_ARRAY_BUFFER, 4 * sizeof(Vertex));
    objects.buffers[1] = makeBuffer(gl, GL_ELEMENT_ARRAY_BUFFER, 4 * 2);
    // Draws fill this buffer and the next with glBufferSubData, so these sizes are upper limits:
    // HistoryLength samples, and two vertices for each grid line.
    objects.buffers[2] = makeBuffer(gl, GL_ARRAY_BUFFER, StatGraph::HistoryLength * sizeof(Vertex));
    objects.buffers[3] = makeBuffer(gl, GL_ARRAY_BUFFER, StatGraph::GridLineCount * 2 * sizeof(Vertex));
    registerProgram(m_sceneUtil, graph, 0, new Shader("frag_plain_color.h", m_sceneUtil), QString(),
                    Shader::SharedVertexShader, noUniforms);
    registerProgram(m_sceneUtil, graph, 1, new Shader("frag_point_shader.h", m_sceneUtil), QString(),
                    Shader::SharedVertexShader, noUniforms);
}

void OpenGLResourcesVisitor::visit(ViewFramingContext* framing)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    // The renderer passes its projection through the matrix uniform, so a program without one is
    // refused. The buffer name below is made either way.
    registerProgram(m_sceneUtil, framing, 0, new Shader(QString(), m_sceneUtil), QString(),
                    "vert_framing_matrix.h", [](Shader& shader) { return shader.matrixLocation() >= 0; });
    GLActorObjects& objects = m_sceneUtil->glObjects(framing);
    // Creates just a name; the storage comes with glBufferData when the renderer draws.
    gl->glGenBuffers(1, &objects.buffers[0]);
}

void OpenGLResourcesVisitor::visit(PixelMaskingContext* masking)
{
    QOpenGLFunctions_2_0* gl = m_sceneUtil->functions();
    if (!gl)
        return;
    auto* loop = new Shader("frag_pixelmaskloop.h", m_sceneUtil);
    QString const defines = loop->getStartupDefines();
    // The renderer uses both attribute locations unchecked, so a program lacking either must not
    // be registered.
    bool const made = registerProgram(
        m_sceneUtil, masking, 0, loop, defines, Shader::SharedVertexShader, [](Shader& shader) {
            return shader.vertexLocation() >= 0 && shader.texCoordLocation() >= 0 &&
                   shader.matrixLocation() >= 0 && shader.uniformLocation("img") >= 0 &&
                   shader.uniformLocation("display_channel_mode") >= 0;
        });
    // The renderer draws the masking only with both programs present, so without the first the
    // second and the buffer would go unused.
    if (!made)
        return;
    registerProgram(m_sceneUtil, masking, 1, new Shader(QString(), m_sceneUtil), QString(),
                    "vert_framing_matrix.h", noUniforms);
    GLActorObjects& objects = m_sceneUtil->glObjects(masking);
    gl->glGenBuffers(1, &objects.buffers[0]);
}

} // namespace SCENE
