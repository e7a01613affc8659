/*
 * Checks the copying of looks between the legacy form, a set of named text settings plus a list of
 * effects, and a clip's own look properties and effect stack. Settings go over by exact name, and
 * a clip property without a usable legacy value keeps what it had, while the clip's effects are
 * replaced as a whole. The tests apply one hand-made look, apply one look to two clips, and take a
 * clip's look to legacy form and back. Values are compared through the property getters and
 * effects by pointer as well as by content, because shared effect objects would tie clips
 * together.
 */
#include "project/legacy/LookSettingsConversions.h"

#include "core/CapturedLog.h"
#include "effects/ZarnImageEffectStack.h"
#include "effects/ZarnImageSaturationEffect.h"
#include "look/DummyClipLookSettings.h"
#include "project/legacy/LookSettings.h"

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include <gtest/gtest.h>

namespace {

// Gives null unless the stack holds exactly one effect and that effect is a saturation, so a
// non-null result also proves the count.
boost::shared_ptr<ZarnImageSaturationEffect> saturationOf(boost::shared_ptr<ClipLookSettings> const& look)
{
    const auto effects = look->getEffectStack()->getEffects();
    return effects.size() == 1 ? boost::dynamic_pointer_cast<ZarnImageSaturationEffect>(effects.first())
                               : boost::shared_ptr<ZarnImageSaturationEffect>();
}

TEST(LookSettingsConversionsTest, AppliesSettingsByNameAndLeavesTheRestAlone)
{
    auto legacy = boost::make_shared<LookSettings>();
    legacy->setSetting(QStringLiteral("float"), QStringLiteral("Kelvin"),
                       QStringList{QStringLiteral("3200")});
    legacy->setSetting(QStringLiteral("string"), QStringLiteral("Name"), QStringList{QStringLiteral("Shot")});
    legacy->setSetting(QStringLiteral("float_list"), QStringLiteral("Tint"), QStringList());
    // Differs from "Kelvin" only in case. The clip must still end at 3200, not 9000, so names
    // match case-sensitively.
    legacy->setSetting(QStringLiteral("float"), QStringLiteral("kelvin"),
                       QStringList{QStringLiteral("9000")});
    legacy->setSetting(QStringLiteral("float"), QStringLiteral("Unrelated"),
                       QStringList{QStringLiteral("1")});
    legacy->setSetting(QStringLiteral("float"), QStringLiteral("Contrast"),
                       QStringList{QStringLiteral("0.5")});
    // Disabling moves the value to "_Contrast", so the lookup of "Contrast" finds nothing and 0.5
    // must not reach the clip.
    legacy->enableSetting(QStringLiteral("Contrast"), false);

    auto clipLook = boost::make_shared<DummyClipLookSettings>();
    // Read before the apply, since these starting values are what Tint and Contrast must still
    // hold afterwards.
    const float tint = clipLook->Tint().get();
    const float contrast = clipLook->Contrast().get();
    CapturedLog const log;
    // The capture and the verbose level are both in place before the apply, because the messages
    // checked below are logged while it runs.
    Logger::Instance().setLogLevel(Logger::LevelVerbose);
    LookSettingsConversions::setClipLookSettings(legacy, clipLook);
    EXPECT_TRUE(log.contains("not applying Tint, value is empty (probably harmless)"));
    // A disabled setting counts as absent.
    EXPECT_TRUE(log.contains("not applying Contrast, not in input (probably harmless)"));
    EXPECT_FALSE(log.contains("not applying Kelvin"));
    EXPECT_EQ(clipLook->Kelvin().get(), 3200.0f);
    EXPECT_EQ(clipLook->Name().get(), QStringLiteral("Shot"));
    EXPECT_EQ(clipLook->Tint().get(), tint);
    EXPECT_EQ(clipLook->Contrast().get(), contrast);
    // A legacy look without effects empties the clip's stack.
    EXPECT_EQ(clipLook->getEffectStack()->size(), 0);

    // A null on either side must be accepted without a crash, and a null clip look converts to a
    // null legacy look.
    LookSettingsConversions::setClipLookSettings(legacy, nullptr);
    LookSettingsConversions::setClipLookSettings(nullptr, clipLook);
    EXPECT_FALSE(LookSettingsConversions::toLookSettings(nullptr));
}

TEST(LookSettingsConversionsTest, ClipsSharingALegacyLookGetEffectsOfTheirOwn)
{
    auto effect = boost::make_shared<ZarnImageSaturationEffect>();
    effect->setValue(1.5f);
    auto legacy = boost::make_shared<LookSettings>();
    legacy->setImageEffects({effect});

    auto first = boost::make_shared<DummyClipLookSettings>();
    auto second = boost::make_shared<DummyClipLookSettings>();
    LookSettingsConversions::setClipLookSettings(legacy, first);
    LookSettingsConversions::setClipLookSettings(legacy, second);
    auto firstSaturation = saturationOf(first);
    auto secondSaturation = saturationOf(second);
    ASSERT_TRUE(firstSaturation && secondSaturation);
    // Comparing pointers shows that each apply made a new object: neither clip holds the other's
    // effect or the legacy look's own.
    EXPECT_NE(firstSaturation, secondSaturation);
    EXPECT_NE(firstSaturation, effect);
    EXPECT_FLOAT_EQ(secondSaturation->value(), 1.5f);

    firstSaturation->setValue(0.5f);
    // Toggled rather than set to a fixed state, so it differs from the legacy effect whatever the
    // default is. With a shared object, the checks below would see this change and the 0.5.
    firstSaturation->setEnabled(!firstSaturation->isEnabled());
    EXPECT_FLOAT_EQ(secondSaturation->value(), 1.5f);
    EXPECT_EQ(secondSaturation->isEnabled(), effect->isEnabled());
    EXPECT_FLOAT_EQ(effect->value(), 1.5f);
}

TEST(LookSettingsConversionsTest, AClipLookTakenAsLegacyLookAppliesBackUnchanged)
{
    auto source = boost::make_shared<DummyClipLookSettings>();
    source->Kelvin().set(4100.0f);
    source->RedCurve().set(2, 0.3f);
    source->Name().set(QStringLiteral("Graded"));
    const auto legacy = LookSettingsConversions::toLookSettings(source);
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->getSettings().value(QStringLiteral("Kelvin")).type, QStringLiteral("float"));
    EXPECT_EQ(legacy->getSettings().value(QStringLiteral("RedCurve")).type, QStringLiteral("float_list"));
    // The legacy look holds the clip's own effect objects; applying it makes new ones.
    EXPECT_EQ(legacy->getImageEffects(), source->getEffectStack()->getEffects());

