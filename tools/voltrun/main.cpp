// VOLTrun: renders frames -s to -e of a clip (--i PATH, or --i3d LEFT RIGHT) into --outDir with the export
// preset named by --exportPreset as the EXPORT page shows it (a name not found, or a Format that writes no
// file, ends the run, naming it). The look comes from --loadVMK, or from the clip's sidecar in
// --masterVMKFolder. Each frame done prints "Export Job frame complete. <frame> <progress>" on standard
// error, the last with 1; a failure, a cancel or a range outside the clip exits non-zero with a line saying
// why, a look whose LUT cannot be read with 5. Standard output is left to what a script reads (the usage when
// asked for).
#include "tools/headless-export/HeadlessExport.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/LookLutProblems.h"
#include "clip/SyncedSoundFault.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/StillSequenceClip.h"
#include "clip/kinds/StillSequenceSidecar.h"
#include "core/LogSink.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "export/catcher/kinds/UnhonouredChoices.h"
#include "export/formats/ExportFormatTable.h"
#include "export/formats/ExportPreset.h"
#include "export/formats/ExportPresetLookup.h"
#include "export/formats/PresetValueRanges.h"
#include "export/jobs/ExportJobDescription.h"
#include "frames/TimelineContext.h"
#include "imaging/core/Context.h"
#include "lut/TableHold.h"
#include "platform/os/AddressSpace.h"
#include "platform/os/UsableCpuCount.h"
#include "timeline/TimeLine_Core.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QStandardPaths>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The exit status of a render whose look names a LUT it cannot read (1 a render that failed, 2 the command
// line or the range, 3 a start that failed, 4 a clip, look, preset or folder that cannot be had).
constexpr int kLookNotApplied = 5;

// The progress lines and errors always (the reason a render ends), everything else at the levels --verbose
// asks for. A run of several parts (the eyes of a pair apart) gives each part its share of the progress, so
// that only the last part's last frame says 1.
class StderrSink : public LogSink
{
public:
    explicit StderrSink(bool verbose) : mVerbose(verbose) {}
    void log(int level, char const* line, char const*) override
    {
        static char const kProgress[] = "Export Job frame complete. ";
        char const* const progress = std::strstr(line, kProgress);
        int const severity = level & Logger::LevelMask;
        if (!progress && severity > 1 && !(mVerbose && severity <= 5))
            return;
        unsigned long frame = 0;
        double done = 0;
        int const parts = mParts;
        if (progress && parts > 1 &&
            std::sscanf(progress + sizeof(kProgress) - 1, "%lu %lf", &frame, &done) == 2) {
            std::fprintf(stderr, "%.*s%s%lu %f\n", int(progress - line), line, kProgress, frame,
                         (mPart + done) / parts);
        } else {
            std::fputs(line, stderr);
        }
        std::fflush(stderr);
    }
    void flush() override { std::fflush(stderr); }
    void setPart(int part, int parts)
    {
        mPart = part;
        mParts = parts;
    }

private:
    bool mVerbose;
    std::atomic<int> mPart{0};
    std::atomic<int> mParts{1};
};

std::atomic<bool> gStop{false};
// The signal that asked for the stop and the process that sent it, for the line that ends the run.
std::atomic<int> gStopSignal{0};
std::atomic<long> gStopSender{0};

// How long a render may take to stop once a signal asked it to, while it does no work towards it.
constexpr unsigned kStopDeadlineSeconds = 10;
// A render that works on (a frame's development on a busy machine) is given the deadline again, this often.
constexpr int kMostStopDeadlines = 12;
// Less CPU than this in a deadline's time is no work: a thread waited for that never started, or hangs.
constexpr long long kWorkingCpuNs = 500LL * 1000 * 1000;

std::atomic<long long> gStopCpuMark{0};
std::atomic<int> gStopDeadlines{0};

// The CPU time of the whole process; only calls a handler may make.
long long processCpuNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

void armStopDeadline()
{
    gStopCpuMark = processCpuNs();
    ++gStopDeadlines;
    ::alarm(kStopDeadlineSeconds);
}

