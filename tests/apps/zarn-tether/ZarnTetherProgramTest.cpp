/*
 * Runs the built tether program as a child process with folders of its own and judges it from
 * outside, by exit code, output, log, recorded clips and what a simulated camera received. A case
 * stores settings first, then starts the program, polls with waitUntil and ends it through
 * finish(). The recording cases start a CameraSimulator before the program, which is given its
 * address with -c. The ports are fixed, so the cases that bring up the window on a writable home
 * are skipped while 1113 is held.
 */
#include "camera/stream/StreamRecorder.h"
#include "support/K7QFixture.h"
#include "support/PrivateNetwork.h"
#include "support/ReadOnlyHome.h"
#include "support/TempDir.h"
#include "tools/camera-sim/CameraSimStream.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {

// Made on first use and kept until the process ends. argc and argv are static because
// QCoreApplication refers to them for as long as it lives.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "test_zarn_tether_program";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Processes events between checks, which child processes and timers of this process need to make
// progress. The condition is asked once more at the end, so it still counts if it came true in the
// last round; it therefore has to bear being called again after returning true.
template <typename Done> bool waitUntil(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// The program with folders of its own.
struct TetherProgram
{
    // Declared before the process, so the folder is removed only after the process object is gone.
    pellix::test::TempDir home;
    QProcess process;

    QString config() const { return QString::fromStdString(home.path()) + "/config"; }
    QString data() const { return QString::fromStdString(home.path()) + "/data"; }

    // Points the configuration, data and runtime folders into the temporary home, so the user's
    // own settings are neither read nor changed. Settings have to be stored before this call. It
    // returns void because ASSERT_TRUE requires that.
    void start(const QStringList& arguments)
    {
        app();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString runtime = QString::fromStdString(home.path()) + "/runtime";
        QDir().mkpath(runtime);
        // The XDG rules ask for a runtime folder that only its owner can access.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert("XDG_CONFIG_HOME", config());
        environment.insert("XDG_DATA_HOME", data());
        environment.insert("XDG_RUNTIME_DIR", runtime);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(qEnvironmentVariable("ZARNTETHER_BINARY"), arguments);
        ASSERT_TRUE(process.waitForStarted(60000));
    }
    // The tether settings the program reads, written before it starts.
    void store(const QString& key, const QVariant& value)
    {
        // Has to be the file the program itself opens under XDG_CONFIG_HOME; a case below checks
        // this path in the log.
        QSettings settings(config() + "/zarn/ZarnTether.conf", QSettings::IniFormat);
        settings.setValue("k7qtether/" + key, value);
        // Puts the value on disk before the program is started.
        settings.sync();
    }
    // Asks the program to quit with SIGTERM and returns its exit code; the cases expect 0, so the
    // signal has to lead to a normal end. Call it while the program is up: waitForFinished also
    // returns false for a process known to have ended, which fails the expectation.
    int finish()
    {
        if (process.state() != QProcess::NotRunning)
            ::kill(pid_t(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(600000));
        return process.exitCode();
    }
};

TEST(ZarnTetherProgram, CommandLinesTheParserAnswers)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {{"-h"}, 0, "-c <ip>"},
        {{"-c"}, 1, "Missing value after '-c'."},
        {{"-x"}, 1, "Unknown option 'x'."},
    };
    for (const Case& c : cases) {
        TetherProgram program;
        program.start(c.arguments);
        // Nothing is sent to the program here: it has to end by itself after answering.
        ASSERT_TRUE(program.process.waitForFinished(600000));
        EXPECT_EQ(program.process.exitCode(), c.exitCode) << c.output;
        EXPECT_TRUE(program.process.readAll().contains(c.output)) << c.output;
        EXPECT_FALSE(QDir(program.data() + "/zarn/ZarnTether").exists()) << "no window, no log";
    }
}

