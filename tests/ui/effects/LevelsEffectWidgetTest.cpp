/*
 * Drives the levels editor with mouse drags and button clicks and checks the effect's properties,
 * the undo commands and the signals. An effect keeps four sets of five values, for RGB, red, green
 * and blue, and the mode buttons choose which set the sliders show and edit. A drag writes into
 * the effect while it runs and leaves one command, whereas undo restores the values and asks for a
 * batch update. Tests prepare values directly on the properties and then make the editor show
 * them.
 */
#include "ui/effects/LevelsEffectWidget.h"

#include "EffectsTestSupport.h"

#include "clip/kinds/BlackClip.h"
#include "ui/effects/LevelsHandler.h"
#include "ui/effects/LevelsHistogram.h"
#include "ui/effects/LevelsSlider.h"
#include "ui/effects/LevelsWidget.h"
#include "ui/widgets/TovaPushButton.h"

#include <QSignalSpy>

#include <functional>
#include <vector>

namespace {

using DynamicEffectsWidgetPrivate::LevelsHandler;
using FiveValues = std::vector<float>;

class LevelsEffectWidgetTest : public EffectsTest
{
protected:
    LevelsEffectWidgetTest()
    {
        m_window.clip = boost::make_shared<TOVA::BlackClip>();
        m_editor = new LevelsEffectWidget(&m_window);
        m_window.setCentralWidget(m_editor);
        m_effect = levels();
        m_editor->setEffect(m_effect);
        m_window.show();
        // 265 pixels wide, so a pixel x is the slider unit x.
        m_editor->levelsWidget()->inputSlider()->setFixedWidth(265);
        m_editor->levelsWidget()->outputSlider()->setFixedWidth(265);
    }

    FiveValues valuesOf(char const* key) const { return valuesOf(m_effect, key); }
    // Finds the property by key name. An unknown key gives an empty vector, so callers that index
    // the result need a key that exists.
    static FiveValues valuesOf(ZarnImageEffectPtr const& effect, char const* key)
    {
        for (auto const& property : effect->getProperties())
            if (property->getKeyName() == QLatin1String(key))
                return LevelsHandler::toValues(property->getValue());
        return {};
    }
    // Writes to the property directly and leaves no undo command. Tests switch mode or set the
    // effect again afterwards, so that the editor takes up the values before they are read. An
    // unknown key changes nothing.
    static void setValues(ZarnImageEffectPtr const& effect, char const* key, FiveValues const& values)
    {
        for (auto const& property : effect->getProperties())
            if (property->getKeyName() == QLatin1String(key))
                property->setValue(LevelsHandler::toVariant(values));
    }
    // A caption that no button has clicks nothing and reports nothing; the checks that follow have
    // to notice it.
    void clickMode(char const* caption)
    {
        for (TovaPushButton* button : m_editor->findChildren<TovaPushButton*>())
            if (button->text() == QLatin1String(caption))
                QTest::mouseClick(button, Qt::LeftButton);
    }
    QWidget* input() const { return m_editor->levelsWidget()->inputSlider(); }

