/*
 * Takes the export and import preference pages through their working cycle: createWidgets builds
 * the controls, setupWidgets fills them from the preferences, apply writes them back and
 * saveSettings stores them. Most tests then build a second ZarnTovaPreferences, so their final
 * checks prove that a value was stored and not merely kept in memory. The folder test stays with
 * one preferences object and answers the directory dialogs from a script queued beforehand.
 */
#include "prefs/PreferencesTestSupport.h"

#include "prefs/ExportGuiSettings.h"
#include "prefs/ImportGuiSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/ModalScript.h"
#include "ui/prefs/ZarnTovaPreferencesExportPage.h"
#include "ui/prefs/ZarnTovaPreferencesImportPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

class ExportImportPagesTest : public PreferencesTest
{
};

TEST_F(ExportImportPagesTest, ExportPageRoundTripsThroughThePreferences)
{
    // No control exists before createWidgets, so the boxes may be read only after it. The two
    // version texts are the page's own defaults, since setupWidgets has not run on this page.
    ZarnTovaPreferencesExportPage fresh;
    EXPECT_FALSE(fresh.areWidgetsCreated());
    fresh.createWidgets();
    EXPECT_TRUE(fresh.areWidgetsCreated());
    EXPECT_EQ(fresh.getName(), QStringLiteral("Export"));
    EXPECT_EQ(fresh.fcp7VersionBox()->currentText(), QStringLiteral("5"));
    EXPECT_EQ(fresh.fcpXVersionBox()->currentText(), QStringLiteral("1.3"));

    {
        // The inner scope destroys the page and these preferences before the values are read
        // again, so the later checks cannot lean on this object.
        ZarnTovaPreferences preferences;
        auto settings = preferences.getExportGuiSettings();
        // The box looks a stored version up among its entries and does not use it as an index. 10
        // finds the entry "1.0", while 3 finds nothing and leaves the index at -1.
        settings->fcp7xmlVersion = 3; // no such entry
        settings->fcpXxmlVersion = 10;
        settings->exportReelName = 1;
        ZarnTovaPreferencesExportPage page;
        page.createWidgets();
        page.setupWidgets(preferences);
        EXPECT_EQ(page.fcp7VersionBox()->currentIndex(), -1);
        EXPECT_EQ(page.fcpXVersionBox()->currentText(), QStringLiteral("1.0"));
        EXPECT_EQ(page.edlReelNameBox()->currentText(), QStringLiteral("16 Char"));
        page.promptCheckBox()->setChecked(true);
        page.colorCompatibleCheckBox()->setChecked(true);
        page.presetPanelCheckBox()->setChecked(true);
        page.edlTypeBox()->setCurrentIndex(1);
        page.edlSourceOutBox()->setCurrentIndex(1);
        page.apply(preferences);
        // apply changes the settings inside this object; saveSettings is what makes them visible
        // to the next ZarnTovaPreferences.
        preferences.saveSettings();
    }
    ZarnTovaPreferences reread;
    auto const stored = reread.getExportGuiSettings();
    // The empty selection is written as 0, so an unknown version does not survive an apply. The
    // known 10 comes back unchanged.
    EXPECT_EQ(stored->fcp7xmlVersion, 0);
    EXPECT_EQ(stored->fcpXxmlVersion, 10);
    EXPECT_TRUE(stored->exportPrompt);
    EXPECT_TRUE(stored->colorCompatibleFCPXML);
    // The three ticks come back as exportPrompt, colorCompatibleFCPXML and exportLeftOrRight.
    EXPECT_TRUE(stored->exportLeftOrRight);
    EXPECT_EQ(stored->exportTimecode, 1);
    EXPECT_EQ(stored->exportTimecodeInt, 1);
    EXPECT_EQ(stored->exportReelName, 1);
}

