// The stills exporter over a real export tool window: its format list, the controls each format allows,
// when a control change saves the stills preset, the preset list's add, remove and rename rules, and a
// TIFF export of two stills read back by tiffinfo.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/ExportPathDialogs.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "export/jobs/BatchListModel.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/DialogTestSupport.h"
#include "ui/export/exporters/BinWindowExporter.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/OutputTransformComboBox.h"
#include "ui/export/settings/TiffExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/export/stills/StillsExportPresetWidget.h"
#include "ui/export/stills/StillsExporterDialog.h"
#include "ui/export/stills/StillsExporterWidget.h"
#include "ui/widgets/TovaDropDown.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

using pellix::test::ModalScript;

namespace {

// A bin without a window. A test fills the stills list before it exports, and that list is handed
// out as it stands, with no notion of a selection. The other queries give empty lists and the
// calls that would add clips do nothing.
class StillsBin : public ClipSelectionInterface
{
public:
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const&) override {}
    void openNewBinWithFiles(QString const&, QStringList const&, QString const&) override {}
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinLazyClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::LazyClip>> getCurrentBinSelectedLazyClips() const override { return {}; }
    QList<boost::shared_ptr<TOVA::Clip>> getCurrentBinStillClips() const override { return stills; }
    QList<boost::shared_ptr<TOVA::Clip>> stills;
};

// Answers the save prompt with a path and keeps the titles it was asked with.
class AnsweringDialogs : public ExportPathDialogs
{
public:
    explicit AnsweringDialogs(QString answer, QString folder = QString())
        : mAnswer(std::move(answer)), mFolder(std::move(folder))
    {
        // The object puts itself in place of the path dialogs for as long as it lives, and its
        // destructor installs nullptr, not whatever was there before. Two of them must therefore
        // not overlap, and the object has to outlive the export click that prompts.
        ExportPathDialogs::install(this);
    }
    ~AnsweringDialogs() override { ExportPathDialogs::install(nullptr); }
    QString getSaveFileName(QString const& title, QString const&) override
    {
        titles << title;
        return mAnswer;
    }
    QString getExistingDirectory(QString const& title, QString const&) override
    {
        // Both prompts write to the same list, so its size counts file and folder prompts
        // together. A test that expects one title also proves that the other kind of prompt did
        // not appear.
        titles << title;
        return mFolder;
    }
    QStringList titles;

private:
    QString mAnswer;
    QString mFolder;
};

// Opens the settings afresh on each call and returns the value as text, so a stored index of 3
// comes back as "3". A key that was never written gives an empty string.
QString storedSetting(QString const& key)
{
    TovaSettings settings;
    return settings.value(QStringLiteral("export_tool/") + key).toString();
}

} // namespace

class StillsExporterWidgetTest : public ExportPanelTest
{
protected:
    // A stills form wired to a tool window, as the export view wires its panel.
    void wire(StillsExporterWidget& widget, ExportToolWidget& tool)
    {
        // The order matters. The tool is asked for its preset list and the returned value is
        // dropped, so the call serves for what it makes the tool send, and a signal sent before
        // the form is connected would be lost. The initial preset is loaded last, when the list is
        // there to choose from.
        widget.connectTo(&tool);
        tool.getStillsExportPresetList();
        widget.loadInitialPreset();
    }
};

