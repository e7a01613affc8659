/*
 * Tests the HDR effect from its settings through to the pixels it blends. Mode and bias live in a
 * data object reached through getData, and the enabled state, cache key and session XML are all
 * read back from it. The blend tests use a fixture that puts a first exposure in an image and a
 * second in a context buffer; apply then mixes the second into the image in place. Input that
 * apply does not blend must leave the image as it was, with a return code and often a logged
 * warning to tell the cases apart.
 */
#include "effects/ZarnImageHdrEffect.h"

#include "core/CapturedLog.h"
#include "decode/ClipFramingSettings.h"
#include "decode/ZarnImage.h"
#include "imaging/core/EffectContext.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(ZarnImageHdrEffectTest, ANewEffectIsOffWithTheAFrameKey)
{
    ZarnImageHdrEffect const effect;
    EXPECT_FALSE(effect.isEnabled());
    EXPECT_FALSE(effect.isKeyEnabled());
    // The default mode with zero bias still has a non-empty key, even though isKeyEnabled is
    // false.
    EXPECT_EQ(effect.getKey(), QByteArray("a"));
    EXPECT_EQ(effect.getSessionData(),
              QByteArray("<blend_type value=\"A Frame\" />\n<blend_bias value=\"0\" />\n"));
    EXPECT_EQ(effect.getFrameNumberTracks(), QList<int>{1});
    EXPECT_TRUE(effect.getProperties().isEmpty());
    EXPECT_STREQ(effect.getClassID().c_str(), "com.zarn.hdr");
    EXPECT_EQ(int(effect.getEffectId()), 8);
}

TEST(ZarnImageHdrEffectTest, OnlyDuospanEnablesWhileSennavelStillKeys)
{
    ZarnImageHdrEffect effect;
    // The request does not show while the mode is still A Frame: isEnabled depends on the mode.
    effect.setEnabled(true);
    EXPECT_FALSE(effect.isEnabled());
    effect.getData()->setHdrSetting(HdrBlendSettings::Sennavel);
    // Sennavel separates the two questions: it counts towards the key but does not make the effect
    // enabled. Duospan does both.
    EXPECT_TRUE(effect.isKeyEnabled());
    EXPECT_FALSE(effect.isEnabled());
    effect.getData()->setHdrSetting(HdrBlendSettings::Duospan);
    EXPECT_TRUE(effect.isKeyEnabled());
    EXPECT_TRUE(effect.isEnabled());
    effect.getData()->setHdrSetting(HdrBlendSettings::XFrame);
    EXPECT_FALSE(effect.isKeyEnabled());
}

TEST(ZarnImageHdrEffectTest, SessionDataReadsTheCurrentAndTheOlderForm)
{
    struct Case
    {
        char const* xml;
        HdrBlendSettings::HdrSetting mode;
        float bias;
    };
    // The starting mode and the bias of 0.5 both differ from the defaults of a new effect, so a
    // value left alone can be told from one that was reset.
    auto const start = HdrBlendSettings::Sennavel;
    // Mode names match in any case, as "duospan" shows, but the older flag counts only as
    // lowercase "true". When both forms are present blend_type wins. A bias that is not a number
    // becomes 0, while a missing value attribute resets the mode to A Frame and keeps the bias.
    // Unknown elements and malformed XML change nothing.
    Case const cases[] = {
        {"<blend_type value=\"duospan\"/><blend_bias value=\"0.25\"/>", HdrBlendSettings::Duospan, 0.25f},
        {"<blend_enabled value=\"True\"/>", start, 0.5f},
        {"<blend_enabled value=\"true\"/>", HdrBlendSettings::Duospan, 0.5f},
        {"<blend_enabled value=\"true\"/><blend_type value=\"X Frame\"/>", HdrBlendSettings::XFrame, 0.5f},
        {"<blend_type value=\"A Frame\"/><blend_bias value=\"abc\"/>", HdrBlendSettings::AFrame, 0.0f},
        {"<blend_type/><blend_bias/>", HdrBlendSettings::AFrame, 0.5f},
        {"<other/>", start, 0.5f},
        {"<blend_type value=", start, 0.5f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.xml);
        ZarnImageHdrEffect effect;
        effect.getData()->setHdrSetting(start);
        effect.getData()->setBias(0.5f);
        effect.setSessionData(c.xml);
        EXPECT_EQ(effect.getData()->getHdrSetting(), c.mode);
        EXPECT_FLOAT_EQ(effect.getData()->getBias(), c.bias);
    }
}

