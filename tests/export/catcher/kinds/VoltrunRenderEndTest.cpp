// Our renderer where a render ends early: a range outside the clip, a format not written here, a SIGTERM
// while the writers still hold frames, a disk that fills up. Each ends the process normally, non-zero, with a
// line that says why, and leaves no temporary file beside the frames. A BWF preset writes the range's sound.
#include "RendererTestSupport.h"

#include "clip/ClipMetadataStore.h"
#include "export/formats/ExportPresetWriter.h"
#include "k7q/schema.h"
#include "support/FailingDisk.h"
#include "support/PinnedCpus.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace renderertest;

namespace {

// Hidden files left in the folder or below it: temporaries of unfinished frames.
QStringList hiddenFiles(QString const& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString const path = it.next();
        if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
            found << path;
    }
    return found;
}

class VoltrunRenderEndTest : public RendererTest
{
protected:
    // Puts a preset of that name with one format into the preset tree the renderer reads.
    void addPreset(QString const& name, ExportFormatPtr const& format, int fileCreationMode = 0)
    {
        QString const tree =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/VOLTrun/Presets/ExportPresets");
        QDir().mkpath(tree);
        auto preset = boost::make_shared<ExportPreset>();
        preset->name = name;
        preset->fileCreationMode = fileCreationMode;
        preset->formats.append(format);
        ExportPresetWriter writer(tree + QLatin1Char('/') + name + QStringLiteral(".xml"));
        writer.addPresets({preset});
        ASSERT_TRUE(writer.save());
    }

    // DNx media take the clip's frame rate.
    static ExportFormatPtr formatOf(int type, TOVA::Clip const* clip = nullptr)
    {
        auto format = boost::make_shared<ExportFormat>();
        format->formatType = ExportFormat::FormatType(type);
        if (type == ExportFormat::AppleProRes)
            format->proResCodecType = 0x61706368u; // apch
        if (type == ExportFormat::AvidDNX)
            format->exporterData =
                QStringLiteral("<AVIDDNX><Codec value=\"1272\"/><Framerate value=\"%1\"/></AVIDDNX>")
                    .arg(clip ? clip->getMetadata()->getItem(ClipMetadata::Framerate).value.toDouble()
                              : 24.0);
        return format;
    }

    static QStringList arguments(QString const& preset, QString const& clip, QString const& out, int first,
                                 int last)
    {
        return {QStringLiteral("--exportPreset"),
                preset,
                QStringLiteral("--i"),
                clip,
                QStringLiteral("--outDir"),
                out,
                QStringLiteral("-s"),
                QString::number(first),
                QStringLiteral("-e"),
                QString::number(last)};
    }
};

// Starts the renderer with its standard error going to `log`; its process id, -1 when it could not start.
// A limit (in KiB) holds the renderer's address space, as "ulimit -v" does in the shell that starts it,
// and `stack` (KiB) the stack each of its threads takes, as "ulimit -s" does; `cpus` pins it to those
// CPUs, as "taskset -c" does. With `stopPending`, a SIGTERM is already waiting as the renderer begins (its
// shell sends it to itself with the signal held, and the renderer starts with it pending): a stop asked
// before the first of its steps, whatever the machine's load.
pid_t startRenderer(QStringList const& args, QString const& log, qlonglong limit = 0,
                    QByteArray const& cpus = QByteArray(), qlonglong stack = 0, bool stopPending = false)
{
    std::vector<QByteArray> bytes;
    if (stopPending)
        bytes = {QByteArray("/bin/sh"), QByteArray("-c"), QByteArray("kill -TERM $$ && exec \"$0\" \"$@\"")};
    else if (limit > 0)
        bytes = {QByteArray("/bin/sh"), QByteArray("-c"),
                 (stack > 0 ? "ulimit -s " + QByteArray::number(stack) + " && " : QByteArray()) +
                     "ulimit -v " + QByteArray::number(limit) + " && exec \"$0\" \"$@\""};
    if (!cpus.isEmpty())
        bytes.insert(bytes.end(), {QByteArray("/usr/bin/taskset"), QByteArray("-c"), cpus});
    bytes.push_back(QFile::encodeName(renderer()));
    for (QString const& a : args)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    QByteArray const logPath = QFile::encodeName(log);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (stopPending) {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGTERM);
        posix_spawnattr_setsigmask(&attributes, &held);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    }
    pid_t pid = 0;
    int const spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

constexpr int kPastItsDeadline = -3;
// How long a renderer or an outside reader may take before it is taken to hang: long enough for a busy
// machine, where a sanitized 4K render on one shared CPU takes minutes.
constexpr std::chrono::seconds kRendererDeadline{600};
constexpr int kRendererDeadlineMs = 600000;

// Reads the renderer's standard error into `error` until it holds `mark` or the renderer ends: false when a
// deadline passes first, as when a renderer stalls before the frame.
bool readErrorUntil(QProcess& run, QByteArray const& mark, QByteArray& error)
{
    QElapsedTimer waited;
    waited.start();
    while (!error.contains(mark) && run.state() == QProcess::Running) {
        if (waited.elapsed() > kRendererDeadlineMs)
            return false;
        run.waitForReadyRead(100);
        error += run.readAllStandardError();
    }
    return true;
}

// Waits for the renderer up to `deadline`, calling `meanwhile` as it runs: its exit code, -1 when a signal
// ended it, kPastItsDeadline when it still ran then (it is killed).
int waitForRenderer(pid_t pid, std::chrono::seconds deadline, std::function<void()> const& meanwhile = {})
{
    if (pid < 0)
        return -2;
    auto const end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return kPastItsDeadline;
        }
        if (meanwhile)
            meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the renderer to its end (see startRenderer); its exit code, or -1 when a signal ended it.
int spawnRenderer(QStringList const& args, QString const& log, qlonglong limit = 0)
{
    return waitForRenderer(startRenderer(args, log, limit), std::chrono::seconds(600));
}

