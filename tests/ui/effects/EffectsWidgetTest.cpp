/*
 * Tests the base effect editor: what it takes from an effect, when it starts collapsed, and how it
 * finds the active clip by walking up its parents to a window that supplies one.
 */
#include "ui/effects/EffectsWidget.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "effects/ZarnImageUnsupportedEffect.h"

namespace {

class EffectsWidgetTest : public EffectsTest
{
};

TEST_F(EffectsWidgetTest, ANullEffectKeepsTitleAndName)
{
    EffectsWidget widget;
    EXPECT_FALSE(widget.shouldBeCollapsedByDefault());
    widget.setEffect(levels());
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("Levels"));
    EXPECT_EQ(widget.objectName(), QStringLiteral("com.zarn.effect.levels.v1"));
    EXPECT_FALSE(widget.shouldBeCollapsedByDefault());

    // Setting null drops the effect but leaves the title, taken from the effect's name, and the
    // object name, taken from its class id.
    widget.setEffect(ZarnImageEffectPtr());
    EXPECT_FALSE(widget.getEffect());
    EXPECT_EQ(widget.windowTitle(), QStringLiteral("Levels"));
    EXPECT_EQ(widget.objectName(), QStringLiteral("com.zarn.effect.levels.v1"));
}

TEST_F(EffectsWidgetTest, AnUnknownEffectStartsCollapsed)
{
    EffectsWidget widget;
    widget.setEffect(boost::make_shared<ZarnImageUnsupportedEffect>(QStringLiteral("com.example.gone")));
    EXPECT_TRUE(widget.shouldBeCollapsedByDefault());
}

TEST_F(EffectsWidgetTest, TheActiveClipIsTheViewersOnlyInsideAMainWindow)
{
    auto widget = std::make_unique<EffectsWidget>();
    EXPECT_FALSE(EffectsWidget::getActiveClip(widget.get()));

    FakeMainWindow window;
    widget->setParent(&window);
    // Inside the window but with no clip shown yet, the result is still null.
    EXPECT_FALSE(EffectsWidget::getActiveClip(widget.get()));
    window.clip = boost::make_shared<TOVA::BlackClip>();
    EXPECT_EQ(EffectsWidget::getActiveClip(widget.get()), window.clip);
    // The walk starts at the parent.
    EXPECT_FALSE(EffectsWidget::getActiveClip(&window));
    // The window is declared later and so destroyed first, deleting its children. Without this
    // reset the unique_ptr would delete the widget a second time.
    widget.reset();
}

} // namespace
