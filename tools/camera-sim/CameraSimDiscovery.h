#pragma once
// A camera answering discovery queries: a UDP socket on 127.0.0.1 that answers every "CAMINFO" query
// with this camera's id, PIN, name and type.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct CameraSimDiscoveryScenario
{
    std::string id = "CAM1";
    std::string pin = "PIN0001";
    std::string name = "Simulated";
    std::string type = "K7";
    int interface = 1;
    bool badChecksum = false;
    std::string listenAddress = "127.0.0.1"; // "0.0.0.0" with port 1112 shares the browsers' port
    uint16_t port = 0;                       // 0: an ephemeral port
    std::string replyFrom;                   // the loopback address answers leave from; empty: the listener
};

class CameraSimDiscovery
{
public:
    explicit CameraSimDiscovery(CameraSimDiscoveryScenario scenario = {});
    ~CameraSimDiscovery();
    CameraSimDiscovery(const CameraSimDiscovery&) = delete;
    CameraSimDiscovery& operator=(const CameraSimDiscovery&) = delete;

    // Binds an ephemeral UDP port of 127.0.0.1; false when that fails.
    bool start();
    void stop();
    uint16_t port() const { return m_port; }
    int queries() const { return m_queries; }

private:
    void run();

    CameraSimDiscoveryScenario m_scenario;
    int m_fd = -1;
    int m_replyFd = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_queries{0};
    std::thread m_thread;
};
