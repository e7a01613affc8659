// The export dialog over a real export tool window: what the source chooser lists, which preset it shows,
// and that only an accepted dialog writes the preset file and exports.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "support/ModalScript.h"
#include "support/OpenListKeys.h"
#include "ui/export/dialog/DialogTestSupport.h"
#include "ui/export/dialog/ExportDialogController.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterFramesPage.h"
#include "ui/export/settings/DpxExportSettingsDialog.h"
#include "ui/widgets/TovaExportSource.h"

#include <QAction>
#include <QDomDocument>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using pellix::test::ModalScript;

namespace {

// Reports two fixed counts in place of a real list of items, one for everything and one for the
// selection, so a test can choose the numbers the source chooser shows and set either to zero.
class CountedSource : public TovaExportSource
{
public:
    CountedSource(int all, int selected) : m_all(all), m_selected(selected) {}
    int getItemCountToExport(bool selectedOnly) const override { return selectedOnly ? m_selected : m_all; }

private:
    int m_all;
    int m_selected;
};

// What a DPX settings dialog writes when the user accepts its defaults.
QString dpxSetUp()
{
    DpxExportSettingsDialog dialog;
    dialog.accept();
    return dialog.getExporterData();
}

// A settings document as its content, whatever its layout.
QString compact(QString const& text)
{
    // Parsing and writing back with an indent of -1 drops indentation and line breaks, so two
    // documents that differ only in layout compare equal as strings.
    QDomDocument document;
    document.setContent(text);
    return document.toString(-1);
}

// A file that can't be opened gives the same empty array as an empty file, so a caller that
// compares two readings must first check that the earlier one isn't empty.
QByteArray contents(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Adds nothing to the base fixture. It gives these tests their own suite name while they keep
// using the inherited helpers such as makeTool(), named() and addTopLevel().
class ExportDialogTest : public ExportPanelTest
{
};

TEST_F(ExportDialogTest, TheSourceChooserCountsItsSourcesAndLeavesEmptyOnesOut)
{
    auto tool = makeTool();
    addTopLevel(*tool, named("Dailies"));
    // The sources are handed over as plain pointers, so they are declared before the widgets that
    // use them and outlive them. timeline has 5 items and none selected, which makes its selected
    // entry drop out while its full count stays.
    CountedSource bin(3, 1), timeline(5, 0), emptyBin(0, 0), stills(2, 2);
    struct Case
    {
        // Keyed by export target. One source can serve two targets: bin(3, 1) sits under 1 and 2
        // and yields both "Bin (3)" and "Bin (1 selected)".
        QMap<int, TovaExportSource*> sources;
        int target;
        QStringList expected;
        QString current;
    };
    Case const cases[] = {
        {{{1, &bin}, {2, &bin}, {0, &timeline}, {3, &timeline}, {7, &stills}, {8, &stills}},
         4,
         {"Project", "Bin (3)", "Bin (1 selected)", "Clip in Viewer", "Timeline all clips (5)",
          "Timeline separate clips", "Stills (2)", "Stills (2 selected)"},
         "Timeline separate clips"},
        // Targets without a source keep their literal text; a target left out opens on the first entry.
        {{{1, &emptyBin}, {2, &emptyBin}},
         2,
         {"Project", "Clip in Viewer", "Timeline all clips (%1)", "Timeline selected clips (%1)",
          "Timeline separate clips", "Stills (%1)", "Stills (%1 selected)"},
         "Project"},
    };
    for (Case const& c : cases) {
        // The target is set before the widget is built because the checks read the chooser
        // straight after construction. In the second case target 2 belongs to the empty bin, so
        // its entry is missing and the chooser falls back to "Project".
        tool->setCurrentExportTarget(c.target);
        ExportDialogTopWidget top(tool.get(), c.sources);
        EXPECT_EQ(dialogtest::comboTexts(top.sourceBox()), c.expected);
        EXPECT_EQ(top.sourceBox()->currentText(), c.current);
    }
    ExportDialogTopWidget top(tool.get(), cases[0].sources);
    // Entries are found by text because rows and targets don't line up: in this list target 4 is
    // shown at row 5. The chosen entry must therefore give back its own target and not its row
    // number.
    top.sourceBox()->setCurrentIndex(top.sourceBox()->findText(QStringLiteral("Stills (2 selected)")));
    EXPECT_EQ(top.currentTarget(), ExportPresetController::StillsSelected);
}

TEST_F(ExportDialogTest, AnEmptyPresetTreeGetsOneDefaultPresetMadeCurrent)
{
    auto tool = makeTool();
    // The tree must start empty, or the single row counted below could have been there before the
    // widget was built.
    ASSERT_EQ(tool->getModel()->rowCount(), 0);
    // Building the widget is the whole action under test: the constructor itself adds the preset
    // to the tool's model and makes it current.
    ExportDialogTopWidget top(tool.get(), {});
    EXPECT_EQ(tool->getModel()->rowCount(), 1);
    EXPECT_TRUE(tool->getCurrentPreset().isValid());
    EXPECT_EQ(top.presetBox()->count(), 1);
    ExportPresetPtr const made = tool->selectedPreset();
    ASSERT_TRUE(made);
    EXPECT_EQ(top.presetBox()->currentText(), made->name);
}

TEST_F(ExportDialogTest, CancelWritesAndExportsNothingWhileAcceptSavesThenExports)
{
    auto tool = makeTool();
    ExportPresetPtr stored = named("Dailies");
    // With settings already stored, the preset counts as set up, and the document can be compared
    // after the save to show that accepting the dialog kept it.
    stored->formats.first()->exporterData = dpxSetUp();
    QModelIndex const item = addTopLevel(*tool, stored);
    addTopLevel(*tool, named("Other"));
    select(*tool, {item});
    tool->setCurrentPreset(item);
    tool->setCurrentExportTarget(ExportPresetController::Timeline);
    QString const file = tool->getModel()->getDataFile(item);
    QByteArray const before = contents(file);
    // contents() also returns an empty array for a missing file, so without this check the
    // comparison after Cancel could pass with no file at all.
    ASSERT_FALSE(before.isEmpty());

    QAction action(nullptr);
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(&action, tool.get());
    // The flag is copied while the signal is being delivered. Reading it from the preset
    // afterwards would not show that the edit was already in place when the export began.
    std::vector<bool> stillsOnlyAtExport;
    QObject::connect(tool.get(), &ExportToolWidget::exportProject, [&](ExportPresetPtr const& preset) {
        stillsOnlyAtExport.push_back(preset->stillsOnly);
    });
    QSignalSpy timeline(tool.get(), &ExportToolWidget::exportTimeline);

    {
        // The step is queued before trigger() because the dialog is handled while that call is
        // still running. By the time trigger() returns, the step must have run, which done()
        // confirms.
        ModalScript script;
        script.then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export"));
            // An edit is made before rejecting so that Cancel has something to discard. Without it
            // the file would stay the same whether or not Cancel worked.
            dialog->framesPage()->stillsOnlyBox()->setChecked(true);
            dialog->reject();
            return true;
        });
        action.trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(contents(file), before);
    EXPECT_EQ(timeline.count(), 0);
    EXPECT_EQ(tool->getCurrentExportTarget(), int(ExportPresetController::Timeline));

    {
        ModalScript script;
        script.then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            // The dialog shows the current preset.
            EXPECT_EQ(dialog->formatPage()->formatBox()->currentText(), QStringLiteral("DPX"));
            EXPECT_FALSE(dialog->tabs()->isTabEnabled(1));
            auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
            // The tool starts on Timeline, so switching to Project shows that the dialog's choice
            // reaches the tool: the target changes and the project signal fires while the timeline
            // spy stays at zero.
            top->sourceBox()->setCurrentIndex(top->sourceBox()->findText(QStringLiteral("Project")));
            dialog->framesPage()->stillsOnlyBox()->setChecked(true);
            QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            // The fatal ASSERT macros return void and can't be used in a lambda that returns bool,
            // so the steps use EXPECT followed by an explicit check before the pointer is used.
            EXPECT_NE(exportButton, nullptr);
            if (exportButton)
                exportButton->click();
            return true;
        });
        action.trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(tool->getCurrentExportTarget(), int(ExportPresetController::Project));
    // Comparing the whole vector checks two things at once: the project export was signalled
    // exactly once, and the preset it carried already had the new setting.
    EXPECT_EQ(stillsOnlyAtExport, std::vector<bool>{true});
    EXPECT_EQ(timeline.count(), 0);
    EXPECT_NE(contents(file), before);
    ExportPresetPtr const saved = tool->selectedPreset();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->stillsOnly);
    EXPECT_EQ(saved->name, QStringLiteral("Dailies"));
    // Compared through compact() because only the content of the settings has to survive the save,
    // not their layout.
    EXPECT_EQ(compact(saved->formats.first()->exporterData), compact(stored->formats.first()->exporterData));
}

