// The camera's side of the recording stream: K7Q blocks cut into 1036-byte packets with serials, as a
// camera sends them to the stream server. Keeps the last 8192 packets so that gaps can be sent again.
#pragma once

#include "platform/k7qsdk/writer/BlockBuilder.h"
#include "platform/k7qsdk/writer/ClipSpec.h"
#include "platform/k7qsdk/writer/ClipWriter.h"

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace k7q {

class StreamEncoder
{
public:
    using Packet = std::vector<uint8_t>;
    static constexpr size_t kPacketSize = 1036;
    static constexpr size_t kPayloadSize = 1024;
    static constexpr size_t kResendDepth = 8192;

    explicit StreamEncoder(const ClipSpec& spec);

    // Packets ask for an acknowledgement (flag bit 0) when set.
    void setAckWanted(bool wanted) { ackWanted_ = wanted; }

    // The 13-byte start packet of a K7Q stream (serial 0 follows).
    Packet startPacket();
    // A ZRN2 header carrying the next frame's start time codes, then the RTS block and ZSRF when the ClipSpec
    // has RTS text.
    std::vector<Packet> cameraFile();
    // [ZSIH, ZNI, ZSIF] per image track, then the audio block when given. `autoStart` marks the ZSIH of a
    // camera that records on its own; `lastOfBurst` the ZSIF of a burst's last image.
    std::vector<Packet> frame(const Frame& frame, bool autoStart = false, bool lastOfBurst = false,
                              const int32_t* audio = nullptr, uint32_t audioFrames = 0);
    // ZRO: the camera's own recording ends.
    std::vector<Packet> endRecording();
    // ZSEF: the stream ends.
    std::vector<Packet> streamEnd();

    // Packets again from `serial` on (reply kinds 4 and 5); empty when it has left the window.
    std::vector<Packet> packetsFrom(uint32_t serial) const;
    uint32_t nextSerial() const { return serial_; }
    uint64_t framesSent() const { return frames_; }

private:
    std::vector<Packet> packetise(const std::vector<uint8_t>& block);
    BlockIds ids() const;

    ClipSpec spec_;
    std::mt19937_64 random_;
    Uuid clipUuid_{};
    Uuid fileUuid_{};
    uint16_t cameraFileNumber_ = 0;
    uint32_t serial_ = 0;
    bool ackWanted_ = false;
    uint64_t frames_ = 0;
    uint64_t audioBlocks_ = 0;
    std::deque<Packet> sent_;
};

} // namespace k7q
