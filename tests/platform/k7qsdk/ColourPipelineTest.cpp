// The baked pipeline (gains, log shaper, 33^3 tetrahedral LUT, gamut matrix, output tables) against the
// per-pixel reference.
#include "k7q/ColourPipeline.h"
#include "ReferenceDevelopment.h"
#include "k7q/CubeLut.h"
#include "k7q/PixelPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <tuple>
#include <vector>

namespace {

struct LookCase
{
    const char* name;
    reference::Look look;
    double tolerance = 0.004;
};

k7q::DevelopSettings settingsOf(const reference::Look& l)
{
    k7q::DevelopSettings s;
    s.kelvin = float(l.kelvin);
    s.tint = float(l.tint);
    s.exposureCompensation = float(l.exposure);
    s.iso = l.iso;
    s.saturation = float(l.saturation);
    s.contrast = float(l.contrast);
    s.shadow = float(l.shadow);
    s.gains = {float(l.gains[0]), float(l.gains[1]), float(l.gains[2])};
    s.cdlEnabled = l.cdl;
    for (int c = 0; c < 3; ++c) {
        s.slope[c] = float(l.slope[c]);
        s.offset[c] = float(l.offset[c]);
        s.power[c] = float(l.power[c]);
        s.lift[c] = float(l.lift[c]);
        s.gamma[c] = float(l.lggGamma[c]);
        s.lggGain[c] = float(l.lggGain[c]);
    }
    s.cdlSaturation = float(l.cdlSaturation);
    s.toneMap = l.toneMap;
    s.rollOff = l.rollOff;
    s.gammaCurve = l.gamma == reference::Gamma::Bt1886   ? 15
                   : l.gamma == reference::Gamma::Srgb   ? 8
                   : l.gamma == reference::Gamma::Linear ? 0
                                                         : 18;
    s.colorSpace = l.space == reference::Space::Rec709 ? 1 : 15;
    s.bypassOutputTransform = l.bypass;
    return s;
}

std::vector<reference::V3> sceneColours()
{
    std::vector<reference::V3> scene;
    for (double g : {0.03, 0.06, 0.12, 0.18, 0.36, 0.72, 1.5, 4.0})
        scene.push_back({g, g, g});
    for (const reference::V3& c : std::vector<reference::V3>{{0.40, 0.10, 0.05},
                                                             {0.05, 0.30, 0.08},
                                                             {0.04, 0.08, 0.35},
                                                             {0.45, 0.40, 0.06},
                                                             {0.30, 0.12, 0.30},
                                                             {0.10, 0.25, 0.30}})
        scene.push_back(c);
    return scene;
}

LookCase looks[] = {
    {"defaults", {}},
    {"warm light, tint, exposure",
     [] {
         reference::Look l;
         l.kelvin = 3200;
         l.tint = 12;
         l.exposure = 0.7;
         return l;
     }()},
    {"daylight above 7000 K, saturation, contrast",
     [] {
         reference::Look l;
         l.kelvin = 9000;
         l.saturation = 1.6;
         l.contrast = 0.4;
         l.shadow = 1.0;
         return l;
     }(),
     0.02},
    {"CDL, LGG, ISO, sRGB",
     [] {
         reference::Look l;
         l.iso = 800;
         l.slope = {1.1, 0.95, 1.05};
         l.offset = {0.01, 0.0, -0.01};
         l.power = {1.05, 1.0, 0.95};
         l.cdlSaturation = 0.8;
         l.lift = {0.02, 0.0, 0.0};
         l.lggGamma = {1.0, 1.2, 1.0};
         l.lggGain = {1.0, 1.0, 0.9};
         l.gamma = reference::Gamma::Srgb;
         return l;
     }()},
    {"no tone map, hard roll-off, linear ZWG",
     [] {
         reference::Look l;
         l.toneMap = 3;
         l.rollOff = 1;
         l.gamma = reference::Gamma::Linear;
         l.space = reference::Space::ZWG;
         return l;
     }()},
    {"bypassed output transform",
     [] {
         reference::Look l;
         l.bypass = true;
         l.gains = {1.2, 1.0, 0.8};
         return l;
     }()},
};

} // namespace