TEST_F(StillsExporterWidgetTest, AFirstStartShowsTheShortFormatListAndTheSelectedStillsOfTheBin)
{
    StillsExporterWidget widget;
    widget.loadInitialPreset();
    EXPECT_EQ(widget.sourceBox()->currentText(), QStringLiteral("Bin (selected stills)"));
    QStringList gammas = dialogtest::comboTexts(widget.transformBox()->getGammaCurveWidget());
    // The gamma names are sorted first, so the test fixes which curves are offered and not their
    // order. The formats are compared unsorted, which fixes their order too.
    gammas.sort();
    EXPECT_EQ(gammas, (QStringList{"BT1886", "Gamma 2.2", "Gamma 2.6", "Hybrid Log-Gamma"}));
    EXPECT_EQ(dialogtest::comboTexts(widget.formatBox()),
              (QStringList{"JPEG", "K7Q Snapshot", "PSD", "TIFF"}));

    // This preset's format is DPX, which the short list does not offer. Loading the preset adds
    // that one entry at its alphabetical place and selects it, while OpenEXR and SGI stay out
    // until the advanced controls are shown.
    ExportPresetPtr dpx = presetOf(0);
    widget.setPresetFields(dpx);
    EXPECT_EQ(dialogtest::comboTexts(widget.formatBox()),
              (QStringList{"DPX", "JPEG", "K7Q Snapshot", "PSD", "TIFF"}));
    EXPECT_EQ(widget.formatBox()->currentText(), QStringLiteral("DPX"));
    widget.toggleShowAdvancedControls(true);
    EXPECT_EQ(dialogtest::comboTexts(widget.formatBox()),
              (QStringList{"DPX", "JPEG", "K7Q Snapshot", "OpenEXR", "PSD", "SGI", "TIFF"}));

    // Entries are looked up by text because their index moves as the list grows: with DPX in
    // front, JPEG is at 1 instead of 0. The snapshot format locks resolution, rotation and
    // location, forces the location to Custom Output and empties both transform boxes. Choosing
    // TIFF afterwards has to unlock the controls again.
    widget.formatBox()->setCurrentIndex(widget.formatBox()->findText(QStringLiteral("K7Q Snapshot")));
    EXPECT_FALSE(widget.resolutionBox()->isEnabled());
    EXPECT_FALSE(widget.rotateBox()->isEnabled());
    EXPECT_FALSE(widget.locationBox()->isEnabled());
    EXPECT_EQ(widget.locationBox()->currentText(), QStringLiteral("Custom Output"));
    EXPECT_EQ(widget.transformBox()->getGammaCurveWidget()->count(), 0);
    EXPECT_EQ(widget.transformBox()->getColorSpaceWidget()->count(), 0);
    widget.formatBox()->setCurrentIndex(widget.formatBox()->findText(QStringLiteral("TIFF")));
    EXPECT_TRUE(widget.resolutionBox()->isEnabled());
    EXPECT_TRUE(widget.locationBox()->isEnabled());
}

TEST_F(StillsExporterWidgetTest, ResolutionsSetTheSizeBoxesAndCroppedSizeKeepsTheFormatSize)
{
    StillsExporterWidget widget;
    QComboBox* resolution = widget.resolutionBox();
    // The size boxes can be edited under Custom alone of the two choices tried here. A named
    // resolution fills them with its own numbers and locks them.
    resolution->setCurrentIndex(resolution->findText(QStringLiteral("Custom")));
    EXPECT_TRUE(widget.widthBox()->isEnabled());
    resolution->setCurrentIndex(resolution->findText(QStringLiteral("1920 x 1080 - HD 1080")));
    EXPECT_FALSE(widget.widthBox()->isEnabled());
    EXPECT_EQ(widget.widthBox()->value(), 1920);
    EXPECT_EQ(widget.heightBox()->value(), 1080);

    resolution->setCurrentIndex(resolution->findText(QStringLiteral("Cropped Size")));
    // The preset starts with 800 x 600, which differs from the 1920 x 1080 left by the previous
    // choice. If the form wrote a size of its own for Cropped Size, the 800 and 600 would be gone
    // after getPresetFields. The format is appended beforehand because the test reads the result
    // from the first format.
    ExportPreset preset;
    preset.formats.append(boost::make_shared<ExportFormat>());
    preset.formats.first()->width = 800;
    preset.formats.first()->height = 600;
    widget.getPresetFields(preset);
    ExportFormat const& format = *preset.formats.first();
    EXPECT_TRUE(format.useCropResolution);
    // The size flags exclude one another: with the crop flag set, the full, half and quarter clip
    // flags must be off, or the preset would ask for two sizes at once.
    EXPECT_FALSE(format.useClipResolution || format.useHalfClipResolution || format.useQuarterClipResolution);
    EXPECT_EQ(format.width, 800);
    EXPECT_EQ(format.height, 600);
    EXPECT_FALSE(preset.generateVoltrunBatchScript);
    EXPECT_EQ(preset.debayerSettings, (std::array<int, 4>{1, 1, 1, 1}));
}

