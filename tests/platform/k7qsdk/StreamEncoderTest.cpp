/*
 * Takes one encoder through a recording: start packet, camera file, a frame with sound, a resend
 * and the closing packets. The order of calls matters, because serial numbers carry on from one
 * call to the next. The camera file takes serials 0 to 8, and the resend check later compares
 * against one of those packets.
 */
#include "platform/k7qsdk/writer/StreamEncoder.h"

#include "k7q/ByteOrder.h"
#include "support/K7QFixture.h"

#include <gtest/gtest.h>

namespace {

std::string tagOf(const k7q::StreamEncoder::Packet& p)
{
    // The block begins at byte 12 and its tag four bytes later, so the packet needs at least 20
    // bytes; the 13-byte start packet does not qualify.
    return std::string(p.begin() + 16, p.begin() + 20);
}

TEST(StreamEncoder, CutsBlocksIntoSerialPackets)
{
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    spec.rts = "a=1";
    k7q::StreamEncoder enc(spec);
    enc.setAckWanted(true);
    const auto start = enc.startPacket();
    ASSERT_EQ(start.size(), 13u);
    EXPECT_EQ(start[7], 0);
    EXPECT_EQ(start[12], 0);

    auto header = enc.cameraFile();
    ASSERT_EQ(header.size(), 4u + 4u + 1u); // ZRN2 (4096), ZNP1 (4096), ZSRF
    EXPECT_EQ(tagOf(header[0]), "ZRN2");
    EXPECT_EQ(tagOf(header[4]), "ZNP1");
    EXPECT_EQ(tagOf(header[8]), "ZSRF");
    for (uint32_t i = 0; i < header.size(); ++i) {
        ASSERT_EQ(header[i].size(), k7q::StreamEncoder::kPacketSize);
        EXPECT_EQ(std::string(header[i].begin(), header[i].begin() + 4), "ZRNP");
        EXPECT_EQ(header[i][5] & 1, 1);
        EXPECT_EQ(header[i][7], 1);
        EXPECT_EQ(k7q::readBe32(header[i].data() + 8), i);
    }

    const auto m = pellix::test::fixtureMosaic(spec, 0, 0);
    k7q::Frame frame;
    frame.mosaic[0] = m.data();
    frame.flags = 1;
    std::vector<int32_t> pcm(2000 * 2, 0);
    const auto packets = enc.frame(frame, true, true, pcm.data(), 2000);
    ASSERT_GE(packets.size(), 4u);
    EXPECT_EQ(tagOf(packets[0]), "ZSIH");
    // The image block's length, which must agree with the big-endian length that opens the image
    // block itself.
    const uint32_t a = k7q::readLe32(packets[0].data() + 12 + 8);
    EXPECT_EQ(k7q::readLe32(packets[0].data() + 12 + 12), 1u);
    EXPECT_EQ(packets[0][12 + 17], 1); // auto start
    EXPECT_EQ(tagOf(packets[1]), std::string("ZNI\x01", 4));
    EXPECT_EQ(k7q::readBe32(packets[1].data() + 12), a);
    // Padding decides where the next block starts: a length of 5000 pads to 8192, which is 8
    // packets, so ZSIF would be packet 9 and ZNA packet 10.
    const size_t imagePackets = k7q::pad4k(a) / 1024;
    EXPECT_EQ(tagOf(packets[1 + imagePackets]), "ZSIF");
    EXPECT_EQ(packets[1 + imagePackets][12 + 8], 5);
    EXPECT_EQ(tagOf(packets[2 + imagePackets]), std::string("ZNA\x01", 4));

    // Resends start at the asked serial and run to the last packet sent.
    const auto again = enc.packetsFrom(5);
    // nextSerial is one past the last packet sent, so asking from there gives an empty list.
    ASSERT_EQ(again.size(), enc.nextSerial() - 5);
    EXPECT_EQ(again.front(), header[5]);
    EXPECT_TRUE(enc.packetsFrom(enc.nextSerial()).empty());
    EXPECT_EQ(tagOf(enc.endRecording()[0]), "ZROB");
    EXPECT_EQ(tagOf(enc.streamEnd()[0]), "ZSEF");
}

} // namespace
