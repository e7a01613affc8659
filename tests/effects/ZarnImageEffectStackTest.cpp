/*
 * Exercises the ordered list of effects that a stack holds: inserting, moving, removing, looking
 * up, copying, preloading the standard set and building the combined key. Effects are shared
 * pointers, so list comparisons here test object identity, not equal settings. The key tests show
 * that the stack's key joins a marker, the class id and the effect's own key for effects that are
 * on, while disabled ones add nothing. The last test replaces the list on one thread while another
 * reads it, and expects a reader to see one complete list or the other.
 */
#include "effects/ZarnImageEffectStack.h"

#include "effects/PreloadedEffects.h"
#include "effects/ZarnImage3DLutEffect.h"
#include "effects/ZarnImageCDLEffect.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageSMPTERestrictedValuesEffect.h"
#include "effects/ZarnImageSaturationEffect.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using EffectList = ZarnImageEffectStack::EffectList;

// Makes new objects on each call, so two calls never compare equal. Tests rely on the order:
// saturation at 0, CDL at 1, 3D LUT at 2.
EffectList threeEffects()
{
    return {boost::make_shared<ZarnImageSaturationEffect>(), boost::make_shared<ZarnImageCDLEffect>(),
            boost::make_shared<ZarnImage3DLutEffect>()};
}

TEST(ZarnImageEffectStackTest, InsertClampsAndMoveFollowsItsRules)
{
    EffectList const effects = threeEffects();
    ZarnImageEffectStack stack;
    stack.setEffects(effects);

    auto const front = boost::make_shared<ZarnImageSaturationEffect>();
    // A negative index is clamped to the front. The list then has four entries, so the index of
    // 100 below is clamped to 4, the end.
    stack.insertEffect(-5, front);
    EXPECT_EQ(stack.indexOf(front), 0);
    auto const back = boost::make_shared<ZarnImageSaturationEffect>();
    stack.insertEffect(100, back);
    EXPECT_EQ(stack.indexOf(back), 4);

    stack.setEffects(effects);
    // Neither call may change the list: the first names an effect that is not in the stack, the
    // second a negative target.
    stack.moveEffect(boost::make_shared<ZarnImageCDLEffect>(), 0);
    stack.moveEffect(effects[1], -1);
    EXPECT_EQ(stack.getEffects(), effects);
    // A target past the end puts the effect last, here at index 2.
    stack.moveEffect(effects[0], 3);
    EXPECT_EQ(stack.getEffects(), (EffectList{effects[1], effects[2], effects[0]}));
    stack.moveEffect(effects[0], 0);
    EXPECT_EQ(stack.getEffects(), effects);
    // The target is the index the effect has after the move. Under an insert-before reading,
    // moving from 0 to 1 would leave the list as it was.
    stack.moveEffect(effects[0], 1);
    EXPECT_EQ(stack.getEffects(), (EffectList{effects[1], effects[0], effects[2]}));
}

TEST(ZarnImageEffectStackTest, RemovalAndLookupGoByIdentity)
{
    EffectList const effects = threeEffects();
    ZarnImageEffectStack stack;
    stack.setEffects(effects);
    // Same class as the entry at index 1 but a different object, so nothing is removed.
    stack.removeEffect(boost::make_shared<ZarnImageCDLEffect>());
    EXPECT_EQ(stack.size(), 3);
    stack.removeEffectAt(3);
    stack.removeEffectAt(-1);
    EXPECT_EQ(stack.size(), 3);
    EXPECT_FALSE(stack.getEffectAt(3));
    EXPECT_FALSE(stack.getEffectAt(-1));
    EXPECT_EQ(stack.indexOf(boost::make_shared<ZarnImageCDLEffect>()), -1);
    // Lookup by class id is the exception to identity: it finds an entry by its id string, matched
    // with case.
    EXPECT_EQ(stack.getEffectWithClassId(QStringLiteral("com.zarn.effect.cdl")), effects[1]);
    EXPECT_FALSE(stack.getEffectWithClassId(QStringLiteral("com.zarn.effect.CDL")));
    stack.removeEffect(effects[1]);
    EXPECT_EQ(stack.getEffects(), (EffectList{effects[0], effects[2]}));
    stack.clearEffects();
    EXPECT_EQ(stack.size(), 0);
}

TEST(ZarnImageEffectStackTest, CopyMakesIndependentEffects)
{
    ZarnImageEffectStack stack;
    auto const cdl = boost::make_shared<ZarnImageCDLEffect>();
    cdl->setSaturation(0.5f);
    stack.addEffect(cdl);
    auto const copy = stack.copy();
    ASSERT_EQ(copy->size(), 1);
    auto const copied = boost::dynamic_pointer_cast<ZarnImageCDLEffect>(copy->getEffectAt(0));
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, cdl);
    EXPECT_FLOAT_EQ(copied->saturation(), 0.5f);
    // Changing the original after copying proves that the copy holds its own effect, not a second
    // pointer to this one.
    cdl->setSaturation(2.0f);
    EXPECT_FLOAT_EQ(copied->saturation(), 0.5f);
}

