// ZarnPlayer run as a user starts it: on a private X display with a window manager, private config, data
// and runtime folders, over generated clips; its windows are found and typed into with xdotool and
// measured with xwininfo.
#include "platform/os/FileHandover.h"
#include "support/FileOpenSink.h"
#include "support/K7QFixture.h"
#include "support/PinnedCpus.h"
#include "support/ReadOnlyHome.h"
#include "support/TempDir.h"
#include "support/ThreadStacks.h"
#include "support/WindowManager.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using pellix::test::FileOpenSink;
using pellix::test::processUntil;

struct Geometry
{
    int x = -1, y = -1, width = -1, height = -1;
};

class ZarnPlayerProgramTest : public ::testing::Test
{
protected:
    explicit ZarnPlayerProgramTest(char const* screen = "1280x800x24") : display{screen} {}

    void SetUp() override
    {
        pellix::test::coreApplication("test_zarn_player_program");
        home.redirectHome();
        if (!display.running())
            GTEST_SKIP() << "Xvfb does not start";
        if (!pellix::test::WindowManager::available() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
            QStandardPaths::findExecutable("xwininfo").isEmpty())
            GTEST_SKIP() << "openbox, xprop, xdotool or xwininfo is missing";
        char const* binary = std::getenv("ZARNPLAYER_BINARY");
        ASSERT_NE(binary, nullptr);
        player = QString::fromLocal8Bit(binary);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(display.display()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("PATH", "/usr/bin:/bin");
        // The player binds the SDK from its own folder only.
        environment.remove("K7QSDKPATH");
        QString const failure = windowManager.start(environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }

    void TearDown() override
    {
        for (auto& process : players) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QString makeClip(QString const& name, uint64_t frames = 6)
    {
        QString const folder = QString::fromStdString(home.file(name.toStdString()));
        QDir().mkpath(folder);
        return QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), frames));
    }

