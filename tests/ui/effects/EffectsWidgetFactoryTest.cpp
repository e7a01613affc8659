/*
 * Checks how the factory picks, shares and rebuilds effect editors. Asking again for an effect of
 * the same class returns the existing editor, now showing the new effect, so an earlier caller's
 * pointer changes content too. The effect's kind decides the type of editor, and its class id
 * decides which instance is shared.
 */
#include "ui/effects/EffectsWidgetFactory.h"

#include "EffectsTestSupport.h"

#include "effects/ZarnImageUnsupportedEffect.h"
#include "ui/effects/CDLEffectWidget.h"
#include "ui/effects/LevelsEffectWidget.h"

namespace {

// A levels effect under a class id of its own.
class OtherLevelsEffect : public ZarnImageUnsupportedEffect
{
public:
    OtherLevelsEffect() : ZarnImageUnsupportedEffect(QStringLiteral("com.example.levels.v2")) {}
    // Reports the Levels kind while the class id is a different one, so a test can tell which of
    // the two the factory goes by.
    AvailableEffects getEffectId() const override { return Levels; }
    bool isImplemented() const override { return m_implemented; }
    bool m_implemented = false;
};

class EffectsWidgetFactoryTest : public EffectsTest
{
};

TEST_F(EffectsWidgetFactoryTest, OneEditorPerClassShowsTheEffectAskedForLast)
{
    EXPECT_EQ(EffectsWidgetFactory::createEffectsWidget(ZarnImageEffectPtr(), nullptr), nullptr);

    ZarnImageEffectPtr const first = levels();
    ZarnImageEffectPtr const second = levels();
    EffectsWidget* editor = EffectsWidgetFactory::createEffectsWidget(first, nullptr);
    ASSERT_TRUE(dynamic_cast<LevelsEffectWidget*>(editor));
    EXPECT_FALSE(editor->parent());
    // Same pointer as for the first effect: the editor is handed over, and the first effect is no
    // longer shown in it.
    EXPECT_EQ(EffectsWidgetFactory::createEffectsWidget(second, nullptr), editor);
    EXPECT_EQ(editor->getEffect(), second);

    EXPECT_TRUE(dynamic_cast<CDLEffectWidget*>(EffectsWidgetFactory::createEffectsWidget(cdl(), nullptr)));
    EffectsWidget* generic = EffectsWidgetFactory::createEffectsWidget(saturation(), nullptr);
    // The null check is needed because a dynamic_cast of null gives null, which would let a
    // missing editor pass both negations.
    EXPECT_TRUE(generic && !dynamic_cast<LevelsEffectWidget*>(generic) &&
                !dynamic_cast<CDLEffectWidget*>(generic));
    EffectsWidget* unknown = EffectsWidgetFactory::createEffectsWidget(
        boost::make_shared<ZarnImageUnsupportedEffect>(QStringLiteral("com.example.gone")), nullptr);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->shouldBeCollapsedByDefault());
    // Asked after the unknown effect's editor was made; one shared widget could not give both
    // answers.
    EXPECT_FALSE(generic->shouldBeCollapsedByDefault());
}

TEST_F(EffectsWidgetFactoryTest, ALevelsKindUnderAnotherClassGetsItsOwnDisabledEditorOnce)
{
    EffectsWidget* standard = EffectsWidgetFactory::createEffectsWidget(levels(), nullptr);
    auto const other = boost::make_shared<OtherLevelsEffect>();
    EffectsWidget* editor = EffectsWidgetFactory::createEffectsWidget(other, nullptr);
    ASSERT_TRUE(dynamic_cast<LevelsEffectWidget*>(editor));
    EXPECT_NE(editor, standard);
    EXPECT_FALSE(editor->isEnabled());

    auto const implemented = boost::make_shared<OtherLevelsEffect>();
    implemented->m_implemented = true;
    // A second effect with the same class id reuses the editor. It stays disabled although this
    // effect is implemented, so reuse does not enable it again.
    EXPECT_EQ(EffectsWidgetFactory::createEffectsWidget(implemented, nullptr), editor);
    EXPECT_FALSE(editor->isEnabled());
}

TEST_F(EffectsWidgetFactoryTest, AnEditorItsOwnerDestroyedIsMadeAgain)
{
    ZarnImageEffectPtr const effect = filmLook();
    EffectsWidget* editor = EffectsWidgetFactory::createEffectsWidget(effect, nullptr);
    ASSERT_TRUE(editor);
    {
        QWidget owner;
        // The owner deletes its child when the block ends. From there the old pointer dangles, so
        // the checks below look at the new editor's content and do not compare addresses, which
        // could be reused.
        editor->setParent(&owner);
    }
    EffectsWidget* again = EffectsWidgetFactory::createEffectsWidget(effect, nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getEffect(), effect);
    EXPECT_EQ(again->windowTitle(), effect->getName().toQString());
}

} // namespace
