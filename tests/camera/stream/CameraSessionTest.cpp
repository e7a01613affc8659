/*
 * Drives Camera sessions against a simulated camera on loopback addresses and checks them from
 * outside: through the signals a probe records, the packets and values the simulator holds, and
 * the captured log text. A test usually starts the simulator, builds the session, attaches the
 * probe, calls connect and takes the event "busy 0" as the end of the connect procedure.
 * Connecting and answers run on the session's own threads, so results are awaited with a time
 * limit instead of being read straight after a call. Objects are declared in the order they depend
 * on each other, because destruction in reverse order ends the listeners before the things they
 * use.
 */
#include "SessionProbe.h"
#include "core/CapturedLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace K7QStreamServer;
using namespace std::chrono;

namespace {

// Limit for a connect that is expected to succeed. Tests whose attempts fail or run into timeouts
// wait 60 to 80 seconds instead, since the procedure then goes through six tries.
constexpr int kConnectMs = 15000;

// Runs its action however the scope ends: a failed ASSERT returns early, and a thread left joinable would
// end the whole program.
class AtScopeEnd
{
public:
    // The action must not be empty: calling an empty std::function throws, and a throw from the
    // destructor ends the program.
    explicit AtScopeEnd(std::function<void()> action) : m_action(std::move(action)) {}
    ~AtScopeEnd() { m_action(); }
    // A copy would run the action a second time, such as closing a descriptor or joining a thread
    // twice.
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    std::function<void()> m_action;
};

std::unique_ptr<Camera> sessionFor(const CameraSimulator& sim, const std::string& address = "127.0.0.2")
{
    return std::make_unique<Camera>("Pellix test", "1.0", address, int(sim.port()));
}

// Picks the set packets (type "S") for one parameter token, in the order in which the simulator
// lists them, so back() is the latest report.
std::vector<CameraSimPacket> setsOf(const CameraSimulator& sim, const std::string& token)
{
    std::vector<CameraSimPacket> out;
    for (const CameraSimPacket& p : sim.received())
        if (p.type == "S" && p.name == token)
            out.push_back(p);
    return out;
}

} // namespace

