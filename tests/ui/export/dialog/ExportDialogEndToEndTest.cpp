// A ProRes preset made in the preset editor and exported through the export dialog for the clip in the
// viewer: the catcher's job runs in the batch list and ffprobe reads the movie with the chosen colour tags;
// a QuickTime preset's row ends there with the reason nothing is written.
// Clips of 16:9 and other shapes, and a timeline of both, exported at the dialog's sizes: ffprobe and
// oiiotool read the size and frame count of every movie and still sequence.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "decode/ClipFramingSettings.h"
#include "decode/ZarnImage.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/BatchListModel.h"
#include "export/jobs/ExportPathDialogs.h"
#include "look/ClipLookSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "project/TovaSequenceSource.h"
#include "support/FfmpegSamples.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/ExportDialogController.h"
#include "ui/export/dialog/ExportDialogTopWidget.h"
#include "ui/export/dialog/ExportResolutionChoice.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterFramesPage.h"
#include "ui/export/exporters/TimelineWindowExporter.h"
#include "ui/export/exporters/VideoWindowExporter.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"
#include "ui/export/settings/QuicktimeExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/TovaFrameSource.h"
#include "ui/widgets/TovaSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <vector>

using pellix::test::ModalScript;

namespace {

// Plays the viewer for VideoWindowExporter. A test writes the frame field directly before the
// dialog is shown, and the exporter asks for it through the TovaFrameSource interface, so no real
// viewer window is needed.
class ViewerUnderTest : public TovaFrameSource
{
public:
    TIMELINE::frame_t getFrame() override { return frame; }
    void setFrame(TIMELINE::frame_t const& value) override { frame = value; }
    TIMELINE::frame_t frame;
};

// Plays the timeline window for TimelineWindowExporter. The open timeline and the list of
// sequences are answered from the same field, so the exporter sees one sequence whichever way it
// asks; shown has to be set before the export starts. Opening a sequence does nothing here.
class TimelineUnderTest : public TovaSequenceSource
{
public:
    boost::shared_ptr<TIMELINE::TimeLine_Core> getTimeLine() const override { return shown; }
    QList<boost::shared_ptr<TIMELINE::TimeLine_Core>> getSequences() const override { return {shown}; }
    void openSequence(QModelIndex const&, boost::shared_ptr<TIMELINE::TimeLine_Core> const&, int) override {}
    boost::shared_ptr<TIMELINE::TimeLine_Core> shown;
};

// The file dialog of a timeline export, answered with the name the user types.
class TypedName : public ExportPathDialogs
{
public:
    // The suggested name and folder are ignored: whatever the exporter proposes, the save dialog
    // answers the full path the test has put in answer.
    QString getSaveFileName(QString const&, QString const&) override { return answer; }
    QString getExistingDirectory(QString const&, QString const&) override { return QString(); }
    QString answer;
};

// Picks an entry the way a user reads it, by its whole text; findText matches exactly and with
// case by default, so the labels in these tests must equal the dialog's. A missing entry gives -1,
// which is recorded as a failure but does not stop the caller, and setCurrentIndex(-1) then leaves
// the box with nothing selected.
void chooseText(QComboBox* box, QString const& text)
{
    int const index = box->findText(text);
    EXPECT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

// Width and height of a still as oiiotool reads it.
QSize stillSize(QString const& path)
{
    QProcess info;
    info.start(QStringLiteral("oiiotool"), {QStringLiteral("--info"), path});
    info.waitForFinished(300000);
    QString const text = QString::fromUtf8(info.readAllStandardOutput());
    // The size is taken from the first "width x height" that follows a colon, so digits in the
    // file's own name do not count by themselves. A line such as "a.dpx : 2048 x 1080, 3 channel"
    // gives 2048 and 1080. If the tool does not run or cannot read the file, nothing matches and
    // the invalid QSize() differs from every size the tests expect.
    QRegularExpressionMatch const m =
        QRegularExpression(QStringLiteral(":\\s*(\\d+)\\s*x\\s*(\\d+)")).match(text);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

} // namespace

// One row of the size tables. The format and size are the texts to pick in the dialog's boxes, so
// they must match its entries letter for letter.
struct SizeCase
{
    QSize source;
    char const* format;
    char const* size;
    // This does two jobs: it is the size the written file must have, and it is also what gets
    // typed into the width and height boxes when the size is "Custom".
    QSize expected;
    // Besides finding the files, the pattern decides how they are read: "*.mov" and "*.mxf" go to
    // ffprobe as one movie, and the others are taken as stills with one file per frame.
    char const* pattern;
    // Cast to ZarnImage::FitType and set on the clip before the export. Rows that leave it out get
    // 0.
    int fitType = 0;
};

class ExportDialogEndToEndTest : public ExportPanelTest
{
protected:
    // Each case: a generated clip of the source's size exported through the dialog in the format at the size
    // chosen there; ffprobe or oiiotool reads the size and frame count of what was written.
    void exportEachAtItsSize(std::vector<SizeCase> const& cases);
    // A preset of the name saved from the dialog's format page with the format and size chosen there (the
    // custom size typed in when the size is "Custom"), writing into `out`.
    void presetFromDialog(ExportToolWidget& tool, QString const& name, QString const& format,
                          QString const& size, QSize custom, QString const& out,
                          std::function<void(SelectExporterDialog&)> const& more = {});
    // The timeline of the clips exported from the timeline window through the dialog with the preset, the
    // file dialog answered with `answer`, and run by the batch list to its end: the files of the pattern
    // below `out`, sorted.
    QStringList exportedTimeline(ExportToolWidget& tool, QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                 QString const& name, QString const& answer, QString const& out,
                                 QString const& pattern);

    // The exporters and batch lists built in the tests are connected to this object, which they do
    // not own. As a member of the fixture it outlives the locals of a test body and of the
    // helpers.
    std::unique_ptr<ZarnTovaPreferences> preferences = std::make_unique<ZarnTovaPreferences>();
};

// The dialog is driven from inside: the step is registered first, then addPreset() opens the
// dialog and the step fills it in and clicks Save. The step captures this function's locals by
// reference, which holds because it runs before addPreset() returns. The preset can later be
// picked in the export dialog by its name, so callers sharing a tool need a different name for
// each preset.
void ExportDialogEndToEndTest::presetFromDialog(ExportToolWidget& tool, QString const& name,
                                                QString const& format, QString const& size, QSize custom,
                                                QString const& out,
                                                std::function<void(SelectExporterDialog&)> const& more)
{
    ModalScript script;
    script.then([&](QWidget* widget) {
        auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
        // A widget of another class is turned away before any control is touched.
        if (!dialog)
            return false;
        dialog->nameEdit()->setText(name);
        SelectExporterFormatPage* page = dialog->formatPage();
        chooseText(page->formatBox(), format);
        chooseText(page->resolutionBox(), size);
        // The custom size is used only here. Callers that pick a fixed size or "Clip" may
        // therefore pass an empty QSize, whose -1 x -1 never reaches the boxes.
        if (ExportResolutionChoice::isCustom(page->resolutionBox())) {
            page->widthBox()->setValue(custom.width());
            page->heightBox()->setValue(custom.height());
        }
        // The folder travels in an otherwise default preset handed to the output settings, which
        // takes the place of browsing to it. The location is then switched to "Custom Output" so
        // that the preset uses that folder.
        ExportPreset where;
        where.outputFolder = out;
        page->outputSettingsDialog()->setPreset(where);
        chooseText(page->locationBox(), QStringLiteral("Custom Output"));
        // The caller's extra choices come last before Save, so they are made on a page whose
        // format, size and folder are already set. An empty function is skipped, since calling one
        // would throw.
        if (more)
            more(*dialog);
        QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
        // EXPECT and a separate null check are used because a fatal ASSERT returns without a value
        // and so cannot be used in a lambda that returns bool.
        EXPECT_NE(save, nullptr);
        if (save)
            save->click();
        return true;
    });
    tool.addPreset();
    // This catches the case where the dialog never opened or the step was not accepted, which
    // would otherwise only show later as a preset missing from the box.
    EXPECT_TRUE(script.done());
}

// Wires a timeline source, exporter, catcher and batch list together, lets the export dialog start
// the job, waits for it to end and collects the files. It returns a value, so its checks are not
// fatal: after a failure it still runs to the end, and callers have to check the size of the list
// before indexing it.
QStringList ExportDialogEndToEndTest::exportedTimeline(ExportToolWidget& tool,
                                                       QList<boost::shared_ptr<TOVA::Clip>> const& clips,
                                                       QString const& name, QString const& answer,
                                                       QString const& out, QString const& pattern)
{
    TypedName pathDialogs;
    pathDialogs.answer = answer;
    // The installed object is a local of this function, so it has to be taken out again before the
    // function returns. It must be in place before the dialog's Export button is clicked, because
    // that is when the timeline exporter asks for a file name.
    ExportPathDialogs::install(&pathDialogs);
    // Declared before the exporter and the batch list that are connected to it, so that it is
    // destroyed after them.
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    TimelineUnderTest sequences;
    sequences.shown = boost::make_shared<TIMELINE::TimeLine_Core>(clips, true);
    TimelineWindowExporter exporter;
    exporter.connectTo(*preferences, &tool, &catcher, &sequences);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, &tool);
    {
        ModalScript script;
        script.then([&](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
            chooseText(top->presetBox(), name);
            // The source is looked up by its item data, 0, rather than by its text as in the
            // viewer tests; findData gives -1 when no entry carries it.
            int const source = top->sourceBox()->findData(0);
            EXPECT_GE(source, 0);
            top->sourceBox()->setCurrentIndex(source);
            QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            // A missing button is not reported here. No job is queued then, and the row count
            // check after the dialog fails instead.
            if (exportButton)
                exportButton->click();
            return true;
        });
        controller.showExportDialog();
        EXPECT_TRUE(script.done());
    }
    // The dialog has closed and the path has been asked for, so the answer is no longer needed
    // while the job runs.
    ExportPathDialogs::install(nullptr);
    EXPECT_GE(batch.model()->rowCount(), 1);
    EXPECT_TRUE(processUntil(
        [&] {
            // The row count is tested first because the check above does not stop the function,
            // and an empty list has no row to ask about. A status of Aborted or higher counts as
            // ended, well or badly, so a failed job ends the wait at once and is reported by the
            // next check, not by the two minutes running out.
            return batch.model()->rowCount() >= 1 &&
                   batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted;
        },
        120000));
    // Column 7 holds the status text. On failure the message adds what lineWith finds for "rror",
    // a spelling that fits both "Error" and "error".
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"))
        << lineWith("rror");
    QStringList files;
    QDirIterator it(out, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator gives files in no set order. Sorting by path puts stills in frame order as long
    // as their numbers have the same number of digits, which callers that index the list rely on.
    files.sort();
    return files;
}

// Covers the whole way in two halves: first the preset is made in the editor and checked as an
// object, then the same tool offers it in the export dialog, and the movie is checked for the
// codec and colours chosen at the start.
TEST_F(ExportDialogEndToEndTest, AProResPresetFromTheDialogExportsTheViewerClipWithItsColourTags)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    QString const out = folder("prores");

    {
        ModalScript script;
        script.then([&out](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            dialog->nameEdit()->setText(QStringLiteral("Review HQ"));
            SelectExporterFormatPage* page = dialog->formatPage();
            chooseText(page->formatBox(), QStringLiteral("Apple ProRes"));
            // The page hands out its ProRes settings dialog, so the codec can be chosen without
            // opening it; accept() closes it the way its OK button would.
            ProResExportSettingsDialog* prores = page->proResDialog();
            chooseText(prores->codecBox(), QStringLiteral("ProRes 422 HQ"));
            prores->accept();
            // The folder the user would browse to in the output settings.
            ExportPreset where;
            where.outputFolder = out;
            page->outputSettingsDialog()->setPreset(where);
            chooseText(page->locationBox(), QStringLiteral("Custom Output"));
            // The current settings are copied, two values are changed and the whole is handed
            // back, so the rest of the transform stays as the page had it. These two choices are
            // what the colour checks on the finished movie look for.
            OutputTransformSettings colour = *page->transformBox()->GetSettings();
            colour.setColorSpace(106);
            colour.setGamma(1004);
            EXPECT_TRUE(page->transformBox()->SetSettings(&colour));
            QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            return true;
        });
        tool->addPreset();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(tool->getModel()->rowCount(), 1);
    // The new preset is expected to be the selected one right after it is saved. The pointer is
    // checked with a fatal assertion because the next lines read through it.
    ExportPresetPtr const made = tool->selectedPreset();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Review HQ"));
    EXPECT_EQ(made->formats.first()->formatType, ExportFormat::AppleProRes);
    // The bytes 61 70 63 68 are the ASCII letters "apch", the same tag ffprobe has to report for
    // the movie at the end.
    EXPECT_EQ(made->formats.first()->proResCodecType, 0x61706368u);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    ViewerUnderTest viewer;
    auto const clip = generatedClip();
    // The viewer stands at position 0 of a timeline that holds just this clip. The exporter gets
    // its clip from this frame, so it has to be set before the dialog is shown.
    viewer.frame = TIMELINE::frame_t(
        boost::make_shared<TIMELINE::TimeLine_Core>(QList<boost::shared_ptr<TOVA::Clip>>{clip}, true), 0);
    VideoWindowExporter exporter;
    exporter.connectTo(*preferences, tool.get(), &catcher, &viewer);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);

    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, tool.get());
    {
        ModalScript script;
        script.then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
            chooseText(top->presetBox(), QStringLiteral("Review HQ"));
            chooseText(top->sourceBox(), QStringLiteral("Clip in Viewer"));
            QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(exportButton, nullptr);
            if (exportButton)
                exportButton->click();
            return true;
        });
        controller.showExportDialog();
        EXPECT_TRUE(script.done());
    }
    // The source was chosen in the dialog, but the tool window is asked: the choice has to have
    // been carried over to the tool's own export target.
    EXPECT_EQ(tool->getCurrentExportTarget(), int(ExportPresetController::ClipInViewer));
    // The job must already be in the list when the dialog returns; only its end is waited for.
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil(
        [&] {
            return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted;
        },
        60000));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"))
        << lineWith("rror");

    QStringList movies;
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        movies << it.next();
    ASSERT_EQ(movies.size(), 1);
    QJsonObject video;
    // A movie may carry sound or timecode streams as well, so the video stream is picked by its
    // type. Without one the object stays empty, its values read as empty strings, and the checks
    // below fail.
    for (QJsonValue const stream : probeMedia(movies.first()).value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
            video = stream.toObject();
    EXPECT_EQ(video.value("codec_name").toString(), QStringLiteral("prores"));
    // The codec name is "prores" for every 422 flavour; the tag is what tells HQ from the others.
    EXPECT_EQ(video.value("codec_tag_string").toString(), QStringLiteral("apch"));
    EXPECT_EQ(video.value("color_primaries").toString(), QStringLiteral("bt2020"));
    EXPECT_EQ(video.value("color_transfer").toString(), QStringLiteral("smpte2084"));
    EXPECT_EQ(video.value("color_space").toString(), QStringLiteral("bt2020nc"));
}