TEST(ZarnImageHdrEffectTest, BiasIsWrittenShortest)
{
    ZarnImageHdrEffect effect;
    effect.getData()->setHdrSetting(HdrBlendSettings::Duospan);
    effect.getData()->setBias(0.25f);
    EXPECT_EQ(effect.getSessionData(),
              QByteArray("<blend_type value=\"Duospan\" />\n<blend_bias value=\"0.25\" />\n"));
    // A tiny value switches to exponent form with a two-digit exponent.
    effect.getData()->setBias(1e-7f);
    EXPECT_TRUE(effect.getSessionData().contains("<blend_bias value=\"1e-07\" />"));

    ZarnImageHdrEffect reread;
    reread.setSessionData(effect.getSessionData());
    // Equal keys show that the mode and the small bias survive being written and read again.
    EXPECT_EQ(reread.getKey(), effect.getKey());
}

TEST(ZarnImageHdrEffectTest, GetDataSharesWhileCopyIsIndependent)
{
    ZarnImageHdrEffect effect;
    effect.getData()->setHdrSetting(HdrBlendSettings::Duospan);
    auto const copy = boost::dynamic_pointer_cast<ZarnImageHdrEffect>(effect.copy());
    ASSERT_TRUE(copy);
    QByteArray const before = effect.getKey();
    EXPECT_EQ(copy->getKey(), before);

    // The copy has its own data object, so the original's key stays the same. The next change goes
    // through the original's getData and does alter its key, which shows that getData hands out
    // the live settings.
    copy->getData()->setBias(0.5f);
    EXPECT_EQ(effect.getKey(), before);
    effect.getData()->setBias(-0.5f);
    EXPECT_NE(effect.getKey(), before);
    EXPECT_TRUE(effect.getSessionData().contains("value=\"-0.5\""));
    EXPECT_EQ(copy->getFrameNumberTracks(), QList<int>{1});
}

// A first exposure in an image, a second in a buffer, and the context that carries the second.
template <typename T> struct BlendFixture
{
    // The buffer holds three samples per pixel with no row padding, and its size also sets how
    // many image samples are filled. In a four-channel image that covers only the first three
    // quarters.
    BlendFixture(ZarnImage::PixelType type, int width, int height, T first, T second)
        : image(width, height, type), secondBuffer(std::size_t(width) * height * 3, second)
    {
        unsigned long bytes = 0;
        pixels = reinterpret_cast<T*>(image.getDecodeBuffer(bytes));
        for (std::size_t i = 0; i < secondBuffer.size(); ++i)
            pixels[i] = first;
        // The context keeps a raw pointer into the vector. A test that resizes secondBuffer must
        // set srcBuffers again, since the storage may move.
        context.bufferSettings.srcBuffers = {secondBuffer.data()};
        context.bufferSettings.srcWidth = width;
        context.bufferSettings.srcHeight = height;
        context.bufferSettings.srcChannels = 3;
        effect.getData()->setHdrSetting(HdrBlendSettings::Duospan);
    }

    ZarnImage image;
    std::vector<T> secondBuffer;
    // Points into the image's own decode buffer, so it shows the result of apply directly and is
    // valid only as long as that buffer is.
    T* pixels = nullptr;
    Effect::Context context;
    ZarnImageHdrEffect effect;
};

TEST(ZarnImageHdrEffectTest, ApplyBlendsByBias)
{
    struct Case
    {
        float bias;
        std::uint8_t expected8;
        std::uint16_t expected16;
    };
    // The first exposure is weighted 0.5 + bias / 2 and the second 0.5 - bias / 2. For 200 and
    // 100, bias 0 gives 150, bias 1 keeps the first at 200 and bias -1 takes the second at 100.
    // The 16-bit values follow the same pattern.
    for (Case const& c : {Case{0.0f, 150, 30000}, Case{1.0f, 200, 40000}, Case{-1.0f, 100, 20000}}) {
        SCOPED_TRACE(c.bias);
        BlendFixture<std::uint8_t> bgr(ZarnImage::BGR8, 5, 3, 200, 100);
        bgr.effect.getData()->setBias(c.bias);
        EXPECT_EQ(bgr.effect.apply(bgr.image, bgr.context), 0);
        for (std::size_t i = 0; i < bgr.secondBuffer.size(); ++i)
            ASSERT_EQ(bgr.pixels[i], c.expected8) << i;
        // Only the image is written; the second exposure stays as it was.
        EXPECT_EQ(bgr.secondBuffer.front(), 100);

        BlendFixture<std::uint16_t> rgb(ZarnImage::RGB16I, 4, 2, 40000, 20000);
        rgb.effect.getData()->setBias(c.bias);
        EXPECT_EQ(rgb.effect.apply(rgb.image, rgb.context), 0);
        for (std::size_t i = 0; i < rgb.secondBuffer.size(); ++i)
            ASSERT_EQ(rgb.pixels[i], c.expected16) << i;
    }
}