TEST_F(StillsExporterWidgetTest, ControlChangesSaveTheCurrentPresetButNotWhileLoading)
{
    auto tool = makeTool();
    StillsExporterWidget widget;
    wire(widget, *tool);
    QSignalSpy saved(&widget, &StillsExporterWidget::saveStillsExportPresetToFile);
    // No preset is selected yet, so these changes have nothing to be saved into and the spy must
    // stay at zero. For the same reason the remove button is off: the list is empty.
    widget.markersOnlyBox()->setChecked(true);
    widget.resolutionBox()->setCurrentIndex(0);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(widget.presetList()->removeButton()->isEnabled());

    widget.presetList()->addButton()->click();
    // Adding a preset may save more than once, so the count has a lower bound only and the name is
    // read from the first save. The spy is cleared below to let the later counts start from zero.
    ASSERT_GE(saved.count(), 1);
    EXPECT_EQ(saved.first().at(0).toString(), QStringLiteral("Export Preset 1"));
    EXPECT_EQ(widget.presetNames(), (QStringList{"Export Preset 1"}));
    EXPECT_EQ(widget.presetList()->currentText(), QStringLiteral("Export Preset 1"));

    saved.clear();
    ExportPresetPtr stored = presetOf(1);
    // The box was ticked above, so loading false really changes it, and that change must not save.
    // It also makes the tick that follows a real one, since a check box sends no signal when it is
    // set to the state it already has.
    stored->markersOnly = false;
    widget.setPresetFields(stored);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(widget.markersOnlyBox()->isChecked());
    widget.markersOnlyBox()->setChecked(true);
    EXPECT_EQ(saved.count(), 1);
    // The counts add up because the spy is not cleared in between: the tick made one save and the
    // new location makes the second.
    widget.locationBox()->setCurrentIndex(2);
    EXPECT_EQ(saved.count(), 2);

    // The tool keeps the file: loading it back brings the last saved controls.
    widget.setPresetList({"Export Preset 1", "Export Preset 3"});
    // The new name takes the lowest free number and goes to the end of the list. With 1 and 3
    // taken, the result is "Export Preset 2" after "Export Preset 3", not between the two.
    widget.presetList()->addButton()->click();
    EXPECT_EQ(widget.presetNames(), (QStringList{"Export Preset 1", "Export Preset 3", "Export Preset 2"}));
    EXPECT_TRUE(widget.presetList()->removeButton()->isEnabled());
}

TEST_F(StillsExporterWidgetTest, RenamingKeepsFilesUnlessTheNewNameIsFree)
{
    StillsExporterWidget widget;
    widget.setPresetList({"Grabs", "Proofs"});
    widget.selectExportPreset(QStringLiteral("Grabs"));
    QSignalSpy saved(&widget, &StillsExporterWidget::saveStillsExportPresetToFile);
    QSignalSpy deleted(&widget, &StillsExporterWidget::deleteStillsExportPreset);
    QListWidget* list = widget.presetList()->list();
    struct Case
    {
        char const* newName;
        char const* shown;
        int saves;
        int deletes;
    };
    // A name already in the list and an empty name are both put back to "Grabs" with no file
    // touched. "Web" is free, so the preset is saved under it once and the old one is deleted
    // once. That case must stay last, as it renames row 0 for good and the earlier cases expect
    // "Grabs" there.
    for (Case const& c : {Case{"Proofs", "Grabs", 0, 0}, Case{"", "Grabs", 0, 0}, Case{"Web", "Web", 1, 1}}) {
        saved.clear();
        deleted.clear();
        QListWidgetItem* item = list->item(0);
        // The double click opens the rename, and the text change that follows on the same item
        // ends it. The signal is sent by hand, so no editor has to be driven.
        emit list->itemDoubleClicked(item);
        item->setText(QString::fromLatin1(c.newName));
        EXPECT_EQ(item->text(), QString::fromLatin1(c.shown)) << c.newName;
        EXPECT_EQ(saved.count(), c.saves) << c.newName;
        EXPECT_EQ(deleted.count(), c.deletes) << c.newName;
    }
    // The spies are cleared at the top of each pass, so what they hold here comes from the "Web"
    // case alone.
    EXPECT_EQ(saved.first().at(0).toString(), QStringLiteral("Web"));
    EXPECT_EQ(deleted.first().at(0).toString(), QStringLiteral("Grabs"));

    // A change of another entry does not end a pending rename.
    deleted.clear();
    // Row 0 now waits for a new name while row 1 changes. Taking the change of row 1 for the end
    // of the rename would delete the preset of "Web", which the spy would show.
    emit list->itemDoubleClicked(list->item(0));
    list->item(1)->setText(QStringLiteral("Proofs 2"));
    EXPECT_EQ(deleted.count(), 0);

    // "-" deletes the current entry's preset, and is off while one entry is left.
    widget.selectExportPreset(QStringLiteral("Web"));
    // The list holds "Web" and "Proofs 2" here, so the button is on for this click. Afterwards one
    // entry is left and the button goes off, which keeps the last preset from being removed.
    widget.presetList()->removeButton()->click();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.first().at(0).toString(), QStringLiteral("Web"));
    EXPECT_EQ(widget.presetNames(), (QStringList{"Proofs 2"}));
    EXPECT_FALSE(widget.presetList()->removeButton()->isEnabled());
}

