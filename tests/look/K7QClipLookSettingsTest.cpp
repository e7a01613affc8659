/*
 * Checks a clip look built with no clip behind it, through two views of the same state: the
 * property objects and the raw 400-byte block that getIps() returns. The cache keys start from
 * that block, so the tests change a property and watch whether a key moves. The effect stack puts
 * its own bytes after the block in the full key, while switching on one of its effects leaves the
 * L1 key alone. The last test covers the lock around the block, with a second thread writing while
 * the first still holds a read lock.
 */
#include "look/K7QClipLookSettings.h"

#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using namespace ClipLookTypes;

// Copies the bytes out with memcpy, because reading through a cast pointer could break the
// alignment and aliasing rules. The offset counts bytes and is not checked: offset plus sizeof(T)
// must stay within 400, and T must have the width of the stored field.
template <typename T> T blockField(K7QClipLookSettings& look, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char const*>(look.getIps()) + offset, sizeof value);
    return value;
}

TEST(K7QClipLookSettingsTest, ALookWithoutAClipHoldsTheDecoderDefaults)
{
    K7QClipLookSettings look(nullptr);
    EXPECT_EQ(look.Kelvin().get(), 5600.0f);
    // Eight bytes are compared, so leftovers in bytes 60 to 63 would fail this even if the first
    // four were right.
    EXPECT_EQ(blockField<std::uint64_t>(look, 56), 320u);
    EXPECT_EQ(look.ISO().getDefault(), 800ul);
    EXPECT_EQ(look.ISO().getListCount(), 22);
    EXPECT_EQ(blockField<std::int32_t>(look, 12), 3);
    EXPECT_EQ(blockField<std::int32_t>(look, 64), 15);
    EXPECT_EQ(blockField<std::int32_t>(look, 68), 1);
    EXPECT_EQ(blockField<std::uint8_t>(look, 364), 1);
    EXPECT_EQ(look.GammaCurve().get(), GammaBT1886);
    EXPECT_EQ(look.ColorSpace().get(), ColorSpaceRec709);
    EXPECT_EQ(look.ColorVersion().get(), ColorVersionQlm2);
    // The lower end is numerically above the upper one, 3 against 2, so code that clamps or loops
    // on min() <= max() would not work for this property.
    EXPECT_EQ(look.OutputToneMap().min(), ToneMapType(3));
    EXPECT_EQ(look.OutputToneMap().max(), ToneMapType(2));
    EXPECT_EQ(look.ImageGammaCurve().get(), GammaCurveType(1));
    EXPECT_EQ(look.ImageColorSpace().get(), ColorSpaceType(1));
    EXPECT_EQ(look.PowerRed().max(), 2.0f);
    EXPECT_EQ(look.SaturationCDL().max(), 2.0f);
    // The tail of the block has to be zero because it goes into the key too; leftover values there
    // would give equal looks different keys.
    for (int offset = 392; offset < 400; ++offset)
        EXPECT_EQ(blockField<std::uint8_t>(look, offset), 0) << offset;

    // The casts give the braced list a single element type; pointers to differing property types
    // could not form a list to loop over.
    for (ClipLookProperty::Property* property :
         {static_cast<ClipLookProperty::Property*>(&look.Kelvin()),
          static_cast<ClipLookProperty::Property*>(&look.Tint()),
          static_cast<ClipLookProperty::Property*>(&look.Saturation()),
          static_cast<ClipLookProperty::Property*>(&look.ColorSpace()),
          static_cast<ClipLookProperty::Property*>(&look.Detail()),
          static_cast<ClipLookProperty::Property*>(&look.OLPFCompensation()),
          static_cast<ClipLookProperty::Property*>(&look.Denoise()),
          static_cast<ClipLookProperty::Property*>(&look.HLQ()),
          static_cast<ClipLookProperty::Property*>(&look.BEB()),
          static_cast<ClipLookProperty::Property*>(&look.FlashingPixelAdjustment())})
        EXPECT_FALSE(property->isSupported()) << property->name().c_str();
    EXPECT_TRUE(look.ExposureCompensation().isSupported());
    EXPECT_TRUE(look.GammaCurve().isSupported());
    EXPECT_TRUE(look.LumaCurve().isSupported());
    EXPECT_FALSE(look.isBWClip());
}

