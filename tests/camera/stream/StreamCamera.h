// The camera's side of the stream for the server tests: a UDP socket on a loopback address that sends
// packets to the server and reads its 12-byte replies.
#pragma once

#include "platform/k7qsdk/writer/StreamEncoder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellix::test {

struct StreamReply
{
    uint8_t kind = 0;
    uint32_t serial = 0;
    bool operator==(const StreamReply&) const = default;
};

class StreamCamera
{
public:
    using Packet = k7q::StreamEncoder::Packet;

    StreamCamera(int serverPort, const std::string& address = "127.0.0.1");
    ~StreamCamera();
    StreamCamera(const StreamCamera&) = delete;
    StreamCamera& operator=(const StreamCamera&) = delete;

    void send(const Packet& packet);
    std::optional<StreamReply> reply(int timeoutMs = 2000);
    // Every reply that arrives until the line is quiet for the given time.
    std::vector<StreamReply> replies(int quietMs = 150);
    // Sends each packet asking for an acknowledgement and answers the server's resend requests from the
    // packets already sent (or from `resendFrom`); false when the server stops answering.
    bool sendReliably(const std::vector<Packet>& packets, const std::vector<Packet>* resendFrom = nullptr);
    static uint32_t serialOf(const Packet& p);

    static Packet dataPacket(uint32_t serial, bool ack, const std::vector<uint8_t>& payload = {});
    static Packet fileStart(int type, int64_t size, int64_t fragment, const std::string& name,
                            uint32_t serial = 0);
    // The packets of a pushed file from serial 0 on, each fragment headed by "KFTH" and its CRC-32.
    static std::vector<Packet> fileFragments(const std::vector<uint8_t>& bytes, int64_t fragment);

private:
    int fd = -1;
};

} // namespace pellix::test
