/*
 * Draws the overlay actors of the scene with OpenGL 2 calls, using programs and buffer names
 * registered earlier with the SceneUtil under each actor's address. An overlay's visit returns
 * without drawing when its program or the GL functions are absent. Otherwise it uploads geometry,
 * points the vertex attributes at the bound buffer, draws and unbinds. Quad buffers are split up:
 * bind uploads and binds, visit issues the draw call, unbind clears, and a caller such as the text
 * visit must keep that order.
 */
#include "viewer/render/gl/OpenGLRenderer.h"

#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/Shader.h"

#include "viewer/render/DelayIndicator.h"
#include "viewer/render/FramingGrips.h"
#include "viewer/render/PixelMaskingContext.h"
#include "viewer/render/QuadBuffer.h"
#include "viewer/render/ScreenText.h"
#include "viewer/render/StatGraph.h"
#include "viewer/render/ViewFramingContext.h"

#include "core/Logger.h"

#include <QOpenGLFunctions_2_0>
#include <QOpenGLShaderProgram>

#include <vector>

namespace SCENE {

namespace {

// With a buffer bound, glVertexAttribPointer reads its pointer argument as a byte offset into that
// buffer; offset(12) means just past three position floats.
void* offset(size_t bytes)
{
    return reinterpret_cast<void*>(bytes);
}

// Leaves the buffer bound, as the callers' draw calls need. glBufferData replaces the whole
// storage, so the size may change between calls.
void uploadArray(QOpenGLFunctions_2_0* gl, GLenum target, GLuint buffer, void const* data, size_t bytes)
{
    gl->glBindBuffer(target, buffer);
    gl->glBufferData(target, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
}

// Positions only, stride 12, for the line and ring drawing of the overlays.
void drawPositions(QOpenGLFunctions_2_0* gl, Shader& shader, GLuint buffer, std::vector<float> const& xyz,
                   GLenum mode)
{
    if (shader.vertexLocation() < 0)
        return;
    uploadArray(gl, GL_ARRAY_BUFFER, buffer, xyz.data(), xyz.size() * sizeof(float));
    auto const location = GLuint(shader.vertexLocation());
    gl->glEnableVertexAttribArray(location);
    gl->glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    gl->glDrawArrays(mode, 0, GLsizei(xyz.size() / 3));
    gl->glDisableVertexAttribArray(location);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace

// The GL functions are looked up once, so the renderer stays tied to the context found at
// construction; m_gl is null if there is none.
OpenGLRenderer::OpenGLRenderer(SceneUtil* sceneUtil, float* matrix, unsigned long pacedFrameInterval,
                               unsigned long lastFrameDuration)
    : BaseRendererImpl(matrix, pacedFrameInterval, lastFrameDuration), m_sceneUtil(sceneUtil),
      m_gl(sceneUtil ? sceneUtil->getExistingContext() : nullptr)
{
}

// Call with the vertex buffer already bound: glVertexAttribPointer records the buffer bound at
// that moment, and a later bind does not redirect it. Attributes the program lacks have a negative
// location and are skipped.
void OpenGLRenderer::enableVertexAttributes(QOpenGLFunctions_2_0* gl, Shader& shader)
{
    if (shader.vertexLocation() >= 0) {
        gl->glEnableVertexAttribArray(GLuint(shader.vertexLocation()));
        gl->glVertexAttribPointer(GLuint(shader.vertexLocation()), 3, GL_FLOAT, GL_FALSE, 32, offset(0));
    }
    if (shader.texCoordLocation() >= 0) {
        gl->glEnableVertexAttribArray(GLuint(shader.texCoordLocation()));
        gl->glVertexAttribPointer(GLuint(shader.texCoordLocation()), 2, GL_FLOAT, GL_FALSE, 32, offset(12));
    }
}

void OpenGLRenderer::disableVertexAttributes(QOpenGLFunctions_2_0* gl, Shader& shader)
{
    if (shader.vertexLocation() >= 0)
        gl->glDisableVertexAttribArray(GLuint(shader.vertexLocation()));
    if (shader.texCoordLocation() >= 0)
        gl->glDisableVertexAttribArray(GLuint(shader.texCoordLocation()));
}

// Rebuilds the index list from the slots in use and uploads it with the vertices, but only when
// the quads changed or the GL buffers are new. The list stays in the GL record, where
// visit(QuadBuffer) takes its draw count.
void OpenGLRenderer::bind(QuadBuffer* buffer)
{
    if (!m_gl)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(buffer);
    if (!objects.buffers[0])
        return;
    std::vector<uint16_t>& indices = objects.indices;
    {
        // Held from reading the slots to clearDirty, so a writer taking the same lock cannot
        // change quads in between and have its dirty mark wiped.
        boost::mutex::scoped_lock lock(buffer->lock());
        if (buffer->dirty() || !objects.uploaded) {
            indices.clear();
            std::vector<QuadBuffer::QuadStatus> const& status = buffer->quadStatus();
            for (size_t slot = 0; slot < status.size(); ++slot) {
                if (status[slot] != QuadBuffer::InUse)
                    continue;
                // A slot owns four consecutive vertices, drawn as two triangles sharing a
                // diagonal: slot 2 gives v = 8 and indices 8, 9, 10, 10, 11, 8. The 16-bit type
                // reaches slots up to 16383.
                auto const v = uint16_t(4 * slot);
                indices.insert(indices.end(),
                               {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v});
            }
            // With no slot in use the flags are left as they are and nothing is bound; the emptied
            // list makes visit(QuadBuffer) skip its draw.
            if (indices.empty())
                return;
            std::vector<Vertex> const& vertices = buffer->vertices();
            size_t const vertexBytes = vertices.size() * sizeof(Vertex);
            m_gl->glBindBuffer(GL_ARRAY_BUFFER, objects.buffers[0]);
            // Once the buffer has grown every upload re-specifies the whole storage.
            if (buffer->resized() || !objects.uploaded) {
                m_gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices.data(), GL_STREAM_DRAW);
            } else {
                m_gl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), vertices.data());
                if (GLenum const error = m_gl->glGetError())
                    Logger::Instance().log(1, "GLERR QB: %d Line: %d. verts = %d %p\n", int(error), 546,
                                           int(vertices.size()), static_cast<void const*>(vertices.data()));
            }
            size_t const indexBytes = indices.size() * 2;
            m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, objects.buffers[1]);
            // Storage is reused while the byte count is unchanged: two quads take 12 indices or 24
            // bytes, and a third raises that to 36, which needs a new glBufferData.
            if (indexBytes == objects.indexBytes) {
                m_gl->glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), indices.data());
                if (GLenum const error = m_gl->glGetError())
                    Logger::Instance().log(1, "GLERR QB: %d Line: %d. verts = %d %p\n", int(error), 562,
                                           int(indices.size()), static_cast<void const*>(indices.data()));
            } else {
                m_gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), indices.data(),
                                   GL_STREAM_DRAW);
                objects.indexBytes = indexBytes;
            }
            buffer->clearDirty();
            objects.uploaded = true;
        }
    }
    // Repeated for the path that skipped the upload, where neither buffer has been bound yet.
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, objects.buffers[0]);
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, objects.buffers[1]);
}