TEST_F(StillsExporterWidgetTest, TheViewerSourceIsStoredAsItsIndexAndExportedAsItsTarget)
{
    StillsExporterWidget widget;
    widget.loadInitialPreset();
    // The signal has more than one form, so the one that carries the target and the preset is
    // named by its argument types.
    QSignalSpy exported(&widget, QOverload<int, ExportPreset&>::of(&StillsExporterWidget::onStillsExport));
    widget.sourceBox()->setCurrentIndex(3);
    // Setting the index from code does not send activated, which a combo box keeps for a choice by
    // the user. The test sends it itself to stand for that choice.
    emit widget.sourceBox()->activated(3);
    EXPECT_EQ(storedSetting(QStringLiteral("stills_preset/target")), QStringLiteral("3"));
    widget.exportButton()->click();
    ASSERT_EQ(exported.count(), 1);
    // The setting holds the position in the box, 3, whereas the signal carries the value of the
    // target enumeration. Mixing up the two numberings would store or export the wrong source.
    EXPECT_EQ(exported.first().at(0).toInt(), int(ExportPresetController::ClipInViewer));

    // A second form built after the first must find the source again from the stored index alone:
    // 3 leads back to "Still in Viewer".
    StillsExporterWidget again;
    again.loadInitialPreset();
    EXPECT_EQ(again.sourceBox()->currentText(), QStringLiteral("Still in Viewer"));
}

TEST_F(StillsExporterWidgetTest, CancellingTheDialogStillStoresThePresetName)
{
    // The test owns the widgets that the view hands out. They are declared after the view, so they
    // are destroyed before it, in reverse order.
    ExportViewAggregate view(true, boost::shared_ptr<PluginManager>());
    std::unique_ptr<ExportToolWidget> tool(view.getExportToolWidget());
    std::unique_ptr<BatchListToolWidget> batch(view.getBatchMonitorWidget());
    std::unique_ptr<StillsExporterWidget> stills(view.getStillsExporterWidget());
    ModalScript script;
    // The step is queued before the dialog is run, because running it blocks until the dialog
    // closes. It returns false for a widget that is not the stills dialog, and true once it has
    // pressed Cancel.
    script.then([](QWidget* widget) {
        auto* dialog = qobject_cast<StillsExporterDialog*>(widget);
        if (!dialog)
            return false;
        dialog->getStillsExporterWidget()->presetList()->addButton()->click();
        QAbstractButton* cancel = pellix::test::findButton(dialog, QStringLiteral("Cancel"));
        // An ASSERT returns without a value and so cannot stand in a function that returns bool.
        // The check is an EXPECT, and the test for null below keeps a missing button from being
        // clicked.
        EXPECT_NE(cancel, nullptr);
        if (cancel)
            cancel->click();
        return true;
    });
    view.execStillsExporterDialog();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(storedSetting(QStringLiteral("stills_preset/preset_name")), QStringLiteral("Export Preset 1"));
    // The panel lists what the dialog saved and selects it.
    EXPECT_EQ(stills->presetNames(), (QStringList{"Export Preset 1"}));
    EXPECT_EQ(stills->presetList()->currentText(), QStringLiteral("Export Preset 1"));
}

