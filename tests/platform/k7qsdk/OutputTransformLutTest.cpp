// The output-transform LUT entries: a .cube written by K7Q_HAE, read back by OpenColorIO, must turn the
// library's own ZWG/LogM4P output (a decode with the output transform bypassed) into what a decode with
// that output transform gives.
#include "SdkLibraryFixture.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace OCIO = OCIO_NAMESPACE;

namespace {

using namespace k7qtest;

float halfToFloat(uint16_t h)
{
    const uint32_t sign = uint32_t(h >> 15) << 31;
    const int exponent = (h >> 10) & 0x1F;
    const uint32_t mantissa = h & 0x3FF;
    float f;
    if (exponent == 0)
        f = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        f = mantissa ? NAN : INFINITY;
    else
        f = std::ldexp(float(mantissa | 0x400), exponent - 25);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    bits |= sign;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::vector<float> halves(const std::vector<uint8_t>& bytes)
{
    std::vector<float> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = halfToFloat(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return out;
}

class OutputTransformLutTest : public ZarnK7QLibraryTest
{
protected:
    // A clip of the gradients scene, so the decoded values sweep the LUT's domain.
    void* gradientsClip(const pellix::test::TempDir& dir, k7q::ClipSpec& spec)
    {
        spec = pellix::test::tinySpec();
        spec.width = 128;
        spec.height = 96;
        k7q::ClipWriter writer;
        EXPECT_TRUE(writer.create(dir.path(), spec)) << writer.error();
        k7q::synth::SensorModel sensor;
        sensor.iso = 320; // the record's default ISO, so the scene lands where it was made
        const auto mosaic =
            k7q::synth::undevelop(k7q::synth::gradients(spec.width, spec.height), spec, sensor, 0);
        k7q::Frame frame;
        frame.mosaic[0] = mosaic.data();
        EXPECT_TRUE(writer.addFrame(frame));
        return openClip(pellix::test::firstSegment(writer.finish(), spec));
    }

    std::vector<float> decodeHalf(void* clip, const k7q::ClipSpec& spec, const ImageProcessingSettings& s)
    {
        std::vector<uint8_t> out(size_t(spec.width) * spec.height * 6);
        EXPECT_EQ(decode(clip, 0, 0, ModeDFRP, PixelRBHF, out, spec.width * 6, &s), 0);
        return halves(out);
    }
};

OCIO::ConstCPUProcessorRcPtr ocioProcessor(const std::string& cube)
{
    auto config = OCIO::Config::CreateRaw();
    auto file = OCIO::FileTransform::Create();
    file->setSrc(cube.c_str());
    file->setInterpolation(OCIO::INTERP_LINEAR);
    return config->getProcessor(file)->getDefaultCPUProcessor();
}

} // namespace

TEST_F(OutputTransformLutTest, CubeReadByOpenColorIoAgreesWithTheLibrarysTransform)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec spec;
    void* clip = gradientsClip(dir, spec);
    struct Case
    {
        const char* what;
        ImageColorSpace space;
        ImageGammaCurve gamma;
        ToneMap toneMap;
        RollOff rollOff;
        unsigned nits;
        double tolerance; // trilinear interpolation of a 65-node lattice against the decode's tables
    } cases[] = {
        {"Rec.709 BT.1886", ColorSpaceRec709, GammaBT1886, ToneMapMediumContrast, RollOffSoft, 0, 0.015},
        {"ZWG LogM4P untouched", ColorSpaceZWG, GammaLogM4P, ToneMapNone, RollOffNone, 0, 0.002},
        {"Rec.2020 PQ 1000 nits", ColorSpaceRec2020, GammaHDR2084, ToneMapHighContrast, RollOffHard, 1000,
         0.01},
        {"sRGB soft", ColorSpaceSRGB, GammaSRGB, ToneMapLowContrast, RollOffVerySoft, 0, 0.015},
    };
    ImageProcessingSettings bypass;
    ASSERT_EQ(lib.AAN(clip, &bypass), 0);
    bypass.BypassOutputTransform = true;
    const std::vector<float> logValues = decodeHalf(clip, spec, bypass);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One file per case: OpenColorIO caches LUT files by path.
        const std::string cube = dir.file(std::string("out") + std::to_string(&c - cases) + ".cube");
        ASSERT_EQ(lib.HAE(cube.c_str(), 65, c.space, c.gamma, c.toneMap, c.rollOff, c.nits), 0);
        ImageProcessingSettings display;
        ASSERT_EQ(lib.AAN(clip, &display), 0);
        display.ColorSpace = c.space;
        display.GammaCurve = c.gamma;
        display.OutputToneMap = c.toneMap;
        display.HighlightRollOff = c.rollOff;
        if (c.nits)
            display.HdrPeakNits = c.nits;
        const std::vector<float> want = decodeHalf(clip, spec, display);
        std::vector<float> got = logValues;
        OCIO::PackedImageDesc image(got.data(), long(spec.width), long(spec.height), 3);
        ocioProcessor(cube)->apply(image);
        double worst = 0;
        size_t compared = 0;
        for (size_t p = 0; p < got.size(); p += 3) {
            // Inside the LUT's domain (the decode goes on past it) and away from the clamps at 0 and 1,
            // where a lattice cell straddles the kink of the clamped transform.
            bool inside = true;
            for (int k = 0; k < 3; ++k)
                inside = inside && logValues[p + k] >= 0.0f && logValues[p + k] <= 1.0f &&
                         want[p + k] >= 0.2f && want[p + k] <= 0.98f;
            if (!inside)
                continue;
            ++compared;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(double(got[p + k]) - double(want[p + k])));
        }
        EXPECT_GT(compared, got.size() / 3 / 8);
        EXPECT_LT(worst, c.tolerance);