// The first `count` CPUs of those this process may use, as taskset takes them; fewer where it has fewer.
QByteArray firstCpus(int count)
{
    return QByteArray::fromStdString(pellix::test::firstCpuList(count));
}

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(VoltrunRenderEndTest, ARangeOutsideTheClipIsRefusedAndNothingIsWritten)
{
    JobsClipOptions options;
    options.frames = 12;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Dpx"), formatOf(ExportFormat::DPX));
    QString const out = folder(QStringLiteral("range"));
    QProcess run;
    run.start(renderer(), arguments(QStringLiteral("Dpx"), clip->path(), out, 9, 20));
    ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
    QByteArray const error = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(error.contains("frames 9-20 lie outside the clip, which has frames 0-11"))
        << error.toStdString();
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A preset no tree holds ends the run, named, and writes nothing in another format's place.
    QString const unknown = folder(QStringLiteral("unknown"));
    run.start(renderer(), arguments(QStringLiteral("Nowhere"), clip->path(), unknown, 0, 1));
    ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
    QByteArray const named = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(run.exitCode(), 0);
    EXPECT_TRUE(named.contains("VOLTrun: no export preset is named \"Nowhere\"")) << named.toStdString();
    EXPECT_TRUE(QDir(unknown).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(VoltrunRenderEndTest, AFormatNotWrittenHereEndsNamingWhyAndBwfWritesTheRangesSound)
{
    JobsClipOptions options;
    options.frames = 12;
    options.audio = true;
    auto const clip = generatedClip(options);

    QProcess run;
    for (auto const& [type, line] :
         {std::pair<int, char const*>{ExportFormat::Quicktime, "Finished with Error: QuickTime export is not "
                                                               "available on this system"},
          {ExportFormat::QuicktimeWrapper, "Error: the renderer does not write the format QT Wrappers"}}) {
        QString const name = QStringLiteral("Refused%1").arg(type);
        addPreset(name, formatOf(type));
        QString const out = folder(name);
        run.start(renderer(), arguments(name, clip->path(), out, 0, 3));
        ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
        QByteArray const refused = run.readAllStandardError();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 1);
        EXPECT_TRUE(refused.contains(QByteArray("VOLTrun: the render ended ") + line))
            << refused.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    auto bwf = formatOf(ExportFormat::BWF);
    bwf->trackAudioMask = 3;
    addPreset(QStringLiteral("Sound"), bwf);
    QString const sound = folder(QStringLiteral("sound"));
    run.start(renderer(), arguments(QStringLiteral("Sound"), clip->path(), sound, 2, 9));
    ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
    QByteArray const said = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(run.exitCode(), 0) << said.toStdString();
    QStringList wavs;
    for (QDirIterator it(sound, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        wavs << it.next();
    ASSERT_EQ(wavs.size(), 1) << said.toStdString();
    QProcess probe;
    probe.start(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_name,channels,sample_rate,duration_ts:format_tags=time_reference"),
         QStringLiteral("-of"), QStringLiteral("default=nw=1"), wavs.first()});
    ASSERT_TRUE(probe.waitForFinished(kRendererDeadlineMs));
    QString const read = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("codec_name=pcm_"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("channels=2"))) << read.toStdString();
    double const fps = clip->getMetadata()->getItem(ClipMetadata::Framerate).value.toDouble();
    auto const field = [&read](char const* key) {
        return read.section(QLatin1String(key), 1).section('\n', 0, 0).toLongLong();
    };
    qlonglong const rate = field("sample_rate=");
    ASSERT_GT(rate, 0) << read.toStdString();
    EXPECT_NEAR(double(field("duration_ts=")), 8 * double(rate) / fps, 2.0) << "frames 2 to 9";
    // The bext chunk (ffprobe reads the time reference from it alone) starts at frame 2 of a clip at 0.
    ASSERT_TRUE(read.contains(QStringLiteral("TAG:time_reference="))) << read.toStdString();
    EXPECT_NEAR(double(field("TAG:time_reference=")), 2 * double(rate) / fps, 1.0);

    // A disk too small for the sound: the run ends naming the file, and leaves no part of it.
    QString const full = folder(QStringLiteral("sound-full"));
    QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/bwf.txt");
    QStringList const args = arguments(QStringLiteral("Sound"), clip->path(), full, 0, 11);
    int const code = pellix::test::runOnFailingDisk(
        pellix::test::FailingDisk::FullTmpfs, full.toStdString(),
        [&] {
            int const exit = spawnRenderer(args, log);
            if (exit != 1)
                return exit < 0 ? 120 : 101 + exit;
            QDirIterator left(full, {QStringLiteral("*.wav")}, QDir::Files | QDir::Hidden,
                              QDirIterator::Subdirectories);
            return left.hasNext() ? 100 : 0;
        },
        "64k");
    if (code == 77)
        GTEST_SKIP() << "no rights to mount a private tmpfs";
    QFile file(log);
    file.open(QIODevice::ReadOnly);
    QByteArray const error = file.readAll();
    EXPECT_EQ(code, 0) << "100: a part of the file left, 101 + exit otherwise\n" << error.toStdString();
    EXPECT_TRUE(error.contains(
        ("VOLTrun: the render ended Finished with Error: Unable to save " + full + '/').toLocal8Bit()))
        << error.toStdString();
}

TEST_F(VoltrunRenderEndTest, ASigtermWhileFramesAreWrittenEndsTheRenderAbortedWithoutTemporaries)
{
    JobsClipOptions options;
    // Enough frames that the quickest writers are still at work when the signal comes.
    options.frames = 32;
    options.width = 4096;
    options.height = 2160;
    auto const clip = generatedClip(options);
    // Every still writer: each keeps frames in flight on its own pool when the signal comes.
    for (int type : {int(ExportFormat::OpenEXR), int(ExportFormat::TIFF), int(ExportFormat::DPX),
                     int(ExportFormat::JPEG), int(ExportFormat::PSD), int(ExportFormat::SGI)}) {
        SCOPED_TRACE(type);
        QString const name = QStringLiteral("Kind%1").arg(type);
        addPreset(name, formatOf(type));
        QString const out = folder(QStringLiteral("term%1").arg(type));
        QProcess run;
        run.start(renderer(), arguments(name, clip->path(), out, 0, 31));
        ASSERT_TRUE(run.waitForStarted());
        QByteArray error;
        // Once the first frame is handed to the writers, more are on their way to them.
        ASSERT_TRUE(readErrorUntil(run, "Export Job frame complete. 1 ", error))
            << "no such frame before the deadline\n"
            << error.toStdString();
        ASSERT_EQ(run.state(), QProcess::Running) << error.toStdString();
        ::kill(pid_t(run.processId()), SIGTERM);
        ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
        error += run.readAllStandardError();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << error.right(2000).toStdString();
        EXPECT_EQ(run.exitCode(), 1) << error.right(2000).toStdString();
        EXPECT_TRUE(error.contains("VOLTrun: the render ended Aborted")) << error.right(2000).toStdString();
        EXPECT_EQ(hiddenFiles(out), QStringList());
    }
}

// A stop sent by another program names that program, or says that it has ended: never the renderer itself.
TEST_F(VoltrunRenderEndTest, AStopNamesTheProcessThatSentItNeverTheRenderer)
{
    JobsClipOptions options;
    options.frames = 32;
    options.width = 4096;
    options.height = 2160;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Sent"), formatOf(ExportFormat::DPX));
    // timeout passes the SIGTERM it is sent on to the renderer it started; kill ends before it is read.
    for (bool const throughTimeout : {true, false}) {
        SCOPED_TRACE(throughTimeout ? "timeout" : "kill");
        QString const out = folder(QStringLiteral("sent%1").arg(int(throughTimeout)));
        QProcess run;
        QStringList args = arguments(QStringLiteral("Sent"), clip->path(), out, 0, 31);
        if (throughTimeout) {
            run.start(QStringLiteral("timeout"), QStringList{QStringLiteral("-s"), QStringLiteral("TERM"),
                                                             QStringLiteral("600"), renderer()} +
                                                     args);
        } else {
            run.start(renderer(), args);
        }
        ASSERT_TRUE(run.waitForStarted());
        QByteArray error;
        ASSERT_TRUE(readErrorUntil(run, "Export Job frame complete. 1 ", error))
            << "no such frame before the deadline\n"
            << error.toStdString();
        ASSERT_EQ(run.state(), QProcess::Running) << error.toStdString();
        QByteArray expected;
        if (throughTimeout) {
            ::kill(pid_t(run.processId()), SIGTERM);
            expected =
                "stopped by SIGTERM from process " + QByteArray::number(run.processId()) + " (timeout)";
        } else {
            QProcess kill;
            kill.start(QStringLiteral("/bin/kill"),
                       {QStringLiteral("-TERM"), QString::number(run.processId())});
            ASSERT_TRUE(kill.waitForStarted());
            expected = "stopped by SIGTERM from process " + QByteArray::number(kill.processId());
            ASSERT_TRUE(kill.waitForFinished(kRendererDeadlineMs));
        }
        ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
        error += run.readAllStandardError();
        std::string const tail = error.right(2000).toStdString();
        EXPECT_EQ(run.exitCode(), 1) << tail;
        EXPECT_TRUE(error.contains("VOLTrun: the render ended Aborted: " + expected)) << tail;
        EXPECT_FALSE(error.contains("(VOLTrun)")) << tail;
    }
}

// A still writer reports each frame once its file is written, after the job has handed later frames on:
// each line gives the share of the frames written by then, so only the last one says 1.
TEST_F(VoltrunRenderEndTest, EachProgressLineOfAStillRenderIsTheShareWrittenAndOnlyTheLastSaysOne)
{
    JobsClipOptions options;
    options.frames = 6;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    static QRegularExpression const line(QStringLiteral("Export Job frame complete\\. (\\d+) ([0-9.]+)"));
    for (int type : {int(ExportFormat::PSD), int(ExportFormat::DPX), int(ExportFormat::OpenEXR),
                     int(ExportFormat::TIFF)}) {
        for (int last : {1, 5}) {
            SCOPED_TRACE(QStringLiteral("format %1, frames 0-%2").arg(type).arg(last).toStdString());
            QString const name = QStringLiteral("Progress%1").arg(type);
            addPreset(name, formatOf(type));
            QString const out = folder(QStringLiteral("progress%1-%2").arg(type).arg(last));
            QProcess run;
            run.start(renderer(), arguments(name, clip->path(), out, 0, last));
            ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
            QString const said = QString::fromLocal8Bit(run.readAllStandardError());
            ASSERT_EQ(run.exitCode(), 0) << said.toStdString();
            std::vector<double> shares;
            std::set<int> frames;
            for (auto it = line.globalMatch(said); it.hasNext();) {
                auto const match = it.next();
                frames.insert(match.captured(1).toInt());
                shares.push_back(match.captured(2).toDouble());
            }
            ASSERT_EQ(int(shares.size()), last + 1) << said.toStdString();
            EXPECT_EQ(int(frames.size()), last + 1) << said.toStdString();
            for (std::size_t k = 0; k < shares.size(); ++k)
                EXPECT_NEAR(shares[k], double(k + 1) / double(last + 1), 1e-6) << k << "\n"
                                                                               << said.toStdString();
        }
    }
}

namespace {

// Runs the renderer until it says it finished `frame`, then sends it `signal`; false when it ended before.
// A SIGKILL ends it at once; any other signal is waited for.
bool signalAfterFrame(QStringList const& args, int frame, int signal, QByteArray& error)
{
    // On one CPU, so that the frames come slower than a busy machine reads their lines: on all of them the
    // run could be over before the signal is sent.
    QProcess run;
    run.start(QStringLiteral("/usr/bin/taskset"),
              QStringList{QStringLiteral("-c"), QString::fromLatin1(firstCpus(1)), renderer()} + args);
    if (!run.waitForStarted())
        return false;
    QByteArray const mark = "Export Job frame complete. " + QByteArray::number(frame) + ' ';
    if (!readErrorUntil(run, mark, error)) {
        error += "\n(no such frame before the deadline)";
        ::kill(pid_t(run.processId()), SIGKILL);
        run.waitForFinished(kRendererDeadlineMs);
        return false;
    }
    bool const running = run.state() == QProcess::Running;
    ::kill(pid_t(run.processId()), signal);
    run.waitForFinished(kRendererDeadlineMs);
    error += run.readAllStandardError();
    if (signal == SIGKILL)
        return running && run.exitStatus() == QProcess::CrashExit;
    return running && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 1;
}

// Whether an outside reader reads every pixel of each image.
QString unreadableImages(QStringList const& images)
{
    QString bad;
    for (QString const& image : images) {
        QProcess read;
        read.start(QStringLiteral("oiiotool"), {image, QStringLiteral("--printstats")});
        if (!read.waitForFinished(kRendererDeadlineMs) || read.exitCode() != 0 ||
            read.readAllStandardError().contains("rror"))
            bad += image + QLatin1Char(' ');
    }
    return bad;
}

// The video frames ffprobe counts in a media file, -1 when it cannot read it.
int countedFrames(QString const& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=nb_read_frames"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
                 path});
    if (!probe.waitForFinished(kRendererDeadlineMs) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    int const frames = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? frames : -1;
}

} // namespace

// The frame numbers of the sequence's files in the folder; -1 for a file that is no frame of it.
std::vector<int> frameNumbers(QStringList const& files)
{
    static QRegularExpression const number(QStringLiteral("\\.(\\d+)\\.[A-Za-z]+$"));
    std::vector<int> numbers;
    for (QString const& file : files) {
        QRegularExpressionMatch const match = number.match(file);
        numbers.push_back(match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return numbers;
}

// A render killed or stopped midway leaves nothing under a final name but whole files of its own. A killed
// run's re-run into the folder writes the first run's names, whole: one set of frames, one movie, no "_S"
// name beside them. A stopped sequence keeps the frames it finished, from its first on, and the re-run
// leaves them as they are, under the next unique name. Every writer is killed; a stop reaches every writer
// through one cancel, so a writer of each kind of queue is stopped.
namespace {

struct StoppedRender
{
    int signal;
    int type;
};

std::vector<StoppedRender> stoppedRenders()
{
    std::vector<StoppedRender> renders;
    for (int type : {int(ExportFormat::OpenEXR), int(ExportFormat::TIFF), int(ExportFormat::DPX),
                     int(ExportFormat::JPEG), int(ExportFormat::PSD), int(ExportFormat::SGI),
                     int(ExportFormat::AppleProRes), int(ExportFormat::AvidDNX)})
        renders.push_back({SIGKILL, type});
    for (int type : {int(ExportFormat::OpenEXR), int(ExportFormat::DPX), int(ExportFormat::JPEG),
                     int(ExportFormat::AppleProRes), int(ExportFormat::AvidDNX)})
        renders.push_back({SIGTERM, type});
    return renders;
}

class VoltrunStoppedRenderTest : public VoltrunRenderEndTest,
                                 public ::testing::WithParamInterface<StoppedRender>
{
};

} // namespace

TEST_P(VoltrunStoppedRenderTest, RunAgainIntoItsFolderWritesItsNamesOnceAndWhole)
{
    int const signal = GetParam().signal;
    int const type = GetParam().type;
    JobsClipOptions options;
    options.frames = 24;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    QString const name = QStringLiteral("Killed%1").arg(type);
    addPreset(name, formatOf(type, clip.get()));
    QString const out = folder(QStringLiteral("killed%1-%2").arg(type).arg(signal));
    QStringList const args = arguments(name, clip->path(), out, 0, 23);
    QByteArray error;
    // Frames are in flight once the second is handed to the writers.
    ASSERT_TRUE(signalAfterFrame(args, 1, signal, error)) << error.right(2000).toStdString();
    // Else the run was over when the signal came, and a re-run rightly keeps its files.
    ASSERT_FALSE(error.contains("Export Job frame complete. 23 ")) << error.right(2000).toStdString();
    bool const movie = type == ExportFormat::AppleProRes || type == ExportFormat::AvidDNX;
    QStringList kept;
    std::map<QString, QByteArray> keptBytes;
    if (signal == SIGTERM && !movie) {
        kept = QDir(out).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(hiddenFiles(out), QStringList());
        std::vector<int> expected(std::size_t(kept.size()));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_GE(kept.size(), 2) << error.right(2000).toStdString();
        EXPECT_EQ(frameNumbers(kept), expected) << kept.join(' ').toStdString();
        QStringList paths;
        for (QString const& file : kept) {
            paths << out + QLatin1Char('/') + file;
            keptBytes[file] = readAll(paths.last());
        }
        EXPECT_EQ(unreadableImages(paths), QString());
    }
    if (type == ExportFormat::AppleProRes) {
        EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.mov")}, QDir::Files), QStringList())
            << "a movie under its name before it was whole";
    }
    QProcess again;
    again.start(renderer(), args);
    ASSERT_TRUE(again.waitForFinished(300000));
    QByteArray const second = again.readAllStandardError();
    ASSERT_EQ(again.exitCode(), 0) << second.right(2000).toStdString();
    EXPECT_EQ(hiddenFiles(out), QStringList());
    QStringList const folders = QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    QStringList const files = QDir(out).entryList(QDir::Files, QDir::Name);
    if (type == ExportFormat::AvidDNX) {
        // The media went to the MXF folder; the working folder beside it is gone.
        EXPECT_EQ(folders, QStringList{QStringLiteral("MXF")});
        QStringList const media = QDir(out + QStringLiteral("/MXF")).entryList({QStringLiteral("*_V01.mxf")});
        ASSERT_EQ(media.size(), 1);
        EXPECT_FALSE(media.first().contains(QStringLiteral("_S0"))) << media.first().toStdString();
        EXPECT_EQ(countedFrames(out + QStringLiteral("/MXF/") + media.first()), 24);
        return;
    }
    EXPECT_EQ(folders, QStringList());
    QStringList written;
    for (QString const& file : files) {
        if (kept.contains(file)) {
            EXPECT_EQ(readAll(out + QLatin1Char('/') + file), keptBytes[file]) << file.toStdString();
            continue;
        }
        written << file;
        EXPECT_EQ(file.contains(QStringLiteral("_S000")), !kept.isEmpty()) << file.toStdString();
    }
    if (type == ExportFormat::AppleProRes) {
        ASSERT_EQ(written.size(), 1) << files.join(' ').toStdString();
        EXPECT_EQ(countedFrames(out + QLatin1Char('/') + written.first()), 24);
        return;
    }
    EXPECT_EQ(written.size(), 24) << files.join(' ').toStdString();
    QStringList paths;
    for (QString const& file : written)
        paths << out + QLatin1Char('/') + file;
    EXPECT_EQ(unreadableImages(paths), QString());
}

INSTANTIATE_TEST_SUITE_P(EachWriter, VoltrunStoppedRenderTest, ::testing::ValuesIn(stoppedRenders()),
                         [](::testing::TestParamInfo<StoppedRender> const& info) {
                             return QStringLiteral("%1Format%2")
                                 .arg(info.param.signal == SIGKILL ? QStringLiteral("Killed")
                                                                   : QStringLiteral("Stopped"))
                                 .arg(info.param.type)
                                 .toStdString();
                         });

// An overwrite re-render into the folder of an earlier one, stopped after its second frame: the frames it
// finished took the place of the earlier ones, and every other frame of the earlier run stands.
TEST_F(VoltrunRenderEndTest, AStoppedOverwriteReRenderLeavesEveryFrameWhole)
{
    JobsClipOptions options;
    options.frames = 24;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Over"), formatOf(ExportFormat::DPX), 1);
    QString const out = folder(QStringLiteral("over"));
    QStringList const args = arguments(QStringLiteral("Over"), clip->path(), out, 0, 23);
    QProcess first;
    first.start(renderer(), args);
    ASSERT_TRUE(first.waitForFinished(300000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().right(2000).toStdString();
    QStringList const earlier = QDir(out).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(earlier.size(), 24) << earlier.join(' ').toStdString();
    // A frame put in place is a new file: its inode tells the runs apart.
    std::map<QString, ino_t> inodes;
    auto const noteInodes = [&] {
        for (QString const& file : earlier) {
            struct stat info = {};
            ASSERT_EQ(::stat(QFile::encodeName(out + QLatin1Char('/') + file).constData(), &info), 0);
            inodes[file] = info.st_ino;
        }
    };
    ASSERT_NO_FATAL_FAILURE(noteInodes());

    QByteArray error;
    bool stopped = false;
    // A busy machine reads the second frame's line late: up to nine frames were seen made by the stop, so
    // eight were at times all made. A run that still ended whole before the stop is one more earlier run,
    // and the stop is tried again.
    for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
        error.clear();
        stopped = signalAfterFrame(args, 1, SIGTERM, error);
        if (stopped || !error.contains("Export Job frame complete. 23 "))
            break;
        ASSERT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), earlier);
        ASSERT_NO_FATAL_FAILURE(noteInodes());
    }
    ASSERT_TRUE(stopped) << error.right(2000).toStdString();
    ASSERT_FALSE(error.contains("Export Job frame complete. 23 ")) << "the run was over before the stop";
    EXPECT_TRUE(error.contains("VOLTrun: the render ended Aborted")) << error.right(2000).toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), earlier) << "a frame is missing";
    EXPECT_EQ(hiddenFiles(out), QStringList());
    QStringList paths;
    for (QString const& file : earlier)
        paths << out + QLatin1Char('/') + file;
    EXPECT_EQ(unreadableImages(paths), QString());
    static QRegularExpression const done(QStringLiteral("Export Job frame complete\\. (\\d+) "));
    std::set<int> replaced;
    for (auto it = done.globalMatch(QString::fromLocal8Bit(error)); it.hasNext();)
        replaced.insert(it.next().captured(1).toInt());
    EXPECT_TRUE(replaced.count(0) && replaced.count(1)) << error.right(2000).toStdString();
    // The stopped run's frames are its own, from the first on (a frame in flight at the stop is finished
    // too); those it did not reach are the earlier run's.
    std::vector<int> renewed;
    for (QString const& file : earlier) {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(out + QLatin1Char('/') + file).constData(), &info), 0);
        int const frame = frameNumbers({file}).front();
        if (info.st_ino != inodes[file])
            renewed.push_back(frame);
        else
            EXPECT_EQ(replaced.count(frame), 0u) << file.toStdString();
    }
    std::vector<int> prefix(renewed.size());
    std::iota(prefix.begin(), prefix.end(), 0);
    EXPECT_EQ(renewed, prefix);
    EXPECT_LT(renewed.size(), earlier.size());
}

