/*
 * Runs a copy of the launcher binary as a real process and checks which program ends up with the
 * clip, what is logged and how the launcher exits. The fixture gives each test its own home with
 * an app folder, where shell scripts stand in for the two programs the launcher can start. A clip
 * can arrive in two ways: a FileHandoverListener in this process passes it to a FileOpenSink, or a
 * started script writes its arguments to a record file. Tests therefore check the sink and the
 * record files together, since a clip that went the wrong way shows up in the other one. Listeners
 * and scripts must be in place before runLauncher is called, and a record must be removed before
 * the next run in the same test.
 */
#include "apps/k7q-launcher/K7QLauncherAppDelegate.h"

#include "platform/os/FileHandover.h"
#include "support/FileOpenSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
        // A failed fork leaves -1 here: no child is made, and the destructor then has nothing to
        // end.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_NAME, name, 0, 0, 0);
            // The child must never return from here, or it would go on running the tests as a
            // second copy of this program. It sleeps until the destructor kills it.
            for (;;)
                ::pause();
        }
        // Until the child has renamed itself it still carries our name.
        processUntil([&] {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(m_pid));
            // Linux keeps at most 15 bytes of a process name, so a longer name would never compare
            // equal here and the wait would run to its limit. The names used have 9 and 10
            // characters.
            return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name;
        });
    }
    ~NamedProcess()
    {
        // The guard matters because kill with a pid of -1 signals every process the user may
        // signal. The waitpid after it reaps the child, so no zombie of that name stays in /proc
        // for the next case.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would kill and reap the same pid a second time, when the system may already have
    // given it to another process.
    NamedProcess(NamedProcess const&) = delete;
    NamedProcess& operator=(NamedProcess const&) = delete;

private:
    pid_t m_pid = -1;
};

// What one run of the launcher left behind. The tests assert finished before they read the other
// fields, because the exit code means nothing for a run that did not start or had to be killed.
struct LauncherRun
{
    // Also -1 when the launcher was ended by a signal, including the kill after the time limit.
    int exitCode = -1;
    bool finished = false;
    // Measured from just before the process is started until its end is noticed, so it includes
    // the time to launch it.
    qint64 elapsedMs = 0;
    QString log;
    QString output;

    // Empty parts are dropped so that the newline ending the last line adds no entry: "a\nb\n"
    // gives two lines, not three.
    QStringList logLines() const { return log.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// googletest builds a new fixture for each test, so no record, script or clip path carries over
// from one test to another. Within a test they do, and cases run in a loop clean up after
// themselves.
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
        // The test's environment must name the launcher binary. Without it the fatal assertion
        // ends SetUp and the test body does not run.
        char const* const binary = std::getenv("K7QLAUNCHER_BINARY");
        ASSERT_NE(binary, nullptr);
        ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(binary), appFolder + "/K7QLauncher"));
        // Only a path: no test creates the file, and the tests that need its folder as a working
        // directory make that folder themselves. The folder name holds a space, so the whole path
        // has to travel as one name.
        clip = QString::fromStdString(home.file("Reel 1/A001_C002.k7q"));
    }

    // A stand-in program beside the launcher that writes the arguments it was started with.
    void installProgram(QString const& name)
    {
        QFile script(appFolder + "/" + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        QString const record = startRecord(name);
        // The script writes to a .part file and then renames it, so once the record exists its
        // text is complete and can be read at once. A single arg call fills all three places
        // marked %1, while the %s is left for the shell's printf, which adds no newline. The
        // single quotes let the path hold spaces.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1.part' && mv '%1.part' '%1'\n")
                         .arg(record)
                         .toUtf8());
        // Closed before anything runs it: this writes out the text, and Linux refuses to execute a
        // file that is still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // For "ZarnPlayer" this is ZarnPlayer.started in the home, outside the app folder. Its absence
    // is how a test tells that the program was not started.
    QString startRecord(QString const& name) const { return QString::fromStdString(home.file(name.toStdString() + ".started")); }
    QString startedWith(QString const& name) const
    {
        // A missing record and a start without arguments both give an empty string, so the tests
        // wait for the record to exist before they compare its text.
        QFile record(startRecord(name));
        return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()) : QString();
    }

    // Runs the launcher as the desktop does, serving this process's listeners meanwhile.
    LauncherRun runLauncher(QStringList const& arguments, QString const& workingDirectory = QString())
    {
        QProcess process;
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A short PATH keeps a player installed elsewhere on the machine from being found, which
        // the case without any player depends on. The scripts still find mv there.
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(appFolder + "/K7QLauncher", arguments);
        LauncherRun run;
        // The wait runs this process's event loop instead of blocking in waitForFinished, because
        // the listeners live in this same process and could not take the clip while it is blocked.
        // A launcher that does not start skips the 15 second wait.
        run.finished = process.waitForStarted(5000) &&
                       processUntil([&] { return process.state() == QProcess::NotRunning; }, 15000);
        run.elapsedMs = clock.elapsed();
        if (!run.finished) {
            process.kill();
            process.waitForFinished();
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.log = QString::fromLocal8Bit(process.readAllStandardError());
        run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        return run;
    }

    pellix::test::TempDir home;
    QString appFolder;
    QString clip;
};