// The format can be chosen, saved and queued like any other, and the refusal comes from the job
// itself. The test therefore follows the same steps as the ProRes one up to the batch list and
// expects the row to end with an error and a reason.
TEST_F(ExportDialogEndToEndTest, AQuickTimePresetFromTheDialogEndsInTheBatchListSayingWhyNothingIsWritten)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    QString const out = folder("quicktime");
    // The settings helper answers as a user choosing a compressor there.
    qputenv("ZARNQTSETUP_ANSWER", "bytes:" + QByteArray("video ProRes 422 HQ (apch)").toHex());
    {
        ModalScript script;
        script.then([&out](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            dialog->nameEdit()->setText(QStringLiteral("Movie"));
            SelectExporterFormatPage* page = dialog->formatPage();
            chooseText(page->formatBox(), QStringLiteral("QuickTime"));
            auto* quicktime =
                qobject_cast<QuicktimeExportSettingsDialog*>(page->dialogFor(ExportFormat::Quicktime));
            EXPECT_NE(quicktime, nullptr);
            if (quicktime) {
                // The click starts the settings helper, which answers from the environment
                // variable, so the variable has to be set before the dialog is opened.
                quicktime->videoButton()->click();
                quicktime->accept();
            }
            ExportPreset where;
            where.outputFolder = out;
            page->outputSettingsDialog()->setPreset(where);
            chooseText(page->locationBox(), QStringLiteral("Custom Output"));
            QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            return true;
        });
        tool->addPreset();
        EXPECT_TRUE(script.done());
    }
    // Removed so that later tests in this process do not inherit the answer. No fatal assertion
    // stands between setting and clearing it, so this line is reached even when a check in the
    // dialog step fails.
    qunsetenv("ZARNQTSETUP_ANSWER");
    ASSERT_EQ(tool->getModel()->rowCount(), 1);
    ExportPresetPtr const made = tool->selectedPreset();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->formats.first()->formatType, ExportFormat::Quicktime);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    ViewerUnderTest viewer;
    auto const clip = generatedClip();
    viewer.frame = TIMELINE::frame_t(
        boost::make_shared<TIMELINE::TimeLine_Core>(QList<boost::shared_ptr<TOVA::Clip>>{clip}, true), 0);
    VideoWindowExporter exporter;
    exporter.connectTo(*preferences, tool.get(), &catcher, &viewer);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);
    ExportDialogController controller{boost::shared_ptr<PluginManager>()};
    controller.connectTo(nullptr, tool.get());
    {
        ModalScript script;
        script.then([](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
            chooseText(top->presetBox(), QStringLiteral("Movie"));
            chooseText(top->sourceBox(), QStringLiteral("Clip in Viewer"));
            QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
            EXPECT_NE(exportButton, nullptr);
            if (exportButton)
                exportButton->click();
            return true;
        });
        controller.showExportDialog();
        EXPECT_TRUE(script.done());
    }
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil(
        [&] {
            return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted;
        },
        60000));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(),
              QStringLiteral("Finished with Error"));
    // Column 8 holds the reason next to the status in column 7. It is checked by its beginning and
    // by the format it must mention, which leaves the rest of the wording free.
    QString const why = batch.model()->data(batch.model()->index(0, 8)).toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("QuickTime export is not available on this system")))
        << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("Apple ProRes"))) << why.toStdString();
    // Hidden files and folders are listed too, so a leftover temporary file or an empty subfolder
    // would also fail the test.
    EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// One tool window serves all the cases, so its presets pile up, and the running number keeps their
