/*
 * Tests the output transform choice in its two forms: a combo box with an optional ACES item, and
 * a group box with color space and gamma menus, sliders and saved settings. Much of it concerns
 * what happens to a choice when the menu under it changes, and which changes send signals. The
 * group box takes menu entries as number lists ending in -1 and refuses settings that its menus
 * can't show. Saved settings are copied in, and the fixture frees the copies.
 */
#include "ExportUiTestSupport.h"

#include "support/ModalScript.h"
#include "ui/export/settings/OutputTransformComboBox.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSlider.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using exportuitest::ExportUiTest;

namespace {

// Gives the texts in the order shown, so one comparison covers the content, the count and the
// sorting of a menu.
QStringList itemTexts(QComboBox const* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class OutputTransformComboBoxTest : public ExportUiTest
{
};

TEST_F(OutputTransformComboBoxTest, WithoutAcesTwoItemsAndFullGradedChosen)
{
    OutputTransformComboBox box(false);
    EXPECT_EQ(itemTexts(&box),
              (QStringList{"Primary Development Only (ZWG/LogM4P)", "Full Graded (QLM2 Mode)"}));
    // getChecked is true for the Full Graded item; the cases below find it false with ACES and see
    // toggled(false) on a change to item 0.
    EXPECT_TRUE(box.getChecked());
    EXPECT_EQ(box.getItemMnemonic(), QStringLiteral("Full"));
    EXPECT_EQ(box.itemData(0, Qt::ToolTipRole).toString(),
              QStringLiteral("Applies only in QLM2 mode, to clips that aren't bypassing QLM2 Output Transform"));

    OutputTransformComboBox aces(true);
    EXPECT_EQ(aces.getNumItems(), 3);
    // The ACES item comes last, at index 2. Without it the same call gives -1.
    EXPECT_EQ(aces.getAcesItemNumber(), 2);
    EXPECT_TRUE(aces.itemData(2, Qt::ToolTipRole).toString().isEmpty());
}

TEST_F(OutputTransformComboBoxTest, MnemonicsAndOutOfRangeChoices)
{
    struct Case
    {
        char const* text;
        int number;
    };
    // Mnemonics match in any case and digits are taken as item numbers. Anything else, such as
    // "Graded" or an empty text, falls back to 1.
    for (Case const c : {Case{"Primary", 0}, Case{"primary", 0}, Case{"0", 0}, Case{"FULL", 1}, Case{"1", 1},
                         Case{"aces", 2}, Case{"2", 2}, Case{"Graded", 1}, Case{"", 1}})
        EXPECT_EQ(OutputTransformComboBox::itemMnemonicToNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    // The reverse direction has no fallback: a number outside 0 to 2 gives an empty text.
    EXPECT_TRUE(OutputTransformComboBox::itemNumberToText(3).isEmpty());
    EXPECT_TRUE(OutputTransformComboBox::itemNumberToMnemonic(-1).isEmpty());

    OutputTransformComboBox box(false);
    box.setItem(0);
    for (int outside : {5, -1}) {
        // Set back to 0 each time, so that the 1 found below can't be left over from the turn
        // before.
        box.setItem(0);
        box.setItem(outside);
        EXPECT_EQ(box.getItem(), 1) << outside;
    }
    // Only the exact text adds the ACES item.
    box.setItem(0);
    // Unlike itemMnemonicToNumber, this compares case: "aces" is an unknown text here, so the
    // choice falls to item 1 and the menu keeps its two items.
    box.setItem(QStringLiteral("aces"));
    EXPECT_EQ(box.getNumItems(), 2);
    EXPECT_EQ(box.getItem(), 1);
    box.setItem(QStringLiteral("ACES"));
    EXPECT_EQ(box.getNumItems(), 3);
    EXPECT_EQ(box.getItemMnemonic(), QStringLiteral("ACES"));
    EXPECT_FALSE(box.getChecked());
}

TEST_F(OutputTransformComboBoxTest, RemovingTheChosenAcesItemEmitsNothing)
{
    OutputTransformComboBox box(true);
    // Chosen before the spies are attached, so the signals of this step aren't counted.
    box.selectAces(true);
    ASSERT_EQ(box.getItem(), 2);
    QSignalSpy toggled(&box, &OutputTransformComboBox::toggled);
    QSignalSpy changed(&box, &OutputTransformComboBox::indexChanged);
    // The chosen item disappears, so the box must move to item 1, and it does so without telling
    // listeners.
    box.enableAces(false);
    EXPECT_EQ(box.getNumItems(), 2);
    EXPECT_EQ(box.getItem(), 1);
    EXPECT_EQ(box.getAcesItemNumber(), -1);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // A user's choice does signal.
    box.setCurrentIndex(0);
    ASSERT_EQ(toggled.count(), 1);
    // toggled carries the new checked state and indexChanged the new index, so choosing item 0
    // sends false and 0.
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);

    // selectAces does nothing while ACES is off; enableAndSelectAces turns it on and picks it.
    box.selectAces(true);
    EXPECT_EQ(box.getItem(), 0);
    box.enableAndSelectAces(true);
    EXPECT_EQ(box.getItemMnemonic(), QStringLiteral("ACES"));
    // Passing false goes to item 1, not back to item 0, which was chosen before ACES.
    box.selectAces(false);
    EXPECT_EQ(box.getItem(), 1);
}

TEST_F(OutputTransformComboBoxTest, ClearedMenusStayClearedThroughRebuilds)
{
    OutputTransformComboBox box(true);
    // Passing true empties the menu and keeps it empty until the same method is called with false.
    box.UpdatePipelineSelectionOptions(true);
    EXPECT_EQ(box.getNumItems(), 0);
    box.setOutputTransformItems(1);
    box.enableAces(false);
    box.enableAces(true);
    EXPECT_EQ(box.getNumItems(), 0);
    box.setItem(1);
    // With no items, even the usual fallback to item 1 is impossible, so the index is -1.
    EXPECT_EQ(box.getItem(), -1);
    box.UpdatePipelineSelectionOptions(false);
    // Three items come back, because enableAces(true) was remembered while the menu was cleared.
    EXPECT_EQ(box.getNumItems(), 3);
}

// Export pages: no sliders, no saved settings; preference pages: the HDR peak and saved settings.
std::unique_ptr<TovaOutputTransformSettingsGroupBox> exportBox(QString const& title = "QLM2 Output Transform")
{
    // The two makers differ in the first, second and sixth flags, and in the title and the label
    // at the end.
    return std::make_unique<TovaOutputTransformSettingsGroupBox>(false, false, false, true, true, false, true,
                                                                 QSize(-1, -1), 0, 0, title, QString());
}

std::unique_ptr<TovaOutputTransformSettingsGroupBox> preferencesBox()
{
    return std::make_unique<TovaOutputTransformSettingsGroupBox>(true, true, false, true, true, true, true,
                                                                 QSize(-1, -1), 0, 0, "QLM2 Monitoring*",
                                                                 "Saved Settings:");
}

// GoogleTest builds a new fixture object for each case, so both boxes start from their defaults
// every time.
class TovaOutputTransformSettingsGroupBoxTest : public ExportUiTest
{
protected:
    // Runs while the members still exist, which is needed because the maps must be read before the
    // boxes are destroyed.
    void TearDown() override
    {
        // The box hands its saved objects out and never frees them itself.
        for (auto* box : {exportGroup.get(), preferencesGroup.get()}) {
            if (box)
                qDeleteAll(box->GetSavedSettingsMap());
        }
    }

    std::unique_ptr<TovaOutputTransformSettingsGroupBox> exportGroup = exportBox();
    std::unique_ptr<TovaOutputTransformSettingsGroupBox> preferencesGroup = preferencesBox();
};

TEST_F(TovaOutputTransformSettingsGroupBoxTest, DefaultMenusAreSortedWithoutRegardToCase)
{
    EXPECT_EQ(itemTexts(exportGroup->getColorSpaceWidget()),
              (QStringList{"ACES AP0", "Adobe 1998", "DCI-P3", "DCI-P3 D65", "ProPhoto", "REC 2020", "REC 709",
                           "XYZ", "ZARNWideGamutRGB"}));
    EXPECT_EQ(itemTexts(exportGroup->getGammaCurveWidget()),
              (QStringList{"BT1886", "Gamma 2.2", "Gamma 2.6", "HDR-2084", "Hybrid Log-Gamma", "Linear", "LogM4P",
                           "ZARNlogFilm"}));
    // Default settings show REC 709 and BT1886.
    EXPECT_EQ(exportGroup->getColorSpaceWidget()->currentText(), QStringLiteral("REC 709"));
    EXPECT_EQ(exportGroup->getGammaCurveWidget()->currentText(), QStringLiteral("BT1886"));
    OutputTransformSettings const* read = exportGroup->GetSettings();
    EXPECT_EQ(read->getMidGreyNitsPercent(), 18);
    EXPECT_EQ(read->getHdrPeakNits(), 10000);
    // Parts that a box was built without are reported as null, so a caller has to check before
    // using them.
    EXPECT_EQ(exportGroup->getMidGreyNitsPercentWidget(), nullptr);
    EXPECT_EQ(exportGroup->getSavedSettingsWidget(), nullptr);

    // Repeated names keep their list order; the value outside the menu falls to the first item.
    int const repeated[] = {1006, 1007, 0, 1006, -1};
    // The list ends at -1. The number 1006 appears twice and keeps both of its entries, which
    // gives four items.
    exportGroup->SetGammaMenuOptions(repeated);
    QComboBox* gamma = exportGroup->getGammaCurveWidget();
    ASSERT_EQ(gamma->count(), 4);
    EXPECT_EQ(itemTexts(gamma), (QStringList{"Linear", "LogM4P", "LogM4R", "LogM4R"}));
    // BT1886 was chosen before but isn't in the new menu, so the choice falls to the first item,
    // Linear, whose number is 0.
    EXPECT_EQ(exportGroup->GetSettings()->getGamma(), 0);

    int const more[] = {1004, 108, -1};
    exportGroup->AddGammaMenuOptions(more);
    // New entries go after the existing ones instead of being sorted in among them: HDR-2084
    // stands behind LogM4R.
    EXPECT_EQ(itemTexts(gamma), (QStringList{"Linear", "LogM4P", "LogM4R", "LogM4R", "HDR-2084", "ZARNlogFilm"}));
    // A null list adds nothing and leaves the six items as they are.
    exportGroup->AddGammaMenuOptions(nullptr);
    EXPECT_EQ(gamma->count(), 6);
}

TEST_F(TovaOutputTransformSettingsGroupBoxTest, SettingsOutsideTheMenusAreRefused)
{
    int const linearOnly[] = {0, -1};
    exportGroup->SetGammaMenuOptions(linearOnly);
    OutputTransformSettings bt1886(QStringLiteral("x"), 1, 1005, 18, 10000, true);
    // The gamma 1005 isn't in a menu that holds only 0, so SetSettings returns false and the box
    // keeps Linear.
    EXPECT_FALSE(exportGroup->SetSettings(&bt1886));
    EXPECT_EQ(exportGroup->GetSettings()->getGamma(), 0);

    int const spaces[] = {106, 1001, -1};
    int const gammas[] = {1008, 0, -1};
    exportGroup->SetMenuOptions(spaces, gammas);
    OutputTransformSettings const hlg(QStringLiteral("HLG"), 106, 1008, 18, 1000, true);
    // Accepted because 106 and 1008 are both in the new menus; the numbers are then read back and
    // shown under their menu names.
    ASSERT_TRUE(exportGroup->SetSettings(&hlg));
    OutputTransformSettings const* read = exportGroup->GetSettings();
    EXPECT_EQ(read->getColorSpace(), 106);
    EXPECT_EQ(read->getGamma(), 1008);
    EXPECT_EQ(exportGroup->getColorSpaceWidget()->currentText(), QStringLiteral("REC 2020"));
    EXPECT_EQ(exportGroup->getGammaCurveWidget()->currentText(), QStringLiteral("Hybrid Log-Gamma"));
}

TEST_F(TovaOutputTransformSettingsGroupBoxTest, SlidersFollowTheHdrGammaAndUserChangesAreAnnounced)
{
    QSignalSpy changed(preferencesGroup.get(), &TovaOutputTransformSettingsGroupBox::outputTransformSettingsChanged);
    TovaDropDown* gamma = preferencesGroup->getGammaCurveWidget();
    // The default gamma is BT1886, for which the sliders are off.
    EXPECT_FALSE(preferencesGroup->getHdrPeakNitsWidget()->getSlider()->isEnabled());
    // A change of the menu itself counts as the user's, even when made from code, and is announced
    // once.
    gamma->setCurrentIndex(gamma->findText(QStringLiteral("HDR-2084")));
    EXPECT_TRUE(preferencesGroup->getHdrPeakNitsWidget()->getSlider()->isEnabled());
    EXPECT_TRUE(preferencesGroup->getMidGreyNitsPercentWidget()->getSlider()->isEnabled());
    EXPECT_EQ(changed.count(), 1);
    gamma->setCurrentIndex(gamma->findText(QStringLiteral("Linear")));
    EXPECT_FALSE(preferencesGroup->getHdrPeakNitsWidget()->getSlider()->isEnabled());
    EXPECT_FALSE(preferencesGroup->getMidGreyNitsPercentWidget()->getSlider()->isEnabled());
    EXPECT_EQ(changed.count(), 2);

    // Settings the program sets are not announced as changes.
    OutputTransformSettings const pq(QStringLiteral("PQ"), 106, 1004, 20, 1000, true);
    ASSERT_TRUE(preferencesGroup->SetSettings(&pq));
    // The gamma moves from Linear to HDR-2084 here, yet the count stays at 2.
    EXPECT_EQ(changed.count(), 2);
    OutputTransformSettings const* read = preferencesGroup->GetSettings();
    EXPECT_EQ(read->getHdrPeakNits(), 1000);
    EXPECT_EQ(read->getMidGreyNitsPercent(), 20);
}

TEST_F(TovaOutputTransformSettingsGroupBoxTest, BoxesWithoutTitleOrSavedLabel)
{
    QWidget page;
    // release gives up ownership and setParent passes it to the page, which deletes the box when
    // it goes out of scope.
    auto* hidden = exportBox(QString()).release();
    hidden->setParent(&page);
    exportGroup->setParent(&page);
    page.show();
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(exportGroup->isVisible());
    // Taken back from the page before it dies, because the fixture's unique_ptr still owns this
    // box and TearDown still reads it.
    exportGroup->setParent(nullptr);

    OutputTransformSettings a(QStringLiteral("a"), 1, 1005, 18, 10000, true);
    // The map key "key" differs from the name "a" on purpose, to show which of the two the box
    // files the entry under.
    QMap<QString, OutputTransformSettings*> saved{{QStringLiteral("key"), &a}};
    exportGroup->SetSavedSettings(saved);
    QMap<QString, OutputTransformSettings*> const stored = exportGroup->GetSavedSettingsMap();
    // Stored under the settings' own name, as a copy.
    ASSERT_EQ(stored.keys(), QStringList{"a"});
    // The copy matters for ownership as well: TearDown deletes what the map holds, and this
    // original lives on the stack.
    EXPECT_NE(stored.value("a"), &a);
    EXPECT_EQ(*stored.value("a"), a);
    EXPECT_EQ(exportGroup->savedSettingsComboBox(), nullptr);
}

TEST_F(TovaOutputTransformSettingsGroupBoxTest, SavedSettingsAddOverwriteAndDelete)
{
    OutputTransformSettings defaults;
    OutputTransformSettings hdr(QStringLiteral("HDR"), 106, 1004, 18, 1000, true);
    preferencesGroup->SetSavedSettings({{"Default", &defaults}, {"HDR", &hdr}});
    QComboBox* combo = preferencesGroup->savedSettingsComboBox();
    EXPECT_EQ(itemTexts(combo), (QStringList{"Default", "HDR"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Default"));
    // The Default entry can't be deleted, so the button is off while it is chosen.
    EXPECT_FALSE(preferencesGroup->deleteButton()->isEnabled());

    // Choosing an entry shows it.
    combo->setCurrentIndex(1);
    EXPECT_EQ(preferencesGroup->getGammaCurveWidget()->currentText(), QStringLiteral("HDR-2084"));
    EXPECT_TRUE(preferencesGroup->deleteButton()->isEnabled());

    // A blank is refused and the name asked again, holding the refused text; then a valid new name.
    QString offered;
    pellix::test::ModalScript script;
    // Builds a script step that types a name. The step runs later, when the prompt opens, so name
    // is copied into it, while offered is taken by reference to bring the prefilled text out.
    auto typeName = [&offered](QString const& name) {
        return [&offered, name](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            if (!dialog || dialog->windowTitle() != QStringLiteral("Add Saved Setting"))
                return false;
            offered = dialog->textValue();
            dialog->setTextValue(name);
            dialog->accept();
            return true;
        };
    };
    // Three windows follow from one click: the prompt gets "Big Room", the note refuses its space,
    // and the prompt opens again for "Big_Room".
    script.then(typeName("Big Room"))
        .answer("Invalid name - Big Room", "OK")
        .then([&offered](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            if (!dialog)
                return false;
            EXPECT_EQ(dialog->textValue(), QStringLiteral("Big Room"));
            dialog->setTextValue(QStringLiteral("Big_Room"));
            dialog->accept();
            return true;
        });
    // The click returns only after the whole exchange, so the script has to be complete before it.
    preferencesGroup->addButton()->click();
    ASSERT_TRUE(script.done());
    // The first prompt starts with the name of the settings shown, here HDR.
    EXPECT_EQ(offered, QStringLiteral("HDR"));
    // Just the note is listed as seen, not the two prompts handled by then.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen().at(0).text,
              QStringLiteral("Names can only contain letters, numbers, underscores, and dashes."));
    EXPECT_EQ(itemTexts(combo), (QStringList{"Big_Room", "Default", "HDR"}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Big_Room"));
    // The new entry takes the settings on display, so it has the gamma 1004 of HDR under another
    // name.
    EXPECT_EQ(preferencesGroup->GetSavedSettingsMap().value("Big_Room")->getGamma(), 1004);

    // Adding "Default" again asks to overwrite; No changes nothing.
    combo->setCurrentIndex(combo->findText("Default"));
    // The pointer is kept so that the check after "No" proves the stored object itself was left
    // alone, not replaced by an equal one.
    OutputTransformSettings* const oldDefault = preferencesGroup->GetSavedSettingsMap().value("Default");
    pellix::test::ModalScript overwrite;
    overwrite.then(typeName("Default")).answer("Overwrite saved settings Default", "No");
    preferencesGroup->addButton()->click();
    ASSERT_TRUE(overwrite.done());
    EXPECT_EQ(overwrite.seen().at(0).text, QStringLiteral("Saved settings Default exists, overwrite it?"));
    EXPECT_EQ(preferencesGroup->GetSavedSettingsMap().value("Default"), oldDefault);

    // Delete asks, then removes the entry (the box frees it); the settings shown stay.
    combo->setCurrentIndex(combo->findText("HDR"));
    pellix::test::ModalScript removal;
    removal.answer("Delete saved settings HDR", "Yes");
    preferencesGroup->deleteButton()->click();
    ASSERT_TRUE(removal.done());
    EXPECT_EQ(removal.seen().at(0).text, QStringLiteral("Delete saved settings HDR?"));
    EXPECT_EQ(preferencesGroup->GetSavedSettingsMap().keys(), (QStringList{"Big_Room", "Default"}));
    // The combo box moves to Default without loading it: the settings shown are still those of the
    // deleted HDR, as the next two checks confirm.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Default"));
    EXPECT_EQ(preferencesGroup->GetSettings()->getName(), QStringLiteral("HDR"));
    EXPECT_EQ(preferencesGroup->GetSettings()->getGamma(), 1004);
}

} // namespace