TEST(CameraSession, ConnectsTellsTheCameraItsAddressAndReportsSpaceEverySecond)
{
    CameraSimulator sim(tetherScenario());
    ASSERT_TRUE(sim.start());
    QTemporaryDir output;
    auto camera = sessionFor(sim);
    SessionProbe probe(*camera);
    std::string reason;
    // Asking before connect is allowed: the call returns false and fills in the reason.
    EXPECT_FALSE(camera->cameraSupportsStreaming(reason));
    EXPECT_EQ(reason, "Camera not connected");

    // The folder is set before connecting, so the first space report already has a disk to
    // measure.
    camera->setOutputDirectory(output.path().toStdString());
    // Taken before connect, so the time that connecting takes can only lengthen the gaps measured
    // below, never shorten them.
    auto const started = steady_clock::now();
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("busy 0", kConnectMs));
    // Comparing the whole list also catches a repeated or extra event. The result comes between
    // the two busy events, so whoever sees "busy 0" already knows how the attempt ended.
    EXPECT_EQ(probe.copy(probe.events), (std::vector<std::string>{"busy 1", "connected 1", "busy 0"}));
    EXPECT_TRUE(camera->isConnected());
    EXPECT_TRUE(camera->isTetherSupported());
    EXPECT_TRUE(camera->cameraSupportsStreaming(reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(camera->connectionInterface(), 1);
    // The connect procedure asks for storage 1 and server state 0 before its queries.
    EXPECT_EQ(sim.value("PRIMARY_STORAGE"), "1");
    EXPECT_EQ(sim.value("TETHERED_SERVER_STATE"), "0");

    camera->setServerIP();
    EXPECT_TRUE(
        SessionProbe::pollFor([&] { return sim.value("TETHERED_SERVER_ADDRESS") == "127.0.0.1"; }, 60000))
        << sim.value("TETHERED_SERVER_ADDRESS");

    // The space reports begin once the IO service has run six ticks, then come a second after each other:
    // load only delays them, so report i never comes before six seconds and i more have passed.
    ASSERT_TRUE(SessionProbe::pollFor(
        [&] { return setsOf(sim, "TETSERSP").size() >= 3 && setsOf(sim, "TESESPRE").size() >= 3; }, 60000));
    // The two lists are taken one after the other while reports keep coming, so they may differ in
    // length. The checks therefore use each list by itself.
    std::vector<CameraSimPacket> const totals = setsOf(sim, "TETSERSP");
    std::vector<CameraSimPacket> const free = setsOf(sim, "TESESPRE");
    // The bound leaves some slack under the nominal times: report 0 may not come before 5500 ms
    // and report 2 not before 7300 ms, against nominal 6000 and 8000 ms.
    for (size_t i = 0; i < totals.size(); ++i)
        EXPECT_GE(totals[i].at - started, milliseconds(5500 + 900 * i)) << "report " << i;
    struct statvfs fs
    {
    };
    ASSERT_EQ(::statvfs(output.path().toLocal8Bit().constData(), &fs), 0);
    // statvfs counts f_blocks and f_bavail in units of f_frsize, not f_bsize.
    unsigned long long const unit = fs.f_frsize;
    // The size goes out in whole MiB: 262144 blocks of 4096 bytes make 1024. The total does not
    // change while the test runs, so it is compared exactly.
    EXPECT_EQ(std::stoull(totals.back().tokens.back()), fs.f_blocks * unit / 1048576u);
    // Other programs write to the same disk meanwhile.
    EXPECT_NEAR(double(std::stoull(free.back().tokens.back())), double(fs.f_bavail * unit / 1048576u),
                2048.0);

    // No folder: both sizes go out as 0 at once.
    camera->setOutputDirectory("");
    ASSERT_TRUE(
        SessionProbe::pollFor([&] { return sim.value("TETHERED_SERVER_SPACE_REMAINING") == "0"; }, 60000));
    // Read without a wait, so the test needs the total to have arrived no later than the remaining
    // size.
    EXPECT_EQ(sim.value("TETHERED_SERVER_SPACE_TOTAL"), "0");
}

TEST(CameraSession, StreamingReasonsFollowTheTetherAnswers)
{
    // The camera's answers to the two tethering queries, followed by the verdict and the reason
    // text expected from cameraSupportsStreaming.
    struct Case
    {
        const char* supported;
        const char* onInterface;
        bool streams;
        const char* reason;
    };
    for (const Case& c :
         {Case{"1", "0", false, "Tethering is only supported on the camera's Gig-E port"},
          Case{"0", "1", false, "Tethering is not supported by this camera."}, Case{"1", "1", true, ""}}) {
        // Labels a failure with the two answers, so "10" is the case of a camera that supports
        // tethering, but not on this interface.
        SCOPED_TRACE(std::string(c.supported) + c.onInterface);
        CameraSimScenario scenario = tetherScenario("127.0.0.3");
        scenario.values["TETHERING_SUPPORTED"] = c.supported;
        scenario.values["TETHERING_SUPPORTED_ON_THIS_INTERFACE"] = c.onInterface;
        // Each round has its own simulator, session and probe. They are destroyed in reverse
        // order, so the session is gone before its simulator stops.
        CameraSimulator sim(scenario);
        ASSERT_TRUE(sim.start());
        auto camera = sessionFor(sim, "127.0.0.3");
        SessionProbe probe(*camera);
        camera->connect();
        ASSERT_TRUE(probe.waitForEvent("busy 0", kConnectMs));
        // Answered is enough for the procedure; whether tethering works is the reason's business.
        EXPECT_TRUE(probe.waitForEvent("connected 1", 0));
        // Starts with other text, so the empty string expected in the last case proves that a
        // success clears the reason instead of leaving it alone.
        std::string reason = "unset";
        EXPECT_EQ(camera->cameraSupportsStreaming(reason), c.streams);
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(CameraSession, AConnectAskedAsAnAttemptReportsItsEndStartsANewAttempt)
{
    CameraSimulator sim(tetherScenario());
    ASSERT_TRUE(sim.start());
    auto camera = sessionFor(sim);
    SessionProbe probe(*camera);
    // Asked from the attempt's own thread as soon as its result is out: a user's click can come that soon.
    std::atomic<int> asked{0};
    // The handler calls connect from inside the signal, before the first procedure has sent its
    // "busy 0". Such a connect has to start a second procedure, unlike one made while an attempt
    // is still under way, which is ignored.
    boost::signals2::scoped_connection const again = camera->connectionStateChanged.connect([&](bool up) {
        // The first success alone asks again. Without the counter each new success would start
        // another procedure and the test would never settle.
        if (up && asked++ == 0)
            camera->connect();
    });
    camera->connect();
    // Reads the probe's list directly, so it is used just inside the waitFor condition. Outside of
    // it the test works on a copy.
    auto count = [&](const std::string& event) {
        return std::count(probe.events.begin(), probe.events.end(), event);
    };
    // Two procedures run one after the other, so the limit is doubled.
    EXPECT_TRUE(probe.waitFor([&] { return count("busy 1") == 2 && count("busy 0") == 2; }, 2 * kConnectMs))
        << ::testing::PrintToString(probe.copy(probe.events));
    EXPECT_TRUE(camera->isConnected());
    // Counts the CAMINFO queries (type "G") that reached the simulator. Two of them show that the
    // second procedure really talked to the camera and did not merely repeat the events.
    int caminfos = 0;
    for (const CameraSimPacket& p : sim.received())
        caminfos += p.type == "G" && p.name == "CAMINFO";
    EXPECT_EQ(caminfos, 2);
}

TEST(CameraSession, RefusedPortFailsAfterSixAttempts)
{
    CameraSimScenario scenario = tetherScenario();
    scenario.refuse = true;
    // Created before the rig, so it captures the session's messages from the start and is still
    // there while the session shuts down.
    CapturedLog log;
    SessionRig rig(scenario);
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    camera->connect();
    // Six tries, each running out both of its waits, need far more time than kConnectMs allows.
    ASSERT_TRUE(probe.waitForEvent("busy 0", 80000));
    EXPECT_EQ(probe.copy(probe.events), (std::vector<std::string>{"busy 1", "connected 0", "busy 0"}));
    EXPECT_EQ(log.count("Connecting..."), 6);
    // Both waits of every attempt time out, each in its error form.
    EXPECT_EQ(log.count("Error initializing while connecting to camera."), 6);
    EXPECT_EQ(log.count("Error while connecting to camera."), 6);
    // The closing message appears once for the whole procedure, while the messages above it appear
    // once per try.
    EXPECT_EQ(log.count("Failed to connect to the camera after 6 tries."), 1);
    // The first transport run and four restarts for the whole procedure, each refused; later attempts
    // get one run each.
    EXPECT_EQ(log.count("Error connecting to camera: "), 5 + 5);
    EXPECT_FALSE(camera->isConnected());
}

TEST(CameraSession, CameraThatNeverAnswersTheTetherQueriesTimesOutEachAttempt)
{
    CameraSimScenario scenario = tetherScenario();
    // The simulator accepts the link but leaves these two queries without an answer, so the tries
    // fail on the query wait and not on the transport.
    scenario.unanswered = {"TETHERING_SUPPORTED", "TETHERING_SUPPORTED_ON_THIS_INTERFACE"};
    CapturedLog log;
    SessionRig rig(scenario);
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("busy 0", 60000));
    // Position 1 lies between "busy 1" and "busy 0" and holds the result. at() throws when the
    // list is too short, which fails the test instead of reading past the end.
    EXPECT_EQ(probe.copy(probe.events).at(1), "connected 0");
    EXPECT_EQ(
        log.count(
            "Timeout while connecting to camera.  Ensure \"Enable External Control\" is set on the camera."),
        6);
    // The last attempt's close may or may not have run when the procedure looks.
    EXPECT_EQ(log.count("Failed to connect to the camera after 6 tries.") +
                  log.count("Successfully connected to the camera on QLM2 try 6."),
              1);
    std::string reason;
    EXPECT_FALSE(camera->cameraSupportsStreaming(reason));
    EXPECT_EQ(reason, "Camera not connected");
}

// A server on the camera's address that answers in something else than the camera protocol: the try's
// reason, and the log with it, say that what answered is no camera, not that nothing answered.
TEST(CameraSession, APeerThatAnswersJunkIsNamedAsNoCamera)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // Declared before the guard that stops the server, so it runs after it: the thread is joined
    // first and the listener closed last. The other way round, the thread could poll a descriptor
    // that is already closed.
    const AtScopeEnd closeListener([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one. getsockname then reads it back for
    // the session to use.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        std::vector<int> peers;
        while (!stop) {
            // The wait is limited to 50 ms so that the loop looks at the stop flag again even when
            // nobody connects.
            pollfd wait{listener, POLLIN, 0};
            if (::poll(&wait, 1, 50) == 1) {
                const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer >= 0) {
                    // Readable text followed by control and non-ASCII bytes, none of it in the
                    // camera's protocol. The length written is sizeof junk - 1, which leaves out
                    // the terminating zero.
                    const char junk[] = "HTTP/1.0 200 OK\r\nServer: not a camera\r\n\r\n\x01\x02\xff garbage";
                    (void)!::write(peer, junk, sizeof junk - 1);
                    // The connection stays open until the test ends, so what the session judges is
                    // the junk and not a peer that hung up.
                    peers.push_back(peer);
                }
            }
        }
        for (int peer : peers)
            ::close(peer);
    });
    // The flag has to be set before the join, or the thread would keep looping and the join would
    // never return. The guard also runs when an ASSERT leaves the test early.
    const AtScopeEnd stopServer([&] {
        stop = true;
        server.join();
    });
    {
        CapturedLog log;
        // Lives in an inner scope, so the session is destroyed while the server thread is still
        // running.
        Camera camera("Pellix test", "1.0", "127.0.0.1", port);
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> reasons;
        // The handler runs on a thread of the session, so the list is filled under the mutex and
        // the waiting test is woken through the condition variable.
        boost::signals2::scoped_connection const link =
            camera.connectTryFailed.connect([&](int, int, const std::string& why) {
                std::lock_guard<std::mutex> guard(mutex);
                reasons.push_back(why);
                changed.notify_all();
            });
        camera.connect();
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before sleeping too, so a failure reported before this point is
        // not missed.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return !reasons.empty(); }));
        EXPECT_EQ(reasons.front(), "what answered at 127.0.0.1 (port " + std::to_string(port) +
                                       ") is not a camera this program speaks to");
        // Released before disconnect: a later failed try needs this mutex in its handler, and a
        // disconnect that waited for that try would otherwise never return.
        lock.unlock();
        // The log has the same sentence as the signal, but with a capital letter and a full stop.
        EXPECT_TRUE(log.contains("What answered at 127.0.0.1 (port " + std::to_string(port) +
                                 ") is not a camera this program speaks to."));
        // Neither form of the timeout message may appear, because a peer did answer.
        EXPECT_FALSE(log.contains("Timeout while initially connecting to camera"));
        EXPECT_FALSE(log.contains("Timeout while connecting to camera"));
        camera.disconnect();
    }
}

