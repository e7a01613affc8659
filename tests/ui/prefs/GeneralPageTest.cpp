/*
 * Drives the general preferences page and checks which controls it offers, what apply writes back
 * and how often the preferences announce their autosave settings. The program type passed to the
 * constructor decides the set of controls: with PlayerApplication several accessors return null.
 * As on the other pages, createWidgets comes first, then setupWidgets, then the changes and apply.
 */
#include "prefs/PreferencesTestSupport.h"

#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/prefs/ZarnTovaPreferencesGeneralPage.h"
#include "ui/widgets/TovaElidedLabel.h"
#include "project/ProjectAutoSaveSettings.h"
#include "support/ModalScript.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class GeneralPageTest : public PreferencesTest
{
};

TEST_F(GeneralPageTest, OneScreenKeepsTheStoredSecondMonitor)
{
    ZarnTovaPreferences preferences;
    // The stored index 1 names a screen that is not attached. The box has a single entry, at index
    // 0, and is disabled; if apply wrote that index, the user's choice would be lost as soon as
    // one screen was unplugged.
    preferences.getGeneralSettings()->updateSecondMonitorIndex(1);
    ZarnTovaPreferencesGeneralPage page(MainApplication);
    EXPECT_EQ(page.getName(), QStringLiteral("General"));
    page.createWidgets();
    page.setupWidgets(preferences);
    // The checks below hold for a run with exactly one screen, so the test stops here on any other
    // number.
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    EXPECT_EQ(page.secondMonitorBox()->count(), 1);
    EXPECT_EQ(page.secondMonitorBox()->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(page.secondMonitorBox()->isEnabled());
    page.apply(preferences);
    EXPECT_EQ(preferences.getGeneralSettings()->getSecondMonitorIndex(), 1);
}

TEST_F(GeneralPageTest, FolderClearAndCancelledChoice)
{
    QString const folder = QDir::home().filePath(QStringLiteral("vmk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ZarnTovaPreferences preferences;
    preferences.getGeneralSettings()->setVMKMasterDirectory(folder);
    ZarnTovaPreferencesGeneralPage page(MainApplication);
    page.createWidgets();
    page.setupWidgets(preferences);
    EXPECT_EQ(page.folderLabel()->fullText(), folder);

    pellix::test::ModalScript script;
    QString start;
    // An empty answer is a cancelled dialog. It must open in the current folder and leave the
    // label as it was.
    script.chooseFile(QString(), nullptr, &start);
    page.changeButton()->click();
    ASSERT_TRUE(script.done());
    EXPECT_EQ(QDir(start).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(page.folderLabel()->fullText(), folder);

    page.clearButton()->click();
    EXPECT_TRUE(page.folderLabel()->fullText().isEmpty());
    // The emptied label is written as an empty path, which replaces the stored folder.
    page.apply(preferences);
    EXPECT_TRUE(preferences.getGeneralSettings()->getVMKMasterDirectory().isEmpty());
}

TEST_F(GeneralPageTest, AutosaveIsAnnouncedOnEveryApplyAndStopsAt99)
{
    ZarnTovaPreferences preferences;
    // The spy has to be connected before the first apply, which is counted although no control was
    // changed.
    QSignalSpy announced(&preferences, &ZarnTovaPreferences::projectAutoSaveSettingsChanged);
    ZarnTovaPreferencesGeneralPage page(MainApplication);
    page.createWidgets();
    page.setupWidgets(preferences);
    page.apply(preferences);
    EXPECT_EQ(announced.count(), 1);

    page.autosaveGroup()->setChecked(true);
    page.autosaveInterval()->setValue(250);
    // The spin box cuts 250 down to its maximum of 99, and 99 is also the value that gets stored.
    EXPECT_EQ(page.autosaveInterval()->value(), 99);
    page.advancedControlsCheckBox()->setChecked(true);
    page.promptOnExitCheckBox()->setChecked(true);
    page.frameRateCheckBox()->setChecked(true);
    page.apply(preferences);
    EXPECT_EQ(announced.count(), 2);
    preferences.saveSettings();

    ZarnTovaPreferences reread;
    EXPECT_TRUE(reread.getProjectAutoSaveSettings()->enabled);
    EXPECT_EQ(reread.getProjectAutoSaveSettings()->saveInterval, 99);
    EXPECT_TRUE(reread.getGeneralSettings()->isShowAdvancedControlsEnabled());
    EXPECT_TRUE(reread.getGeneralSettings()->isPromptForSaveOnExitEnabled());
    EXPECT_TRUE(reread.getGeneralSettings()->isShowInstantaneousFrameRateEnabled());
}

TEST_F(GeneralPageTest, OtherProgramsShowOnlyTheCommonControls)
{
    ZarnTovaPreferences preferences;
    QSignalSpy announced(&preferences, &ZarnTovaPreferences::projectAutoSaveSettingsChanged);
    ZarnTovaPreferencesGeneralPage page(PlayerApplication);
    page.createWidgets();
    page.setupWidgets(preferences);
    // These controls are not built for the player, so code that shares the page between programs
    // must test the accessors for null.
    EXPECT_EQ(page.autoSaveVmkCheckBox(), nullptr);
    EXPECT_EQ(page.secondMonitorBox(), nullptr);
    EXPECT_EQ(page.autosaveGroup(), nullptr);
    page.statisticsCheckBox()->setChecked(true);
    page.apply(preferences);
    EXPECT_TRUE(preferences.getGeneralSettings()->dataCollectionAllowed());
    // Without the autosave group, apply announces nothing, while the statistics box is still
    // written.
    EXPECT_EQ(announced.count(), 0);
}

} // namespace
