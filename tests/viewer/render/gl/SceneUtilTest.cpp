/*
 * SceneUtil's handling of contexts and function tables per thread is tested on a 64 x 48 window,
 * followed by what rests on it: read-back, the upload of a quad buffer through the renderer, and
 * the shader registry. Cases that draw or compile call makeCurrent() and then functions() first,
 * since GL calls act on the calling thread's current context. Results are mostly read back from GL
 * itself, so the checks see what arrived there and not only what the classes report.
 */
#include "GLTestSupport.h"

#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/OpenGLRenderer.h"
#include "viewer/render/gl/OpenGLResourcesVisitor.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/Shader.h"

#include "viewer/render/QuadBuffer.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QWindow>

#include <memory>
#include <thread>

using gltest::GLTest;
using SCENE::SceneUtil;

namespace {

class SceneUtilTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<QWindow>();
        window->setSurfaceType(QWindow::OpenGLSurface);
        window->resize(64, 48);
        window->show();
        ASSERT_TRUE(gltest::processUntil([&] { return window->isExposed(); }));
        util = boost::shared_ptr<SceneUtil>(new SceneUtil(nullptr));
        util->setSurface(window.get());
        QSurfaceFormat format = window->format();
        util->setSurfaceFormat(format);
    }
    void TearDown() override
    {
        // util stays null when SetUp() skipped. Otherwise shaders go first, then the function
        // tables, then the contexts, since each depends on the one cleared after it.
        if (util) {
            util->clearShaders();
            util->clearQOpenGLFunctionsMap();
            util->clearQOpenGLContextMap();
        }
        util.reset();
        window.reset();
    }

    std::unique_ptr<QWindow> window;
    boost::shared_ptr<SceneUtil> util;
};

TEST_F(SceneUtilTest, TheFirstThreadMakesTheShareContextAndTheNextOneSharesItUnparented)
{
    gltest::CapturedLog log;
    uint64_t const first = util->getCurrentThread().value();
    EXPECT_EQ(util->getCurrentThread().value(), first); // stable per thread
    QOpenGLContext* const share = util->qOpenGLContext();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(util->shareContext(), share);
    EXPECT_EQ(share->parent(), window.get());
    EXPECT_TRUE(log.lines->contains("Creating new QTOpenGLContext context with scene"));
    ASSERT_TRUE(util->makeCurrent());
    QOpenGLFunctions_2_0* gl = util->functions();
    ASSERT_NE(gl, nullptr);
    EXPECT_TRUE(util->glFunctionsInitialized());
    // A texture made here is visible from the worker's shared context.
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    // Binding is what turns the generated name into a texture; glIsTexture() in the worker would
    // answer false for a name that was never bound.
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Waits until the texture's commands are complete, so the worker's context does not look for
    // it too early.
    gl->glFinish();

    uint64_t second = 0;
    QOpenGLContext* workerShare = nullptr;
    // A non-null marker that is never dereferenced: finding null after the join proves that the
    // worker stored its context's parent.
    QObject* workerParent = reinterpret_cast<QObject*>(1);
    bool workerSeesTexture = false;
    bool workerHadNoTable = false;
    // The worker only fills locals, and join() orders those writes before the checks on this
    // thread.
    std::thread worker([&] {
        // Asked before the worker touches its context, to show that the first thread's table does
        // not count for this one.
        workerHadNoTable = !util->glFunctionsInitialized();
        second = util->getCurrentThread().value();
        QOpenGLContext* mine = util->qOpenGLContext();
        if (!mine)
            return;
        workerShare = mine->shareContext();
        workerParent = mine->parent();
        if (util->makeCurrent())
            if (QOpenGLFunctions_2_0* workerGl = util->functions())
                workerSeesTexture = workerGl->glIsTexture(texture) == GL_TRUE;
        // The context is released on the thread that made it current, before that thread ends.
        mine->doneCurrent();
    });
    worker.join();
    EXPECT_TRUE(workerHadNoTable);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(workerShare, share);
    EXPECT_EQ(workerParent, nullptr);
    EXPECT_TRUE(workerSeesTexture);
    EXPECT_TRUE(log.lines->contains("Creating and sharing new QTOpenGLContext context"));
    ASSERT_TRUE(util->makeCurrent());
    gl->glDeleteTextures(1, &texture);
}

TEST_F(SceneUtilTest, WithoutASurfaceNothingIsReadBackAndTheClearColourIsIgnored)
{
    // A second util without a surface, independent of the fixture's. No context has been made
    // current in this case.
    SceneUtil bare(nullptr);
    EXPECT_EQ(bare.renderToImage(), nullptr);
    EXPECT_FALSE(bare.makeCurrent());
    bare.setClearColor(1, 0, 0, 1); // no table on this thread: nothing happens
    EXPECT_FALSE(bare.glFunctionsInitialized());
}