        // The float tables are the same samples as the file (which holds seven decimals).
        std::vector<float> table(65 * 65 * 65 * 3);
        std::vector<float> shaper(16 * 3, -1.0f);
        ASSERT_TRUE(
            lib.HAF(table.data(), 65, shaper.data(), 16, 3, c.space, c.gamma, c.toneMap, c.rollOff, c.nits));
        std::ifstream in(cube);
        std::string line;
        std::vector<float> fromFile;
        while (std::getline(in, line))
            if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) {
                std::istringstream values(line);
                float v;
                while (values >> v)
                    fromFile.push_back(v);
            }
        ASSERT_EQ(fromFile.size(), table.size());
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_NEAR(fromFile[i], table[i], 1e-6) << i;
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(shaper[i * 3 + 2], float(i) / 15.0f); // the identity shaper
    }
    lib.AAA(clip);
}

// SMPTE ST 2084: the signal of a luminance in cd/m2.
double pqSignal(double nits)
{
    double const m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    double const y = std::pow(nits / 10000.0, m1);
    return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

std::vector<float> cubeValues(std::string const& path)
{
    std::ifstream in(path);
    std::string line;
    std::vector<float> values;
    while (std::getline(in, line))
        if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-')) {
            std::istringstream numbers(line);
            float v;
            while (numbers >> v)
                values.push_back(v);
        }
    return values;
}

// An HDR-2084 cube reaches the peak it is made for and no more; the highlights roll off under that peak,
// and what lies well below it is the same whatever the peak.
TEST_F(OutputTransformLutTest, AnHdr2084CubeReachesItsPeakAndNoMore)
{
    pellix::test::TempDir dir;
    std::vector<float> cubes[2];
    unsigned const peaks[2] = {1000, 10000};
    for (int k = 0; k < 2; ++k) {
        std::string const cube = dir.file("pq" + std::to_string(peaks[k]) + ".cube");
        ASSERT_EQ(lib.HAE(cube.c_str(), 33, ColorSpaceRec2020, GammaHDR2084, ToneMapMediumContrast,
                          RollOffMedium, peaks[k]),
                  0);
        cubes[k] = cubeValues(cube);
        ASSERT_EQ(cubes[k].size(), size_t(33 * 33 * 33 * 3));
    }
    float const top1000 = *std::max_element(cubes[0].begin(), cubes[0].end());
    float const top10000 = *std::max_element(cubes[1].begin(), cubes[1].end());
    double const pq1000 = pqSignal(1000);
    EXPECT_NEAR(pq1000, 0.7518, 1e-4);
    EXPECT_LE(top1000, pq1000 + 1e-5) << "beyond 1000 nits";
    EXPECT_GE(top1000, pq1000 - 0.003) << "short of 1000 nits";
    EXPECT_LE(top10000, 1.0f);
    EXPECT_GT(top10000, pqSignal(4000)) << "the 10000 nit cube is held under " << top10000;
    // Rolled off, not clipped: the 1000 nit cube's highlights keep their order below the peak.
    size_t belowPeak = 0, same = 0;
    for (size_t i = 0; i < cubes[0].size(); ++i) {
        if (cubes[1][i] < pqSignal(1000) && cubes[1][i] > pqSignal(500))
            belowPeak += cubes[0][i] < top1000 - 1e-4f ? 1 : 0;
        if (cubes[1][i] < pqSignal(300)) {
            EXPECT_NEAR(cubes[0][i], cubes[1][i], 1e-5) << i;
            ++same;
        }
    }
    EXPECT_GT(belowPeak, 0u);
    EXPECT_GT(same, cubes[0].size() / 10);
}

TEST_F(OutputTransformLutTest, BadArgumentsWriteNothing)
{
    pellix::test::TempDir dir;
    const std::string cube = dir.file("x.cube");
    EXPECT_EQ(lib.HAE(cube.c_str(), 1, ColorSpaceRec709, GammaBT1886, ToneMapNone, RollOffNone, 0),
              CreateInvalidParameter);
    EXPECT_EQ(lib.HAE(cube.c_str(), 257, ColorSpaceRec709, GammaBT1886, ToneMapNone, RollOffNone, 0),
              CreateInvalidParameter);
    EXPECT_EQ(lib.HAE(dir.file("missing/x.cube").c_str(), 17, ColorSpaceRec709, GammaBT1886, ToneMapNone,
                      RollOffNone, 0),
              CreateFailedToWriteDestination);
    struct stat st;
    EXPECT_NE(::stat(cube.c_str(), &st), 0);
    std::vector<float> table(2 * 2 * 2 * 3);
    std::vector<float> shaper(8);
    EXPECT_FALSE(
        lib.HAF(nullptr, 2, nullptr, 0, 0, ColorSpaceRec709, GammaBT1886, ToneMapNone, RollOffNone, 0));
    EXPECT_FALSE(
        lib.HAF(table.data(), 0, nullptr, 0, 0, ColorSpaceRec709, GammaBT1886, ToneMapNone, RollOffNone, 0));
    EXPECT_FALSE(lib.HAF(table.data(), 2, shaper.data(), 8, 2, ColorSpaceRec709, GammaBT1886, ToneMapNone,
                         RollOffNone, 0));
    // An unknown colour space falls back to the record's default, as a decode does.
    std::vector<float> fallback(table.size());
    ASSERT_TRUE(
        lib.HAF(table.data(), 2, nullptr, 0, 0, ColorSpaceRec709, GammaBT1886, ToneMapNone, RollOffNone, 0));
    ASSERT_TRUE(lib.HAF(fallback.data(), 2, nullptr, 0, 0, ImageColorSpace(77), GammaBT1886, ToneMapNone,
                        RollOffNone, 0));
    EXPECT_EQ(fallback, table);
}
