#include "k7q/R1Codec.h"

#include "k7q/ImageBlockDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

using k7q::DecodeStatus;
using k7q::MosaicGeometry;

// Noise of `noiseFraction` of the range (0.5 % by default: harder than a real sensor's).
std::vector<uint16_t> noisyMosaic(const MosaicGeometry& g, uint32_t seed, double noiseFraction = 0.005)
{
    std::mt19937 rng(seed);
    const uint32_t maxValue = (1u << g.bitDepth) - 1;
    std::normal_distribution<double> noise(0.0, maxValue * noiseFraction);
    std::vector<uint16_t> m(g.sampleCount());
    for (uint32_t y = 0; y < g.height; ++y) {
        for (uint32_t x = 0; x < g.width; ++x) {
            const double base = maxValue * (0.5 + 0.4 * std::sin(x * 0.3) * std::cos(y * 0.2));
            m[size_t(y) * g.width + x] = uint16_t(std::clamp(base + noise(rng), 0.0, double(maxValue)));
        }
    }
    m[0] = 0;
    m[1] = uint16_t(maxValue);
    m[g.width] = uint16_t(maxValue); // a jump of the full range forces the escape code
    return m;
}

struct CodecCase
{
    uint8_t bits;
    uint8_t cfa;
    uint16_t sliceRows;
};

class R1RoundTrip : public ::testing::TestWithParam<CodecCase>
{
};

TEST_P(R1RoundTrip, DecodesExactlyWhatWasEncoded)
{
    const CodecCase c = GetParam();
    // 38×22: planes of 19×11, so slice heights 1, 3 and 16 give 11, 4 and 1 slices (mono: 22, 8, 2).
    MosaicGeometry g{38, 22, c.bits, c.cfa, c.sliceRows};
    const std::vector<uint16_t> source = noisyMosaic(g, c.bits * 31 + c.cfa);
    const std::vector<uint8_t> payload = k7q::encodeR1(source.data(), g);
    ASSERT_FALSE(payload.empty());

    k7q::R1Decoder decoder;
    ASSERT_EQ(decoder.init(payload.data(), payload.size(), g), DecodeStatus::Ok);
    EXPECT_EQ(decoder.jobCount(), size_t(g.planeCount()) * g.sliceCount());
    std::vector<uint16_t> decoded(g.sampleCount(), 0xAAAA);
    ASSERT_EQ(decoder.decodeAll(decoded.data()), DecodeStatus::Ok);
    EXPECT_EQ(decoded, source);

    std::vector<uint16_t> plain(g.sampleCount());
    const std::vector<uint8_t> raw = k7q::encodePlain(source.data(), g);
    ASSERT_EQ(k7q::decodePlain(raw.data(), raw.size(), g, plain.data()), DecodeStatus::Ok);
    EXPECT_EQ(plain, source);
}