// A home on a read-only disk: the program ends with 1 and names the log folder it could not create and
// why, rather than ending by an uncaught exception.
TEST(ZarnTetherProgram, AReadOnlyHomeEndsWithAStatusAndNamesTheFolderAndTheReason)
{
    app();
    if (const QString why = pellix::test::ReadOnlyHome::unavailableReason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const pellix::test::ReadOnlyHome home;
    const pellix::test::ReadOnlyHome::Result result = home.run(qEnvironmentVariable("ZARNTETHER_BINARY"), {});
    ASSERT_TRUE(result.finished);
    const QString said = QString::fromLocal8Bit(result.standardError);
    // An uncaught exception would abort the program by a signal, which shows as CrashExit; the
    // exit code below means something only after a normal exit.
    EXPECT_EQ(result.exitStatus, QProcess::NormalExit) << said.toStdString();
    EXPECT_EQ(result.exitCode, 1) << said.toStdString();
    EXPECT_TRUE(said.contains("Zarn Tether could not create its folders, so it cannot start:\n" +
                              home.home() + "/.local/share/zarn/ZarnTether: Read-only file system"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("terminate called")) << said.toStdString();
}

TEST(ZarnTetherProgram, WithoutArgumentsTheWindowRunsAndLogsIntoTheDataFolder)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    TetherProgram program;
    program.start({});
    const QString folder = program.data() + "/zarn/ZarnTether";
    QStringList logs;
    ASSERT_TRUE(waitUntil(
        [&] {
            logs = QDir(folder).entryList({"K7QTether-*"}, QDir::Files);
            return !logs.isEmpty();
        },
        10000));
    // The condition never holds, so this simply lets one second pass. The check after it then
    // shows that the program did not quit just after creating its log.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(program.process.state(), QProcess::Running);
    // The program is ended before its log is read, so the text is complete.
    EXPECT_EQ(program.finish(), 0) << program.process.readAll().toStdString();
    EXPECT_FALSE(QDir(folder + "/Logs").exists());
    QFile log(folder + "/" + logs.front());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Settings = " + (program.config() + "/zarn/ZarnTether.conf").toUtf8()))
        << text.toStdString();
}

// A settings store that is a FIFO: the window runs on its defaults without waiting on it, the log says why,
// and the quit leaves the FIFO a FIFO.
TEST(ZarnTetherProgram, ASettingsStoreThatIsAFifoHoldsNoStart)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    TetherProgram program;
    const QString store = program.config() + "/zarn/ZarnTether.conf";
    // mkfifo does not create missing parent folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    // Nobody opens the other end, so a plain blocking open for reading would wait here for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0644), 0);
    program.start({});
    const QString folder = program.data() + "/zarn/ZarnTether";
    const QByteArray said = "The settings take their defaults and are not saved: " + store.toUtf8() +
                            " is a named pipe (FIFO), not a regular file";
    QByteArray text;
    // The log is read again each round while the program writes it. `text` lives outside the loop,
    // so a failure prints what was read last.
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const QString& name : QDir(folder).entryList({"K7QTether-*"}, QDir::Files)) {
                QFile log(folder + "/" + name);
                if (log.open(QIODevice::ReadOnly))
                    text = log.readAll();
            }
            return text.contains(said);
        },
        30000))
        << text.toStdString();
    EXPECT_EQ(program.process.state(), QProcess::Running);
    EXPECT_EQ(program.finish(), 0) << program.process.readAll().toStdString();
    struct stat st
    {
    };
    // Looks at the entry itself without opening it. Had the program saved by putting a regular
    // file in its place, S_ISFIFO would be false.
    ASSERT_EQ(::lstat(QFile::encodeName(store).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A camera on the fixed control port, ready for tethering and idle, that records when told to.
CameraSimScenario recordingCamera()
{
    CameraSimScenario scenario;
    // The same address is passed to the program with -c and used by the stream sender, so change
    // them together.
    scenario.address = "127.0.0.2";
    scenario.port = 1111;
    scenario.values["TETHERING_SUPPORTED"] = "1";
    scenario.values["TETHERING_SUPPORTED_ON_THIS_INTERFACE"] = "1";
    scenario.values["PRIMARY_STORAGE"] = "1";
    scenario.values["RECORD_MODE"] = "0";
    // Starts at 0, so a later 1 shows that the program asked for a recording.
    scenario.values["RECORD_STATE_BASE"] = "0";
    return scenario;
}

// Started with -c, the program connects, records on its own 5 s after its window appears, and the
// camera's stream lands as a clip in "output_dir".
TEST(ZarnTetherProgram, ConnectsAndRecordsTheStreamOnItsOwn)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    app();
    // The simulator has to be up before the program, which connects as it starts.
    CameraSimulator sim(recordingCamera());
    ASSERT_TRUE(sim.start());
    pellix::test::TempDir output;
    TetherProgram program;
    program.store("output_dir", QString::fromStdString(output.path()));
    program.start({"-c", "127.0.0.2"});
    // The scenario leaves this value unset, so text in it means that the program has connected and
    // written it.
    ASSERT_TRUE(waitUntil([&] { return !sim.value("TETHERED_SERVER_ADDRESS").empty(); }, 15000))
        << program.process.readAll().toStdString();
    // Twelve seconds leave room for the five-second delay and a slow start.
    ASSERT_TRUE(waitUntil([&] { return sim.value("RECORD_STATE_BASE") == "1"; }, 12000))
        << "automatic recording";

    // The size is changed before the encoder is built, and the same spec is used to check the
    // clip, so sender and check agree.
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 128;
    spec.height = 64;
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam(1113, "127.0.0.2");
    cam.send(encoder.startPacket());
    // The start packet has to be answered before the frames are sent.
    ASSERT_EQ(cam.reply(), (CameraSimStream::Reply{2, 0}));
    ASSERT_TRUE(cam.sendWindowed(pellix::test::clipStream(encoder, spec, 48), 32));
    // The camera falls silent: the clip is closed with what arrived.
    QString clip;
    // A clip is a folder ending in .VDF. A name with a leading dot is not accepted as the finished
    // clip, so the wait goes on.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList clips =
                QDir(QString::fromStdString(output.path())).entryList({"*.VDF"}, QDir::Dirs);
            clip = clips.isEmpty() ? QString() : clips.front();
            return !clip.isEmpty() && !clip.startsWith('.');
        },
        15000));
    // 48 is the number of frames sent above, so a lost last frame would show.
    pellix::test::expectClipFrames(output.path() + "/" + clip.toStdString(), spec, 48);
    EXPECT_EQ(program.process.state(), QProcess::Running) << "the program stays up";
    EXPECT_EQ(program.finish(), 0);
}

