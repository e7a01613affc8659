#include "apps/k7q-launcher/K7QLauncherAppDelegate.h"

#include "platform/os/FileHandover.h"
#include "support/FileOpenSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileOpenEvent>
#include <QProcess>

#include <csignal>
#include <cstdlib>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pellix::test::FileOpenSink;
using pellix::test::processUntil;

// A process of this user whose name is set with prctl, as another program's would be; ended by its pid.
class NamedProcess
{
public:
    explicit NamedProcess(char const* name)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_NAME, name, 0, 0, 0);
            for (;;)
                ::pause();
        }
        // Until the child has renamed itself it still carries our name.
        processUntil([&] {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(m_pid));
            return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
        });
    }
    ~NamedProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    NamedProcess(NamedProcess const&) = delete;
    NamedProcess& operator=(NamedProcess const&) = delete;

private:
    pid_t m_pid = -1;
};

struct LauncherRun
{
    int exitCode = -1;
    bool finished = false;
    qint64 elapsedMs = 0;
    QString log;
};

class K7QLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pellix::test::coreApplication("test_k7q_launcher");
        home.redirectHome();
        // The launcher is installed in a folder of its own; the programs beside it are the test's.
        appFolder = QString::fromStdString(home.file("app"));
        ASSERT_TRUE(QDir().mkpath(appFolder));
        char const* const binary = std::getenv("K7QLAUNCHER_BINARY");
        ASSERT_NE(binary, nullptr);
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(binary), appFolder + "/K7QLauncher"));
        clip = QString::fromStdString(home.file("Reel 1/A001_C002.k7q"));
    }

    // A stand-in program beside the launcher that writes the arguments it was started with.
    void installProgram(QString const& name)
    {
        QFile script(appFolder + "/" + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        QString const record = startRecord(name);
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString startRecord(QString const& name) const { return QString::fromStdString(home.file(name.toStdString() + ".started")); }

    // Runs the launcher as the desktop does, serving this process's listeners meanwhile.
    LauncherRun runLauncher(QStringList const& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(appFolder + "/K7QLauncher", arguments);
        LauncherRun run;
        run.finished = process.waitForStarted(5000) &&
                       processUntil([&] { return process.state() == QProcess::NotRunning; }, 15000);
        run.elapsedMs = clock.elapsed();
        if (!run.finished) {
            process.kill();
            process.waitForFinished();
        }
        run.exitCode = process.exitCode();
        run.log = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    pellix::test::TempDir home;
    QString appFolder;
    QString clip;
};

TEST(K7QLauncherProcessNames, TheMainProgramIsFoundByCaseSensitiveSubstring)
{
    struct Case
    {
        QStringList names;
        bool running;
    };
    Case const cases[] = {
        {{}, false},
        {{"systemd", "PellixPro"}, true},
        {{"PellixProX"}, true},
        {{"MyPellixPro2"}, true},
        {{"pellixpro", "PELLIXPRO", "Pellix"}, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(isPlxRunning(c.names), c.running) << c.names.join(',').toStdString();
}

TEST_F(K7QLauncherTest, TheClipGoesToTheRunningMainProgram)
{
    NamedProcess const plx("PellixPro");
    FileOpenSink sink;
    zarn::os::FileHandoverListener listener(QStringLiteral("PellixPro"), &sink);
    ASSERT_TRUE(listener.listen());
    installProgram(QStringLiteral("ZarnPlayer"));

    LauncherRun const run = runLauncher({clip});
    ASSERT_TRUE(run.finished) << run.log.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.elapsedMs, K7QLauncherAppDelegate::kTimeoutMilliseconds) << "it ends once the clip is handed over";
    EXPECT_TRUE(run.log.contains(QStringLiteral("Got file open notification"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("Opening %1 in PLX").arg(clip))) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("Failed to open application")));
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{clip});
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
}

TEST_F(K7QLauncherTest, WithoutTheMainProgramThePlayerTakesTheClip)
{
    if (isPlxRunning(getProcessList()))
        GTEST_SKIP() << "a PellixPro of this user runs on the machine";
    installProgram(QStringLiteral("ZarnPlayer"));
    installProgram(QStringLiteral("PellixPro"));

    // Nothing runs: the player beside the launcher is started with the clip.
    LauncherRun const started = runLauncher({clip});
    ASSERT_TRUE(started.finished);
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_TRUE(started.log.contains(QStringLiteral("Opening %1 in ZARN PLAYER").arg(clip))) << started.log.toStdString();
    ASSERT_TRUE(processUntil([&] { return QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))); }));
    QFile record(startRecord(QStringLiteral("ZarnPlayer")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(record.readAll()), clip);
    record.remove();

    // A running player receives it, and no second player starts.
    FileOpenSink sink;
    zarn::os::FileHandoverListener listener(QStringLiteral("ZarnPlayer"), &sink);
    ASSERT_TRUE(listener.listen());
    LauncherRun const delivered = runLauncher({clip});
    ASSERT_TRUE(delivered.finished);
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{clip});
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("PellixPro"))));
}

TEST_F(K7QLauncherTest, WhenTheChosenProgramCannotBeReachedNothingElseIsTried)
{
    struct Case
    {
        char const* name;
        bool plxRunning;
        char const* opening;
    };
    Case const cases[] = {
        {"a longer process name counts as the main program", true, "PLX"},
        {"no player beside the launcher nor on PATH", false, "ZARN PLAYER"},
    };
    for (Case const& c : cases) {
        std::unique_ptr<NamedProcess> plx;
        if (c.plxRunning) {
            plx = std::make_unique<NamedProcess>("PellixProX");
            installProgram(QStringLiteral("ZarnPlayer"));
        } else if (isPlxRunning(getProcessList())) {
            continue;
        }
        LauncherRun const run = runLauncher({clip});
        ASSERT_TRUE(run.finished) << c.name;
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_TRUE(run.log.contains(QStringLiteral("Opening %1 in %2").arg(clip, QLatin1String(c.opening))))
            << c.name << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("Failed to open application"))) << c.name;
        EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer")))) << c.name;
        QFile::remove(appFolder + "/ZarnPlayer");
    }
}

TEST_F(K7QLauncherTest, WithoutAFileItEndsAfterTwoSecondsSilently)
{
    LauncherRun const run = runLauncher({});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_GE(run.elapsedMs, K7QLauncherAppDelegate::kTimeoutMilliseconds - 100);
    EXPECT_TRUE(run.log.isEmpty()) << run.log.toStdString();
}

} // namespace