// A render that has not taken the stop by then and did no work meanwhile has nothing left that could, nor
// has one that worked on through every deadline it was given: the process ends with the failure status and
// says so. Only calls a handler may make.
void onStopDeadline(int)
{
    long long const used = processCpuNs() - gStopCpuMark;
    if (used >= kWorkingCpuNs && gStopDeadlines < kMostStopDeadlines) {
        armStopDeadline();
        return;
    }
    static char const first[] = "VOLTrun: the render did not stop within 10 s of the signal\n";
    static char const idle[] = "VOLTrun: the render did not stop after the signal and did no work for 10 s\n";
    static char const longest[] = "VOLTrun: the render did not stop within 120 s of the signal\n";
    if (gStopDeadlines == 1)
        (void)!::write(2, first, sizeof(first) - 1);
    else if (used < kWorkingCpuNs)
        (void)!::write(2, idle, sizeof(idle) - 1);
    else
        (void)!::write(2, longest, sizeof(longest) - 1);
    ::_exit(1);
}

// The sender's name, read as soon as the signal is seen: a sender that has ended since (a kill command)
// or a number that is no other process of the machine now gives none.
QString senderName(long sender)
{
    if (sender <= 0 || sender == long(::getpid()))
        return {};
    QFile status(QStringLiteral("/proc/%1/status").arg(sender));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    QString name;
    long group = 0;
    for (QByteArray const& line : status.readAll().split('\n')) {
        if (line.startsWith("Name:"))
            name = QString::fromLocal8Bit(line.mid(5).trimmed());
        else if (line.startsWith("Tgid:"))
            group = line.mid(5).trimmed().toLong();
    }
    // A number that is a thread of a process (ours above all) names no sender.
    return group == sender ? name : QString();
}

// Who stopped the render, as first seen; an abort that no signal asked for says so.
QString stopReason(QString const& name)
{
    int const number = gStopSignal;
    if (number == 0)
        return QStringLiteral("no signal asked it to stop");
    long const sender = gStopSender;
    QString const signal = number == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
    if (sender <= 0 || sender == long(::getpid()))
        return QStringLiteral("stopped by %1 (the sender is not known)").arg(signal);
    return name.isEmpty()
               ? QStringLiteral("stopped by %1 from process %2, which has ended").arg(signal).arg(sender)
               : QStringLiteral("stopped by %1 from process %2 (%3)").arg(signal).arg(sender).arg(name);
}

// Whether a stop was asked: taken by the listener, or still waiting for it (then given the listener's
// slice to record who sent it).
bool stopAsked()
{
    if (gStop)
        return true;
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0 || (sigismember(&pending, SIGINT) != 1 && sigismember(&pending, SIGTERM) != 1))
        return false;
    for (int i = 0; i < 40 && !gStop; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return true;
}

// SIGINT and SIGTERM, which every thread blocks from the start of main.
sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Takes the stop signals on a thread of its own: the kernel's record of the sender reaches it whatever
// handler a library installs (one that catches a signal and raises it again makes the process its own
// sender), and the sender's name is read at once, before a kill command has ended. The first signal is
// the one the line names and starts the deadline; the watcher beside the render ends it.
class StopListener
{
public:
    StopListener()
    {
        // A small stack of its own: the render's threads get the room the process has.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 256 * 1024);
        int const made = ::pthread_create(&mThread, &attributes, &StopListener::body, this);
        pthread_attr_destroy(&attributes);
        if (made != 0)
            throw std::system_error(made, std::generic_category(),
                                    "the signal listener's thread could not start");
    }
    ~StopListener()
    {
        mDone = true;
        ::pthread_join(mThread, nullptr);
    }
    StopListener(StopListener const&) = delete;
    StopListener& operator=(StopListener const&) = delete;

    QString sender() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSender;
    }

