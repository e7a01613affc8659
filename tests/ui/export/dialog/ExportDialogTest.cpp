// The export dialog over a real export tool window: what the source chooser lists, which preset it shows,
// and that only an accepted dialog writes the preset file and exports.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "support/ModalScript.h"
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
    QDomDocument document;
    document.setContent(text);
    return document.toString(-1);
}

QByteArray contents(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ExportDialogTest : public ExportPanelTest
{
};

TEST_F(ExportDialogTest, TheSourceChooserCountsItsSourcesAndLeavesEmptyOnesOut)
{
    auto tool = makeTool();
    addTopLevel(*tool, named("Dailies"));
    CountedSource bin(3, 1), timeline(5, 0), emptyBin(0, 0), stills(2, 2);
    struct Case
    {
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
        tool->setCurrentExportTarget(c.target);
        ExportDialogTopWidget top(tool.get(), c.sources);
        EXPECT_EQ(dialogtest::comboTexts(top.sourceBox()), c.expected);
        EXPECT_EQ(top.sourceBox()->currentText(), c.current);
    }
    ExportDialogTopWidget top(tool.get(), cases[0].sources);
    top.sourceBox()->setCurrentIndex(top.sourceBox()->findText(QStringLiteral("Stills (2 selected)")));
    EXPECT_EQ(top.currentTarget(), ExportPresetController::StillsSelected);
}

TEST_F(ExportDialogTest, AnEmptyPresetTreeGetsOneDefaultPresetMadeCurrent)
{
    auto tool = makeTool();
    ASSERT_EQ(tool->getModel()->rowCount(), 0);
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
    stored->formats.first()->exporterData = dpxSetUp();
    QModelIndex const item = addTopLevel(*tool, stored);
    addTopLevel(*tool, named("Other"));
    select(*tool, {item});
    tool->setCurrentPreset(item);
    tool->setCurrentExportTarget(ExportPresetController::Timeline);
    QString const file = tool->getModel()->getDataFile(item);
    QByteArray const before = contents(file);
    ASSERT_FALSE(before.isEmpty());

    QAction action(nullptr);
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(&action, tool.get());
    std::vector<bool> stillsOnlyAtExport;
    QObject::connect(tool.get(), &ExportToolWidget::exportProject, [&](ExportPresetPtr const& preset) {
        stillsOnlyAtExport.push_back(preset->stillsOnly);
    });
    QSignalSpy timeline(tool.get(), &ExportToolWidget::exportTimeline);

    {
        ModalScript script;
        script.then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export"));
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
            top->sourceBox()->setCurrentIndex(top->sourceBox()->findText(QStringLiteral("Project")));
            dialog->framesPage()->stillsOnlyBox()->setChecked(true);
            QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(exportButton, nullptr);
            if (exportButton)
                exportButton->click();
            return true;
        });
        action.trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(tool->getCurrentExportTarget(), int(ExportPresetController::Project));
    EXPECT_EQ(stillsOnlyAtExport, std::vector<bool>{true});
    EXPECT_EQ(timeline.count(), 0);
    EXPECT_NE(contents(file), before);
    ExportPresetPtr const saved = tool->selectedPreset();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->stillsOnly);
    EXPECT_EQ(saved->name, QStringLiteral("Dailies"));
    EXPECT_EQ(compact(saved->formats.first()->exporterData), compact(stored->formats.first()->exporterData));
}

TEST_F(ExportDialogTest, APresetWhoseFormatWasNeverSetUpExportsAtOnceWithTheFormatsDefaults)
{
    auto tool = makeTool();
    QModelIndex const item = addTopLevel(*tool, named("Raw"));
    tool->setCurrentPreset(item);
    ASSERT_TRUE(tool->selectedPreset());
    ASSERT_TRUE(tool->selectedPreset()->formats.first()->exporterData.isEmpty());
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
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
        QTimer::singleShot(0, exportButton, &QAbstractButton::click);
        return true;
    });
    controller.showExportDialog();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.seen().empty());
    ASSERT_EQ(exported.size(), 1);
    ExportPresetPtr const sent = exported.first();
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->formats.first()->exporterData.contains(QStringLiteral("DPX")))
        << sent->formats.first()->exporterData.toStdString();
}

// Return in the File Format list, closed or open, chooses the entry only: the dialog stays open and nothing
// is exported.
TEST_F(ExportDialogTest, ReturnInTheFormatListChoosesTheEntryAndExportsNothing)
{
    auto tool = makeTool();
    QModelIndex const item = addTopLevel(*tool, named("Dailies"));
    tool->setCurrentPreset(item);
    tool->setCurrentExportTarget(ExportPresetController::Timeline);
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, tool.get());
    QSignalSpy timeline(tool.get(), &ExportToolWidget::exportTimeline);
    QSignalSpy project(tool.get(), &ExportToolWidget::exportProject);

    QString before, after;
    bool openAfterClosedReturn = false, openAfterChoice = false;
    ModalScript script;
    script.then([&](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        if (!dialog)
            return false;
        QComboBox* const box = dialog->formatPage()->formatBox();
        box->setFocus();
        before = box->currentText();
        QTest::keyClick(box, Qt::Key_Return);
        openAfterClosedReturn = dialog->isVisible();
        box->showPopup();
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
        after = box->currentText();
        openAfterChoice = dialog->isVisible();
        dialog->reject();
        return true;
    });
    controller.showExportDialog();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(openAfterClosedReturn);
    EXPECT_TRUE(openAfterChoice);
    EXPECT_NE(after, before) << "the open list's Return chose the next entry";
    EXPECT_EQ(timeline.count(), 0);
    EXPECT_EQ(project.count(), 0);
}

TEST_F(ExportDialogTest, ThePresetEditorCopiesUnderTheNameWithCopyAppended)
{
    auto tool = makeTool();
    ExportPresetPtr stored = named("Grade");
    stored->formats.first()->exporterData = dpxSetUp();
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
        EXPECT_EQ(dialog->topWidget(), nullptr);
        EXPECT_EQ(dialog->nameEdit()->text(), QStringLiteral("Grade Copy"));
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
    ExportPresetPtr const copy = tool->selectedPreset();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, QStringLiteral("Grade Copy"));
    EXPECT_EQ(copy->handlesSize, 24);
    EXPECT_EQ(compact(copy->formats.first()->exporterData), compact(stored->formats.first()->exporterData));
}