// names and output folders apart: the first case uses "Sizes 1" and "out1". The viewer, exporter,
// catcher and batch list are made anew for each case, which is why row 0 is the case's own job and
// the list must hold exactly one.
void ExportDialogEndToEndTest::exportEachAtItsSize(std::vector<SizeCase> const& cases)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    int n = 0;
    for (SizeCase const& c : cases) {
        // A failure inside the loop would otherwise not say which row of the table it belongs to.
        SCOPED_TRACE(std::to_string(c.source.width()) + "x" + std::to_string(c.source.height()) + " " +
                     c.format + " " + c.size);
        JobsClipOptions options;
        options.width = uint32_t(c.source.width());
        options.height = uint32_t(c.source.height());
        options.frames = 2;
        auto const clip = generatedClip(options);
        // The framing decides how the picture is placed in the output, not how large the output
        // is. That is why the tables expect the same size for a shape whatever its fit type.
        clip->getFramingSettings()->setFitType(ZarnImage::FitType(c.fitType));
        QString const out = folder(QStringLiteral("out%1").arg(++n));
        QString const name = QStringLiteral("Sizes %1").arg(n);
        presetFromDialog(*tool, name, QString::fromLatin1(c.format), QString::fromLatin1(c.size), c.expected,
                         out);

        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        ViewerUnderTest viewer;
        // The viewer shows a single frame, yet the whole clip is exported: the checks below expect
        // both of its frames.
        viewer.frame = TIMELINE::frame_t(
            boost::make_shared<TIMELINE::TimeLine_Core>(QList<boost::shared_ptr<TOVA::Clip>>{clip}, true), 0);
        VideoWindowExporter exporter;
        exporter.connectTo(*preferences, tool.get(), &catcher, &viewer);
        BatchListToolWidget batch;
        batch.connectTo(preferences.get(), nullptr, &catcher);
        ExportDialogController controller{boost::shared_ptr<PluginManager>()};
        controller.connectTo(nullptr, tool.get());
        {
            ModalScript script;
            script.then([&](QWidget* widget) {
                auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
                if (!dialog)
                    return false;
                auto* top = qobject_cast<ExportDialogTopWidget*>(dialog->topWidget());
                chooseText(top->presetBox(), name);
                chooseText(top->sourceBox(), QStringLiteral("Clip in Viewer"));
                QAbstractButton* exportButton = pellix::test::findButton(dialog, QStringLiteral("Export"));
                EXPECT_NE(exportButton, nullptr);
                if (exportButton)
                    exportButton->click();
                return true;
            });
            controller.showExportDialog();
            EXPECT_TRUE(script.done());
        }
        ASSERT_EQ(batch.model()->rowCount(), 1);
        ASSERT_TRUE(processUntil(
            [&] {
                return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >=
                       BatchJob::Aborted;
            },
            120000));
        EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"))
            << lineWith("rror");

        QStringList files;
        QDirIterator it(out, {QString::fromLatin1(c.pattern)}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        // Fatal, because the lines below read the first file.
        ASSERT_FALSE(files.isEmpty());
        if (QString::fromLatin1(c.pattern) == QLatin1String("*.mov") ||
            QString::fromLatin1(c.pattern) == QLatin1String("*.mxf")) {
            QJsonObject video;
            for (QJsonValue const stream : probeMedia(files.first()).value("streams").toArray())
                if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
                    video = stream.toObject();
            EXPECT_EQ(QSize(video.value("width").toInt(), video.value("height").toInt()), c.expected);
            if (files.first().endsWith(QLatin1String(".mov"))) {
                // ffprobe writes nb_frames as a string in its JSON, so it is compared as text;
                // toInt() on that value would give 0. The count is checked for .mov files but not
                // for .mxf.
                EXPECT_EQ(video.value("nb_frames").toString(), QStringLiteral("2"));
            }
        } else {
            // Two frames must give two files. The size is read from the first, as both come from
            // the same clip.
            EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
            EXPECT_EQ(stillSize(files.first()), c.expected);
        }
    }
}