// The log-domain LUT has 33 nodes over the 15 stops of LogM4P; the gamut matrix runs exactly and the
// per-channel output tables have 256 entries an octave. Interpolation stays within 0.004 of full scale (one
// 8-bit code) on these colours, except where saturation (a linear-light mix of the channels inside the LUT)
// meets a strong white-balance shift: there the cells bend it by up to 0.02 (five 8-bit codes).
constexpr double kTolerance = 0.004;

TEST(ColourPipelineTest, BakedPipelineMatchesThePerPixelReference)
{
    const reference::Sensor rs;
    k7q::SensorModel sensor;
    for (const LookCase& lc : looks) {
        SCOPED_TRACE(lc.name);
        const k7q::DevelopSettings s = settingsOf(lc.look);
        const k7q::ColourPipeline pipeline(s, sensor, {1, 1, 1},
                                           k7q::ColourPipeline::bake(s, k7q::OutputEncoding::Display));
        for (const reference::V3& scene : sceneColours()) {
            // Shot at 5600 K, ISO 320: developing with other settings must follow the formulas too.
            const reference::V3 cam = reference::sensorValue(scene, rs, 5600, 0, 320);
            const reference::V3 want = reference::develop(cam, rs, lc.look);
            float px[3] = {float(cam[0]), float(cam[1]), float(cam[2])};
            pipeline.processRow(px, 1);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(px[c], want[c], lc.tolerance)
                    << "scene " << scene[0] << " " << scene[1] << " " << scene[2] << " channel " << c;
        }
    }
}

TEST(ColourPipelineTest, ShootingAndDevelopingAtTheSameSettingsRecoversTheScene)
{
    // With the output transform bypassed the output is LogM4P of the scene itself.
    k7q::DevelopSettings s;
    s.bypassOutputTransform = true;
    s.kelvin = 4300;
    s.tint = -20;
    s.iso = 1280;
    const reference::Sensor rs;
    const k7q::ColourPipeline pipeline(s, {}, {1, 1, 1},
                                       k7q::ColourPipeline::bake(s, k7q::OutputEncoding::Display));
    for (const reference::V3& scene : sceneColours()) {
        const reference::V3 cam = reference::sensorValue(scene, rs, 4300, -20, 1280);
        float px[3] = {float(cam[0]), float(cam[1]), float(cam[2])};
        pipeline.processRow(px, 1);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px[c], reference::logM4P(scene[c]), kTolerance);
    }
}

// Pixels the pipeline may meet: black, out-of-gamut negatives, deep shadows, mid-tones, highlights up to
// and past the LUT's top (linear 128) and the tables' top (about 2048), and values no camera gives.
const std::vector<std::array<float, 3>> kEdgePixels = {
    {0, 0, 0},
    {-0.01f, 0.02f, 0.5f},
    {1e-7f, 3e-5f, 0.002f},
    {0.18f, 0.09f, 0.36f},
    {4, 60, 127.9f},
    {200, 1000, 5000},
    {-70, -3, 1e-30f},
    {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
     -std::numeric_limits<float>::infinity()},
    {1e30f, -1e30f, 0.3f},
};

