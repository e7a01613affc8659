/*
 * Checks the video quad from pixel conversion up to the drawn window. The converter tests need no
 * GL: they compare the quad's static converters and its slicing rule with references written here.
 * The fixture tests open a window with a GL context, send small images through the PBO path or the
 * simple path, and read the texture back to compare it with the same reference. On the PBO path a
 * frame moves in two steps, staged by uploadNextFrameToPBO and copied by bindFramePBOToTexture,
 * and draw needs one call for each. The last test goes through SceneWidget and compares the centre
 * pixel of the picture.
 */
#include "GLTestSupport.h"

#include "viewer/render/gl/GLConstants.h"
#include "viewer/render/gl/OpenGLRenderer.h"
#include "viewer/render/gl/OpenGLResourcesVisitor.h"
#include "viewer/render/gl/Scene.h"
#include "viewer/render/gl/SceneUtil.h"
#include "viewer/render/gl/SceneWidget.h"
#include "viewer/render/gl/VideoQuad.h"

#include "frames/TovaZarnImage.h"

#include <QImage>
#include <QOpenGLFunctions_2_0>
#include <QWindow>

#include <boost/make_shared.hpp>

#include <cmath>
#include <memory>
#include <random>

using gltest::GLTest;
using SCENE::VideoQuad;

namespace {

// --- Converters, against references written here ------------------------------------------------------

std::vector<uint8_t> referenceBGRA(std::vector<uint8_t> const& source, int pixelType, uint64_t pixels)
{
    // The result has four bytes a pixel for every source type, so one comparison serves them all.
    // The source must hold four bytes a pixel for BGRA8 and RGB10 and three otherwise, because the
    // loops index it unchecked.
    std::vector<uint8_t> out(pixels * 4);
    for (uint64_t i = 0; i < pixels; ++i) {
        if (pixelType == ZarnImage::BGRA8) {
            for (int c = 0; c < 4; ++c)
                out[4 * i + c] = source[4 * i + c];
        } else if (pixelType == ZarnImage::RGB10) {
            uint8_t const* p = &source[4 * i];
            // The word is put together big-endian whatever the byte order of the host: red in bits
            // 31 to 22, green in 21 to 12, blue in 11 to 2, with the lowest two bits unused.
            unsigned const word = unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
            unsigned const r = (word >> 22) & 1023, g = (word >> 12) & 1023, b = (word >> 2) & 1023;
            // Ten bits become eight by dropping the low two, without rounding: 1023 gives 255 and
            // 3 gives 0. A converter that rounds would differ from this reference.
            out[4 * i] = uint8_t(b >> 2);
            out[4 * i + 1] = uint8_t(g >> 2);
            out[4 * i + 2] = uint8_t(r >> 2);
            out[4 * i + 3] = 255;
        } else {
            for (int c = 0; c < 3; ++c)
                out[4 * i + c] = source[3 * i + c];
            // Three-byte pixels carry no alpha, so they are made opaque; BGRA8 above keeps the
            // alpha it came with.
            out[4 * i + 3] = 255;
        }
    }
    return out;
}

// The same seed gives the same bytes on every run, since the standard fixes the sequence of
// std::mt19937, so a failing comparison can be repeated. Each byte is the low eight bits of one
// draw.
std::vector<uint8_t> randomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

TEST(VideoQuadConvertersTest, TheDocumentedPixelsAndRandomImagesMatchTheReference)
{
    // Worked by hand: the bytes form the word 0x801552A8, whose fields are red 512, green 341 and
    // blue 170. Without their low two bits these are 0x80, 0x55 and 0x2A, and the output lists
    // blue first.
    uint8_t const dpx[4] = {0x80, 0x15, 0x52, 0xA8};
    uint8_t out[4] = {};
    VideoQuad::dpxToBGRA(out, dpx, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x2A, 0x55, 0x80, 0xFF}));
    uint8_t const bgr[3] = {0x10, 0x20, 0x30};
    VideoQuad::bgrToBGRA(out, bgr, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));

    // An odd count, so a converter that works in blocks of two, four or more pixels has a
    // remainder to handle at the end.
    uint64_t const pixels = 1021;
    for (int type : {int(ZarnImage::BGRA8), int(ZarnImage::RGB10), int(ZarnImage::BGR8)}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> const source =
            randomBytes(pixels * VideoQuad::sourceBytesPerPixel(type), unsigned(type));
        std::vector<uint8_t> converted(pixels * 4);
        if (type == ZarnImage::BGRA8)
            VideoQuad::memcpyTask(converted.data(), source.data(), pixels);
        else if (type == ZarnImage::RGB10)
            VideoQuad::dpxToBGRA(converted.data(), source.data(), pixels);
        else
            VideoQuad::bgrToBGRA(converted.data(), source.data(), pixels);
        EXPECT_EQ(converted, referenceBGRA(source, type, pixels));
    }
}