TEST_F(ExportDialogEndToEndTest, SixteenByNineClipsExportAtTheSizesTheDialogOffers)
{
    // Most rows name their size outright. "1/2 Clip" and "1/4 Clip" follow from the source: 1920 x
    // 1080 gives 960 x 540 and 480 x 270. "Clip" and "Cropped Size" both give the full 1920 x
    // 1080, as no crop is set on the clip. The custom rows include shapes far from 16:9 and the
    // odd size 1281 x 721, which has to come out as typed and not rounded to even numbers.
    exportEachAtItsSize({
        {{1920, 1080}, "DPX", "Clip", {1920, 1080}, "*.dpx"},
        {{1920, 1080}, "Apple ProRes", "2048 x 1080 - 2K", {2048, 1080}, "*.mov"},
        {{1920, 1080}, "Apple ProRes", "4096 x 2160 - 4K", {4096, 2160}, "*.mov"},
        {{1920, 1080}, "Apple ProRes", "3840 x 2160 - 4K HD", {3840, 2160}, "*.mov"},
        {{1920, 1080}, "Apple ProRes", "1/2 Clip", {960, 540}, "*.mov"},
        {{1920, 1080}, "Apple ProRes", "1/4 Clip", {480, 270}, "*.mov"},
        {{1920, 1080}, "Avid DNX", "2048 x 1080 - 2K", {2048, 1080}, "*.mxf"},
        {{1920, 1080}, "DPX", "2048 x 1080 - 2K", {2048, 1080}, "*.dpx"},
        {{1920, 1080}, "TIFF", "4096 x 2160 - 4K", {4096, 2160}, "*.tif*"},
        {{1920, 1080}, "OpenEXR", "2048 x 1080 - 2K", {2048, 1080}, "*.exr"},
        {{1920, 1080}, "DPX", "Custom", {1000, 1000}, "*.dpx"},
        {{1920, 1080}, "DPX", "Custom", {1998, 1080}, "*.dpx"},
        {{1920, 1080}, "Apple ProRes", "Custom", {1281, 721}, "*.mov"},
        {{1920, 1080}, "OpenEXR", "Custom", {4000, 1000}, "*.exr"},
        {{1920, 1080}, "DPX", "Cropped Size", {1920, 1080}, "*.dpx"},
    });
}

