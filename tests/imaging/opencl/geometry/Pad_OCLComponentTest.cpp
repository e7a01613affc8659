// The OpenCL pad and transfer components: centring, cropping to the centre, odd growth and shrink, zeroed
// canvas and pass-through.
#include "GeometryFixture.h"
#include "LogCapture.h"

#include "imaging/cpu/Pad_Component.h"
#include "imaging/opencl/OpenCLTransferComponent.h"
#include "imaging/opencl/Pad_OCLComponent.h"

using namespace geometrytest;

namespace {

// Where the source starts on one axis of the canvas: half the growth toward zero, except that a growth of 1
// gives 1; an odd shrink drops the extra column at the right and the extra row at the bottom.
std::int64_t centred(std::uint64_t target, std::uint64_t source)
{
    const std::int64_t d = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(source);
    return d == 1 ? 1 : d / 2;
}

// Each case: source and target sizes of a 1-byte-per-pixel-channel BGR8 frame, compared pixel by pixel
// with the expected placement (source pixel or zero).
struct PadCase
{
    std::uint64_t sw, sh, tw, th;
};

class PadPlacementTest : public ::testing::TestWithParam<PadCase>
{
};

TEST_P(PadPlacementTest, PlacesTheSourceOnAZeroCanvas)
{
    REQUIRE_OPENCL(cl);
    const PadCase c = GetParam();
    Context processing{0};
    const auto samples = ramp<std::uint8_t>(c.sw * c.sh * 3, 3, 255);
    std::vector<std::uint8_t> shifted(samples);
    for (auto& s : shifted)
        s = static_cast<std::uint8_t>(s + 1); // no source sample is 0
    Pad_OCLComponent pad(&processing, cl);
    pad.setup(false, PixelType_BGR8, Pad_Component_Settings{c.tw, c.th});
    const Outcome out = run(pad, *cl, image(PixelType_BGR8, c.sw, c.sh, 3, shifted));
    ASSERT_TRUE(out.ok);
    const auto result = out.device();
    ASSERT_EQ(result->name, "Padded Image");
    EXPECT_EQ(result->width, c.tw);
    EXPECT_EQ(result->height, c.th);
    EXPECT_EQ(result->stride, c.tw * 3);
    const auto got = out.samples<std::uint8_t>();
    const std::int64_t dx = centred(c.tw, c.sw), dy = centred(c.th, c.sh);
    // Every canvas pixel over the source shows it, also along the edges of a smaller canvas.
    for (std::int64_t y = 0; y < static_cast<std::int64_t>(c.th); ++y)
        for (std::int64_t x = 0; x < static_cast<std::int64_t>(c.tw); ++x) {
            const std::int64_t sx = x - dx, sy = y - dy;
            const bool inside = sx >= 0 && sy >= 0 && sy < static_cast<std::int64_t>(c.sh) &&
                                sx < static_cast<std::int64_t>(c.sw);
            for (int k = 0; k < 3; ++k) {
                const std::uint8_t expected = inside ? shifted[(sy * c.sw + sx) * 3 + k] : 0;
                ASSERT_EQ(got[(y * c.tw + x) * 3 + k], expected) << "pixel " << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PadPlacementTest,
                         ::testing::Values(PadCase{62, 20, 64, 20}, PadCase{63, 20, 64, 20},
                                           PadCase{64, 12, 64, 20}, PadCase{64, 20, 64, 12},
                                           PadCase{70, 20, 64, 20}, PadCase{71, 20, 64, 20},
                                           PadCase{9, 3, 9, 1}, PadCase{30, 10, 37, 15},
                                           PadCase{41, 17, 33, 9}, PadCase{65, 20, 64, 20},
                                           PadCase{64, 21, 64, 20}, PadCase{71, 13, 64, 20},
                                           PadCase{60, 27, 64, 20}, PadCase{43, 19, 40, 16}));

TEST(Pad_OCLComponentTest, ZeroesTheTailOfAnOddByteCount)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    // 3 x 3 BGR8 is 27 bytes: six whole words and three tail bytes, all outside the picture here.
    Pad_OCLComponent pad(&processing, cl);
    pad.setup(false, PixelType_BGR8, Pad_Component_Settings{3, 3});
    const Outcome out = run(pad, *cl, image<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {200, 201, 202}));
    ASSERT_TRUE(out.ok);
    const auto got = out.samples<std::uint8_t>();
    ASSERT_EQ(got.size(), 27u);
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], (i >= 12 && i < 15) ? 200 + (i - 12) : 0) << i;
}