TEST(VideoQuadConvertersTest, LargeImagesSplitOverTheHardwareThreadsLessOne)
{
    struct Case
    {
        uint64_t pixels;
        unsigned threads;
        size_t slices;
    };
    // The cases fix three rules: one slice fewer than the threads, never more than seven, and no
    // split up to and including 524288 pixels. A thread count of 0, which the standard library
    // reports when it does not know the number, counts like 8. One thread leaves none to share the
    // work, so the list is empty.
    for (Case const c :
         {Case{1920 * 1080, 8, 7}, Case{1920 * 1080, 4, 3}, Case{1920 * 1080, 16, 7}, Case{1920 * 1080, 0, 7},
          Case{1920 * 1080, 1, 0}, Case{640 * 480, 8, 0}, Case{524288, 8, 0}, Case{524289, 8, 7}}) {
        SCOPED_TRACE(::testing::Message() << c.pixels << " px, " << c.threads << " threads");
        auto const slices = VideoQuad::conversionSlices(c.pixels, c.threads);
        ASSERT_EQ(slices.size(), c.slices);
        uint64_t next = 0;
        // A slice is a start and a length, both in pixels. Each must begin where the one before
        // ended, which rules out gaps and overlaps.
        for (auto const& slice : slices) {
            EXPECT_EQ(slice.first, next);
            next += slice.second;
        }
        // An empty list means the image is not split, so there is no total to compare.
        if (!slices.empty()) {
            EXPECT_EQ(next, c.pixels);
        }
    }
    // 2073600 pixels over seven slices is 296228 each with 4 left over. The last slice takes the
    // remainder: 6 × 296228 = 1777368, and 2073600 − 1777368 = 296232.
    auto const hd = VideoQuad::conversionSlices(1920 * 1080, 8);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(hd[i].second, 296228u);
    EXPECT_EQ(hd[6].second, 296232u);
}

// --- On a GL context ----------------------------------------------------------------------------------

boost::shared_ptr<TOVA::TovaZarnImage> makeImage(int width, int height, ZarnImage::PixelType type,
                                                 std::vector<uint8_t> const& bytes)
{
    auto image = boost::make_shared<TOVA::TovaZarnImage>(uint64_t(width), uint64_t(height), type);
    unsigned long size = 0;
    auto* buffer = reinterpret_cast<uint8_t*>(image->getDecodeBuffer(size));
    // The bytes are copied only if the decode buffer exists and can hold them all, so it is never
    // overrun. The image is returned in either case, and a test would see the difference in the
    // texels.
    if (buffer && size >= bytes.size())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return image;
}

SCENE::FrameDisplayInfoPtr makeEntry(std::vector<boost::shared_ptr<TOVA::TovaZarnImage>> const& images,
                                     uint64_t frame)
{
    auto entry = boost::make_shared<SCENE::FrameDisplayInfo>();
    entry->frame = frame;
    // The list number is kept well apart from the frame number, so a quad that reported the one
    // for the other would fail the frameNumber check: frame 1 goes with 7001.
    entry->frames.number = 7000 + frame;
    // Each image becomes one frame of the same entry. The pointers are shared, so a test may pass
    // one image several times.
    for (auto const& image : images) {
        TOVA::Frame f;
        f.image = image;
        entry->frames.append(f);
    }
    return entry;
}

