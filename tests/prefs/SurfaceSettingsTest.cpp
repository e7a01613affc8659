// The control-surface records the model hands out: their store layout under "external_ui".
#include "prefs/EuSettings.h"

#include "prefs/PreferencesTestSupport.h"
#include "prefs/TangentSettings.h"
#include "surfaces/PLXActionEventHandler.h"

namespace {

using SurfaceSettingsTest = PreferencesTest;

TEST_F(SurfaceSettingsTest, TangentPagesAndSensitivitiesRoundTrip)
{
    ZarnUiDevice::TangentSettings written;
    written.setConfigurationForPage(0, {{"Ball0_X", 12}, {"PLAY", 7}});
    written.setConfigurationForPage(5, {{"F1", 3}}); // past the end: appended as page 1
    written.setSensitivityMap({{"PLXActionEvent_LGG_LiftXChanged", 250}});
    written.saveSettings(*store());
    // Reads the raw keys, so that a writer and a reader agreeing on some other layout would not
    // pass. The map set for page 5 must sit under page1.
    EXPECT_EQ(stored("external_ui/tangent_wave/page_count").toInt(), 2);
    EXPECT_EQ(stored("external_ui/tangent_wave/page1/F1").toInt(), 3);

    ZarnUiDevice::TangentSettings read;
    // The open group belongs to one QSettings object, so the same one serves both loads. Keys
    // resolve relative to that group: a load that left a group open, or closed the caller's, would
    // send the caller's next keys to the wrong place.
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

// Turns a short name such as "Player_Play" into the id of "PLXActionEvent_Player_Play", so that
// the tables below can name actions instead of holding id numbers.
int action(char const* suffix)
{
    return PLXActionEventHandler::GetActionEventIDFromName(QStringLiteral("PLXActionEvent_") + QLatin1String(suffix));
}

TEST_F(SurfaceSettingsTest, AnEmptyTangentStoreGivesTheFactoryPagesAndTheyComeBackUnchanged)
{
    ZarnUiDevice::TangentSettings settings;
    settings.loadSettings(*store());
    ASSERT_EQ(settings.numberOfConfiguredPages(), 4u);
    for (auto const& page : settings.getConfiguration())
        EXPECT_EQ(page.size(), 60);
    struct Case
    {
        int page;
        char const* control;
        char const* action; // null: none
    };
    // Display0_Encoder_A is Color_Quarn on page 0 and has no action on page 2, so a lookup that
    // ignored the page would fail here.
    Case const cases[] = {
        {0, "Ball0_X", "LGG_LiftXChanged"},        {0, "Ball2_Dial", "LGG_GainBiasChanged"},
        {0, "Display0_Encoder_A", "Color_Quarn"},  {0, "Display1_Encoder_C_Button", "Color_Exposure_Reset"},
        {1, "Display1_Encoder_A", "Color_Kelvin"}, {1, "Display1_Encoder_B", nullptr},
        {1, "Ball0_Dial", nullptr},                {1, "Ball2_DOT", "Curve_Midtones_ResetDefault"},
        {2, "Ball1_X", "Curve_Highlights_X"},      {2, "Ball2_X", nullptr},
        {2, "Display0_Encoder_A", nullptr},        {3, "Display0_Encoder_A_Button", "Color_Exposure_Adjust_Reset"},
        {3, "Ball1_Dial", "CDL_SlopeBiasChanged"}, {3, "F7", "Curve_Preset7_Load"},
        {0, "F8", "Curve_Prev"},                   {2, "UP", "Input_NextPage"},
        {1, "DOWN", "Input_PreviousPage"},         {0, "Playback_Dial", "Player_Jog"},
        {3, "ALT", nullptr},                       {0, "Display2_C", nullptr},
    };
    for (Case const& c : cases) {
        // The fallback -1 keeps two cases apart: a control the page lacks gives -1 and fails,
        // while one with no action, such as Display1_Encoder_B on page 1, must be there with 0.
        EXPECT_EQ(settings.configurationForPage(c.page).value(c.control, -1), c.action ? action(c.action) : 0)
            << c.page << " " << c.control;
    }
    // Pages outside 0 to 3 are accepted. Ball0_O still gets its lift reset on page -1, whereas
    // Display0_Encoder_A, Color_Quarn on page 0, gets nothing on page 7. An unknown control name
    // gives 0 as well.
    EXPECT_EQ(ZarnUiDevice::TangentSettings::defaultForControl(-1, "Ball0_O"), action("LGG_LiftBias_Reset"));
    EXPECT_EQ(ZarnUiDevice::TangentSettings::defaultForControl(7, "Display0_Encoder_A"), 0);
    EXPECT_EQ(ZarnUiDevice::TangentSettings::defaultForControl(0, "Nothing"), 0);

    auto const sensitivities = settings.sensitivityMap();
    EXPECT_EQ(sensitivities.size(), 64);
    EXPECT_FALSE(sensitivities.contains(QByteArray()));
    EXPECT_EQ(sensitivities.value("PLXActionEvent_LGG_LiftXChanged"), 10000);
    EXPECT_EQ(sensitivities.value("PLXActionEvent_Color_Kelvin"), 1);
    EXPECT_EQ(sensitivities.value("PLXActionEvent_Color_HLQ"), 1000);
    EXPECT_EQ(sensitivities.value("PLXActionEvent_Curve_Darks_Y"), 10);
    EXPECT_EQ(sensitivities.value("PLXActionEvent_CDL_OffsetBiasChanged"), 1000);

    settings.saveSettings(*store());
    ZarnUiDevice::TangentSettings read;
    read.loadSettings(*store());
    EXPECT_EQ(read.getConfiguration(), settings.getConfiguration());
    EXPECT_EQ(read.sensitivityMap(), settings.sensitivityMap());
}

TEST_F(SurfaceSettingsTest, TheStoredTangentPageCountDecidesWhichPagesAreRead)
{
    // A single control of page 5 is stored. The count alone makes six pages, and the keys not
    // found are filled from the defaults.
    write({{"external_ui/tangent_wave/page_count", 6}, {"external_ui/tangent_wave/page5/ALT", 17}});
    ZarnUiDevice::TangentSettings settings;
    settings.loadSettings(*store());
    ASSERT_EQ(settings.numberOfConfiguredPages(), 6u);
    for (int page : {4, 5}) {
        auto const map = settings.configurationForPage(page);
        // On pages past the factory four, Ball1_Y and PLAY still have an action while
        // Display0_Encoder_A has none.
        EXPECT_EQ(map.value("Ball1_Y"), action("LGG_GammaYChanged"));
        EXPECT_EQ(map.value("PLAY"), action("Player_Play"));
        EXPECT_EQ(map.value("Display0_Encoder_A"), 0);
    }
    EXPECT_EQ(settings.configurationForPage(5).value("ALT"), 17);
    EXPECT_TRUE(settings.configurationForPage(6).isEmpty());

    // Four pages written, the count lowered to two: the later groups stay in the file, unread.
    settings.setConfiguration(settings.getConfiguration().mid(0, 4));
    settings.saveSettings(*store());
    // Laid over the four pages just saved, so page2 and page3 still have their keys but lie beyond
    // the count.
    write({{"external_ui/tangent_wave/page_count", 2}, {"external_ui/tangent_wave/page1/PLAY", "many"},
           {"external_ui/tangent_wave/sensitivity/PLXActionEvent_Color_Tint", 55},
           {"external_ui/tangent_wave/sensitivity/Other", 3}});
    // "Kept" is neither in the store nor a known action. Its survival tells updating the known
    // entries from replacing the whole map.
    settings.setSensitivityMap({{"Kept", 9}});
    settings.loadSettings(*store());
    ASSERT_EQ(settings.numberOfConfiguredPages(), 2u);
    // Not a number: the factory action, with a warning.
    EXPECT_EQ(settings.configurationForPage(1).value("PLAY", -1), ZarnUiDevice::TangentSettings::defaultForControl(1, "PLAY"));
    EXPECT_TRUE(has("external_ui/tangent_wave/page3/PLAY"));
    EXPECT_EQ(settings.sensitivityMap().value("PLXActionEvent_Color_Tint"), 55);
    EXPECT_EQ(settings.sensitivityMap().value("Kept"), 9);    // loading replaces only the known 64
    EXPECT_FALSE(settings.sensitivityMap().contains("Other")); // and reads no other

    // A stored count of 0 is honoured and gives no pages, unlike a missing count, which gives the
    // four factory pages.
    write({{"external_ui/tangent_wave/page_count", 0}});
    settings.loadSettings(*store());
    EXPECT_EQ(settings.numberOfConfiguredPages(), 0u);

    ZarnUiDevice::TangentSettings four;
    // With four pages, index 9 would leave a gap. It is not padded: the new page goes to the next
    // free index, 4.
    four.setConfiguration({{}, {}, {}, {}});
    four.setConfigurationForPage(9, {{"F1", 5}});
    ASSERT_EQ(four.numberOfConfiguredPages(), 5u);
    EXPECT_EQ(four.configurationForPage(4).value("F1"), 5);
}

TEST_F(SurfaceSettingsTest, AnEmptyEuConStoreGivesTheFactoryPagesAndSavingWritesEveryKey)
{
    ZarnUiDevice::EuSettings settings;
    // A new record holds no pages; the factory ones come in with the load, even from an empty
    // store.
    EXPECT_EQ(settings.numberOfConfiguredPages(), 0u);
    settings.loadSettings(*store());
    ASSERT_EQ(settings.numberOfConfiguredPages(), 4u);
    struct Case
    {
        QList<ZarnUiDevice::EuSettings::ControlMap> const* pages;
        int page;
        int control;
        char const* action; // null: none
    };
    // Controls are numbered here, and a number can mean something else on another page: knob 0 is
    // Color_Quarn on page 0 and Color_Exposure_Adjust on page 3. Rows with a null action expect
    // the control to be present and hold 0.
    Case const cases[] = {
        {&settings.ballX, 0, 0, "LGG_LiftXChanged"},     {&settings.ballY, 1, 2, "Curve_Midtones_Y"},
        {&settings.ballX, 2, 2, nullptr},                {&settings.ballY, 3, 1, "CDL_SlopeYChanged"},
        {&settings.wheels, 0, 2, "LGG_GainBiasChanged"}, {&settings.wheels, 1, 0, nullptr},
        {&settings.knobs, 0, 0, "Color_Quarn"},          {&settings.knobs, 3, 0, "Color_Exposure_Adjust"},
        {&settings.knobs, 3, 1, nullptr},                {&settings.knobKeys, 0, 5, "Color_Exposure_Reset"},
        {&settings.knobKeys, 3, 0, "Color_Exposure_Adjust_Reset"}, {&settings.knobKeys, 2, 4, nullptr},
        {&settings.buttons, 0, 5, "LGG_LiftBias_Reset"}, {&settings.buttons, 1, 10, "Curve_Midtones_ResetDefault"},
        {&settings.buttons, 2, 9, nullptr},              {&settings.buttons, 3, 14, "Input_PreviousPage"},
        {&settings.buttons, 2, 15, "Input_NextPage"},    {&settings.buttons, 0, 11, nullptr},
        {&settings.buttons, 1, 17, nullptr},             {&settings.buttons, 0, 30, "Grade3_Paste"},
        {&settings.buttons, 0, 18, "Player_SkipBackwards"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.pages->at(c.page).value(c.control, -1), c.action ? action(c.action) : 0) << c.page << " " << c.control;
    for (auto const* pages : {&settings.ballX, &settings.ballY, &settings.wheels})
        EXPECT_EQ(pages->at(3).keys(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(settings.knobKeys.at(1).size(), 6);
    // Button numbers start at 5. With 26 of them and no gap they run to 30, the highest in the
    // table above.
    EXPECT_EQ(settings.buttons.at(1).firstKey(), 5);
    EXPECT_EQ(settings.buttons.at(1).size(), 26);
    ASSERT_EQ(settings.sensitivities.size(), 63);
    // 0 means no action, so it may not have a sensitivity.
    EXPECT_FALSE(settings.sensitivities.contains(0));
    EXPECT_EQ(settings.sensitivities.value(action("Color_ISO")), 1);
    EXPECT_EQ(settings.sensitivities.value(action("Color_Quarn")), 1000);
    EXPECT_EQ(settings.sensitivities.value(action("CDL_OffsetYChanged")), 10000);
    EXPECT_EQ(settings.sensitivities.value(action("Curve_Shadows_X")), 10);
    // Page -1 gives knob 0 no action, although page 0 has Color_Quarn there, while button 22 is
    // Player_Play even on page 9: some buttons do not depend on the page.
    EXPECT_EQ(settings.defaultForKnob(-1, 0), 0);
    EXPECT_EQ(settings.defaultForButton(9, 22), action("Player_Play"));

    settings.saveSettings(*store());
    EXPECT_EQ(stored("external_ui/euphonix/mc_color/page_count").toInt(), 4);
    auto const file = store();
    file->beginGroup("external_ui/euphonix/mc_color");
    for (int page = 0; page < 4; ++page) {
        file->beginGroup(QStringLiteral("page%1").arg(page));
        // allKeys also counts the keys in subgroups: 3 each for ball x, ball y and wheels, 6
        // knobs, 6 knob keys and 26 buttons make 47 for a page.
        EXPECT_EQ(file->allKeys().size(), 3 + 3 + 3 + 6 + 6 + 26) << page;
        file->endGroup();
    }
    // Loading fills a missing key with the default, so leaving zeros out would bring back the
    // factory action of a control that had been cleared.
    EXPECT_EQ(file->value("page2/ball_x/2").toString(), QStringLiteral("0")); // a 0 is written as well
    file->beginGroup("sensitivity");
    EXPECT_EQ(file->childKeys().size(), 63);
    file->endGroup();
    file->endGroup();

    ZarnUiDevice::EuSettings read;
    read.loadSettings(*store());
    for (auto member : {&ZarnUiDevice::EuSettings::ballX, &ZarnUiDevice::EuSettings::ballY,
                        &ZarnUiDevice::EuSettings::wheels, &ZarnUiDevice::EuSettings::knobs,
                        &ZarnUiDevice::EuSettings::knobKeys, &ZarnUiDevice::EuSettings::buttons})
        EXPECT_EQ(read.*member, settings.*member);
    EXPECT_EQ(read.sensitivities, settings.sensitivities);
}

TEST_F(SurfaceSettingsTest, StoredEuConValuesWinAndOnlyTheCountedPagesAreRead)
{
    PLXActionEventHandler::Instance(); // the ids the store is written with
    write({{"external_ui/euphonix/mc_color/page_count", 6},
           {"external_ui/euphonix/mc_color/page1/knobs/2", 0},
           {"external_ui/euphonix/mc_color/page1/buttons/30", 99},
           {"external_ui/euphonix/mc_color/page0/ball_x/2", "none"},
           {"external_ui/euphonix/mc_color/sensitivity/17", 40}});
    // The id is looked up at run time, so the key is built here. The byte array behind constData()
    // is a temporary that lives until the whole write call has ended.
    write({{QStringLiteral("external_ui/euphonix/mc_color/sensitivity/%1").arg(action("Color_Tint")).toLatin1().constData(), 55}});
    ZarnUiDevice::EuSettings settings;
    settings.loadSettings(*store());
    ASSERT_EQ(settings.numberOfConfiguredPages(), 6u);
    EXPECT_EQ(settings.knobs.at(1).value(2, -1), 0); // a stored 0 clears the factory action
    EXPECT_EQ(settings.buttons.at(1).value(30), 99);
    EXPECT_EQ(settings.ballX.at(0).value(2, -1), settings.defaultForBallX(0, 2)); // not a number: the factory action
    EXPECT_EQ(settings.sensitivities.value(action("Color_Tint")), 55);
    EXPECT_FALSE(settings.sensitivities.contains(17)); // not one of the surface's actions
    for (int page : {4, 5}) {
        for (auto it = settings.buttons.at(page).cbegin(); it != settings.buttons.at(page).cend(); ++it) {
            // Past the factory pages, buttons 14, 15 and 18 to 30 keep an action, and 5 to 13, 16
            // and 17 have none; 22, for example, is still Player_Play.
            bool const fixed = it.key() == 14 || it.key() == 15 || it.key() >= 18;
            EXPECT_EQ(it.value() != 0, fixed) << page << " " << it.key();
        }
        // Unlike the Tangent pages past the fourth, where Ball1_Y keeps its gamma action, balls,
        // wheels and knobs have nothing here.
        for (auto const* pages : {&settings.ballX, &settings.ballY, &settings.wheels, &settings.knobs, &settings.knobKeys})
            for (int value : pages->at(page))
                EXPECT_EQ(value, 0);
    }

    // Five pages saved, then four: page4 stays in the store and is not read.
    settings.buttons = settings.buttons.mid(0, 5);
    // A page is spread over six parallel lists, so the other five are cut to the same length as
    // buttons.
    for (auto* pages : {&settings.ballX, &settings.ballY, &settings.wheels, &settings.knobs, &settings.knobKeys})
        *pages = pages->mid(0, 5);
    // The store still has 40 under this id, so the 3 found below shows that saving writes an id
    // which loading then ignores.
    settings.sensitivities.insert(17, 3);
    settings.saveSettings(*store());
    for (auto* pages : {&settings.buttons, &settings.ballX, &settings.ballY, &settings.wheels, &settings.knobs,
                        &settings.knobKeys})
        pages->removeLast();
    settings.saveSettings(*store());
    EXPECT_EQ(stored("external_ui/euphonix/mc_color/page_count").toInt(), 4);
    EXPECT_TRUE(has("external_ui/euphonix/mc_color/page4/buttons/22"));
    EXPECT_EQ(stored("external_ui/euphonix/mc_color/sensitivity/17").toInt(), 3);
    ZarnUiDevice::EuSettings read;
    auto const file = store();
    file->beginGroup("elsewhere");
    read.loadSettings(*file);
    EXPECT_EQ(file->group(), QStringLiteral("elsewhere"));
    EXPECT_EQ(read.numberOfConfiguredPages(), 4u);
    EXPECT_FALSE(read.sensitivities.contains(17));

    // A negative count reads as none and also clears the four pages that read already held.
    write({{"external_ui/euphonix/mc_color/page_count", -2}});
    read.loadSettings(*store());
    EXPECT_EQ(read.numberOfConfiguredPages(), 0u);
    EXPECT_TRUE(read.knobs.isEmpty());
}

} // namespace
