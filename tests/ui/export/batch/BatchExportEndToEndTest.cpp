// A DPX export of a generated clip from the export tool, through the bin exporter and the catcher, queued
// and run by the batch list: the files are read back by ffprobe, the row shows Finished and the log has
// the job's line. An overwrite export stopped from the batch list leaves every frame of the folder whole.
#include "support/FfmpegSamples.h"
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "audio/ClipExternalAudio.h"
#include "clip/kinds/LazyClip.h"
#include "decode/ZarnImage.h"
#include "decode/sdk/LutFunctions.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/BatchListModel.h"
#include "k7q/schema.h"
#include "look/ClipLookSettings.h"
#include "look/ClipLookTypes.h"
#include "prefs/ZarnTovaPreferences.h"
#include "timeline/SharedTimelineContext.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/export/WholeBinSelection.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/exporters/BinWindowExporter.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace {

using AllOf = exportuitest::WholeBinSelection;

} // namespace

class BatchExportEndToEndTest : public ExportPanelTest
{
protected:
    // The bin's one clip exported from the tool window through its current preset and run by the batch
    // list to its end: the row's status and description.
    std::pair<QString, QString> exportedRow(ExportToolWidget& tool, boost::shared_ptr<TOVA::K7QClip> const& clip)
    {
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        AllOf bin;
        bin.all << boost::make_shared<TOVA::LazyClip>(clip, 0);
        BinWindowExporter exporter;
        exporter.connectTo(*preferences, &tool, &catcher, &bin);
        BatchListToolWidget batch;
        batch.connectTo(preferences.get(), nullptr, &catcher);

        tool.exportCurrentPreset();
        EXPECT_EQ(batch.model()->rowCount(), 1);
        if (batch.model()->rowCount() != 1)
            return {};
        EXPECT_TRUE(processUntil(
            [&] {
                return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted;
            },
            60000));
        return {batch.model()->data(batch.model()->index(0, 7)).toString(),
                batch.model()->data(batch.model()->index(0, 8)).toString()};
    }

    static QString logText()
    {
        QFile file(BatchListToolWidget::batchLogFile(QDate::currentDate()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    std::unique_ptr<ZarnTovaPreferences> preferences = std::make_unique<ZarnTovaPreferences>();
};

TEST_F(BatchExportEndToEndTest, ADpxExportFromTheToolWindowEndsAsAFinishedRowWithFiles)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QDir(BatchListToolWidget::batchLogFolder()).removeRecursively();
    auto tool = makeTool();
    QString const out = folder("dpx");
    ExportPresetPtr preset = presetOf(0, 1, out);
    preset->name = QStringLiteral("Dailies DPX");
    preset->formats.first()->useClipResolution = true;
    QModelIndex const item = addTopLevel(*tool, preset);
    select(*tool, {item});
    tool->setCurrentExportTarget(ExportPresetController::BinAllClips);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    AllOf bin;
    bin.all << boost::make_shared<TOVA::LazyClip>(generatedClip(), 0);
    BinWindowExporter exporter;
    exporter.connectTo(*preferences, tool.get(), &catcher, &bin);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);

    tool->exportCurrentPreset();
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil(
        [&] {
            return batch.model()->getSelectedBatchJobStatus(batch.model()->index(0, 0)) >= BatchJob::Aborted;
        },
        60000));
    ASSERT_TRUE(processUntil([&] { return logText().contains("FINISHED"); }));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 7)).toString(), QStringLiteral("Finished"));
    EXPECT_EQ(batch.model()->data(batch.model()->index(0, 3)).toString(), QStringLiteral("Dailies DPX"));

    QStringList files;
    QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    QStringList everything;
    QDirIterator all(out, QDir::Files, QDirIterator::Subdirectories);
    while (all.hasNext())
        everything << all.next();
    ASSERT_EQ(files.size(), 4) << everything.join(' ').toStdString() << lineWith("rror");
    for (QString const& file : files) {
        QJsonObject const probe = probeMedia(file);
        ASSERT_FALSE(probe.isEmpty()) << file.toStdString();
        QJsonObject const stream = probe.value("streams").toArray().first().toObject();
        EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("dpx"));
        EXPECT_EQ(stream.value("width").toInt(), 64);
        EXPECT_EQ(stream.value("height").toInt(), 32);
    }
    QStringList const lines = logText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("\tDailies DPX\t"));
}