TEST(CameraSession, ControlDisabledOnTheInterfaceGivesTheErrorFormAndDestroysMidProcedure)
{
    CameraSimScenario scenario = tetherScenario();
    scenario.controlEnabled = false;
    CapturedLog log;
    SessionRig rig(scenario);
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    camera->connect();
    // Waits for the log text and not for "busy 0", since the procedure must still be running when
    // the session is destroyed below.
    ASSERT_TRUE(SessionProbe::pollFor(
        [&] {
            return log.contains(
                "Error initializing while connecting to camera.  Ensure \"Enable External Control\"");
        },
        60000));
    // The try the camera refused says so. On a busy machine a try before it can run out of its time
    // before the refusal comes, and says that instead.
    std::string const all = log.text();
    std::size_t const refused = all.find("MVN Communication is not allowed on this interface.");
    ASSERT_NE(refused, std::string::npos) << all;
    // The search starts at the refusal, so an error line from an earlier try that ran out of time
    // does not count.
    std::size_t const error = all.find("Error initializing while connecting to camera.", refused);
    ASSERT_NE(error, std::string::npos) << all;
    // If no timeout line follows, find returns npos, the largest size_t, and the comparison holds.
    // It fails just when a timeout line comes between the refusal and the error.
    EXPECT_LT(error, all.find("Timeout while initially connecting", refused)) << all;
    // The procedure is still running its attempts: destruction ends it without waiting them out.
    auto const before = steady_clock::now();
    // Empties the rig's own pointer, so the rig has no session left to destroy at the end of the
    // test.
    camera.reset();
    EXPECT_LT(steady_clock::now() - before, seconds(3));
}