TEST_F(ExportDialogEndToEndTest, ClipsOfOtherShapesAndFramingsExportAtTheSizesTheDialogOffers)
{
    // The output must have the chosen size even when the picture's shape differs from it. A 2880 x
    // 1200 picture scaled to a width of 2048 is about 853 lines high, yet the file must have all
    // 1080 lines; a 1440 x 1080 picture is only 1440 wide at that height, yet the file must be
    // 2048 wide.
    exportEachAtItsSize({
        {{2048, 1080}, "DPX", "3840 x 2160 - 4K HD", {3840, 2160}, "*.dpx"},
        {{2048, 1080}, "DPX", "1920 x 1080 - HD 1080", {1920, 1080}, "*.dpx"},
        {{2880, 1200}, "DPX", "2048 x 1080 - 2K", {2048, 1080}, "*.dpx"},
        {{2880, 1200}, "DPX", "1280 x 720 - HD 720", {1280, 720}, "*.dpx"},
        {{1440, 1080}, "DPX", "2048 x 1080 - 2K", {2048, 1080}, "*.dpx"},
        {{1440, 1080}, "Apple ProRes", "4096 x 2160 - 4K", {4096, 2160}, "*.mov"},
        // The clip's framing: fit height and stretch.
        {{2880, 1200}, "DPX", "2048 x 1080 - 2K", {2048, 1080}, "*.dpx", 1},
        {{2880, 1200}, "Apple ProRes", "4096 x 2160 - 4K", {4096, 2160}, "*.mov", 2},
        {{1440, 1080}, "DPX", "2048 x 1080 - 2K", {2048, 1080}, "*.dpx", 1},
    });
}