TEST(K7QClipLookSettingsTest, PropertiesComeInTheirOrder)
{
    char const* const names[] = {
        "Name",
        "Id",
        "Kelvin",
        "Tint",
        "ExposureCompensation",
        "GainRed",
        "GainGreen",
        "GainBlue",
        "Saturation",
        "Contrast",
        "Brightness",
        "HLQ",
        "Quarn",
        "Shadow",
        "LiftRed",
        "LiftGreen",
        "LiftBlue",
        "GammaRed",
        "GammaGreen",
        "GammaBlue",
        "LGGainRed",
        "LGGainGreen",
        "LGGainBlue",
        "ISO",
        "GammaCurve",
        "ColorSpace",
        "PDLogBlackPoint",
        "PDLogWhitePoint",
        "PDLogGamma",
        "UserCurve",
        "RedCurve",
        "GreenCurve",
        "BlueCurve",
        "Detail",
        "OLPFCompensation",
        "Denoise",
        "Pure Blacks",
        "Blendlite",
        "RestrictColorRange",
        "ColorVersion",
        "ExposureAdjust",
        "RollOff",
        "OutputToneMap",
        "FlashingPixelAdjust",
        "SlopeRed",
        "SlopeGreen",
        "SlopeBlue",
        "OffsetRed",
        "OffsetGreen",
        "OffsetBlue",
        "PowerRed",
        "PowerGreen",
        "PowerBlue",
        "CdlSaturation",
        "CreativeLutPath",
        "Enable3DLUT",
    };
    K7QClipLookSettings look(nullptr);
    QList<ClipLookProperty::Property*> const properties = look.getProperties();
    // An ASSERT, since the loop below indexes 56 entries and would run past the end of a shorter
    // list.
    ASSERT_EQ(properties.size(), 56);
    for (int i = 0; i < 56; ++i)
        EXPECT_STREQ(properties[i]->name().c_str(), names[i]) << i;
    // Of these four only ExposureAdjust is in the list above. The other three are reached through
    // their own accessors, so code that walks getProperties() does not meet them.
    EXPECT_STREQ(look.ExposureAdjust().name().c_str(), "ExposureAdjust");
    EXPECT_STREQ(look.Qlm2Advanced().name().c_str(), "Bypass QLM2 Output Transform");
    EXPECT_STREQ(look.CdlEnabled().name().c_str(), "CDL Enable");
    EXPECT_STREQ(look.CreativeLUT().name().c_str(), "3DLUT");
}

TEST(K7QClipLookSettingsTest, KeysStartWithTheWholeBlock)
{
    K7QClipLookSettings a(nullptr), b(nullptr);
    EXPECT_EQ(a.getK7QIpsKey().size(), 400);
    EXPECT_EQ(a.getKey().size(), 400) << "the standard effects are all off";
    // Two looks built separately agree byte for byte, so the block may hold nothing that differs
    // per object, such as an address or a byte left unset.
    EXPECT_EQ(a.getK7QIpsKey(), b.getK7QIpsKey());
    EXPECT_EQ(a.getKey(), b.getKey());
    EXPECT_EQ(a.getK7QIpsKey(), QByteArray(reinterpret_cast<char const*>(a.getIps()), 400));

    // The name, the id and Blendlite have no part in the key: changing them leaves a cache entry
    // under this key reachable.
    QByteArray const before = a.getKey();
    a.Name().set(QStringLiteral("Shot"));
    a.Id().set(QStringLiteral("1"));
    a.Blendlite().set(true);
    EXPECT_EQ(a.getKey(), before);

    a.RedCurve().set(3, 0.3f);
    EXPECT_NE(a.getK7QIpsKey(), b.getK7QIpsKey());
    // The reset has to restore the exact former bytes, not just an equivalent curve, because keys
    // are compared as bytes.
    a.RedCurve().setToDefault();
    EXPECT_EQ(a.getK7QIpsKey(), b.getK7QIpsKey());
    a.Qlm2Advanced().set(true);
    EXPECT_NE(a.getK7QIpsKey(), b.getK7QIpsKey());
    EXPECT_TRUE(a.getK7QSDKQlm2Advanced());
}