    QString run(QString const& program, QStringList const& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        process.waitForFinished(10000);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    QProcess& startPlayer(QStringList const& arguments, QString const& program = QString(),
                          QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        players.push_back(std::make_unique<QProcess>());
        QProcess& process = *players.back();
        process.setProcessEnvironment(environment);
        // A sanitizer's report or a warning of the player shows in the test's own output.
        process.setProcessChannelMode(channels);
        process.start(program.isEmpty() ? player : program, arguments);
        EXPECT_TRUE(process.waitForStarted(60000));
        return process;
    }

    // The id of the player's window with exactly this title, once it is mapped.
    QString waitForWindow(QString const& title)
    {
        QString id;
        processUntil([&] {
            QString const found = run("xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
            id = found.section('\n', 0, 0).trimmed();
            return !id.isEmpty();
        }, 60000);
        return id;
    }

    Geometry geometry(QString const& id)
    {
        QString const info = run("xwininfo", {"-id", id});
        auto field = [&](char const* name) {
            QRegularExpression const pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
            return pattern.match(info).captured(1).toInt();
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
    }

    // Typed into the window once the window manager has made it the active one.
    void press(QString const& id, QString const& keys)
    {
        EXPECT_TRUE(processUntil([&] {
            run("xdotool", {"windowactivate", "--sync", id});
            return run("xdotool", {"getactivewindow"}).trimmed() == id;
        }, 30000));
        run("xdotool", {"windowfocus", "--sync", id, "key", keys});
    }

    // The player and its libraries copied into a folder of their own, with no main program beside them; the
    // folder, or empty when the copy failed.
    QString installedPlayer() const
    {
        QString const installed = QString::fromStdString(home.file("installed"));
        if (!QDir().mkpath(installed))
            return {};
        QDir const build = QFileInfo(player).absoluteDir();
        for (QString const& library : build.entryList({"*.so"}, QDir::Files))
            if (!QFile::copy(build.filePath(library), installed + "/" + library))
                return {};
        return QFile::copy(player, installed + "/ZarnPlayer") ? installed : QString();
    }

    QString logText() const
    {
        QDir const logs(QString::fromStdString(home.file("home/.local/share/zarn/ZARN PLAYER/Logs")));
        QString text;
        for (QString const& name : logs.entryList({"ZVP-*"}, QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLocal8Bit(file.readAll());
        }
        return text;
    }

    QString clientId() const
    {
        QSettings native(QString::fromStdString(home.file("home/.config/zarn/ZARN PLAYER.conf")), QSettings::IniFormat);
        return native.value("analytics/analytics_client_id").toString();
    }

    // The player ends with its normal shut-down on SIGTERM.
    static int stop(QProcess& process)
    {
        // A pid of 0 would signal this whole process group.
        if (process.processId() > 0)
            ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(600000))
            ADD_FAILURE() << "the player did not end in ten minutes of SIGTERM; its threads:\n"
                          << pellix::test::threadStacks(process.processId()).toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    pellix::test::TempDir home;
    pellix::test::XvfbDisplay display;
    QProcessEnvironment environment;
    pellix::test::WindowManager windowManager;
    QString player;
    std::vector<std::unique_ptr<QProcess>> players;
};

TEST_F(ZarnPlayerProgramTest, OpensTheFirstArgumentLogsAndTakesHandedOverClips)
{
    QString const first = makeClip("first");
    QString const second = makeClip("second");
    QString const third = makeClip("third");
    QString const firstBase = QFileInfo(first).baseName();

    QProcess& process = startPlayer({first, second});
    QString const window = waitForWindow("ZARN PLAYER - " + firstBase);
    ASSERT_FALSE(window.isEmpty()) << run("xwininfo", {"-root", "-tree"}).toStdString();

    Geometry const normal = geometry(window);
    EXPECT_EQ(normal.width, 1024);
    EXPECT_EQ(normal.height, 768);

    // A clip handed over while it runs loads in the same window.
    QString const thirdBase = QFileInfo(third).baseName();
    bool const handed = zarn::os::sendFileToRunningProgram("ZarnPlayer", third);
    EXPECT_TRUE(handed);
    QString const same = waitForWindow("ZARN PLAYER - " + thirdBase);
    EXPECT_EQ(same, window);

    EXPECT_EQ(stop(process), 0);
    QString const log = logText();
    EXPECT_TRUE(QRegularExpression("ZARN PLAYER \\S.* Linux 64bit Public Release").match(log).hasMatch()) << log.toStdString();
    // The second file given is named, not dropped without a word.
    EXPECT_TRUE(log.contains("ZARN PLAYER plays one clip at a time: " + first +
                             " is opened; 1 more is not: " + second))
        << log.toStdString();
    QString const id = clientId();
    EXPECT_FALSE(id.isEmpty());

    // A second start without a file: an empty window and the same statistics identifier.
    QProcess& again = startPlayer({});
    EXPECT_FALSE(waitForWindow("ZARN PLAYER").isEmpty());
    EXPECT_EQ(stop(again), 0);
    EXPECT_EQ(clientId(), id);
}

// A clip whose header says 65535 sound channels where its blocks hold 2 (and one that says none) opens
// with its pictures and without its sound, the log saying why; the player takes the next clip and ends on
// SIGTERM as it does for any clip.
TEST_F(ZarnPlayerProgramTest, AClipWhoseSoundTrackItsBlocksDoNotHoldPlaysWithoutItsSoundAndSaysSo)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    QStringList clips;
    for (uint16_t const channels : {uint16_t(65535), uint16_t(0)}) {
        std::string const folder = home.file("sound" + std::to_string(channels));
        QDir().mkpath(QString::fromStdString(folder));
        spec.clip = 10u + channels % 50u;
        std::string const path = pellix::test::makeK7QClip(folder, spec, 6);
        pellix::test::setHeaderSoundChannels(path, channels);
        clips << QString::fromStdString(path);
    }
    QProcess& process = startPlayer({clips.first()});
    ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clips.first()).baseName()).isEmpty());
    ASSERT_TRUE(zarn::os::sendFileToRunningProgram("ZarnPlayer", clips.last(), 120000));
    ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clips.last()).baseName()).isEmpty());
    EXPECT_EQ(stop(process), 0);
    QString const log = logText();
    EXPECT_TRUE(log.contains("is damaged: its sound cannot be read and is left out (segment " +
                             QFileInfo(clips.first()).fileName() + ": its header says 65535 sound channels"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QFileInfo(clips.last()).fileName() + ": its header's sound track has no channels"))
        << log.toStdString();
}