TEST_F(StillsExporterWidgetTest, APipelineAndGammaChosenInTheDialogAreWhatThePanelExportsAfterItReloads)
{
    ExportViewAggregate view(true, boost::shared_ptr<PluginManager>());
    std::unique_ptr<ExportToolWidget> tool(view.getExportToolWidget());
    std::unique_ptr<BatchListToolWidget> batch(view.getBatchMonitorWidget());
    std::unique_ptr<StillsExporterWidget> stills(view.getStillsExporterWidget());
    ModalScript script;
    script.then([](QWidget* widget) {
        auto* dialog = qobject_cast<StillsExporterDialog*>(widget);
        if (!dialog)
            return false;
        StillsExporterWidget* form = dialog->getStillsExporterWidget();
        // A preset has to exist before the controls change, since changes made with none selected
        // are not saved and the panel would have nothing to load back.
        form->presetList()->addButton()->click();
        form->formatBox()->setCurrentIndex(form->formatBox()->findText(QStringLiteral("TIFF")));
        TovaDropDown* gamma = form->transformBox()->getGammaCurveWidget();
        gamma->setCurrentIndex(gamma->findText(QStringLiteral("Linear")));
        form->findChild<OutputTransformComboBox*>()->setItem(QStringLiteral("Primary"));
        // The next saving change takes the pipeline and the gamma along.
        form->locationBox()->setCurrentIndex(form->locationBox()->findText(QStringLiteral("Custom Output")));
        QAbstractButton* cancel = pellix::test::findButton(dialog, QStringLiteral("Cancel"));
        EXPECT_NE(cancel, nullptr);
        if (cancel)
            cancel->click();
        return true;
    });
    view.execStillsExporterDialog();
    // The rest of the test reads what the dialog left behind, so there is no point in going on if
    // the step did not run.
    ASSERT_TRUE(script.done());

    // The panel loaded the preset back from its file.
    ASSERT_EQ(stills->presetList()->currentText(), QStringLiteral("Export Preset 1"));
    EXPECT_EQ(stills->findChild<OutputTransformComboBox*>()->getItemMnemonic(), QStringLiteral("Primary"));
    // The values are copied out while the signal is being delivered, because the preset arrives by
    // reference and belongs to the sender.
    struct Seen
    {
        QString format;
        QString pipeline;
        bool formatTransform;
        bool presetTransform;
        int gamma;
    };
    std::vector<Seen> exported;
    QObject::connect(stills.get(), QOverload<int, ExportPreset&>::of(&StillsExporterWidget::onStillsExport),
                     [&](int, ExportPreset& preset) {
                         // Within the lambda a failed ASSERT leaves the lambda alone and the test
                         // goes on. The export is then missing from the list, and the size check
                         // after the second click stops the test.
                         ASSERT_FALSE(preset.formats.isEmpty());
                         ExportFormat const& format = *preset.formats.first();
                         exported.push_back({format.label, format.imagePipeline,
                                             format.outputTransform.getOutputTransformEnabled(),
                                             preset.outputTransform.getOutputTransformEnabled(),
                                             int(format.outputTransform.getGamma())});
                     });
    stills->exportButton()->click();
    // A format change keeps the pipeline the chooser shows.
    stills->formatBox()->setCurrentIndex(stills->formatBox()->findText(QStringLiteral("JPEG")));
    stills->exportButton()->click();
    ASSERT_EQ(exported.size(), 2u);
    // Unlike the pipeline, the gamma does not stay the same across the format change: the TIFF
    // export carries 0 and the JPEG export 1005. The pipeline is "Primary" in both, and with it
    // the output transform is off in the format as well as in the preset.
    int const gammas[] = {0, 1005};
    for (size_t i = 0; i < exported.size(); ++i) {
        Seen const& seen = exported[i];
        std::string const format = seen.format.toStdString();
        EXPECT_EQ(seen.format, QString::fromLatin1(i == 0 ? "TIFF" : "JPEG"));
        EXPECT_EQ(seen.pipeline, QStringLiteral("Primary")) << format;
        EXPECT_FALSE(seen.formatTransform) << format;
        EXPECT_FALSE(seen.presetTransform) << format;
        EXPECT_EQ(seen.gamma, gammas[i]) << format;
    }
}