TEST_F(VoltrunRenderEndTest, ASigtermDuringStartUpEndsTheRenderAbortedBeforeAnyFrame)
{
    auto const clip = generatedClip();
    addPreset(QStringLiteral("Early"), formatOf(ExportFormat::DPX));
    QString const out = folder(QStringLiteral("early"));
    QProcess run;
    run.start(renderer(), arguments(QStringLiteral("Early"), clip->path(), out, 0, 3));
    ASSERT_TRUE(run.waitForStarted());
    // Once the raw-clip library is loaded the renderer is still starting: its context and the clip follow.
    QString const maps = QStringLiteral("/proc/%1/maps").arg(run.processId());
    bool loaded = false;
    while (!loaded && run.state() == QProcess::Running) {
        QFile file(maps);
        loaded = file.open(QIODevice::ReadOnly) && file.readAll().contains("ZARNK7Q");
        if (!loaded)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loaded);
    ::kill(pid_t(run.processId()), SIGTERM);
    ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
    QByteArray const error = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << error.right(2000).toStdString();
    EXPECT_EQ(run.exitCode(), 1) << error.right(2000).toStdString();
    EXPECT_TRUE(error.contains("VOLTrun: the render ended Aborted")) << error.right(2000).toStdString();
    // The stop names its signal and its sender, so an abort from elsewhere on the machine is told apart.
    EXPECT_TRUE(error.contains("Aborted: stopped by SIGTERM from process " + QByteArray::number(::getpid())))
        << error.right(2000).toStdString();
    EXPECT_FALSE(error.contains("Export Job frame complete.")) << error.right(2000).toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());

    // A stop already asked as the renderer begins, before steps that would fail (a look that cannot be read,
    // a preset that is not there) or read for long: the run ends at the next step, Aborted and naming the
    // stop, not with the failure of a step after it.
    struct Case
    {
        char const* name;
        QStringList args;
    };
    QString const unread = folder(QStringLiteral("looks")) + QStringLiteral("/unread.VMK");
    {
        QFile look(unread);
        ASSERT_TRUE(look.open(QIODevice::WriteOnly));
        ASSERT_GT(look.write("<sidecar><clipsettings>"), 0);
    }
    Case const cases[] = {
        {"a preset that is not there", arguments(QStringLiteral("Nowhere"), clip->path(), out, 0, 3)},
        {"a look that cannot be read",
         arguments(QStringLiteral("Early"), clip->path(), out, 0, 3) << QStringLiteral("--loadVMK") << unread},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/pending.txt");
        int const code = waitForRenderer(startRenderer(c.args, log, 0, QByteArray(), 0, true), kRendererDeadline);
        QByteArray const said = readAll(log);
        EXPECT_EQ(code, 1) << said.right(2000).toStdString();
        EXPECT_TRUE(said.contains("VOLTrun: the render ended Aborted: stopped by SIGTERM"))
            << said.right(2000).toStdString();
        EXPECT_FALSE(said.contains("cannot be used")) << said.right(2000).toStdString();
        EXPECT_FALSE(said.contains("cannot read the look")) << said.right(2000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/") + clip->base_name() + ".0.dpx"));
    }
}

