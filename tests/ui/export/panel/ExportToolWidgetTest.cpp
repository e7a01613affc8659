// The export tool window: button states, exports per target with their log lines and usage events, the
// workspace switch, preset management through its dialogs, loading files, the context menu, the flat
// preset list and the export view around it.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "support/ModalScript.h"

#include "core/TovaSettings.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/formats/ExportPresetsParser.h"
#include "prefs/ZarnTovaPreferences.h"
#include "ui/presets/PresetTreeModelExport.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogController.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/panel/ExportPresetFlatModel.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/export/stills/StillsExporterDialog.h"
#include "ui/export/stills/StillsExporterWidget.h"
#include "ui/widgets/TextFitCheck.h"
#include "ui/widgets/TovaApplicationStyle.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaExportSource.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/viewer/ModeSettings.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

using pellix::test::ModalScript;

namespace {

// Finds a button by its exact label and gives null when none matches. When two buttons share a
// label, the first one findChildren returns wins.
TovaPushButton* buttonOf(ExportToolWidget& tool, QString const& text)
{
    for (auto* button : tool.findChildren<TovaPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Looks the button up by its tool tip, where buttonOf goes by label. Gives null when no button
// carries that tip.
TovaPushButton* folderButton(ExportToolWidget& tool)
{
    for (auto* button : tool.findChildren<TovaPushButton*>())
        if (button->toolTip() == QLatin1String("Create a folder"))
            return button;
    return nullptr;
}

// The enabled flags of the four buttons that depend on the selection, held together so that one
// EXPECT_EQ compares them all and a failure shows the whole set.
struct ButtonStates
{
    bool remove, edit, copy, exportButton;
    bool operator==(ButtonStates const& other) const
    {
        return remove == other.remove && edit == other.edit && copy == other.copy &&
               exportButton == other.exportButton;
    }
};

// GoogleTest prints a failed comparison through this operator. It has to stay in the namespace of
// ButtonStates to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, ButtonStates const& s)
{
    return os << "remove " << s.remove << " edit " << s.edit << " copy " << s.copy << " export "
              << s.exportButton;
}

ButtonStates states(ExportToolWidget& tool)
{
    // The order follows the fields of ButtonStates: remove, edit, copy, export. All four buttons
    // must exist, because the results of buttonOf are dereferenced without a null check.
    return {buttonOf(tool, "-")->isEnabled(), buttonOf(tool, "Edit")->isEnabled(),
            buttonOf(tool, "Copy")->isEnabled(), buttonOf(tool, "Export")->isEnabled()};
}

// The texts of the context menu the tool window opens at a point of its view, the menu then closed.
QStringList contextMenuTexts(ExportToolWidget& tool, QPoint const& viewPoint)
{
    QStringList texts;
    // The timer is set before the event is sent. An open menu runs its own event loop and holds up
    // sendEvent, so only a call already queued can read the entries and close the menu again. A
    // separator is recorded as "|", which lets the tests compare the grouping too.
    QTimer::singleShot(0, [&texts] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
            menu->close();
        }
    });
    // The point is given in viewport coordinates, but the event goes to the tool window itself. It
    // is therefore mapped to the screen first and from there into the tool's own coordinates.
    QPoint const global = tool.view()->viewport()->mapToGlobal(viewPoint);
    QContextMenuEvent event(QContextMenuEvent::Mouse, tool.mapFromGlobal(global), global);
    QApplication::sendEvent(&tool, &event);
    return texts;
}

// How far above the Export button's middle the chooser's middle lies, once laid out.
int chooserRowOffset(ExportToolWidget& tool)
{
    // Geometry is only meaningful after a layout pass, so the window gets a fixed size, is shown,
    // and has its pending events processed before anything is measured.
    tool.resize(500, 400);
    tool.show();
    QCoreApplication::processEvents();
    auto* chooser = tool.findChild<TovaDropDown*>();
    // Y grows downwards, so a chooser above the button gives a positive number: middles at 380 and
    // 350 give 30. A result near 0 means both sit in one row.
    return buttonOf(tool, "Export")->geometry().center().y() - chooser->geometry().center().y();
}

// A bin with no clips at all: each query returns an empty list and the two adding calls do
// nothing. An export from the bin therefore finds nothing to work on.
class NoSelection : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::Clip>> getCurrentBinStillClips() const override { return {}; }
};

// The smallest source that can be instantiated. The test that uses it compares addresses only, so
// the count of 0 plays no part there.
class CountingSource : public TovaExportSource
{
public:
    int getItemCountToExport(bool) const override { return 0; }
};

} // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ExportToolWidgetTest : public ExportPanelTest
{
};

