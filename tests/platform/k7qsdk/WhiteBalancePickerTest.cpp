// The white-balance picker (K7Q_AAS) and colour matching (K7Q_SAG) on synthetic scenes shot by the
// documented sensor model.
#include "SdkLibraryFixture.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace k7qtest;

class WhiteBalancePickerTest : public ZarnK7QLibraryTest
{
protected:
    // A one-frame clip of `scene` shot in light of (kelvin, tint), with channel gains on the sensor.
    void* shoot(const pellix::test::TempDir& dir, const k7q::synth::SceneImage& scene, double kelvin,
                double tint, const std::array<float, 3>& gains = {1, 1, 1}, k7q::Cfa cfa = k7q::Cfa::RGGB)
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = scene.width;
        spec.height = scene.height;
        spec.cfa = cfa;
        spec.clip = ++clipNumber;
        k7q::synth::SceneImage lit = scene;
        for (size_t i = 0; i < lit.rgb.size(); ++i)
            lit.rgb[i] *= gains[i % 3];
        k7q::synth::SensorModel sensor;
        sensor.kelvin = kelvin;
        sensor.tint = tint;
        sensor.seed = clipNumber;
        // Bright enough, and quiet enough, that a patch's mean holds the light to a small fraction.
        sensor.iso = 200;
        sensor.noise = 0.0005;
        const auto mosaic = k7q::synth::undevelop(lit, spec, sensor, 0);
        k7q::ClipWriter writer;
        EXPECT_TRUE(writer.create(dir.path(), spec)) << writer.error();
        k7q::Frame frame;
        frame.mosaic[0] = mosaic.data();
        EXPECT_TRUE(writer.addFrame(frame));
        return openClip(pellix::test::firstSegment(writer.finish(), spec));
    }

    // The developed RGB (RB6I, 0..1) around (cx, cy), averaged over 9 × 9 pixels; the frame's centre by
    // default.
    std::array<double, 3> centre(void* clip, const ImageProcessingSettings& s, unsigned long cx = 0,
                                 unsigned long cy = 0)
    {
        const unsigned long w = lib.AAV(clip), h = lib.AAW(clip);
        std::vector<uint8_t> out(w * h * 6);
        EXPECT_EQ(decode(clip, 0, 0, ModeDFRP, PixelRB6I, out, w * 6, &s), 0);
        cx = cx ? cx : w / 2;
        cy = cy ? cy : h / 2;
        std::array<double, 3> sum{};
        for (unsigned long y = cy - 4; y <= cy + 4; ++y)
            for (unsigned long x = cx - 4; x <= cx + 4; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint8_t* p = out.data() + (y * w + x) * 6 + c * 2;
                    sum[c] += (p[0] | (p[1] << 8)) / 65535.0 / 81;
                }
        return sum;
    }

    unsigned clipNumber = 0;
};

k7q::synth::SceneImage flat(uint32_t w, uint32_t h, std::array<float, 3> rgb)
{
    k7q::synth::SceneImage s(w, h);
    for (size_t i = 0; i < s.rgb.size(); ++i)
        s.rgb[i] = rgb[i % 3];
    return s;
}

} // namespace

TEST_F(WhiteBalancePickerTest, FindsTheLightAGreyPatchWasShotIn)
{
    pellix::test::TempDir dir;
    // A grey card in the middle of coloured surroundings, which the patch must not reach.
    k7q::synth::SceneImage scene = flat(128, 96, {0.30f, 0.05f, 0.02f});
    for (uint32_t y = 24; y < 72; ++y)
        for (uint32_t x = 32; x < 96; ++x)
            for (int c = 0; c < 3; ++c)
                scene.at(x, y)[c] = 0.18f;
    struct Light
    {
        double kelvin, tint;
    } lights[] = {{5600, 0}, {3200, 0}, {2400, 25}, {7500, -20}, {4300, 40}, {12000, -60}};
    // Tolerance: one mired of colour temperature and two units of tint (0.0004 in CIE 1960 v), both well
    // under a visible difference; the patch averages 81 quarter-size pixels of a noisy mosaic. Without
    // noise the picker is exact.
    for (const Light& l : lights) {
        SCOPED_TRACE(std::to_string(l.kelvin) + " K, tint " + std::to_string(l.tint));
        void* clip = shoot(dir, scene, l.kelvin, l.tint);
        ImageProcessingSettings s;
        ASSERT_EQ(lib.AAO(clip, &s), 0);
        s.ExposureCompensation = 0.5f; // fields other than kelvin and tint stay as they are
        ASSERT_EQ(lib.AAS(clip, &s, 0, 0.5f, 0.5f), 0);
        EXPECT_NEAR(1e6 / s.Kelvin, 1e6 / l.kelvin, 1.0);
        EXPECT_NEAR(s.Tint, l.tint, 2.0);
        EXPECT_EQ(s.ExposureCompensation, 0.5f);
        // The picked balance develops the card neutral.
        const auto rgb = centre(clip, s);
        EXPECT_NEAR(rgb[0], rgb[1], 0.005);
        EXPECT_NEAR(rgb[2], rgb[1], 0.005);
        lib.AAA(clip);
    }
}

