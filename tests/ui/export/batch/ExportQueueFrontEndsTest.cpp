// One TIFF export of a generated clip through each front end of the export queue: the tool window and its
// batch list, the headless export that the helper programs run, and the VOLTrun program. Each ends in the
// same state with the same frames, read back by ffprobe and ffmpeg, and the same line in its batch log.
#include "ui/export/panel/ExportPanelTestSupport.h"

#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillSequenceClip.h"
#include "export/catcher/ExportJobCatcher.h"
#include "export/jobs/BatchListModel.h"
#include "prefs/ZarnTovaPreferences.h"
#include "support/StillSequenceFixture.h"
#include "timeline/SharedTimelineContext.h"
#include "timeline/TimeLine_Core.h"
#include "tools/headless-export/HeadlessExport.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/export/WholeBinSelection.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/exporters/BinWindowExporter.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>

namespace {

using OneClipBin = exportuitest::WholeBinSelection;

// What a front end left behind: its end state, its frames (path below its folder, what ffmpeg decodes of
// them) and its batch log lines.
struct FrontEnd
{
    BatchJob::JobStatus status = BatchJob::NotQueued;
    QStringList frames;
    QStringList pixels;
    QStringList lines;
};

QStringList logLines(QString const& file)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A line without its time, job id and start time: the status word with the name, the description and the
// preset name.
QStringList logFields(QString const& line)
{
    return line.split('\t').mid(1, 3);
}

QString decodedDigest(QString const& file)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                  QStringLiteral("-f"), QStringLiteral("md5"), QStringLiteral("-")});
    ffmpeg.waitForFinished(600000);
    return QString::fromUtf8(ffmpeg.readAllStandardOutput()).trimmed();
}

} // namespace

class ExportQueueFrontEndsTest : public ExportPanelTest
{
protected:
    // The frames below the folder, each checked with ffprobe.
    static void readFrames(QString const& root, FrontEnd& end)
    {
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (QString const& file : files) {
            end.frames << QDir(root).relativeFilePath(file);
            QJsonObject const stream = probeMedia(file).value("streams").toArray().first().toObject();
            EXPECT_EQ(stream.value("codec_name").toString(), QStringLiteral("tiff")) << file.toStdString();
            EXPECT_EQ(stream.value("width").toInt(), 64) << file.toStdString();
            EXPECT_EQ(stream.value("height").toInt(), 32) << file.toStdString();
            QString const digest = decodedDigest(file);
            EXPECT_TRUE(digest.startsWith(QLatin1String("MD5="))) << file.toStdString();
            end.pixels << digest;
        }
    }

    // What the window's batch list shows once the job of a preset exported from the bin has ended.
    struct WindowExport
    {
        BatchJob::JobStatus status = BatchJob::Error;
        QString rowStatus;
    };
    // Exports the clip from the bin with the preset saved in the tool window, into the batch list, and
    // waits for the job to end and leave the queue.
    void exportFromTheWindow(ExportPresetPtr const& preset, QString const& clipPath, int deadlineMs,
                             WindowExport& result)
    {
        exportFromTheWindow(preset, boost::make_shared<TOVA::K7QClip>(clipPath), deadlineMs, result);
    }
    void exportFromTheWindow(ExportPresetPtr const& preset, boost::shared_ptr<TOVA::Clip> const& clip,
                             int deadlineMs, WindowExport& result)
    {
        auto tool = makeTool();
        select(*tool, {addTopLevel(*tool, preset)});
        tool->setCurrentExportTarget(ExportPresetController::BinAllClips);
        ExportJobCatcher catcher(boost::shared_ptr<PluginManager>(), nullptr);
        OneClipBin bin;
        bin.all << boost::make_shared<TOVA::LazyClip>(clip, 0);
        BinWindowExporter exporter;
        exporter.connectTo(*preferences, tool.get(), &catcher, &bin);
        BatchListToolWidget batch;
        batch.connectTo(preferences.get(), nullptr, &catcher);
        tool->exportCurrentPreset();
        ASSERT_EQ(batch.model()->rowCount(), 1);
        BatchJobPtr const job = batch.model()->jobAt(0);
        ASSERT_TRUE(processUntil(
            [&] {
                return job->getStatus() >= BatchJob::Aborted && job->isFinished() &&
                       !batch.model()->getBatchJobIndex(job->getJobId()).isValid();
            },
            deadlineMs));
        result.status = job->getStatus();
        result.rowStatus = batch.model()->data(batch.model()->index(0, 7)).toString();
    }