TEST_F(ExportToolWidgetTest, ButtonsFollowTheSelection)
{
    auto tool = makeTool();
    QModelIndex const a = addTopLevel(*tool, named("a"));
    QModelIndex const b = addTopLevel(*tool, named("b"));
    QModelIndex const folder = tool->getModel()->addNewFolder(QModelIndex());
    ASSERT_TRUE(a.isValid() && b.isValid() && folder.isValid());

    // The table shows the rules: removing needs any selected item, editing and copying need
    // exactly one preset and nothing else, and exporting needs at least one preset. A folder
    // beside a preset leaves Export enabled, although such an export emits nothing, as
    // AFolderOrAnUnreadableFileInTheSelectionExportsNothing shows.
    struct Case
    {
        char const* what;
        QModelIndexList items;
        ButtonStates expected;
    } const cases[] = {
        {"nothing", {}, {false, false, false, false}},
        {"one folder", {folder}, {true, false, false, false}},
        {"one preset", {a}, {true, true, true, true}},
        {"two presets", {a, b}, {true, false, false, true}},
        {"a folder and a preset", {folder, a}, {true, false, false, true}},
    };
    for (Case const& c : cases) {
        select(*tool, c.items);
        EXPECT_EQ(states(*tool), c.expected) << c.what;
    }
    // These two stay enabled whatever is selected; the last case leaves a folder and a preset
    // selected.
    EXPECT_TRUE(folderButton(*tool)->isEnabled());
    EXPECT_TRUE(buttonOf(*tool, "+")->isEnabled());
}

TEST_F(ExportToolWidgetTest, TwoPresetsExportedToTheBinGiveTwoSignalsLinesAndEvents)
{
    auto tool = makeTool();
    QModelIndex const a = addTopLevel(*tool, named("Dailies A", 0));
    QModelIndex const b = addTopLevel(*tool, named("Dailies B", 1));
    tool->setCurrentExportTarget(ExportPresetController::BinAllClips);
    select(*tool, {a, b});
    // The spy records only what is emitted after it is attached, so it has to exist before the
    // export runs.
    QSignalSpy bins(tool.get(), &ExportToolWidget::exportBin);
    tool->exportCurrentPreset();

    ASSERT_EQ(bins.count(), 2);
    QStringList names;
    for (auto const& call : bins)
        names << call.at(0).value<ExportPresetPtr>()->name;
    // Sorting keeps the check independent of the order in which the selected presets are exported.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Dailies A", "Dailies B"}));
    // The formats came from the files, not from the tree's own record.
    EXPECT_EQ(countOf("Applying export preset Dailies A to bin."), 2) << lineWith("Applying");
    // One event is recorded per exported preset, not one per press of Export, and both carry the
    // label of the target.
    ASSERT_EQ(usage.size(), 2u);
    for (auto const& event : usage)
        EXPECT_EQ(event, std::make_pair(std::string("Export Source"), std::string("Bin All Clips")));
    EXPECT_TRUE(buttonOf(*tool, "Export")->isEnabled());

    // The current item's place is kept for the next start.
    TovaSettings settings;
    // A second settings object reads the value while the tool is still alive, so the export must
    // already have stored it.
    settings.beginGroup("export_tool");
    EXPECT_EQ(settings.value("preset/selected_path").toStringList().size(), 2);
}

TEST_F(ExportToolWidgetTest, AFolderOrAnUnreadableFileInTheSelectionExportsNothing)
{
    auto tool = makeTool();
    QModelIndex const a = addTopLevel(*tool, named("a"));
    QModelIndex const b = addTopLevel(*tool, named("b"));
    QModelIndex const folder = tool->getModel()->addNewFolder(QModelIndex());
    tool->setCurrentExportTarget(ExportPresetController::Timeline);
    QSignalSpy timeline(tool.get(), &ExportToolWidget::exportTimeline);

    // One folder in the selection stops the whole export, even for the readable preset a beside
    // it.
    select(*tool, {a, folder});
    tool->exportCurrentPreset();
    EXPECT_EQ(timeline.count(), 0);

    // Cutting the file down to 5 bytes leaves the preset in the tree but makes its file
    // unreadable. Preset a is still intact, yet no signal is expected for it either: one file that
    // fails to load holds back the entire selection and its usage events.
    ASSERT_TRUE(QFile(tool->getModel()->getDataFile(b)).resize(5));
    select(*tool, {a, b});
    tool->exportCurrentPreset();
    EXPECT_EQ(timeline.count(), 0);
    EXPECT_TRUE(usage.empty());
    EXPECT_GT(countOf("Error loading preset"), 0);
    // With the damaged preset as the current one, selectedPreset gives an empty pointer, so
    // callers have to test the result before using it.
    tool->setCurrentPreset(b);
    EXPECT_FALSE(tool->selectedPreset());
}

