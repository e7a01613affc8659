/*
 * Checks the snapshot page, on its own and inside SnapshotSettingsDialog, from the stored settings
 * through the controls and back. The page tests call createWidgets, setupWidgets and apply
 * themselves; the dialog tests run the window and compare the bytes of the settings file before
 * and after, so an unwanted save shows up. Since a running dialog blocks the test, its answers are
 * queued in a ModalScript or a timer before run() is called.
 */
#include "prefs/PreferencesTestSupport.h"

#include "prefs/SnapshotSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/ModalScript.h"
#include "support/OpenListKeys.h"
#include "ui/prefs/SnapshotSettingsDialog.h"
#include "ui/prefs/ZarnTovaPreferencesGeneralPage.h"
#include "ui/prefs/ZarnTovaPreferencesSnapshotPage.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaElidedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

class SnapshotPageTest : public PreferencesTest
{
};

TEST_F(SnapshotPageTest, ThePresetChoiceDisablesTheOwnSettingsButApplyStillWritesThem)
{
    ZarnTovaPreferences preferences;
    // The page writes into this same object, so the pointer shows what apply did without fetching
    // it again.
    auto settings = preferences.getSnapshotSettings();
    settings->format = SnapshotSettings::JPEG;
    settings->quality = SnapshotSettings::Quarter;
    settings->directory = QStringLiteral("/media/stills");
    ZarnTovaPreferencesSnapshotPage page(MainApplication);
    EXPECT_EQ(page.getName(), QStringLiteral("Snapshot"));
    page.createWidgets();
    page.setupWidgets(preferences);
    EXPECT_EQ(page.folderLabel()->fullText(), QStringLiteral("/media/stills"));
    EXPECT_EQ(page.formatBox()->currentText(), QStringLiteral("JPEG"));

    // Index 1 takes the export preset and greys out the four own controls; index 0 gives them
    // back.
    page.presetBox()->setCurrentIndex(1);
    QList<QWidget*> const own{page.formatBox(), page.qualityBox(), page.promptCheckBox(), page.changeButton()};
    for (QWidget* control : own)
        EXPECT_FALSE(control->isEnabled());
    page.apply(preferences);
    EXPECT_TRUE(settings->useExportPreset);
    EXPECT_EQ(settings->format, SnapshotSettings::JPEG);
    EXPECT_EQ(settings->quality, SnapshotSettings::Quarter);
    page.presetBox()->setCurrentIndex(0);
    for (QWidget* control : own)
        EXPECT_TRUE(control->isEnabled());

    // A cancelled folder choice keeps the folder.
    pellix::test::ModalScript script;
    script.chooseFile(QString());
    // The click returns only after the scripted file dialog has been answered, so done() can be
    // checked right after it.
    page.changeButton()->click();
    ASSERT_TRUE(script.done());
    page.apply(preferences);
    EXPECT_EQ(settings->directory, QStringLiteral("/media/stills"));

    // Without a preset list the own settings always apply.
    ZarnTovaPreferencesSnapshotPage player(PlayerApplication);
    player.createWidgets();
    player.setupWidgets(preferences);
    EXPECT_EQ(player.presetBox(), nullptr);
    EXPECT_TRUE(player.formatBox()->isEnabled());
}

TEST_F(SnapshotPageTest, TheDialogSavesOnOkOnly)
{
    ZarnTovaPreferences preferences;
    // Puts the file in its saved form first, so that a later difference in its bytes comes from
    // the dialog.
    preferences.saveSettings();
    QByteArray const before = fileBytes();
    pellix::test::ModalScript script;
    {
        // The inner scope destroys the dialog before the file is compared, so a save while closing
        // would be noticed too.
        SnapshotSettingsDialog dialog(&preferences);
        ASSERT_NE(dialog.page(), nullptr);
        dialog.page()->formatBox()->setCurrentIndex(1);
        script.answer(QStringLiteral("Snapshot"), QStringLiteral("Cancel"));
        EXPECT_FALSE(dialog.run());
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(preferences.getSnapshotSettings()->format, SnapshotSettings::TIFF);
    {
        SnapshotSettingsDialog dialog(&preferences);
        dialog.page()->formatBox()->setCurrentIndex(1);
        script.answer(QStringLiteral("Snapshot"), QStringLiteral("OK"));
        EXPECT_TRUE(dialog.run());
    }
    ASSERT_TRUE(script.done());
    // A second object loads from the store, which shows that OK saved the format and did not only
    // change it in memory.
    ZarnTovaPreferences reread;
    EXPECT_EQ(reread.getSnapshotSettings()->format, SnapshotSettings::DPX);

    // No model: nothing opens.
    SnapshotSettingsDialogLauncher launcher;
    launcher.showDialog();
    SnapshotSettingsDialog empty(nullptr);
    EXPECT_EQ(empty.page(), nullptr);
}

// Return and Escape in the open Format list choose or keep the format there: the dialog stays open and
// saves nothing until its own OK.
TEST_F(SnapshotPageTest, AnOpenListTakesItsOwnReturnAndEscape)
{
    ZarnTovaPreferences preferences;
    preferences.saveSettings();
    QByteArray const before = fileBytes();
    SnapshotSettingsDialog dialog(&preferences);
    ASSERT_NE(dialog.page(), nullptr);
    bool ran = false;
    bool accepted = false;
    // Runs from the event loop that run() starts; with the dialog as context, the call is dropped
    // if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QApplication::setActiveWindow(&dialog);
        QComboBox* const box = dialog.page()->formatBox();
        box->setFocus();
        // A key that leaked through to the dialog could close it: Escape by rejecting, Return by
        // accepting and saving.
        pellix::test::expectOpenListTakesKey(box, Qt::Key_Escape);
        pellix::test::expectOpenListTakesKey(box, Qt::Key_Return);
        EXPECT_EQ(fileBytes(), before);
        ran = true;
        // run() returns only when the dialog closes, so the callback closes it unless a key
        // already has.
        if (dialog.isVisible())
            dialog.reject();
    });
    accepted = dialog.run();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(fileBytes(), before);
}

// A folder's path wider than the page gives way in its middle and stays whole in its tooltip, on the
// snapshot page and the general page alike.
TEST_F(SnapshotPageTest, AFolderWiderThanThePageShowsItsStartAndEndAndWholeInItsTooltip)
{
    // 7 + 120 + 7 characters make 134, far more than fits a page 420 pixels wide.
    QString const folder = QStringLiteral("/media/") + QString(120, QLatin1Char('x')) + QStringLiteral("/stills");
    ZarnTovaPreferences preferences;
    preferences.getSnapshotSettings()->directory = folder;
    preferences.getGeneralSettings()->setVMKMasterDirectory(folder);
    ZarnTovaPreferencesSnapshotPage snapshot(MainApplication);
    ZarnTovaPreferencesGeneralPage general(MainApplication);
    snapshot.createWidgets();
    general.createWidgets();
    snapshot.setupWidgets(preferences);
    general.setupWidgets(preferences);
    for (auto const& [page, label] : {std::pair<QWidget*, TovaElidedLabel*>{&snapshot, snapshot.folderLabel()},
                                      {&general, general.folderLabel()}}) {
        page->resize(420, 400);
        page->show();
        // Lets the page be laid out at its new width; the label shortens its text to the space it
        // is given.
        QCoreApplication::processEvents();
        SCOPED_TRACE(page->metaObject()->className());
        EXPECT_TRUE(textFits(label));
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("/media/xx")));
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("/stills")));
        EXPECT_EQ(label->fullText(), folder);
        EXPECT_EQ(label->toolTip(), folder);
    }
}

} // namespace