// Given two CPUs, the player's OpenCL CPU driver takes two worker threads, not one per core of the machine.
TEST_F(ZarnPlayerProgramTest, GivenTwoCpusTheOpenClDriverTakesNoThreadsFromTheMachine)
{
    QString const cpus = QString::fromStdString(pellix::test::firstCpuList(2));
    if (cpus.count(',') != 1)
        GTEST_SKIP() << "this process may use fewer than two CPUs";
    if (QStandardPaths::findExecutable("gdb").isEmpty() || !QFileInfo::exists("/usr/bin/taskset"))
        GTEST_SKIP() << "gdb or taskset is missing";
    QString const clip = makeClip("pinned", 24);
    QProcess& process = startPlayer({"-c", cpus, player, clip}, "/usr/bin/taskset");
    ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clip).baseName()).isEmpty());
    // The driver starts its workers once the first picture goes through OpenCL.
    QString stacks;
    int workers = 0;
    processUntil(
        [&] {
            stacks = pellix::test::threadStacks(process.processId());
            workers = pellix::test::openClCpuDriverThreads(stacks);
            return workers > 0;
        },
        60000);
    ASSERT_GT(workers, 0) << "no thread of the OpenCL CPU driver within a minute\n" << stacks.toStdString();
    EXPECT_LE(workers, 2);
    EXPECT_EQ(stop(process), 0);
}

// On a laptop's 1366 x 768 the window asked for at y = 100 and 768 high is moved up and shrunk into the
// screen with its frame, so its transport and time code stay on screen.
class ZarnPlayerOnALaptopTest : public ZarnPlayerProgramTest
{
protected:
    ZarnPlayerOnALaptopTest() : ZarnPlayerProgramTest("1366x768x24") {}
};

TEST_F(ZarnPlayerOnALaptopTest, TheWindowOpensInsideTheScreen)
{
    QString const clip = makeClip("clip");
    QProcess& process = startPlayer({clip});
    QString const window = waitForWindow("ZARN PLAYER - " + QFileInfo(clip).baseName());
    ASSERT_FALSE(window.isEmpty());
    // The frame's extents, as the window manager reports them: left, right, top, bottom.
    QList<int> extents;
    processUntil([&] {
        QString const text = run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}).section('=', 1);
        extents.clear();
        for (QString const& part : text.split(',', Qt::SkipEmptyParts))
            extents << part.trimmed().toInt();
        return extents.size() == 4;
    }, 10000);
    ASSERT_EQ(extents.size(), 4);
    Geometry shown;
    // Settled once the fit that follows the frame has been made.
    processUntil([&] {
        shown = geometry(window);
        return shown.y - extents[2] >= 0 && shown.y + shown.height + extents[3] <= 768;
    }, 10000);
    EXPECT_GE(shown.y - extents[2], 0);
    EXPECT_LE(shown.y + shown.height + extents[3], 768) << shown.y << "+" << shown.height;
    EXPECT_GE(shown.x - extents[0], 0);
    EXPECT_LE(shown.x + shown.width + extents[1], 1366);
    // As wide as asked, since that fits.
    EXPECT_EQ(shown.width, 1024);
    EXPECT_EQ(stop(process), 0);
}

