#include "RenderTestSupport.h"
#include "SceneTestSupport.h"

#include "viewer/render/MetalRenderer.h"
#include "viewer/render/VideoQuadMetal.h"
#include "viewer/render/ViewFramingContext.h"

#include "frames/TovaZarnImage.h"
#include "imaging/metal/MetalMemImageParameter.h"
#include "timeline/TimeLine_Core.h"

#include <boost/make_shared.hpp>

#include <cstring>

using namespace SCENE;
using scenetest::RenderFixture;
using scenetest::TestScene;

namespace {

class VideoQuadMetalTest : public RenderFixture
{
protected:
    void pass()
    {
        MetalResourcesVisitor resources(renderer);
        quad->accept(&resources);
        float matrix[16];
        scene.camera.getOrthoMatrix(matrix);
        renderer->setClearColor(0, 0, 0);
        renderer->beginRenderPass(*layer);
        {
            MetalRenderer renderer_(renderer, layer, matrix, 41708, 0);
            quad->sceneDraw(&renderer_);
        }
        renderer->endRenderPass();
        ++passes;
    }
    // A BGRA frame of one colour.
    static boost::shared_ptr<TOVA::TovaZarnImage> solid(int w, int h, uint8_t b, uint8_t g, uint8_t r)
    {
        auto image = boost::make_shared<TOVA::TovaZarnImage>(uint64_t(w), uint64_t(h), ZarnImage::BGRA8);
        auto* bytes = reinterpret_cast<uint8_t*>(image->getImageBuffer());
        for (int i = 0; i < w * h; ++i) {
            bytes[4 * i] = b;
            bytes[4 * i + 1] = g;
            bytes[4 * i + 2] = r;
            bytes[4 * i + 3] = 255;
        }
        image->beginAsync();
        image->endAsync(true, {});
        return image;
    }
    static TOVA::FrameList listOf(boost::shared_ptr<TOVA::TovaZarnImage> const& image, uint64_t number)
    {
        TOVA::FrameList list;
        list.number = number;
        TOVA::Frame frame;
        frame.image = image;
        list.append(frame);
        return list;
    }

