#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A hub on 127.0.0.1 for one client at a time. Messages are built here byte by byte, independently of the
// application's own encoder, so that tests compare two implementations of the wire format.
class TangentHubSimulator
{
public:
    static constexpr uint16_t DefaultPort = 64246;

    explicit TangentHubSimulator(uint16_t port = DefaultPort);
    ~TangentHubSimulator();

    TangentHubSimulator(TangentHubSimulator const&) = delete;
    TangentHubSimulator& operator=(TangentHubSimulator const&) = delete;

    // Binds and listens; false when the port is taken.
    bool listen();
    bool waitForClient(int timeoutMs);
    // Sends the bytes as they are; a test splits or joins frames by choosing them.
    bool send(std::string const& bytes);
    // One whole frame from the client, length word included; nothing on time-out or when it closed.
    std::optional<std::string> readFrame(int timeoutMs);
    // True when the client closed its end within the time.
    bool waitForClientClose(int timeoutMs);
    void closeClient();
    void stop();

    // Message builders: a frame holding the given messages back to back.
    static std::string frame(std::vector<std::string> const& messages);
    static std::string u32(uint32_t value);
    static std::string initiateComms(uint32_t revision, std::vector<std::pair<uint32_t, uint32_t>> const& panels);
    static std::string parameterChange(uint32_t id, float increment);
    static std::string idMessage(uint32_t messageId, uint32_t id);
    static std::string transport(int32_t jog, int32_t shuttle);

    static constexpr uint32_t ParameterResetId = 0x03;
    static constexpr uint32_t ActionOnId = 0x08;
    static constexpr uint32_t ModeChangeId = 0x09;
    static constexpr uint32_t ActionOffId = 0x0B;

private:
    bool readExactly(char* data, std::size_t size, int timeoutMs);

    uint16_t m_port;
    int m_listener = -1;
    int m_client = -1;
};
