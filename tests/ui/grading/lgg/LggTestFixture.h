/*
 * Builds a controller, slider panel and wheels window for each test, connects them, then loads the
 * clip. Tests drive the widgets or the controller's signals, read the look back through lookLift
 * and compare it with expectTriple.
 */
#pragma once

#include "tests/ui/grading/GradingTestSupport.h"
#include "ui/grading/lgg/LggRgbWidget.h"
#include "ui/grading/lgg/LggSliderWidget.h"
#include "ui/grading/lgg/LiftGammaGainColorWheel.h"
#include "ui/grading/lgg/LiftGammaGainSliders.h"
#include "ui/grading/lgg/LiftGammaGainWheels.h"

#include <gtest/gtest.h>

#include <memory>

// The slider panel and the wheels window wired to a real grading controller as the clip settings panel
// wires them, showing a clip whose lift is (0.1, 0.2, 0.3).
class LggPanelsFixture : public ::testing::Test
{
protected:
    explicit LggPanelsFixture(char const* program) : application(program) {}

    void SetUp() override
    {
        controller = std::make_unique<ColorCorrection>();
        sliders = std::make_unique<LiftGammaGainSliders>();
        window = std::make_unique<LiftGammaGainWheelsWindow>();
        sliders->connectTo(controller.get(), window.get());
        window->connectTo(controller.get());
        window->connectTo(sliders->getBiasSliders());
        // Comes after the connections, so limits announced here can reach the panels before the
        // clip's values do.
        controller->limitsChanged();
        clip = boost::make_shared<GradingTestClip>();
        ClipLookSettings& look = clip->raw();
        look.LiftRed().set(0.1f);
        look.LiftGreen().set(0.2f);
        look.LiftBlue().set(0.3f);
        controller->onClipChanged(clip);
        // Loading must leave no undo steps behind, as tests expect exact counts such as 1 after
        // one edit.
        stack().clear();
    }

    void TearDown() override
    {
        // The panels were handed raw controller pointers, so the controller goes last. This also
        // runs when a derived SetUp skips, where resetting null pointers does nothing.
        window.reset();
        sliders.reset();
        controller.reset();
        stack().clear();
    }

    QUndoStack& stack() { return gradingtest::stack(); }
    QVector<float> lookLift() const
    {
        ClipLookSettings& look = clip->raw();
        return {look.LiftRed().get(), look.LiftGreen().get(), look.LiftBlue().get()};
    }
    LiftGammaGainColorWheel* liftWheel() const { return window->wheels()->lift()->wheel(); }

    // Declared first, so it is constructed before any widget and destroyed after them.
    gradingtest::WithApplication application;
    gradingtest::TemporaryPreferences preferences;
    std::unique_ptr<ColorCorrection> controller;
    std::unique_ptr<LiftGammaGainSliders> sliders;
    std::unique_ptr<LiftGammaGainWheelsWindow> window;
    boost::shared_ptr<GradingTestClip> clip;
};

inline void expectTriple(QVector<float> const& actual, QVector<float> const& expected,
                         float tolerance = 1e-3f)
{
    // A wrong size leaves only this helper, before any indexing; the calling test continues.
    ASSERT_EQ(actual.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}