TEST_F(K7QLauncherTest, TheClipGoesToTheRunningMainProgramAndOnlyTheDecisionIsLogged)
{
    NamedProcess const plx("PellixPro");
    FileOpenSink sink;
    // The sink is declared before the listener that holds its address, so it is destroyed after
    // it.
    zarn::os::FileHandoverListener listener(QStringLiteral("PellixPro"), &sink);
    ASSERT_TRUE(listener.listen());
    // Installed although it must not run: if the launcher wrongly turned to the player, the script
    // would leave a record for the last check to find.
    installProgram(QStringLiteral("ZarnPlayer"));

    LauncherRun const run = runLauncher({clip});
    ASSERT_TRUE(run.finished) << run.log.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.elapsedMs, K7QLauncherAppDelegate::kTimeoutMilliseconds) << "it ends once the clip is handed over";
    // No process names of the user: the notification and the decision.
    EXPECT_EQ(run.logLines(), (QStringList{QStringLiteral("Got file open notification"),
                                           QStringLiteral("Opening %1 in PLX").arg(clip)}))
        << run.log.toStdString();
    // The result of the wait is not checked here; if nothing arrived, the comparison that follows
    // fails and shows the empty list.
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{clip});
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
}

// A process named like the main program that this session cannot reach (another session's, or a program
// whose name only contains it) takes nothing: the running player gets the clip, else the player starts.
TEST_F(K7QLauncherTest, OnlyTheHandOverChannelOfTheExactNameCountsAsTheMainProgramRunning)
{
    struct Case
    {
        char const* process;
        bool playerRuns;
    };
    // Each process name is tried with and without a listening player. In all four cases nothing
    // listens on the PellixPro channel, so the launcher has to choose the player whatever the
    // process list shows.
    Case const cases[] = {
        {"PellixPro", true},
        {"PellixPro", false},
        {"PellixProX", true},
        {"PellixProX", false},
    };
    // The main program is installed too, so that starting it by mistake would leave a record.
    installProgram(QStringLiteral("PellixPro"));
    installProgram(QStringLiteral("ZarnPlayer"));
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.process) + (c.playerRuns ? ", player runs" : ", no player runs"));
        NamedProcess const other(c.process);
        // A channel of a longer name is no channel of the main program either.
        FileOpenSink longer;
        zarn::os::FileHandoverListener longerListener(QStringLiteral("PellixProX"), &longer);
        ASSERT_TRUE(longerListener.listen());
        FileOpenSink sink;
        zarn::os::FileHandoverListener player(QStringLiteral("ZarnPlayer"), &sink);
        if (c.playerRuns) {
            ASSERT_TRUE(player.listen());
        }

        LauncherRun const run = runLauncher({clip});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("Opening %1 in ZARN PLAYER").arg(clip)))
            << run.log.toStdString();
        if (c.playerRuns) {
            processUntil([&] { return !sink.files.isEmpty(); });
            EXPECT_EQ(sink.files, QStringList{clip});
            EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
        } else {
            // The launcher may exit before the player it started has written its record, so the
            // record is waited for rather than checked once.
            ASSERT_TRUE(
                processUntil([&] { return QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))); }));
            EXPECT_EQ(startedWith(QStringLiteral("ZarnPlayer")), clip);
            // Left in place, this record would make the next case see a start that did not happen.
            QFile::remove(startRecord(QStringLiteral("ZarnPlayer")));
        }
        EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("PellixPro"))));
        EXPECT_TRUE(longer.files.isEmpty());
    }
}