TEST_F(ExportDialogEndToEndTest, AGradedTimelineOfMixedShapesExportsAtTwoKAndFourK)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    JobsClipOptions wide;
    wide.width = 1920;
    wide.height = 1080;
    wide.frames = 2;
    // Copied after the frame count is set, so both clips have two frames and differ in size alone.
    JobsClipOptions scope = wide;
    scope.width = 2880;
    scope.height = 1200;
    auto const graded = generatedClip(wide);
    // Taking all colour out gives the first clip a look of its own, so the timeline mixes a graded
    // and an ungraded clip. The test reads sizes and frame counts, not the colours.
    graded->getLookSettings()->Saturation().set(0.0f);
    QList<boost::shared_ptr<TOVA::Clip>> const clips{graded, generatedClip(scope)};

    struct Case
    {
        char const* format;
        char const* size;
        QSize expected;
        char const* pattern;
    } const cases[] = {
        {"Apple ProRes", "2048 x 1080 - 2K", {2048, 1080}, "*.mov"},
        {"DPX", "4096 x 2160 - 4K", {4096, 2160}, "*.dpx"},
    };
    int n = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.size);
        QString const out = folder(QStringLiteral("tl%1").arg(++n));
        QString const name = QStringLiteral("Timeline %1").arg(n);
        presetFromDialog(*tool, name, QString::fromLatin1(c.format), QString::fromLatin1(c.size), {}, out);
        // The typed file name gets its extension from the pattern: "*.mov" loses its first
        // character and gives "Sequence.mov" in the case's folder. The remove() drops a trailing
        // star, which a pattern like "*.tif*" would have.
        QStringList const files =
            exportedTimeline(*tool, clips, name,
                             out + QStringLiteral("/Sequence") +
                                 QString::fromLatin1(c.pattern).mid(1).remove(QLatin1Char('*')),
                             out, QString::fromLatin1(c.pattern));
        ASSERT_FALSE(files.isEmpty());
        if (files.first().endsWith(QLatin1String(".mov"))) {
            QJsonObject video;
            for (QJsonValue const stream : probeMedia(files.first()).value("streams").toArray())
                if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
                    video = stream.toObject();
            EXPECT_EQ(QSize(video.value("width").toInt(), video.value("height").toInt()), c.expected);
            // Two clips of two frames each make four frames in one movie.
            EXPECT_EQ(video.value("nb_frames").toString(), QStringLiteral("4"));
        } else {
            EXPECT_EQ(files.size(), 4) << files.join(' ').toStdString();
            // Every still is measured here because the frames come from clips of two shapes; the
            // first file alone would say nothing about the second clip.
            for (QString const& file : files)
                EXPECT_EQ(stillSize(file), c.expected) << file.toStdString();
        }
    }
}

