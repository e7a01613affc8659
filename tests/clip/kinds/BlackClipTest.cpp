/*
 * Checks the black clip along its two routes, finished frames from getFrame() and its relatives,
 * and decode graphs that are run to get an image, and expects zero bytes from both. The frame
 * tests change size and pixel type on one clip and read the effect from the next frame. The graph
 * test feeds lists of output sizes and compares size, key and pixels. The last test covers the
 * phony clip, whose sample answers are shared between instances and whose copy is the clip itself.
 */
#include "SourceGraphRun.h"

#include "clip/ClipMetadataStore.h"
#include "clip/kinds/BlackClip.h"
#include "clip/kinds/PhonyClip.h"
#include "frames/Context.h"
#include "frames/FrameContext.h"
#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"
#include "imaging/core/Context.h"
#include "imaging/core/PixelType.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TOVA::BlackClip;

// A missing buffer counts as a failure, so an image without pixels cannot pass as black. The byte
// count is width times height times channels times bytes per channel, for example 1024 x 768 x 3 x
// 1 = 2359296, and is worked out in 64 bits so that large sizes do not overflow.
bool allZero(TOVA::TovaZarnImage& image)
{
    auto const* bytes = reinterpret_cast<unsigned char const*>(image.getImageBuffer());
    if (!bytes)
        return false;
    std::uint64_t const size = std::uint64_t(image.getImageWidth()) * std::uint64_t(image.getImageHeight()) *
                               std::uint64_t(image.getNumChannels() * image.getBytesPerChannel());
    return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}

// The 3 is the frame number that the returned image must carry.
CLIP::frame_t frameRequest(boost::shared_ptr<TOVA::Clip> const& clip, TOVA::FrameRequestType kind)
{
    CLIP::frame_t request(clip, 3, 10);
    request.requestType = kind;
    return request;
}

TEST(BlackClipTest, FramesFollowTheCustomSizeAndPixelType)
{
    boost::shared_ptr<BlackClip> const clip(new BlackClip);
    EXPECT_EQ(clip->getClipType(), 1);
    // The clip counts one frame, yet the request for frame 3 below is answered and keeps its
    // number.
    EXPECT_EQ(clip->frame_count(), 1);
    TOVA::Frame frame = clip->getFrame(frameRequest(clip, TOVA::RequestViewer));
    ASSERT_TRUE(frame.image);
    EXPECT_EQ(frame.image->getImageWidth(), 1024);
    EXPECT_EQ(frame.image->getImageHeight(), 768);
    EXPECT_EQ(frame.image->getPixelType(), ZarnImage::BGR8);
    EXPECT_EQ(frame.image->getFrameNumber(), 3);
    EXPECT_TRUE(allZero(*frame.image));

    clip->setCustomSize(QSize(1920, 1080));
    frame = clip->getFrame(frameRequest(clip, TOVA::RequestViewer));
    EXPECT_EQ(frame.image->getImageWidth(), 1920);
    EXPECT_EQ(frame.image->getImageHeight(), 1080);
    // The size shows in the frames alone: customSize() still answers an invalid size after the
    // setter, and getPixelType() answers 0.
    EXPECT_FALSE(clip->customSize().isValid());
    EXPECT_EQ(clip->getPixelType(), ZarnImage::PixelType(0));

    clip->setPixelType(ZarnImage::ARGB16);
    auto const copy = boost::dynamic_pointer_cast<BlackClip>(clip->copy(false, false));
    ASSERT_TRUE(copy);
    // The copy has to carry both the size and the pixel type. The type that was set arrives as the
    // post-fit type, while the image itself is made as RGB16I.
    frame = copy->getFrame(frameRequest(copy, TOVA::RequestExport));
    EXPECT_EQ(frame.image->getImageWidth(), 1920);
    EXPECT_EQ(frame.image->getPixelType(), ZarnImage::RGB16I);
    EXPECT_EQ(frame.image->getPostFitPixelType(), ZarnImage::ARGB16);

    TOVA::FrameList const list = clip->getFrameList(frameRequest(clip, TOVA::RequestViewer));
    ASSERT_EQ(list.size(), 1);
    EXPECT_TRUE(list.first().image);
}