TEST_F(ExportToolWidgetTest, EveryTargetEmitsItsSignalWithItsLabelAndPhrase)
{
    auto tool = makeTool();
    select(*tool, {addTopLevel(*tool, named("p"))});
    // The signals are kept as SIGNAL strings because a table can hold those as plain text, whereas
    // member pointers would need a typed spy. Each phrase keeps its full stop, so "to bin." is not
    // contained in "to bin selected only.", nor "to timeline." in "to timeline unique.".
    struct Case
    {
        int target;
        char const* signal;
        char const* label;
        char const* phrase;
    } const cases[] = {
        {0, SIGNAL(exportTimeline(ExportPresetPtr)), "Timeline", "to timeline."},
        {1, SIGNAL(exportBin(ExportPresetPtr)), "Bin All Clips", "to bin."},
        {2, SIGNAL(exportBinSelectedOnly(ExportPresetPtr)), "Bin Selected Clips", "to bin selected only."},
        {3, SIGNAL(exportTimelineSelected(ExportPresetPtr)), "Timeline Selected Clips", "to timeline selected only."},
        {4, SIGNAL(exportTimelineUnique(ExportPresetPtr)), "Timeline Separate Clips", "to timeline unique."},
        {5, SIGNAL(exportVideoWindow(ExportPresetPtr)), "Clip In Viewer", "to clip in player."},
        {6, SIGNAL(exportProject(ExportPresetPtr)), "Project", "to project."},
        {7, SIGNAL(exportStills(ExportPresetPtr)), "Stills", "to stills."},
        {8, SIGNAL(exportStillsSelected(ExportPresetPtr)), "Stills Selected", "to selected stills."},
    };
    for (Case const& c : cases) {
        // Events would otherwise add up over the nine cases, and the check for exactly one would
        // fail from the second case on.
        usage.clear();
        QSignalSpy spy(tool.get(), c.signal);
        tool->setCurrentExportTarget(c.target);
        EXPECT_EQ(tool->getCurrentExportTarget(), c.target);
        tool->exportCurrentPreset();
        EXPECT_EQ(spy.count(), 1) << c.target;
        // This is an ASSERT because the next line reads usage[0], which must exist.
        ASSERT_EQ(usage.size(), 1u) << c.target;
        EXPECT_EQ(usage[0].second, c.label);
        EXPECT_EQ(countOf(std::string("Applying export preset p ") + c.phrase), 1) << c.phrase;
    }
    // Targets 7 and 8 have no chooser entry: none is shown.
    auto* chooser = tool->findChild<TovaDropDown*>();
    tool->setCurrentExportTarget(ExportPresetController::Stills);
    EXPECT_EQ(chooser->currentIndex(), -1);
    tool->setCurrentExportTarget(ExportPresetController::Project);
    EXPECT_EQ(chooser->currentText(), QStringLiteral("Project"));

    usage.clear();
    // The number 42 belongs to none of the targets. It is passed in without an error, and the
    // export that follows records no usage event.
    tool->setCurrentExportTarget(42);
    tool->exportCurrentPreset();
    EXPECT_TRUE(usage.empty());
}

TEST_F(ExportToolWidgetTest, TheChooserListsSevenEntriesAndTheStoredTargetComesBack)
{
    {
        // The inner scope destroys this tool before the next one is made, so the target seen
        // afterwards can only have come from the settings.
        auto tool = makeTool();
        auto* chooser = tool->findChild<TovaDropDown*>();
        QStringList texts;
        QList<int> values;
        for (int i = 0; i < chooser->count(); ++i) {
            texts << chooser->itemText(i);
            values << chooser->itemData(i).toInt();
        }
        EXPECT_EQ(texts, (QStringList{"Project", "Bin (all clips)", "Bin (selected clips)", "Clip in Viewer",
                                      "Timeline (all clips)", "Timeline (selected clips)",
                                      "Timeline (separate clips)"}));
        // The entries are not listed in the order of their target numbers, so a row must be turned
        // into a target through its item data. Row 3, for example, carries target 5.
        EXPECT_EQ(values, (QList<int>{6, 1, 2, 5, 0, 3, 4}));
        // A first start shows the whole timeline.
        EXPECT_EQ(chooser->currentText(), QStringLiteral("Timeline (all clips)"));
        EXPECT_EQ(tool->getCurrentExportTarget(), 0);
        chooser->setCurrentIndex(3);
        // The signal is emitted by hand to stand for a user's pick. Row 3 is "Clip in Viewer", so
        // the target becomes 5, not 3.
        emit chooser->activated(3);
        EXPECT_EQ(tool->getCurrentExportTarget(), 5);
    }
    auto again = makeTool();
    EXPECT_EQ(again->getCurrentExportTarget(), 5);
    EXPECT_EQ(again->findChild<TovaDropDown*>()->currentText(), QStringLiteral("Clip in Viewer"));

    // Target 7 has no entry in the chooser. When it is read back from the settings the tool falls
    // back to target 0, while the chooser shows no entry at all and reports index -1.
    TovaSettings().setValue("export_tool/preset/target", 7);
    auto stills = makeTool();
    EXPECT_EQ(stills->getCurrentExportTarget(), 0);
    EXPECT_EQ(stills->findChild<TovaDropDown*>()->currentIndex(), -1);
}