class VideoQuadGLTest : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A skip in the base class only leaves the base SetUp, so it has to be asked for again
        // here before a window is opened.
        if (IsSkipped())
            return;
        window = std::make_unique<QWindow>();
        window->setSurfaceType(QWindow::OpenGLSurface);
        window->resize(160, 100);
        window->show();
        // The platform window may not be ready to draw on straight after show(), so events are
        // processed until it is exposed, before a context is made current on it.
        ASSERT_TRUE(gltest::processUntil([&] { return window->isExposed(); }));
        util = boost::shared_ptr<SCENE::SceneUtil>(new SCENE::SceneUtil(nullptr));
        util->setSurface(window.get());
        QSurfaceFormat format = window->format();
        util->setSurfaceFormat(format);
        ASSERT_TRUE(util->makeCurrent());
        // Borrowed from the scene utility and never deleted here. It may be used only while util
        // is alive and its context is current.
        gl = util->functions();
        ASSERT_NE(gl, nullptr);
        scene = std::make_unique<SCENE::Scene>(util, 160, 100, info);
        quad = boost::shared_ptr<VideoQuad>(new VideoQuad(scene.get(), util));
    }
    void TearDown() override
    {
        // TearDown also runs after a skip or a failed assertion in SetUp, when the quad may not
        // have been made.
        if (quad)
            quad->stop();
        // Users go before what they use: the quad holds a plain pointer to the scene, both were
        // given util, and util draws on the window's surface.
        quad.reset();
        scene.reset();
        util.reset();
        window.reset();
    }

    std::vector<uint8_t> readTexture(uint32_t name, int width, int height)
    {
        std::vector<uint8_t> texels(size_t(width * height * 4));
        gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, name);
        // Rows are packed without padding, to match the tightly sized vector. Seven pixels are 28
        // bytes, which an alignment of 8 would stretch to 32 and so write past the end.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Asking for BGRA bytes gives the order that referenceBGRA writes, so the vectors compare
        // directly.
        gl->glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
        gl->glBindTexture(GL_TEXTURE_RECTANGLE_ARB, 0);
        return texels;
    }

    SCENE::GraphicsCardInfo info;
    std::unique_ptr<QWindow> window;
    boost::shared_ptr<SCENE::SceneUtil> util;
    QOpenGLFunctions_2_0* gl = nullptr;
    std::unique_ptr<SCENE::Scene> scene;
    boost::shared_ptr<VideoQuad> quad;
};

TEST_F(VideoQuadGLTest, ASevenByFiveFrameOfEachTypeReachesTheTextureTexelExactThroughThePBO)
{
    gltest::CapturedLog log;
    quad->initGLResources(info);
    ASSERT_TRUE(quad->usePboPath());
    ASSERT_TRUE(quad->hasShader());
    EXPECT_TRUE(log.lines->contains("GL Initialized using shader based rendering."));
    uint64_t frame = 0;
    for (auto type : {ZarnImage::BGRA8, ZarnImage::RGB10, ZarnImage::BGR8}) {
        SCOPED_TRACE(int(type));
        // 7 × 5 = 35 pixels. With three bytes a pixel a row is 21 bytes, not a multiple of four,
        // so a wrong unpack alignment would show up as shifted texels.
        std::vector<uint8_t> const bytes =
            randomBytes(35 * VideoQuad::sourceBytesPerPixel(type), unsigned(type) + 11);
        auto entry = makeEntry({makeImage(7, 5, type, bytes)}, ++frame);
        quad->uploadNextFrameToPBO(entry);
        // The entry is first the binding frame, while its pixels are only in the buffer, and
        // becomes the shown frame once they are copied to the texture.
        EXPECT_EQ(quad->bindingFrame(), entry);
        quad->bindFramePBOToTexture();
        auto const active = quad->activeTextures();
        ASSERT_EQ(active.size(), 1u);
        EXPECT_EQ(active[0]->width, 7u);
        EXPECT_EQ(active[0]->height, 5u);
        EXPECT_EQ(active[0]->frameNumber, frame);
        EXPECT_EQ(quad->shownFrame(), entry);
        EXPECT_EQ(readTexture(active[0]->textureId, 7, 5), referenceBGRA(bytes, type, 35));
    }
    // After three uploads all three buffers are free again, so showing a frame does not use one
    // up.
    EXPECT_EQ(quad->freePixelBufferCount(), 3u);
}

