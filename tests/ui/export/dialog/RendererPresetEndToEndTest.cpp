// A preset saved on the EXPORT page, rendered by name: by the renderer job the window starts and by the
// renderer run from a script line, each movie read by ffprobe; a name no page lists ends both with an error
// that names it. A script the window writes for a chosen file name renders into that folder under bash.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "clip/kinds/LazyClip.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/catcher/kinds/ExportJobVoltrun.h"
#include "export/jobs/BatchListModel.h"
#include "export/jobs/ExportPathDialogs.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/ModalScript.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/export/WholeBinSelection.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/dialog/SelectExporterDialog.h"
#include "ui/export/dialog/SelectExporterFormatPage.h"
#include "ui/export/dialog/SelectExporterOptionsPage.h"
#include "ui/export/exporters/BinWindowExporter.h"
#include "ui/export/settings/OutputSettingsDialog.h"
#include "ui/export/settings/ProResExportSettingsDialog.h"
#include "ui/export/settings/TovaOutputTransformSettingsGroupBox.h"
#include "ui/widgets/TovaCorrectionControl.h"
#include "ui/widgets/TovaDropDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>

#include <algorithm>
#include <map>

using pellix::test::ModalScript;

// Named: the suites of this folder are built as one unit.
namespace rendererpreset {

void choose(QComboBox* box, QString const& text)
{
    int const index = box->findText(text);
    EXPECT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

QStringList moviesIn(QString const& folder)
{
    QStringList movies;
    QDirIterator it(folder, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        movies << it.next();
    return movies;
}

// The profile of the first video stream ffprobe reads, empty when it reads none.
QString videoProfile(QString const& movie)
{
    for (QJsonValue const stream : probeMedia(movie).value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == QLatin1String("video"))
            return stream.toObject().value("codec_name").toString() + QLatin1Char(' ') +
                   stream.toObject().value("profile").toString();
    return QString();
}

} // namespace rendererpreset

using namespace rendererpreset;

class RendererPresetEndToEndTest : public ExportPanelTest
{
protected:
    // The page keeps its presets where Pellix Pro does, which is where the renderer looks.
    RendererPresetEndToEndTest()
        : organisation(QCoreApplication::organizationName()), application(QCoreApplication::applicationName())
    {
        QCoreApplication::setOrganizationName(QStringLiteral("zarn"));
        QCoreApplication::setApplicationName(QStringLiteral("Pellix"));
    }
    ~RendererPresetEndToEndTest() override
    {
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }

    static QString renderer() { return QCoreApplication::applicationDirPath() + QStringLiteral("/VOLTrun"); }

    QString const organisation, application;
};

TEST_F(RendererPresetEndToEndTest, APresetSavedOnTheExportPageIsRenderedByNameByTheJobAndByTheRenderer)
{
    ASSERT_TRUE(sdkReady());
    ASSERT_TRUE(QFileInfo(renderer()).isExecutable()) << renderer().toStdString();
    auto tool = makeTool();
    QString const out = folder("house");
    {
        ModalScript script;
        script.then([&out](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            dialog->nameEdit()->setText(QStringLiteral("House HQ"));
            SelectExporterFormatPage* page = dialog->formatPage();
            choose(page->formatBox(), QStringLiteral("Apple ProRes"));
            ProResExportSettingsDialog* prores = page->proResDialog();
            choose(prores->codecBox(), QStringLiteral("ProRes 422 HQ"));
            prores->accept();
            ExportPreset where;
            where.outputFolder = out;
            page->outputSettingsDialog()->setPreset(where);
            choose(page->locationBox(), QStringLiteral("Custom Output"));
            dialog->optionsPage()->voltrunBox()->setChecked(true);
            QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            return true;
        });
        tool->addPreset();
        EXPECT_TRUE(script.done());
    }
    ExportPresetPtr const made = tool->selectedPreset();
    ASSERT_TRUE(made);
    ASSERT_TRUE(made->useVoltrun);
    // The page's files are on disk: the tool's own state goes before the renderer reads them.
    tool.reset();

    JobsClipOptions options;
    options.frames = 3;
    auto const clip = generatedClip(options);

    // The job an export from the window runs for a preset that uses the renderer.
    clip->setInAndOut(0, 2);
    ExportJobVoltrun job(clip, made);
    runJob(job);
    EXPECT_EQ(job.getStatus(), BatchJob::Finished) << job.getDescription().toStdString();
    QStringList const fromJob = moviesIn(out);
    ASSERT_EQ(fromJob.size(), 1) << fromJob.join(' ').toStdString();
    EXPECT_EQ(videoProfile(fromJob.first()), QStringLiteral("prores HQ"));

    // A script line names the preset as the page shows it.
    QString const scripted = folder("scripted");
    QProcess run;
    run.start(renderer(),
              {QStringLiteral("--exportPreset"), QStringLiteral("House HQ"), QStringLiteral("--i"),
               clip->path(), QStringLiteral("--outDir"), scripted, QStringLiteral("-s"), QStringLiteral("0"),
               QStringLiteral("-e"), QStringLiteral("2")});
    ASSERT_TRUE(run.waitForFinished(600000));
    QByteArray const said = run.readAllStandardError();
    EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
    QStringList const fromScript = moviesIn(scripted);
    ASSERT_EQ(fromScript.size(), 1) << said.toStdString();
    EXPECT_EQ(videoProfile(fromScript.first()), QStringLiteral("prores HQ"));

    // A name the page does not list ends the run and the job, naming it.
    run.start(renderer(), {QStringLiteral("--exportPreset"), QStringLiteral("House H"), QStringLiteral("--i"),
                           clip->path(), QStringLiteral("--outDir"), folder("none"), QStringLiteral("-s"),
                           QStringLiteral("0"), QStringLiteral("-e"), QStringLiteral("0")});
    ASSERT_TRUE(run.waitForFinished(600000));
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(run.readAllStandardError().contains("no export preset is named \"House H\""));
    auto const renamed = boost::make_shared<ExportPreset>(*made);
    renamed->name = QStringLiteral("House H");
    ExportJobVoltrun unknown(clip, renamed);
    runJob(unknown);
    EXPECT_EQ(unknown.getStatus(), BatchJob::FinishedWithError);
    EXPECT_TRUE(unknown.getDescription().contains(QStringLiteral("no export preset is named \"House H\"")))
        << unknown.getDescription().toStdString();
}

// The peak of an HDR-2084 preset reaches the rendered frames: saved on the page (which has no peak control
// and gives 10000 nits) its frames go past the code of 1000 nits; with its file's peak set to 1000 they top
// at PQ(1000 nits), 0.7518, also once the preset is edited and saved on the page again. ffmpeg reads them.
TEST_F(RendererPresetEndToEndTest, ThePeakOfAnHdrPresetTopsTheRenderedFramesAndAnEditOnThePageKeepsIt)
{
    ASSERT_TRUE(sdkReady());
    JobsClipOptions options;
    options.frames = 1;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    QString const name = QStringLiteral("Pq Delivery");
    auto tool = makeTool();
    auto const saveOnPage = [&](bool choose2084) {
        ModalScript script;
        script.then([&](QWidget* widget) {
            auto* dialog = qobject_cast<SelectExporterDialog*>(widget);
            if (!dialog)
                return false;
            if (choose2084) {
                dialog->nameEdit()->setText(name);
                SelectExporterFormatPage* page = dialog->formatPage();
                choose(page->formatBox(), QStringLiteral("TIFF"));
                choose(page->transformBox()->getGammaCurveWidget(), QStringLiteral("HDR-2084"));
            }
            QAbstractButton* save = pellix::test::findButton(dialog, QStringLiteral("Save"));
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            return true;
        });
        if (choose2084)
            tool->addPreset();
        else
            tool->editPreset();
        EXPECT_TRUE(script.done());
    };
    // The brightest 16-bit value of the frame the renderer writes for the preset.
    auto const brightest = [&](QString const& tag) {
        QString const out = folder(tag);
        QProcess run;
        run.start(renderer(), {QStringLiteral("--exportPreset"), name, QStringLiteral("--i"), clip->path(),
                               QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                               QStringLiteral("-e"), QStringLiteral("0")});
        EXPECT_TRUE(run.waitForFinished(600000));
        QByteArray const said = run.readAllStandardError();
        EXPECT_EQ(run.exitCode(), 0) << said.toStdString();
        QDirIterator it(out, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext())
            return -1;
        QProcess read;
        read.start(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), it.next(),
                    QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("rgb48le"), QStringLiteral("-")});
        EXPECT_TRUE(read.waitForFinished(600000));
        QByteArray const pixels = read.readAllStandardOutput();
        EXPECT_EQ(pixels.size(), 256 * 128 * 6);
        int top = 0;
        for (int i = 0; i + 1 < pixels.size(); i += 2)
            top = std::max(top, int(std::uint8_t(pixels[i])) | int(std::uint8_t(pixels[i + 1])) << 8);
        return top;
    };
    // The page's file of the preset.
    auto const presetFile = [&] {
        QString const tree =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/zarn/Pellix/Presets/ExportPresets");
        for (QDirIterator it(tree, QDir::Files); it.hasNext();) {
            QString const path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Gamma=\"1004\""))
                return path;
        }
        return QString();
    };
    int const pq1000 = int(0.7518 * 65535) + 2;

    saveOnPage(true);
    QString const file = presetFile();
    ASSERT_FALSE(file.isEmpty());
    int const atPageDefault = brightest(QStringLiteral("page"));
    EXPECT_GT(atPageDefault, pq1000 + 1000) << "the clip's highlights go past 1000 nits";

    // The peak set in the file, as a preset made elsewhere holds it.
    QFile edit(file);
    ASSERT_TRUE(edit.open(QIODevice::ReadOnly));
    QByteArray text = edit.readAll();
    edit.close();
    ASSERT_TRUE(text.contains("PeakNits=\"10000\""));
    text.replace("PeakNits=\"10000\"", "PeakNits=\"1000\"");
    ASSERT_TRUE(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edit.write(text);
    edit.close();
    int const at1000 = brightest(QStringLiteral("file1000"));
    EXPECT_LE(at1000, pq1000);
    EXPECT_GT(at1000, int(0.70 * 65535)) << "the highlights reach the peak";

    // Edited and saved on the page again, the preset keeps its peak.
    tool.reset();
    tool = makeTool();
    QAbstractItemModel* const model = tool->getModel();
    ASSERT_TRUE(model);
    QModelIndexList const listed = model->match(model->index(0, 0), Qt::DisplayRole, name, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(listed.size(), 1);
    tool->setCurrentPreset(listed.first());
    ExportPresetPtr const loaded = tool->selectedPreset();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->name, name);
    saveOnPage(false);
    QFile again(presetFile());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_FALSE(again.readAll().contains("PeakNits=\"10000\""));
    EXPECT_EQ(brightest(QStringLiteral("resaved")), at1000);
}