TEST_F(K7QLauncherTest, WithoutTheMainProgramThePlayerTakesTheClip)
{
    installProgram(QStringLiteral("ZarnPlayer"));
    installProgram(QStringLiteral("PellixPro"));

    // Nothing runs: the player beside the launcher is started with the clip.
    LauncherRun const started = runLauncher({clip});
    ASSERT_TRUE(started.finished);
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_TRUE(started.log.contains(QStringLiteral("Opening %1 in ZARN PLAYER").arg(clip))) << started.log.toStdString();
    ASSERT_TRUE(processUntil([&] { return QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))); }));
    EXPECT_EQ(startedWith(QStringLiteral("ZarnPlayer")), clip);
    // Removed so that the later check for a missing record speaks about the second run alone.
    QFile::remove(startRecord(QStringLiteral("ZarnPlayer")));

    // A running player receives it, and no second player starts.
    FileOpenSink sink;
    zarn::os::FileHandoverListener listener(QStringLiteral("ZarnPlayer"), &sink);
    ASSERT_TRUE(listener.listen());
    LauncherRun const delivered = runLauncher({clip});
    ASSERT_TRUE(delivered.finished);
    EXPECT_EQ(delivered.exitCode, 0);
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{clip});
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("PellixPro"))));
}

TEST_F(K7QLauncherTest, WhenTheChosenProgramCannotTakeTheClipNothingElseIsTriedAndTheExitTellsIt)
{
    struct Case
    {
        char const* name;
        // Null when no program listens in this case.
        char const* refusing; // a program that listens but takes no file
        bool playerInstalled;
        char const* opening;
    };
    Case const cases[] = {
        {"the main program runs but refuses the clip", "PellixPro", true, "PLX"},
        {"the player runs but refuses the clip", "ZarnPlayer", true, "ZARN PLAYER"},
        {"no player runs, none beside the launcher nor on PATH", nullptr, false, "ZARN PLAYER"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<zarn::os::FileHandoverListener> refusing;
        if (c.refusing != nullptr) {
            // With no target object behind it the listener accepts the connection's name but takes
            // no file, which is what makes it a refusing program.
            refusing =
                std::make_unique<zarn::os::FileHandoverListener>(QString::fromLatin1(c.refusing), nullptr);
            ASSERT_TRUE(refusing->listen());
        }
        if (c.playerInstalled) {
            installProgram(QStringLiteral("ZarnPlayer"));
        }
        LauncherRun const run = runLauncher({clip});
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.log.contains(QStringLiteral("Opening %1 in %2").arg(clip, QLatin1String(c.opening))))
            << run.log.toStdString();
        EXPECT_TRUE(run.log.contains(QStringLiteral("Failed to open application")));
        // In the first two cases the player is installed and could have been started as a
        // fallback. With ZarnPlayer refusing, for example, the log names ZARN PLAYER and then the
        // failure, and the script beside the launcher still must not run.
        EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
        QFile::remove(appFolder + "/ZarnPlayer");
    }
}

TEST_F(K7QLauncherTest, ArgumentsStartingWithADashAreOptions)
{
    installProgram(QStringLiteral("ZarnPlayer"));
    LauncherRun const help = runLauncher({QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains(QStringLiteral("Usage:"))) << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("clip"))) << help.output.toStdString();
    EXPECT_LT(help.elapsedMs, K7QLauncherAppDelegate::kTimeoutMilliseconds);

    // A valid clip follows the unknown option, so the checks below also show that the clip is not
    // opened once an option is rejected.
    LauncherRun const unknown = runLauncher({QStringLiteral("--frobnicate"), clip});
    ASSERT_TRUE(unknown.finished);
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_TRUE(unknown.log.contains(QStringLiteral("frobnicate"))) << unknown.log.toStdString();
    for (LauncherRun const* run : {&help, &unknown})
        EXPECT_FALSE(run->log.contains(QStringLiteral("Got file open notification")))
            << run->log.toStdString();
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));

    // After "--" a clip may start with a dash.
    QString const dashed = QStringLiteral("-A001_C002.k7q");
    QString const folder = QFileInfo(clip).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The name is given relative to the working directory, so the record must hold the folder, a
    // slash and the dashed name. The folder has to exist, or the process could not be started in
    // it.
    LauncherRun const file = runLauncher({QStringLiteral("--"), dashed}, folder);
    ASSERT_TRUE(file.finished);
    EXPECT_EQ(file.exitCode, 0);
    ASSERT_TRUE(processUntil([&] { return QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))); }));
    EXPECT_EQ(startedWith(QStringLiteral("ZarnPlayer")), folder + "/" + dashed);
}

// Several clips at once: the first is handed over, and the launcher names the ones it does not open.
TEST_F(K7QLauncherTest, SeveralClipsOpenTheFirstAndNameTheRest)
{
    installProgram(QStringLiteral("ZarnPlayer"));
    QString const second = QString::fromStdString(home.file("Reel 1/A001_C003.k7q"));
    QString const third = QString::fromStdString(home.file("Reel 1/A001_C004.k7q"));
    LauncherRun const run = runLauncher({clip, second, third});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    ASSERT_TRUE(processUntil([&] { return QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))); }));
    EXPECT_EQ(startedWith(QStringLiteral("ZarnPlayer")), clip);
    // Three clips are given and one is opened, so the message counts 2 and lists them in the order
    // given. Leaving clips unopened is no error: the exit code is still 0.
    EXPECT_TRUE(run.log.contains("K7QLauncher opens one clip at a time: " + clip +
                                 " is opened; 2 more are not: " + second + ", " + third))
        << run.log.toStdString();
}