// While an element buffer stays bound, index pointers given to glDrawElements count as offsets
// into it, so both targets go back to zero.
void OpenGLRenderer::unbind(QuadBuffer*)
{
    if (!m_gl)
        return;
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Needs bind first, plus a bound program with its attributes set. It reads the index list kept by
// the last bind and not the quads themselves, so it takes no lock.
void OpenGLRenderer::visit(QuadBuffer* buffer)
{
    if (!m_gl)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(buffer);
    if (!objects.buffers[0] || objects.indices.empty())
        return;
    m_gl->glDrawElements(GL_TRIANGLES, GLsizei(objects.indices.size()), GL_UNSIGNED_SHORT, nullptr);
}

void OpenGLRenderer::visit(DelayIndicator* indicator)
{
    auto* shader = m_sceneUtil->getShader<TileTextureShader>(indicator, 0);
    if (!m_gl || !shader)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(indicator);
    m_gl->glActiveTexture(GL_TEXTURE0);
    m_gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, objects.texture);
    uploadArray(m_gl, GL_ARRAY_BUFFER, objects.buffers[0], indicator->vertices().data(), 4 * sizeof(Vertex));
    uploadArray(m_gl, GL_ELEMENT_ARRAY_BUFFER, objects.buffers[1], indicator->indices().data(), 4 * 2);
    shader->bind();
    enableVertexAttributes(m_gl, *shader);
    shader->bind_uniforms(indicator->projectionMatrix(), 0, indicator->tilesPerRow(), indicator->tileRows(),
                          indicator->currentTile());
    m_gl->glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr);
    disableVertexAttributes(m_gl, *shader);
    shader->release();
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
}