std::vector<CodecCase> allCases()
{
    std::vector<CodecCase> cases;
    for (uint8_t bits : {12, 14, 16}) {
        for (uint8_t cfa = 0; cfa <= 4; ++cfa) {
            for (uint16_t rows : {1, 3, 16}) {
                cases.push_back({bits, cfa, rows});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, R1RoundTrip, ::testing::ValuesIn(allCases()), [](const auto& info) {
    return "bits" + std::to_string(info.param.bits) + "_cfa" + std::to_string(info.param.cfa) + "_rows" +
           std::to_string(info.param.sliceRows);
});

TEST(R1Codec, ParallelJobsMatchTheSerialDecode)
{
    MosaicGeometry g{256, 128, 16, 0, 5};
    const std::vector<uint16_t> source = noisyMosaic(g, 3);
    const std::vector<uint8_t> payload = k7q::encodeR1(source.data(), g);
    k7q::R1Decoder decoder;
    ASSERT_EQ(decoder.init(payload.data(), payload.size(), g), DecodeStatus::Ok);
    std::vector<uint16_t> decoded(g.sampleCount());
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            for (size_t j = w; j < decoder.jobCount(); j += 4) {
                EXPECT_EQ(decoder.decodeJob(j, decoded.data()), DecodeStatus::Ok);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(decoded, source);
}

TEST(R1Codec, CompressesNoisySixteenBitData)
{
    // Sensor-like noise (0.1 % of the range) on a gentle ramp: well below 12 bits a sample.
    MosaicGeometry g{256, 128, 16, 0, 16};
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0.0, 65.0);
    std::vector<uint16_t> source(g.sampleCount());
    for (size_t i = 0; i < source.size(); ++i) {
        source[i] = uint16_t(std::clamp(20000.0 + double(i % g.width) * 40.0 + noise(rng), 0.0, 65535.0));
    }
    const std::vector<uint8_t> payload = k7q::encodeR1(source.data(), g);
    EXPECT_LT(payload.size(), g.sampleCount() * 2 * 3 / 4);
}

TEST(R1Codec, MalformedPayloadsAreCorruptNeverACrash)
{
    MosaicGeometry g{38, 22, 16, 0, 3};
    const std::vector<uint16_t> source = noisyMosaic(g, 9);
    const std::vector<uint8_t> payload = k7q::encodeR1(source.data(), g);
    std::vector<uint16_t> out(g.sampleCount());
    k7q::R1Decoder decoder;

    // Truncated anywhere: either the directory check or the bitstream reader refuses it.
    for (size_t cut : {size_t(0), size_t(3), size_t(20), payload.size() / 2, payload.size() - 4}) {
        const DecodeStatus s = decoder.init(payload.data(), cut, g);
        if (s == DecodeStatus::Ok) {
            EXPECT_EQ(decoder.decodeAll(out.data()), DecodeStatus::Corrupt) << "cut " << cut;
        } else {
            EXPECT_EQ(s, DecodeStatus::Corrupt) << "cut " << cut;
        }
    }
    // A directory that does not match the geometry.
    MosaicGeometry other = g;
    other.sliceRows = 4;
    EXPECT_EQ(decoder.init(payload.data(), payload.size(), other), DecodeStatus::Corrupt);
    // Flipped bits in the streams decode to something or fail, within the buffer.
    std::mt19937 rng(1);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bad = payload;
        bad[rng() % bad.size()] ^= uint8_t(1u << (rng() % 8));
        if (decoder.init(bad.data(), bad.size(), g) == DecodeStatus::Ok) {
            const DecodeStatus s = decoder.decodeAll(out.data());
            EXPECT_TRUE(s == DecodeStatus::Ok || s == DecodeStatus::Corrupt);
        }
    }
    // Plain payloads shorter than the mosaic.
    const std::vector<uint8_t> raw = k7q::encodePlain(source.data(), g);
    EXPECT_EQ(k7q::decodePlain(raw.data(), raw.size() - 2, g, out.data()), DecodeStatus::Corrupt);
}

// Rows many times wider than the stretch read between checks for the end of a stream, with values from
// the cheapest codes to the longest (white noise over the whole range escapes often): cut short by a few
// words at a time, the last stream fails or, where only its padding went, still decodes exactly; it is
// never read past its end (the sanitized build checks that).
TEST(R1Codec, AStreamCutShortFailsOrDecodesExactlyNeverReadingPastItsEnd)
{
    struct Case
    {
        const char* what;
        MosaicGeometry g;
        double noise;
    };
    const Case cases[] = {
        {"smooth bayer", {602, 6, 12, 0, 3}, 0.0005},
        {"noisy mono", {602, 6, 16, 4, 3}, 0.005},
        {"white noise", {602, 6, 16, 0, 3}, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> source;
        if (c.noise < 0) {
            std::mt19937 rng(11);
            source.resize(c.g.sampleCount());
            for (uint16_t& v : source) {
                v = uint16_t(rng());
            }
        } else {
            source = noisyMosaic(c.g, 4, c.noise);
        }
        const std::vector<uint8_t> payload = k7q::encodeR1(source.data(), c.g);
        ASSERT_FALSE(payload.empty());
        const size_t jobs = size_t(c.g.planeCount()) * c.g.sliceCount();
        const size_t lastOffsetAt = 4 + 4 * jobs;
        const uint32_t lastOffset = uint32_t(payload[lastOffsetAt]) << 24 |
                                    uint32_t(payload[lastOffsetAt + 1]) << 16 |
                                    uint32_t(payload[lastOffsetAt + 2]) << 8 | payload[lastOffsetAt + 3];
        const uint32_t previousAt = uint32_t(lastOffsetAt - 4);
        const uint32_t lastStart = uint32_t(payload[previousAt]) << 24 |
                                   uint32_t(payload[previousAt + 1]) << 16 |
                                   uint32_t(payload[previousAt + 2]) << 8 | payload[previousAt + 3];
        int failed = 0;
        for (uint32_t cut = 0; cut <= std::min<uint32_t>(lastOffset - lastStart, 400); cut += 4) {
            // The directory made to match the shorter stream, in a buffer of exactly its bytes.
            std::vector<uint8_t> shorter(payload.begin(), payload.end() - cut);
            const uint32_t end = lastOffset - cut;
            for (int i = 0; i < 4; ++i) {
                shorter[lastOffsetAt + size_t(i)] = uint8_t(end >> (24 - 8 * i));
            }
            k7q::R1Decoder decoder;
            ASSERT_EQ(decoder.init(shorter.data(), shorter.size(), c.g), DecodeStatus::Ok) << "cut " << cut;
            std::vector<uint16_t> decoded(c.g.sampleCount());
            const DecodeStatus s = decoder.decodeAll(decoded.data());
            if (s == DecodeStatus::Ok) {
                EXPECT_EQ(decoded, source) << "cut " << cut;
            } else {
                EXPECT_EQ(s, DecodeStatus::Corrupt) << "cut " << cut;
                ++failed;
            }
        }
        EXPECT_GT(failed, 0);
    }
}

TEST(R1Codec, RejectsInvalidGeometry)
{
    const std::vector<uint16_t> m(64, 0);
    const MosaicGeometry bad[] = {
        {7, 4, 16, 0, 4}, {8, 4, 11, 0, 4}, {8, 4, 17, 0, 4}, {8, 4, 16, 5, 4}, {8, 4, 16, 0, 0}};
    for (const auto& g : bad) {
        EXPECT_TRUE(k7q::encodeR1(m.data(), g).empty());
    }
}

} // namespace
