/*
 * Runs the camera controller against camera simulators on loopback addresses and checks what
 * reaches the GUI thread, what the simulated camera receives and how long destruction takes. A
 * simulator is started before a controller connects to it. Connecting ends with the busy signal
 * going back to false, which the tests wait for before they look at the connection.
 */
#include "TetherTestSupport.h"
#include "camera/stream/Camera.h"
#include "core/CapturedLog.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>

using namespace K7QStreamServer;
using namespace std::chrono;

namespace {

// Connects and waits until the connect procedure has ended.
bool connectAndSettle(CameraController& controller)
{
    std::atomic<bool> done{false};
    // Without a receiver object the lambda runs in whichever thread emits the signal, so the flag
    // is atomic. Busy true keeps done false, and busy false sets it.
    auto link =
        QObject::connect(&controller, &CameraController::busyCursor, [&](bool busy) { done = !busy; });
    controller.connect();
    bool const ended = spin([&] { return done.load(); }, 15000);
    // The lambda refers to a local variable, so it must be detached before the function returns,
    // also when the wait timed out.
    QObject::disconnect(link);
    return ended && controller.isCameraConnected();
}

// Counts the packets that set TETSERAD on the simulated camera; each matching packet adds a true,
// that is 1.
int serverAddressSets(const CameraSimulator& sim)
{
    int n = 0;
    for (const CameraSimPacket& p : sim.received())
        n += p.type == "S" && p.name == "TETSERAD";
    return n;
}

} // namespace

TEST(CameraController, ConnectAndDisconnectReachTheGuiQueuedWithTheAddress)
{
    ensureApplication();
    CameraSimulator sim(cameraOnControlPort());
    ASSERT_TRUE(sim.start());
    CapturedLog log;
    auto controller = std::make_unique<CameraController>(nullptr, "Pellix test", "1.0");
    std::vector<std::pair<bool, std::string>> states;
    std::vector<bool> busy;
    int connectedSignals = 0;
    QObject::connect(
        controller.get(), &CameraController::cameraConnected, qApp,
        [&](bool up, const std::string& address) {
            // With qApp as the receiver and a queued connection, the lambda must run in the GUI
            // thread whatever thread emitted the signal.
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            states.emplace_back(up, address);
        },
        Qt::QueuedConnection);
    QObject::connect(
        controller.get(), &CameraController::connected, qApp, [&](bool) { ++connectedSignals; },
        Qt::QueuedConnection);
    QObject::connect(
        controller.get(), &CameraController::busyCursor, qApp, [&](bool b) { busy.push_back(b); },
        Qt::QueuedConnection);
    controller->setCameraIPAddress("127.0.0.2");
    controller->connect();
    // Busy goes true and then false, so the second entry marks the end of the connect, by which
    // time the single state must have arrived.
    ASSERT_TRUE(spin([&] { return busy.size() == 2; }, 60000));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], std::make_pair(true, std::string("127.0.0.2")));
    EXPECT_TRUE(controller->isCameraConnected());
    EXPECT_TRUE(log.contains("Camera Connected: true"));
    EXPECT_TRUE(spin([&] { return serverAddressSets(sim) == 1; }, 60000));

    controller->disconnect();
    ASSERT_TRUE(spin([&] { return states.size() == 2; }, 60000));
    EXPECT_EQ(states[1], std::make_pair(false, std::string("127.0.0.2")));
    // One signal for the connect and one for the disconnect.
    EXPECT_EQ(connectedSignals, 2);
    // The condition never holds, so this just runs events for 200 ms and gives an unwanted further
    // packet time to arrive.
    spin([] { return false; }, 200);
    EXPECT_EQ(serverAddressSets(sim), 1); // none for the disconnection
}

TEST(CameraController, ANewAddressWhileConnectedDisconnectsFirst)
{
    ensureApplication();
    CameraSimulator first(cameraOnControlPort("127.0.0.2"));
    CameraSimulator second(cameraOnControlPort("127.0.0.3"));
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    CameraController controller(nullptr, "Pellix test", "1.0");
    controller.setCameraIPAddress("127.0.0.2");
    ASSERT_TRUE(connectAndSettle(controller));
    // Setting another address is enough to drop the connection; the next two checks follow
    // directly, without running events.
    controller.setCameraIPAddress("127.0.0.3");
    EXPECT_FALSE(controller.isCameraConnected());
    EXPECT_EQ(controller.camera->cameraIP(), "127.0.0.3");
    // The new address waits for the next connect.
    spin([] { return false; }, 300);
    // A limit of 0 only looks at what has already arrived during the 300 ms before.
    EXPECT_FALSE(second.waitFor("G", "CAMINFO", 0));
    controller.connect();
    EXPECT_TRUE(second.waitFor("G", "TETSUP", 60000));
}

TEST(CameraController, DestructionWaitsForTheCloseReportButNotForEver)
{
    ensureApplication();
    {
        auto const before = steady_clock::now();
        CameraController idle(nullptr, "Pellix test", "1.0");
        (void)idle;
        // Nothing to close: it does not wait out the close's five seconds.
        EXPECT_LT(steady_clock::now() - before, seconds(5));
    }
    CameraSimulator sim(cameraOnControlPort());
    ASSERT_TRUE(sim.start());
    auto controller = std::make_unique<CameraController>(nullptr, "Pellix test", "1.0");
    controller->setCameraIPAddress("127.0.0.2");
    ASSERT_TRUE(connectAndSettle(*controller));
    std::atomic<bool> reported{false};
    // Attached to the camera's own signal, because the report is expected while the controller is
    // being destroyed.
    controller->camera->connectionStateChanged.connect([&](bool up) {
        if (!up)
            reported = true;
    });
    auto const before = steady_clock::now();
    controller.reset();
    // Read right after the reset without spinning, so the report has to come before the destructor
    // returns.
    EXPECT_TRUE(reported);
    EXPECT_LT(steady_clock::now() - before, seconds(5));
}