TEST(BlackClipTest, FittedFrameIsFittedToTheCustomSize)
{
    boost::shared_ptr<BlackClip> const clip(new BlackClip);
    clip->setCustomSize(QSize(64, 32));
    CLIP::frame_t request = frameRequest(clip, TOVA::RequestViewer);
    request.resizeToOutput = true;
    // This flag must travel from the request to the image, where it is read back below.
    request.smpteRestricted = true;
    TOVA::Frame const frame = clip->getFittedFrame(request);
    ASSERT_TRUE(frame.image);
    // Already at the custom size: the fit has nothing to do.
    EXPECT_FALSE(frame.image->isFitEnabled());
    EXPECT_EQ(frame.image->getImageWidth(), 64);
    EXPECT_EQ(frame.image->getImageHeight(), 32);
    EXPECT_TRUE(frame.image->isSMPTERestricted());
    EXPECT_TRUE(allZero(*frame.image));
}

TEST(BlackClipTest, DecodeGraphTakesTheLargestOutputAndItsKey)
{
    ZarnImageProcessing::Context processing{1};
    TOVA::Context context;
    context.imageProcessingContext = &processing;
    BlackClip clip;
    EXPECT_EQ(clip.getKey(1920, 1080), "BC1920:1080");

    // Width and height are the expected result. Each is the largest value asked on its own axis,
    // so outputs of 1920x0 and 0x200 give 1920x200, a size no single output named. An empty list,
    // or one holding just zeros, gives 64x64.
    struct Case
    {
        std::vector<std::pair<unsigned long, unsigned long>> outputs;
        unsigned long width, height;
    };
    Case const cases[] = {
        {{}, 64, 64},
        {{{1920, 1080}, {3840, 1600}}, 3840, 1600},
        {{{0, 0}}, 64, 64},
        {{{1920, 0}, {0, 200}}, 1920, 200},
    };
    for (Case const& c : cases) {
        TOVA::FrameContext request;
        request.pixelType = int(ZarnImageProcessing::PixelType_BGR8);
        for (auto const& size : c.outputs) {
            TOVA::OutputRequest output;
            output.width = size.first;
            output.height = size.second;
            request.outputs.push_back(output);
        }
        // The key starts non-empty to show that the clip appends to what the caller has gathered:
        // 1920x200 ends as TBC1920:200.
        std::string key = "T";
        unsigned long width = 0, height = 0;
        auto const root = clip.createDecodeGraph(&context, request, key, width, height);
        ASSERT_TRUE(root);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(key, "T" + clip.getKey(c.width, c.height));
        // The graph is a single node, which the helper then runs to get at the pixels.
        EXPECT_TRUE(root->children.empty());
        auto const image = pellix::test::runSourceGraph(root, &processing);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        auto const bytes = pellix::test::pixelBytes(*image);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(PhonyClipTest, SampleAnswersAreSharedProcessWide)
{
    boost::shared_ptr<PhonyClip> first(new PhonyClip);
    boost::shared_ptr<PhonyClip> const second(new PhonyClip);
    // Pointers are compared here, not contents: two separate clips must hand out the same metadata
    // object.
    EXPECT_EQ(first->getMetadata(), second->getMetadata());
    EXPECT_EQ(first->getMetadata()->items.size(), 95);
    EXPECT_EQ(first->getLookSettings(), second->getLookSettings());
    // The look settings and their meta counterpart are two objects, so a change to one is not a
    // change to the other. The framing settings follow the same rule.
    EXPECT_NE(first->getLookSettings(), first->getMetaLookSettings());
    EXPECT_EQ(first->getFramingSettings(), second->getFramingSettings());
    EXPECT_NE(first->getMetaFramingSettings(), first->getFramingSettings());
    EXPECT_EQ(first->copy(true, true), first);
    EXPECT_EQ(first->getClipType(), 0);
    EXPECT_EQ(first->path(), QStringLiteral("/tmp/some_clip_name.k7q"));
    EXPECT_EQ(first->name(), QStringLiteral("Some clip name"));
    EXPECT_EQ(first->getId(), QStringLiteral("clip_id"));
    EXPECT_EQ(first->frame_size(), QSize(19200, 1080));
    EXPECT_EQ(first->source_size(), QSize(3840, 2160));
    EXPECT_NEAR(first->frame_rate_ex().fps, 29.97, 0.001);
    EXPECT_EQ(first->audio_sample_rate(), 44100u);

    // The copy shares the object: it goes once, with its last owner.
    boost::weak_ptr<PhonyClip> const watch = first;
    // A copy with its own reference count over the same raw pointer would let the watch expire at
    // the first reset, and the object would be deleted a second time at the next one.
    boost::shared_ptr<TOVA::Clip> copy = first->copy(false, false);
    first.reset();
    EXPECT_FALSE(watch.expired());
    copy.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