private:
    static void* body(void* self)
    {
        static_cast<StopListener*>(self)->listen();
        return nullptr;
    }

    void listen()
    {
        sigset_t const set = stopSignals();
        timespec const slice{0, 50 * 1000 * 1000};
        while (!mDone) {
            siginfo_t info = {};
            int const number = ::sigtimedwait(&set, &info, &slice);
            if (number <= 0 || gStop)
                continue;
            // A sender the kernel does not give (a signal it made itself) is not known.
            long const sender = info.si_code <= 0 ? long(info.si_pid) : 0L;
            QString const name = senderName(sender);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mSender = name;
            }
            gStopSender = sender;
            gStopSignal = number;
            gStop = true;
            armStopDeadline();
        }
    }

    std::atomic<bool> mDone{false};
    mutable std::mutex mMutex;
    QString mSender;
    pthread_t mThread{};
};

// The folder Pellix Pro keeps its settings in (its organisation and name below the user's data folder):
// its exports name their preset, which it saved there.
QString pellixSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/zarn/Pellix");
}

// What keeps the preset's first format from writing files: a Format of None (the speed test, as a preset
// saved without a format holds it, and what a Format that is no number reads as) or a number no format has;
// empty when there is nothing.
QString formatProblem(ExportPreset const& preset)
{
    std::int32_t const code = std::int32_t(preset.formats.front()->formatType);
    ExportFormatTable::Row const* const row = ExportFormatTable::find(code);
    if (row && row->kind != ExportFormatTable::Kind::None)
        return {};
    if (row)
        return QStringLiteral("the export preset \"%1\" names no format to write: its Format is None (or no "
                              "number), which writes no file")
            .arg(preset.name);
    return QStringLiteral("the export preset \"%1\" has the Format %2, which is no export format")
        .arg(preset.name, QString::number(code));
}

// A size the preset gives that no frame can have: refused. A size of 0 is a format that leaves the size to
// the clip, which `clipSizeNote` says.
QString sizeProblem(ExportPreset const& preset)
{
    ExportFormat const& format = *preset.formats.front();
    if (format.useClipResolution || format.useHalfClipResolution || format.useQuarterClipResolution ||
        format.useCropResolution || (format.width >= 0 && format.height >= 0))
        return {};
    return QStringLiteral("the export preset \"%1\" gives the size %2x%3, which no frame can have")
        .arg(preset.name)
        .arg(format.width)
        .arg(format.height);
}

QString clipSizeNote(ExportPreset const& preset, TOVA::Clip const& clip)
{
    ExportFormat const& format = *preset.formats.front();
    if (format.useClipResolution || format.useHalfClipResolution || format.useQuarterClipResolution ||
        format.useCropResolution || (format.width > 0 && format.height > 0))
        return {};
    QSize const size = clip.source_size();
    return QStringLiteral(
               "the export preset \"%1\" gives no size of its own (Width %2, Height %3): the frames "
               "take the clip's size, %4x%5")
        .arg(preset.name)
        .arg(format.width)
        .arg(format.height)
        .arg(size.width())
        .arg(size.height());
}

// Why a file of a kind the renderer does not read did not open, rather than as a damaged raw clip; empty for
// the kinds it reads.
QString unreadKind(QString const& path)
{
    QString const suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("k7q"), Qt::CaseInsensitive) == 0 ||
        TOVA::StillSequenceClip::isStillSequencePath(path))
        return {};
    return QStringLiteral(": %1 files are not read here; the renderer reads K7Q raw clips and TIFF or DPX "
                          "still sequences")
        .arg(suffix.isEmpty() ? QStringLiteral("such") : suffix.toUpper());
}

// The look the clip opened with: its sidecar where it found one, else the look it was shot with.
QString lookOpened(TOVA::Clip const& clip)
{
    for (QString const& path : clip.getVmkPaths())
        if (QFileInfo::exists(path))
            return QStringLiteral("the look of its sidecar %1 instead").arg(path);
    return QStringLiteral("the look the clip was shot with instead");
}

// The output folder and the folders above it that the run makes: a run that ends without a file removes
// those it made and left empty, and nothing that was there before it.
class OutputFolder
{
public:
    explicit OutputFolder(QString path) : mPath(QDir::cleanPath(std::move(path)))
    {
        QString missing;
        for (QString at = mPath; !at.isEmpty() && !QFileInfo::exists(at);) {
            missing = at;
            QString const up = QFileInfo(at).absolutePath();
            if (up == at)
                break;
            at = up;
        }
        mFirstMade = missing;
    }