TEST_F(VoltrunRenderEndTest, AFullDiskEndsEveryFormatFinishedWithErrorAsDiskFull)
{
    JobsClipOptions options;
    options.frames = 12;
    options.width = 2048;
    options.height = 1080;
    options.audio = true;
    auto const clip = generatedClip(options);
    struct Case
    {
        int type;
        char const* size;
    };
    // Room for a frame or two, so that the disk fills while the writers hold more.
    for (Case const& c :
         {Case{ExportFormat::DPX, "20m"}, Case{ExportFormat::TIFF, "20m"}, Case{ExportFormat::OpenEXR, "12m"},
          Case{ExportFormat::JPEG, "1m"}, Case{ExportFormat::PSD, "20m"}, Case{ExportFormat::SGI, "20m"},
          Case{ExportFormat::AppleProRes, "3m"}, Case{ExportFormat::AvidDNX, "3m"},
          // Full near the end of the pictures, as the sound's track is written after them.
          Case{ExportFormat::AvidDNX, "10m"}}) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.type);
        QString const name = QStringLiteral("Full%1").arg(c.type);
        addPreset(name, formatOf(c.type, clip.get()));
        QString const out = folder(QStringLiteral("full%1-%2").arg(c.type).arg(QLatin1String(c.size)));
        QString const log = folder(QStringLiteral("logs")) +
                            QStringLiteral("/%1-%2.txt").arg(c.type).arg(QLatin1String(c.size));
        QStringList const args = arguments(name, clip->path(), out, 0, 11);
        int const code = pellix::test::runOnFailingDisk(
            pellix::test::FailingDisk::FullTmpfs, out.toStdString(),
            [&] {
                int const exit = spawnRenderer(args, log);
                // The folder is gone with the child's mount: look at it here.
                if (exit != 1)
                    return exit < 0 ? 120 : 101 + exit;
                if (!hiddenFiles(out).isEmpty())
                    return 100;
                if (c.type == ExportFormat::AppleProRes || c.type == ExportFormat::AvidDNX)
                    return 0;
                // A sequence ends before its first failed frame, and only frames on disk were said done.
                std::set<int> onDisk;
                static QRegularExpression const number(QStringLiteral("(\\d+)\\.[A-Za-z]+$"));
                for (QString const& file : QDir(out).entryList(QDir::Files))
                    onDisk.insert(number.match(file).captured(1).toInt());
                if (!onDisk.empty() && (*onDisk.begin() != 0 || *onDisk.rbegin() != int(onDisk.size()) - 1))
                    return 90;
                QFile said(log);
                said.open(QIODevice::ReadOnly);
                QString const text = QString::fromLocal8Bit(said.readAll());
                static QRegularExpression const done(QStringLiteral("Export Job frame complete\\. (\\d+) "));
                for (auto it = done.globalMatch(text); it.hasNext();)
                    if (!onDisk.count(it.next().captured(1).toInt()))
                        return 91;
                // The line names the first frame not on disk, whichever writer found the disk full first.
                static QRegularExpression const named(QStringLiteral(
                    "the render ended Finished with Error: Disk Full: .*\\.(\\d+)\\.[A-Za-z]+\\n"));
                QRegularExpressionMatch const end = named.match(text);
                if (!end.hasMatch() || end.captured(1).toInt() != int(onDisk.size()))
                    return 92;
                return 0;
            },
            c.size);
        if (code == 77)
            GTEST_SKIP() << "no rights to mount a private tmpfs";
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        QByteArray const error = file.readAll();
        EXPECT_EQ(code, 0)
            << "100: temporaries left, 90: a frame missing before the last one, 91: a frame "
               "said done that is not on disk, 92: the line names another frame than the first "
               "not on disk, 120: killed, 101 + exit otherwise\n"
            << error.right(2000).toStdString();
        // The line names the file that did not fit, without --verbose.
        EXPECT_TRUE(error.contains(
            ("VOLTrun: the render ended Finished with Error: Disk Full: " + out + '/').toLocal8Bit()))
            << error.right(2000).toStdString();
    }
}