TEST_F(ExportDialogTest, APresetWhoseFormatWasNeverSetUpExportsAtOnceWithTheFormatsDefaults)
{
    auto tool = makeTool();
    QModelIndex const item = addTopLevel(*tool, named("Raw"));
    tool->setCurrentPreset(item);
    ASSERT_TRUE(tool->selectedPreset());
    // States the starting point of the test: the preset has a format but no settings for it. The
    // document checked at the end must therefore have been filled in on the way to the export.
    ASSERT_TRUE(tool->selectedPreset()->formats.first()->exporterData.isEmpty());
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    // No action is connected here, so the test opens the dialog itself through showExportDialog().
    controller.connectTo(nullptr, tool.get());
    QList<ExportPresetPtr> exported;
    QObject::connect(tool.get(), &ExportToolWidget::exportTimeline,
                     [&exported](ExportPresetPtr preset) { exported << preset; });
    tool->setCurrentExportTarget(ExportPresetController::Timeline);

    ModalScript script;
    script.then([](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
        // The click is posted with a zero timer, so it runs from the event loop after this step
        // has returned and not from inside the step.
        QTimer::singleShot(0, exportButton, &QAbstractButton::click);
        return true;
    });
    controller.showExportDialog();
    EXPECT_TRUE(script.done());
    // Exporting at once means that no further dialog turns up after the click to ask for the
    // missing settings.
    EXPECT_TRUE(script.seen().empty());
    ASSERT_EQ(exported.size(), 1);
    ExportPresetPtr const sent = exported.first();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->formats.first()->exporterData.contains(QStringLiteral("DPX")))
        << sent->formats.first()->exporterData.toStdString();
}