// Ctrl+F typed into the player with a clip in it fills the screen from the first press after the start;
// typed again, it brings the window back to its own place and size, not to one the window manager picks.
// Twice, as a user goes in and out.
TEST_F(ZarnPlayerOnALaptopTest, CtrlFTwiceBringsThePlayerBackToItsPlaceAndSize)
{
    QString const clip = makeClip("fullscreen");
    QProcess& process = startPlayer({clip});
    QString const window = waitForWindow("ZARN PLAYER - " + QFileInfo(clip).baseName());
    ASSERT_FALSE(window.isEmpty());
    auto same = [](Geometry const& a, Geometry const& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    auto text = [](Geometry const& g) {
        return std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
               std::to_string(g.y);
    };
    // Its own place once the window manager has framed it and the fit into the screen is made: unchanged
    // for a second.
    Geometry normal = geometry(window);
    int still = 0;
    for (QDeadlineTimer const deadline(60000); still < 10 && !deadline.hasExpired();) {
        processUntil([] { return false; }, 100);
        Geometry const now = geometry(window);
        still = same(now, normal) ? still + 1 : 0;
        normal = now;
    }
    ASSERT_GE(still, 10) << "the window never settled";
    ASSERT_GT(normal.width, 0);
    ASSERT_LT(normal.width, 1366);
    Geometry const whole{0, 0, 1366, 768};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        press(window, "ctrl+f");
        Geometry shown;
        EXPECT_TRUE(processUntil([&] { return same(shown = geometry(window), whole); }, 30000))
            << "not full screen: " << text(shown);
        press(window, "ctrl+f");
        EXPECT_TRUE(processUntil([&] { return same(shown = geometry(window), normal); }, 30000))
            << text(shown) << " instead of " << text(normal);
    }
    // Back in its window, the player's other keys reach their menu entries again.
    press(window, "ctrl+m");
    EXPECT_FALSE(waitForWindow("Metadata").isEmpty());
    EXPECT_EQ(stop(process), 0);
}

// A preferences file edited by hand into something the store cannot parse: the player's first writes (the
// recent clips) rewrite it, so what the user had is kept whole beside it first, as the main program does.
TEST_F(ZarnPlayerProgramTest, ADamagedPreferencesFileIsKeptBeforeTheFirstWrite)
{
    QString const folder =
        QString::fromStdString(home.file("home/.local/share/zarn/ZARN PLAYER/Preferences"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const file = folder + "/Preferences.ini";
    QByteArray const damaged = "[logging]\nverbose=true\n[player\ninstantaneous_frame_rate=true\n"
                               "a line the user typed\n[recent]\n";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(damaged);
    }
    QString const clip = makeClip("damaged");
    QProcess& process = startPlayer({clip});
    ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clip).baseName()).isEmpty());
    EXPECT_EQ(stop(process), 0);

    QFile rewritten(file);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    EXPECT_NE(rewritten.readAll(), damaged) << "the player wrote its recent clips";
    QFile kept(file + ".damaged");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "no copy of the damaged file";
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_TRUE(logText().contains("The preferences file " + file + " is damaged; it is kept as " + file +
                                   ".damaged"))
        << logText().toStdString();
}

// A preferences file that is a link to a FIFO in another folder: the player opens its window and the clip on
// its defaults without waiting on the FIFO, says why, ends on SIGTERM and leaves the FIFO a FIFO.
TEST_F(ZarnPlayerProgramTest, APreferencesFileThatLeadsToAFifoHoldsNoStart)
{
    QString const folder =
        QString::fromStdString(home.file("home/.local/share/zarn/ZARN PLAYER/Preferences"));
    QString const fifo = QString::fromStdString(home.file("pipes/fifo"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).absolutePath()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QString const file = folder + "/Preferences.ini";
    ASSERT_TRUE(QFile::link(fifo, file));
    QString const clip = makeClip("piped");
    QProcess& process = startPlayer({clip});
    ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clip).baseName()).isEmpty());
    EXPECT_EQ(stop(process), 0);
    EXPECT_TRUE(
        logText().contains("ZARN PLAYER cannot use its preferences file: " + file + " leads to " + fifo +
                           ", which is a named pipe (FIFO), not a regular file. It starts on the default "
                           "preferences, and changes to them are not saved."))
        << logText().toStdString();
    EXPECT_TRUE(QFileInfo(file).isSymLink());
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(QFileInfo(fifo).absolutePath())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"fifo"});
}

