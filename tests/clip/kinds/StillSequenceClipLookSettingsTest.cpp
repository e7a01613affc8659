/*
 * Pins down what the look holds when new, how its properties reset, what its keys react to and
 * what a copy carries. Each test builds its own look, so the tests share no state and can run in
 * any order. Values go in through the property accessors and are read back through the same
 * accessors, through the property list or from a copy. The full keys are compared with one another
 * and not with fixed bytes, so their format may change as long as they react to the same inputs.
 */
#include "clip/kinds/StillSequenceClipLookSettings.h"

#include "effects/ZarnImageEffectStack.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

using namespace ClipLookTypes;

TEST(StillSequenceClipLookSettingsTest, PropertiesInTheirOrderWithTheirRanges)
{
    StillSequenceClipLookSettings look;
    QList<ClipLookProperty::Property*> const properties = look.getProperties();
    // The position in this table is the position in getProperties(), so adding or moving a
    // property means moving its name here and adjusting the fixed indices 8, 24, 26 and 55 below.
    // "Saturation" stands at 8 and again at 55, hence a name does not identify a property by
    // itself.
    char const* const names[] = {"Name",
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
                                 "ImageGammaCurve",
                                 "ImageColorSpace",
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
                                 "B.E.B.",
                                 "Blendlite",
                                 "RestrictedColorRange",
                                 "ColorVersion",
                                 "ExposureAdjust",
                                 "RollOff",
                                 "OutputToneMap",
                                 "FlashingPixelAdjustment",
                                 "SlopeRed",
                                 "SlopeGreen",
                                 "SlopeBlue",
                                 "OffsetRed",
                                 "OffsetGreen",
                                 "OffsetBlue",
                                 "PowerRed",
                                 "PowerGreen",
                                 "PowerBlue",
                                 "Saturation",
                                 "CreativeLUT"};
    // Stops the test on a wrong count, since the loop indexes both the list and the 57 names
    // without a further check.
    ASSERT_EQ(properties.size(), 57);
    for (int i = 0; i < 57; ++i) {
        EXPECT_STREQ(properties[i]->name().c_str(), names[i]) << i;
        EXPECT_TRUE(properties[i]->isSupported());
    }
    // Addresses are compared because the names cannot tell the two saturations apart: entry 55 is
    // the object SaturationCDL() returns, and entry 8 is another one.
    EXPECT_EQ(properties[55], &look.SaturationCDL());
    EXPECT_NE(properties[8], properties[55]);
    EXPECT_EQ(properties[24], &look.GammaCurve());
    EXPECT_EQ(properties[26], &look.ImageGammaCurve());

    struct FloatRow
    {
        // A reference, so each row reads the property inside the look above and not a copy of it.
        ClipLookSettings::FloatProperty& property;
        float lowest, highest, value;
    };
    FloatRow const floats[] = {{look.Kelvin(), 1800, 9400, 5600},  {look.Brightness(), -10, 10, 0},
                               {look.Quarn(), -8, 8, 0},           {look.GammaBlue(), 0, 4, 1},
                               {look.ExposureAdjust(), -7, 7, 0},  {look.PowerRed(), 0, 4, 1},
                               {look.OffsetBlue(), -1, 1, 0},      {look.SaturationCDL(), 0, 2, 1},
                               {look.PDLogGamma(), 0, 2.2f, 0.6f}, {look.HLQ(), 0, 1, 0}};
    for (FloatRow const& row : floats) {
        SCOPED_TRACE(row.property.name().c_str());
        EXPECT_EQ(row.property.min(), row.lowest);
        EXPECT_EQ(row.property.max(), row.highest);
        EXPECT_EQ(row.property.get(), row.value);
        EXPECT_EQ(row.property.getDefault(), row.value);
    }
    EXPECT_EQ(look.ISO().get(), 320ul);
    // The list of offered values has one entry that follows the property: get() gives 320 at
    // first, and after set(800) entry 0 of the list reads 800.
    EXPECT_EQ(look.ISO().getListCount(), 1);
    look.ISO().set(800);
    EXPECT_EQ(look.ISO().getList()[0], 800ul) << "the only ISO offered is the current one";
    EXPECT_EQ(look.PDLogBlackPoint().max(), 511ul);
    EXPECT_EQ(look.PDLogWhitePoint().get(), 685ul);
    EXPECT_EQ(look.LumaCurve().get(2), 0.25f);
    EXPECT_EQ(look.BlueCurve().get(9), 1.0f);
    EXPECT_FALSE(look.BEB().get());
    EXPECT_TRUE(look.Name().get().isEmpty());
}