    std::unique_ptr<ZarnTovaPreferences> preferences = std::make_unique<ZarnTovaPreferences>();
};

TEST_F(ExportQueueFrontEndsTest, OneJobEndsAlikeInTheWindowHeadlessAndInVoltrun)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QDir(BatchListModel::batchLogFolder()).removeRecursively();
    auto const generated = generatedClip();
    QString const clipPath = generated->path();
    // As the bin and VOLTrun name the clip's outputs.
    QString const baseName = generated->base_name();
    QString const presetName = QStringLiteral("Queue TIFF");
    auto preset = [&](QString const& out) {
        ExportPresetPtr made = presetOf(ExportFormat::TIFF, 1, out);
        made->name = presetName;
        made->formats.first()->width = 64;
        made->formats.first()->height = 32;
        made->formats.first()->pixelType = unsigned(ZarnImage::RGB16I);
        return made;
    };

    // The window: the preset saved in the tool window, the clip exported from the bin into the batch list.
    FrontEnd window;
    {
        QString const out = folder("window");
        WindowExport shown;
        exportFromTheWindow(preset(out), clipPath, 60000, shown);
        if (HasFatalFailure())
            return;
        window.status = shown.status;
        EXPECT_EQ(shown.rowStatus, BatchJob::statusText(window.status));
        readFrames(out, window);
        window.lines = logLines(BatchListModel::batchLogFile(QDate::currentDate()));
    }

    // The headless export, in this process, through a queue of its own.
    FrontEnd headless;
    {
        QString const out = folder("headless");
        auto clip = boost::make_shared<TOVA::K7QClip>(clipPath);
        clip->setInAndOut(0, 3);
        HeadlessExport render(boost::make_shared<TIMELINE::TimeLine_Core>(clip, true), preset(out), baseName,
                              out + QLatin1Char('/'));
        headless.status = render.run();
        readFrames(out, headless);
        headless.lines =
            logLines(BatchListModel::batchLogFile(QDate::currentDate())).mid(window.lines.size());
    }

    // VOLTrun, in a process of its own, with the preset in its preset tree.
    FrontEnd voltrun;
    {
        QString const tree =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/VOLTrun/Presets/ExportPresets");
        ASSERT_TRUE(writePresets(tree + QStringLiteral("/Queue.xml"), {preset(QString())}));
        QString const out = folder("voltrun");
        QProcess program;
        program.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/VOLTrun"),
                      {QStringLiteral("--exportPreset"), presetName, QStringLiteral("--i"), clipPath,
                       QStringLiteral("--outDir"), out, QStringLiteral("-s"), QStringLiteral("0"),
                       QStringLiteral("-e"), QStringLiteral("3")});
        ASSERT_TRUE(program.waitForFinished(600000));
        QString const error = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_FALSE(error.contains(QLatin1String("no export preset is named"))) << error.toStdString();
        voltrun.status = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0
                             ? BatchJob::Finished
                             : BatchJob::Error;
        EXPECT_EQ(voltrun.status, BatchJob::Finished) << error.right(2000).toStdString();
        readFrames(out, voltrun);
        QString const ownLog = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/VOLTrun/Batch/") +
                               QFileInfo(BatchListModel::batchLogFile(QDate::currentDate())).fileName();
        voltrun.lines = logLines(ownLog);
    }

    EXPECT_EQ(window.status, BatchJob::Finished) << lineWith("rror");
    EXPECT_EQ(headless.status, window.status);
    ASSERT_EQ(window.frames.size(), 4) << window.frames.join(' ').toStdString();
    EXPECT_EQ(headless.frames, window.frames);
    EXPECT_EQ(voltrun.frames, window.frames);
    EXPECT_EQ(headless.pixels, window.pixels);
    EXPECT_EQ(voltrun.pixels, window.pixels);
    ASSERT_EQ(window.lines.size(), 1);
    QStringList const fields = logFields(window.lines.first());
    EXPECT_EQ(fields, (QStringList{QStringLiteral("FINISHED        ") + baseName, QStringLiteral("TIFF"),
                                   presetName}))
        << window.lines.first().toStdString();
    ASSERT_EQ(headless.lines.size(), 1);
    EXPECT_EQ(logFields(headless.lines.first()), fields) << headless.lines.first().toStdString();
    ASSERT_EQ(voltrun.lines.size(), 1);
    EXPECT_EQ(logFields(voltrun.lines.first()), fields) << voltrun.lines.first().toStdString();
}

