// ZarnPlayer as a user starts it, on a private X display with a window manager and a home of its own,
// handed 25 distinct clips of a second of quarter-HD frames one after another, each shown for a second and
// until the player is idle: its anonymous memory after the first ten and after all of them. Each clip
// should give back what the one before held (it once kept about 600 kB a clip), so the growth over the last
// fifteen stays within what the caches keep, a few MB. ZarnPlayer is the one built beside the benchmark,
// or the one ZARNPLAYER_BINARY names.
#include "platform/os/FileHandover.h"
#include "support/FileOpenSink.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <csignal>
#include <string>

namespace {

using pellix::test::processUntil;

constexpr int kClips = 26;
constexpr int kWarmUp = 10;

QString playerBinary()
{
    QString const configured = qEnvironmentVariable("ZARNPLAYER_BINARY");
    if (!configured.isEmpty())
        return configured;
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + "/ZarnPlayer";
}

QString run(QProcessEnvironment const& environment, QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool windowShown(QProcessEnvironment const& environment, QString const& title)
{
    return processUntil(
        [&] {
            return !run(environment, "xdotool",
                        {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"})
                        .trimmed()
                        .isEmpty();
        },
        60000);
}

// The anonymous memory of a process in kB, from the kernel's summary of its mappings.
long anonymousKilobytes(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    QRegularExpression const pattern(QStringLiteral("^Anonymous:\\s+(\\d+) kB"),
                                     QRegularExpression::MultilineOption);
    QRegularExpressionMatch const match = pattern.match(QString::fromLatin1(rollup.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

// The CPU time a process has used, user and system, in clock ticks; -1 when it is gone.
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    QString const line = QString::fromLatin1(stat.readAll());
    QStringList const fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLong() + fields.at(12).toLong() : -1;
}

// Until the process has used at most one tick in each of two quarter seconds in a row: the frames of the
// clip it shows are decoded and cached, none is in flight.
void waitUntilIdle(qint64 pid, int milliseconds)
{
    QDeadlineTimer const deadline(milliseconds);
    int quiet = 0;
    long before = cpuTicks(pid);
    while (quiet < 2 && before >= 0 && !deadline.hasExpired()) {
        processUntil([] { return false; }, 250);
        long const now = cpuTicks(pid);
        quiet = now >= 0 && now - before <= 1 ? quiet + 1 : 0;
        before = now;
    }
}

void BM_OpeningClipAfterClip(benchmark::State& state)
{
    pellix::test::coreApplication("bench_zarn_player");
    for (auto _ : state) {
        pellix::test::TempDir home;
        home.redirectHome();
        pellix::test::XvfbDisplay display("1280x800x24");
        if (!display.running() || !pellix::test::WindowManager::available()) {
            state.SkipWithError("Xvfb or openbox is missing");
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display.display()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("PATH", "/usr/bin:/bin");
        // The player binds the SDK from its own folder only.
        environment.remove("K7QSDKPATH");
        // What the allocator keeps of freed memory depends on timing: each of the player's threads may get
        // an arena of its own, and a freed frame-sized block raises the size below which blocks come from an
        // arena, where they stay when freed. One arena and fixed thresholds give freed memory back alike on
        // any machine; what is never freed still counts.
        QString tunables = environment.value("GLIBC_TUNABLES");
        if (!tunables.isEmpty())
            tunables += ':';
        environment.insert("GLIBC_TUNABLES", tunables +
                                                 "glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=131072"
                                                 ":glibc.malloc.trim_threshold=131072");
        pellix::test::WindowManager windowManager;
        if (QString const failure = windowManager.start(environment); !failure.isEmpty()) {
            state.SkipWithError(failure.toStdString().c_str());
            return;
        }
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.width = 960;
        spec.height = 540;
        QStringList clips;
        for (int i = 0; i < kClips; ++i) {
            std::string const folder = home.file("clip" + std::to_string(i));
            QDir().mkpath(QString::fromStdString(folder));
            clips << QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 24));
        }
        QProcess player;
        player.setProcessEnvironment(environment);
        player.start(playerBinary(), {clips.first()});
        if (!player.waitForStarted(60000) ||
            !windowShown(environment, "ZARN PLAYER - " + QFileInfo(clips.first()).baseName())) {
            state.SkipWithError("the player's first window never came");
            return;
        }
        long warm = -1;
        for (int i = 1; i < kClips; ++i) {
            if (!zarn::os::sendFileToRunningProgram("ZarnPlayer", clips.at(i)) ||
                !windowShown(environment, "ZARN PLAYER - " + QFileInfo(clips.at(i)).baseName())) {
                state.SkipWithError("a handed-over clip never showed");
                player.kill();
                player.waitForFinished();
                return;
            }
            processUntil([] { return false; }, 1000);
            waitUntilIdle(player.processId(), 5000);
            if (i == kWarmUp)
                warm = anonymousKilobytes(player.processId());
        }
        long const settled = anonymousKilobytes(player.processId());
        state.counters["anonymous_after_warm_up_kB"] = double(warm);
        state.counters["anonymous_at_end_kB"] = double(settled);
        state.counters["growth_over_last_15_kB"] = double(settled - warm);
        ::kill(pid_t(player.processId()), SIGTERM);
        if (!player.waitForFinished(60000))
            player.kill();
        player.waitForFinished();
    }
}

BENCHMARK(BM_OpeningClipAfterClip)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