TEST(K7QClipLookSettingsTest, TheL1KeyFollowsOnlyTheBuiltInStack)
{
    K7QClipLookSettings look(nullptr);
    QByteArray const l1 = look.getKeyForL1Cache();
    QByteArray const full = look.getKey();
    auto const cdl = boost::dynamic_pointer_cast<ZarnImageCDLEffect>(
        look.getEffectStack()->getEffectWithClassId(QStringLiteral("com.zarn.effect.cdl")));
    ASSERT_TRUE(cdl);
    // The pointer leads to the effect inside the look's own stack, so enabling it here is enough
    // to change the look's full key.
    cdl->setEnabled(true);
    EXPECT_EQ(look.getKeyForL1Cache(), l1);
    EXPECT_NE(look.getKey(), full);
    EXPECT_EQ(look.getKey(), look.getK7QIpsKey() + look.getEffectStack()->getKey());
    EXPECT_EQ(look.getKeyUpTo(ZarnImageEffect::CDL),
              look.getK7QIpsKey() + look.getEffectStack()->getKeyUpTo(ZarnImageEffect::CDL));
    // Enabling an effect adds no entry. The nine are there from the start, and while they are off
    // they add no bytes to the key.
    EXPECT_EQ(look.getEffectStack()->size(), 9);
}

TEST(K7QClipLookSettingsTest, ACopyIsIndependentButKeepsItsBlocks)
{
    K7QClipLookSettings look(nullptr);
    look.Kelvin().set(3200.0f);
    look.Name().set(QStringLiteral("Shot"));
    look.Blendlite().set(true);
    auto const copy = boost::dynamic_pointer_cast<K7QClipLookSettings>(look.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getK7QIpsKey(), look.getK7QIpsKey());
    // The name and Blendlite were set on the source yet come out at their defaults, while Kelvin
    // travels with the copied block.
    EXPECT_TRUE(copy->Name().get().isEmpty());
    EXPECT_FALSE(copy->Blendlite().get());
    EXPECT_EQ(copy->ImageGammaCurve().get(), GammaCurveType(1));
    EXPECT_NE(copy->getEffectStack(), look.getEffectStack());
    EXPECT_EQ(copy->getEffectStack()->size(), look.getEffectStack()->size());
    copy->Kelvin().set(6500.0f);
    EXPECT_EQ(look.Kelvin().get(), 3200.0f);
    // With a shared stack this would empty the original's as well.
    copy->getEffectStack()->clearEffects();
    EXPECT_EQ(look.getEffectStack()->size(), 9);
}

TEST(K7QClipLookSettingsTest, AReaderMayReadTheLookAgainWhileAWriterWaits)
{
    K7QClipLookSettings look(nullptr);
    look.lockIpsForRead();
    std::atomic<bool> written{false};
    std::thread writer([&] {
        look.Kelvin().set(4000.0f);
        written = true;
    });
    // Give the writer time to queue on the lock; the read below must not wait behind it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If a queued writer held back new readers, this thread would wait for the writer and the
    // writer for this thread's lock, and the test would hang instead of failing.
    EXPECT_EQ(look.getK7QIpsKey().size(), 400);
    EXPECT_FALSE(written.load());
    // Has to come before join(), because the writer cannot finish set() while the read lock is
    // held.
    look.unlockIps();
    writer.join();
    EXPECT_EQ(look.Kelvin().get(), 4000.0f);
}

} // namespace