TEST(StillSequenceClipLookSettingsTest, EnumerationsResetToTheirDefaults)
{
    StillSequenceClipLookSettings look;
    EXPECT_EQ(look.GammaCurve().get(), GammaRec709);
    EXPECT_EQ(look.GammaCurve().getDefault(), GammaRec709);
    // min() and max() name the ends of the enumeration's range; the default, GammaRec709, is a
    // separate value, so a reset is not a return to min().
    EXPECT_EQ(look.GammaCurve().min(), GammaLinear);
    EXPECT_EQ(look.GammaCurve().max(), GammaZarnGamma2);
    // Moves the value off its default first; without this the reset below would pass even if it
    // did nothing.
    look.GammaCurve().set(GammaSRGB);
    EXPECT_EQ(look.GammaCurve().get(), GammaSRGB);
    look.GammaCurve().setToDefault();
    EXPECT_EQ(look.GammaCurve().get(), GammaRec709);

    EXPECT_EQ(look.ImageColorSpace().get(), ColorSpaceRec709);
    EXPECT_EQ(look.ImageColorSpace().min(), ColorSpaceCameraRGB);
    EXPECT_EQ(look.ImageColorSpace().max(), ColorSpaceSRGB);
    look.ImageColorSpace().set(ColorSpaceSRGB);
    look.ImageColorSpace().setToDefault();
    EXPECT_EQ(look.ImageColorSpace().get(), ColorSpaceRec709);

    EXPECT_EQ(look.ColorVersion().get(), ColorVersionQlm2);
    EXPECT_EQ(look.Detail().get(), DetailHigh);
    EXPECT_EQ(look.OutputToneMap().get(), ToneMapNone);
    EXPECT_EQ(look.OutputToneMap().min(), ToneMapNone);
    EXPECT_EQ(look.OutputToneMap().max(), ToneMapType(2));
    look.OutputToneMap().setToDefault();
    look.Detail().setToDefault();
    EXPECT_EQ(look.OutputToneMap().get(), ToneMapNone);
    EXPECT_EQ(look.Detail().get(), DetailHigh);
}

TEST(StillSequenceClipLookSettingsTest, MetaIsTheOwnValueAndNothingClamps)
{
    StillSequenceClipLookSettings look;
    // 20000 lies far above the 9400 that max() reports for Kelvin, and it is kept: the range
    // informs callers and set() does not enforce it.
    look.Kelvin().set(20000.0f);
    EXPECT_EQ(look.Kelvin().get(), 20000.0f);
    EXPECT_EQ(look.Kelvin().getMeta(), 20000.0f);
    // getMeta() returns the property's own current value, so setToMeta() leaves 20000 in place and
    // is not a reset.
    look.Kelvin().setToMeta();
    EXPECT_EQ(look.Kelvin().get(), 20000.0f);
    look.Denoise().set(DenoiseType(9));
    look.Denoise().setToMeta();
    EXPECT_EQ(look.Denoise().get(), DenoiseType(9));
    // Index 1 differs from its default: 0.1 here against 0. It stays 0.1 through setToMeta() and
    // goes to 0 with setToDefault(), which tells the two calls apart.
    float const bent[10] = {0, 0.1f, 0.25f, 0.3f, 0.5f, 0.5f, 0.75f, 0.7f, 1, 0.9f};
    look.RedCurve().set(bent);
    look.RedCurve().setToMeta();
    EXPECT_EQ(look.RedCurve().get(1), 0.1f);
    look.RedCurve().setToDefault();
    EXPECT_EQ(look.RedCurve().get(1), 0.0f);
    // The simple switches have a meta value of their own: their default.
    look.Blendlite().set(true);
    look.Blendlite().setToMeta();
    EXPECT_FALSE(look.Blendlite().get());
}