TEST(Pad_OCLComponentTest, SameSizeIsHandedOnAndSetupIsDescribed)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    Pad_OCLComponent pad(&processing, cl);
    pad.setup(false, PixelType_BGR8, Pad_Component_Settings{4, 2});
    EXPECT_EQ(pad.details(), "4x2");
    EXPECT_EQ(pad.friendlyName(), "Pad OpenCL");
    pellix::test::LogCapture log;
    const Outcome out = run(pad, *cl, image(PixelType_BGR8, 4, 2, 3, ramp<std::uint8_t>(24, 1, 255)));
    ASSERT_TRUE(out.ok);
    ASSERT_EQ(out.results.size(), 1u);
    EXPECT_EQ(out.device()->width, 4u);
    EXPECT_NE(out.device()->name, "Padded Image");
    EXPECT_FALSE(log.contains("Padding Image"));
}

// Larger, smaller, by odd and even differences and one way each: the OpenCL pad gives the CPU pad's picture,
// so that a graph shows the same frame on either.
TEST(Pad_OCLComponentTest, GivesTheCpuPadsPictureForLargerAndSmallerCanvases)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    const auto input = image(PixelType_RB6I, 33, 21, 3, ramp<std::uint16_t>(33 * 21 * 3, 5, 65535));
    for (const Pad_Component_Settings target :
         {Pad_Component_Settings{40, 25}, Pad_Component_Settings{31, 19}, Pad_Component_Settings{34, 21},
          Pad_Component_Settings{30, 18}, Pad_Component_Settings{32, 20}, Pad_Component_Settings{20, 21},
          Pad_Component_Settings{33, 8}, Pad_Component_Settings{26, 24}, Pad_Component_Settings{36, 15},
          Pad_Component_Settings{1, 1}}) {
        Pad_Component cpu(&processing);
        cpu.setup(target);
        cpu.addParameters({input});
        ASSERT_TRUE(cpu.process());
        auto host = boost::dynamic_pointer_cast<HostImageParameter>(cpu.results.front());
        Pad_OCLComponent gpu(&processing, cl);
        gpu.setup(false, PixelType_RB6I, target);
        const Outcome out = run(gpu, *cl, input);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.samples<std::uint16_t>(), hostSamples<std::uint16_t>(*host)) << target.toString();
    }
}

TEST(OpenCLTransferComponentTest, HandsHostImagesOnWithoutDeviceWork)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    OpenCLTransferComponent transfer(&processing, cl);
    EXPECT_EQ(transfer.friendlyName(), "OpenCL Transfer Component");
    const auto host = image<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {1, 2, 3});
    transfer.addParameters({host});
    ResourceList available, produced;
    ASSERT_TRUE(transfer.process(available, produced));
    EXPECT_TRUE(produced.empty());
    ASSERT_EQ(transfer.results.size(), 1u);
    EXPECT_EQ(transfer.results.front(), host);
}

TEST(OpenCLTransferComponentTest, AnEmptyFirstSetGivesNothing)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    OpenCLTransferComponent transfer(&processing, cl);
    transfer.addParameters({});
    transfer.addParameters({image<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {1, 2, 3})});
    ResourceList available, produced;
    EXPECT_FALSE(transfer.process(available, produced));
    EXPECT_TRUE(transfer.results.empty());
}

TEST(OpenCLTransferComponentTest, ReadsDeviceImagesBackOnTheUpstreamStream)
{
    REQUIRE_OPENCL(cl);
    Context processing{0};
    // A pad creates the stream and a device result; the transfer joins it and reads the result back.
    Pad_OCLComponent pad(&processing, cl);
    pad.setup(false, PixelType_BGR8, Pad_Component_Settings{3, 1});
    pad.addParameters({image<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {7, 8, 9})});
    ResourceList available, produced;
    ASSERT_TRUE(pad.process(available, produced));
    ASSERT_EQ(produced.size(), 1u);

    OpenCLTransferComponent transfer(&processing, cl);
    transfer.setup(true, PixelType_BGR8);
    transfer.addParameters(pad.results);
    ResourceList more;
    const bool ok = transfer.process(produced, more);
    EXPECT_TRUE(more.empty());
    ASSERT_TRUE(ok);
    ASSERT_EQ(transfer.results.size(), 1u);
    auto host = boost::dynamic_pointer_cast<HostImageParameter>(transfer.results.front());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->width, 3u);
    // The host copy may come in a larger pooled block.
    std::vector<std::uint8_t> got = hostSamples<std::uint8_t>(*host);
    got.resize(9);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{0, 0, 0, 7, 8, 9, 0, 0, 0}));
    for (auto& r : produced)
        r->release();
}

} // namespace