TEST_F(StillsExporterWidgetTest, TwoStillsOfTheBinExportAsTwoTiffsThatTiffinfoReads)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    ZarnTovaPreferences preferences;
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    StillsBin bin;
    JobsClipOptions still;
    still.frames = 1;
    bin.stills << generatedClip(still) << generatedClip(still);
    BinWindowExporter exporter;
    // The exporter and the job list share one catcher, so what the exporter starts appears as rows
    // in the list. The bin, the tool and the catcher are declared earlier and so outlive the
    // exporter that uses them.
    exporter.connectTo(preferences, tool.get(), &catcher, &bin);
    BatchListToolWidget batch;
    batch.connectTo(&preferences, nullptr, &catcher);

    StillsExporterWidget widget;
    wire(widget, *tool);
    QString const out = folder("stills");
    widget.sourceBox()->setCurrentIndex(widget.sourceBox()->findText(QStringLiteral("Bin (all stills)")));
    widget.formatBox()->setCurrentIndex(widget.formatBox()->findText(QStringLiteral("TIFF")));
    {
        // The button opens the TIFF settings as a modal dialog, so the answer is queued before the
        // click. The inner block ends the script here, before the export starts.
        ModalScript script;
        script.then([](QWidget* dialog) {
            auto* tiff = qobject_cast<TiffExportSettingsDialog*>(dialog);
            if (!tiff)
                return false;
            tiff->accept();
            return true;
        });
        widget.setupButton()->click();
        EXPECT_TRUE(script.done());
    }
    ExportPreset where;
    where.outputFolder = out;
    // The folder goes straight into the form's own settings dialog, without showing it, and before
    // the location is switched to Custom Output. The export then finds the test's folder in place.
    widget.findChild<OutputSettingsDialog*>()->setPreset(where);
    widget.locationBox()->setCurrentIndex(widget.locationBox()->findText(QStringLiteral("Custom Output")));
    widget.exportButton()->click();

    // One job for each still.
    int const rows = batch.model()->rowCount();
    ASSERT_EQ(rows, 2);
    // A job counts as ended from Aborted upwards, so the wait also stops for a job that ended
    // badly. That is why the status text is checked separately below: the wait alone does not say
    // that a job succeeded.
    ASSERT_TRUE(processUntil(
        [&] {
            for (int row = 0; row < rows; ++row)
                if (batch.model()->getSelectedBatchJobStatus(batch.model()->index(row, 0)) <
                    BatchJob::Aborted)
                    return false;
            return true;
        },
        60000));
    // Column 7 holds the status text. On a failure the message adds a line found by "rror", which
    // matches both "Error" and "error".
    for (int row = 0; row < rows; ++row)
        EXPECT_EQ(batch.model()->data(batch.model()->index(row, 7)).toString(), QStringLiteral("Finished"))
            << lineWith("rror");
    QStringList tiffs;
    // Either extension and any subfolder is accepted, so the test depends on the number of files
    // and not on how the exporter names or sorts them into folders.
    QDirIterator it(out, {QStringLiteral("*.tif"), QStringLiteral("*.tiff")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        tiffs << it.next();
    ASSERT_EQ(tiffs.size(), 2);
    for (QString const& file : tiffs) {
        QProcess info;
        info.start(QStringLiteral("tiffinfo"), {file});
        // This is also false when tiffinfo cannot be started, so a machine without the tool fails
        // here and not with a puzzling empty text below.
        ASSERT_TRUE(info.waitForFinished(600000));
        QString const text = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_EQ(info.exitCode(), 0) << file.toStdString();
        // The pattern holds both sizes on one line, in the spacing that tiffinfo prints, so a
        // picture with width and height swapped does not match.
        EXPECT_TRUE(text.contains(QStringLiteral("Image Width: 64 Image Length: 32"))) << text.toStdString();
    }
}

TEST_F(StillsExporterWidgetTest, OneStillExportedToAFileTheUserNamesKeepsThatNameAndIsNamedInPromptAndRow)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    ZarnTovaPreferences preferences;
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    StillsBin bin;
    JobsClipOptions still;
    still.frames = 1;
    bin.stills << generatedClip(still);
    BinWindowExporter exporter;
    exporter.connectTo(preferences, tool.get(), &catcher, &bin);
    BatchListToolWidget batch;
    batch.connectTo(&preferences, nullptr, &catcher);

    // No stills preset chosen: the form as a first start shows it.
    StillsExporterWidget widget;
    wire(widget, *tool);
    ASSERT_EQ(widget.presetList()->currentText(), QString());
    QString const out = folder("named");
    // The answer is a full path with a file name, and no folder is given. The test therefore
    // depends on the file prompt being the one that is shown.
    AnsweringDialogs dialogs(out + QStringLiteral("/still.jpg"));
    widget.sourceBox()->setCurrentIndex(widget.sourceBox()->findText(QStringLiteral("Bin (all stills)")));
    widget.formatBox()->setCurrentIndex(widget.formatBox()->findText(QStringLiteral("JPEG")));
    // The location is found by its item data, so the test does not depend on the wording or
    // position of the entry. Data 2 marks the one that asks for a path at export, as the prompt
    // title checked below shows.
    widget.locationBox()->setCurrentIndex(widget.locationBox()->findData(2));
    widget.exportButton()->click();

    ASSERT_EQ(dialogs.titles.size(), 1);
    EXPECT_EQ(dialogs.titles.first(), QStringLiteral("Export Stills: Choose Output Filename"));
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil(
        [&] {
            return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted;
        },
        60000));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 3)).toString(), QStringLiteral("Export Stills"));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"))
        << lineWith("rror");
    // The folder must hold this one file and nothing else. A frame number or suffix added to the
    // typed name, or a second file beside it, would make the lists differ.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("still.jpg")});
}