TEST_F(ExportImportPagesTest, ImportFoldersAreAddedFromTheLastOneAndRemovedByRow)
{
    QString const first = QDir::home().filePath(QStringLiteral("cards/A001"));
    QString const second = QDir::home().filePath(QStringLiteral("cards/B002"));
    // Both folders must exist, because canonicalPath() returns an empty string for a missing path
    // and two missing folders would then compare as equal.
    QDir().mkpath(first);
    QDir().mkpath(second);

    ZarnTovaPreferences preferences;
    ZarnTovaPreferencesImportPage page;
    page.createWidgets();
    page.setupWidgets(preferences);
    // Emptying the list gives a known start whatever setupWidgets loaded, and the first dialog is
    // then expected to open in the home folder.
    page.updateDirectories({});

    QString caption;
    QString startFirst;
    QString startSecond;
    QString startThird;
    pellix::test::ModalScript script;
    // The four answers are queued before the clicks that use them, one for each click. The
    // pointers receive the dialog's caption and the folder it opened in; an empty QString plays
    // the cancelled choice.
    script.chooseFile(first, &caption, &startFirst)
        .chooseFile(first, nullptr, &startSecond)
        .chooseFile(second, nullptr, &startThird)
        .chooseFile(QString());
    for (int i = 0; i < 4; ++i)
        page.addButton()->click();
    ASSERT_TRUE(script.done());
    EXPECT_EQ(caption, QStringLiteral("Choose New Directory"));
    // Each dialog opens in the last listed folder, or in the home folder while the list is empty.
    // The starts are therefore home, then A001, then A001 again, because the second choice added
    // the same folder once more. Canonical paths keep a symbolic link in the home path from
    // failing the comparison.
    EXPECT_EQ(QDir(startFirst).canonicalPath(), QDir::home().canonicalPath());
    EXPECT_EQ(QDir(startSecond).canonicalPath(), QDir(first).canonicalPath());
    EXPECT_EQ(QDir(startThird).canonicalPath(), QDir(first).canonicalPath());
    QStringList listed = page.directories();
    ASSERT_EQ(listed.size(), 3); // the same folder twice, and a cancelled choice adds nothing
    EXPECT_EQ(QDir(listed.at(0)).canonicalPath(), QDir(first).canonicalPath());
    EXPECT_EQ(QDir(listed.at(1)).canonicalPath(), QDir(first).canonicalPath());
    EXPECT_EQ(QDir(listed.at(2)).canonicalPath(), QDir(second).canonicalPath());

    // Without a current row "-" does nothing; with one it removes that row.
    page.folderView()->setCurrentIndex(QModelIndex());
    page.removeButton()->click();
    EXPECT_EQ(page.directories().size(), 3);
    // Row 1 holds the second copy of A001. Removal goes by row and not by path: A001, A001, B002
    // becomes A001, B002, whereas removal by path would leave a single entry.
    page.folderView()->setCurrentIndex(page.folderView()->model()->index(1, 0));
    page.removeButton()->click();
    // The list has to be read again, since the local QStringList does not follow the page.
    listed = page.directories();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(QDir(listed.at(1)).canonicalPath(), QDir(second).canonicalPath());

    // The folders alone go into the settings, the other controls not.
    page.promptCheckBox()->setChecked(!preferences.getImportGuiSettings()->prompt);
    // The box now shows the opposite of the stored prompt, so the value remembered here would
    // change if saveDirectorySettings wrote that control too.
    bool const prompt = preferences.getImportGuiSettings()->prompt;
    page.saveDirectorySettings(preferences);
    EXPECT_EQ(preferences.getImportGuiSettings()->sources, listed);
    EXPECT_EQ(preferences.getImportGuiSettings()->prompt, prompt);
    // Without this flag a view opens no editor on the row, so a path cannot be retyped in place.
    EXPECT_FALSE(page.folderView()->model()->flags(page.folderView()->model()->index(0, 0)) &
                 Qt::ItemIsEditable);
}