// The CPUs a render is given: which of its threads finds no room first moves with their number.
class VoltrunHeldRenderTest : public VoltrunRenderEndTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(VoltrunHeldRenderTest, AnAddressSpaceTooSmallEndsTheRenderWithAMessageNeverASignal)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    QByteArray const cpus = firstCpus(GetParam());
    ASSERT_FALSE(cpus.isEmpty());
    struct Case
    {
        uint32_t width;
        uint32_t height;
        std::vector<qlonglong> limits; // KiB, as "ulimit -v" takes them
    };
    // Where a limit stops the render depends on the CPUs and on where the heaps of its threads land, so
    // each row tries limits in a row: from a space with no room for the threads at start-up, through ones
    // where a thread of the decoder or of the job, or a frame's or the movie's allocation fails, to ones
    // where the render may finish. Every limit must end, well within its deadline, with an exit and, unless
    // the render finished, a line that says why. The HD row steps finely: which thread finds no memory
    // first moves with the machine's load.
    // Once two limits in a row let the render finish, larger ones leave it more room still.
    auto const steps = [](qlonglong from, qlonglong to, qlonglong step) {
        std::vector<qlonglong> limits;
        for (qlonglong limit = from; limit <= to; limit += step)
            limits.push_back(limit);
        return limits;
    };
    for (Case const& c : {Case{1920, 1080, steps(600000, 3500000, 125000)},
                          Case{4096, 2160, steps(600000, 4800000, 250000)}}) {
        SCOPED_TRACE(c.width);
        JobsClipOptions options;
        options.frames = 8;
        options.width = c.width;
        options.height = c.height;
        options.audio = true;
        auto const clip = generatedClip(options);
        QString const name = QStringLiteral("Held%1").arg(c.width);
        addPreset(name, formatOf(ExportFormat::AppleProRes));
        int failed = 0;
        int finishedInARow = 0;
        for (qlonglong const limit : c.limits) {
            if (finishedInARow == 2)
                break;
            SCOPED_TRACE(limit);
            QString const out = folder(QStringLiteral("held%1-%2").arg(c.width).arg(limit));
            QString const log =
                folder(QStringLiteral("logs")) + QStringLiteral("/held%1-%2.txt").arg(c.width).arg(limit);
            // A render that hangs fails here, named by its limit, rather than at the test's own limit.
            int const code =
                waitForRenderer(startRenderer(arguments(name, clip->path(), out, 0, 7), log, limit, cpus),
                                kRendererDeadline);
            QByteArray const error = readAll(log);
            std::string const tail = error.right(2000).toStdString();
            ASSERT_NE(code, kPastItsDeadline) << "the render under " << limit << " KiB on CPUs "
                                              << cpus.toStdString() << " did not end within " << kRendererDeadline.count() << " s\n"
                                              << tail;
            EXPECT_NE(code, -1) << "a signal ended the renderer\n" << tail;
            EXPECT_TRUE(code == 0 || code == 1 || code == 3) << code << "\n" << tail;
            if (code == 1) {
                EXPECT_TRUE(error.contains("VOLTrun: the render ended ") || error.contains("could not start"))
                    << tail;
            }
            // A thread that could not start fails the render (1); 3 is left to the library or memory.
            if (code == 3) {
                EXPECT_TRUE(error.contains("VOLTrun: ")) << tail;
                EXPECT_FALSE(error.contains("could not start")) << tail;
            }
            finishedInARow = code == 0 ? finishedInARow + 1 : 0;
            if (code != 0) {
                ++failed;
                EXPECT_EQ(hiddenFiles(out), QStringList());
            }
        }
        // Else the limits no longer reach a failure and the case shows nothing.
        EXPECT_GT(failed, 0);
    }
}

