/*
 * Runs the client against a simulated camera over a real socket and checks longer exchanges: clip
 * lists, histograms, menus, capabilities and labels. Each test fills in a scenario first, because
 * the Rig copies it and starts the camera at once. Packets are handled on another thread, so the
 * tests wait for a condition with a time limit before they look at results. They also count the
 * requests that the camera received, to see what the client asked for.
 */
#include "TcpHost.h"
#include "camera/protocol/mvn_internal.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kWait = 3000;

// The camera must start first because the host needs its port. The host is declared last and so is
// destroyed before the camera it talks to.
struct Rig
{
    explicit Rig(CameraSimScenario scenario) : camera(std::move(scenario))
    {
        started = camera.start();
        if (started)
            host = std::make_unique<TcpHost>(camera.port(), true);
    }
    // The order of the conditions matters: if the camera did not start, host is null and must not
    // be touched.
    bool connected() { return started && host->connected && host->waitForState(MVN_STATE_CONNECTED, kWait); }
    CameraSimulator camera;
    bool started = false;
    std::unique_ptr<TcpHost> host;
};

// Counts by name alone, whatever the packet type, over everything received since the start. To see
// new requests, take the count before and compare it afterwards.
size_t asked(const CameraSimulator& camera, const std::string& name)
{
    std::vector<CameraSimPacket> got = camera.received();
    return size_t(std::count_if(got.begin(), got.end(), [&](const CameraSimPacket& p) { return p.name == name; }));
}

TEST(SimulatorReports, ThreeClipsAreFetchedOneByOne)
{
    CameraSimScenario scenario;
    scenario.values["RECORD_STATE_BASE"] = "0";
    scenario.reports.clipList = true;
    scenario.reports.clips = {"A001_C001", "A001_C002", "A001_C003"};
    Rig rig(scenario);
    ASSERT_TRUE(rig.connected());
    // In a clip list event the first value is 1 once the list is complete, and the second is the
    // number of clips.
    ASSERT_TRUE(rig.host->waitUntil(kWait, [](TcpHost& h) {
        return !h.clipLists.empty() && h.clipLists.back().first == 1;
    }));
    EXPECT_EQ(asked(rig.camera, "MEDAGCII"), 3u);
    // A limit of 0 and a callback that returns true make this a single look at the host's results,
    // with no real waiting.
    rig.host->waitUntil(0, [](TcpHost& h) {
        EXPECT_EQ(std::count_if(h.clipLists.begin(), h.clipLists.end(), [](auto& l) { return l.first == 1; }), 1);
        EXPECT_EQ(h.clipLists.back().second, 3u);
        return true;
    });

    // A complete list stays while recording; when recording stops the count is checked again.
    size_t const counts = asked(rig.camera, "MEDCLICO");
    rig.camera.sendPacket("C", "RECSTABA", {"1"});
    rig.camera.sendPacket("C", "RECSTABA", {"0"});
    EXPECT_TRUE(rig.host->waitUntil(kWait, [&](TcpHost&) { return asked(rig.camera, "MEDCLICO") > counts; }) ||
                asked(rig.camera, "MEDCLICO") > counts);
}

TEST(SimulatorReports, RecordingMidFetchResumesWhenItStops)
{
    CameraSimScenario scenario;
    scenario.values["RECORD_STATE_BASE"] = "0";
    scenario.reports.clipList = true;
    scenario.reports.clips = {"A", "B", "C", "D", "E", "F", "G", "H"};
    Rig rig(scenario);
    ASSERT_TRUE(rig.connected());
    // Any list event will do here, complete or not, so that recording can start while some of the
    // eight clips are still to be fetched.
    ASSERT_TRUE(rig.host->waitUntil(kWait, [](TcpHost& h) { return !h.clipLists.empty(); }));
    rig.camera.sendPacket("C", "RECSTABA", {"1"});
    rig.camera.sendPacket("C", "RECSTABA", {"0"});
    ASSERT_TRUE(rig.host->waitUntil(kWait, [](TcpHost& h) {
        return !h.clipLists.empty() && h.clipLists.back().first == 1;
    }));
    rig.host->waitUntil(0, [](TcpHost& h) {
        EXPECT_EQ(h.clipLists.back().second, 8u) << "no clip twice, none lost";
        return true;
    });
}

TEST(SimulatorReports, FaultyCountsHistogramsAndMenusAreDropped)
{
    CameraSimScenario scenario;
    scenario.values["RECORD_STATE_BASE"] = "0";
    scenario.reports.clipList = true;
    scenario.reports.negativeClipCount = true;
    scenario.reports.shortHistogram = true;
    scenario.reports.badMenuList = true;
    Rig rig(scenario);
    ASSERT_TRUE(rig.connected());
    ASSERT_TRUE(rig.camera.waitFor("G", "MEDCLICO", kWait));
    mvn_get_periodic_on(rig.host->connection, MVN_PARAM_HISTOGRAM);
    mvn_menu_get_children(rig.host->connection, 0);
    ASSERT_TRUE(rig.camera.waitFor("H", "MENUTREE", kWait));
    // A value after the faulty reports shows they were processed and dropped.
    rig.camera.sendPacket("C", "ISO", {"640"});
    // Packets on one connection arrive in order, so once 640 is stored the reports sent before it
    // have been handled. Without this marker the empty lists below might just mean that nothing
    // had arrived yet.
    ASSERT_TRUE(rig.host->waitForValue(MVN_PARAM_ISO, 640, kWait));
    rig.host->waitUntil(0, [](TcpHost& h) {
        EXPECT_TRUE(h.histograms.empty());
        EXPECT_TRUE(h.menus.empty());
        EXPECT_TRUE(std::none_of(h.clipLists.begin(), h.clipLists.end(), [](auto& l) { return l.first == 1; }));
        return true;
    });
    // A negative count must not start a fetch, so no clip is ever asked for.
    EXPECT_EQ(asked(rig.camera, "MEDAGCII"), 0u);
}