TEST_F(ZarnPlayerProgramTest, OpenInMainProgramHandsTheClipToARunningOneOrPlaysOn)
{
    QString const clip = makeClip("handover");
    QString const base = QFileInfo(clip).baseName();

    {
        FileOpenSink sink;
        zarn::os::FileHandoverListener listener("PellixPro", &sink);
        ASSERT_TRUE(listener.listen());
        QProcess& process = startPlayer({clip});
        QString const window = waitForWindow("ZARN PLAYER - " + base);
        ASSERT_FALSE(window.isEmpty());
        // The viewer finds the clip under the playhead once the first frame is shown.
        processUntil([] { return false; }, 1500);
        press(window, "ctrl+alt+o");
        ASSERT_TRUE(processUntil([&] { return process.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        processUntil([&] { return !sink.files.isEmpty(); });
        EXPECT_EQ(sink.files, QStringList{clip});
    }

    // Nothing listens and no PellixPro is installed beside the player or on PATH.
    QString const installed = installedPlayer();
    ASSERT_FALSE(installed.isEmpty());
    QProcess& process = startPlayer({clip}, installed + "/ZarnPlayer");
    QString const window = waitForWindow("ZARN PLAYER - " + base);
    ASSERT_FALSE(window.isEmpty());
    processUntil([] { return false; }, 1500);
    press(window, "ctrl+alt+o");
    // It says why nothing else happened.
    EXPECT_FALSE(waitForWindow("ZARN PLAYER").isEmpty());
    EXPECT_EQ(process.state(), QProcess::Running);
    // It plays on: a clip handed to it still loads.
    QString const other = makeClip("other");
    EXPECT_TRUE(zarn::os::sendFileToRunningProgram("ZarnPlayer", other));
    EXPECT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(other).baseName()).isEmpty());
    EXPECT_EQ(stop(process), 0);
}

// A main program that listens but does not answer (stopped, busy or still starting) is not started a
// second time: the player says so and plays on.
TEST_F(ZarnPlayerProgramTest, OpenInMainProgramStartsNoSecondOneBesideOneThatDoesNotAnswer)
{
    QString const clip = makeClip("unanswered");
    QString const installed = installedPlayer();
    ASSERT_FALSE(installed.isEmpty());
    QString const record = QString::fromStdString(home.file("main-program-started"));
    QFile standIn(installed + "/PellixPro");
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$*\" > '%1'\n").arg(record).toUtf8());
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A stopped main program: its channel takes the connection and never reads it.
    QByteArray const socketPath = QFile::encodeName(zarn::os::handoverSocketPath("PellixPro"));
    int const stopped = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stopped, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(socketPath.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(::bind(stopped, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(stopped, 4), 0);

    QProcess& process = startPlayer({clip}, installed + "/ZarnPlayer");
    QString const window = waitForWindow("ZARN PLAYER - " + QFileInfo(clip).baseName());
    ASSERT_FALSE(window.isEmpty());
    processUntil([] { return false; }, 1500);
    press(window, "ctrl+alt+o");
    EXPECT_FALSE(waitForWindow("ZARN PLAYER").isEmpty());
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_FALSE(QFile::exists(record)) << "a second main program was started";
    EXPECT_EQ(stop(process), 0);
    ::close(stopped);
    ::unlink(socketPath.constData());
    EXPECT_TRUE(
        logText().contains("PELLIX PRO runs but did not take " + clip + " in time; no second one is started"))
        << logText().toStdString();
    EXPECT_FALSE(QFile::exists(record)) << "a second main program was started";
}

TEST_F(ZarnPlayerProgramTest, WithoutASoundServerItSaysOnceInTheLogThatSoundIsOff)
{
    // A server address where nothing listens, whatever runs on the machine.
    environment.insert("PULSE_SERVER", "unix:" + QString::fromStdString(home.file("no-sound-server")));
    QProcess& process = startPlayer({}, QString(), QProcess::SeparateChannels);
    EXPECT_FALSE(waitForWindow("ZARN PLAYER").isEmpty());
    EXPECT_EQ(stop(process), 0);
    QString const errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_FALSE(errors.contains("PulseAudio")) << errors.toStdString();
    QString const log = logText();
    EXPECT_EQ(log.count("Sound is off"), 1) << log.toStdString();
}

// Each clip handed over in turn replaces the one before in the window: after the first, twenty-five more
// distinct clips, each shown under its name. (What the memory does meanwhile is the player's benchmark's
// to measure, bench/apps/zarn-player.)
TEST_F(ZarnPlayerProgramTest, OpeningClipAfterClipShowsEachInTurn)
{
    constexpr int kClips = 26;
    // A second of quarter-HD frames.
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 960;
    spec.height = 540;
    QStringList clips;
    for (int i = 0; i < kClips; ++i) {
        std::string const folder = home.file("clip" + std::to_string(i));
        QDir().mkpath(QString::fromStdString(folder));
        clips << QString::fromStdString(pellix::test::makeK7QClip(folder, spec, 24));
    }
    QProcess& process = startPlayer({clips.first()});
    ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clips.first()).baseName()).isEmpty());
    for (int i = 1; i < kClips; ++i) {
        // The player answers once it has read the clip before; on a busy machine that takes its time.
        ASSERT_TRUE(zarn::os::sendFileToRunningProgram("ZarnPlayer", clips.at(i), 120000)) << i;
        ASSERT_FALSE(waitForWindow("ZARN PLAYER - " + QFileInfo(clips.at(i)).baseName()).isEmpty()) << i;
    }
    EXPECT_EQ(stop(process), 0);
}