TEST_F(SceneUtilTest, RenderToImageGivesTheTopRowFirst)
{
    ASSERT_TRUE(util->makeCurrent());
    QOpenGLFunctions_2_0* gl = util->functions();
    ASSERT_NE(gl, nullptr);
    gl->glViewport(0, 0, 64, 48);
    gl->glClearColor(0, 0, 1, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // With the scissor on, glClear() fills only the box, so the second clear leaves the lower half
    // blue.
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 24, 64, 24); // GL counts rows from the bottom: this is the top half
    gl->glClearColor(1, 0, 0, 1);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glDisable(GL_SCISSOR_TEST);
    std::unique_ptr<QImage> image(util->renderToImage());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(64, 48));
    EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0));
    // Rows 23 and 24 lie on either side of the seam at 48 / 2, so a picture upside down or off by
    // one row fails.
    EXPECT_EQ(image->pixel(63, 23), qRgb(255, 0, 0));
    EXPECT_EQ(image->pixel(0, 24), qRgb(0, 0, 255));
    EXPECT_EQ(image->pixel(63, 47), qRgb(0, 0, 255));
}

// Reads from whichever element buffer is bound, so it has to be called between the renderer's
// bind() and unbind(). Each index takes two bytes.
std::vector<uint16_t> readIndices(QOpenGLFunctions_2_0* gl, size_t count)
{
    std::vector<uint16_t> indices(count);
    GLint buffer = 0;
    gl->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer);
    gl->glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(count * 2), indices.data());
    return indices;
}

TEST_F(SceneUtilTest, QuadBufferUploadsTheIndicesOfTheSlotsInUseAndRespecifiesAfterGrowth)
{
    ASSERT_TRUE(util->makeCurrent());
    QOpenGLFunctions_2_0* gl = util->functions();
    ASSERT_NE(gl, nullptr);
    SCENE::GraphicsCardInfo info;
    QuadBuffer quads;
    for (int i = 0; i < 3; ++i)
        quads.addQuad(float(i), 0, 1, 1, 0, 0, 1, 1);
    // Slots 0 and 2 stay in use. Slot n owns vertices 4n to 4n + 3, so the index list is expected
    // to go from 0..3 straight to 8..11.
    quads.removeQuad(1);
    SCENE::OpenGLResourcesVisitor resources(util, info);
    quads.accept(&resources);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SCENE::OpenGLRenderer renderer(util.get(), matrix, 0, 0);
    renderer.bind(&quads);
    EXPECT_FALSE(quads.dirty());
    EXPECT_EQ(readIndices(gl, 12), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 8, 9, 10, 10, 11, 8}));
    GLint bytes = 0;
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    // Room for 100 slots of four vertices at 32 bytes each, 12800 bytes, though only two quads are
    // in use.
    EXPECT_EQ(bytes, 100 * 4 * 32);
    renderer.unbind(&quads);

    // The 101st quad grows the storage to 200 slots: the next bind specifies the whole buffer again,
    // and so does every later one.
    for (int i = 0; i < 99; ++i)
        quads.addQuad(0, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_TRUE(quads.resized());
    renderer.bind(&quads);
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
    EXPECT_EQ(bytes, 200 * 4 * 32);
    std::vector<SCENE::Vertex> back(800);
    gl->glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(back.size() * 32), back.data());
    EXPECT_EQ(back[4 * 100].x, 0.0f);
    // Slot 2 was added with x = 2 before the growth, so this shows that old vertices survive the
    // larger storage.
    EXPECT_EQ(back[4 * 2].x, 2.0f);
    // The six indices of a quad end on its first vertex, which for slot 100 is 4 * 100 = 400.
    EXPECT_EQ(readIndices(gl, 6 * 101).back(), uint16_t(4 * 100));
    // GL keeps an error until it is asked for, so this one call also covers the uploads and reads
    // before it.
    EXPECT_EQ(gl->glGetError(), GLenum(GL_NO_ERROR));
    renderer.unbind(&quads);
}

TEST_F(SceneUtilTest, ShadersAreRegisteredPerOwnerAndIndexAndClearedTogether)
{
    ASSERT_TRUE(util->makeCurrent());
    ASSERT_NE(util->functions(), nullptr);
    // Only the address serves as the key; the value is never used.
    int owner = 0;
    auto* first = new SCENE::Shader("frag_plain_color.h", util);
    ASSERT_TRUE(first->initShader(QString()));
    util->addShader(&owner, first, 0);
    EXPECT_EQ(util->getShader<SCENE::Shader>(&owner, 0), first);
    EXPECT_EQ(util->getShader<SCENE::Shader>(&owner, 1), nullptr);
    EXPECT_EQ(util->getShader<SCENE::TileTextureShader>(&owner, 0), nullptr); // wrong kind
    auto* replacement = new SCENE::Shader("frag_point_shader.h", util);
    ASSERT_TRUE(replacement->initShader(QString()));
    // The same owner and index again: from here the lookup gives the replacement, and first is not
    // used any more.
    util->addShader(&owner, replacement, 0);
    EXPECT_EQ(util->getShader<SCENE::Shader>(&owner, 0), replacement);
    util->clearShaders();
    EXPECT_EQ(util->getShader<SCENE::Shader>(&owner, 0), nullptr);
}

TEST_F(SceneUtilTest, AMissingShaderFileOrABadProgramLeavesNothingLinked)
{
    ASSERT_TRUE(util->makeCurrent());
    ASSERT_NE(util->functions(), nullptr);
    SCENE::Shader missing("frag_no_such_file.h", util);
    EXPECT_FALSE(missing.initShader(QString()));
    // This file compiles in the case above, so the failure here comes from the text handed to
    // initShader().
    SCENE::Shader badDefines("frag_plain_color.h", util);
    EXPECT_FALSE(badDefines.initShader("#version 120\nthis is not glsl\n"));
    EXPECT_FALSE(badDefines.isLinked());
}

} // namespace
