/*
 * Keeps a history of a camera session's signals for tests and pairs a session with a simulated
 * camera. A slot runs on the thread that raises its signal, stores what it got under one mutex and
 * wakes the waiters, while the test thread waits on that history or copies from it. SessionRig
 * starts the simulator first, aims a Camera at its port and then attaches the probe, and it takes
 * them down in the reverse order.
 */
#pragma once
// Records what a camera session signals, from whichever thread, and waits for it.
#include "camera/stream/Camera.h"
#include "tools/camera-sim/CameraSimulator.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SessionProbe
{
public:
    // The slots capture this, so the probe must stay at one address for as long as its links live;
    // its mutex already rules out copying and moving.
    explicit SessionProbe(K7QStreamServer::Camera& camera)
    {
        using namespace K7QStreamServer;
        m_links.emplace_back(
            camera.busyChanged.connect([this](bool busy) { add(busy ? "busy 1" : "busy 0"); }));
        m_links.emplace_back(camera.connectionStateChanged.connect(
            [this](bool up) { add(up ? "connected 1" : "connected 0"); }));
        m_links.emplace_back(camera.intValueChanged.connect(
            [this](const std::string& name, int current, int, const std::string&) {
                std::lock_guard<std::mutex> guard(m_mutex);
                ints.emplace_back(name, current);
                m_changed.notify_all();
            }));
        m_links.emplace_back(camera.listValueChanged.connect(
            [this](const std::string& name, std::multimap<int, ListEntry>& entries) {
                std::lock_guard<std::mutex> guard(m_mutex);
                // The map arrives by reference and is stored as a copy, so later changes to the
                // sender's map do not reach the history.
                lists.emplace_back(name, entries);
                m_changed.notify_all();
            }));
        m_links.emplace_back(
            camera.kftpTransferStatusUpdated.connect([this](const kftp_transfer_status_info_t& s) {
                std::lock_guard<std::mutex> guard(m_mutex);
                statuses.push_back(s);
                m_changed.notify_all();
            }));
        m_links.emplace_back(
            camera.kftpTransferStateUpdated.connect([this](const generic_file_transfer_info& t) {
                std::lock_guard<std::mutex> guard(m_mutex);
                states.push_back(t);
                m_changed.notify_all();
            }));
        m_links.emplace_back(
            camera.kftpTransferQueueUpdated.connect([this](const std::vector<generic_file_transfer_info>& q) {
                std::lock_guard<std::mutex> guard(m_mutex);
                queues.push_back(q);
                m_changed.notify_all();
            }));
        m_links.emplace_back(camera.kftpDeleteStatusUpdated.connect(
            [this](const std::string&, const std::string& path, kftp_error_t e) {
                // The error is appended as a number: deleting /a with error 0 is recorded as
                // "delete /a 0".
                add("delete " + path + " " + std::to_string(int(e)));
            }));
        m_links.emplace_back(camera.kftpListUpdated.connect(
            [this](const std::string&, const std::string& path, const std::string& listing, kftp_error_t) {
                add("list " + path + " " + listing);
            }));
    }

    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        events.push_back(event);
        m_changed.notify_all();
    }

    // Waits until the condition, read under the probe's lock, holds.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is tested before the first wait and again at the timeout, so something
        // recorded earlier counts at once. It must read the members directly: add() or copy()
        // inside it would lock the same non-recursive mutex twice.
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), condition);
    }
    // Polls a condition that no signal announces, such as the simulator's values.
    static bool pollFor(const std::function<bool()>& condition, int timeoutMs)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            // The deadline is looked at only after the condition has failed, so a timeout of 0
            // still gives one test. The condition runs without the probe's lock here.
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    bool waitForEvent(const std::string& event, int timeoutMs)
    {
        return waitFor(
            [&] {
                // Searches the whole history, so a second "connected 1" cannot be awaited this
                // way: the first one already matches.
                for (const std::string& e : events)
                    if (e == event)
                        return true;
                return false;
            },
            timeoutMs);
    }
    template <typename T> T copy(const T& member)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The returned copy is built before the guard lets go, so a slot cannot append halfway
        // through it.
        return member;
    }

    // The histories only grow, as nothing here clears them. While the session lives, read them in
    // a waitFor condition or through copy(), because slots may be appending.
    std::vector<std::string> events;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, std::multimap<int, K7QStreamServer::ListEntry>>> lists;
    std::vector<K7QStreamServer::kftp_transfer_status_info_t> statuses;
    std::vector<K7QStreamServer::generic_file_transfer_info> states;
    std::vector<std::vector<K7QStreamServer::generic_file_transfer_info>> queues;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Last, so the probe leaves the session's signals first when it goes before the session does.
    std::vector<boost::signals2::scoped_connection> m_links;
};

// A simulated camera ready for tethering at a loopback address of its own.
inline CameraSimScenario tetherScenario(const std::string& address = "127.0.0.2")
{
    CameraSimScenario s;
    s.address = address;
    s.values["TETHERING_SUPPORTED"] = "1";
    s.values["TETHERING_SUPPORTED_ON_THIS_INTERFACE"] = "1";
    return s;
}

// A simulated camera and a session aimed at it, not yet connected.
struct SessionRig
{
    explicit SessionRig(CameraSimScenario scenario) : sim(scenario)
    {
        // The simulator has to be started before its port is read for the session below. A failed
        // start does not throw; it only leaves started false, so a test has to check that.
        started = sim.start();
        camera = std::make_unique<K7QStreamServer::Camera>("Pellix test", "1.0", scenario.address,
                                                           int(sim.port()));
        probe = std::make_unique<SessionProbe>(*camera);
    }
    ~SessionRig()
    {
        // The probe's links are cut before the session whose signals they hang on goes. The
        // simulator is a member, so it outlives both.
        probe.reset();
        camera.reset();
    }

    CameraSimulator sim;
    bool started = false;
    std::unique_ptr<K7QStreamServer::Camera> camera;
    std::unique_ptr<SessionProbe> probe;
};