namespace {

// The lowest and highest luma of a movie's frames in its own bit depth, as ffmpeg's signal statistics read
// them.
std::pair<int, int> lumaRange(QString const& movie)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                 QStringLiteral("-i"), QStringLiteral("movie=%1,signalstats").arg(movie),
                 QStringLiteral("-show_entries"),
                 QStringLiteral("frame_tags=lavfi.signalstats.YMIN,lavfi.signalstats.YMAX"),
                 QStringLiteral("-of"), QStringLiteral("default=nw=1")});
    probe.waitForFinished(600000);
    QString const stats = QString::fromUtf8(probe.readAllStandardOutput());
    int low = 1 << 20, high = -1;
    static QRegularExpression const tag(QStringLiteral("lavfi\\.signalstats\\.(YMIN|YMAX)=(\\d+)"));
    for (auto it = tag.globalMatch(stats); it.hasNext();) {
        auto const m = it.next();
        int const value = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("YMIN"))
            low = std::min(low, value);
        else
            high = std::max(high, value);
    }
    return {low, high};
}

} // namespace

// The window's DNx and ProRes exports, with the restricted-range box ticked as the format page ticks it for
// DNx: a black and a white patch land at video black and white once, not squeezed a second time.
TEST_F(ExportQueueFrontEndsTest, YCbCrMoviesFromTheWindowAreAtVideoRangeOnce)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 2;
    options.width = 2048;
    options.height = 1080;
    options.mosaic = [](k7q::ClipSpec const& spec, unsigned, uint64_t) {
        std::vector<uint16_t> m(std::size_t(spec.width) * spec.height);
        for (uint32_t y = 0; y < spec.height; ++y)
            for (uint32_t x = 0; x < spec.width; ++x)
                m[std::size_t(y) * spec.width + x] =
                    x < spec.width / 2 ? 0 : uint16_t((1u << spec.bitDepth) - 1);
        return m;
    };
    QString const clipPath = generatedClip(options)->path();
    struct Case
    {
        char const* name;
        int type;
        char const* data;
        std::uint32_t proRes;
        char const* pattern;
    };
    for (Case const& c :
         {Case{"DNxHR HQX", ExportFormat::AvidDNX,
               "<AVIDDNX><Codec value=\"1271\"/><Framerate value=\"24\"/></AVIDDNX>", 0, "*_V01.mxf"},
          Case{"ProRes 422 HQ", ExportFormat::AppleProRes, "", 0x61706368u, "*.mov"}}) {
        SCOPED_TRACE(c.name);
        QString const out = folder(QString::fromLatin1(c.name).remove(QLatin1Char(' ')));
        ExportPresetPtr const preset = presetOf(c.type, 1, out);
        preset->name = QString::fromLatin1(c.name);
        preset->restrictColorRange = 1;
        preset->formats.first()->exporterData = QString::fromLatin1(c.data);
        preset->formats.first()->proResCodecType = c.proRes;
        preset->formats.first()->width = 2048;
        preset->formats.first()->height = 1080;
        WindowExport shown;
        exportFromTheWindow(preset, clipPath, 120000, shown);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(shown.status, BatchJob::Finished) << lineWith("rror");
        QStringList movies;
        for (QDirIterator it(out, {QString::fromLatin1(c.pattern)}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            movies << it.next();
        ASSERT_EQ(movies.size(), 1);
        auto const [black, white] = lumaRange(movies.first());
        EXPECT_NEAR(black, 64, 4);
        EXPECT_NEAR(white, 940, 8);
    }
}

// One clip name on two cards, exported one after the other as DNx media into one folder from the window and
// through the headless export: each clip keeps media of its own and each job ends Finished; an
// "AvidExport.ale" that is not ours is left as it is and the job ends with an error that names it.
TEST_F(ExportQueueFrontEndsTest, TwoDnxClipsOfOneNameKeepTheirMediaInTheWindowAndHeadless)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    auto const card = [this](std::int64_t hour) {
        JobsClipOptions options;
        options.frames = 2;
        options.width = 256;
        options.height = 128;
        options.clip = 9;
        options.fpsNumerator = 24;
        options.absTimecodeStart = hour * 3600 * 24;
        return generatedClip(options);
    };
    auto const first = card(1), second = card(2);
    ASSERT_EQ(first->base_name(), second->base_name());
    QString const media = first->base_name().toLower();
    auto const preset = [](QString const& out) {
        ExportPresetPtr made = presetOf(ExportFormat::AvidDNX, 1, out);
        made->name = QStringLiteral("Dailies DNx");
        made->fileCreationMode = 0;
        made->formats.first()->exporterData =
            QStringLiteral("<AVIDDNX><Codec value=\"1272\"/><Framerate value=\"24\"/></AVIDDNX>");
        made->formats.first()->width = 256;
        made->formats.first()->height = 128;
        return made;
    };
    auto const headless = [&](boost::shared_ptr<TOVA::K7QClip> const& clip, QString const& out) {
        auto const copy = boost::make_shared<TOVA::K7QClip>(clip->path());
        copy->setInAndOut(0, 1);
        HeadlessExport render(boost::make_shared<TIMELINE::TimeLine_Core>(copy, true), preset(out),
                              copy->base_name(), out + QLatin1Char('/'));
        return render.run();
    };
    auto const mxfFiles = [](QString const& out) {
        return QDir(out + QStringLiteral("/MXF"))
            .entryList({QStringLiteral("*.mxf")}, QDir::Files, QDir::Name);
    };
    QStringList const both{media + QStringLiteral("_S000_V01.mxf"), media + QStringLiteral("_V01.mxf")};

    QString const window = folder("window-two-cards");
    for (auto const& clip : {first, second}) {
        WindowExport shown;
        exportFromTheWindow(preset(window), clip->path(), 120000, shown);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(shown.status, BatchJob::Finished) << lineWith("rror");
    }
    EXPECT_EQ(mxfFiles(window), both);

    QString const alone = folder("headless-two-cards");
    EXPECT_EQ(headless(first, alone), BatchJob::Finished);
    EXPECT_EQ(headless(second, alone), BatchJob::Finished);
    EXPECT_EQ(mxfFiles(alone), both);
    for (QString const& out : {window, alone}) {
        QJsonObject const picture = probeMedia(out + QStringLiteral("/MXF/") + both[0]);
        EXPECT_EQ(picture["format"].toObject()["tags"].toObject()["timecode"].toString(),
                  QStringLiteral("02:00:00:00"))
            << out.toStdString();
    }

    QString const foreign = folder("headless-foreign-ale");
    QFile notes(foreign + QStringLiteral("/AvidExport.ale"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("my notes\n");
    notes.close();
    EXPECT_EQ(headless(first, foreign), BatchJob::FinishedWithError);
    EXPECT_FALSE(lineWith(notes.fileName().toStdString()).empty());
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("my notes\n"));
}

// A ProRes overwrite whose output name is a link to a file elsewhere, from the window and through the
// headless export: the movie takes the link's place and the file it led to is left as it was.
TEST_F(ExportQueueFrontEndsTest, AProResOverwriteReplacesALinkOfItsNameInTheWindowAndHeadless)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    JobsClipOptions options;
    options.frames = 2;
    options.width = 256;
    options.height = 128;
    auto const clip = generatedClip(options);
    QString const elsewhere = folder("elsewhere") + QStringLiteral("/kept.bin");
    auto const preset = [](QString const& out) {
        ExportPresetPtr made = presetOf(ExportFormat::AppleProRes, 1, out);
        made->name = QStringLiteral("Overwrite ProRes");
        made->fileCreationMode = 1;
        made->formats.first()->proResCodecType = 0x61706368u; // apch
        made->formats.first()->width = 256;
        made->formats.first()->height = 128;
        return made;
    };
    for (bool const window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        QString const out = folder(window ? "window-link" : "headless-link");
        QFile kept(elsewhere);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("not a movie");
        kept.close();
        QString const movie = out + QLatin1Char('/') + clip->base_name() + QStringLiteral(".mov");
        ASSERT_TRUE(QFile::link(elsewhere, movie));
        if (window) {
            WindowExport shown;
            exportFromTheWindow(preset(out), clip->path(), 120000, shown);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(shown.status, BatchJob::Finished) << lineWith("rror");
        } else {
            auto const copy = boost::make_shared<TOVA::K7QClip>(clip->path());
            copy->setInAndOut(0, 1);
            HeadlessExport render(boost::make_shared<TIMELINE::TimeLine_Core>(copy, true), preset(out),
                                  copy->base_name(), out + QLatin1Char('/'));
            EXPECT_EQ(render.run(), BatchJob::Finished) << render.description().toStdString();
        }
        EXPECT_FALSE(QFileInfo(movie).isSymLink());
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(movie).fileName()});
        QStringList codecs;
        for (auto const& stream : probeMedia(movie).value("streams").toArray())
            codecs << stream.toObject().value("codec_name").toString();
        EXPECT_TRUE(codecs.contains(QStringLiteral("prores"))) << codecs.join(' ').toStdString();
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("not a movie"));
        kept.close();
    }
}