    auto target = boost::make_shared<DummyClipLookSettings>();
    LookSettingsConversions::setClipLookSettings(legacy, target);
    // Legacy settings hold text, so these exact comparisons require 4100 and 0.3 to come back from
    // their text as the same floats.
    EXPECT_EQ(target->Kelvin().get(), 4100.0f);
    EXPECT_EQ(target->RedCurve().get(2), 0.3f);
    EXPECT_EQ(target->Name().get(), QStringLiteral("Graded"));
    const auto sourceEffects = source->getEffectStack()->getEffects();
    const auto targetEffects = target->getEffectStack()->getEffects();
    // Stops the test on a mismatch, because the loop below indexes both lists by the target's
    // size.
    ASSERT_EQ(targetEffects.size(), sourceEffects.size());
    for (int i = 0; i < targetEffects.size(); ++i) {
        EXPECT_NE(targetEffects[i], sourceEffects[i]);
        EXPECT_EQ(targetEffects[i]->getClassID(), sourceEffects[i]->getClassID());
        EXPECT_EQ(targetEffects[i]->getSessionData(), sourceEffects[i]->getSessionData());
        EXPECT_EQ(targetEffects[i]->isEnabled(), sourceEffects[i]->isEnabled());
    }
    // The two looks hold different effect objects, so equal keys mean that the key follows the
    // content and not the object identity.
    EXPECT_EQ(target->getKey(), source->getKey());
}

} // namespace