TEST_F(WhiteBalancePickerTest, RefusesWhatItCannotPick)
{
    pellix::test::TempDir dir;
    void* clip = shoot(dir, flat(64, 32, {0.18f, 0.18f, 0.18f}), 5600, 0);
    void* black = shoot(dir, flat(64, 32, {0, 0, 0}), 5600, 0);
    void* mono = shoot(dir, flat(64, 32, {0.18f, 0.18f, 0.18f}), 5600, 0, {1, 1, 1}, k7q::Cfa::Mono);
    ImageProcessingSettings s;
    ASSERT_EQ(lib.AAN(clip, &s), 0);
    const ImageProcessingSettings before = s;
    EXPECT_EQ(lib.AAS(clip, &s, 1, 0.5f, 0.5f), DecodeOutOfRange);
    EXPECT_EQ(lib.AAS(clip, &s, 0, NAN, 0.5f), DecodeInvalidParameter);
    EXPECT_EQ(lib.AAS(clip, nullptr, 0, 0.5f, 0.5f), DecodeInvalidParameter);
    EXPECT_EQ(lib.AAS(black, &s, 0, 0.5f, 0.5f), DecodeInvalidParameter); // no light to read
    EXPECT_EQ(lib.AAS(mono, &s, 0, 0.5f, 0.5f), DecodeUnsupported);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    // A point at the edge picks the patch inside the image.
    EXPECT_EQ(lib.AAS(clip, &s, 0, 1.0f, -3.0f), 0);
    EXPECT_NEAR(s.Kelvin, 5600, 60);
    lib.AAF(clip);
    EXPECT_EQ(lib.AAS(clip, &s, 0, 0.5f, 0.5f), DecodeClipNotOpen);
    for (void* h : {clip, black, mono})
        lib.AAA(h);
}

TEST_F(WhiteBalancePickerTest, MatchingClipsShotAtDifferentGainsGivesThoseGains)
{
    pellix::test::TempDir dir;
    const k7q::synth::SceneImage scene = k7q::synth::chart(384, 256);
    const std::array<float, 3> gains = {1.3f, 0.9f, 1.15f};
    void* a = shoot(dir, scene, 5600, 0);
    void* b = shoot(dir, scene, 5600, 0, gains);
    const void* objectA = a; // a Clip object holds only its handle
    const void* objectB = b;
    // The middle of the fourth patch of the chart's grey row in each clip (image pixels); the patch read
    // (36 pixels square) stays inside it.
    ClipMatchSettings list[2];
    list[0].clip = static_cast<Clip*>(const_cast<void*>(static_cast<const void*>(&objectA)));
    list[1].clip = static_cast<Clip*>(const_cast<void*>(static_cast<const void*>(&objectB)));
    for (ClipMatchSettings& e : list) {
        e.frame = 0;
        e.x = 217;
        e.y = 204;
    }
    ASSERT_EQ(lib.SAG(list, 2, 0), 0);
    ClipMatchData da, db;
    ASSERT_TRUE(lib.ACZ(a, &da, 0));
    ASSERT_TRUE(lib.ACZ(b, &db, 0));
    EXPECT_FLOAT_EQ(da.gainR, 1.0f);
    EXPECT_FLOAT_EQ(da.gainB, 1.0f);
    // Gains within 0.5 %: the mean of a patch of noisy samples.
    EXPECT_NEAR(db.gainR * gains[0], 1.0, 0.005);
    EXPECT_NEAR(db.gainG * gains[1], 1.0, 0.005);
    EXPECT_NEAR(db.gainB * gains[2], 1.0, 0.005);
    EXPECT_EQ(db.tag, FourCC('K', '7', 'M', 'D'));
    // Applied, the second clip develops like the first.
    ImageProcessingSettings s;
    ASSERT_EQ(lib.AAN(a, &s), 0);
    EXPECT_EQ(lib.ACS(b, QueryColorMatch), 0);
    ASSERT_EQ(lib.ACY(b, 1), 0);
    EXPECT_EQ(lib.ACS(b, QueryColorMatch), 1);
    const auto ra = centre(a, s, 217, 204), rb = centre(b, s, 217, 204);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rb[c], ra[c], 0.005) << c;

    // A failed match changes no clip's data.
    lib.AAF(a);
    EXPECT_EQ(lib.SAG(list, 2, 0), DecodeClipNotOpen);
    ClipMatchData after;
    ASSERT_TRUE(lib.ACZ(b, &after, 0));
    EXPECT_EQ(std::memcmp(&after, &db, sizeof after), 0);
    EXPECT_EQ(lib.SAG(nullptr, 2, 0), DecodeInvalidParameter);
    EXPECT_EQ(lib.SAG(list + 1, 0, 0), DecodeInvalidParameter);
    lib.AAA(a);
    lib.AAA(b);
}