TEST(CameraSession, DeliversListsWithTheirBoundsAndKeepsEqualValuesInOrder)
{
    CameraSimScenario scenario = tetherScenario();
    // With a minimum of 8, the entry 5 stays in the list but is marked not valid, while 10 and 20
    // are valid.
    scenario.values["MIN_RECORD_VIDEO_CODEC"] = "8";
    // The text alternates values and labels. The leading pair 0|0 does not come back as an entry:
    // the test expects just 5, 10 and 20, with indexes 0 to 2.
    scenario.lists["RECORD_VIDEO_CODEC"] = "0|0|5|Five|10|Ten|20|Twenty|";
    // Two labels share the value 5, which a plain map could not hold. A multimap keeps equal keys
    // in the order in which they were inserted.
    scenario.lists["ISO"] = "0|0|5|First|5|Second|";
    SessionRig rig(scenario);
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("connected 1", kConnectMs));
    camera->getValue("MIN_RECORD_VIDEO_CODEC");
    // The lists are read against the minimum, so it must have come back first.
    ASSERT_TRUE(probe.waitFor(
        [&] {
            // Looks for the token anywhere in the reported name, so a prefix in front of it does
            // not matter.
            return std::any_of(probe.ints.begin(), probe.ints.end(), [](const auto& v) {
                return v.first.find("MIN_RECORD_VIDEO_CODEC") != std::string::npos && v.second == 8;
            });
        },
        60000));
    // One list is asked for by its full name and one by its short name. Both come back under the
    // full name, and that is what the search below uses.
    camera->getList("MVN_PARAM_RECORD_VIDEO_CODEC");
    camera->getList("ISO");
    // Returns null until the list with that name has arrived, so the pointer also serves as the
    // wait condition.
    auto find = [&](const std::string& name) -> const std::multimap<int, ListEntry>* {
        for (const auto& [n, entries] : probe.lists)
            if (n == name)
                return &entries;
        return nullptr;
    };
    ASSERT_TRUE(
        probe.waitFor([&] { return find("MVN_PARAM_RECORD_VIDEO_CODEC") && find("MVN_PARAM_ISO"); }, 60000));
    auto lists = probe.copy(probe.lists);
    std::vector<std::tuple<int, std::string, int, bool>> codec;
    for (const auto& [value, e] : *find("MVN_PARAM_RECORD_VIDEO_CODEC"))
        codec.emplace_back(value, e.text, e.index, e.valid);
    EXPECT_EQ(codec, (std::vector<std::tuple<int, std::string, int, bool>>{
                         {5, "Five", 0, false}, {10, "Ten", 1, true}, {20, "Twenty", 2, true}}));
    const std::multimap<int, ListEntry>& iso = *find("MVN_PARAM_ISO");
    // An ASSERT, because the next lines dereference the first and the second entry.
    ASSERT_EQ(iso.size(), 2u);
    EXPECT_EQ(iso.begin()->second.text, "First");
    EXPECT_EQ(std::next(iso.begin())->second.text, "Second");
}