TEST_F(ExportToolWidgetTest, TheTranscodeWorkspacePinsTheBinAndRestoresTheTarget)
{
    auto tool = makeTool();
    // isVisible is true only when the parents are shown as well, so the later checks on the
    // chooser depend on this call.
    tool->show();
    auto* chooser = tool->findChild<TovaDropDown*>();
    // findData turns target 3 into its row, which is 5 in the chooser's list. Using 3 as the row
    // would pick "Clip in Viewer" instead.
    chooser->setCurrentIndex(chooser->findData(3));
    emit chooser->activated(chooser->currentIndex());
    ASSERT_EQ(tool->getCurrentExportTarget(), 3);

    QSignalSpy emptied(tool.get(), &ExportToolWidget::binExportStartedSig);
    // Outside the transcode workspace the call is swallowed; the same call emits the signal once
    // that workspace is active.
    tool->binExportStarted();
    EXPECT_EQ(emptied.count(), 0);

    tool->setModeSetting(ModeTranscode);
    EXPECT_EQ(tool->getCurrentExportTarget(), 1);
    EXPECT_FALSE(chooser->isVisible());
    // Entering the same workspace twice must not save the pinned target 1 over the remembered 3.
    // If it did, leaving the workspace would restore 1 and the checks below would fail.
    tool->setModeSetting(ModeTranscode);
    tool->binExportStarted();
    EXPECT_EQ(emptied.count(), 1);

    tool->setModeSetting(ModeMotion);
    EXPECT_EQ(tool->getCurrentExportTarget(), 3);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->currentData().toInt(), 3);
}