TEST_F(ZarnPlayerProgramTest, WithoutItsSdkLibrariesItReportsTheStatusAndEnds)
{
    QString const installed = QString::fromStdString(home.file("bare"));
    ASSERT_TRUE(QDir().mkpath(installed));
    ASSERT_TRUE(QFile::copy(player, installed + "/ZarnPlayer"));
    QProcess& process = startPlayer({}, installed + "/ZarnPlayer");
    ASSERT_TRUE(process.waitForFinished(600000)) << process.readAllStandardOutput().toStdString();
    QString const out = QString::fromLocal8Bit(process.readAllStandardOutput());
    QRegularExpressionMatch const match =
        QRegularExpression("^K7QSDK Initialization failed with code (-?\\d+)\\. Exiting\\.$").match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    int const status = match.captured(1).toInt();
    EXPECT_NE(status, 0);
    EXPECT_EQ(process.exitCode(), status & 0xff);
}

// A home on a read-only disk: the player ends with 1 and names the folder it could not create and why,
// rather than ending by an uncaught exception.
TEST(ZarnPlayerReadOnlyHomeTest, EndsWithAStatusAndNamesTheFolderAndTheReason)
{
    pellix::test::coreApplication("test_zarn_player_program");
    if (QString const why = pellix::test::ReadOnlyHome::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    pellix::test::ReadOnlyHome home;
    pellix::test::ReadOnlyHome::Result const result = home.run(qEnvironmentVariable("ZARNPLAYER_BINARY"), {});
    ASSERT_TRUE(result.finished);
    QString const said = QString::fromLocal8Bit(result.standardError);
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(result.exitCode, 1) << said.toStdString();
    EXPECT_TRUE(said.contains("ZARN PLAYER could not create its folders, so it cannot start:\n" +
                              home.home() + "/.local/share/zarn/ZARN PLAYER/Logs: Read-only file system"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("terminate called")) << said.toStdString();
}

} // namespace