// Started while another program holds the stream port, the program never tells the camera to record: its
// automatic start waits, and goes ahead once the port is free.
TEST(ZarnTetherProgram, WhileAnotherProgramHoldsTheStreamPortTheCameraIsNotToldToRecord)
{
    if (const std::string held = pellix::test::heldPortSkipReason(1113); !held.empty())
        GTEST_SKIP() << held;
    app();
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); // not inherited by the program
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(1113);
    // The address is left at zero, which is INADDR_ANY, so the port is taken on all local
    // addresses. For a datagram socket the bind alone is enough to hold it.
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    CameraSimulator sim(recordingCamera());
    ASSERT_TRUE(sim.start());
    pellix::test::TempDir output;
    TetherProgram program;
    program.store("output_dir", QString::fromStdString(output.path()));
    program.start({"-c", "127.0.0.2"});
    ASSERT_TRUE(waitUntil([&] { return !sim.value("TETHERED_SERVER_ADDRESS").empty(); }, 15000))
        << program.process.readAll().toStdString();
    // Searches the packets received so far and not the current value, so a recording that was
    // started and stopped again would still be found. A packet whose last token is 0 does not
    // count as a start.
    const auto toldToRecord = [&] {
        for (const CameraSimPacket& p : sim.received())
            if (p.type == "S" && p.name == "RECSTABA" && !p.tokens.empty() && p.tokens.back() != "0")
                return true;
        return false;
    };
    // Well past the automatic start's five seconds.
    EXPECT_FALSE(waitUntil(toldToRecord, 9000));
    ::close(holder);
    // Closing the socket is all that changed, so a recording now shows that the refused start was
    // kept and tried again.
    EXPECT_TRUE(waitUntil(toldToRecord, 6000)) << "the automatic start goes ahead once the port is free";
    EXPECT_EQ(program.finish(), 0);
    // QDir::Time puts the newest log first.
    QStringList logs =
        QDir(program.data() + "/zarn/ZarnTether").entryList({"K7QTether-*"}, QDir::Files, QDir::Time);
    ASSERT_FALSE(logs.isEmpty());
    QFile log(program.data() + "/zarn/ZarnTether/" + logs.front());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(
        text.contains("Automatic record refused: Another program is using UDP port 1113, where the camera's "
                      "stream arrives."))
        << text.toStdString();
    // Together with the refusal above, this shows both stages in one log: first the port was
    // taken, then the program received on it.
    EXPECT_TRUE(text.contains("Receiving the camera stream on UDP port 1113")) << text.toStdString();
}

} // namespace