TEST(ZarnImageHdrEffectTest, ApplyFollowsTheScaledFormula)
{
    // (a / M × wA + x / M × wX) × M in single precision, truncated, for a spread of samples and biases.
    for (float bias : {0.5f, -0.3f, 0.9f}) {
        BlendFixture<std::uint16_t> rgb(ZarnImage::RGB16I, 16, 1, 0, 0);
        // 16 pixels of 3 samples make 48. The first exposure climbs from 0 to 63967 while the
        // second falls from 65535 to 19616, so both stay within 16 bits without wrapping.
        for (int i = 0; i < 48; ++i) {
            rgb.pixels[i] = static_cast<std::uint16_t>(i * 1361);
            rgb.secondBuffer[i] = static_cast<std::uint16_t>(65535 - i * 977);
        }
        // Apply overwrites the image in place, so the inputs must be saved before it runs.
        std::vector<std::uint16_t> const first(rgb.pixels, rgb.pixels + 48);
        rgb.effect.getData()->setBias(bias);
        EXPECT_EQ(rgb.effect.apply(rgb.image, rgb.context), 0);
        float const m = 65535.0f, wa = 0.5f + bias / 2, wx = 0.5f - bias / 2;
        for (int i = 0; i < 48; ++i) {
            // The comparison is exact, so the order of the divisions and multiplications matters:
            // another order can round differently, and truncation may then turn that into a
            // difference of one.
            float const v = (first[i] / m * wa + rgb.secondBuffer[i] / m * wx) * m;
            ASSERT_EQ(rgb.pixels[i], static_cast<std::uint16_t>(std::clamp(v, 0.0f, m))) << bias << " " << i;
        }
    }
}

TEST(ZarnImageHdrEffectTest, ApplyClampsAndTruncates)
{
    BlendFixture<std::uint8_t> bgr(ZarnImage::BGR8, 2, 2, 255, 254);
    // A bias of 3 gives weights of 2 and -1. Here 255 × 2 - 254 = 256, which has to stop at 255
    // instead of wrapping to 0; in the next block 0 × 2 - 255 = -255 has to stop at 0.
    bgr.effect.getData()->setBias(3.0f);
    EXPECT_EQ(bgr.effect.apply(bgr.image, bgr.context), 0);
    EXPECT_EQ(bgr.pixels[0], 255);

    BlendFixture<std::uint8_t> low(ZarnImage::BGR8, 2, 2, 0, 255);
    low.effect.getData()->setBias(3.0f);
    EXPECT_EQ(low.effect.apply(low.image, low.context), 0);
    EXPECT_EQ(low.pixels[0], 0);

    // (1 + 2) / 2 = 1.5 truncates to 1.
    BlendFixture<std::uint8_t> odd(ZarnImage::BGR8, 2, 2, 1, 2);
    EXPECT_EQ(odd.effect.apply(odd.image, odd.context), 0);
    EXPECT_EQ(odd.pixels[0], 1);
}

