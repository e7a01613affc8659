/*
 * Checks that developing a frame band by band, in one pass with its decoding, gives the same bytes
 * as decoding the whole mosaic first. The parameterised fixture writes a one-frame clip and reads
 * its image block back; both paths start from that block and describe their work through jobFor,
 * so they differ only in how decoding and developing interleave. A corrupt payload must fail the
 * pass, and a band source that leaves rows uncovered or has no fill must be refused. The last test
 * leaves the decoder out and compares develop on a pool with a row-by-row reference.
 */
#include "k7q/FrameDeveloper.h"

#include "k7q/ClipReader.h"
#include "k7q/ImageBlockDecoder.h"
#include "k7q/WorkerPool.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using k7q::DecodeStatus;

struct BandCase
{
    const char* name;
    uint32_t width, height;
    k7q::Cfa cfa;
    // Doubled into mosaic rows for the Bayer patterns and taken as it is for Mono: 16 with BGGR
    // gives bands of 32 rows, so a mosaic of 100 rows ends in a band of 4.
    uint16_t sliceRows;
    uint32_t mode;
    // Together with the mode this selects the demosaic method, through FrameDeveloper::methodOf.
    int detail;
};

// Slice bands of 6, 10, 14, 32 and 7 mosaic rows against development bands of 16 output rows, at every
// reduction and demosaic method.
const BandCase kBandCases[] = {
    {"gradient_rows3", 64, 48, k7q::Cfa::RGGB, 3, k7q::mode::DFRP, 2},
    {"bilinear_rows5", 64, 48, k7q::Cfa::GRBG, 5, k7q::mode::DFRP, 0},
    {"boxed_half_rows16", 64, 48, k7q::Cfa::RGGB, 16, k7q::mode::DHRP, 2},
    {"superpixel_quarter_rows7", 64, 48, k7q::Cfa::GBRG, 7, k7q::mode::DQRG, 2},
    {"superpixel_sixteenth_rows3", 64, 48, k7q::Cfa::RGGB, 3, k7q::mode::DSRG, 2},
    {"mono_rows7", 64, 40, k7q::Cfa::Mono, 7, k7q::mode::DFRP, 2},
    {"tall_bggr_rows16", 80, 100, k7q::Cfa::BGGR, 16, k7q::mode::DFRP, 2},
};

class BandedDevelopment : public ::testing::TestWithParam<BandCase>
{
protected:
    void SetUp() override
    {
        const BandCase& c = GetParam();
        spec = pellix::test::tinySpec();
        spec.width = c.width;
        spec.height = c.height;
        spec.cfa = c.cfa;
        spec.sliceRows = c.sliceRows;
        // The spec must be complete by now, since the clip is written from it. Each step feeds the
        // next: the block read here is what inspectImageBlock fills info from, and both
        // development paths size their mosaics by info. A failed ASSERT leaves SetUp, and
        // GoogleTest then skips the test body.
        k7q::ClipReader reader;
        ASSERT_EQ(reader.open(pellix::test::makeK7QClip(dir.path(), spec, 1)), k7q::LoadStatus::Ok);
        ASSERT_EQ(reader.readImageBlock(0, 0, block), DecodeStatus::Ok);
        ASSERT_EQ(k7q::inspectImageBlock(block.data(), block.size(), info), DecodeStatus::Ok);
    }

    // The job borrows both vectors through raw pointers, so they must outlive it and must not be
    // resized while it is in use.
    k7q::DevelopJob jobFor(const std::vector<uint16_t>& mosaic, std::vector<uint8_t>& out) const
    {
        const BandCase& c = GetParam();
        k7q::DevelopJob job;
        job.mosaic.samples = mosaic.data();
        job.mosaic.width = int(c.width);
        job.mosaic.height = int(c.height);
        job.mosaic.stride = c.width;
        job.mosaic.cfa = c.cfa;
        job.mosaic.black = float(spec.blackLevel);
        job.mosaic.white = float(spec.whiteLevel);
        job.settings.detail = c.detail;
        job.decodeMode = c.mode;
        // Sized for full resolution at 6 bytes a pixel, whatever the mode. A reduced picture
        // leaves the remainder at zero on both paths, so whole vectors can still be compared. The
        // assign has to come before data() is taken, as it may reallocate.
        out.assign(size_t(c.width) * c.height * 6, 0);
        job.out.data = out.data();
        job.out.size = out.size();
        job.out.bytesPerRow = c.width * 6;
        job.out.pixelType = k7q::pixel::RB6I;
        return job;
    }