TEST_F(VideoQuadGLTest, TheSimplePathUploadsTheConvertedImageTexelExact)
{
    quad->initGLResources(info);
    quad->fallBackToSimpleRendering();
    EXPECT_FALSE(quad->hasShader());
    EXPECT_FALSE(quad->usePboPath());
    ASSERT_NE(quad->simpleTexture(), 0u);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SCENE::OpenGLRenderer renderer(util.get(), matrix, 0, 0);
    for (auto type : {ZarnImage::BGRA8, ZarnImage::BGR8}) {
        SCOPED_TRACE(int(type));
        std::vector<uint8_t> const bytes =
            randomBytes(35 * VideoQuad::sourceBytesPerPixel(type), unsigned(type) + 3);
        // The frame list is copied out, because the entry that makeEntry returns is gone at the
        // end of this statement.
        TOVA::FrameList frames = makeEntry({makeImage(7, 5, type, bytes)}, 1)->frames;
        boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
        // Emptying the list first makes sure that the image drawn is the one of this round.
        quad->clearDisplayList();
        quad->addFrameList(frames, timeline);
        quad->simpleBasicGLRender(&renderer);
        EXPECT_EQ(readTexture(quad->simpleTexture(), 7, 5), referenceBGRA(bytes, type, 35));
    }
}

TEST_F(VideoQuadGLTest, FourFramesOutrunTheThreePBOsAndAnUndersizedImageIsNotRead)
{
    gltest::CapturedLog log;
    quad->initGLResources(info);
    std::vector<uint8_t> const bytes = randomBytes(35 * 4, 5);
    auto image = makeImage(7, 5, ZarnImage::BGRA8, bytes);
    // One image used four times still needs four buffers, one for each frame of the entry.
    auto four = makeEntry({image, image, image, image}, 1);
    quad->uploadNextFrameToPBO(four);
    EXPECT_TRUE(log.lines->contains("Out of PBO resources. Needed: 4 only Had: 3"));
    // The upload is all or nothing: with one buffer short no frame is staged and none of the three
    // is taken, so the next upload can go ahead.
    EXPECT_EQ(quad->bindingFrame(), nullptr);
    EXPECT_EQ(quad->freePixelBufferCount(), 3u);

    // A type with no bytes a pixel: its promise of 7 × 5 pixels is not read; the texture stays black.
    auto empty = makeEntry({boost::make_shared<TOVA::TovaZarnImage>(7, 5, ZarnImage::RGBV)}, 2);
    quad->uploadNextFrameToPBO(empty);
    quad->bindFramePBOToTexture();
    EXPECT_TRUE(log.lines->contains("Viewer image too small to upload"));
    auto const active = quad->activeTextures();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(readTexture(active[0]->textureId, 7, 5), std::vector<uint8_t>(35 * 4, 0));
}

