// The camera's side of the recording stream: a UDP socket on a loopback address that sends packets to a
// stream server, reads its 12-byte replies and sends again what they ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CameraSimStream
{
public:
    using Packet = std::vector<uint8_t>;
    struct Reply
    {
        uint8_t kind = 0;
        uint32_t serial = 0;
        bool operator==(const Reply&) const = default;
    };
    static constexpr size_t kPacketSize = 1036;
    // Faults of a poor network, applied to a packet's first send by the windowed sender: a dropped serial
    // is not sent, a reordered one goes after the packet that follows it. The last packet of a window,
    // which asks for the acknowledgement, is always sent.
    struct Faults
    {
        std::set<uint32_t> drop;
        std::set<uint32_t> reorder;
    };

    CameraSimStream(int serverPort, const std::string& address = "127.0.0.1");
    ~CameraSimStream();
    CameraSimStream(const CameraSimStream&) = delete;
    CameraSimStream& operator=(const CameraSimStream&) = delete;

    void send(const Packet& packet);
    std::optional<Reply> reply(int timeoutMs = 2000);
    // Every reply that arrives until the line is quiet for the given time.
    std::vector<Reply> replies(int quietMs = 150);
    // Sends each packet asking for an acknowledgement and answers the server's resend requests from the
    // packets already sent (or from `resendFrom`); false when the server stops answering, or as soon as
    // `giveUp` says so while it waits.
    bool sendReliably(const std::vector<Packet>& packets, const std::vector<Packet>* resendFrom = nullptr,
                      const std::function<bool()>& giveUp = {});
    // As a camera streams at rate: `window` packets at a time, the last of them asking for an
    // acknowledgement; a resend request goes back to the packet after the serial it names.
    bool sendWindowed(const std::vector<Packet>& packets, size_t window);
    static uint32_t serialOf(const Packet& p);
    void setFaults(Faults faults) { this->faults = std::move(faults); }

    static Packet dataPacket(uint32_t serial, bool ack, const std::vector<uint8_t>& payload = {});
    static Packet fileStart(int type, int64_t size, int64_t fragment, const std::string& name,
                            uint32_t serial = 0);
    // The packets of a pushed file from serial 0 on, each fragment headed by "KFTH" and its CRC-32.
    static std::vector<Packet> fileFragments(const std::vector<uint8_t>& bytes, int64_t fragment);

private:
    int fd = -1;
    Faults faults;
};