    // The whole mosaic decoded first, then developed.
    std::vector<uint8_t> developedWhole(k7q::WorkerPool* pool)
    {
        std::vector<uint16_t> mosaic(info.geometry.sampleCount());
        EXPECT_EQ(k7q::decodeImageBlock(block.data(), block.size(), mosaic.data(), mosaic.size()),
                  DecodeStatus::Ok);
        std::vector<uint8_t> out;
        k7q::DevelopJob job = jobFor(mosaic, out);
        EXPECT_EQ(k7q::FrameDeveloper::develop(job, pool, cache), DecodeStatus::Ok);
        return out;
    }

    // Decoded and developed band by band in one pass; `status` is the pass's, then the block's.
    std::vector<uint8_t> developedInBands(k7q::WorkerPool* pool, DecodeStatus& status)
    {
        // Filled with 0xFFFF so that a row developed before its band was decoded would bring in
        // these samples and spoil the comparison, instead of reading quiet zeros.
        std::vector<uint16_t> mosaic(info.geometry.sampleCount(), 0xFFFF);
        k7q::ImageBlockBands bands;
        EXPECT_EQ(bands.init(block.data(), info, mosaic.data(), mosaic.size()), DecodeStatus::Ok);
        k7q::MosaicBands source;
        source.count = bands.count();
        source.rows = bands.rows();
        // Captures bands by reference, which holds because source is used only inside this
        // function. The result of decode is how a failing slice reaches developBands.
        source.fill = [&](size_t b) { return bands.decode(b); };
        std::vector<uint8_t> out;
        k7q::DevelopJob job = jobFor(mosaic, out);
        status = k7q::FrameDeveloper::developBands(job, source, pool, cache);
        // finish judges the block once its bands are decoded, so it is asked only after a pass
        // that succeeded; otherwise the status of the pass is kept.
        if (status == DecodeStatus::Ok)
            status = bands.finish();
        return out;
    }

    pellix::test::TempDir dir;
    k7q::ClipSpec spec;
    std::vector<uint8_t> block;
    k7q::DecodedBlockInfo info;
    k7q::ColourLutCache cache;
};

TEST_P(BandedDevelopment, GivesTheBytesOfTheWholeMosaicPathOnAnyThreadCount)
{
    k7q::WorkerPool pool(3);
    // The reference runs without a pool, so one single-threaded result judges both the caller-only
    // and the pooled pass.
    const std::vector<uint8_t> expected = developedWhole(nullptr);
    for (k7q::WorkerPool* p : {static_cast<k7q::WorkerPool*>(nullptr), &pool}) {
        // Starts as an error, so the Ok expected below must have been set by the pass.
        DecodeStatus status = DecodeStatus::UnknownError;
        EXPECT_EQ(developedInBands(p, status), expected) << (p ? "pool" : "caller");
        EXPECT_EQ(status, DecodeStatus::Ok);
    }
}