TEST_F(StillsExporterWidgetTest, TwoStillsOfOneClipAskedForAFolderKeepTheirFrameNumbersAndBothFiles)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    ZarnTovaPreferences preferences;
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    StillsBin bin;
    JobsClipOptions clipOptions;
    clipOptions.frames = 8;
    auto const clip = generatedClip(clipOptions);
    // Both stills come from the same clip and so share its base name, which leaves the frame
    // number as the one thing to tell their files apart. Frames 3 and 5 lie within the eight
    // frames, and each still starts and ends on its own frame.
    for (long frame : {3L, 5L})
        bin.stills << boost::make_shared<TOVA::StillClip>(clip, frame, frame, QString(), QByteArray());
    BinWindowExporter exporter;
    exporter.connectTo(preferences, tool.get(), &catcher, &bin);
    BatchListToolWidget batch;
    batch.connectTo(&preferences, nullptr, &catcher);

    StillsExporterWidget widget;
    wire(widget, *tool);
    QString const out = folder("asked");
    // Overwrite was chosen for a custom folder before the user switched to asking.
    ExportPreset overwrite;
    // With overwriting on, two stills written to one name would leave a single file and no error.
    // The setting makes such a clash visible in the folder listing at the end.
    overwrite.fileCreationMode = 1;
    widget.findChild<OutputSettingsDialog*>()->setPreset(overwrite);
    // The folder prompt is the one with a path to give, so files turn up in the folder only if the
    // exporter asks for a folder.
    AnsweringDialogs dialogs(QString(), out);
    widget.sourceBox()->setCurrentIndex(widget.sourceBox()->findText(QStringLiteral("Bin (all stills)")));
    widget.formatBox()->setCurrentIndex(widget.formatBox()->findText(QStringLiteral("JPEG")));
    widget.locationBox()->setCurrentIndex(widget.locationBox()->findData(2));
    widget.exportButton()->click();

    // Several stills ask for one folder, not for a file name each.
    EXPECT_EQ(dialogs.titles.size(), 1);
    int const rows = batch.model()->rowCount();
    ASSERT_EQ(rows, 2);
    ASSERT_TRUE(processUntil(
        [&] {
            for (int row = 0; row < rows; ++row)
                if (batch.model()->getSelectedBatchJobStatus(batch.model()->index(row, 0)) <
                    BatchJob::Aborted)
                    return false;
            return true;
        },
        60000));
    // The frame number goes between the base name and the extension, without padding: the still of
    // frame 3 becomes base name, ".3", ".jpg". Listing by name gives the order in which the two
    // are compared.
    QString const base = clip->base_name();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{base + QStringLiteral(".3.jpg"), base + QStringLiteral(".5.jpg")}));
}
