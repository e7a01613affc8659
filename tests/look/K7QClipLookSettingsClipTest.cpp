// The raw-clip look of generated clips: as-shot values, the output transform item, monochrome sensors.
#include "look/K7QClipLookSettings.h"

#include "decode/sdk/Clip.h"
#include "decode/sdk/Sdk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Initialises the library once per process: the static holds the result of the first call, and
// later tests reuse it, a failure included. The fallback text keeps a null pointer from an unset
// variable out of the call.
bool sdkReady()
{
    static int const code = [] {
        char const* folder = std::getenv("K7QSDKPATH");
        return K7QSDK::InitializeSdk(folder ? folder : "", K7QSDK::ApplicationOptions);
    }();
    return code == 0;
}

class K7QClipLookSettingsClipTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no clip is opened without
    // the library.
    void SetUp() override { ASSERT_TRUE(sdkReady()); }

    // Writes a clip with the given sensor pattern and items and opens it.
    std::unique_ptr<K7QSDK::Clip> open(k7q::Cfa cfa,
                                       std::initializer_list<std::pair<char const*, char const*>> items)
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.cfa = cfa;
        // Each clip in a test gets its own number, starting from 1, as they all go into the same
        // folder.
        spec.clip = ++m_clips;
        for (auto const& [key, value] : items)
            EXPECT_TRUE(spec.setItem(key, value)) << key;
        std::string const path = pellix::test::makeK7QClip(m_folder.path(), spec, 1);
        auto clip = std::make_unique<K7QSDK::Clip>(path.c_str());
        EXPECT_EQ(clip->Status(), 0) << path;
        // The caller owns the clip and has to keep it alive longer than a look made from it, since
        // the look takes a plain pointer.
        return clip;
    }

    pellix::test::TempDir m_folder;
    unsigned m_clips = 0;
};

TEST_F(K7QClipLookSettingsClipTest, AsShotValuesReachBothBlocks)
{
    auto const clip = open(k7q::Cfa::RGGB, {{"white_balance_kelvin", "3200"}, {"output_transform", "1"}});
    K7QClipLookSettings look(clip.get());
    EXPECT_FLOAT_EQ(look.Kelvin().get(), 3200.0f);
    // The current value and the meta value both start from the clip; the reset further down
    // depends on the second.
    EXPECT_FLOAT_EQ(look.Kelvin().getMeta(), 3200.0f);
    EXPECT_TRUE(look.Qlm2Advanced().get());
    EXPECT_TRUE(look.getMetaIps()->BypassOutputTransform);
    EXPECT_TRUE(look.Kelvin().isSupported());
    EXPECT_TRUE(look.BEB().isSupported());
    EXPECT_TRUE(look.FlashingPixelAdjustment().isSupported());
    EXPECT_FALSE(look.HLQ().isSupported()) << "the library answers that HLQ is not supported";

    look.Kelvin().set(5000.0f);
    look.Kelvin().setToMeta();
    EXPECT_FLOAT_EQ(look.Kelvin().get(), 3200.0f);

    // copy() returns the base type, hence the cast. The copy refers to the same clip and does not
    // open another, so it has the same need for the clip to stay alive.
    auto const copy = boost::dynamic_pointer_cast<K7QClipLookSettings>(look.copy());
    EXPECT_EQ(copy->clip(), clip.get());
    EXPECT_TRUE(copy->Kelvin().isSupported());
}

TEST_F(K7QClipLookSettingsClipTest, AnyOtherOutputTransformLeavesTheBypassOff)
{
    // Only "1" switches the bypass on; these are its neighbours on either side.
    for (char const* value : {"0", "2"}) {
        auto const clip = open(k7q::Cfa::RGGB, {{"output_transform", value}});
        K7QClipLookSettings look(clip.get());
        EXPECT_FALSE(look.Qlm2Advanced().get()) << value;
        EXPECT_FALSE(look.getMetaIps()->BypassOutputTransform) << value;
    }
}

TEST_F(K7QClipLookSettingsClipTest, AMonochromeSensorHasNoColourSettings)
{
    auto const clip = open(k7q::Cfa::Mono, {});
    K7QClipLookSettings look(clip.get());
    EXPECT_TRUE(look.isBWClip());
    for (ClipLookProperty::Property* property : look.getProperties()) {
        QString const name = QString::fromLatin1(property->name().c_str());
        bool const colour = QStringList{"Kelvin",           "Tint",    "Saturation", "ColorSpace", "Detail",
                                        "OLPFCompensation", "Denoise", "HLQ"}
                                .contains(name);
        // Checks both directions: the eight names are unsupported and everything else in the list
        // is supported. A new property that a monochrome sensor lacks must be added to the names
        // above. HLQ is unsupported on the colour clip as well.
        EXPECT_EQ(property->isSupported(), !colour) << name.toStdString();
    }
}

} // namespace