TEST(CameraSession, NamesAndSupportByEitherFormOfTheName)
{
    CameraSimulator sim(tetherScenario());
    ASSERT_TRUE(sim.start());
    auto camera = sessionFor(sim);
    // Name lookup works without a connection and gives the full form for either spelling, or an
    // empty string for an unknown name. supportsCommand, in contrast, says no until the camera is
    // connected.
    EXPECT_EQ(camera->getCommandName("ISO"), "MVN_PARAM_ISO");
    EXPECT_EQ(camera->getCommandName("MVN_PARAM_ISO"), "MVN_PARAM_ISO");
    EXPECT_EQ(camera->getCommandName("NO_SUCH_PARAMETER"), "");
    EXPECT_FALSE(camera->supportsCommand("ISO")); // not connected
    SessionProbe probe(*camera);
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("connected 1", kConnectMs));
    EXPECT_TRUE(camera->supportsCommand("ISO"));
    EXPECT_FALSE(camera->supportsCommand("NO_SUCH_PARAMETER"));
}

TEST(CameraSession, DroppedConnectionClosesAndReconnectsWhenAsked)
{
    CapturedLog log;
    SessionRig rig(tetherScenario());
    ASSERT_TRUE(rig.started);
    auto& sim = rig.sim;
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    // Switched on before connecting, so it is in force by the time the link is dropped.
    camera->enableAutoReconnect(true);
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("busy 0", kConnectMs));
    ASSERT_TRUE(camera->isConnected());
    sim.dropConnection();
    // The loss has to be reported before the return is awaited. Otherwise isConnected could still
    // be true from the old link.
    ASSERT_TRUE(probe.waitForEvent("connected 0", 60000));
    // The transport comes back without a new connect procedure.
    ASSERT_TRUE(SessionProbe::pollFor([&] { return log.contains("Connect Attempt: 1"); }, 60000));
    ASSERT_TRUE(SessionProbe::pollFor([&] { return camera->isConnected(); }, 60000));

    // Switched off first, so the final wait for a closed link cannot meet a reconnection.
    camera->enableAutoReconnect(false);
    camera->disconnect();
    ASSERT_TRUE(SessionProbe::pollFor([&] { return !camera->isConnected(); }, 60000));
}

