/*
 * Runs the camera browser against simulated cameras on loopback addresses and checks when it
 * announces its camera list and what the list holds. A probe connected to the browser's signal
 * stores each announced list with its arrival time, and the tests block on that probe instead of
 * polling the browser. Cameras that answer queries cover the normal run, while a thread that sends
 * replies unasked covers the run's upper time limit. The time checks leave slack, so they show
 * which path a run took, not its exact length.
 */
#include "camera/stream/CameraBrowser.h"
#include "camera/stream/DiscoveryCameras.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace K7QStreamServer;
using namespace std::chrono;

namespace {

// A camera that keeps talking: every datagram pushes the browser's next pass back, so a run lasts to its
// longest.
class Chatter
{
public:
    Chatter()
        : m_thread([this] {
              int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
              sockaddr_in to{};
              to.sin_family = AF_INET;
              to.sin_port = htons(1112);
              to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
              std::string const reply = CameraSimulator::writePacket(
                  "C", "CAMINFO", {"300", "Model", "Type", "0", "1"}, true, "CAMC");
              // One datagram goes out every 100 ms until the flag is set, so `stop()` can block
              // for about one such sleep before the join returns.
              while (!m_stop) {
                  ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
                  std::this_thread::sleep_for(milliseconds(100));
              }
              ::close(fd);
          })
    {
    }
    ~Chatter() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Must stay declared above the thread: members are initialised in declaration order, and the
    // thread reads this flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct ListProbe
{
    explicit ListProbe(CameraBrowser& browser)
    {
        // Both vectors grow under one lock, so `at[i]` is the arrival time of `lists[i]`.
        browser.cameraListUpdated.connect([this](const std::vector<CamInfo>& cameras) {
            std::lock_guard<std::mutex> guard(mutex);
            lists.push_back(cameras);
            at.push_back(steady_clock::now());
            changed.notify_all();
        });
    }
    bool wait(size_t count, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, milliseconds(ms), [&] { return lists.size() >= count; });
    }
    size_t size()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return lists.size();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<CamInfo>> lists;
    std::vector<steady_clock::time_point> at;
};

} // namespace

TEST(CameraBrowser, ListsEachAnsweringCameraOnceAfterFivePasses)
{
    auto first = discoveryCamera("127.0.0.2", "CAMA", "100");
    auto second = discoveryCamera("127.0.0.3", "CAMB", "200");
    CameraBrowser browser(&loopbackOnly);
    ListProbe probe(browser);
    auto const started = steady_clock::now();
    browser.start();
    ASSERT_TRUE(probe.wait(1, 60000));
    EXPECT_GE(probe.at[0] - started, milliseconds(1500));
    ASSERT_EQ(probe.lists[0].size(), 2u);
    const CamInfo& a = probe.lists[0][0];
    EXPECT_EQ(a.id, "CAMA");
    EXPECT_EQ(a.pin, "100");
    // The reply's "Model" text ends up in `type` and its "Type" text in `version`.
    EXPECT_EQ(a.type, "Model CAMA");
    EXPECT_EQ(a.version, "Type CAMA");
    EXPECT_EQ(a.ipAddress, "127.0.0.2");
    EXPECT_EQ(probe.lists[0][1].id, "CAMB");
    EXPECT_EQ(probe.lists[0][1].ipAddress, "127.0.0.3");
    // One query per pass makes five; this is read before the second run, which would add its own.
    EXPECT_EQ(first->queries(), 5);

    // Once the run's thread has ended, a new run starts over on a fresh socket.
    std::this_thread::sleep_for(milliseconds(200));
    browser.start();
    ASSERT_TRUE(probe.wait(2, 60000));
    EXPECT_EQ(probe.lists[1].size(), 2u);
}

TEST(CameraBrowser, NoCameraGivesAnEmptyListAndStartDuringARunIsIgnored)
{
    CameraBrowser browser(&loopbackOnly);
    ListProbe probe(browser);
    // Two starts race from two threads and a third follows, yet one list is expected. The later
    // 600 ms wait gives a second run's list time to show up.
    std::thread other([&] { browser.start(); });
    browser.start();
    other.join();
    browser.start();
    ASSERT_TRUE(probe.wait(1, 60000));
    EXPECT_TRUE(probe.lists[0].empty());
    std::this_thread::sleep_for(milliseconds(600));
    EXPECT_EQ(probe.size(), 1u);
}

TEST(CameraBrowser, StopJoinsWithinAPassAndAnnouncesNothing)
{
    auto camera = discoveryCamera("127.0.0.2", "CAMA", "100");
    CameraBrowser browser(&loopbackOnly);
    ListProbe probe(browser);
    // The replies make the run last its five seconds: a stop that waited for its end would take the rest.
    Chatter chatter;
    browser.start();
    std::this_thread::sleep_for(milliseconds(500));
    auto const before = steady_clock::now();
    browser.stop();
    // About 4.5 s of the five-second run remain at this point, so returning in under 4 s shows
    // that `stop()` cut the run short.
    EXPECT_LT(steady_clock::now() - before, seconds(4));
    chatter.stop();
    std::this_thread::sleep_for(milliseconds(1800));
    EXPECT_EQ(probe.size(), 0u);
}

TEST(CameraBrowser, RunEndsAfterFiveSecondsWhileRepliesKeepComing)
{
    CameraBrowser browser(&loopbackOnly);
    ListProbe probe(browser);
    Chatter chatter;
    auto const started = steady_clock::now();
    browser.start();
    // Replies without end would push the run back for as long as they came.
    bool const announced = probe.wait(1, 60000);
    chatter.stop();
    ASSERT_TRUE(announced);
    EXPECT_GE(probe.at[0] - started, milliseconds(4900));
    // Dozens of identical replies arrive in five seconds, one per 100 ms, and they must collapse
    // into a single entry.
    ASSERT_EQ(probe.lists[0].size(), 1u);
    EXPECT_EQ(probe.lists[0][0].id, "CAMC");
}
