/*
 * Turns blocks from BlockBuilder into numbered, fixed-size packets for a stream. cameraFile(),
 * frame() and the two ending calls build blocks and pass them to packetise(), which numbers each
 * packet and keeps a copy for packetsFrom(). The frame count is shared: it numbers the images and
 * moves the start time codes of the next camera file. startPacket() resets the serials and the
 * resend window, so it belongs before the first data packet.
 */
#include "platform/k7qsdk/writer/StreamEncoder.h"

#include "k7q/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace k7q {

// Without a seed in the spec the generator starts from 1, so the two UUIDs are the same on every
// run.
StreamEncoder::StreamEncoder(const ClipSpec& spec) : spec_(spec), random_(spec.uuidSeed ? spec.uuidSeed : 1)
{
    auto fill = [this](Uuid& u) {
        for (size_t i = 0; i < 16; i += 8) {
            const uint64_t r = random_();
            std::memcpy(u.data() + i, &r, 8);
        }
        u[6] = uint8_t((u[6] & 0x0F) | 0x40);
        u[8] = uint8_t((u[8] & 0x3F) | 0x80);
    };
    fill(clipUuid_);
    fill(fileUuid_);
}

BlockIds StreamEncoder::ids() const
{
    BlockIds i;
    i.clipUuid = clipUuid_;
    i.fileUuid = fileUuid_;
    i.fileNumber = cameraFileNumber_;
    i.captureTimeUs = spec_.captureTimeUs;
    return i;
}

StreamEncoder::Packet StreamEncoder::startPacket()
{
    Packet p(13, 0);
    std::memcpy(p.data(), "ZRNP", 4);
    p[4] = 1;
    p[5] = 1; // the server acknowledges start packets anyway
    p[7] = 0;
    writeBe32(p.data() + 8, 0);
    p[12] = 0; // K7Q stream
    // Numbering starts again at 0 and the old packets are forgotten, because their serials would
    // clash with the new ones. The start packet itself carries no block data and is not kept for
    // resending.
    serial_ = 0;
    sent_.clear();
    return p;
}

// Each packet has a 12-byte head and 1024 bytes of payload. The last one is padded with zeros: a
// block of 2500 bytes gives payloads of 1024, 1024 and 452 bytes, the third followed by 572 zeros.
// An empty block gives no packets.
std::vector<StreamEncoder::Packet> StreamEncoder::packetise(const std::vector<uint8_t>& block)
{
    std::vector<Packet> out;
    for (size_t pos = 0; pos < block.size(); pos += kPayloadSize) {
        Packet p(kPacketSize, 0);
        std::memcpy(p.data(), "ZRNP", 4);
        p[4] = 1;
        p[5] = ackWanted_ ? 1 : 0;
        p[7] = 1;
        writeBe32(p.data() + 8, serial_++);
        std::memcpy(p.data() + 12, block.data() + pos, std::min(kPayloadSize, block.size() - pos));
        sent_.push_back(p);
        // Drops the oldest copy once the window is full, so the kept serials stay consecutive,
        // which packetsFrom() relies on.
        if (sent_.size() > kResendDepth) {
            sent_.pop_front();
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<StreamEncoder::Packet> StreamEncoder::cameraFile()
{
    ++cameraFileNumber_;
    ClipSpec now = spec_;
    // After 48 frames the new header starts 48 frames later than the spec. The shift is made in a
    // copy, because frame() counts from the unshifted start.
    now.absTimecodeStart = spec_.absTimecodeStart + int64_t(frames_);
    now.edgeTimecodeStart = spec_.edgeTimecodeStart + int64_t(frames_);
    MetadataSet items;
    now.headerItems(now.segmentName(1), items);
    std::vector<Packet> out = packetise(BlockBuilder::fileHeader(now, ids(), items));
    if (!spec_.rts.empty()) {
        for (auto& p : packetise(BlockBuilder::rts(spec_.rts, ids()))) {
            out.push_back(std::move(p));
        }
        for (auto& p : packetise(BlockBuilder::zsrf())) {
            out.push_back(std::move(p));
        }
    }
    return out;
}

std::vector<StreamEncoder::Packet> StreamEncoder::frame(const Frame& frame, bool autoStart, bool lastOfBurst,
                                                        const int32_t* audio, uint32_t audioFrames)
{
    std::vector<Packet> out;
    auto add = [&out](std::vector<Packet> ps) {
        for (auto& p : ps) {
            out.push_back(std::move(p));
        }
    };
    MetadataSet headerItems;
    spec_.headerItems(spec_.segmentName(1), headerItems);
    for (unsigned t = 0; t < spec_.imageTracks; ++t) {
        std::vector<uint8_t> block;
        if (frame.mosaic[t] && !frame.dropped) {
            const MetadataSet items = BlockBuilder::frameItems(spec_, headerItems, frames_, frame.items);
            block = BlockBuilder::imageBlock(spec_, ids(), t + 1, frames_ + 1, frame.mosaic[t], items);
        }
        // With no image to send, the ZSIH carries length 0 and is followed directly by the ZSIF,
        // so the receiver still sees the track.
        const uint32_t length = block.empty() ? 0 : readBe32(block.data());
        add(packetise(BlockBuilder::zsih(length, frame.flags, t, autoStart)));
        if (!block.empty()) {
            add(packetise(block));
        }
        // Only the last image track carries the end-of-burst mark; with two tracks that is t = 1.
        add(packetise(BlockBuilder::zsif(lastOfBurst && t + 1 == spec_.imageTracks)));
    }
    if (audio && spec_.audio) {
        add(packetise(BlockBuilder::audioBlock(ids(), ++audioBlocks_, spec_.audioTrack.sampleRate,
                                               spec_.audioTrack.channels, audio, audioFrames)));
    }
    // Raised after all tracks are done, so the images of one frame share a number.
    ++frames_;
    return out;
}

std::vector<StreamEncoder::Packet> StreamEncoder::endRecording()
{
    return packetise(BlockBuilder::streamFooter());
}

std::vector<StreamEncoder::Packet> StreamEncoder::streamEnd()
{
    return packetise(BlockBuilder::zsef());
}

std::vector<StreamEncoder::Packet> StreamEncoder::packetsFrom(uint32_t serial) const
{
    std::vector<Packet> out;
    if (sent_.empty()) {
        return out;
    }
    const uint32_t first = readBe32(sent_.front().data() + 8);
    // Refuses serials that were dropped from the window or not yet sent. After 10000 packets the
    // window holds 1808 to 9999.
    if (serial < first || serial >= serial_) {
        return out;
    }
    // Consecutive serials make the position a plain difference: with 1808 in front, serial 1811 is
    // at index 3.
    for (size_t i = serial - first; i < sent_.size(); ++i) {
        out.push_back(sent_[i]);
    }
    return out;
}

} // namespace k7q