// Automatic reconnection brings back a lost camera, not one the user let go: after disconnect the
// transport stays down until the next connect.
TEST(CameraSession, ADisconnectIsNotUndoneByAutomaticReconnection)
{
    CapturedLog log;
    SessionRig rig(tetherScenario());
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    camera->enableAutoReconnect(true);
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("busy 0", kConnectMs));
    ASSERT_TRUE(camera->isConnected());
    camera->disconnect();
    ASSERT_TRUE(probe.waitForEvent("connected 0", 60000));
    // Something that must not happen cannot be waited for, so the test gives a wrong reconnection
    // 1.5 seconds to show itself.
    std::this_thread::sleep_for(milliseconds(1500));
    EXPECT_FALSE(camera->isConnected());
    // This also keeps the text out of the log up to here, so finding it after the drop below
    // proves that automatic reconnection wrote it.
    EXPECT_FALSE(log.contains("Connect Attempt: 1"));
    // The next connect runs as usual, and automatic reconnection still covers a dropped link.
    camera->connect();
    ASSERT_TRUE(SessionProbe::pollFor([&] { return camera->isConnected(); }, kConnectMs));
    rig.sim.dropConnection();
    ASSERT_TRUE(SessionProbe::pollFor([&] { return log.contains("Connect Attempt: 1"); }, 60000));
    ASSERT_TRUE(SessionProbe::pollFor([&] { return camera->isConnected(); }, 60000));
    camera->enableAutoReconnect(false);
    camera->disconnect();
}