TEST(StillSequenceClipLookSettingsTest, StacksAndKeys)
{
    StillSequenceClipLookSettings look;
    auto const effects = look.getEffectStack();
    // Without an effect in the stack the loop below would pass without checking anything.
    ASSERT_GT(effects->size(), 0);
    for (int i = 0; i < effects->size(); ++i)
        EXPECT_FALSE(effects->getEffectAt(i)->isEnabled());
    EXPECT_EQ(look.getBuiltInEffectStack()->size(), 0);
    EXPECT_EQ(look.getBuiltInPostEffectStack()->size(), 0);
    EXPECT_TRUE(look.getKeyForL1Cache().isEmpty());

    QByteArray const key = look.getKey();
    // Both keys are taken before the changes, so the comparisons below show what they react to:
    // neither reacts to Kelvin, the gamma curve or the image color space, while getKey() does
    // react to an effect being enabled.
    QByteArray const keyUpTo = look.getKeyUpTo(ZarnImageEffect::CDL);
    look.Kelvin().set(3000.0f);
    look.GammaCurve().set(GammaSRGB);
    look.ImageColorSpace().set(ColorSpaceSRGB);
    EXPECT_EQ(look.getKey(), key);
    EXPECT_EQ(look.getKeyUpTo(ZarnImageEffect::CDL), keyUpTo);
    EXPECT_TRUE(look.getKeyForL1Cache().isEmpty());
    effects->getEffectWithClassId(QStringLiteral("com.zarn.effect.cdl"))->setEnabled(true);
    EXPECT_NE(look.getKey(), key);

    auto const replacement = boost::make_shared<ZarnImageEffectStack>();
    look.setEffectStack(replacement);
    // Equality of shared pointers compares addresses: the look hands back the very stack it was
    // given and not a copy.
    EXPECT_EQ(look.getEffectStack(), replacement);
}

TEST(StillSequenceClipLookSettingsTest, CopyTakesListedValuesAndDeepCopiesStacks)
{
    StillSequenceClipLookSettings look;
    look.Kelvin().set(3200.0f);
    look.Name().set(QStringLiteral("Grade"));
    look.Id().set(QStringLiteral("id-1"));
    look.ImageGammaCurve().set(GammaSRGB);
    look.CreativeLutPath().set(QStringLiteral("/luts/a.cube"));
    look.EnableCreativeLUT().set(true);
    // An effect is switched on before the copy, because a fresh stack has all of them off and the
    // keys compared below could then match even if the copy had merely built a new default stack.
    look.getEffectStack()->getEffectWithClassId(QStringLiteral("com.zarn.effect.cdl"))->setEnabled(true);

    auto const copy = boost::dynamic_pointer_cast<StillSequenceClipLookSettings>(look.copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Kelvin().get(), 3200.0f);
    EXPECT_EQ(copy->Name().get(), QStringLiteral("Grade"));
    EXPECT_EQ(copy->Id().get(), QStringLiteral("id-1"));
    EXPECT_EQ(copy->ImageGammaCurve().get(), GammaSRGB);
    EXPECT_TRUE(copy->CreativeLutPath().get().isEmpty()) << "left out of the list, not copied";
    EXPECT_FALSE(copy->EnableCreativeLUT().get());
    // These two getters do not read the properties set above: with EnableCreativeLUT true and a
    // path set, they still answer false and an empty path.
    EXPECT_FALSE(look.getCreativeLutEnabled());
    EXPECT_TRUE(look.getCreativeLutPath().isEmpty());

    EXPECT_NE(copy->getEffectStack(), look.getEffectStack());
    EXPECT_NE(copy->getBuiltInEffectStack(), look.getBuiltInEffectStack());
    EXPECT_NE(copy->getBuiltInPostEffectStack(), look.getBuiltInPostEffectStack());
    ASSERT_EQ(copy->getEffectStack()->size(), look.getEffectStack()->size());
    for (int i = 0; i < look.getEffectStack()->size(); ++i)
        EXPECT_EQ(copy->getEffectStack()->getEffectAt(i)->getKey(),
                  look.getEffectStack()->getEffectAt(i)->getKey());
    EXPECT_EQ(copy->getKey(), look.getKey());
}
