/*
 * Checks which effects of a look the manager widget lists, and that its check boxes act on the
 * look itself. Each test builds a look with lookWith, hands it over through setLook and then reads
 * or writes the widget's model. The colour version and the flag given to setLook together decide
 * whether CDL and saturation appear.
 */
#include "ui/effects/EffectsManagerWidget.h"

#include "EffectsTestSupport.h"

#include "look/DummyClipLookSettings.h"
#include "ui/effects/EffectsStackModel.h"

#include <QSignalSpy>

namespace {

class EffectsManagerWidgetTest : public EffectsTest
{
protected:
    // Adds just the kinds the look's stack lacks, so an effect the look already came with is not
    // doubled. The colour version is set before the stack is fetched.
    static boost::shared_ptr<DummyClipLookSettings> lookWith(int colorVersion)
    {
        auto look = boost::make_shared<DummyClipLookSettings>();
        look->ColorVersion().set(ClipLookTypes::ColorVersionType(colorVersion));
        ZarnImageEffectStackPtr const stack = look->getEffectStack();
        for (char const* id :
             {"com.zarn.effect.levels.v1", "com.zarn.effect.cdl", "com.zarn.effect.saturation"})
            if (!stack->getEffectWithClassId(QString::fromLatin1(id)))
                stack->addEffect(effect(id));
        return look;
    }
    static QStringList shown(EffectsManagerWidget const& widget)
    {
        QStringList names;
        for (int row = 0; row < widget.model()->rowCount(); ++row)
            names << widget.model()->getEffect(row)->getClassID().toQString();
        return names;
    }
};

TEST_F(EffectsManagerWidgetTest, ANewScienceLookShowsOnlyWhatItCanUseUnlessAllAreLetThrough)
{
    EffectsManagerWidget widget;
    auto const look = lookWith(3);
    widget.setLook(look, false);
    QStringList const limited = shown(widget);
    EXPECT_TRUE(limited.contains(QStringLiteral("com.zarn.effect.levels.v1")));
    EXPECT_FALSE(limited.contains(QStringLiteral("com.zarn.effect.cdl")));
    EXPECT_FALSE(limited.contains(QStringLiteral("com.zarn.effect.saturation")));

    widget.setLook(look, true);
    EXPECT_EQ(widget.model()->rowCount(), look->getEffectStack()->size());
    // The flag is false again, as in the first call; the version alone, 2 instead of 3, brings CDL
    // back.
    widget.setLook(lookWith(2), false);
    EXPECT_TRUE(shown(widget).contains(QStringLiteral("com.zarn.effect.cdl")));
    widget.setLook(boost::shared_ptr<ClipLookSettings>(), false);
    EXPECT_EQ(widget.model()->rowCount(), 0);
}

TEST_F(EffectsManagerWidgetTest, ACheckBoxChangesTheLooksOwnEffect)
{
    EffectsManagerWidget widget;
    auto const look = lookWith(2);
    widget.setLook(look, false);
    ZarnImageEffectPtr const first = look->getEffectStack()->getEffectAt(0);
    // The starting state is read, not assumed: an enabled effect gets Qt::Unchecked and must end
    // disabled, a disabled one the reverse.
    bool const before = first->isEnabled();
    QSignalSpy batch(&widget, &EffectsManagerWidget::batchUpdateRequested);
    QSignalSpy changed(&widget, &EffectsManagerWidget::effectsChanged);
    widget.model()->setData(widget.model()->index(0, 0), before ? Qt::Unchecked : Qt::Checked,
                            Qt::CheckStateRole);
    EXPECT_EQ(first->isEnabled(), !before);
    EXPECT_GE(batch.count(), 1);
    // How many updates a toggle asks for is left open, but the two signals must come in equal
    // numbers.
    EXPECT_EQ(changed.count(), batch.count());
}

} // namespace