TEST(ColourPipelineTest, ANeutralGradeDevelopsAsItsLutWould)
{
    // A neutral grade skips the LUT; a contrast too small to change a value takes it.
    struct Case
    {
        const char* name;
        k7q::OutputEncoding encoding;
        bool bypass;
    };
    const Case cases[] = {
        {"display", k7q::OutputEncoding::Display, false},
        {"display unclamped", k7q::OutputEncoding::DisplayUnclamped, false},
        {"linear AP0", k7q::OutputEncoding::LinearAp0, false},
        {"bypassed output transform", k7q::OutputEncoding::Display, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k7q::DevelopSettings neutral;
        neutral.bypassOutputTransform = c.bypass;
        neutral.slope = {1, 1, 1};
        k7q::DevelopSettings graded = neutral;
        graded.contrast = 1e-7f;
        const auto neutralLook = k7q::ColourPipeline::bake(neutral, c.encoding);
        ASSERT_TRUE(neutralLook->neutralGrade);
        ASSERT_FALSE(k7q::ColourPipeline::bake(graded, c.encoding)->neutralGrade);
        const k7q::ColourPipeline a(neutral, {}, {1, 1, 1}, neutralLook);
        const k7q::ColourPipeline b(graded, {}, {1, 1, 1}, k7q::ColourPipeline::bake(graded, c.encoding));
        for (const auto& pixel : kEdgePixels) {
            std::array<float, 3> x = pixel, y = pixel;
            a.processRow(x.data(), 1);
            b.processRow(y.data(), 1);
            for (int ch = 0; ch < 3; ++ch) {
                ASSERT_TRUE(std::isfinite(x[ch])) << pixel[ch];
                EXPECT_NEAR(x[ch], y[ch], 2e-4 * std::max(1.0f, std::abs(y[ch]))) << "input " << pixel[ch];
            }
        }
    }
}

TEST(ColourPipelineTest, OutputTablesFollowTheTransformThroughEveryOctave)
{
    // Greys from 9 stops under to 14 over 0.18, a quarter stop apart and between the tables' entries,
    // against the exact development; once with the usual look and once unclamped with neither tone map
    // nor roll-off, where the output keeps rising to the tables' top.
    k7q::DevelopSettings usual;
    k7q::DevelopSettings open;
    open.toneMap = 3;
    open.rollOff = 0;
    for (const auto& [name, s, encoding] :
         {std::tuple{"usual look", usual, k7q::OutputEncoding::Display},
          std::tuple{"no tone map, no roll-off", open, k7q::OutputEncoding::DisplayUnclamped}}) {
        SCOPED_TRACE(name);
        const k7q::ColourPipeline pipeline(s, {}, {1, 1, 1}, k7q::ColourPipeline::bake(s, encoding));
        const k7q::Mat3 gains = k7q::ColourPipeline::inputMatrix(s, {}, {1, 1, 1});
        for (double stops = -9; stops <= 14; stops += 0.2537) {
            const float grey = float(0.18 * std::exp2(stops));
            std::array<float, 3> px;
            k7q::Vec3 u;
            for (int c = 0; c < 3; ++c) {
                px[c] = grey / float(gains.m[4 * c]);
                u[c] = k7q::colour::logM4P(grey);
            }
            // Past the LUT's top the pipeline holds the value there.
            for (float& v : u)
                v = std::min(v, 1.0f);
            const k7q::Vec3 want = k7q::ColourPipeline::developLog(s, encoding, u);
            pipeline.processRow(px.data(), 1);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(px[c], want[c], 1e-3 * std::max(1.0f, std::abs(want[c])))
                    << stops << " stops, channel " << c;
        }
    }
}

TEST(ColourPipelineTest, ALogOutputCarriesNeitherToneMapNorRollOffAndADisplayOutputBoth)
{
    // The default look (Medium Contrast, Soft) against none of either, on greys from deep shadow to
    // highlights past white, through the exact development, the baked tables and the output transform the
    // LUT creator writes.
    struct Case
    {
        const char* name;
        int gammaCurve, colorSpace;
        bool log;
    } const cases[] = {
        {"LogM4P ZWG", 18, 15, true}, {"LogM4R", 16, 15, true},  {"ZARNlog", 3, 15, true},
        {"ZARNlogFilm", 9, 15, true}, {"PDLog 685", 4, 1, true}, {"PDLog 985", 5, 1, true},
        {"PDLog custom", 6, 1, true}, {"BT.1886", 15, 1, false}, {"sRGB", 8, 1, false},
        {"HDR-2084", 14, 13, false},  {"Rec.709", 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k7q::DevelopSettings graded;
        graded.gammaCurve = c.gammaCurve;
        graded.colorSpace = c.colorSpace;
        ASSERT_EQ(graded.toneMap, 1);
        ASSERT_EQ(graded.rollOff, 3);
        k7q::DevelopSettings plain = graded;
        plain.toneMap = 3;
        plain.rollOff = 0;
        const k7q::ColourPipeline pipeline(graded, {}, {1, 1, 1},
                                           k7q::ColourPipeline::bake(graded, k7q::OutputEncoding::Display));
        const k7q::Mat3 gains = k7q::ColourPipeline::inputMatrix(graded, {}, {1, 1, 1});
        double widest = 0;
        for (double stops = -6; stops <= 2.5; stops += 0.5) {
            const float grey = float(0.18 * std::exp2(stops));
            const float u = k7q::colour::logM4P(grey);
            const k7q::Vec3 want =
                k7q::ColourPipeline::developLog(plain, k7q::OutputEncoding::Display, {u, u, u});
            const k7q::Vec3 got =
                k7q::ColourPipeline::developLog(graded, k7q::OutputEncoding::Display, {u, u, u});
            const k7q::Vec3 lut = k7q::ColourPipeline::outputTransform(graded, {u, u, u});
            std::array<float, 3> px;
            for (int ch = 0; ch < 3; ++ch)
                px[ch] = grey / float(gains.m[4 * ch]);
            pipeline.processRow(px.data(), 1);
            for (int ch = 0; ch < 3; ++ch) {
                widest = std::max(widest, double(std::abs(got[ch] - want[ch])));
                if (c.log) {
                    EXPECT_NEAR(got[ch], want[ch], 1e-6) << stops << " stops";
                    EXPECT_NEAR(lut[ch], want[ch], 1e-6) << stops << " stops";
                    EXPECT_NEAR(px[ch], want[ch], 1e-3) << stops << " stops";
                }
            }
        }
        if (!c.log) {
            EXPECT_GT(widest, 0.02) << "a display output lost its tone map";
        }
    }
}

TEST(ColourPipelineTest, CacheSharesOneLutPerLookAndSeparatesEncodings)
{
    k7q::ColourLutCache cache;
    k7q::DevelopSettings a;
    k7q::DevelopSettings b = a;
    b.kelvin = 3000; // the matrix, not the LUT
    k7q::DevelopSettings c = a;
    c.contrast = 0.5f;
    EXPECT_EQ(cache.get(a, k7q::OutputEncoding::Display), cache.get(b, k7q::OutputEncoding::Display));
    EXPECT_NE(cache.get(a, k7q::OutputEncoding::Display), cache.get(c, k7q::OutputEncoding::Display));
    EXPECT_NE(cache.get(a, k7q::OutputEncoding::Display), cache.get(a, k7q::OutputEncoding::LinearAp0));
}

TEST(ColourPipelineTest, UnknownColourNumbersAreReportedAsUnknown)
{
    bool known = true;
    EXPECT_EQ(k7q::gamutOfColourSpace(7, known), k7q::Gamut::Rec709);
    EXPECT_FALSE(known);
    EXPECT_EQ(k7q::transferOfGammaCurve(13, known), k7q::Transfer::Bt1886);
    EXPECT_FALSE(known);
    EXPECT_EQ(k7q::gamutOfColourSpace(10, known), k7q::Gamut::AcesAp0);
    EXPECT_TRUE(known);
}

namespace {

// Three planes of w pixels through the values a row may meet: a spread of stops either side of grey with
// some negatives, and every few pixels one of the edge values, each channel in its own order.
std::array<std::vector<float>, 3> rowPlanes(size_t w)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float edges[] = {0,    -0.0f, 1,      -1,     0.5f, 0.99999994f, 1.5f, 127.9f, 128,
                           3000, 1e30f, -1e30f, -0.01f, -70,  1e-30f,      inf,  -inf,   std::nanf("")};
    constexpr size_t edgeCount = std::size(edges);
    std::array<std::vector<float>, 3> planes;
    uint32_t state = 0x9E3779B9u;
    for (int c = 0; c < 3; ++c) {
        planes[c].resize(w);
        for (size_t x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const float stops = float(state >> 8) / float(1 << 24) * 26.0f - 16.0f;
            const float v = 0.18f * std::exp2(stops) * ((state & 0xF) == 0 ? -1.0f : 1.0f);
            planes[c][x] = x % 4 == size_t(c) ? edges[(x / 4 + 5 * size_t(c)) % edgeCount] : v;
        }
    }
    return planes;
}

// Row 1 of two, with padding after each row, in a buffer preset to 0xEE: what the packing must not touch
// shows up as changed bytes.
struct PackedRow
{
    PackedRow(uint32_t type, int width)
    {
        out.pixelType = type;
        out.width = width;
        out.height = 2;
        out.bytesPerRow = k7q::PixelPacker::minimumBytesPerRow(type, width) + 3;
        bytes.assign(k7q::PixelPacker::rowCount(type, 2) * out.bytesPerRow, 0xEE);
        out.data = bytes.data();
        out.size = bytes.size();
    }

    k7q::OutputBuffer out;
    std::vector<uint8_t> bytes;
};

// Index of the first byte where a and b differ, -1 if none.
long firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return ia == a.end() && ib == b.end() ? -1 : long(ia - a.begin());
}

} // namespace

