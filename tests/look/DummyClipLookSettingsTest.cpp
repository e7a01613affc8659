/*
 * Pins down a look constructed without arguments: its starting values, its property list, how it
 * copies and what its keys are made of. The property list matters for copying, since a setting
 * left out of it stays behind, while the effect stacks are duplicated as objects of their own.
 * Keys are built from the stacks, so changing a property value alone leaves them as they were.
 */
#include "look/DummyClipLookSettings.h"

#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectStack.h"

#include <gtest/gtest.h>

namespace {

using namespace ClipLookTypes;

TEST(DummyClipLookSettingsTest, ANewLookHasItsFixedValues)
{
    DummyClipLookSettings look;
    EXPECT_EQ(look.ColorVersion().get(), ColorVersionQlm2);
    EXPECT_EQ(look.GammaCurve().get(), GammaZarnGamma);
    EXPECT_EQ(look.ColorSpace().get(), ColorSpaceZarnColor);
    EXPECT_EQ(look.ISO().get(), 800ul);
    EXPECT_EQ(look.ISO().getListCount(), 16);
    // Sixteen entries make 15 the last valid index.
    EXPECT_EQ(look.ISO().getList()[15], 2000ul);
    EXPECT_TRUE(std::equal(look.LumaCurve().get(), look.LumaCurve().get() + 10, IdentityCurve));
    EXPECT_EQ(look.getEffectStack()->size(), 9);
    EXPECT_EQ(look.getBuiltInEffectStack()->size(), 0);
    EXPECT_EQ(look.getBuiltInPostEffectStack()->size(), 0);
    EXPECT_EQ(look.Brightness().min(), -10.0f);
    EXPECT_EQ(look.Brightness().max(), 10.0f);
    // The minimum of 3 is numerically above the maximum of 2, so a plain range check or clamp on
    // these limits would go wrong.
    EXPECT_EQ(look.OutputToneMap().min(), ToneMapType(3));
    EXPECT_EQ(look.OutputToneMap().max(), ToneMapType(2));
    EXPECT_EQ(look.Kelvin().min(), 1800.0f);
    EXPECT_EQ(look.PDLogGamma().get(), 0.6f);
    EXPECT_TRUE(look.EnableCreativeLUT().get());
    // The property and this query are separate: the property is true while the query answers false
    // and the path is empty.
    EXPECT_FALSE(look.getCreativeLutEnabled());
    EXPECT_TRUE(look.getCreativeLutPath().isEmpty());
    EXPECT_STREQ(look.BEB().name().c_str(), "B.E.B.");
    EXPECT_STREQ(look.ImageColorSpace().name().c_str(), "ColorSpace");
}

TEST(DummyClipLookSettingsTest, FiftyThreePropertiesWithTwoSaturations)
{
    DummyClipLookSettings look;
    QList<ClipLookProperty::Property*> const properties = look.getProperties();
    // Fatal on purpose, since first() and last() below need a list that is not empty.
    ASSERT_EQ(properties.size(), 53);
    int saturations = 0;
    for (ClipLookProperty::Property* property : properties) {
        QString const name = QString::fromLatin1(property->name().c_str());
        // Adds one for each match. Two properties share this name, so a name alone does not
        // identify a property.
        saturations += name == QLatin1String("Saturation");
        EXPECT_NE(name, QStringLiteral("FlashingPixelAdjustment"));
    }
    EXPECT_EQ(saturations, 2);
    EXPECT_STREQ(properties.first()->name().c_str(), "Name");
    EXPECT_STREQ(properties.last()->name().c_str(), "CreativeLUT");
}

TEST(DummyClipLookSettingsTest, CopyTakesListedPropertiesAndDeepCopiesStacks)
{
    DummyClipLookSettings look;
    look.Kelvin().set(3200.0f);
    // This property is not in the list from getProperties, so the copy keeps its initial 0.
    look.FlashingPixelAdjustment().set(FlashingPixelAdjustmentType(2));
    look.RedCurve().set(2, 0.3f);
    look.Name().set(QStringLiteral("Shot"));
    int handle = 0;
    // The copy receives the same pointer and not a copy of what it points to.
    look.CreativeLUT().set(&handle);
    auto const copy = look.copy();
    EXPECT_EQ(copy->Kelvin().get(), 3200.0f);
    EXPECT_EQ(copy->FlashingPixelAdjustment().get(), FlashingPixelAdjustmentType(0));
    EXPECT_EQ(copy->RedCurve().get(2), 0.3f);
    EXPECT_EQ(copy->Name().get(), QStringLiteral("Shot"));
    EXPECT_EQ(copy->CreativeLUT().get(), &handle);
    // Two separate stacks, yet equal keys: a key reflects content and not identity.
    EXPECT_NE(copy->getEffectStack(), look.getEffectStack());
    EXPECT_EQ(copy->getKey(), look.getKey());
}

TEST(DummyClipLookSettingsTest, KeysComeFromTheStacksAlone)
{
    DummyClipLookSettings a, b;
    a.Kelvin().set(2000.0f);
    EXPECT_EQ(a.getKey(), b.getKey());
    EXPECT_TRUE(a.getKey().isEmpty());
    auto const cdl = a.getEffectStack()->getEffectWithClassId(QStringLiteral("com.zarn.effect.cdl"));
    // Enabling the effect leaves the L1 cache key and the key up to the CDL empty.
    cdl->setEnabled(true);
    EXPECT_EQ(a.getKey(), a.getEffectStack()->getKey());
    EXPECT_TRUE(a.getKeyForL1Cache().isEmpty());
    EXPECT_TRUE(a.getKeyUpTo(ZarnImageEffect::CDL).isEmpty());
}

TEST(DummyClipLookSettingsTest, CurveIndicesOutsideTheCurveAreIgnored)
{
    DummyClipLookSettings look;
    look.BlueCurve().set(10, 9.0f);
    look.BlueCurve().set(-1, 9.0f);
    EXPECT_EQ(look.BlueCurve().get(10), 0.0f);
    EXPECT_TRUE(std::equal(look.BlueCurve().get(), look.BlueCurve().get() + 10, IdentityCurve));
}

} // namespace