// A clip whose look came back naming a creative LUT that is gone, exported from the tool window: the row
// ends "Finished with Error" naming the clip, the file and why, and no frame is written.
TEST_F(BatchExportEndToEndTest, AnExportOfALookWhoseLutIsGoneEndsAsAnErrorRowNamingTheFile)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    QString const out = folder("unapplied");
    ExportPresetPtr preset = presetOf(0, 1, out);
    preset->name = QStringLiteral("Graded DPX");
    preset->formats.first()->useClipResolution = true;
    QModelIndex const item = addTopLevel(*tool, preset);
    select(*tool, {item});
    tool->setCurrentExportTarget(ExportPresetController::BinAllClips);

    // The look saved with its LUT, which has gone since, as a project or sidecar brings it back.
    auto const clip = generatedClip();
    QString const gone = folder("luts") + QStringLiteral("/gone.cube");
    QString const look = folder("looks") + QStringLiteral("/graded.VMK");
    {
        QFile cube(gone);
        ASSERT_TRUE(cube.open(QIODevice::WriteOnly));
        cube.write("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    }
    void* const lut = K7QSDK::Load3DLut(gone.toUtf8().constData(), nullptr);
    ASSERT_NE(lut, nullptr);
    clip->getLookSettings()->CreativeLUT().set(lut);
    clip->getLookSettings()->EnableCreativeLUT().set(true);
    ASSERT_TRUE(clip->saveToVmk(look));
    QFile saved(look);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(saved.readAll());
    saved.close();
    text.replace(QRegularExpression(QStringLiteral("lut_path=\"[^\"]*\"")),
                 QStringLiteral("lut_path=\"%1\"").arg(gone));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(text.toUtf8());
    saved.close();
    ASSERT_TRUE(QFile::remove(gone));
    ASSERT_TRUE(clip->loadVmk(look));

    auto const [status, said] = exportedRow(*tool, clip);
    EXPECT_EQ(status, QStringLiteral("Finished with Error"));
    EXPECT_TRUE(
        said.contains(QStringLiteral("the look of %1 cannot be applied: its creative LUT %2 cannot be "
                                     "read: the file does not exist")
                          .arg(clip->base_name(), gone)))
        << said.toStdString();
    QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

TEST_F(BatchExportEndToEndTest, AnExportOfALookWhoseSyncedSoundIsGoneEndsAsAnErrorRowNamingTheFile)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    QString const out = folder("unsynced");
    ExportPresetPtr preset = presetOf(ExportFormat::AppleProRes, 1, out);
    preset->name = QStringLiteral("Synced ProRes");
    preset->formats.first()->useClipResolution = true;
    preset->formats.first()->trackAudioMask = 0xF;
    select(*tool, {addTopLevel(*tool, preset)});
    tool->setCurrentExportTarget(ExportPresetController::BinAllClips);

    // The look saved with a synced recorder file, which has gone since.
    auto const clip = generatedClip();
    QString const sound = folder("sound") + QStringLiteral("/take.wav");
    QProcess make;
    make.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=500:duration=1",
                                          "-ar", "48000", "-ac", "2", "-c:a", "pcm_s24le", sound});
    ASSERT_TRUE(make.waitForFinished(600000) && make.exitCode() == 0);
    auto const audio = boost::dynamic_pointer_cast<ClipExternalAudio>(clip->getBaseAudio());
    ASSERT_TRUE(audio);
    audio->setExternalAudioFile(sound, QStringLiteral("take"), 0, 0, 0);
    ASSERT_TRUE(audio->getAudioClip());
    QString const look = folder("looks") + QStringLiteral("/synced.VMK");
    ASSERT_TRUE(clip->saveToVmk(look));
    ASSERT_TRUE(QFile::remove(sound));
    ASSERT_TRUE(clip->loadVmk(look));

    auto const [status, said] = exportedRow(*tool, clip);
    EXPECT_EQ(status, QStringLiteral("Finished with Error"));
    EXPECT_EQ(said, QStringLiteral("the look of %1 cannot be applied: its synced sound %2 cannot be read: the "
                                   "file does not exist")
                        .arg(clip->base_name(), sound));
    QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