TEST(ColourPipelineTest, DevelopingIntoTheOutputRowGivesTheBytesOfTheInterleavedRow)
{
    // Every tail (bypass, linear, tables), neutral and graded, into every developed type, at widths
    // around the row loop's blocks of 256.
    struct Look
    {
        const char* name;
        k7q::DevelopSettings settings;
        k7q::OutputEncoding encoding;
    };
    k7q::DevelopSettings graded;
    graded.saturation = 1.4f;
    graded.contrast = 0.3f;
    graded.slope = {1.1f, 0.95f, 1.05f};
    graded.exposureCompensation = 1.5f;
    k7q::DevelopSettings bypassed;
    bypassed.bypassOutputTransform = true;
    bypassed.restrictColorRange = true;
    k7q::DevelopSettings bypassedGraded = graded;
    bypassedGraded.bypassOutputTransform = true;
    const Look looks[] = {
        {"neutral display", {}, k7q::OutputEncoding::Display},
        {"graded display", graded, k7q::OutputEncoding::Display},
        {"graded display unclamped", graded, k7q::OutputEncoding::DisplayUnclamped},
        {"neutral linear AP0", {}, k7q::OutputEncoding::LinearAp0},
        {"graded linear AP0", graded, k7q::OutputEncoding::LinearAp0},
        {"bypassed, restricted range", bypassed, k7q::OutputEncoding::Display},
        {"bypassed, graded", bypassedGraded, k7q::OutputEncoding::Display},
    };
    namespace px = k7q::pixel;
    const uint32_t types[] = {px::RB6I, px::RB6P, px::BRA8, px::BGR8, px::DP0B, px::BR12, px::RBHF, px::RBHA};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        const k7q::ColourPipeline pipeline(look.settings, {}, {1, 1, 1},
                                           k7q::ColourPipeline::bake(look.settings, look.encoding));
        for (const int width : {1, 7, 255, 256, 257, 4096 + 3}) {
            const auto planes = rowPlanes(size_t(width));
            const k7q::PlanarRow src{{planes[0].data(), planes[1].data(), planes[2].data()}};
            std::vector<float> rgb(3 * size_t(width));
            pipeline.processPlanarRow(src, rgb.data(), size_t(width));
            for (const uint32_t type : types) {
                PackedRow want(type, width), got(type, width);
                k7q::PixelPacker::packRow(want.out, 1, rgb.data());
                pipeline.developPlanarRow(src, got.out, 1);
                EXPECT_EQ(firstDifference(got.bytes, want.bytes), -1)
                    << "width " << width << ", type " << std::hex << type;
            }
        }
    }
}