TEST(SimulatorReports, HistogramMenusAndCapabilitiesThroughTheSimulator)
{
    CameraSimScenario scenario;
    scenario.minor = 25;
    // Each word holds 32 bits, so bit 14 of the second word, 0x4000, is capability 46.
    scenario.reports.capabilities = {0x00000080u, 0x00004000u, 0u, 0u};
    scenario.reports.menus[0] = {"0,1,1,3,0,-1,Menu,", "0,1,1,3,1,0,Recording,", "0,1,1,2,2,0,Playback,"};
    Rig rig(scenario);
    ASSERT_TRUE(rig.connected());
    mvn_get_periodic_on(rig.host->connection, MVN_PARAM_HISTOGRAM);
    ASSERT_TRUE(rig.host->waitUntil(kWait, [](TcpHost& h) { return !h.histograms.empty(); }));
    rig.host->waitUntil(0, [](TcpHost& h) {
        // The simulator fills 128 bins with their index modulo 16, so bin 17 holds 1 and bin 127
        // holds 15.
        EXPECT_EQ(h.histograms[0][0], 0);
        for (int i = 1; i < 128; ++i)
            EXPECT_EQ(h.histograms[0][size_t(i)], i % 16) << i;
        return true;
    });
    mvn_menu_get_children(rig.host->connection, 0);
    ASSERT_TRUE(rig.host->waitUntil(kWait, [](TcpHost& h) { return !h.menus.empty(); }));
    rig.host->waitUntil(0, [](TcpHost& h) {
        // Playback has mode 2 and is hidden, since the simulated camera is not playing back.
        EXPECT_EQ(h.menus.back(), std::vector<std::string>{"Recording"});
        return true;
    });
    // The reader thread may write the capabilities, so the word is copied while lock 0 is held.
    mvn_mutex_lock(0);
    uint32_t const word1 = rig.host->connection->hw_capabilities[1];
    mvn_mutex_unlock(0);
    // Bits 55 and 56 lie at 23 and 24 in the second word, and both must be set.
    EXPECT_EQ(word1 & (3u << (55 - 32)), 3u << (55 - 32)) << "6.25 maps bit 46 onto 55 and 56";
}

} // namespace

namespace {

// Labels and menus are read by the client while the reader thread processes the camera's packets.
TEST(SimulatorReports, LabelsAndMenusFromSeveralThreadsWhilePacketsArrive)
{
    CameraSimScenario scenario;
    scenario.reports.menus[0] = {"0,1,1,3,0,-1,Menu,", "20,1,1,3,1,0,_2:,MONITOR_MODE_HDMI"};
    scenario.lists["MONITOR_LIST"] = "0|0|2|Side HDMI|";
    Rig rig(scenario);
    ASSERT_TRUE(rig.connected());
    std::atomic<bool> stop{false};
    // Keeps the reader thread busy with ISO values from 100 to 149 for as long as the labels are
    // read.
    std::thread feeder([&] {
        for (int i = 0; !stop; ++i)
            rig.camera.sendPacket("C", "ISO", {std::to_string(100 + i % 50)});
    });
    const uint32_t ids[] = {MVN_PARAM_MONITOR_MODE_HDMI, MVN_PARAM_MONITOR_OVERLAY_LCD, MVN_PARAM_POWER_IN_PERCENT_0,
                            MVN_PARAM_GAMMA_SPACE, MVN_PARAM_MONITOR_LCD_EVF_2_HDMI_MUX};
    std::vector<std::thread> readers;
    // Sized before the threads start, so that each reader appends to its own list and needs no
    // lock.
    std::vector<std::vector<const char*>> seen(4);
    for (size_t t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                for (uint32_t id : ids)
                    seen[t].push_back(mvn_get_label(rig.host->connection, id));
                // True in rounds 0, 50, 100 and 150, so each reader asks for the menu four times.
                if (round % 50 == 0)
                    mvn_menu_get_children(rig.host->connection, 0);
            }
        });
    }
    // The threads are joined before the first ASSERT below, because an early return with a
    // joinable thread would end the whole program.
    for (std::thread& r : readers)
        r.join();
    stop = true;
    feeder.join();
    // A label once made is the same text for every thread.
    for (size_t t = 1; t < 4; ++t)
        EXPECT_EQ(seen[t].back(), seen[0].back());
    ASSERT_NE(seen[0][0], nullptr);
    EXPECT_STREQ(mvn_get_label(rig.host->connection, MVN_PARAM_MONITOR_MODE_HDMI), "Side HDMI: Mode");
    // Title _2: takes the part of the label behind the colon, so Side HDMI: Mode becomes Mode.
    EXPECT_TRUE(rig.host->waitUntil(kWait, [](TcpHost& h) {
        return !h.menus.empty() && h.menus.back() == std::vector<std::string>{"Mode"};
    }));
}

} // namespace