// A 4:3 raw clip after a 16:9 one on a 16:9 timeline, exported from the timeline through the dialog at the
// timeline's size: the 4:3 clip's frames are its own picture, frame line and all, between black borders at
// the sides, exactly as the clip exported alone through the dialog at its own size, with ffmpeg's pad
// around it.
TEST_F(ExportDialogEndToEndTest, ARawClipOfAnotherAspectOnATimelineExportsWholeAsItDoesAlone)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    auto const framed = [this](std::uint32_t width, std::uint32_t height) {
        JobsClipOptions options;
        options.frames = 2;
        options.width = width;
        options.height = height;
        // The generated picture has a bright line along its edge, so a picture that was cropped or
        // shifted can be told from a whole one.
        options.mosaic = pellix::test::framedMosaic;
        return boost::shared_ptr<TOVA::Clip>(generatedClip(options));
    };
    // The same clip object goes into both exports, so the two sets of frames can be compared
    // sample by sample.
    auto const tall = framed(480, 360);
    // The DPX frames of the clips' timeline, through a preset the dialog makes at the size.
    auto const exported = [&](QList<boost::shared_ptr<TOVA::Clip>> const& clips, QSize size) {
        // The size in the name keeps the two presets and their folders apart, as both are made in
        // the same tool window.
        QString const name = QStringLiteral("Aspect %1x%2").arg(size.width()).arg(size.height());
        QString const out = folder(name);
        presetFromDialog(*tool, name, QStringLiteral("DPX"), QStringLiteral("Custom"), size, out);
        return exportedTimeline(*tool, clips, name, out + QStringLiteral("/Sequence.dpx"), out,
                                QStringLiteral("*.dpx"));
    };
    // The timeline is as high as the 4:3 clip, so that clip needs no scaling: 640 - 480 leaves 160
    // columns, 80 black ones on each side.
    QStringList const timeline = exported({framed(640, 360), tall}, {640, 360});
    QStringList const alone = exported({tall}, {480, 360});
    ASSERT_EQ(timeline.size(), 4);
    ASSERT_EQ(alone.size(), 2);
    for (int k = 0; k < 2; ++k) {
        // Frames 0 and 1 of the timeline belong to the 16:9 clip, so the 4:3 clip's frame k is the
        // timeline's frame k + 2.
        SCOPED_TRACE(timeline[k + 2].toStdString());
        std::vector<float> const shown = pellix::test::ffmpegFrameSamples(timeline[k + 2]);
        ASSERT_EQ(shown.size(), std::size_t(640 * 360 * 3));
        // ffmpeg puts the lone 480 x 360 frame at x = 80, y = 0 on a black 640 x 360 canvas, which
        // is where the timeline should have placed it. The difference allowed is 1/1023, one step
        // of a 10-bit value.
        pellix::test::SampleDifference const d = pellix::test::sampleDifference(
            shown, pellix::test::ffmpegFrameSamples(alone[k], QStringLiteral("pad=640:360:80:0:black")));
        EXPECT_LE(d.worst, 1.0 / 1023) << "mean " << d.mean;
        // This is the green sample of row 4, column 320, at index (4 * 640 + 320) * 3 + 1 = 8641.
        // It has to be bright, because two exports that had both lost the line would still agree
        // with each other.
        EXPECT_GT(shown[(4 * 640 + 320) * 3 + 1], 0.5f) << "the frame line at the top";
    }
}