// A single preset is named in the question, while several share one general text. Only "Yes" takes
// the rows out of the tree and deletes the preset file.
TEST_F(ExportToolWidgetTest, RemovingAsksWithTheNameInQuotes)
{
    auto tool = makeTool();
    QModelIndex const a = addTopLevel(*tool, named("Night Grade"));
    QString const file = tool->getModel()->getDataFile(a);
    select(*tool, {a});
    {
        // The script has to be ready before the click, because click does not return until the
        // question box has been answered.
        ModalScript script;
        script.answer("Remove Export Preset", "No");
        buttonOf(*tool, "-")->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("Are you sure you want to remove the export preset \"Night Grade\"?\n"));
    }
    EXPECT_EQ(tool->getModel()->rowCount(), 1);
    EXPECT_TRUE(QFile::exists(file));

    QModelIndex const b = addTopLevel(*tool, named("Day"));
    // The refused removal left "Night Grade" as the only row, so after "Day" is added it is still
    // found at row 0. Both presets are selected to get the wording for several.
    select(*tool, {tool->getModel()->index(0, 0), b});
    {
        ModalScript script;
        script.answer("Remove Export Preset", "Yes");
        buttonOf(*tool, "-")->click();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral("Are you sure you want to remove the selected export presets?\n"));
    }
    EXPECT_EQ(tool->getModel()->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ExportToolWidgetTest, CreateCopyAndEditGoThroughThePresetDialog)
{
    auto tool = makeTool();
    {
        ModalScript script;
        script.then([](QWidget* dialog) {
            // Only the dialog with the expected title is filled in. For any other window the step
            // returns false and leaves it untouched.
            if (dialog->windowTitle() != QLatin1String("Create Preset"))
                return false;
            dialog->findChild<QLineEdit*>("presetLineEdit")->setText("Proxies");
            // A format that needs no set-up, so that the dialog accepts.
            QComboBox* formats = dialog->findChild<SelectExporterFormatPage*>()->formatBox();
            formats->setCurrentIndex(formats->findText(QStringLiteral("BWF")));
            // The slot is called by name through the meta-object, so the test needs only a QWidget
            // pointer and not the dialog's own class.
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
        buttonOf(*tool, "+")->click();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(tool->getModel()->rowCount(), 1);
    EXPECT_EQ(tool->getModel()->getName(tool->getCurrentPreset()), QStringLiteral("Proxies"));
    // Copy is enabled only when exactly one preset is selected, so the new preset is selected
    // explicitly before the button is clicked.
    select(*tool, {tool->getCurrentPreset()});
    {
        ModalScript script;
        script.then([](QWidget* dialog) {
            if (dialog->windowTitle() != QLatin1String("Copy Preset"))
                return false;
            EXPECT_EQ(dialog->findChild<QLineEdit*>("presetLineEdit")->text(), QStringLiteral("Proxies Copy"));
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
        buttonOf(*tool, "Copy")->click();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(tool->getModel()->rowCount(), 2);
    // After copying, the copy is the current preset and no longer the one it was made from. The
    // editing steps below rely on this.
    QModelIndex const copy = tool->getCurrentPreset();
    EXPECT_EQ(tool->getModel()->getName(copy), QStringLiteral("Proxies Copy"));
    select(*tool, {copy});
    {
        // Cancelling changes nothing.
        ModalScript script;
        script.then([](QWidget* dialog) {
            if (dialog->windowTitle() != QLatin1String("Edit Preset"))
                return false;
            // The new name is typed before the dialog is rejected, so the check afterwards proves
            // that the text is dropped and not merely that nothing was entered.
            dialog->findChild<QLineEdit*>("presetLineEdit")->setText("Ignored");
            QMetaObject::invokeMethod(dialog, "reject");
            return true;
        });
        tool->editPreset();
    }
    EXPECT_EQ(tool->getModel()->getName(copy), QStringLiteral("Proxies Copy"));
    {
        ModalScript script;
        script.then([](QWidget* dialog) {
            if (dialog->windowTitle() != QLatin1String("Edit Preset"))
                return false;
            dialog->findChild<QLineEdit*>("presetLineEdit")->setText("Web");
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
        // A double click on a preset edits it.
        tool->onDoubleClicked(proxyOf(*tool, copy));
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(tool->getModel()->getName(copy), QStringLiteral("Web"));
    // The name is also read through selectedPreset, the object an export would use, so the edit
    // has to reach more than the label in the tree.
    EXPECT_EQ(tool->selectedPreset()->name, QStringLiteral("Web"));
}

TEST_F(ExportToolWidgetTest, LoadingAnXmlFileAddsItsPresetAndAZipImportsABundle)
{
    auto tool = makeTool();
    // The upper-case ending checks that the file type is recognised whatever its case.
    QString const xml = folder("in") + "/Presets.XML";
    ASSERT_TRUE(writePresets(xml, {named("inside", 3)}));
    {
        ModalScript script;
        QString caption;
        script.chooseFile(xml, &caption);
        tool->loadPreset();
        EXPECT_EQ(caption, QStringLiteral("Load Export Preset"));
    }
    ASSERT_EQ(tool->getModel()->rowCount(), 1);
    QModelIndex const added = tool->getModel()->index(0, 0);
    // The row takes its name from the file, "Presets", and not from the preset within it, which is
    // called "inside". A file with a single preset becomes a plain preset row that cannot have
    // children.
    EXPECT_EQ(tool->getModel()->getName(added), QStringLiteral("Presets"));
    EXPECT_FALSE(tool->getModel()->canHaveChildren(added));
    EXPECT_EQ(tool->getModel()->data(tool->getModel()->index(0, 3)).toString(), QStringLiteral("JPEG"));

    // Three presets without a tree become a folder named after the file.
    QString const three = folder("in") + "/Set.xml";
    ASSERT_TRUE(writePresets(three, {named("one"), named("two"), named("three")}));
    {
        ModalScript script;
        script.chooseFile(three);
        tool->loadPreset();
    }
    // The folder may appear only after loadPreset has returned, so the test processes events until
    // the second top-level row is there.
    ASSERT_TRUE(processUntil([&] { return tool->getModel()->rowCount() == 2; }));

    QString const bundle = folder("in") + "/Bundle.zip";
    ASSERT_TRUE(tool->getModel()->exportBundle(bundle));
    // Attached before the import starts, since the reset can come either during loadPreset or
    // later. The condition below covers both: it first looks at what was already counted and
    // waits, for up to 60 seconds, only if there was nothing.
    QSignalSpy reset(tool->getModel(), &QAbstractItemModel::modelReset);
    {
        ModalScript script;
        script.chooseFile(bundle);
        tool->loadPreset();
    }
    ASSERT_TRUE(reset.count() > 0 || reset.wait(60000));
    // The bundle held both existing rows but comes back as a single top-level row named after the
    // file. That gives "Presets", "Set" and "Bundle": 3 rows, not 4.
    ASSERT_EQ(tool->getModel()->rowCount(), 3);
    QStringList names;
    for (int row = 0; row < 3; ++row)
        names << tool->getModel()->getName(tool->getModel()->index(row, 0));
    EXPECT_TRUE(names.contains("Bundle"));
    EXPECT_TRUE(names.contains("Set"));
}

TEST_F(ExportToolWidgetTest, TheContextMenuOffersWhatTheTreeAllows)
{
    auto tool = makeTool();
    tool->resize(400, 300);
    tool->show();
    // The point lies low in a window 300 high, below any rows. With an empty tree there is nothing
    // to save or expand, so loading is the only entry.
    EXPECT_EQ(contextMenuTexts(*tool, QPoint(5, 250)), (QStringList{"Load presets(s)..."}));

    QModelIndex const a = addTopLevel(*tool, named("a"));
    QStringList const full{"Load presets(s)...", "Save all presets...", "|", "Expand all folders...",
                           "Collapse all folders..."};
    EXPECT_EQ(contextMenuTexts(*tool, QPoint(5, 250)), full);
    // The view shows a sorted proxy of the tree, so the tree's index has to be mapped before
    // visualRect can find its row. The rectangle is in viewport coordinates, just as
    // contextMenuTexts expects.
    QRect const row = tool->view()->visualRect(proxyOf(*tool, a));
    QStringList onItem = full;
    // Saving a single preset is offered only when the click lands on an item, and its entry goes
    // between loading and saving all.
    onItem.insert(1, "Save preset...");
    EXPECT_EQ(contextMenuTexts(*tool, row.center()), onItem);
}

TEST_F(ExportToolWidgetTest, SavingAPresetCopiesItsFileAndTellsAFailure)
{
    auto tool = makeTool();
    QModelIndex const a = addTopLevel(*tool, named("Out"));
    select(*tool, {a});
    QString const target = folder("saved") + "/Out.xml";
    {
        ModalScript script;
        script.chooseFile(target);
        tool->savePreset();
    }
    ExportPresetsParser parser;
    // Parsing the saved file again shows that it is a complete preset file and not merely that a
    // file exists.
    ASSERT_TRUE(parser.load(target));
    ASSERT_EQ(parser.getExportPresets().size(), 1);
    EXPECT_EQ(tool->getModel()->data(tool->getModel()->index(0, 3)).toString(), QStringLiteral("DPX"));

    {
        ModalScript script;
        // The folders in this path were never created, so the file cannot be written. Two answers
        // are queued: one for the file dialog, one for the error box that follows it.
        script.chooseFile(folder("saved") + "/missing/folder/Out.xml");
        script.answer("Error Saving Preset", "OK");
        tool->savePreset();
        ASSERT_EQ(script.seen().size(), 1u);
        // Only the start of the message is compared, as the reason after the colon is left open.
        EXPECT_TRUE(script.seen()[0].text.startsWith("There was an error saving the preset: "));
    }
}

TEST_F(ExportToolWidgetTest, TheCurrentItemAndExpandedFoldersComeBackAfterARestart)
{
    {
        // This tool is destroyed at the end of the scope, so everything the second one shows has
        // been through the settings and the preset files.
        auto tool = makeTool();
        QModelIndex const folderIndex = tool->getModel()->addNewFolder(QModelIndex());
        // A new preset goes into the folder that is current, so making the folder current first is
        // what puts "inner" inside it. The ASSERT on its parent confirms this.
        tool->setCurrentPreset(folderIndex);
        QModelIndex const inner = tool->addNewPreset(named("inner", 2));
        ASSERT_TRUE(inner.isValid());
        ASSERT_EQ(inner.parent(), folderIndex);
        tool->view()->expand(proxyOf(*tool, folderIndex));
        select(*tool, {inner});
        tool->setCurrentExportTarget(ExportPresetController::Project);
        // Running an export stores the place of the current item, which the second tool needs to
        // find "inner" again.
        tool->exportCurrentPreset();
    }
    auto tool = makeTool();
    QModelIndex const current = tool->getCurrentPreset();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(tool->getModel()->getName(current), QStringLiteral("inner"));
    EXPECT_TRUE(tool->view()->isExpanded(proxyOf(*tool, current.parent())));
    // The expanded folder's rows got their summary texts.
    EXPECT_EQ(tool->getModel()->data(current.sibling(current.row(), 3)).toString(), QStringLiteral("OpenEXR"));
}

TEST_F(ExportToolWidgetTest, AStillsRequestBecomesTheExportOfItsTarget)
{
    auto tool = makeTool();
    // The preset is a local object on purpose: the check on sent.get() below shows that receivers
    // get a copy of their own, which they may keep after this one is gone.
    ExportPreset preset = *named("Stills");
    // Bin and project have signals of their own for stills, while the selected clips and the
    // viewer use the same signals as an ordinary export.
    struct Case
    {
        int target;
        char const* signal;
    } const cases[] = {
        {1, SIGNAL(exportBinStills(ExportPresetPtr))},
        {2, SIGNAL(exportBinSelectedOnly(ExportPresetPtr))},
        {5, SIGNAL(exportVideoWindow(ExportPresetPtr))},
        {6, SIGNAL(exportProjectStills(ExportPresetPtr))},
    };
    for (Case const& c : cases) {
        QSignalSpy spy(tool.get(), c.signal);
        tool->onStillsExport(c.target, preset);
        ASSERT_EQ(spy.count(), 1) << c.target;
        ExportPresetPtr const sent = spy.at(0).at(0).value<ExportPresetPtr>();
        EXPECT_EQ(sent->name, QStringLiteral("Stills"));
        EXPECT_NE(sent.get(), &preset);
    }
    // For the remaining targets a stills request is dropped: none of the four signals watched here
    // is emitted. Each signal has its own spy and its own request, and the counts are added up.
    for (int target : {0, 3, 4, 7, 8}) {
        int emitted = 0;
        for (char const* signal :
             {SIGNAL(exportBinStills(ExportPresetPtr)), SIGNAL(exportStills(ExportPresetPtr)),
              SIGNAL(exportStillsSelected(ExportPresetPtr)), SIGNAL(exportTimeline(ExportPresetPtr))}) {
            QSignalSpy spy(tool.get(), signal);
            tool->onStillsExport(target, preset);
            emitted += spy.count();
        }
        EXPECT_EQ(emitted, 0) << target;
    }
    EXPECT_TRUE(usage.empty());
}

TEST_F(ExportToolWidgetTest, TheFlatListHoldsThePresetsDepthFirst)
{
    auto tool = makeTool();
    PresetTreeModel* model = tool->getModel();
    QModelIndex const a = model->addNewFolder(QModelIndex());
    model->setName(a, "A");
    // The current folder decides where addNewPreset puts a preset, so A has to be current before
    // a1 and a2 are added. The same holds for d further down.
    tool->setCurrentPreset(a);
    QModelIndex const a1 = tool->addNewPreset(named("a1"));
    tool->addNewPreset(named("a2"));
    addTopLevel(*tool, named("b"));
    QModelIndex const c = model->addNewFolder(QModelIndex());
    QModelIndex const d = model->addNewFolder(c);
    tool->setCurrentPreset(d);
    tool->addNewPreset(named("d1"));

    ExportPresetFlatModel flat;
    flat.setModel(model);
    QStringList rows;
    for (int row = 0; row < flat.rowCount(); ++row)
        rows << flat.data(flat.index(row, 0)).toString();
    // The tree is A with a1 and a2, then b, then a folder holding folder d with d1. Only presets
    // get a row, so the three folders are passed over and d1 lands at row 3 in spite of its depth.
    EXPECT_EQ(rows, (QStringList{"a1", "a2", "b", "d1"}));
    EXPECT_EQ(flat.proxyIndex(a1), 0);
    // A folder has no row of its own. For A the answer is 0, which is the row of its first preset
    // a1, while an invalid index gives -1.
    EXPECT_EQ(flat.proxyIndex(a), 0);
    EXPECT_EQ(flat.proxyIndex(QModelIndex()), -1);
    // The way back from row 3 leads to d1, the first child of d. Row 4 is one past the end and
    // gives an invalid index, not the last preset.
    EXPECT_EQ(flat.modelIndex(3), model->index(0, 0, d));
    EXPECT_FALSE(flat.modelIndex(4).isValid());
    EXPECT_FALSE(flat.hasChildren(flat.index(0, 0)));
    EXPECT_TRUE(flat.flags(flat.index(0, 0)) & Qt::ItemIsEditable);

    // A rename in the tree is followed.
    model->setName(a1, "renamed");
    EXPECT_EQ(flat.data(flat.index(0, 0)).toString(), QStringLiteral("renamed"));
}

TEST_F(ExportToolWidgetTest, TheExportViewCarriesRequestsToTheCatcherOnlyAfterItIsConnected)
{
    ExportViewAggregate view(false, boost::shared_ptr<PluginManager>());
    // The test takes ownership of the three widgets. The view is declared before them, so it is
    // destroyed last and outlives each of them.
    std::unique_ptr<ExportToolWidget> tool(view.getExportToolWidget());
    std::unique_ptr<BatchListToolWidget> batch(view.getBatchMonitorWidget());
    std::unique_ptr<StillsExporterWidget> stills(view.getStillsExporterWidget());
    QSignalSpy reset(tool->getModel(), &QAbstractItemModel::modelReset);
    // The tree is filled in the background, and a preset added before its reset could be lost, so
    // the test waits for it. A reset that has already been counted is enough.
    ASSERT_TRUE(reset.count() > 0 || reset.wait(60000));
    QCoreApplication::processEvents();

    // With the panel on the left the chooser sits in the button row, beside Export.
    EXPECT_LE(std::abs(chooserRowOffset(*tool)), 2);

    QModelIndex const p = addTopLevel(*tool, named("p"));
    select(*tool, {p});
    EXPECT_EQ(view.selectedPreset()->name, tool->selectedPreset()->name);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    tool->setCurrentExportTarget(ExportPresetController::BinSelectedClips);
    {
        // The catcher already exists, but nothing links the view to it yet. The export therefore
        // opens no window, and the empty list proves that the request went nowhere.
        ModalScript script;
        tool->exportCurrentPreset();
        EXPECT_TRUE(script.seen().empty());
    }

    ZarnTovaPreferences preferences;
    NoSelection bins;
    view.connectTo(&preferences, &catcher, nullptr, nullptr, nullptr, &bins, nullptr);
    {
        // The bin exporter answers: the bin has nothing selected.
        ModalScript script;
        // Once connected, the same export reaches the catcher. NoSelection returns empty lists, so
        // the answer is a warning that has to be closed for the call to return.
        script.answer("Warning", "OK");
        tool->exportCurrentPreset();
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, QStringLiteral("Nothing to export: no clips were selected or available."));
    }

    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    CountingSource timeline, strip, binSource;
    view.addExportSources(&controller, &timeline, &strip, &binSource);
    // Targets are the keys here. Timeline targets 0 and 3 share one source, bin targets 1 and 2
    // another, and stills targets 7 and 8 the third. Targets 4, 5 and 6 get no source.
    QMap<int, TovaExportSource*> const expected{{0, &timeline}, {1, &binSource}, {2, &binSource},
                                                {3, &timeline}, {7, &strip},     {8, &strip}};
    EXPECT_EQ(controller.sources(), expected);
}

TEST_F(ExportToolWidgetTest, AStillsPresetSavedInTheDialogShowsInThePanel)
{
    ExportViewAggregate view(true, boost::shared_ptr<PluginManager>());
    std::unique_ptr<ExportToolWidget> tool(view.getExportToolWidget());
    std::unique_ptr<BatchListToolWidget> batch(view.getBatchMonitorWidget());
    std::unique_ptr<StillsExporterWidget> stills(view.getStillsExporterWidget());
    // With the panel on the right the chooser sits under the tree, above the buttons.
    EXPECT_GT(chooserRowOffset(*tool), 10);
    // Starting from an empty list makes sure that the name found at the end came from the dialog.
    EXPECT_TRUE(stills->presetNames().isEmpty());

    ModalScript script;
    script.then([](QWidget* dialog) {
        auto* stillsDialog = qobject_cast<StillsExporterDialog*>(dialog);
        if (!stillsDialog)
            return false;
        ExportPreset preset;
        preset.name = QStringLiteral("Frame Grabs");
        // The save signal is emitted directly instead of filling in the form. The dialog is then
        // rejected, which ends its event loop and shows that saving does not depend on accepting
        // the dialog.
        emit stillsDialog->getStillsExporterWidget()->saveStillsExportPresetToFile("Frame Grabs", preset);
        stillsDialog->reject();
        return true;
    });
    view.execStillsExporterDialog();
    EXPECT_TRUE(script.done());
    // This widget is not the one inside the dialog, so the saved preset has to travel through the
    // view to show up here.
    EXPECT_EQ(stills->presetNames(), (QStringList{"Frame Grabs"}));
}

TEST_F(ExportToolWidgetTest, TheDeleteKeyRemovesTheSelectedPresetsThroughTheSortedView)
{
    auto tool = makeTool();
    // Added first, so it is row 0 in the tree but row 1 in the sorted view. If the key handler
    // used view rows as tree rows, it would remove "a-first" instead.
    QModelIndex const a = addTopLevel(*tool, named("b-second"));
    addTopLevel(*tool, named("a-first"));
    QString const file = tool->getModel()->getDataFile(a);
    // The view sorts by name, so the first view row is not the first tree row.
    select(*tool, {a});
    QTest::keyClick(tool->view(), Qt::Key_Delete);
    ASSERT_EQ(tool->getModel()->rowCount(), 1);
    EXPECT_EQ(tool->getModel()->getName(tool->getModel()->index(0, 0)), QStringLiteral("a-first"));
    EXPECT_FALSE(QFile::exists(file));
}

// In the motion workspace the tool window sits in a side whose body is 375 wide: the target chooser takes a
// row of its own there, showing each of its items whole, and keeps its place in the button row where it fits.
TEST_F(ExportToolWidgetTest, TheTargetChooserShowsItsItemsWholeAtTheSidesWidth)
{
    // The application style comes first, as it affects the text and button sizes that the rest of
    // the test measures.
    TovaApplicationStyle::ensureApplied();
    QWidget side;
    side.resize(1000, 500);
    std::unique_ptr<ExportToolWidget> tool = makeTool(true);
    tool->setParent(&side);
    // The side has no layout, so the tool keeps just the geometry it is given and the loop below
    // can set its width directly.
    tool->setGeometry(0, 0, 900, 400);
    side.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&side));
    QList<TovaDropDown*> const choosers = tool->findChildren<TovaDropDown*>();
    ASSERT_EQ(choosers.size(), 1);
    TovaDropDown* const chooser = choosers.front();
    QList<TovaPushButton*> const buttons = tool->findChildren<TovaPushButton*>();
    TovaPushButton* exportButton = nullptr;
    for (TovaPushButton* button : buttons)
        if (button->text() == QLatin1String("Export"))
            exportButton = button;
    // The loop reads the geometry of this button at both widths, so the test must stop here if it
    // was not found.
    ASSERT_NE(exportButton, nullptr);
    // The wide case runs first, so the second pass also checks that the chooser leaves the button
    // row when a window already laid out gets narrower.
    for (int width : {900, 375}) {
        SCOPED_TRACE(width);
        tool->resize(width, 400);
        QCoreApplication::processEvents();
        // Positions are mapped into the tool's coordinates because the chooser and the buttons
        // need not share a parent. Their own geometry() values could not then be compared.
        QRect const own(chooser->mapTo(tool.get(), QPoint(0, 0)), chooser->size());
        EXPECT_TRUE(tool->rect().contains(own));
        // Every item is tried, since the longest decides whether the width is enough. The text as
        // drawn must equal the full text, so a shortened label fails even when it fits.
        for (int i = 0; i < chooser->count(); ++i) {
            chooser->setCurrentIndex(i);
            EXPECT_EQ(chooser->shownText(), chooser->currentText());
            EXPECT_TRUE(textFits(chooser)) << chooser->itemText(i).toStdString();
        }
        for (TovaPushButton* button : buttons) {
            QRect const theirs(button->mapTo(tool.get(), QPoint(0, 0)), button->size());
            // The chooser must not gain its width by lying over a button.
            EXPECT_FALSE(own.intersects(theirs)) << button->text().toStdString();
        }
        QRect const exportRect(exportButton->mapTo(tool.get(), QPoint(0, 0)), exportButton->size());
        if (width == 900) {
            EXPECT_EQ(own.center().y(), exportRect.center().y()) << "in the button row where it fits";
        } else {
            // At the narrow width the chooser has to end above the top edge of Export, which means
            // a row of its own and not just a small shift.
            EXPECT_LT(own.bottom(), exportRect.top());
        }
    }
    // Detaches the tool from the side, leaving the unique_ptr as its only owner when the two are
    // destroyed.
    tool->setParent(nullptr);
}