namespace rendererpreset {

// The save dialog's answer, as the user picks the script's file name.
class ScriptFileAnswer : public ExportPathDialogs
{
public:
    explicit ScriptFileAnswer(QString file) : mFile(std::move(file)) { ExportPathDialogs::install(this); }
    ~ScriptFileAnswer() override { ExportPathDialogs::install(nullptr); }
    QString getSaveFileName(QString const&, QString const&) override { return mFile; }
    QString getExistingDirectory(QString const&, QString const&) override { return QString(); }

private:
    QString mFile;
};

using EveryClip = exportuitest::WholeBinSelection;

QStringList dpxFilesIn(QString const& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace rendererpreset

// A render script exported from the window for the bin's clips with "Ask for Output Filename": bash runs
// it, and the renderer writes each clip's frames into the folder the user chose for the script (ffprobe
// reads them). With the first clip gone, its line fails and the script stops there with its status.
TEST_F(RendererPresetEndToEndTest,
       AScriptFromTheWindowForAChosenFileNameRendersIntoThatFolderAndStopsAtAFailure)
{
    ASSERT_TRUE(sdkReady());
    ASSERT_TRUE(QFileInfo(renderer()).isExecutable()) << renderer().toStdString();
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 3;
    auto const first = generatedClip(options);
    auto const second = generatedClip(options);
    QString const chosen = folder("night $x \"q\" 'y' `id`");
    QString script;
    {
        ZarnTovaPreferences preferences;
        auto tool = makeTool();
        ExportPresetPtr preset = presetOf(0, 2);
        preset->name = QStringLiteral("Night DPX");
        preset->generateVoltrunBatchScript = true;
        preset->formats.first()->useClipResolution = true;
        select(*tool, {addTopLevel(*tool, preset)});
        tool->setCurrentExportTarget(ExportPresetController::BinAllClips);
        ScriptFileAnswer const answer(chosen + QStringLiteral("/night.batch"));
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        EveryClip bin;
        bin.all << boost::make_shared<TOVA::LazyClip>(first, 0)
                << boost::make_shared<TOVA::LazyClip>(second, 0);
        BinWindowExporter exporter;
        exporter.connectTo(preferences, tool.get(), &catcher, &bin);
        BatchListToolWidget batch;
        batch.connectTo(&preferences, nullptr, &catcher);
        tool->exportCurrentPreset();
        ASSERT_EQ(batch.model()->rowCount(), 1);
        auto const status = [&] {
            return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0));
        };
        ASSERT_TRUE(processUntil([&] { return status() >= BatchJob::Aborted; }, 60000));
        ASSERT_EQ(status(), BatchJob::Finished);
        QStringList const written = QDir(chosen).entryList({QStringLiteral("night*.batch")}, QDir::Files);
        ASSERT_EQ(written.size(), 1) << QDir(chosen).entryList().join(' ').toStdString();
        script = chosen + QLatin1Char('/') + written.first();
        // The page's files are on disk once the tool is gone: the renderer reads the preset from them.
    }