// A "Markers only" export of a timeline from the timeline window, through the dialog: one clip cut in twice
// (its later frames first) with a mark in each part and one outside it, another clip between them. Each
// frame out is a marked frame the sequence shows, once, in the sequence's order, and is the frame the
// whole sequence's export has at that place.
TEST_F(ExportDialogEndToEndTest, AMarkersOnlyExportOfATimelineGivesTheMarkedFramesItShowsOnceEachInItsOrder)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    JobsClipOptions options;
    options.frames = 12;
    options.markers = {2, 9};
    auto const shot = generatedClip(options);
    // The options are reused for the second clip, so both the length and the marks are replaced
    // after the first clip has been made.
    options.frames = 4;
    options.markers = {1};
    auto const other = generatedClip(options);
    // Every part is a copy, so setting its range leaves the clip and the other part alone. Both
    // ends are included: 6 to 11 is six frames.
    auto const part = [&shot](long in, long out) {
        auto const piece = shot->copy(false, false);
        piece->setInAndOut(in, out);
        return piece;
    };
    // Frames 6-11 of the first clip (mark 9), the other clip (mark 1), frames 0-5 of the first (mark 2).
    QList<boost::shared_ptr<TOVA::Clip>> const clips{part(6, 11), other, part(0, 5)};
    // Places in the sequence, counted from 0. The first part starts at 0 and begins with frame 6,
    // so mark 9 is at 9 - 6 = 3. The other clip starts at 6, so its mark 1 is at 7. The last part
    // starts at 10 with frame 0, so mark 2 is at 12.
    std::vector<int> const shown = {3, 7, 12};

    // Indexed by the markers flag: 0 is the whole sequence and 1 the marked frames.
    QStringList exported[2];
    for (bool const markers : {false, true}) {
        QString const name = markers ? QStringLiteral("Marked frames") : QStringLiteral("Whole sequence");
        QString const out = folder(name);
        presetFromDialog(*tool, name, QStringLiteral("DPX"), QStringLiteral("Clip"), {}, out,
                         [markers](SelectExporterDialog& dialog) {
                             // Set for both presets, so the whole-sequence export does not depend
                             // on how the box stands when the dialog opens.
                             dialog.framesPage()->markersOnlyBox()->setChecked(markers);
                         });
        exported[markers] = exportedTimeline(*tool, clips, name, out + QStringLiteral("/Sequence.dpx"), out,
                                             QStringLiteral("*.dpx"));
    }
    // In the order of the frame numbers the names carry.
    for (QStringList& files : exported)
        std::sort(files.begin(), files.end(), [](QString const& a, QString const& b) {
            // The number is the next to last part of the name when split at dots: a name ending in
            // ".0012.dpx" gives 12. Comparing numbers keeps the order right even if they have
            // different numbers of digits.
            return a.section(QLatin1Char('.'), -2, -2).toInt() < b.section(QLatin1Char('.'), -2, -2).toInt();
        });
    // 6 + 4 + 6 frames. The index into this list is the place in the sequence, which the
    // comparison below relies on.
    ASSERT_EQ(exported[0].size(), 16) << exported[0].join(' ').toStdString();
    // The first clip is used twice and has two marks. If marks outside a part's range were
    // exported too, there would be five files instead of three.
    ASSERT_EQ(exported[1].size(), int(shown.size())) << exported[1].join(' ').toStdString();
    for (std::size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(exported[1][int(k)].toStdString());
        pellix::test::SampleDifference const d =
            pellix::test::sampleDifference(pellix::test::ffmpegFrameSamples(exported[1][int(k)]),
                                           pellix::test::ffmpegFrameSamples(exported[0][shown[k]]));
        // No tolerance is needed: both exports render the same frame with the same format and
        // size, so the samples must be identical.
        EXPECT_EQ(d.worst, 0.0) << "the sequence's frame " << shown[k];
    }
}
