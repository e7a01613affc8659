/*
 * Tests the buffer that gathers one RTS block from packets and overwrites the camera's identity
 * bytes with the clip's own. One test fills a block, changes the file index, then goes through a
 * second create and a reset to see what of the identity stays. The other covers a block too short
 * for the identity, null data and a null pool. Refusals are not thrown: they are looked for in the
 * captured log.
 */
#include "camera/stream/RTSData.h"

#include "camera/stream/StreamRecorder.h"
#include "imaging/core/CpuMemoryPool.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using K7QStreamServer::RTSData;

boost::uuids::uuid uuidOf(uint8_t first)
{
    boost::uuids::uuid u{};
    // Rising bytes make a shifted or swapped copy show: 1 gives 1 to 16, 100 gives 100 to 115.
    std::iota(u.begin(), u.end(), first);
    return u;
}

std::vector<unsigned char> cameraPacket(size_t n = 1024)
{
    std::vector<unsigned char> p(n, 0xEE); // the camera's own identity bytes
    return p;
}

TEST(RTSData, CollectsABlockAndStampsTheClipIdentity)
{
    pellix::test::CapturedStreamLog log;
    ZarnImageProcessing::CpuMemoryPool pool(1 << 20);
    RTSData rts(&pool);
    rts.setUUIDs(uuidOf(1), uuidOf(100));
    rts.create(4096);
    std::vector<unsigned char> packet = cameraPacket();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(rts.readyToBeWritten());
        rts.addData(packet.data(), packet.size());
    }
    EXPECT_TRUE(rts.readyToBeWritten());
    // Four packets of 1024 bytes filled the 4096, so a fifth finds no room.
    rts.addData(packet.data(), packet.size());
    EXPECT_TRUE(log->has(4, "will exceed RTS buffer size (total buffer size = 4096, pos = 4096)"));

    const unsigned char* b = rts.buf();
    // Only the lowest bit of the camera's byte passes, and 0xEE & 1 is 0.
    EXPECT_EQ(b[15], 0xEE & 1);
    EXPECT_TRUE(std::equal(b + 16, b + 32, uuidOf(1).begin()));
    EXPECT_TRUE(std::equal(b + 32, b + 48, uuidOf(100).begin()));
    // Bytes 48 and 49 hold the file index plus one, high byte first, so the default index 0 reads
    // 0, 1.
    EXPECT_EQ(b[48], 0);
    EXPECT_EQ(b[49], 1);
    EXPECT_EQ(b[50], 0xEE) << "the rest passes through";

    struct Case
    {
        unsigned index;
        // 65534 + 1 just fits as 0xFFFF. 65535 would need a third byte, so it is logged and the
        // field still reads 0xFFFF.
        int high, low;
    } const cases[] = {{0, 0, 1}, {65534, 0xFF, 0xFF}, {65535, 0xFF, 0xFF}};
    for (const Case& c : cases) {
        rts.setFileIndex(c.index);
        EXPECT_EQ(b[48], c.high) << c.index;
        EXPECT_EQ(b[49], c.low) << c.index;
    }
    EXPECT_TRUE(log->has(4, "File index 65535 exceeds range"));

    // The identity survives a new block; reset clears it.
    rts.create(4096);
    EXPECT_TRUE(log->has(4, "The RTS buffer already exists (size = 4096, pos = 4096)"));
    // Fetched through buf() again, since b pointed into the block before this create.
    EXPECT_EQ(rts.buf()[20], 0) << "a fresh zeroed buffer";
    rts.addData(packet.data(), packet.size());
    EXPECT_EQ(rts.buf()[49], 0xFF);
    rts.reset();
    EXPECT_EQ(rts.size(), 0u);
    rts.create(4096);
    rts.addData(packet.data(), packet.size());
    EXPECT_EQ(rts.buf()[16], 0);
    EXPECT_EQ(rts.buf()[49], 1);
}

TEST(RTSData, RefusesWhatItCannotHold)
{
    pellix::test::CapturedStreamLog log;
    ZarnImageProcessing::CpuMemoryPool pool(1 << 20);
    {
        RTSData small(&pool);
        small.setUUIDs(uuidOf(1), uuidOf(2));
        // The identity fields end at byte 49, so a 40-byte block gets none of them, not even the
        // first UUID, which would fit.
        small.create(40);
        std::vector<unsigned char> packet = cameraPacket(40);
        small.addData(packet.data(), 40);
        EXPECT_TRUE(small.readyToBeWritten());
        EXPECT_EQ(small.buf()[16], 0xEE) << "too short for the identity";
        EXPECT_EQ(small.buf()[15], 0xEE);
        small.addData(nullptr, 8);
        EXPECT_TRUE(log->has(4, "Attempting to add 8 bytes of NULL data"));
    }
    RTSData orphan(nullptr);
    orphan.create(8192);
    EXPECT_TRUE(log->has(3, "Unable to allocate 8192 bytes for the RTS data. The memory pool is NULL."));
    EXPECT_FALSE(orphan.readyToBeWritten());
    std::vector<unsigned char> packet = cameraPacket();
    orphan.addData(packet.data(), packet.size());
    EXPECT_TRUE(log->has(4, "Attempting to add 1024 bytes of data to unallocated RTS buffer"));
}

} // namespace
