// The control-surface records the model hands out: their store layout under "external_ui".
#include "prefs/EuSettings.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/TangentSettings.h"

namespace {

using SurfaceSettingsTest = PreferencesTest;

TEST_F(SurfaceSettingsTest, TangentPagesAndSensitivitiesRoundTrip)
{
    ZarnUiDevice::TangentSettings written;
    written.setConfigurationForPage(0, {{"Ball0_X", 12}, {"PLAY", 7}});
    written.setConfigurationForPage(5, {{"F1", 3}}); // past the end: appended as page 1
    written.setSensitivityMap({{"PLXActionEvent_LGG_LiftXChanged", 250}});
    written.saveSettings(*store());
    EXPECT_EQ(stored("external_ui/tangent_wave/page_count").toInt(), 2);
    EXPECT_EQ(stored("external_ui/tangent_wave/page1/F1").toInt(), 3);

    ZarnUiDevice::TangentSettings read;
    auto const settings = store();
    settings->beginGroup("elsewhere");
    read.loadSettings(*settings);
    EXPECT_EQ(settings->group(), QStringLiteral("elsewhere")); // left where it was found
    settings->endGroup();
    read.loadSettings(*settings);
    ASSERT_EQ(read.numberOfConfiguredPages(), 2u);
    EXPECT_EQ(read.configurationForPage(0).value("Ball0_X"), 12);
    EXPECT_EQ(read.configurationForPage(1).value("F1"), 3);
    EXPECT_TRUE(read.configurationForPage(2).isEmpty());
    EXPECT_EQ(read.sensitivityMap().value("PLXActionEvent_LGG_LiftXChanged"), 250);
}

TEST_F(SurfaceSettingsTest, EuConPagesHoldEveryControlAndStoredValuesWin)
{
    write({{"external_ui/euphonix/mc_color/page_count", 2},
           {"external_ui/euphonix/mc_color/page1/buttons/30", 99},
           {"external_ui/euphonix/mc_color/page0/ball_x/2", "none"},
           {"external_ui/euphonix/mc_color/sensitivity/17", 40}});
    ZarnUiDevice::EuSettings settings;
    settings.loadSettings(*store());
    ASSERT_EQ(settings.numberOfConfiguredPages(), 2u);
    for (auto const* pages : {&settings.ballX, &settings.ballY, &settings.wheels})
        EXPECT_EQ(pages->at(0).keys(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(settings.knobs.at(1).size(), 6);
    EXPECT_EQ(settings.buttons.at(1).size(), 26);
    EXPECT_EQ(settings.buttons.at(1).value(30), 99);
    EXPECT_EQ(settings.ballX.at(0).value(2), 0); // not a number: no action
    EXPECT_EQ(settings.sensitivities.value(17), 40);

    settings.knobKeys[0][4] = 8;
    settings.saveSettings(*store());
    ZarnUiDevice::EuSettings read;
    read.loadSettings(*store());
    EXPECT_EQ(read.knobKeys.at(0).value(4), 8);
    EXPECT_EQ(read.buttons.at(1).value(30), 99);
}

} // namespace