// Run from the clip's folder with the bare name, as a user types it: the receiving program runs elsewhere,
// so the running program gets, and a started one is started with, the whole path.
TEST_F(K7QLauncherTest, ANameRelativeToTheLaunchersFolderIsHandedOverWhole)
{
    QString const folder = QFileInfo(clip).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const typed = QFileInfo(clip).fileName();
    installProgram(QStringLiteral("ZarnPlayer"));
    // From inside "Reel 1" all three spellings lead to the same file, so the log and the record
    // must show the one absolute path, with no "./" or "../" left in it.
    for (QString const& argument : {typed, "./" + typed, "../Reel 1/" + typed}) {
        SCOPED_TRACE(argument.toStdString());
        LauncherRun const started = runLauncher({argument}, folder);
        ASSERT_TRUE(started.finished);
        EXPECT_EQ(started.exitCode, 0) << started.log.toStdString();
        EXPECT_TRUE(started.log.contains(QStringLiteral("Opening %1 in ZARN PLAYER").arg(clip)))
            << started.log.toStdString();
        ASSERT_TRUE(processUntil([&] { return QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))); }));
        EXPECT_EQ(startedWith(QStringLiteral("ZarnPlayer")), clip);
        QFile::remove(startRecord(QStringLiteral("ZarnPlayer")));
    }

    // The player stays installed for this second half, but now the PellixPro channel listens, so
    // the clip has to arrive in the sink.
    NamedProcess const plx("PellixPro");
    FileOpenSink sink;
    zarn::os::FileHandoverListener listener(QStringLiteral("PellixPro"), &sink);
    ASSERT_TRUE(listener.listen());
    LauncherRun const delivered = runLauncher({typed}, folder);
    ASSERT_TRUE(delivered.finished);
    EXPECT_EQ(delivered.exitCode, 0);
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{clip});
}

TEST_F(K7QLauncherTest, WithoutAFileItEndsAfterTwoSecondsSilently)
{
    LauncherRun const run = runLauncher({});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The lower bound proves that the launcher waited for a file instead of quitting at once. The
    // 100 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(run.elapsedMs, K7QLauncherAppDelegate::kTimeoutMilliseconds - 100);
    EXPECT_TRUE(run.log.isEmpty()) << run.log.toStdString();
}

// A name whose bytes are not valid UTF-8 would reach the receiving program as another name: the launcher
// refuses it as the main program's command line does, names it with the byte that does not decode, hands
// nothing over and ends with an error.
TEST_F(K7QLauncherTest, ANameThatIsNotValidUtf8IsRefusedAndNothingIsHandedOver)
{
    installProgram(QStringLiteral("ZarnPlayer"));
    FileOpenSink sink;
    // The main program's channel is open, so a name that was handed over despite the error would
    // have somewhere to arrive.
    zarn::os::FileHandoverListener listener(QStringLiteral("PellixPro"), &sink);
    ASSERT_TRUE(listener.listen());
    QString const folder = QFileInfo(clip).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The desktop passes the bytes as the file system holds them; a shell puts them on the command line.
    QProcess process;
    // A QString argument cannot carry the raw byte, so the shell's printf makes it: octal 377 is
    // the byte 0xff. In the script $0 is the launcher and $1 the folder. With exec the launcher
    // replaces the shell, so the exit code and standard error read below are the launcher's own.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" \"$(printf '%s/A001_\\377.k7q' \"$1\")\""),
                   appFolder + "/K7QLauncher", folder});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(processUntil([&] { return process.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    QString const log = QString::fromLocal8Bit(process.readAllStandardError());
    // The message shows the bad byte as the four characters \xff, so the expected text holds an
    // escaped backslash and not the byte itself.
    EXPECT_TRUE(log.contains("The file " + folder +
                             "/A001_\\xff.k7q given on the command line cannot be opened: its "
                             "name is not valid UTF-8."))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Got file open notification"))) << log.toStdString();
    EXPECT_FALSE(QFile::exists(startRecord(QStringLiteral("ZarnPlayer"))));
    // Gives a hand-over that is still waiting in the event queue the chance to reach the sink
    // before it is checked to be empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.files.isEmpty());
}

} // namespace
