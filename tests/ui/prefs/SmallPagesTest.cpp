/*
 * Drives four preferences pages directly, with no dialog around them. A page is built with
 * createWidgets, filled from a ZarnTovaPreferences by setupWidgets and written back by apply; the
 * tests move its controls between these calls and then look at the settings, the change signals or
 * the stored values. The order matters, since setupWidgets needs the widgets to exist and apply
 * writes what the controls hold at that moment.
 */
#include "prefs/PreferencesTestSupport.h"

#include "core/TovaSettings.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/TimelineGuiSettings.h"
#include "prefs/TranscodeGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesInputDevicesPage.h"
#include "ui/prefs/ZarnTovaPreferencesKeyboardPage.h"
#include "ui/prefs/ZarnTovaPreferencesTimelinePage.h"
#include "ui/prefs/ZarnTovaPreferencesTranscodePage.h"
#include "ui/surfaces/KeyboardShortcutTableModel.h"
#include "ui/widgets/TovaSlider.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <memory>

namespace {

class SmallPagesTest : public PreferencesTest
{
};

TEST_F(SmallPagesTest, TimelineStyleAnnouncesOnlyAChange)
{
    ZarnTovaPreferences preferences;
    // Set before setupWidgets, which is where the page picks up the stored style; 2 shows as
    // "Name".
    preferences.getTimelineGuiSettings()->thumbnailStyle = 2;
    QSignalSpy changed(&preferences, &ZarnTovaPreferences::timelineGuiSettingsChanged);
    ZarnTovaPreferencesTimelinePage page;
    page.createWidgets();
    page.setupWidgets(preferences);
    EXPECT_EQ(page.thumbnailStyleBox()->currentText(), QStringLiteral("Name"));
    page.apply(preferences);
    EXPECT_EQ(changed.count(), 0);
    // 1 differs from the stored 2, so this apply announces, where the untouched one before it did
    // not.
    page.thumbnailStyleBox()->setCurrentIndex(1);
    page.apply(preferences);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(preferences.getTimelineGuiSettings()->thumbnailStyle, 1);
}

TEST_F(SmallPagesTest, TranscodeSlidersAndBoxesAgreeAndJobsStartAtOne)
{
    ZarnTovaPreferences preferences;
    auto settings = preferences.getTranscodeGuiSettings();
    // Both numbers lie outside what the page can show: 0 jobs comes up as 1 and 250 handles as
    // 100.
    settings->maxExportJobs = 0;
    settings->transcodeHandles = 250;
    settings->renderImmediately = false;
    QSignalSpy changed(&preferences, &ZarnTovaPreferences::transcodeGuiSettingsChanged);
    ZarnTovaPreferencesTranscodePage page;
    page.createWidgets();
    page.setupWidgets(preferences);
    EXPECT_EQ(page.jobsSlider()->value(), 1);
    EXPECT_EQ(page.jobsBox()->value(), 1);
    EXPECT_EQ(page.handlesBox()->value(), 100);
    // Slider and box follow each other, tried once in each direction: 12 goes from slider to box,
    // 4 from box to slider.
    page.handlesSlider()->setValue(12);
    EXPECT_EQ(page.handlesBox()->value(), 12);
    page.jobsBox()->setValue(4);
    EXPECT_EQ(page.jobsSlider()->value(), 4);
    page.renderImmediatelyCheckBox()->setChecked(true);
    page.apply(preferences);
    // Three values changed, yet apply signals once for the whole group.
    EXPECT_EQ(changed.count(), 1);
    preferences.saveSettings();

    ZarnTovaPreferences reread;
    EXPECT_EQ(reread.getTranscodeGuiSettings()->transcodeHandles, 12);
    EXPECT_EQ(reread.getTranscodeGuiSettings()->maxExportJobs, 4);
    EXPECT_TRUE(reread.getTranscodeGuiSettings()->renderImmediately);
}

TEST_F(SmallPagesTest, KeyboardCancelRestoresTheShortcutsOfTheFilling)
{
    // Outlives the preferences, which keep pointers to it.
    QAction play(QStringLiteral("Play"));
    play.setShortcut(QKeySequence(Qt::Key_Space));
    // The settings keep the group without owning it.
    auto const owned = std::make_unique<KeyboardShortcutGroup>(QStringLiteral("Tests"));
    KeyboardShortcutGroup* const group = owned.get();
    // Locals go in reverse order, so the preferences are destroyed first, while the action and
    // group they point to still exist.
    ZarnTovaPreferences preferences;
    KeyboardShortcutSettings* settings = preferences.getKeyboardShortcutSettings();
    ASSERT_NE(settings, nullptr);
    group->setActions({&play});
    settings->addGroup(group);

    ZarnTovaPreferencesKeyboardPage page;
    page.createWidgets();
    // The shortcuts held now, here Space, are the ones cancelChanges goes back to.
    page.setupWidgets(preferences);
    play.setShortcut(QKeySequence(QStringLiteral("Ctrl+P"))); // as the editor does while the user types
    page.cancelChanges();
    EXPECT_EQ(play.shortcut(), QKeySequence(Qt::Key_Space));

    play.setShortcut(QKeySequence(Qt::Key_K));
    page.apply(preferences);
    EXPECT_EQ(group->getActions(), QList<QAction*>{&play});
    EXPECT_EQ(play.shortcut(), QKeySequence(Qt::Key_K));
}

TEST_F(SmallPagesTest, TheSurfacesSwitchIsWrittenAtOnce)
{
    ZarnTovaPreferencesInputDevicesPage page;
    EXPECT_EQ(page.getName(), QStringLiteral("UI Devices"));
    page.createWidgets();
    EXPECT_FALSE(page.enabledCheckBox()->isChecked());
    EXPECT_FALSE(page.tabs()->isEnabled());
    EXPECT_EQ(page.tabs()->count(), 0);
    // click() emits clicked as well as toggled, as a user's press does; setChecked would emit only
    // toggled.
    page.enabledCheckBox()->click();
    // Written without OK, whatever the dialog does next.
    EXPECT_TRUE(TovaSettings().value(QStringLiteral("external_surfaces_enabled")).toBool());
    EXPECT_FALSE(page.tabs()->isEnabled());
    ZarnTovaPreferences preferences;
    page.setupWidgets(preferences);
    page.apply(preferences);
}

} // namespace