TEST_F(VideoQuadGLTest, QuadGeometryFollowsTheAspectModeAndPicking)
{
    quad->initGLResources(info);
    quad->updateQuad(4096, 2160, 0);
    // The quad is one unit wide and centred on the origin, so its height is 2160 / 4096 =
    // 0.52734375 and the top edge lies at half of that.
    EXPECT_FLOAT_EQ(quad->vertices()[0].y, 0.52734375f / 2);
    EXPECT_NEAR(quad->aspectRatio(), 1.8963f, 1e-4);
    EXPECT_FLOAT_EQ(util->getCamera()->targetPixelWidth(), 4096.0f);
    // In mode 1 the given factor scales the height: 0.52734375 × 0.5 = 0.263671875. The setter is
    // followed by updateDisplayParameters before the quad is worked out again.
    quad->setAspectRatioMode(1, 0.5f);
    quad->updateDisplayParameters();
    quad->updateQuad(4096, 2160, 0);
    EXPECT_FLOAT_EQ(quad->vertices()[0].y, 0.263671875f / 2);
    quad->setAspectRatioMode(0, 1.0f);
    quad->updateDisplayParameters();
    // With a width of 0 there is no ratio to compute, and the height falls back to 0.75, that is
    // 4:3.
    quad->updateQuad(0, 100, 0);
    EXPECT_FLOAT_EQ(quad->vertices()[0].y, 0.75f / 2);
    // Vertex 0 top left, 2 bottom right; texture s, t from the top left.
    auto const v = quad->vertices();
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);

    float nx = -1, ny = -1;
    // A point outside the quad is clamped to its nearest corner, here the top left, and still
    // counts as a hit.
    EXPECT_TRUE(quad->getNormalizedCoords(-2.0f, 2.0f, nx, ny));
    EXPECT_EQ(nx, 0.0f);
    EXPECT_EQ(ny, 0.0f);
    // Across, −0.5 to 0.5 maps to 0 to 1, so 0.25 gives 0.75; a y of 0 is the middle, 0.5.
    EXPECT_TRUE(quad->getNormalizedCoords(0.25f, 0.0f, nx, ny));
    EXPECT_FLOAT_EQ(nx, 0.75f);
    EXPECT_FLOAT_EQ(ny, 0.5f);
    quad->setDisplayMode(1);
    quad->updateDisplayParameters();
    nx = ny = -1;
    // Display mode 1 gives no picking. The call returns false and leaves nx as the caller set it.
    EXPECT_FALSE(quad->getNormalizedCoords(0.0f, 0.0f, nx, ny));
    EXPECT_EQ(nx, -1.0f);
}

TEST_F(VideoQuadGLTest, WithoutAFunctionTableNothingIsMadeAndTheQuadRemembersIt)
{
    // This utility never gets a surface, so it has no function table to offer, while the scene is
    // the working one of the fixture.
    boost::shared_ptr<SCENE::SceneUtil> none(new SCENE::SceneUtil(nullptr));
    VideoQuad orphan(scene.get(), none);
    orphan.initGLResources(info);
    EXPECT_TRUE(orphan.glUnavailable());
    EXPECT_FALSE(orphan.usePboPath());
    EXPECT_FALSE(orphan.hasShader());
    orphan.stop();
}

// Counts the frame-updated posts of the drawing.
class CountingQuad : public VideoQuad
{
public:
    using VideoQuad::VideoQuad;
    int posts = 0;

protected:
    void onFrameUpdatePosted() override
    {
        // The base class is still called after the count, so the quad under test behaves as it
        // would without counting.
        ++posts;
        VideoQuad::onFrameUpdatePosted();
    }
};