    FakeMainWindow m_window;
    LevelsEffectWidget* m_editor;
    ZarnImageEffectPtr m_effect;
};

// The order is input black, gamma, input white, output black, output white.
FiveValues const LevelDefaults{0, 1, 255, 0, 255};

TEST_F(LevelsEffectWidgetTest, AGammaDragWritesLiveAndMakesOneCommand)
{
    QSignalSpy decodes(m_editor, &EffectsWidget::scheduleDecodeRequested);
    QSignalSpy batch(m_editor, &EffectsWidget::batchUpdateRequested);
    // At gamma 1 the middle handle stands at 127, so the press there grabs it without a jump.
    // Three moves follow, hence at least three decode requests but one command.
    dragAlong(input(), 127, {150, 200, 255});
    EXPECT_GE(decodes.count(), 3);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set Levels RGB to 0, 9.97, 255, 0, 255"));
    EXPECT_NEAR(valuesOf("levels_rgb")[1], 9.97f, 1e-5);
    // The drag itself asks for no batch update; the undo below asks for one.
    EXPECT_EQ(batch.count(), 0);
    undo().undo();
    EXPECT_EQ(valuesOf("levels_rgb"), LevelDefaults);
    EXPECT_EQ(m_editor->levelsWidget()->getValue(), LevelDefaults);
    EXPECT_EQ(batch.count(), 1);
}

TEST_F(LevelsEffectWidgetTest, TheRedModeEditsOnlyTheRedValuesAndItsUndoLeavesRgbShown)
{
    setValues(m_effect, "levels_red", {10, 1, 200, 0, 255});
    clickMode("Red");
    EXPECT_EQ(m_editor->mode(), 1);
    EXPECT_EQ(m_editor->histogram()->mode(), LevelsNamespace::Red);
    EXPECT_EQ(m_editor->levelsWidget()->getValue(), (FiveValues{10, 1, 200, 0, 255}));

    // Output white stands at 255 and is dropped at 200, which changes the last of the five values
    // and leaves the other four as they were.
    dragAlong(m_editor->levelsWidget()->outputSlider(), 255, {220, 200});
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set Levels Red to 10, 1, 200, 0, 200"));
    EXPECT_EQ(valuesOf("levels_rgb"), LevelDefaults);

    // RGB is shown again before the undo, so the undo changes a set that is not on display. The
    // red values must come back while the sliders keep showing the RGB ones.
    clickMode("RGB");
    QSignalSpy batch(m_editor, &EffectsWidget::batchUpdateRequested);
    undo().undo();
    EXPECT_EQ(valuesOf("levels_red"), (FiveValues{10, 1, 200, 0, 255}));
    EXPECT_EQ(m_editor->levelsWidget()->getValue(), LevelDefaults);
    EXPECT_EQ(batch.count(), 1);
}

TEST_F(LevelsEffectWidgetTest, ResetsAreCommandsEvenAtTheDefaults)
{
    setValues(m_effect, "levels_green", {5, 2, 250, 0, 255});
    clickMode("Green");
    // No points to move through: this is an Alt press and release at 60, which resets the green
    // set and leaves red and blue alone.
    dragAlong(input(), 60, {}, Qt::AltModifier);
    ASSERT_EQ(undo().count(), 1);
    EXPECT_EQ(undo().command(0)->text(), QStringLiteral("Set Levels Green to 0, 1, 255, 0, 255"));
    EXPECT_EQ(valuesOf("levels_green"), LevelDefaults);

    // The test takes ownership of the title bar, and the unique_ptr deletes it before the
    // fixture's window goes.
    std::unique_ptr<QWidget> titleBar(m_editor->getTitleBarWidget());
    ASSERT_TRUE(titleBar);
    auto const buttons = titleBar->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    buttons[0]->click();
    // One command from the green reset plus four from the button, one for each value set. All sets
    // already hold the defaults by then, so a reset is recorded even when it changes no value.
    ASSERT_EQ(undo().count(), 5);
    EXPECT_TRUE(undo().command(1)->text().startsWith(QStringLiteral("Set Levels RGB")));
    EXPECT_TRUE(undo().command(4)->text().startsWith(QStringLiteral("Set Levels Blue")));
    EXPECT_EQ(m_editor->levelsWidget()->getValue(), LevelDefaults);
}

TEST_F(LevelsEffectWidgetTest, AnotherClipsEffectKeepsTheModeAndShowsItsValues)
{
    clickMode("Blue");
    ZarnImageEffectPtr const other = levels();
    setValues(other, "levels_blue", {20, 1, 230, 10, 240});
    m_editor->setEffect(other);
    EXPECT_EQ(m_editor->mode(), 4);
    EXPECT_EQ(m_editor->levelsWidget()->getValue(), (FiveValues{20, 1, 230, 10, 240}));
    // The press at 240 lands on the output white handle only because the editor has taken up the
    // other effect's values.
    dragAlong(m_editor->levelsWidget()->outputSlider(), 240, {200});
    EXPECT_EQ(valuesOf(other, "levels_blue")[4], 200.f);
    EXPECT_EQ(valuesOf("levels_blue"), LevelDefaults);
}

// The panel showing another clip's effect, or another of its four value sets, is no edit: no value of either
// effect moves, not even for a moment, and no new picture is asked for.
TEST_F(LevelsEffectWidgetTest, ShowingAnEffectOrAModeWritesNothingIntoIt)
{
    // The three sets differ from one another, so a value written into the wrong effect or mode
    // would show.
    FiveValues const firstRgb{10, 1, 240, 0, 255};
    FiveValues const otherRgb{20, 1.5f, 200, 5, 250};
    FiveValues const otherRed{30, 1, 220, 0, 255};
    setValues(m_effect, "levels_rgb", firstRgb);
    // The same effect is set again because its values were changed behind the editor's back.
    m_editor->setEffect(m_effect);
    ZarnImageEffectPtr const other = levels();
    setValues(other, "levels_rgb", otherRgb);
    setValues(other, "levels_red", otherRed);
    // Created after the preparation, so signals from the setup are not counted.
    QSignalSpy live(m_editor, &LevelsEffectWidget::scheduleDecodeRequested);
    struct Step
    {
        char const* name;
        std::function<void()> act;
        FiveValues shown;
    } const steps[] = {
        {"another clip's effect", [&] { m_editor->setEffect(other); }, otherRgb},
        {"its Red mode", [&] { clickMode("Red"); }, otherRed},
        {"its RGB mode", [&] { clickMode("RGB"); }, otherRgb},
        {"the first effect again", [&] { m_editor->setEffect(m_effect); }, firstRgb},
    };
    // The steps build on each other: the Red mode is entered on the effect that the first step
    // showed, and the last step goes back to the first effect.
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(m_editor->levelsWidget()->getValue(), step.shown);
        // The spy is not cleared between steps, so one signal fails this step and the later ones.
        // It also catches a value that is written and then put back, which the comparisons below
        // would miss.
        EXPECT_EQ(live.count(), 0) << "the show was taken for an edit";
        EXPECT_EQ(valuesOf(m_effect, "levels_rgb"), firstRgb);
        EXPECT_EQ(valuesOf(other, "levels_rgb"), otherRgb);
        EXPECT_EQ(valuesOf(other, "levels_red"), otherRed);
    }
}

} // namespace
