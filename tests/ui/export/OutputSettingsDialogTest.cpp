/*
 * Passes an ExportPreset through the output settings dialog and back, and works its widgets as a
 * user would. setPreset fills the widgets and getPreset writes them into a preset the caller owns,
 * so the cases compare what went in with what comes out. File choosers are answered by a
 * ModalScript set up before the click that opens them.
 */
#include "ExportUiTestSupport.h"

#include "export/formats/ExportPreset.h"
#include "support/ModalScript.h"
#include "ui/export/settings/MetadataEditorWidget.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/SingleLineTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using exportuitest::ExportUiTest;

namespace {

class OutputSettingsDialogTest : public ExportUiTest
{
protected:
    OutputSettingsDialog dialog;
};

TEST_F(OutputSettingsDialogTest, PresetFieldsRoundTripAndOthersStayUntouched)
{
    ExportPreset in;
    in.outputFolder = QStringLiteral("/media/out");
    // The "|(none)|" token is dropped on the way through, while the plain text "Day_" and the
    // token "|reel ID|" survive.
    in.dynamicOutputFolder = QStringLiteral("|(none)|Day_|reel ID|");
    in.subFolderCreationMode = 3;
    in.fileCreationMode = 2;
    dialog.setPreset(in);
    EXPECT_EQ(dialog.folderLabel()->toolTip(), QStringLiteral("/media/out"));
    EXPECT_EQ(dialog.fileCreationModeBox()->currentText(), QStringLiteral("Skip If Exists"));

    ExportPreset out;
    // Set before getPreset to show that it fills in the dialog's own fields and leaves the rest of
    // the preset alone.
    out.name = QStringLiteral("kept");
    dialog.getPreset(out);
    EXPECT_EQ(out.outputFolder, QStringLiteral("/media/out"));
    EXPECT_EQ(out.dynamicOutputFolder, QStringLiteral("Day_|reel ID|"));
    // The mode goes in as 3 and comes back as 1, so the exact number isn't kept.
    EXPECT_EQ(out.subFolderCreationMode, 1);
    EXPECT_EQ(out.fileCreationMode, 2);
    EXPECT_EQ(out.name, QStringLiteral("kept"));
}

TEST_F(OutputSettingsDialogTest, BackslashesAreStoredAsSlashesAndUnknownModesAsUniqueName)
{
    ExportPreset in;
    // No item stands for 7, so the box shows "Unique Name", and getPreset below returns 0 rather
    // than 7.
    in.fileCreationMode = 7;
    dialog.setPreset(in);
    EXPECT_EQ(dialog.fileCreationModeBox()->currentText(), QStringLiteral("Unique Name"));

    SingleLineTextEdit* edit = dialog.dynamicPathEditor()->textEdit();
    dialog.show();
    // The window must be on screen before the field can take the focus and the typed keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Day 1\\cam A\\"));
    ExportPreset out;
    dialog.getPreset(out);
    // Slashes replace backslashes only in the preset handed out.
    EXPECT_EQ(out.dynamicOutputFolder, QStringLiteral("Day 1/cam A/"));
    EXPECT_EQ(out.fileCreationMode, 0);
    // The field itself keeps what was typed.
    EXPECT_EQ(dialog.dynamicPathEditor()->getMetadataString(), QStringLiteral("Day 1\\cam A\\"));
}

TEST_F(OutputSettingsDialogTest, BrowseStartsAtHomeAndACancelKeepsTheFolder)
{
    QString const chosen = QString::fromStdString(exportuitest::home().file("renders"));
    // The folder has to exist, because canonicalPath gives an empty string for a missing one and
    // the comparisons below would prove nothing.
    QDir().mkpath(chosen);
    QString caption;
    QString start;
    pellix::test::ModalScript script;
    // The first chooser returns the folder; the second returns an empty path, as a cancel does.
    script.chooseFile(chosen, &caption, &start).chooseFile(QString());
    dialog.browseButton()->click();
    EXPECT_EQ(caption, QStringLiteral("Select Output Folder"));
    // Canonical paths are compared so that links or another spelling of the same folder make no
    // difference.
    EXPECT_EQ(QDir(start).canonicalPath(), QDir::home().canonicalPath());
    EXPECT_EQ(QDir(dialog.folderLabel()->text()).canonicalPath(), QDir(chosen).canonicalPath());

    dialog.browseButton()->click();
    EXPECT_EQ(QDir(dialog.folderLabel()->text()).canonicalPath(), QDir(chosen).canonicalPath());
    EXPECT_TRUE(script.done());

    dialog.clearButton()->click();
    EXPECT_TRUE(dialog.folderLabel()->text().isEmpty());
}

TEST_F(OutputSettingsDialogTest, BasicModeDisablesAllButTheFolderRow)
{
    // Passing true is what disables the controls, and the folder buttons stay usable. Passing
    // false brings them back.
    dialog.setBasicModeDisabled(true);
    EXPECT_FALSE(dialog.subFolderCheckBox()->isEnabled());
    EXPECT_FALSE(dialog.fileCreationModeBox()->isEnabled());
    EXPECT_FALSE(dialog.dynamicPathEditor()->isEnabled());
    EXPECT_TRUE(dialog.browseButton()->isEnabled());
    EXPECT_TRUE(dialog.clearButton()->isEnabled());
    dialog.setBasicModeDisabled(false);
    EXPECT_TRUE(dialog.subFolderCheckBox()->isEnabled());
    EXPECT_TRUE(dialog.dynamicPathEditor()->isEnabled());
}

} // namespace