// A still sequence with one frame of another size, made by ffmpeg (white with a black middle, at twice the
// sequence's size), exported as ProRes from the window and through the headless export: the movie's frame
// is the whole picture fitted into the sequence's size, as the viewer shows it, not a middle cut out of it.
TEST_F(ExportQueueFrontEndsTest, AStillSequencesFrameOfAnotherSizeIsFittedInTheWindowAndHeadless)
{
    ASSERT_TRUE(sdkReady());
    pellix::test::startSharedTimelineContext();
    QString const plates = folder("odd-plates");
    int const w = 64, h = 36;
    for (int frame : {1001, 1003})
        pellix::test::writeStill(QStringLiteral("%1/plate.%2.tif").arg(plates).arg(frame).toStdString(), w, h,
                                 frame);
    ASSERT_TRUE(pellix::test::writeFramedStillWithFfmpeg(
        (plates + QStringLiteral("/plate.1002.tif")).toStdString(), 2 * w, 2 * h));
    QString const first = plates + QStringLiteral("/plate.1001.tif");
    auto const preset = [w, h](QString const& out) {
        ExportPresetPtr made = presetOf(ExportFormat::AppleProRes, 1, out);
        made->name = QStringLiteral("Plates ProRes");
        made->formats.first()->proResCodecType = 0x61706368u; // apch
        made->formats.first()->width = w;
        made->formats.first()->height = h;
        return made;
    };
    for (bool const window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        QString const out = folder(window ? "window-plates" : "headless-plates");
        auto const clip = boost::make_shared<TOVA::StillSequenceClip>(first);
        ASSERT_TRUE(clip->is_loaded());
        if (window) {
            WindowExport shown;
            exportFromTheWindow(preset(out), clip, 120000, shown);
            if (HasFatalFailure())
                return;
            EXPECT_EQ(shown.status, BatchJob::Finished) << lineWith("rror");
        } else {
            HeadlessExport render(boost::make_shared<TIMELINE::TimeLine_Core>(clip, true), preset(out),
                                  clip->base_name(), out + QLatin1Char('/'));
            EXPECT_EQ(render.run(), BatchJob::Finished) << render.description().toStdString();
        }
        QStringList movies;
        for (QDirIterator it(out, {QStringLiteral("*.mov")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            movies << it.next();
        ASSERT_EQ(movies.size(), 1);
        QProcess decode;
        decode.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movies.first(),
                      QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,1)"), QStringLiteral("-frames:v"),
                      QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-")});
        ASSERT_TRUE(decode.waitForFinished(600000));
        QByteArray const luma = decode.readAllStandardOutput();
        ASSERT_EQ(luma.size(), w * h) << "the movie is at the sequence's size";
        auto const at = [&luma, w](int x, int y) { return int(std::uint8_t(luma[y * w + x])); };
        for (auto const& [x, y] :
             {std::pair{1, 1}, std::pair{w - 2, 1}, std::pair{1, h - 2}, std::pair{w - 2, h - 2}})
            EXPECT_GT(at(x, y), 180) << "the white edge at " << x << "," << y;
        EXPECT_LT(at(w / 2, h / 2), 40) << "the black middle";
    }
}