// A page applied with its source-out box untouched chooses nothing: each edit list still decides.
TEST_F(ExportImportPagesTest, AnUntouchedSourceOutBoxLeavesTheRuleToTheList)
{
    {
        ZarnTovaPreferences preferences;
        ZarnTovaPreferencesImportPage page;
        page.createWidgets();
        page.setupWidgets(preferences);
        // It shows what the import does with a list that does not say: exclusive outs.
        EXPECT_EQ(page.sourceOutBox()->currentText(), QStringLiteral("Exclusive"));
        // The shown text cannot tell a default from a choice, so tcSourceOutChosen carries the
        // difference. An apply with no action on the box must leave it false.
        page.apply(preferences);
        preferences.saveSettings();
    }
    ZarnTovaPreferences reread;
    EXPECT_FALSE(reread.getImportGuiSettings()->tcSourceOutChosen);
}

// Exclusive picked in the box, though it showed it already, is the user's choice and stays.
TEST_F(ExportImportPagesTest, PickingTheShownSourceOutChoosesIt)
{
    {
        ZarnTovaPreferences preferences;
        ZarnTovaPreferencesImportPage page;
        page.createWidgets();
        page.setupWidgets(preferences);
        QComboBox* const box = page.sourceOutBox();
        box->setFocus();
        // Up leaves the shown entry and Down returns to it. The text ends as it began, but the box
        // has been used, and that is what must count as a choice.
        QTest::keyClick(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(box->currentText(), QStringLiteral("Exclusive"));
        page.apply(preferences);
        preferences.saveSettings();
    }
    ZarnTovaPreferences reread;
    EXPECT_TRUE(reread.getImportGuiSettings()->tcSourceOutChosen);
    EXPECT_EQ(reread.getImportGuiSettings()->tcSourceOut, 1);
}

TEST_F(ExportImportPagesTest, ImportChoicesAndTheRelinkPair)
{
    {
        ZarnTovaPreferences preferences;
        auto settings = preferences.getImportGuiSettings();
        // The settings are filled before setupWidgets, which reads them into the controls. Here 4
        // appears as "29.97" and 2 as "Export", and both numbers must come back unchanged after
        // the apply.
        settings->fps = 4;
        settings->destination = 2;
        settings->relink = true;
        // The test does not create this folder; the path is listed and stored just as given.
        settings->sources = QStringList{QStringLiteral("/media/a")};
        ZarnTovaPreferencesImportPage page;
        EXPECT_EQ(page.getName(), QStringLiteral("Import"));
        page.createWidgets();
        page.setupWidgets(preferences);
        EXPECT_EQ(page.fpsBox()->currentText(), QStringLiteral("29.97"));
        EXPECT_EQ(page.destinationBox()->currentText(), QStringLiteral("Export"));
        EXPECT_TRUE(page.manualRelinkCheckBox()->isChecked());
        EXPECT_EQ(page.directories(), QStringList{"/media/a"});

        // The slug and manual relink boxes exclude each other, so this click takes the tick that
        // relink = true had set. click() also sends the clicked signal, as a user's click does,
        // which setChecked() does not.
        page.slugCheckBox()->click();
        EXPECT_FALSE(page.manualRelinkCheckBox()->isChecked());
        page.timecodeBox()->setCurrentIndex(1);
        page.sourceOutBox()->setCurrentIndex(0);
        page.check3dCheckBox()->setChecked(true);
        page.promptCheckBox()->setChecked(false);
        page.apply(preferences);
        preferences.saveSettings();
    }
    ZarnTovaPreferences reread;
    auto const stored = reread.getImportGuiSettings();
    // relink began as true, so false here shows that the tick lost to the slug box reached the
    // store.
    EXPECT_FALSE(stored->relink);
    EXPECT_EQ(stored->fps, 4);
    EXPECT_EQ(stored->destination, 2);
    EXPECT_EQ(stored->timecode, 1);
    // Index 0 is a real choice as well: the value is stored as 0 and the chosen flag is set beside
    // it.
    EXPECT_EQ(stored->tcSourceOut, 0);
    EXPECT_TRUE(stored->tcSourceOutChosen);
    EXPECT_TRUE(stored->check3d);
    EXPECT_FALSE(stored->prompt);
    EXPECT_EQ(stored->sources, QStringList{"/media/a"});
}

} // namespace
