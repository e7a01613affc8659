/*
 * Runs the host side of the camera protocol against a simulated camera. A CameraSimScenario picks
 * the faults, the CameraSimulator has to be started before TcpHost is given its port, and the
 * tests then wait for a connection state before they send or read values. What reached the camera
 * is checked on the simulator, what reached the host on TcpHost.
 */
#include "TcpHost.h"
#include "camera/protocol/host/mvn_hooks.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr uint32_t ISO = 11;
constexpr int kTimeoutMs = 5000;

TEST(CameraOverTcp, ConnectsThroughFaultyStreams)
{
    struct Case
    {
        const char* what;
        CameraSimScenario scenario;
    } cases[4];
    cases[0].what = "plain";
    cases[1].what = "split writes";
    cases[1].scenario.splitWrites = 3;
    cases[2].what = "bad checksums and junk";
    cases[2].scenario.badChecksums = 5;
    cases[2].scenario.junkBetweenPackets = true;
    cases[3].what = "oversized first packet";
    cases[3].scenario.oversizedFirst = true;
    for (Case& c : cases) {
        c.scenario.values["ISO"] = "800";
        CameraSimulator camera(c.scenario);
        ASSERT_TRUE(camera.start());
        TcpHost host(camera.port());
        ASSERT_TRUE(host.connected);
        ASSERT_TRUE(host.waitForState(MVN_STATE_CONNECTED, kTimeoutMs)) << c.what;
        EXPECT_TRUE(camera.waitFor("G", "NOTIFY", kTimeoutMs)) << c.what;
        EXPECT_TRUE(camera.waitFor("S", "MVNID", kTimeoutMs)) << c.what;
        // A return of 0 does not mean the value is there yet; the scenario's 800 is waited for
        // separately.
        EXPECT_EQ(mvn_get(host.connection, ISO), 0);
        EXPECT_TRUE(host.waitForValue(ISO, 800, kTimeoutMs)) << c.what;
    }
}

TEST(CameraOverTcp, OldProtocolStopsInItsErrorState)
{
    CameraSimScenario scenario;
    scenario.protocolVersion = 3;
    CameraSimulator camera(scenario);
    ASSERT_TRUE(camera.start());
    TcpHost host(camera.port());
    EXPECT_TRUE(host.waitForState(MVN_STATE_ERROR_MVN_VERSION_MISMATCH, kTimeoutMs));
}

TEST(CameraOverTcp, SetsFromSeveralThreadsAllArrive)
{
    CameraSimulator camera;
    ASSERT_TRUE(camera.start());
    TcpHost host(camera.port());
    ASSERT_TRUE(host.waitForState(MVN_STATE_CONNECTED, kTimeoutMs));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The threads use separate ranges, 0 to 49, 1000 to 1049, 2000 to 2049 and 3000 to
                // 3049, so the 4242 sent after the join cannot be mistaken for one of theirs.
                mvn_set_int(host.connection, ISO, t * 1000 + i);
                mvn_get(host.connection, ISO);
                mvn_get_list(host.connection, ISO);
            }
        });
    for (std::thread& t : threads)
        t.join();
    mvn_set_int(host.connection, ISO, 4242);
    EXPECT_TRUE(host.waitForValue(ISO, 4242, kTimeoutMs));
    size_t sets = 0;
    for (const CameraSimPacket& p : camera.received())
        sets += p.type == "S" && p.name == "ISO";
    // 4 threads times 50 sets plus the final one; a lost or merged set would lower the count.
    EXPECT_EQ(sets, 201u);
    EXPECT_EQ(host.stateChanges(MVN_STATE_COMMUNICATION_ERROR), 0);
}

} // namespace