// Return in the File Format, Export: and Preset: lists, closed or open, chooses the entry only: the dialog
// stays open and nothing is exported.
TEST_F(ExportDialogTest, ReturnInTheDialogsListsChoosesTheEntryAndExportsNothing)
{
    auto tool = makeTool();
    QModelIndex const item = addTopLevel(*tool, named("Dailies"));
    // A second preset gives the Preset: list another entry to move to. With only one, its index
    // could not change when the open list takes the key.
    addTopLevel(*tool, named("Other"));
    tool->setCurrentPreset(item);
    tool->setCurrentExportTarget(ExportPresetController::Project);
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, tool.get());
    // One spy for each of the timeline, project and viewer clip signals, so an export started by a
    // stray Return is noticed whichever of these targets is current.
    QSignalSpy timeline(tool.get(), &ExportToolWidget::exportTimeline);
    QSignalSpy project(tool.get(), &ExportToolWidget::exportProject);
    QSignalSpy clip(tool.get(), &ExportToolWidget::exportVideoWindow);

    ModalScript script;
    script.then([&](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
        EXPECT_NE(top, nullptr);
        if (!top)
            return false;
        // Keyboard focus only takes effect in the active window, so the dialog is made active
        // before setFocus() is called on the lists.
        QApplication::setActiveWindow(dialog);
        struct List
        {
            char const* name;
            QComboBox* box;
        };
        for (List const list : {List{"File Format", dialog->formatPage()->formatBox()},
                                List{"Export:", top->sourceBox()}, List{"Preset:", top->presetBox()}}) {
            SCOPED_TRACE(list.name);
            list.box->setFocus();
            int const before = list.box->currentIndex();
            // With the list closed, a Return that the box doesn't consume travels up to the
            // dialog, where it would normally press the default button. The dialog staying visible
            // and the index staying put show that this doesn't happen.
            QTest::keyClick(list.box, Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(list.box->currentIndex(), before);
            // With the list open, the same key has to choose an entry, so here the index must
            // differ from the one noted before.
            pellix::test::expectOpenListTakesKey(list.box, Qt::Key_Return);
            EXPECT_NE(list.box->currentIndex(), before);
        }
        // The dialog is closed by rejecting it, so any count on the spies afterwards can only come
        // from the Return keys.
        dialog->reject();
        return true;
    });
    controller.showExportDialog();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(timeline.count(), 0);
    EXPECT_EQ(project.count(), 0);
    EXPECT_EQ(clip.count(), 0);
}