void OpenGLRenderer::visit(ScreenText* text)
{
    auto* shader = m_sceneUtil->getShader<Font_TextureShader>(text, 0);
    if (!m_gl || !shader)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(text);
    m_gl->glBindTexture(GL_TEXTURE_2D, objects.texture);
    if (text->atlasChanged() || !objects.uploaded) {
        // With an unpack buffer bound, glTexSubImage2D would take the pixel pointer as an offset
        // into that buffer and not as a memory address.
        m_gl->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        if (text->atlasPixels().size() >= ScreenText::AtlasWidth * ScreenText::AtlasHeight * 4)
            m_gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(ScreenText::AtlasWidth),
                                  GLsizei(ScreenText::AtlasHeight), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                                  text->atlasPixels().data());
        text->clearAtlasChanged();
        objects.uploaded = true;
    }
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    m_gl->glActiveTexture(GL_TEXTURE0);
    // The earlier bind went to whichever unit was active then; this one puts the atlas on unit 0.
    m_gl->glBindTexture(GL_TEXTURE_2D, objects.texture);
    bind(&text->quads());
    shader->bind();
    enableVertexAttributes(m_gl, *shader);
    shader->bind_uniforms(text->projectionMatrix(), 0);
    visit(&text->quads());
    disableVertexAttributes(m_gl, *shader);
    shader->release();
    unbind(&text->quads());
    m_gl->glBindTexture(GL_TEXTURE_2D, 0);
}

void OpenGLRenderer::visit(StatGraph* graph)
{
    auto* plain = m_sceneUtil->getShader<Shader>(graph, 0);
    auto* points = m_sceneUtil->getShader<Shader>(graph, 1);
    if (!m_gl || !plain || !points)
        return;
    GLActorObjects& objects = m_sceneUtil->glObjects(graph);
    std::vector<Vertex> const& samples = graph->points();
    // The sample buffer was created for HistoryLength vertices and glBufferSubData cannot enlarge
    // it, so longer input is cut to its first HistoryLength points.
    size_t const sampleCount = std::min<size_t>(samples.size(), StatGraph::HistoryLength);

    points->bind();
    points->bind_uniforms(graph->projectionMatrix());
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, objects.buffers[3]);
    m_gl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(graph->gridLines().size() * sizeof(Vertex)),
                          graph->gridLines().data());
    enableVertexAttributes(m_gl, *points);
    m_gl->glDrawArrays(GL_LINES, 0, GLsizei(graph->gridLines().size()));
    if (sampleCount > 0) {
        m_gl->glBindBuffer(GL_ARRAY_BUFFER, objects.buffers[2]);
        m_gl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(sampleCount * sizeof(Vertex)), samples.data());
        // The attribute pointers still refer to the grid buffer, so they are set again for the
        // samples.
        enableVertexAttributes(m_gl, *points);
        GLfloat size = 1.0f;
        // Point size is context state: it is read, tripled for the samples (1 becomes 3) and put
        // back for later drawing.
        m_gl->glGetFloatv(GL_POINT_SIZE, &size);
        m_gl->glPointSize(size * 3.0f);
        m_gl->glDrawArrays(GL_POINTS, 0, GLsizei(sampleCount));
        m_gl->glPointSize(size);
    }
    disableVertexAttributes(m_gl, *points);
    points->release();

    plain->bind();
    plain->bind_uniforms(graph->projectionMatrix());
    uploadArray(m_gl, GL_ARRAY_BUFFER, objects.buffers[0], graph->background().data(), 4 * sizeof(Vertex));
    uploadArray(m_gl, GL_ELEMENT_ARRAY_BUFFER, objects.buffers[1], graph->backgroundIndices().data(), 4 * 2);
    enableVertexAttributes(m_gl, *plain);
    m_gl->glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, nullptr);
    disableVertexAttributes(m_gl, *plain);
    plain->release();
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Draws the crop outline, then the grips, then the shade between picture edge and crop, refilling
// one buffer for each shape.
void OpenGLRenderer::visit(ViewFramingContext* framing)
{
    auto* shader = m_sceneUtil->getShader<Shader>(framing, 0);
    if (!m_gl || !shader)
        return;
    GLuint const buffer = m_sceneUtil->glObjects(framing).buffers[0];
    ViewFramingContext::Settings const& s = framing->settings();
    shader->bind();
    shader->bind_uniforms(m_projection);
    m_gl->glColor4f(s.r, s.g, s.b, 1.0f);
    auto const corner = [&](size_t i) { return s.corners[i]; };
    auto const c0 = corner(0), c1 = corner(1), c2 = corner(2), c3 = corner(3);
    drawPositions(m_gl, *shader, buffer,
                  {c0.x, c0.y, c0.z, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, c3.x, c3.y, c3.z}, GL_LINE_LOOP);
    for (FramingGrip const& grip : framingGrips(s)) {
        std::vector<float> xyz;
        for (ViewFramingContext::Corner const& c : grip.corners)
            xyz.insert(xyz.end(), {c.x, c.y, c.z});
        drawPositions(m_gl, *shader, buffer, xyz, GL_LINE_LOOP);
    }
    float const z = FramingOverlayDepth;
    m_gl->glColor4f(0, 0, 0, 0.8f);
    // The strip alternates picture corner and crop corner (top left, bottom left, bottom right,
    // top right) and repeats the first pair to close the ring: 10 vertices, 8 triangles, with the
    // crop itself left uncovered.
    drawPositions(m_gl, *shader, buffer,
                  {s.left, s.top, z,       c0.x,     c0.y,   z,     s.left, s.bottom, z,       c3.x,
                   c3.y,   z,     s.right, s.bottom, z,      c2.x,  c2.y,   z,        s.right, s.top,
                   z,      c1.x,  c1.y,    z,        s.left, s.top, z,      c0.x,     c0.y,    z},
                  GL_TRIANGLE_STRIP);
    shader->release();
}