// One bit of an item's length flipped on the card, exported from the tool window. In the header the look the
// clip was shot with is partly lost: the row ends "Finished with Error" naming the file, with no frame
// written. In frame 2's item list: the row ends at that frame, the frames before it written.
TEST_F(BatchExportEndToEndTest, AClipWhoseItemListDoesNotParseEndsAsAnErrorRowSayingWhere)
{
    using Flip = pellix::test::K7QFixtureOptions::FlippedItemLength;
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    struct Case
    {
        char const* what;
        Flip flip;
        char const* said; // CLIP and FILE stand for the clip's name and file
        int frames;
    } const cases[] = {
        {"the header", Flip{std::nullopt, k7q::tag::Iso, 2},
         "the look of CLIP cannot be applied: the metadata of FILE is damaged, so the look it was shot with "
         "cannot be read",
         0},
        {"frame 2", Flip{2, k7q::tag::BlackLevel, 2}, "frame 2 could not be made", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const out = folder(QStringLiteral("damaged%1").arg(&c - cases));
        ExportPresetPtr preset = presetOf(0, 1, out);
        preset->name = QStringLiteral("Damaged DPX %1").arg(&c - cases);
        preset->formats.first()->useClipResolution = true;
        select(*tool, {addTopLevel(*tool, preset)});
        tool->setCurrentExportTarget(ExportPresetController::BinAllClips);
        JobsClipOptions options;
        options.frames = 4;
        options.flippedItemLengths = {c.flip};
        auto const clip = generatedClip(options);

        auto const [status, said] = exportedRow(*tool, clip);
        EXPECT_EQ(status, QStringLiteral("Finished with Error"));
        EXPECT_TRUE(said.startsWith(QString::fromLatin1(c.said)
                                        .replace(QStringLiteral("CLIP"), clip->base_name())
                                        .replace(QStringLiteral("FILE"), clip->path())))
            << said.toStdString();
        QStringList files;
        QDirIterator it(out, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QFileInfo(it.next()).fileName();
        EXPECT_EQ(files.size(), c.frames) << files.join(' ').toStdString();
    }
}

// Exported from the tool window in ZWG / LogM4P, a clip of the default look (Medium Contrast, Soft) carries
// neither: the LUT creator's display cube, applied by ffmpeg to the log frame, gives the display export.
TEST_F(BatchExportEndToEndTest, ALogExportFromTheToolWindowTakesTheLutCreatorsCubeToTheDisplayExport)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto const clip = generatedClip();
    auto const look = clip->getLookSettings();
    look->OutputToneMap().set(ClipLookTypes::ToneMapType(1));
    look->RollOff().set(ClipLookTypes::RollOffType(3));
    look->ExposureCompensation().set(0.6f);
    clip->setInAndOut(0, 0);
    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    AllOf bin;
    bin.all << boost::make_shared<TOVA::LazyClip>(clip, 0);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);

    // The first frame the tool window's export of the preset wrote, as ffmpeg reads it after the filter.
    auto exported = [&](char const* name, int colorSpace, int gamma, QString const& filter = QString()) {
        auto tool = makeTool();
        QString const out = folder(name);
        ExportPresetPtr preset = presetOf(ExportFormat::TIFF, 1, out);
        preset->name = QString::fromLatin1(name);
        ExportFormat& format = *preset->formats.first();
        format.useClipResolution = true;
        format.pixelType = unsigned(ZarnImage::RGB16I);
        format.imagePipeline = QStringLiteral("Full");
        format.outputTransform.setColorSpace(OutputTransformSettings::OtsColorSpace(colorSpace));
        format.outputTransform.setGamma(OutputTransformSettings::OtsGamma(gamma));
        select(*tool, {addTopLevel(*tool, preset)});
        tool->setCurrentExportTarget(ExportPresetController::BinAllClips);
        BinWindowExporter exporter;
        exporter.connectTo(*preferences, tool.get(), &catcher, &bin);
        int const row = batch.model()->rowCount();
        tool->exportCurrentPreset();
        std::vector<float> samples;
        EXPECT_EQ(batch.model()->rowCount(), row + 1);
        if (batch.model()->rowCount() != row + 1)
            return samples;
        EXPECT_TRUE(processUntil(
            [&] {
                return batch.model()->getSelectedBatchJobStatus(batch.model()->index(row, 0)) >=
                       BatchJob::Aborted;
            },
            60000));
        EXPECT_EQ(batch.model()->data(batch.model()->index(row, 7)).toString(), QStringLiteral("Finished"));
        QStringList files;
        QDirIterator it(out, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        if (files.isEmpty()) {
            ADD_FAILURE() << name << ": no frame";
            return samples;
        }
        return pellix::test::ffmpegFrameSamples(files.first(), filter);
    };
    std::vector<float> const display = exported("display", 1, 1005);
    ASSERT_FALSE(display.empty());
    QString const cube = folder("cubes") + QStringLiteral("/display.cube");
    ASSERT_EQ(TOVA::K7QClip::saveCreativeLut(
                  ClipLookTypes::ColorSpaceType(1), ClipLookTypes::GammaCurveType(1005),
                  ClipLookTypes::ToneMapType(1), ClipLookTypes::RollOffType(3), 10000, 33, cube),
              0);
    std::vector<float> const graded = exported("logm4p", 1003, 1007, QStringLiteral("lut3d=file=") + cube);
    ASSERT_EQ(graded.size(), display.size());
    pellix::test::SampleDifference const d = pellix::test::sampleDifference(graded, display);
    EXPECT_LT(d.mean, 1e-3);
    // The lattice rounds the corners where a channel clips.
    EXPECT_LT(d.worst, 0.03) << "mean " << d.mean;
}

// Named: the suites of this folder are built as one unit.
namespace batchexport {

// The DPX frames below the folder, sorted by name, with their inodes: a frame put in place is a new file.
std::vector<std::pair<QString, ino_t>> dpxFrames(QString const& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.dpx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    std::vector<std::pair<QString, ino_t>> frames;
    for (QString const& file : files) {
        struct stat info = {};
        if (::stat(QFile::encodeName(file).constData(), &info) == 0)
            frames.emplace_back(file, info.st_ino);
    }
    return frames;
}

} // namespace batchexport

using batchexport::dpxFrames;

// An overwrite export into the folder of an earlier one, stopped with "Abort All" once its second frame is
// in place: the frames it finished took the place of the earlier ones, and every other frame of the
// earlier export stands, each whole as ffprobe reads it.
TEST_F(BatchExportEndToEndTest, AStoppedOverwriteExportLeavesEveryFrameOfTheFolderWhole)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto tool = makeTool();
    QString const out = folder("over");
    ExportPresetPtr preset = presetOf(0, 1, out);
    preset->name = QStringLiteral("Over DPX");
    preset->fileCreationMode = 1;
    preset->formats.first()->useClipResolution = true;
    // One writer: the stop comes while most frames are still to be written.
    preset->formats.first()->exporterData = QStringLiteral("<DPXS><MaxWriters value=\"1\"/></DPXS>");
    QModelIndex const item = addTopLevel(*tool, preset);
    select(*tool, {item});
    tool->setCurrentExportTarget(ExportPresetController::BinAllClips);

    ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
    AllOf bin;
    JobsClipOptions options;
    options.frames = 24;
    options.width = 2048;
    options.height = 1080;
    bin.all << boost::make_shared<TOVA::LazyClip>(generatedClip(options), 0);
    BinWindowExporter exporter;
    exporter.connectTo(*preferences, tool.get(), &catcher, &bin);
    BatchListToolWidget batch;
    batch.connectTo(preferences.get(), nullptr, &catcher);
    auto const status = [&](int row) {
        return batch.model()->getSelectedBatchJobStatus(batch.model()->index(row, 0));
    };

    tool->exportCurrentPreset();
    ASSERT_EQ(batch.model()->rowCount(), 1);
    ASSERT_TRUE(processUntil([&] { return status(0) >= BatchJob::Aborted; }, 120000));
    ASSERT_EQ(status(0), BatchJob::Finished) << lineWith("rror");
    auto const earlier = dpxFrames(out);
    ASSERT_EQ(earlier.size(), 24u);

    tool->exportCurrentPreset();
    ASSERT_EQ(batch.model()->rowCount(), 2);
    // Once the second frame of the new export is in place.
    ASSERT_TRUE(processUntil(
        [&] {
            auto const now = dpxFrames(out);
            return now.size() == 24u && now[1].second != earlier[1].second;
        },
        120000));
    QAbstractButton* abortAll = nullptr;
    for (QAbstractButton* button : batch.findChildren<QAbstractButton*>())
        if (button->text() == QLatin1String("Abort All"))
            abortAll = button;
    ASSERT_NE(abortAll, nullptr);
    abortAll->click();
    ASSERT_TRUE(processUntil([&] { return status(1) >= BatchJob::Aborted; }, 120000));
    EXPECT_EQ(status(1), BatchJob::Aborted);

    auto const after = dpxFrames(out);
    ASSERT_EQ(after.size(), earlier.size()) << "a frame is missing";
    std::size_t renewed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].first, earlier[i].first);
        // The stopped export's frames are its own, from the first on; the rest are the earlier export's.
        if (after[i].second != earlier[i].second) {
            EXPECT_EQ(renewed, i) << after[i].first.toStdString();
            ++renewed;
        }
        QJsonObject const stream = probeMedia(after[i].first).value("streams").toArray().first().toObject();
        EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("dpx"))
            << after[i].first.toStdString();
        EXPECT_EQ(stream.value("width").toInt(), 2048);
    }
    EXPECT_GE(renewed, 2u);
    EXPECT_LT(renewed, after.size()) << "the export was over before the stop";
    QStringList hidden;
    QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (QFileInfo(it.next()).fileName().startsWith(QLatin1Char('.')))
            hidden << it.filePath();
    EXPECT_EQ(hidden, QStringList()) << "a temporary is left";
}
