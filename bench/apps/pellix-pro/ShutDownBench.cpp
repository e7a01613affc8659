// PellixPro started on a generated clip in a home of its own, its window up and the clip in its viewer:
// the time from a termination signal to the program's end (it should be under two seconds), and the
// shut-down's slowest step as its log names it. PellixPro is the one built beside the benchmark, or the
// one PELLIXPRO_BINARY names.
#include "support/K7QFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <signal.h>

namespace {

QString pellixProBinary()
{
    QString const configured = qEnvironmentVariable("PELLIXPRO_BINARY");
    if (!configured.isEmpty())
        return configured;
    return QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + "/PellixPro";
}

QString readLog(QString const& dataFolder)
{
    QStringList const files = QDir(dataFolder + "/Logs").entryList({"PLX-*.log"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return {};
    QFile file(dataFolder + "/Logs/" + files.last());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void BM_TerminationSignalToTheEnd(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_pellix_pro";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (char const* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            environment.insert(variable, home.filePath(variable));
        QDir().mkpath(home.filePath("runtime"));
        QFile::setPermissions(home.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
        QString const dataFolder = home.filePath("XDG_DATA_HOME") + "/zarn/Pellix";
        QString const clip = QString::fromStdString(
            pellix::test::makeK7QClip(home.filePath("media").toStdString(), pellix::test::tinySpec(), 24));

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(pellixProBinary(), {clip});
        if (!process.waitForStarted()) {
            state.SkipWithError("PellixPro did not start");
            return;
        }
        QElapsedTimer started;
        started.start();
        while (!readLog(dataFolder).contains("Application::openFile(") && started.elapsed() < 120000 &&
               !process.waitForFinished(50)) {
        }
        // The window up and the clip in its viewer, as a user leaves it before quitting.
        process.waitForFinished(3000);
        if (process.state() != QProcess::Running) {
            state.SkipWithError("PellixPro ended before the signal");
            return;
        }
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            state.SkipWithError("PellixPro did not end within a minute of the signal");
            return;
        }
        double const took = double(sinceSignal.nsecsElapsed()) * 1e-9;
        state.SetIterationTime(took);
        // "Shut-down: <step> took 0.73 s" for each step of half a second or more.
        double slowest = 0.0;
        static QRegularExpression const step(QStringLiteral("Shut-down: .* took ([0-9.]+) s"));
        for (auto it = step.globalMatch(readLog(dataFolder)); it.hasNext();)
            slowest = std::max(slowest, it.next().captured(1).toDouble());
        state.counters["signal_to_end_ms"] = took * 1000.0;
        state.counters["slowest_logged_step_s"] = slowest;
        state.counters["exit_code"] = process.exitCode();
    }
}

BENCHMARK(BM_TerminationSignalToTheEnd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