TEST_P(BandedDevelopment, ACorruptPayloadFailsThePass)
{
    // A flipped byte in the last slice's stream: the slice may decode to other samples, but the checksum
    // (or the slice itself) fails the frame.
    block[info.header.payloadOffset + info.header.payloadLength - 5] ^= 0x5A;
    k7q::WorkerPool pool(3);
    // Starts as Ok, the opposite of what is expected, so Corrupt can only come from the pass or
    // from finish.
    DecodeStatus status = DecodeStatus::Ok;
    developedInBands(&pool, status);
    EXPECT_EQ(status, DecodeStatus::Corrupt);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within the suite, which a new entry in kBandCases has to respect.
INSTANTIATE_TEST_SUITE_P(AllShapes, BandedDevelopment, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BandedDevelopmentSource, TooFewRowsOrNoFillIsRefused)
{
    std::vector<uint16_t> mosaic(64 * 32, 4096);
    std::vector<uint8_t> out(64 * 32 * 6);
    k7q::DevelopJob job;
    job.mosaic.samples = mosaic.data();
    job.mosaic.width = 64;
    job.mosaic.height = 32;
    job.mosaic.stride = 64;
    job.out.data = out.data();
    job.out.size = out.size();
    job.out.bytesPerRow = 64 * 6;
    job.out.pixelType = k7q::pixel::RB6I;
    k7q::ColourLutCache cache;
    k7q::MosaicBands source;
    source.count = 3;
    source.rows = 10; // 30 of 32 rows
    source.fill = [](size_t) { return true; };
    EXPECT_EQ(k7q::FrameDeveloper::developBands(job, source, nullptr, cache), DecodeStatus::InvalidParameter);
    // 3 bands of 11 rows cover the 32, so the missing fill is now the only reason left to refuse.
    source.rows = 11;
    source.fill = nullptr;
    EXPECT_EQ(k7q::FrameDeveloper::developBands(job, source, nullptr, cache), DecodeStatus::InvalidParameter);
}

TEST(FrameDevelopment, EveryTypeOnSeveralThreadsHasTheBytesOfInterleavedRows)
{
    // Each worker develops its bands' rows straight into the output; the bytes are those of every row
    // developed into interleaved floats and packed, on one thread. The mosaic is normalised with values
    // past white and below black, and a width of four row blocks and a few pixels.
    constexpr int w = 4 * 256 + 6, h = 160;
    std::vector<float> mosaic(size_t(w) * h);
    uint32_t state = 7;
    for (float& v : mosaic) {
        // Unsigned arithmetic wraps, so the sequence is the same on every run. The top 24 bits
        // become a fraction in [0, 1), then a value from -0.05 up to about 1.55: the first state,
        // 1025555898, gives 4006077 / 16777216 = 0.239 and a sample of about 0.332.
        state = state * 1664525u + 1013904223u;
        v = float(state >> 8) / float(1 << 24) * 1.6f - 0.05f;
    }
    k7q::WorkerPool pool(4);
    k7q::ColourLutCache cache;
    namespace px = k7q::pixel;
    for (const uint32_t type :
         {px::RB6I, px::RB6P, px::BRA8, px::BGR8, px::DP0B, px::BR12, px::RBHF, px::RBHA}) {
        k7q::DevelopJob job;
        job.mosaic.normalised = mosaic.data();
        job.mosaic.width = w;
        job.mosaic.height = h;
        job.mosaic.stride = w;
        job.settings.contrast = 0.2f;
        job.out.pixelType = type;
        // The 4 extra bytes are row padding. Both buffers start as 0xEE and are compared in full,
        // so a write into the padding by only one of the two paths shows up.
        job.out.bytesPerRow = k7q::PixelPacker::minimumBytesPerRow(type, w) + 4;
        std::vector<uint8_t> got(k7q::PixelPacker::rowCount(type, h) * job.out.bytesPerRow, 0xEE), want = got;
        job.out.data = got.data();
        job.out.size = got.size();
        ASSERT_EQ(k7q::FrameDeveloper::develop(job, &pool, cache), DecodeStatus::Ok);

        // Same layout as the job's output with only the data pointer changed, so packRow places
        // its rows as develop did.
        k7q::OutputBuffer out = job.out;
        out.data = want.data();
        const k7q::Demosaic demosaic(job.mosaic,
                                     k7q::FrameDeveloper::methodOf(job.decodeMode, job.settings.detail), 0);
        const k7q::ColourPipeline pipeline(job.settings, job.sensor, job.matchGains,
                                           cache.get(job.settings, k7q::PixelPacker::encodingOf(type)));
        // One interleaved row of three floats per pixel, reused for each y; it is packed before
        // the next row overwrites it.
        std::vector<float> rgb(3 * size_t(w));
        demosaic.developRowsEach(0, h, [&](int y, const float* const planes[3]) {
            pipeline.processPlanarRow({{planes[0], planes[1], planes[2]}}, rgb.data(), size_t(w));
            k7q::PixelPacker::packRow(out, y, rgb.data());
        });
        EXPECT_TRUE(got == want) << std::hex << type;
    }
}

} // namespace