TEST(ZarnImageEffectStackTest, PreloadedEffectsComeInOrderSwitchedOffWithAnEmptyKey)
{
    ZarnImageEffectStack stack;
    PreloadedEffects::addTo(stack, false);
    char const* const expected[] = {
        "com.zarn.effect.levels.v1",      "com.zarn.effect.cdl",
        "com.zarn.effect.alchemygroup",   "com.zarn.effect.saturation",
        "com.zarn.effect.unsharpmask.v1", "com.zarn.effect.highpass.v1",
        "com.zarn.effect.filmlook.v1",    "com.zarn.effect.lut1d",
        "com.zarn.effect.lut3d",
    };
    EffectList const effects = stack.getEffects();
    ASSERT_EQ(effects.size(), int(std::size(expected)));
    for (int i = 0; i < effects.size(); ++i) {
        EXPECT_STREQ(effects[i]->getClassID().c_str(), expected[i]);
        EXPECT_FALSE(effects[i]->isEnabled());
    }
    EXPECT_TRUE(stack.getKey().isEmpty());
    EXPECT_FALSE(stack.hasEnabledEffects());

    // A second preload finds each class already present, so it adds nothing and keeps the same
    // objects in the same order.
    PreloadedEffects::addTo(stack, true);
    EXPECT_EQ(stack.getEffects(), effects);

    auto const cdl = stack.getEffectWithClassId(QStringLiteral("com.zarn.effect.cdl"));
    cdl->setEnabled(true);
    EXPECT_TRUE(stack.hasEnabledEffects());
    // With one effect on, the whole key is that effect's part: the letter E, the class id, then
    // its own key. The other eight are off and contribute nothing.
    EXPECT_EQ(stack.getKey(), QByteArray("E") + QByteArray("com.zarn.effect.cdl") + cdl->getKey());
    EXPECT_EQ(cdl->getKey().size(), 46);
}

TEST(ZarnImageEffectStackTest, PreloadingKeepsAnExistingEffectWhereItIs)
{
    ZarnImageEffectStack stack;
    auto const cdl = boost::make_shared<ZarnImageCDLEffect>();
    cdl->setSaturation(1.5f);
    stack.addEffect(cdl);
    PreloadedEffects::addTo(stack, true);
    // Nine, not ten: the existing CDL effect stands in for the preloaded one and keeps its place
    // and settings. Levels, the first of the standard order, therefore lands at index 1.
    ASSERT_EQ(stack.size(), 9);
    EXPECT_EQ(stack.getEffectAt(0), cdl);
    EXPECT_TRUE(cdl->isEnabled());
    EXPECT_FLOAT_EQ(cdl->saturation(), 1.5f);
    EXPECT_STREQ(stack.getEffectAt(1)->getClassID().c_str(), "com.zarn.effect.levels.v1");
}

TEST(ZarnImageEffectStackTest, KeyUpToStopsBeforeTheFirstEffectOfTheKind)
{
    auto const lut = boost::make_shared<ZarnImage3DLutEffect>();
    lut->setLutPath(QStringLiteral("/luts/a.cube"));
    auto const saturation = boost::make_shared<ZarnImageSaturationEffect>();
    ZarnImageEffectStack stack;
    stack.setEffects({lut, saturation});
    // The LUT is the first entry, so nothing precedes it and the partial key is empty although the
    // full key is not.
    EXPECT_TRUE(stack.getKeyUpTo(ZarnImageEffect::Lut3D).isEmpty());
    EXPECT_FALSE(stack.getKey().isEmpty());

    ZarnImageEffectStack withoutLut;
    withoutLut.setEffects({saturation});
    // When no effect of the kind is present there is nowhere to stop, and the partial key equals
    // the full one.
    EXPECT_EQ(withoutLut.getKeyUpTo(ZarnImageEffect::Lut3D), withoutLut.getKey());
    EXPECT_EQ(withoutLut.getKey(), QByteArray("Ecom.zarn.effect.saturation") + saturation->getKey());
}

TEST(ZarnImageEffectStackTest, ASettinglessEffectStillMarksTheKeyWhileOn)
{
    auto const smpte = boost::make_shared<ZarnImageSMPTERestrictedValuesEffect>();
    ZarnImageEffectStack stack;
    stack.addEffect(smpte);
    EXPECT_TRUE(smpte->getKey().isEmpty());
    // The effect's own key is empty, so without the marker and class id, switching it on would not
    // change the stack's key.
    EXPECT_EQ(stack.getKey(), QByteArray("Ecom.zarn.effect.smpte"));
    smpte->setEnabled(false);
    EXPECT_TRUE(stack.getKey().isEmpty());
}

TEST(ZarnImageEffectStackTest, ReadersSeeWholeListsWhileTheListIsReplaced)
{
    ZarnImageEffectStack stack;
    EffectList const a = threeEffects();
    EffectList const b{boost::make_shared<ZarnImageCDLEffect>()};
    stack.setEffects(a);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            EffectList const seen = stack.getEffects();
            // The pointers in the snapshot must match one of the two lists exactly; a mixture or a
            // partial list counts as torn.
            if (seen != a && seen != b)
                ++torn;
            // Toggling and key building run on the snapshot's effects and the live stack while the
            // other thread swaps lists, so these calls overlap with the replacement as well.
            for (auto const& effect : seen)
                effect->setEnabled(!effect->isEnabled());
            (void)stack.getKey();
        }
    });
    // Even values of i install the single-effect list and odd ones the three-effect list, so the
    // length changes on each pass after the first.
    for (int i = 0; i < 2000; ++i)
        stack.setEffects(i % 2 ? a : b);
    stop = true;
    // The thread captures the locals by reference, so it has to end before the count is read and
    // before they go out of scope.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