namespace {

// Frame f lights the f-th of eight bands of the sensor: no two of the first eight frames look alike.
std::vector<uint16_t> bandOfFrame(k7q::ClipSpec const& spec, unsigned, uint64_t frame)
{
    std::vector<uint16_t> m(std::size_t(spec.width) * spec.height);
    uint16_t const top = uint16_t((1u << spec.bitDepth) - 1);
    uint32_t const band = std::max<uint32_t>(1, spec.width / 8);
    for (uint32_t y = 0; y < spec.height; ++y)
        for (uint32_t x = 0; x < spec.width; ++x)
            m[std::size_t(y) * spec.width + x] = x / band == frame % 8 ? top : uint16_t(top / 16);
    return m;
}

// The md5 of each picture ffmpeg decodes from a movie or an image, in order; empty when it reads none.
QStringList pictureHashes(QString const& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-f"),
                  QStringLiteral("framemd5"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(kRendererDeadlineMs) || ffmpeg.exitCode() != 0)
        return {};
    QStringList hashes;
    for (QByteArray const& line : ffmpeg.readAllStandardOutput().split('\n'))
        if (!line.startsWith('#') && line.contains(','))
            hashes << QString::fromLatin1(line.mid(line.lastIndexOf(',') + 1).trimmed());
    return hashes;
}

// The frames a render said it finished, from its progress lines.
std::set<int> framesSaidDone(QByteArray const& log)
{
    std::set<int> done;
    static QRegularExpression const line(QStringLiteral("Export Job frame complete\\. (\\d+) "));
    for (auto it = line.globalMatch(QString::fromLocal8Bit(log)); it.hasNext();)
        done.insert(it.next().captured(1).toInt());
    return done;
}

} // namespace

// Under a held address space a frame's allocation fails somewhere (the graph's pool, the decoder, the
// encoder, a writer), at a frame that moves with the limit. Whatever the limit, a render that exits 0 wrote
// every frame as its own picture, and one that fails says why and keeps no frame it did not finish: no movie
// under its name, no image of a frame it did not say done, never an earlier frame in a later one's place.
TEST_P(VoltrunHeldRenderTest, EachFrameSaidDoneIsItsOwnPictureOrTheRenderFailsSayingWhy)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    QByteArray const cpus = firstCpus(GetParam());
    ASSERT_FALSE(cpus.isEmpty());
    JobsClipOptions options;
    options.frames = 6;
    options.width = 4096;
    options.height = 2160;
    options.mosaic = bandOfFrame;
    auto const clip = generatedClip(options);
    // A movie, a DNx media folder and two sequences: OpenEXR's writers and its library's pool start their
    // threads as the first frame comes, the DNx codec and the MXF writer theirs at the start.
    for (int type : {int(ExportFormat::AppleProRes), int(ExportFormat::DPX), int(ExportFormat::OpenEXR),
                     int(ExportFormat::AvidDNX)}) {
        SCOPED_TRACE(type);
        bool const movie = type == ExportFormat::AppleProRes || type == ExportFormat::AvidDNX;
        QString const name = QStringLiteral("Truth%1").arg(type);
        addPreset(name, formatOf(type, clip.get()));
        int failed = 0;
        int finished = 0;
        int finishedInARow = 0;
        int saidMemory = 0;
        // Without a limit first: the six frames are six pictures.
        std::vector<qlonglong> limits{0};
        for (qlonglong limit = 800000; limit <= 6000000; limit += 200000)
            limits.push_back(limit);
        // One render under the limit, its outcome in `code`.
        int code = 0;
        auto const renderAt = [&](qlonglong const limit) {
            SCOPED_TRACE(limit);
            QString const out = folder(QStringLiteral("truth%1-%2").arg(type).arg(limit));
            QString const log =
                folder(QStringLiteral("logs")) + QStringLiteral("/truth%1-%2.txt").arg(type).arg(limit);
            code = waitForRenderer(startRenderer(arguments(name, clip->path(), out, 0, 5), log, limit, cpus),
                                   kRendererDeadline);
            QByteArray const error = readAll(log);
            std::string const tail = error.right(2000).toStdString();
            ASSERT_NE(code, kPastItsDeadline) << tail;
            QStringList files;
            for (QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                files << it.next();
            files.sort();
            QStringList hashes;
            for (QString const& file : files)
                hashes += pictureHashes(file);
            QSet<QString> const distinct(hashes.begin(), hashes.end());
            EXPECT_EQ(int(distinct.size()), int(hashes.size())) << "a frame repeats another\n" << tail;
            if (limit == 0) {
                ASSERT_EQ(code, 0) << tail;
                ASSERT_EQ(hashes.size(), 6) << files.join(' ').toStdString();
                return;
            }
            finishedInARow = code == 0 ? finishedInARow + 1 : 0;
            if (code == 0) {
                ++finished;
                EXPECT_EQ(hashes.size(), 6) << files.join(' ').toStdString() << "\n" << tail;
                return;
            }
            ++failed;
            EXPECT_TRUE(code == 1 || code == 3) << code << "\n" << tail;
            EXPECT_TRUE(error.contains("VOLTrun: ")) << tail;
            EXPECT_FALSE(error.contains("terminate called")) << tail;
            // A render that ended for want of memory says so, never only that it failed.
            EXPECT_FALSE(error.contains("VOLTrun: the render ended Finished with Error\n")) << tail;
            if (error.contains("VOLTrun: the render ended Finished with Error: not enough memory for frame "))
                ++saidMemory;
            if (movie) {
                EXPECT_EQ(files, QStringList()) << "a movie of a failed render\n" << tail;
            } else {
                // Only frames said done lie on disk.
                std::set<int> const done = framesSaidDone(error);
                EXPECT_LE(files.size(), int(done.size())) << files.join(' ').toStdString() << "\n" << tail;
                // The frame the line names is the first not on disk, whichever writer failed first.
                static QRegularExpression const named(
                    QStringLiteral("the render ended Finished with Error: (?:not enough memory for frame "
                                   "(\\d+)|frame (\\d+) "
                                   "could not be made)"));
                QRegularExpressionMatch const end = named.match(QString::fromLocal8Bit(error));
                if (end.hasMatch()) {
                    int const frame = (end.captured(1).isEmpty() ? end.captured(2) : end.captured(1)).toInt();
                    std::vector<int> before(static_cast<std::size_t>(frame));
                    std::iota(before.begin(), before.end(), 0);
                    EXPECT_EQ(frameNumbers(files), before) << files.join(' ').toStdString() << "\n" << tail;
                }
            }
        };
        qlonglong highestFailed = 0;
        qlonglong lowestFinished = 0;
        for (qlonglong const limit : limits) {
            if (finishedInARow == 2 && limit > 0)
                break;
            renderAt(limit);
            if (HasFatalFailure())
                return;
            if (limit > 0 && lowestFinished == 0)
                (code == 0 ? lowestFinished : highestFailed) = limit;
        }
        // The limits at which a frame's allocation fails lie between those at which a thread cannot start and
        // those at which the render finishes; where, moves with the machine's load, and they may all lie
        // between two steps: then they are looked for there by halves.
        for (qlonglong low = highestFailed, high = lowestFinished;
             saidMemory == 0 && low > 0 && high - low > 10000;) {
            qlonglong const limit = (low + high) / 2;
            renderAt(limit);
            if (HasFatalFailure())
                return;
            (code == 0 ? high : low) = limit;
        }
        EXPECT_GT(failed, 0) << "no limit made a frame fail";
        EXPECT_GT(saidMemory, 0) << "no failed frame was said to have found no memory";
        EXPECT_GT(finished, 0) << "no limit let the render finish";
    }
}

