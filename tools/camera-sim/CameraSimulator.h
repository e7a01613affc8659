#pragma once
// A camera that speaks the control protocol on 127.0.0.1, for tests and by hand. It writes and parses
// packets itself. A scenario sets its versions, values, lists and defaults and the faults it injects.
#include "CameraSimReports.h"
#include "CameraSimStreamer.h"
#include "CameraSimTableRows.h"
#include "CameraSimTransfers.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct CameraSimScenario
{
    int protocolVersion = 2;
    unsigned major = 6;
    unsigned minor = 50;
    bool controlEnabled = true;
    std::map<std::string, std::string> values;   // by parameter name without prefix
    std::map<std::string, std::string> lists;    // list texts by parameter name
    std::map<std::string, int> defaults;         // default values by parameter name
    size_t splitWrites = 0;                      // >0: replies go out in pieces of this many bytes
    int badChecksums = 0;                        // the first n replies carry a wrong checksum
    bool junkBetweenPackets = false;             // bytes outside packets before every reply
    bool oversizedFirst = false;                 // an unended 9000-byte packet before the first reply
    CameraSimTransferScenario transfers;         // files on the camera and transfer faults
    CameraSimReportScenario reports;             // histograms, capabilities, clips, menus and keys
    std::string address = "127.0.0.1";          // the loopback address to listen on
    uint16_t port = 0;                           // 0: an ephemeral port
    int cameraInterface = 1;                     // the interface number the camera reports
    std::set<std::string> unanswered;            // parameters whose gets get no answer
    bool refuse = false;                         // bound but not listening: connections are refused
    bool printSets = false;                      // each value the host sets goes to standard output
    bool streamsRecordings = false;              // a record start streams `recordStream` to the host
    CameraSimStreamOptions recordStream;         // the clip of each recording and the host's stream port
};

struct CameraSimPacket
{
    std::string type, name;
    std::vector<std::string> tokens;
    std::chrono::steady_clock::time_point at{}; // when it arrived
};

class CameraSimulator
{
public:
    explicit CameraSimulator(CameraSimScenario scenario = {});
    ~CameraSimulator();
    CameraSimulator(const CameraSimulator&) = delete;
    CameraSimulator& operator=(const CameraSimulator&) = delete;

    // Listens on an ephemeral port of 127.0.0.1; false when that fails.
    bool start();
    void stop();
    uint16_t port() const { return m_port; }

    // Writes a camera packet (checksum included) or raw bytes to the connected host.
    void sendPacket(const std::string& type, const std::string& name, const std::vector<std::string>& tokens);
    void sendRaw(const std::string& bytes);

    std::vector<CameraSimPacket> received() const;
    // Closes the connection of the host, as a camera that drops off the network.
    void dropConnection();
    // Waits until a packet of that type and name arrived; false on timeout.
    bool waitFor(const std::string& type, const std::string& name, int timeoutMs) const;
    std::string value(const std::string& name) const;
    // The host's stream port, where tethered retrieves push their files (interface 2).
    void pushTo(int streamPort) { m_transfers.setPushPort(streamPort); }
    // The host's stream port, where recordings go; set before the first record start.
    void recordTo(int streamPort) { m_scenario.recordStream.port = streamPort; }
    // A file on the simulated camera, empty when there is none.
    std::string file(const std::string& path) const { return m_transfers.file(path); }
    // Puts a file on the simulated camera, or replaces it.
    void putFile(const std::string& path, const std::string& data) { m_transfers.putFile(path, data); }

    // The camera's own record button: it records `recordStream` to the host as it would for the host's
    // start, its frames saying the camera started the take, and reports its record state.
    void pressRecord();

    // What this camera says to a host that connects, without waiting for its requests: the three start-up
    // reports, then every required value and list. Fuzz seeds and benchmarks replay it.
    std::string connectSession() const;
    // Histograms, tags, a clip list, menus, key mappings, lists and meters, with faulty ones among them.
    std::string reportSession() const;
    // `count` reports of assorted values, as a camera sends while it records.
    std::string valueReports(size_t count) const;

    static std::string writePacket(const std::string& type, const std::string& name,
                                   const std::vector<std::string>& tokens, bool goodChecksum = true,
                                   const std::string& sender = "CAM1");

private:
    void run();
    void serve(int fd);
    void handle(const CameraSimPacket& packet);
    void reply(const std::string& type, const std::string& name, const std::vector<std::string>& tokens);
    std::string currentValue(const CameraSimRow& row) const;
    // Streams one recording to the host's stream server, then reports the record state back at 0.
    void startRecordingStream(bool fromButton = false);

    CameraSimScenario m_scenario;
    CameraSimTableRows m_table;
    CameraSimTransfers m_transfers;
    CameraSimReports m_reports;
    int m_listenFd = -1;
    std::atomic<int> m_clientFd{-1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<CameraSimPacket> m_received;
    std::mutex m_writeMutex;
    int m_repliesSent = 0;
    std::thread m_recordThread;
    std::atomic<bool> m_streaming{false};
};