TEST(CameraSession, AConnectDuringARunningProcedureIsIgnored)
{
    CapturedLog log;
    SessionRig rig(tetherScenario());
    ASSERT_TRUE(rig.started);
    auto& sim = rig.sim;
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    // Two threads call connect at about the same time. Either may win; the checks hold both ways,
    // since one procedure runs and the other call logs that it was ignored.
    std::thread other([&] { camera->connect(); });
    camera->connect();
    other.join();
    ASSERT_TRUE(probe.waitForEvent("busy 0", 60000));
    EXPECT_EQ(probe.copy(probe.events), (std::vector<std::string>{"busy 1", "connected 1", "busy 0"}));
    EXPECT_EQ(log.count("Not connecting: a connection attempt is already in progress."), 1);
    // Shows that the ignored call left the winner's connection usable.
    camera->setIntValue("ISO", 800);
    EXPECT_TRUE(SessionProbe::pollFor([&] { return sim.value("ISO") == "800"; }, 60000));
    // Once the procedure's thread has ended, connecting again runs a new one; until then it is ignored.
    char const* const ignored = "Not connecting: a connection attempt is already in progress.";
    auto const deadline = steady_clock::now() + seconds(60);
    // The number of ignored calls is read before connect and again after it. If it went from 1 to
    // 2, this call was refused and the loop tries again after 50 ms; if it stayed the same, a new
    // procedure has started.
    for (int refused = log.count(ignored);; refused = log.count(ignored)) {
        camera->connect();
        if (log.count(ignored) == refused || steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_TRUE(probe.waitFor(
        [&] { return std::count(probe.events.begin(), probe.events.end(), "busy 0") == 2; }, 60000));
    EXPECT_EQ(probe.copy(probe.events).back(), "busy 0");
    EXPECT_TRUE(camera->isConnected());
}

TEST(CameraSession, ParameterCallsFromSeveralThreadsWhileTheCameraAnswers)
{
    SessionRig rig(tetherScenario());
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    auto& probe = *rig.probe;
    std::atomic<int> values{0};
    // A listener calling back into the session from the IO thread. It holds the session itself, not the
    // rig's pointer: the rig's reset empties that pointer first, and the IO thread may still deliver while
    // the session shuts down.
    K7QStreamServer::Camera* const session = camera.get();
    camera->intValueChanged.connect(
        [&values, session](const std::string& name, int, int, const std::string&) {
            ++values;
            if (name == "MVN_PARAM_ISO")
                session->supportsCommand("ISO");
        });
    camera->connect();
    ASSERT_TRUE(probe.waitForEvent("connected 1", kConnectMs));
    std::vector<std::thread> threads;
    // Four threads with 50 rounds each make 200 sets and 200 queries. The values 0 to 49, 100 to
    // 149 and so on never repeat between threads.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                camera->setIntValue("ISO", 100 * t + i);
                camera->getValue("ISO");
                camera->isConnected();
                std::string reason;
                camera->cameraSupportsStreaming(reason);
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Up to 3000 waits of 20 ms give the answers a minute to arrive. The loop ends as soon as 200
    // have been counted.
    for (int i = 0; i < 3000 && values < 200; ++i)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_GE(values, 200);
    EXPECT_TRUE(camera->isConnected());
}

TEST(CameraSession, DestroyingWhileConnectingOrReadingNeitherCrashesNorHangs)
{
    CameraSimulator sim(tetherScenario());
    ASSERT_TRUE(sim.start());
    // One simulator serves eight sessions in turn. The pause before destruction grows from 0 to
    // 280 ms, so the session is torn down at different stages of connecting and reading.
    for (int round = 0; round < 8; ++round) {
        auto camera = sessionFor(sim);
        std::atomic<bool> stop{false};
        camera->connect();
        // Another thread keeps using the session until just before it goes.
        std::thread user([&] {
            while (!stop) {
                camera->getValue("ISO");
                camera->setOutputDirectory("/tmp");
                std::this_thread::sleep_for(milliseconds(1));
            }
        });
        std::this_thread::sleep_for(milliseconds(40 * round));
        // The thread has to be joined before the reset, because it reaches the session through
        // this same pointer, which the reset empties.
        stop = true;
        user.join();
        // Measured after the join, so the limit applies to the session's own shutdown and not to
        // the other thread's last round.
        auto const before = steady_clock::now();
        camera.reset();
        EXPECT_LT(steady_clock::now() - before, seconds(3)) << round;
    }
}

// The main exposure and colour settings reach the camera, those set through a target token included, and
// the camera's report of the new value comes back to the session.
TEST(CameraSession, ExposureAndColourSetsReachTheCamera)
{
    SessionRig rig(tetherScenario());
    ASSERT_TRUE(rig.started);
    auto& camera = rig.camera;
    std::mutex mutex;
    std::map<std::string, int> reported;
    // Declared after the map and the mutex, so the handler is disconnected before they are
    // destroyed.
    boost::signals2::scoped_connection link =
        camera->intValueChanged.connect([&](const std::string& name, int value, int, const std::string&) {
            std::lock_guard<std::mutex> guard(mutex);
            reported[name] = value;
        });
    camera->connect();
    ASSERT_TRUE(rig.probe->waitForEvent("connected 1", 60000));
    struct Case
    {
        const char* name;
        int value;
    } const cases[] = {{"ISO", 1280},
                       {"EXPOSURE_ANGLE", 172800},
                       {"EXPOSURE_INTEGRATION_TIME", 20833},
                       {"COLOR_TEMPERATURE", 4300},
                       {"TINT", 1500},
                       {"SENSOR_FRAME_RATE", 25000}};
    // Each setting is followed both ways: first until the simulator holds the value, then until
    // the session reports the same number.
    for (const Case& c : cases) {
        camera->setIntValue(c.name, c.value);
        EXPECT_TRUE(
            SessionProbe::pollFor([&] { return rig.sim.value(c.name) == std::to_string(c.value); }, 60000))
            << c.name << " is " << rig.sim.value(c.name);
        EXPECT_TRUE(SessionProbe::pollFor(
            [&] {
                std::lock_guard<std::mutex> guard(mutex);
                // Settings are made by the short name but reported with the prefix, so ISO is
                // looked up as MVN_PARAM_ISO.
                auto it = reported.find(std::string("MVN_PARAM_") + c.name);
                return it != reported.end() && it->second == c.value;
            },
            3000))
            << c.name << " is reported back";
    }
}