// Draws one quad with two programs: the first fills it and traces its edge, the second traces the
// edge again with wider lines. No texture is bound here; the img sampler reads what unit 0 holds.
void OpenGLRenderer::visit(PixelMaskingContext* masking)
{
    auto* loop = m_sceneUtil->getShader<Shader>(masking, 0);
    auto* outline = m_sceneUtil->getShader<Shader>(masking, 1);
    if (!m_gl || !loop || !outline)
        return;
    GLuint const buffer = m_sceneUtil->glObjects(masking).buffers[0];
    auto const& q = masking->vertices();
    loop->bind();
    loop->bind_uniforms(masking->projectionMatrix());
    loop->program().setUniformValue(loop->uniformLocation("img"), 0);
    int const modeLocation = loop->uniformLocation("display_channel_mode");
    if (modeLocation >= 0)
        loop->program().setUniformValue(modeLocation, masking->displayChannelMode());
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
    m_gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof q), q.data(), GL_STATIC_DRAW);
    // Cast without a check because OpenGLResourcesVisitor registers this program only when both
    // locations are found.
    auto const vertexLocation = GLuint(loop->vertexLocation()),
               texLocation = GLuint(loop->texCoordLocation());
    m_gl->glEnableVertexAttribArray(vertexLocation);
    // These vertices take 20 bytes, three position floats and two texture coordinates, so
    // enableVertexAttributes with its stride of 32 does not fit.
    m_gl->glVertexAttribPointer(vertexLocation, 3, GL_FLOAT, GL_FALSE, 20, offset(0));
    m_gl->glEnableVertexAttribArray(texLocation);
    m_gl->glVertexAttribPointer(texLocation, 2, GL_FLOAT, GL_FALSE, 20, offset(12));
    m_gl->glDrawArrays(GL_QUADS, 0, 4);
    m_gl->glDrawArrays(GL_LINE_LOOP, 0, 4);
    m_gl->glDisableVertexAttribArray(vertexLocation);
    m_gl->glDisableVertexAttribArray(texLocation);
    loop->release();

    outline->bind();
    outline->bind_uniforms(masking->projectionMatrix());
    m_gl->glLineWidth(2.0f);
    // This program is registered without a location check, hence the test. The pointer reads the
    // quad buffer still bound from the first pass.
    if (outline->vertexLocation() >= 0) {
        auto const location = GLuint(outline->vertexLocation());
        m_gl->glEnableVertexAttribArray(location);
        m_gl->glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, 20, offset(0));
        m_gl->glDrawArrays(GL_LINE_LOOP, 0, 4);
        m_gl->glDisableVertexAttribArray(location);
    }
    m_gl->glLineWidth(1.0f);
    outline->release();
    m_gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace SCENE
