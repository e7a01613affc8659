/*
 * Checks how a frame request is filled from its defaults and from its two constructors, one taking
 * a single output's format and size, the other a ready list of outputs. The request refers to its
 * image cache weakly, so whoever creates the cache has to keep it. The last test covers the clip
 * frame reference and the names of the modes.
 */
#include "clip/ClipTestSupport.h"

#include "frames/FrameRequest.h"
#include "frames/TovaZarnImage.h"

#include <gtest/gtest.h>

namespace {

// Stands in where only the identity and lifetime of a cache matter: it stores nothing, refuses
// each insert and finds nothing.
struct NullCache : TOVA::IImageCache
{
    bool insert(std::uintptr_t, long, TOVA::FrameKey const&,
                boost::shared_ptr<TOVA::TovaZarnImage> const&) override
    {
        return false;
    }
    boost::shared_ptr<TOVA::TovaZarnImage> find(TOVA::FrameKey const&) override { return {}; }
};

} // namespace

TEST(FrameRequestTest, DefaultSpecification)
{
    const TOVA::frame_spec spec;
    EXPECT_EQ(spec.mode, 0);
    EXPECT_EQ(spec.requestType, 0);
    EXPECT_EQ(spec.resizeFilter, 6);
    EXPECT_FALSE(spec.resizeToOutput || spec.selectedSlugsOnly || spec.smpteRestricted || spec.pppScalar ||
                 spec.restrictHalfFloatOutputs || spec.borderlessResize || spec.convertImageColorSpace ||
                 spec.stillDecodeFlag || spec.noGpu);
    EXPECT_FALSE(spec.imageCache.lock());
    EXPECT_FALSE(spec.exportContext);
    ASSERT_EQ(spec.outputs.size(), 1u);
    const TOVA::frame_type& out = spec.outputs[0];
    EXPECT_FALSE(out.gpuResident);
    EXPECT_EQ(out.pixelType, ZarnImage::BGR8);
    EXPECT_EQ(out.width, -1);
    EXPECT_EQ(out.height, -1);
    EXPECT_EQ(out.colorSpace, pixel::ColorSpace());
    EXPECT_TRUE(out.outputTransform.enabled);
    EXPECT_EQ(out.outputTransform.colorSpace, 1);
    EXPECT_EQ(out.outputTransform.gamma, 1005);
    EXPECT_EQ(out.outputTransform.midGreyPercent, 18);
    EXPECT_EQ(out.outputTransform.hdrPeakNits, 10000);
}

TEST(FrameRequestTest, ConstructorArgumentsMapToFields)
{
    boost::shared_ptr<TOVA::IImageCache> cache(new NullCache);
    // Many neighbouring parameters are plain bools, so the compiler accepts two of them swapped.
    // The mix of true and false lets the checks below notice a swap between flags of different
    // value.
    const TOVA::frame_spec spec(TOVA::ModeHalf, ZarnImage::RGB16I, 1920, 1080, TOVA::RequestExport, cache, 1,
                                true, false, false, true, false, true, Effect::ResizeFilter::Type(2),
                                Export3dMode(0), true, false, true, {});
    EXPECT_TRUE(spec.selectedSlugsOnly);
    EXPECT_FALSE(spec.resizeToOutput);
    EXPECT_TRUE(spec.pppScalar);
    EXPECT_TRUE(spec.borderlessResize);
    EXPECT_TRUE(spec.convertImageColorSpace);
    EXPECT_TRUE(spec.noGpu);
    EXPECT_EQ(spec.hdrTrack, 1);
    EXPECT_EQ(spec.outputs[0].width, 1920);
    EXPECT_EQ(spec.outputs[0].pixelType, ZarnImage::RGB16I);
    EXPECT_EQ(spec.imageCache.lock(), cache);
    EXPECT_EQ(spec.cacheTag, 0u);

    // The request does not keep its cache alive.
    const TOVA::frame_spec copy(spec);
    // This was the last owner, so the copy's weak reference can no longer be locked.
    cache.reset();
    EXPECT_FALSE(copy.imageCache.lock());

    std::vector<TOVA::frame_type> outputs(2);
    outputs[1].gpuResident = true;
    const TOVA::frame_spec several(TOVA::ModeFull, outputs, TOVA::RequestViewer, {}, 0, false, true, false,
                                   false, false, false, Effect::ResizeFilter::Type(6), Export3dMode(0), false,
                                   false, false, {});
    // The list is taken as given, so the second entry keeps its own flag.
    ASSERT_EQ(several.outputs.size(), 2u);
    EXPECT_TRUE(several.outputs[1].gpuResident);
    EXPECT_TRUE(several.resizeToOutput);
}

TEST(FrameRequestTest, FrameReferences)
{
    auto clip = pellix::test::makeTestClip();
    // The two numbers differ so that an exchange of clip frame and frame would show.
    const CLIP::frame_t clipFrame(TOVA::frame_spec(), clip, 100, 7);
    EXPECT_EQ(clipFrame.clipFrame, 100);
    EXPECT_EQ(clipFrame.frame, 7u);
    EXPECT_EQ(clipFrame.source, clip);

    EXPECT_EQ(TOVA::modeToString(TOVA::ModeCustom), "Custom");
    EXPECT_EQ(TOVA::modeToString(TOVA::Mode(3)), "1/2");
    // A value without a name gives a fixed text instead of failing.
    EXPECT_EQ(TOVA::modeToString(TOVA::Mode(5)), "Unknown");
}
