/*
 * Checks that a recorded frame can be read back pixel by pixel in six layouts. The packers of the
 * test support write a known pattern into bytes, frameOf wraps them in a record, and pixelAt must
 * return the pattern's components or an empty result. No card or simulation is configured.
 */
#include "SdiTestSupport.h"

#include "platform/sdi/sim/SdiFrameRecord.h"

namespace {

// The byte count is not checked against the geometry, which lets a test build a record that is too
// short.
SdiSim::FrameRecord frameOf(SdiSim::PixelLayout layout, uint32_t width, uint32_t height, uint32_t rowBytes,
                            std::vector<uint8_t> bytes)
{
    SdiSim::FrameRecord frame;
    frame.layout = layout;
    frame.width = width;
    frame.height = height;
    frame.rowBytes = rowBytes;
    frame.bytes = std::move(bytes);
    return frame;
}

} // namespace

// The card reads each layout back to the pixels the packers of the tests put in, odd widths and padded
// rows included.
TEST(SdiFrameRecord, ReadsEveryLayoutBackToThePackedPattern)
{
    // With 61 pixels the last chroma pair is half filled, and the last v210 group holds one real
    // pixel. Rows need 244 bytes in r210 but get 256, and 183 in BGR but get 184, so reading must
    // step by rowBytes and not by width.
    uint32_t const width = 61, height = 5;
    struct Case
    {
        SdiSim::PixelLayout layout;
        uint32_t rowBytes;
        std::vector<uint8_t> bytes;
        bool chromaPairs;
        int bits;
    };
    Case const cases[] = {
        {SdiSim::PixelLayout::V210, 256, sditest::packV210(width, height, 256), true, 10},
        {SdiSim::PixelLayout::R210, 256, sditest::packR210(width, height, 256), false, 10},
        {SdiSim::PixelLayout::Dpx10, 244, sditest::packDpx10(width, height, 244), false, 10},
        {SdiSim::PixelLayout::Bgra8, 244, sditest::packBgr8(width, height, 244, true), false, 8},
        {SdiSim::PixelLayout::Bgr8, 184, sditest::packBgr8(width, height, 184, false), false, 8},
        {SdiSim::PixelLayout::Uyvy8, 124, sditest::packUyvy(width, height, 124), true, 8},
    };
    for (auto const& c : cases) {
        auto const frame = frameOf(c.layout, width, height, c.rowBytes, c.bytes);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                auto const expected =
                    c.chromaPairs ? sditest::pattern422(x, y, c.bits) : sditest::patternPixel(x, y, c.bits);
                ASSERT_EQ(SdiSim::pixelAt(frame, x, y), expected)
                    << SdiSim::pixelLayoutName(c.layout) << " at " << x << "," << y;
            }
        }
    }
}

TEST(SdiFrameRecord, ReadsNothingOutsideTheFrameOrItsBytes)
{
    auto const bytes = sditest::packDpx10(4, 2, 16);
    auto frame = frameOf(SdiSim::PixelLayout::Dpx10, 4, 2, 16, bytes);
    EXPECT_TRUE(SdiSim::pixelAt(frame, 3, 1));
    EXPECT_FALSE(SdiSim::pixelAt(frame, 4, 0));
    EXPECT_FALSE(SdiSim::pixelAt(frame, 0, 2));
    frame.bytes.resize(20); // a short frame: its second row is missing
    // Row 1 starts at byte 16, so its first pixel ends exactly at byte 20 and is still readable,
    // while the next would need bytes 20 to 23.
    EXPECT_TRUE(SdiSim::pixelAt(frame, 0, 1));
    EXPECT_FALSE(SdiSim::pixelAt(frame, 1, 1));
    frame.bytes.clear(); // hashes only
    EXPECT_FALSE(SdiSim::pixelAt(frame, 0, 0));
    frame.layout = SdiSim::PixelLayout::Unknown;
    // The full bytes are put back so that the unknown layout alone accounts for the empty result.
    frame.bytes = bytes;
    EXPECT_FALSE(SdiSim::pixelAt(frame, 0, 0));
}
