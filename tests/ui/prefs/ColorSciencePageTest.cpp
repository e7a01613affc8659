/*
 * Checks what the colour page shows for given settings, what apply() writes back, and which change
 * signals the preferences send and in what order. Each test stores settings first, then calls
 * createWidgets() and setupWidgets(), because the page takes its state from the preferences at
 * that point. Signals are collected as short words in a list of the fixture, so an order, or
 * silence, can be checked with one comparison.
 */
#include "prefs/PreferencesTestSupport.h"

#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/prefs/ZarnTovaPreferencesColorSciencePage.h"
#include "ui/widgets/TovaDropDown.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

namespace {

class ColorSciencePageTest : public PreferencesTest
{
protected:
    // The announcements in the order they came.
    QStringList watch(ZarnTovaPreferences& preferences)
    {
        // The preferences are the context object of both connections, so these end with them. The
        // lambdas write into the fixture, which outlives the preferences made inside a test.
        QObject::connect(&preferences, &ZarnTovaPreferences::monitorTransformSettingsChanged, &preferences,
                         [this] { announced << QStringLiteral("transform"); });
        QObject::connect(&preferences, &ZarnTovaPreferences::standAloneClipsColorVersionSettingChanged,
                         &preferences, [this] { announced << QStringLiteral("clips"); });
        // A copy of the list as it is now; announcements that come later are found in the member.
        return announced;
    }
    QStringList announced;
};

TEST_F(ColorSciencePageTest, AdvancedControlsAddTwoGammas)
{
    for (bool advanced : {false, true}) {
        ZarnTovaPreferences preferences;
        // Set before setupWidgets(), which decides how many gammas are listed: 5 without the
        // advanced controls and 7 with them, while the colour spaces stay at 7.
        preferences.getGeneralSettings()->setShowAdvancedControlsEnabled(advanced);
        ZarnTovaPreferencesColorSciencePage page;
        EXPECT_EQ(page.getName(), QStringLiteral("Image Pipeline"));
        page.createWidgets();
        page.setupWidgets(preferences);
        EXPECT_EQ(page.transformBox()->getGammaCurveWidget()->count(), advanced ? 7 : 5);
        EXPECT_EQ(page.transformBox()->getColorSpaceWidget()->count(), 7);
        EXPECT_FALSE(page.transformBox()->isEnabled());
        // The page has no widget for the mid-grey percentage, which is why the tests below check
        // that a stored percentage survives apply().
        EXPECT_EQ(page.transformBox()->getMidGreyNitsPercentWidget(), nullptr);
    }
}

TEST_F(ColorSciencePageTest, TheNoteOnStandAloneClipsIsSpelledRight)
{
    ZarnTovaPreferences preferences;
    ZarnTovaPreferencesColorSciencePage page;
    page.createWidgets();
    page.setupWidgets(preferences);
    QStringList notes;
    // Gathers each label that starts with "Note:", at any depth, so the comparison fails on a
    // second note as well as on a misspelt one.
    for (QLabel const* label : page.findChildren<QLabel*>())
        if (label->text().startsWith(QStringLiteral("Note:")))
            notes << label->text();
    EXPECT_EQ(notes,
              QStringList{QStringLiteral("Note: This specifies the default QLM2/Legacy pipeline controls for "
                                         "clips not associated with a project.")});
}

TEST_F(ColorSciencePageTest, ARefusedOrMidGreyOnlyTransformIsNotWritten)
{
    ZarnTovaPreferences preferences;
    watch(preferences);
    auto general = preferences.getGeneralSettings();
    OutputTransformSettings const logFilm(QStringLiteral("Default"), 1, 1007, 18, 10000, true);
    general->setMonitorTransformSettings(&logFilm);
    {
        ZarnTovaPreferencesColorSciencePage page;
        page.createWidgets();
        page.setupWidgets(preferences);
        // Applied with nothing touched. The stored transform must stay equal in all its parts, or
        // just opening and confirming the page would change it.
        page.apply(preferences);
    }
    EXPECT_EQ(*general->getMonitorTransformSettings(), logFilm);

    OutputTransformSettings const grey(QStringLiteral("Default"), 106, 1004, 25, 1000, true);
    general->setMonitorTransformSettings(&grey);
    {
        ZarnTovaPreferencesColorSciencePage page;
        page.createWidgets();
        page.setupWidgets(preferences);
        // A change elsewhere on the page makes sure apply() has something to write, while the
        // transform with its 25 percent mid grey stays as it was.
        page.newProjectsBox()->setCurrentIndex(1);
        page.apply(preferences);
    }
    EXPECT_EQ(*general->getMonitorTransformSettings(), grey);
    EXPECT_EQ(general->getNewProjectsColorVersion(), 1);
    // Covers both rounds: neither the new version for projects nor the transforms stored directly
    // in the general settings send one of the two watched signals.
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(ColorSciencePageTest, TheClipVersionIsAnnouncedAfterTheTransform)
{
    ZarnTovaPreferences preferences;
    watch(preferences);
    auto general = preferences.getGeneralSettings();
    OutputTransformSettings const pq(QStringLiteral("Default"), 106, 1004, 30, 1000, true);
    general->setMonitorTransformSettings(&pq);
    ZarnTovaPreferencesColorSciencePage page;
    page.createWidgets();
    page.setupWidgets(preferences);
    TovaDropDown* gamma = page.transformBox()->getGammaCurveWidget();
    // Picked by its text, so the test doesn't depend on where the list puts it.
    gamma->setCurrentIndex(gamma->findText(QStringLiteral("Hybrid Log-Gamma")));
    page.browserClipsBox()->setCurrentIndex(1);
    page.apply(preferences);
    // Both changes were made before a single apply(), so the order comes from the page: a listener
    // to the clip version already finds the new transform in place.
    EXPECT_EQ(announced, (QStringList{"transform", "clips"}));
    EXPECT_EQ(general->getMonitorTransformSettings()->getGamma(), 1008);
    // The gamma went from 1004 to 1008, but the 30 percent is carried over from the stored
    // settings, as the page can't show it.
    EXPECT_EQ(general->getMonitorTransformSettings()->getMidGreyNitsPercent(), 30);
    EXPECT_EQ(general->getLoadClipAsColorVersion(), 1);
    preferences.saveSettings();

    // A second preferences object reads what saveSettings() stored, so the values don't merely
    // live in the first one.
    ZarnTovaPreferences reread;
    EXPECT_EQ(reread.getGeneralSettings()->getMonitorTransformSettings()->getGamma(), 1008);
    EXPECT_EQ(reread.getGeneralSettings()->getLoadClipAsColorVersion(), 1);
}

} // namespace