    bool make() const { return QDir().mkpath(mPath); }

    void removeIfEmpty() const
    {
        if (mFirstMade.isEmpty())
            return;
        removeEmptyBelow(mPath);
        for (QString at = mPath;; at = QFileInfo(at).absolutePath()) {
            if (!QDir().rmdir(at) || at == mFirstMade)
                break;
        }
    }

private:
    static void removeEmptyBelow(QString const& folder)
    {
        for (QFileInfo const& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot |
                                                                 QDir::Hidden | QDir::NoSymLinks)) {
            removeEmptyBelow(entry.absoluteFilePath());
            QDir().rmdir(entry.absoluteFilePath());
        }
    }

    QString mPath;
    // The highest folder of the path that was not there; empty when the whole path was.
    QString mFirstMade;
};

char const* const kUsage =
    "usage: VOLTrun --exportPreset NAME (--i CLIP | --i3d LEFT RIGHT) --outDir DIR -s FIRST "
    "-e LAST [--loadVMK FILE] [--masterVMKFolder DIR] [--verbose]\n";

int usage(char const* why = nullptr, QString const& what = QString())
{
    if (why)
        std::fprintf(stderr, "VOLTrun: %s%s\n", why, what.toLocal8Bit().constData());
    std::fputs(kUsage, stderr);
    return 2;
}