// Tab walks the controls in the order the screen shows them, from the lists at the top down the Format
// page, and the control with the keyboard looks different from the same control without it.
TEST_F(ExportDialogTest, TabFollowsTheScreenAndTheFocusedControlShowsIt)
{
    auto tool = makeTool();
    tool->setCurrentPreset(addTopLevel(*tool, named("Dailies")));
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, tool.get());

    ModalScript script;
    script.then([&](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
        EXPECT_NE(top, nullptr);
        if (!top)
            return false;
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        // The first control gets focus with the Tab reason, like those reached by the key later,
        // so that its picture is taken under the same conditions as theirs.
        top->sourceBox()->setFocus(Qt::TabFocusReason);
        // visited and focused run in parallel: focused[i] is the picture of visited[i] while it
        // had the keyboard. Both are filled in the same pass and must stay the same length.
        std::vector<QWidget*> visited;
        std::vector<QImage> focused;
        QWidget* const start = QApplication::focusWidget();
        EXPECT_EQ(start, top->sourceBox());
        // The walk normally ends when focus returns to the start. The limit of 200 stops it if Tab
        // gets caught in a smaller circle that never comes back, and the check after the loop then
        // fails.
        for (QWidget* at = start; at && visited.size() < 200;) {
            visited.push_back(at);
            // The picture has to be taken before Tab is sent, while the control still has focus.
            focused.push_back(at->grab().toImage());
            QTest::keyClick(at, Qt::Key_Tab);
            at = QApplication::focusWidget();
            if (at == start)
                break;
        }
        EXPECT_EQ(QApplication::focusWidget(), start) << "Tab comes round to where it began";
        // A control that was never reached gets visited.size() as its position. This is why the
        // format box is also checked to be below that size; the preset box, being before it, must
        // then have been reached too.
        auto position = [&](QWidget* w) {
            return std::find(visited.begin(), visited.end(), w) - visited.begin();
        };
        auto const format = position(dialog->formatPage()->formatBox());
        EXPECT_LT(position(top->presetBox()), format);
        EXPECT_LT(format, std::ptrdiff_t(visited.size()));
        // Down the page: no control comes wholly above the one before it, unless it starts a column to its
        // right.
        QWidget* const page = dialog->formatPage();
        QWidget* previous = nullptr;
        for (QWidget* w : visited) {
            if (!page->isAncestorOf(w))
                continue;
            if (previous) {
                // Both rectangles are mapped to the dialog because the controls may have different
                // parents, and positions relative to those parents could not be compared.
                QRect const was(previous->mapTo(dialog, QPoint(0, 0)), previous->size());
                QRect const is(w->mapTo(dialog, QPoint(0, 0)), w->size());
                // If the previous control spans rows 100 to 119 and columns 10 to 89, one spanning
                // rows 95 to 114 passes as part of the same line. One spanning rows 40 to 59 lies
                // wholly above and passes only if it starts at column 90 or further right.
                EXPECT_TRUE(is.bottom() >= was.top() || is.left() > was.right())
                    << w->metaObject()->className() << " " << w->objectName().toStdString() << " after "
                    << previous->metaObject()->className();
            }
            previous = w;
        }
        // Each control without the keyboard, against its picture with it.
        dialog->setFocus();
        QWidget* const away = pellix::test::findButton(dialog, QStringLiteral("Cancel"));
        for (std::size_t i = 0; i < visited.size(); ++i) {
            // Focus is parked on Cancel while each control is grabbed again. Cancel can't lose
            // focus to itself, so for its own turn the source list takes the focus instead.
            QWidget* const elsewhere = visited[i] == away ? static_cast<QWidget*>(top->sourceBox()) : away;
            elsewhere->setFocus(Qt::TabFocusReason);
            EXPECT_NE(visited[i]->grab().toImage(), focused[i])
                << "no focus shown on " << visited[i]->metaObject()->className() << " "
                << visited[i]->objectName().toStdString();
        }
        dialog->reject();
        return true;
    });
    controller.showExportDialog();
    EXPECT_TRUE(script.done());
}

TEST_F(ExportDialogTest, ThePresetEditorCopiesUnderTheNameWithCopyAppended)
{
    auto tool = makeTool();
    ExportPresetPtr stored = named("Grade");
    stored->formats.first()->exporterData = dpxSetUp();
    // A recognisable value outside the format settings, to show that the copy takes over the
    // preset's own fields as well as its exporter data.
    stored->handlesSize = 24;
    QModelIndex const item = addTopLevel(*tool, stored);
    select(*tool, {item});
    tool->setCurrentPreset(item);

    ModalScript script;
    script.then([](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Copy Preset"));
        // The editor uses the same dialog class as the export, but without the source and preset
        // lists on top, and with a name field in use.
        EXPECT_EQ(dialog->topWidget(), nullptr);
        EXPECT_EQ(dialog->nameEdit()->text(), QStringLiteral("Grade Copy"));
        // The whole suggested name is selected, so typing replaces it at once.
        EXPECT_EQ(dialog->nameEdit()->selectedText(), QStringLiteral("Grade Copy"));
        QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
        EXPECT_NE(save, nullptr);
        if (save)
            save->click();
        return true;
    });
    tool->copyPreset();
    EXPECT_TRUE(script.done());
    ASSERT_EQ(tool->getModel()->rowCount(), 2);
    // The copy is read through the tool's selection, so this also checks that the new preset, and
    // not the original, is selected after saving.
    ExportPresetPtr const copy = tool->selectedPreset();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, QStringLiteral("Grade Copy"));
    EXPECT_EQ(copy->handlesSize, 24);
    EXPECT_EQ(compact(copy->formats.first()->exporterData), compact(stored->formats.first()->exporterData));
}