    QProcess bash;
    bash.start(QStringLiteral("bash"), {script});
    ASSERT_TRUE(bash.waitForFinished(300000));
    QByteArray const said = bash.readAllStandardError();
    ASSERT_EQ(bash.exitCode(), 0) << said.right(2000).toStdString();
    QStringList const frames = dpxFilesIn(chosen);
    ASSERT_EQ(frames.size(), 6) << frames.join(' ').toStdString() << said.right(2000).toStdString();
    for (auto const& clip : {first, second})
        EXPECT_EQ(frames.filter(clip->base_name()).size(), 3) << clip->base_name().toStdString();
    for (QString const& frame : frames) {
        QJsonObject const stream = probeMedia(frame).value("streams").toArray().first().toObject();
        EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("dpx")) << frame.toStdString();
    }

    for (QString const& frame : frames)
        QFile::remove(frame);
    ASSERT_TRUE(QFile::rename(first->path(), first->path() + QStringLiteral(".gone")));
    bash.start(QStringLiteral("bash"), {script});
    ASSERT_TRUE(bash.waitForFinished(300000));
    QByteArray const failed = bash.readAllStandardError();
    EXPECT_NE(bash.exitCode(), 0) << failed.right(2000).toStdString();
    EXPECT_TRUE(failed.contains("VOLTrun: cannot open")) << failed.right(2000).toStdString();
    EXPECT_EQ(dpxFilesIn(chosen), QStringList()) << "a line after the failed one ran";
    QFile::rename(first->path() + QStringLiteral(".gone"), first->path());
}