TEST(ZarnImageHdrEffectTest, ApplyRefusesWithoutTouchingTheImage)
{
    CapturedLog const log;
    {
        BlendFixture<std::uint16_t> two(ZarnImage::RGB16I, 4, 2, 40000, 20000);
        std::vector<std::uint16_t> other(24, 0);
        // A second source buffer makes the count wrong for a two-exposure blend, which is reported
        // as 1.
        two.context.bufferSettings.srcBuffers.push_back(other.data());
        EXPECT_EQ(two.effect.apply(two.image, two.context), 1);
        EXPECT_EQ(two.pixels[0], 40000);
    }
    {
        BlendFixture<std::uint16_t> none(ZarnImage::RGB16I, 4, 2, 40000, 20000);
        // A null source counts as nothing to blend: the result is 0 and the image keeps its
        // values.
        none.context.bufferSettings.srcBuffers = {nullptr};
        EXPECT_EQ(none.effect.apply(none.image, none.context), 0);
        EXPECT_EQ(none.pixels[0], 40000);
    }
    {
        BlendFixture<std::uint16_t> sennavel(ZarnImage::RGB16I, 4, 2, 40000, 20000);
        // A mode other than Duospan is not an error for the caller, so apply returns 0 and only
        // logs.
        sennavel.effect.getData()->setHdrSetting(HdrBlendSettings::Sennavel);
        EXPECT_EQ(sennavel.effect.apply(sennavel.image, sennavel.context), 0);
        EXPECT_EQ(sennavel.pixels[0], 40000);
        EXPECT_TRUE(log.contains("WARNING: Duospan effect only applies to simple blend."));
    }
    {
        BlendFixture<std::uint8_t> bgra(ZarnImage::BGRA8, 4, 2, 200, 100);
        // An unknown pixel type is reported as 2, unlike the planar type below, which logs a
        // warning but returns 0.
        EXPECT_EQ(bgra.effect.apply(bgra.image, bgra.context), 2);
        EXPECT_EQ(bgra.pixels[0], 200);
        EXPECT_TRUE(log.contains("WARNING: Duospan simple blend unknown pixel type."));
    }
    {
        BlendFixture<std::uint16_t> planar(ZarnImage::RGB16P, 4, 2, 40000, 20000);
        EXPECT_EQ(planar.effect.apply(planar.image, planar.context), 0);
        EXPECT_EQ(planar.pixels[0], 40000);
        EXPECT_TRUE(log.contains("WARNING: Duospan only works for interleaved pixel types."));
    }
}

TEST(ZarnImageHdrEffectTest, ApplyLeavesShortBuffersAlone)
{
    CapturedLog const log;
    // The second exposure is described smaller than the frame: nothing is read or written.
    BlendFixture<std::uint8_t> shortSecond(ZarnImage::BGR8, 6, 4, 200, 100);
    // Three rows of six pixels give 54 samples, while the frame needs 72.
    shortSecond.context.bufferSettings.srcHeight = 3;
    EXPECT_EQ(shortSecond.effect.apply(shortSecond.image, shortSecond.context), 0);
    EXPECT_EQ(shortSecond.pixels[0], 200);
    EXPECT_TRUE(log.contains("WARNING: Duospan buffers are smaller than the 6x4 frame."));

    // The image's own buffer is smaller than its fit size claims.
    BlendFixture<std::uint8_t> shortImage(ZarnImage::BGR8, 6, 4, 200, 100);
    // Large enough for a 64x64 frame, so that the image's own buffer is the only short one. The
    // resize may move the data, hence the new pointer in the context below.
    shortImage.secondBuffer.resize(64 * 64 * 3, 100);
    shortImage.context.bufferSettings.srcBuffers = {shortImage.secondBuffer.data()};
    shortImage.context.bufferSettings.srcWidth = 64;
    shortImage.context.bufferSettings.srcHeight = 64;
    // Fitting raises the reported size to 64x64 while the decode buffer stays below the 12288
    // bytes such a frame needs. The two assertions that follow confirm this setup, without which
    // the test would prove nothing.
    ASSERT_TRUE(
        shortImage.image.enableFit(true, 6, 4, 64, 64, 6, 4, boost::make_shared<ClipFramingSettings>()));
    ASSERT_EQ(shortImage.image.getFitWidth(), 64);
    unsigned long bytes = 0;
    // Fetched again after the fit change, together with its current size, instead of reusing the
    // fixture's pointer. The fill stays within that size.
    auto* decode = reinterpret_cast<std::uint8_t*>(shortImage.image.getDecodeBuffer(bytes));
    ASSERT_LT(bytes, 64ul * 64 * 3);
    std::memset(decode, 200, bytes);
    EXPECT_EQ(shortImage.effect.apply(shortImage.image, shortImage.context), 0);
    EXPECT_EQ(decode[0], 200);
    EXPECT_TRUE(log.contains("WARNING: Duospan buffers are smaller than the 64x64 frame."));
}

TEST(ZarnImageHdrEffectTest, ApplyGivesAContextWithoutThreadsItsThrottle)
{
    BlendFixture<std::uint8_t> bgr(ZarnImage::BGR8, 2, 2, 200, 100);
    bgr.context.setNoOfThreads(0);
    EXPECT_EQ(bgr.effect.apply(bgr.image, bgr.context), 0);
    // Apply replaces a thread count of zero in the context it was given, and the blend still gives
    // the usual 150.
    EXPECT_GE(bgr.context.noOfThreads(), 1);
    EXPECT_EQ(bgr.pixels[0], 150);
}

} // namespace