// Polls the signal flag beside the render; joined on every way out, an exception's too.
class SignalWatcher
{
public:
    explicit SignalWatcher(HeadlessExport& render)
        : mThread(started([this, &render] {
              while (!mDone) {
                  if (gStop)
                      render.abort();
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          }))
    {
    }
    ~SignalWatcher()
    {
        mDone = true;
        mThread.join();
    }
    SignalWatcher(SignalWatcher const&) = delete;
    SignalWatcher& operator=(SignalWatcher const&) = delete;

private:
    // The failure names the thread that could not start.
    template <typename Body> static std::thread started(Body body)
    {
        try {
            return std::thread(std::move(body));
        } catch (std::system_error const& e) {
            throw std::system_error(e.code(), "the signal watcher's thread could not start");
        }
    }

    std::atomic<bool> mDone{false};
    std::thread mThread;
};

int run(int argc, char** argv, StopListener const& listener)
{
    QCoreApplication application(argc, argv);
    QStringList const args = application.arguments().mid(1);
    QString presetName, input, left, right, outDir, sidecar, master;
    long first = -1, last = -1;
    bool verbose = false;
    for (int i = 0; i < args.size(); ++i) {
        QString const& a = args.at(i);
        auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args.at(++i);
            return true;
        };
        QString number;
        bool ok = true;
        char const* why = "a value is missing after ";
        if (a == QLatin1String("--exportPreset"))
            ok = value(presetName);
        else if (a == QLatin1String("--i"))
            ok = value(input);
        else if (a == QLatin1String("--i3d"))
            ok = value(left) && value(right);
        else if (a == QLatin1String("--outDir"))
            ok = value(outDir);
        else if (a == QLatin1String("--loadVMK"))
            ok = value(sidecar);
        else if (a == QLatin1String("--masterVMKFolder"))
            ok = value(master);
        else if (a == QLatin1String("-s") || a == QLatin1String("-e")) {
            ok = value(number);
            if (ok) {
                long const n = number.toLong(&ok);
                if (!ok || n < 0)
                    return usage("a frame is a whole number from 0: ", a + QLatin1Char(' ') + number);
                (a == QLatin1String("-s") ? first : last) = n;
            }
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--verbose"))
            verbose = true;
        else if (a == QLatin1String("--gpuPlatform") || a == QLatin1String("--useTLQ"))
            ok = value(number); // the CPU renders; the queue option has one meaning here
        else if (a != QLatin1String("--noThrumm")) {
            ok = false;
            why = "unknown option ";
        }
        if (!ok)
            return usage(why, a);
    }
    if (input.isEmpty() && left.isEmpty())
        return usage("no clip given: --i CLIP or --i3d LEFT RIGHT");
    if (outDir.isEmpty())
        return usage("no output folder given: --outDir DIR");
    if (first < 0 || last < 0)
        return usage("no frame range given: -s FIRST -e LAST");
    if (last < first)
        return usage("the last frame comes before the first: ",
                     QStringLiteral("-s %1 -e %2").arg(first).arg(last));
    // Paths on the command line are the shell's: relative ones name files below the current folder.
    for (QString* path : {&input, &left, &right, &outDir, &sidecar, &master})
        if (!path->isEmpty() && QDir::isRelativePath(*path))
            *path = QDir::cleanPath(QDir::current().absoluteFilePath(*path));

    // The logger starts a thread of its own with its first use: one that cannot start is named.
    try {
        Logger::Instance().setLogLevel(9);
    } catch (std::system_error const& e) {
        throw std::system_error(e.code(), "the logger's thread could not start");
    }
    auto const sink = boost::make_shared<StderrSink>(verbose);
    Logger::Instance().addSink(sink);
    QString why;
    HeadlessExport::Start const start = HeadlessExport::initialise(&why);
    if (start != HeadlessExport::Start::Ready) {
        std::fprintf(stderr, "VOLTrun: %s\n", why.toLocal8Bit().constData());
        // A context that could not start its threads fails the render as a thread of the frames would.
        return start == HeadlessExport::Start::ContextNotStarted ? 1 : 3;
    }
    // A file of a kind it does not read is named so, before it is taken for a damaged raw clip.
    for (QString const& path : {input, left, right})
        if (QString const kind = path.isEmpty() ? QString() : unreadKind(path); !kind.isEmpty()) {
            std::fprintf(stderr, "VOLTrun: cannot open %s%s\n", path.toLocal8Bit().constData(),
                         kind.toLocal8Bit().constData());
            HeadlessExport::finish();
            return 4;
        }
    // The master sidecar folder is read as the window reads its own: each clip, and each eye of a pair, takes
    // its sidecar there first, else the one beside it.
    if (!master.isEmpty())
        TOVA::Clip::SetMasterVMKPath(QDir::cleanPath(master));
    boost::shared_ptr<TOVA::Clip> clip;
    QString unopened = input;
    if (!left.isEmpty()) {
        auto const leftEye = ClipFactory::clip(left, 0);
        auto const rightEye = ClipFactory::clip(right, 0);
        // The eye that did not open is the one to name.
        unopened = !leftEye || !leftEye->is_loaded() ? left : right;
        clip = ClipFactory::clip3d(leftEye, rightEye, 0, 0);
    } else {
        clip = ClipFactory::clip(input, 0);
    }
    // A stop asked while the render prepares (the clip, its look, its preset, its tables) ends it at the next
    // step, named: a later step's failure, or a long read, must not stand in for it.
    auto const stopped = [&listener](auto const& end) {
        if (!stopAsked())
            return false;
        end();
        std::fprintf(stderr, "VOLTrun: the render ended %s: %s\n",
                     BatchJob::statusText(BatchJob::Aborted).toLocal8Bit().constData(),
                     stopReason(listener.sender()).toLocal8Bit().constData());
        return true;
    };
    if (stopped(&HeadlessExport::finish))
        return 1;
    if (!clip || !clip->is_loaded()) {
        std::fprintf(stderr, "VOLTrun: cannot open %s\n", unopened.toLocal8Bit().constData());
        HeadlessExport::finish();
        return 4;
    }
    auto const sequence = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(clip);
    // Files of one frame number: the render goes on with the files the sequence took, and names them.
    if (sequence && !sequence->getWarningText().isEmpty())
        std::fprintf(stderr, "VOLTrun: %s: %s\n", input.toLocal8Bit().constData(),
                     sequence->getWarningText().toLocal8Bit().constData());
    // A sequence's sidecar may still stand under the name every still of its name shared: read or left, it
    // is said.
    if (sequence && sidecar.isEmpty())
        for (TOVA::StillSidecar::SharedSidecar const& shared : sequence->sharedSidecars(
                 master.isEmpty() ? TOVA::Clip::MasterVMKPath() : QDir::cleanPath(master)))
            std::fprintf(stderr, "VOLTrun: %s\n", shared.note().toLocal8Bit().constData());
    if (sidecar.isEmpty() && !master.isEmpty()) {
        // The clip, each eye of a pair, opened with its own sidecar of the folder (named as the program names
        // it wherever it writes one); one the folder lacks is said, with the look taken instead.
        using Owner = std::pair<boost::shared_ptr<TOVA::Clip>, char const*>;
        std::vector<Owner> owners{{clip, "the render"}};
        if (auto const pair = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip))
            owners = {{pair->getLeftClip(), "the left eye"}, {pair->getRightClip(), "the right eye"}};
        for (auto const& [owner, who] : owners) {
            QString const own = owner->getVmkPath(QDir::cleanPath(master));
            auto const still = boost::dynamic_pointer_cast<TOVA::StillSequenceClip>(owner);
            bool const shared =
                still && TOVA::StillSidecar::sharedSidecar(still->path(), QDir::cleanPath(master)).taken();
            if (!QFileInfo::exists(own) && !shared)
                std::fprintf(stderr, "VOLTrun: the master sidecar folder holds no %s; %s takes %s\n",
                             own.toLocal8Bit().constData(), who,
                             lookOpened(*owner).toLocal8Bit().constData());
        }
    }
    // A look asked for and not read would render the frames without it, as if all went well.
    bool const lookRead = sidecar.isEmpty() || clip->loadVmk(sidecar);
    if (stopped(&HeadlessExport::finish))
        return 1;
    if (!lookRead) {
        QString const reason = clip->getVmkErrorMessage();
        std::fprintf(stderr, "VOLTrun: cannot read the look %s%s%s\n", sidecar.toLocal8Bit().constData(),
                     reason.isEmpty() ? "" : ": ", reason.toLocal8Bit().constData());
        HeadlessExport::finish();
        return 4;
    }
    // The clip's own sidecar there and not read would give the look it was shot with as a finished render.
    if (TOVA::UnreadOwnSidecar const unread = TOVA::unreadOwnSidecar(*clip); !unread.path.isEmpty()) {
        QString const eye = unread.eye.isEmpty() ? QString() : QStringLiteral(" of the ") + unread.eye;
        std::fprintf(stderr, "VOLTrun: cannot read the look %s%s%s%s\n",
                     unread.path.toLocal8Bit().constData(), eye.toLocal8Bit().constData(),
                     unread.reason.isEmpty() ? "" : ": ", unread.reason.toLocal8Bit().constData());
        HeadlessExport::finish();
        return 4;
    }
    // A look it cannot apply would give ungraded frames that read as a finished render. Every frame of the
    // run, each eye's too, applies the LUT tables this check reads.
    auto lutTables =
        boost::make_shared<LUTLoader::TableHold>(TimelineContext::shared()->imageProcessingContext.get());
    // Its tables come from the context's pool: they go before the context.
    auto const finish = [&lutTables] {
        lutTables.reset();
        HeadlessExport::finish();
    };
    long const frames = long(clip->frame_count());
    if (last >= frames) {
        std::fprintf(stderr, "VOLTrun: frames %ld-%ld lie outside the clip, which has frames 0-%ld\n", first,
                     last, frames - 1);
        finish();
        return 2;
    }
    QString missing;
    boost::shared_ptr<ExportPreset> const preset = ExportPresetLookup::find(
        {ZarnApplication::appSettingsPath(), pellixSettingsPath()}, presetName, &missing);
    if (stopped(finish))
        return 1;
    if (preset)
        missing = formatProblem(*preset);
    if (preset && missing.isEmpty())
        missing = sizeProblem(*preset);
    if (preset && missing.isEmpty()) {
        if (QString const held = PresetValueRanges::fault(*preset); !held.isEmpty())
            missing = QStringLiteral("the export preset \"%1\" cannot be used: %2").arg(preset->name, held);
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "VOLTrun: %s\n", missing.toLocal8Bit().constData());
        finish();
        return 4;
    }
    // Checked once the preset says which eyes of a pair render: an eye left out applies no look.
    QString const fault = TOVA::lookFault(*clip, *lutTables, preset->formats.front()->export3dMode);
    if (stopped(finish))
        return 1;
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "VOLTrun: %s\n", fault.toLocal8Bit().constData());
        finish();
        return kLookNotApplied;
    }
    QStringList notes =
        UnhonouredChoices::of(*preset, clip->frame_rate_ex().fps, QStringLiteral("the clip's"));
    notes << clipSizeNote(*preset, *clip) << TOVA::syncedSoundNote(*clip);
    for (QString const& note : notes)
        if (!note.isEmpty())
            std::fprintf(stderr, "VOLTrun: %s\n", note.toLocal8Bit().constData());
    // Only once the preset is known to write: a run that fails before leaves no folder of its own.
    OutputFolder const output(outDir);
    if (!output.make()) {
        std::fprintf(stderr, "VOLTrun: cannot make the output folder %s\n", outDir.toLocal8Bit().constData());
        finish();
        return 4;
    }
    // A pair whose eyes go apart renders each eye on its own, named as the window names them.
    std::vector<std::pair<boost::shared_ptr<TOVA::Clip>, QString>> parts;
    auto const stereo = boost::dynamic_pointer_cast<TOVA::Clip3d>(clip);
    if (stereo && int(preset->formats.front()->export3dMode) == Export3dSeparateEyes) {
        for (bool const rightEye : {false, true}) {
            auto const eye = boost::dynamic_pointer_cast<TOVA::Clip3d>(stereo->copy(false, true));
            if (!eye)
                continue;
            if (rightEye)
                eye->setRightActive(true);
            else
                eye->setLeftActive(true);
            auto const own = rightEye ? eye->getRightClip() : eye->getLeftClip();
            parts.emplace_back(eye, ExportJobDescription::eyeName(own->name(), rightEye));
        }
    } else {
        // Named as the window names the clip: a sequence by its own name, not by the file it was opened at.
        parts.emplace_back(clip, clip->name());
    }
    BatchJob::JobStatus status = BatchJob::Error;
    QString said;
    for (std::size_t part = 0; part < parts.size(); ++part) {
        auto const& [source, name] = parts[part];
        source->setInAndOut(first, last);
        sink->setPart(int(part), int(parts.size()));
        HeadlessExport render(boost::make_shared<TIMELINE::TimeLine_Core>(source, true), preset, name,
                              QDir(outDir).absolutePath() + QLatin1Char('/'));
        render.holdLutTables(lutTables);
        {
            SignalWatcher const watcher(render);
            if (gStop)
                render.abort();
            status = render.run();
        }
        said = render.description();
        if (status != BatchJob::Finished)
            break;
    }
    finish();
    Logger::Instance().removeAllSinks();
    if (status != BatchJob::Finished) {
        // A format refused, or a render stopped before its first file, leaves no folder behind.
        output.removeIfEmpty();
        QString const why =
            status == BatchJob::Aborted && said.isEmpty() ? stopReason(listener.sender()) : said;
        std::fprintf(stderr, "VOLTrun: the render ended %s%s%s\n",
                     BatchJob::statusText(status).toLocal8Bit().constData(), why.isEmpty() ? "" : ": ",
                     why.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    zarn::os::fitMallocArenasToAddressSpace();
    zarn::os::sizeOpenClCpuDriverToUsableCpus();
    // From the start: a signal during start-up ends the render as one during the frames does.
    std::signal(SIGALRM, onStopDeadline);
    // Before any thread starts, so that every thread inherits the mask.
    sigset_t const stops = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // A process without room for a thread or an allocation ends with a line that says so, not a signal.
    try {
        StopListener const listener;
        return run(argc, argv, listener);
    } catch (std::bad_alloc const&) {
        // The stop asked before is said too: it is why the user looks at this run.
        std::fputs(gStop ? (gStopSignal == SIGINT ? "VOLTrun: out of memory, after SIGINT asked the render to stop\n"
                                                  : "VOLTrun: out of memory, after SIGTERM asked the render to stop\n")
                         : "VOLTrun: out of memory\n",
                   stderr);
    } catch (std::system_error const& e) {
        // A thread that could not start: the render failed.
        std::fprintf(stderr, "VOLTrun: %s\n", e.what());
        return 1;
    }
    return 3;
}