TEST(ColourPipelineTest, ARowGivesEveryPixelTheBitsItGetsAlone)
{
    // A row runs its lattice blends and output-table reads eight pixels at a time where the processor
    // allows, a pixel alone runs them one by one: the same bits either way, for looks whose lattice stays
    // inside the inverse log's float range and for one that leaves it.
    k7q::CubeLut creative(33, "warm contrast");
    for (int b = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r) {
                const auto curve = [](int i, float lift) {
                    const float v = float(i) / 32.0f;
                    return std::clamp(v - 0.15f * std::sin(6.2831853f * v) / 6.2831853f + lift, 0.0f, 1.0f);
                };
                creative.at(r, g, b) = {curve(r, 0.02f), curve(g, 0.0f), curve(b, -0.03f)};
            }
    k7q::DevelopSettings graded;
    graded.saturation = 1.2f;
    graded.slope = {1.08f, 1.0f, 0.94f};
    graded.offset = {0.0f, 0.01f, 0.0f};
    graded.power = {0.97f, 1.0f, 1.0f};
    graded.cdlSaturation = 1.1f;
    graded.creativeLut = &creative;
    graded.creativeLutEnabled = true;
    k7q::DevelopSettings beyond;
    beyond.slope = {2.0f, 2.0f, 2.0f};
    beyond.offset = {0.5f, 0.5f, 0.5f};
    beyond.power = {3.0f, 3.0f, 3.0f};
    struct Case
    {
        const char* name;
        const k7q::DevelopSettings& settings;
        k7q::OutputEncoding encoding;
        bool inRange;
    };
    const Case cases[] = {
        {"CDL, saturation and a creative LUT", graded, k7q::OutputEncoding::Display, true},
        {"the same, linear AP0", graded, k7q::OutputEncoding::LinearAp0, true},
        {"a lattice beyond the float range", beyond, k7q::OutputEncoding::DisplayUnclamped, false},
    };
    constexpr size_t width = 4096 + 5;
    const auto planes = rowPlanes(width);
    const k7q::PlanarRow src{{planes[0].data(), planes[1].data(), planes[2].data()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto look = k7q::ColourPipeline::bake(c.settings, c.encoding);
        ASSERT_FALSE(look->neutralGrade);
        EXPECT_EQ(look->latticeInRange, c.inRange);
        const k7q::ColourPipeline pipeline(c.settings, {}, {1, 1, 1}, look);
        std::vector<float> row(3 * width);
        pipeline.processPlanarRow(src, row.data(), width);
        for (size_t x = 0; x < width; ++x) {
            std::array<float, 3> alone = {planes[0][x], planes[1][x], planes[2][x]};
            pipeline.processRow(alone.data(), 1);
            ASSERT_EQ(std::memcmp(alone.data(), &row[3 * x], sizeof alone), 0)
                << "pixel " << x << ": " << alone[0] << " " << alone[1] << " " << alone[2] << " against "
                << row[3 * x] << " " << row[3 * x + 1] << " " << row[3 * x + 2];
        }
    }
}

TEST(ColourPipelineTest, ACreativeLutPastWhatAFloatHoldsClipsToWhiteAsAnEntryOf8Does)
{
    // An entry of 10 is a linear value of 2^142, past a float; the matrix turned such values into NaN, which
    // the display output clamped to black. Entries of 8 and below stay finite and clip to white.
    auto filled = [](float value) {
        k7q::CubeLut lut(2);
        for (int b = 0; b < 2; ++b)
            for (int g = 0; g < 2; ++g)
                for (int r = 0; r < 2; ++r)
                    lut.at(r, g, b) = {value, value, value};
        return lut;
    };
    // Scene values from deep shadow to far over white, as a camera gives them.
    constexpr size_t width = 64 + 3;
    std::array<std::vector<float>, 3> planes;
    for (int c = 0; c < 3; ++c)
        for (size_t x = 0; x < width; ++x)
            planes[c].push_back(0.18f * std::exp2(float(x % 23) - 12.0f + 0.3f * float(c)));
    const k7q::PlanarRow src{{planes[0].data(), planes[1].data(), planes[2].data()}};
    auto developed = [&](const k7q::CubeLut& lut, k7q::OutputEncoding encoding) {
        k7q::DevelopSettings s;
        s.creativeLut = &lut;
        s.creativeLutEnabled = true;
        const k7q::ColourPipeline pipeline(s, {}, {1, 1, 1}, k7q::ColourPipeline::bake(s, encoding));
        std::vector<float> row(3 * width);
        pipeline.processPlanarRow(src, row.data(), width);
        const k7q::Vec3 exact = k7q::ColourPipeline::developLog(s, encoding, {0.4f, 0.4f, 0.4f});
        row.insert(row.end(), exact.begin(), exact.end());
        return row;
    };
    const k7q::CubeLut eight = filled(8.0f);
    for (const k7q::OutputEncoding encoding :
         {k7q::OutputEncoding::Display, k7q::OutputEncoding::LinearAp0}) {
        const std::vector<float> clipped = developed(eight, encoding);
        if (encoding == k7q::OutputEncoding::Display) {
            for (float v : clipped)
                ASSERT_EQ(v, 1.0f);
        }
        for (float past : {8.95f, 10.0f, 1e30f}) {
            SCOPED_TRACE(past);
            const std::vector<float> row = developed(filled(past), encoding);
            for (size_t i = 0; i < row.size(); ++i) {
                ASSERT_TRUE(std::isfinite(row[i])) << "value " << i;
                if (encoding == k7q::OutputEncoding::Display) {
                    ASSERT_EQ(row[i], clipped[i]) << "value " << i;
                } else {
                    ASSERT_GE(row[i], clipped[i]) << "value " << i;
                }
            }
        }
    }
}