INSTANTIATE_TEST_SUITE_P(OnCpus, VoltrunHeldRenderTest, ::testing::Values(1, 2, 8),
                         [](::testing::TestParamInfo<int> const& info) {
                             return QStringLiteral("Cpus%1").arg(info.param).toStdString();
                         });

// With a stack of 4 GiB for each thread and room for one besides the program, the logger's thread starts
// and the decoding context's do not: the render fails (1), saying which threads could not start.
TEST_F(VoltrunRenderEndTest, AContextWhoseThreadsCannotStartEndsTheRunWithTheFailureStatus)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator cannot run in a held address space";
#endif
    auto const clip = generatedClip();
    addPreset(QStringLiteral("NoThreads"), formatOf(ExportFormat::DPX));
    QString const out = folder(QStringLiteral("nothreads"));
    QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/nothreads.txt");
    int const code =
        waitForRenderer(startRenderer(arguments(QStringLiteral("NoThreads"), clip->path(), out, 0, 3), log,
                                      6000000, QByteArray(), 4194304),
                        kRendererDeadline);
    QByteArray const error = readAll(log);
    ASSERT_NE(code, kPastItsDeadline) << "the render did not end within " << kRendererDeadline.count() << " s\n" << error.toStdString();
    EXPECT_EQ(code, 1) << error.toStdString();
    QRegularExpression const said(
        QStringLiteral("VOLTrun: (a thread of the render's context|the decoders) could "
                       "not start"));
    EXPECT_TRUE(said.match(QString::fromLocal8Bit(error)).hasMatch()) << error.toStdString();
    EXPECT_FALSE(error.contains("Export Job frame complete.")) << error.toStdString();
}

// A look that is a pipe nobody writes to (or a link to one, or a legacy look of that kind) once held the
// render in its open until the signal's deadline: it is refused at once, as a pipe given as the clip is,
// naming it, and nothing is rendered.
TEST_F(VoltrunRenderEndTest, ALookThatIsAPipeIsRefusedAtOnceWithItsReason)
{
    auto const clip = generatedClip();
    addPreset(QStringLiteral("Piped"), formatOf(ExportFormat::DPX));
    QString const pipes = folder(QStringLiteral("look"));
    QString const fifo = pipes + QStringLiteral("/piped.VMK");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString const legacy = pipes + QStringLiteral("/piped.TLQ");
    ASSERT_EQ(::mkfifo(QFile::encodeName(legacy).constData(), 0600), 0);
    QString const link = folder(QStringLiteral("links")) + QStringLiteral("/linked.VMK");
    ASSERT_TRUE(QFile::link(fifo, link));
    struct Case
    {
        QString look;
        QString reason;
    };
    for (Case const& c :
         {Case{fifo, fifo + QStringLiteral(" is a named pipe (FIFO), not a regular file")},
          Case{legacy, legacy + QStringLiteral(" is a named pipe (FIFO), not a regular file")},
          Case{link, link + QStringLiteral(" leads to ") + fifo +
                         QStringLiteral(", which is a named pipe (FIFO), not a regular file")}}) {
        SCOPED_TRACE(c.look.toStdString());
        QString const out = folder(QStringLiteral("piped-out"));
        QStringList args = arguments(QStringLiteral("Piped"), clip->path(), out, 0, 3);
        args << QStringLiteral("--loadVMK") << c.look;
        QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/piped.txt");
        int const code = waitForRenderer(startRenderer(args, log), kRendererDeadline);
        QByteArray const error = readAll(log);
        ASSERT_NE(code, kPastItsDeadline) << "the render did not end within " << kRendererDeadline.count() << " s\n" << error.toStdString();
        EXPECT_EQ(code, 4) << error.toStdString();
        EXPECT_TRUE(QString::fromLocal8Bit(error).contains(QStringLiteral("VOLTrun: cannot read the look ") +
                                                           c.look + QStringLiteral(": ") + c.reason))
            << error.toStdString();
        EXPECT_FALSE(error.contains("Export Job frame complete.")) << error.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
    }
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// On one CPU a 4K ProRes 4444 render keeps several frames on their way to the one encoder when a SIGTERM
// comes: the stop reaches the encoder, so the frames not yet encoded give up and the render ends Aborted of
// itself, naming the sender, well within its deadline; it leaves no movie and no part.
TEST_F(VoltrunRenderEndTest, ASigtermToA4kProRes4444RenderOnOneCpuEndsItWithinItsDeadline)
{
    QByteArray const cpu = firstCpus(1);
    JobsClipOptions options;
    options.frames = 8;
    options.width = 4096;
    options.height = 2160;
    auto const clip = generatedClip(options);
    auto format = formatOf(ExportFormat::AppleProRes);
    format->proResCodecType = 0x61703468u; // ap4h
    addPreset(QStringLiteral("Wide"), format);
    QString const out = folder(QStringLiteral("wide"));
    QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/wide.txt");
    pid_t const pid = startRenderer(arguments(QStringLiteral("Wide"), clip->path(), out, 0, 7), log, 0, cpu);
    ASSERT_GT(pid, 0);
    bool signalled = false;
    int const code = waitForRenderer(pid, std::chrono::seconds(300), [&] {
        if (!signalled && readAll(log).contains("Export Job frame complete. 1 ")) {
            signalled = true;
            ::kill(pid, SIGTERM);
        }
    });
    QByteArray const error = readAll(log);
    std::string const said = error.right(2000).toStdString();
    ASSERT_TRUE(signalled) << said;
    EXPECT_EQ(code, 1) << said;
    EXPECT_FALSE(error.contains("did not stop within")) << said;
    EXPECT_TRUE(error.contains("VOLTrun: the render ended Aborted: stopped by SIGTERM from process " +
                               QByteArray::number(qint64(::getpid()))))
        << said;
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList()) << said;
}

// Pinned to two CPUs, every pool of the render (decoders, graph, encoder, the OpenCL driver's) takes its
// size from them: with the threads of a fixed count (the main and job threads, the signal watcher, the
// decoders' queues) it holds 17. Sized from a machine of 8 cores or more the driver alone would hold 8.
TEST_F(VoltrunRenderEndTest, PinnedToTwoCpusTheRenderHoldsNoPoolSizedFromTheMachine)
{
    QByteArray const cpus = firstCpus(2);
    if (cpus.count(',') != 1)
        GTEST_SKIP() << "this process may use fewer than two CPUs";
    JobsClipOptions options;
    options.frames = 12;
    auto const clip = generatedClip(options);
    addPreset(QStringLiteral("Pinned"), formatOf(ExportFormat::AppleProRes));
    QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/pinned.txt");
    pid_t const pid = startRenderer(
        arguments(QStringLiteral("Pinned"), clip->path(), folder(QStringLiteral("pinned")), 0, 11), log, 0,
        cpus);
    ASSERT_GT(pid, 0);
    QString const tasks = QStringLiteral("/proc/%1/task").arg(pid);
    int most = 0;
    QStringList names; // of the threads at the most
    int const code = waitForRenderer(pid, std::chrono::seconds(300), [&] {
        QStringList const now = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (int(now.size()) <= most)
            return;
        most = int(now.size());
        names.clear();
        for (QString const& task : now)
            names << QString::fromLatin1(
                readAll(tasks + QLatin1Char('/') + task + QStringLiteral("/comm")).trimmed());
    });
    ASSERT_EQ(code, 0) << readAll(log).right(2000).toStdString();
    EXPECT_GT(most, 8) << "the render's threads were not seen";
    names.sort();
    EXPECT_LE(most, 20) << names.join(QLatin1Char(',')).toStdString();
}