TEST_F(VideoQuadGLTest, AnEntryDrawnAgainIsReportedOnceAndAPausedQuadLeavesTheListAlone)
{
    CountingQuad counting(scene.get(), util);
    counting.initGLResources(info);
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    SCENE::OpenGLRenderer renderer(util.get(), matrix, 0, 0);
    TOVA::FrameList frames = makeEntry({makeImage(7, 5, ZarnImage::BGRA8, randomBytes(140, 1))}, 1)->frames;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    counting.addFrameList(frames, timeline); // shown at once
    counting.draw(&renderer);                // staged into the PBO
    counting.draw(&renderer);                // copied into the texture and drawn
    ASSERT_EQ(counting.activeTextures().size(), 1u);
    int const afterFirst = counting.posts;
    EXPECT_EQ(afterFirst, 1);
    // Drawing twice more with an unchanged list must neither report the frame again nor add
    // textures.
    counting.draw(&renderer); // nothing new: the same textures again, no second report
    counting.draw(&renderer);
    EXPECT_EQ(counting.posts, afterFirst);
    EXPECT_EQ(counting.activeTextures().size(), 1u);

    // Not playing: an entry without the display-now flag waits in the list.
    auto waiting = makeEntry({makeImage(7, 5, ZarnImage::BGRA8, randomBytes(140, 2))}, 2);
    counting.clearDisplayList();
    counting.addFrameList(waiting->frames, timeline);
    // The list is a copy, but its elements are pointers to the queued entries, so clearing the
    // flag here reaches the entry that draw will look at.
    counting.displayListCopy().front()->immediate = false;
    counting.draw(&renderer);
    EXPECT_EQ(counting.displayListSize(), 1u);
    EXPECT_EQ(counting.activeTextures().front()->frame.image, frames.first().image);
    // The quad is stopped while the fixture's scene, which it points to, still exists.
    counting.stop();
}

// The quad in the scene window: a frame list shown at once is drawn by the GUI-thread passes; the grab
// matches the picture the CPU computes for each channel mode.
TEST_F(GLTest, TheSceneWindowShowsTheFrameInEachChannelMode)
{
    SCENE::SceneWidget window;
    window.resize(400, 200);
    window.initQtWidgetSettings(nullptr);
    window.show();
    auto const& scene = window.scene();
    auto const& quad = window.videoQuad();
    ASSERT_TRUE(gltest::processUntil([&] { return window.glInitialized() && scene->passesRun() > 1; }));
    ASSERT_TRUE(quad->hasShader());
    // The picture and the window are both 2:1, so fitting both ways puts the centre of the grab
    // inside the picture.
    window.setZoom(SCENE::ZoomFitBoth, 1.0f);
    // 8 × 4 pixels in one colour, so filtering cannot blur it: B 40, G 120, R 200.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 32; ++i)
        bytes.insert(bytes.end(), {40, 120, 200, 255});
    TOVA::FrameList frames = makeEntry({makeImage(8, 4, ZarnImage::BGRA8, bytes)}, 1)->frames;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    struct Case
    {
        int mode;
        int r, g, b;
    };
    // Mode 0 shows the colour as it is; modes 1, 2 and 3 show red, green or blue alone as grey, so
    // the three results are equal.
    for (Case const c :
         {Case{0, 200, 120, 40}, Case{1, 200, 200, 200}, Case{2, 120, 120, 120}, Case{3, 40, 40, 40}}) {
        SCOPED_TRACE(c.mode);
        quad->setChannelMode(c.mode);
        quad->addFrameList(frames, timeline);
        // A new list needs one pass to be staged and another to reach the texture. Waiting for
        // more than three further passes keeps the grab from catching the previous mode.
        uint64_t const after = scene->passesRun() + 3;
        ASSERT_TRUE(gltest::processUntil([&] { return scene->passesRun() > after; }));
        ASSERT_TRUE(window.sceneUtil()->makeCurrent());
        // The image comes as a plain pointer that the caller owns. The context is made current
        // first, because the grab runs on this thread.
        std::unique_ptr<QImage> image(window.sceneUtil()->renderToImage());
        ASSERT_NE(image, nullptr);
        QRgb const centre = image->pixel(image->width() / 2, image->height() / 2);
        // One step of difference is allowed for rounding between the shader's floating-point
        // colours and bytes.
        EXPECT_NEAR(qRed(centre), c.r, 1);
        EXPECT_NEAR(qGreen(centre), c.g, 1);
        EXPECT_NEAR(qBlue(centre), c.b, 1);
    }
    window.stop();
}

} // namespace
