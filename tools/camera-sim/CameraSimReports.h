#pragma once
// The simulated camera's structured reports: histograms, hardware capabilities, the media clip list, the
// on-screen menu and key mappings, with the faults a scenario asks for. Packets go out through the reply
// function the simulator gives.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct CameraSimPacket;

struct CameraSimReportScenario
{
    std::array<uint32_t, 4> capabilities{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    bool clipList = false;              // answer the clip count and clip information from `clips`
    std::vector<std::string> clips;     // clip names, index 0 first
    int histogramOffset = 0;            // channel 0 of every histogram
    int histogramCount = 128;
    // Menu nodes by id: the node's own description, then its children's, as the camera writes them.
    std::map<int, std::vector<std::string>> menus;
    bool shortHistogram = false;        // histograms end before their counts say
    bool negativeClipCount = false;     // the clip count is -3
    bool badMenuList = false;           // menu lists that are no list texts
};

class CameraSimReports
{
public:
    using Reply = std::function<void(const std::string&, const std::string&, const std::vector<std::string>&)>;

    CameraSimReports(CameraSimReportScenario scenario, Reply reply);

    // True when the packet was one of these reports' requests.
    bool handle(const CameraSimPacket& packet);
    // A histogram report as the camera sends it while periodic histograms are on.
    void sendHistogram();
    // The text of a histogram of the scenario's channel 0 (nibble i is i mod 16).
    std::string histogramText() const;
    // A menu node's list text; the simulator's menus use it.
    static std::string menuList(const std::vector<std::string>& entries);
    static std::vector<std::string> clipTokens(int index, const std::string& name);

private:
    CameraSimReportScenario m_scenario;
    Reply m_reply;
    std::mutex m_mutex;
    std::map<int, std::pair<int, std::string>> m_keys; // key code -> action, argument
};