    TestScene scene{400, 200};
    boost::shared_ptr<VideoQuadMetal> quad = boost::make_shared<VideoQuadMetal>(&scene);
    uint64_t passes = 0;
};

TEST_F(VideoQuadMetalTest, UploadWrapsTheHostBytesAndAnUnchangedRecordMakesNoTexture)
{
    scene.camera.setTarget(1.0f, 0.5f, 64, 32, 0);
    scene.camera.setViewportZoom(ZoomFitWidth, 1);
    auto image = solid(64, 32, 0, 0, 255);
    TOVA::FrameList list = listOf(image, 7);
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    quad->addFrameList(list, timeline);
    pass();
    ASSERT_EQ(quad->texturesMade(), 1u);
    auto const metal = image->getViewerMetalImage();
    ASSERT_TRUE(metal && metal->buffer && metal->buffer->mtlMem());
    EXPECT_TRUE(metal->buffer->mtlMem()->isNoCopy());
    EXPECT_EQ(metal->buffer->mtlMem()->contents(), static_cast<void*>(image->getImageBuffer()))
        << "the texture reads the decoded bytes themselves";
    auto const pixels = presented(passes);
    expectColour(pixels[100 * width + 200], {1, 0, 0, 1}, "red frame", 200, 100);

    // The same record again, and passes with nothing new: no texture is made.
    FrameDisplayInfoPtr current = quad->currentFrame();
    EXPECT_FALSE(quad->uploadNextFrameToMetal(current));
    pass();
    pass();
    EXPECT_EQ(quad->texturesMade(), 1u);
    presented(passes); // the passes have read the bytes before the test changes them

    // A changed pixel shows through the shared bytes on the next upload of a new record.
    auto* bytes = reinterpret_cast<uint8_t*>(image->getImageBuffer());
    for (int i = 0; i < 64 * 32; ++i) {
        bytes[4 * i + 1] = 255;
        bytes[4 * i + 2] = 0;
    }
    TOVA::FrameList again = listOf(image, 8);
    quad->addFrameList(again, timeline);
    pass();
    EXPECT_EQ(quad->texturesMade(), 2u);
    EXPECT_EQ(image->getViewerMetalImage(), metal) << "wrapped once per image";
    expectColour(presented(passes)[100 * width + 200], {0, 1, 0, 1}, "green frame", 200, 100);
}

// The precache reads the record on screen (an edit keeps its frames) under a lock the drawing does not
// take: the drawing must leave the record's list as it is, not detach it from the copies others hold.
TEST_F(VideoQuadMetalTest, DrawingLeavesTheSharedListOfTheRecordOnScreenAlone)
{
    scene.camera.setTarget(1.0f, 0.5f, 64, 32, 0);
    TOVA::FrameList list = listOf(solid(64, 32, 0, 0, 255), 7);
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    quad->addFrameList(list, timeline);
    FrameDisplayInfoPtr const record = quad->displayListCopy().front();
    ASSERT_TRUE(record->frames.isSharedWith(list));
    pass(); // the upload and the first draw
    ASSERT_EQ(quad->currentFrame(), record);
    EXPECT_TRUE(record->frames.isSharedWith(list)) << "the upload took the list apart";
    TOVA::FrameList const held = record->frames; // as an edit's precache turn copies it
    pass();                                      // a repeat draw of the same record
    EXPECT_TRUE(record->frames.isSharedWith(held)) << "the draw took the list apart";
    EXPECT_TRUE(record->frames.isSharedWith(list));
}

TEST_F(VideoQuadMetalTest, NotificationsGeometryAndPicking)
{
    std::vector<unsigned long> updates;
    quad->addFrameUpdateCallback(
        [&](auto, unsigned long frame, FrameType, TOVA::FrameList, int) { updates.push_back(frame); });
    // With no frame ever shown, every pass reports an empty frame.
    pass();
    quad->notificationCheck();
    pass();
    quad->notificationCheck();
    EXPECT_EQ(updates.size(), 2u);
    EXPECT_FALSE(quad->update()) << "no new frame for the pass";

    // The update of the pass that shows a new frame tells so, and takes it for the draw.
    auto image = solid(200, 100, 10, 20, 30);
    TOVA::FrameList list = listOf(image, 9);
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    quad->addFrameList(list, timeline);
    EXPECT_TRUE(quad->update());
    EXPECT_EQ(quad->displayListSize(), 0u);
    pass();
    EXPECT_FALSE(quad->update()) << "the frame is new once";
    quad->notificationCheck();
    pass();
    quad->notificationCheck();
    EXPECT_EQ(updates.size(), 3u) << "a shown frame is reported once";
    EXPECT_FLOAT_EQ(quad->getAspectRatio(), 2.0f);

    // 2D picking: beside the picture clamps onto its edge; stereo gives no point.
    float nx = -1, ny = -1;
    EXPECT_TRUE(quad->contains(0.0f, 0.0f));
    EXPECT_FALSE(quad->contains(0.6f, 0.0f));
    ASSERT_TRUE(quad->getNormalizedCoords(-0.7f, -0.4f, nx, ny));
    EXPECT_FLOAT_EQ(nx, 0.0f);
    EXPECT_FLOAT_EQ(ny, 1.0f);
    ASSERT_TRUE(quad->getNormalizedCoords(0.7f, 0.4f, nx, ny));
    EXPECT_FLOAT_EQ(nx, 1.0f);
    EXPECT_FLOAT_EQ(ny, 0.0f);
    quad->setDisplayMode(1);
    pass();
    EXPECT_FALSE(quad->getNormalizedCoords(0.0f, 0.0f, nx, ny));

    // The framing contexts follow the quad's corners.
    auto const corners = quad->vertices();
    EXPECT_FLOAT_EQ(corners[0].y, 0.25f);
    EXPECT_FLOAT_EQ(corners[2].y, -0.25f);
}

} // namespace