TEST_F(VoltrunRenderEndTest, TheDestinationRemovedMidRenderEndsAtTheNextFrameNamingTheFolder)
{
    JobsClipOptions options;
    options.frames = 48;
    options.width = 2048;
    options.height = 1080;
    auto const clip = generatedClip(options);
    for (int type : {int(ExportFormat::AppleProRes), int(ExportFormat::AvidDNX)}) {
        SCOPED_TRACE(type);
        QString const name = QStringLiteral("Removed%1").arg(type);
        addPreset(name, formatOf(type, clip.get()));
        QString const out = folder(QStringLiteral("removed%1").arg(type));
        QProcess run;
        run.start(renderer(), arguments(name, clip->path(), out, 0, 47));
        ASSERT_TRUE(run.waitForStarted());
        QByteArray error;
        ASSERT_TRUE(readErrorUntil(run, "Export Job frame complete. 2 ", error))
            << "no such frame before the deadline\n"
            << error.toStdString();
        ASSERT_EQ(run.state(), QProcess::Running) << error.toStdString();
        ASSERT_TRUE(QDir(out).removeRecursively());
        ASSERT_TRUE(run.waitForFinished(kRendererDeadlineMs));
        error += run.readAllStandardError();
        EXPECT_EQ(run.exitCode(), 1) << error.right(2000).toStdString();
        // With the system's reason.
        EXPECT_TRUE(error.contains(("VOLTrun: the render ended Finished with Error: Unable to Save: " + out +
                                    "/ (No such file or directory)")
                                       .toLocal8Bit()))
            << error.right(2000).toStdString();
        // It ended at the frame after the removal, not at the end of the clip.
        EXPECT_FALSE(error.contains("Export Job frame complete. 47 ")) << error.right(2000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A clip whose index gives frame 2 the image block of frame 0, as a damaged card's index may, or whose frame 2
// the camera dropped: the render ends at frame 2 naming the clip's file and the frame, with no earlier
// picture in its place, in a movie or a sequence.
TEST_F(VoltrunRenderEndTest, AFrameWhoseIndexPointsAtAnotherFramesBlockEndsTheRenderNamingIt)
{
    struct Case
    {
        char const* name;
        std::map<uint64_t, uint64_t> indexPointsAt;
        std::set<uint64_t> dropped;
        char const* told;
    };
    Case const cases[] = {
        {"pointed", {{2, 0}}, {},
         ": its index points at the image block of recorded frame 1, not of 3; the frame cannot be decoded"},
        {"dropped", {}, {2}, ": the camera dropped it, so it holds no picture"},
    };
    for (Case const& c : cases) {
        JobsClipOptions options;
        options.frames = 6;
        options.indexPointsAt = c.indexPointsAt;
        options.dropped = c.dropped; // as the camera writes one: its stub, its index entry marked
        auto const clip = generatedClip(options);
        for (int type : {int(ExportFormat::DPX), int(ExportFormat::AppleProRes)}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(type));
            QString const name = QStringLiteral("%1%2").arg(QLatin1String(c.name)).arg(type);
            addPreset(name, formatOf(type, clip.get()));
            QString const out = folder(QStringLiteral("out%1").arg(name));
            QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/%1.txt").arg(name);
            int const code = waitForRenderer(startRenderer(arguments(name, clip->path(), out, 0, 5), log),
                                             kRendererDeadline);
            QByteArray const error = readAll(log);
            std::string const tail = error.right(2000).toStdString();
            EXPECT_EQ(code, 1) << tail;
            EXPECT_TRUE(
                error.contains("VOLTrun: the render ended Finished with Error: frame 2 could not be made"))
                << tail;
            // Told as the damage found at open is, naming the clip's file and the frame.
            EXPECT_TRUE(error.contains(("[K7Q] " + clip->path() + ": the frame at ").toLocal8Bit())) << tail;
            EXPECT_TRUE(error.contains(c.told)) << tail;
            QStringList const files = QDir(out).entryList(QDir::Files);
            if (type == ExportFormat::DPX)
                EXPECT_EQ(files, (QStringList{clip->base_name() + ".0.dpx", clip->base_name() + ".1.dpx"}))
                    << tail;
            else
                EXPECT_EQ(files, QStringList()) << tail;
        }
    }
}

// One bit of an item's length flipped on the card. In the header: the look the clip was shot with is partly
// lost, so the run ends before any frame, exit 5, naming the file and where. In frame 2's item list (its
// checksum lost with it, a bit of its plain samples flipped as well, which nothing else would notice): the
// run ends at frame 2 naming it, the frames before it written and no picture in its place.
TEST_F(VoltrunRenderEndTest, AClipWhoseItemListDoesNotParseEndsTheRenderNamingWhere)
{
    using Flip = pellix::test::K7QFixtureOptions::FlippedItemLength;
    addPreset(QStringLiteral("Damaged"), formatOf(ExportFormat::DPX));
    struct Case
    {
        char const* what;
        Flip flip;
        int code;
        char const* said; // CLIP and FILE stand for the clip's name and file
        char const* noted;
        int files;
    } const cases[] = {
        {"the header", Flip{std::nullopt, k7q::tag::Iso, 2}, 5,
         "VOLTrun: the look of CLIP cannot be applied: the metadata of FILE is damaged, so the look it was "
         "shot "
         "with cannot be read",
         ": its header's metadata items are damaged at byte ", 0},
        {"frame 2", Flip{2, k7q::tag::BlackLevel, 2}, 1,
         "VOLTrun: the render ended Finished with Error: frame 2 could not be made",
         ": its image block's metadata items are damaged at byte ", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        JobsClipOptions options;
        options.frames = 6;
        options.flippedItemLengths = {c.flip};
        options.codec = k7q::Codec::Plain;
        if (c.flip.frame)
            options.flippedPictureBit = {*c.flip.frame};
        auto const clip = generatedClip(options);
        QString const out = folder(QStringLiteral("damaged%1").arg(&c - cases));
        QString const log = folder(QStringLiteral("logs")) + QStringLiteral("/damaged%1.txt").arg(&c - cases);
        int const code =
            waitForRenderer(startRenderer(arguments(QStringLiteral("Damaged"), clip->path(), out, 0, 5), log),
                            kRendererDeadline);
        QByteArray const error = readAll(log);
        std::string const tail = error.right(2000).toStdString();
        EXPECT_EQ(code, c.code) << tail;
        QString const said = QString::fromLatin1(c.said)
                                 .replace(QStringLiteral("CLIP"), clip->base_name())
                                 .replace(QStringLiteral("FILE"), clip->path());
        EXPECT_TRUE(error.contains(said.toLocal8Bit())) << tail;
        // Told as the other damage is, naming the clip's file and where.
        EXPECT_TRUE(error.contains(("[K7Q] " + clip->path() + ": ").toLocal8Bit())) << tail;
        EXPECT_TRUE(error.contains(c.noted)) << tail;
        QStringList expected;
        for (int f = 0; f < c.files; ++f)
            expected << clip->base_name() + QStringLiteral(".%1.dpx").arg(f);
        EXPECT_EQ(QDir(out).entryList(QDir::Files), expected) << tail;
    }
}
