/*
 * Checks the size arithmetic of ZarnFileInfo twice: first on hand-filled fields, then against
 * segment files that a StreamRecorder writes. Both tests rest on whole 4096-byte blocks for the
 * header, indexes and footer. The second test encodes a short stream, records it with rotation,
 * reopens the clip with ClipReader and accounts for the bytes of each segment.
 */
#include "camera/stream/ZarnFileInfo.h"

#include "camera/stream/StreamRecorder.h"
#include "k7q/ByteOrder.h"
#include "k7q/ClipReader.h"
#include "support/K7QFixture.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using K7QStreamServer::ZarnFileInfo;

TEST(ZarnFileInfo, SizesTheRestOfTheSegment)
{
    K7QStreamServer::UuidGenerator uuids;
    ZarnFileInfo info(uuids);
    ZarnFileInfo other(uuids);
    EXPECT_NE(info.fileUuid, other.fileUuid);
    EXPECT_EQ(info.fileUuid.version(), boost::uuids::uuid::version_random_number_based);
    info.imageTracks = 2;
    info.auxTracks = 1;
    info.dataSize = 40960;
    // 4868 bytes round up to 8192, so this track proves that the sum rounds each index up and does
    // not just count one block per track.
    info.imageIndexSize[0] = 68 + 12 * 400; // 4868: two blocks
    info.imageIndexSize[1] = 68;
    info.audioIndexSize = 4096; // exactly one block
    info.auxIndexSize[0] = 68;
    info.auxIndexSize[1] = 99999; // beyond auxTracks: not counted
    EXPECT_EQ(info.getCalculatedFooterSize(), 8192u + 4096 + 4096 + 4096) << "no audio track";
    // Byte 65 of the copied header switches the audio index on. Until it is set, the 4096 in
    // audioIndexSize is left out of the sum.
    info.headerCopy[65] = 1;
    EXPECT_EQ(info.getCalculatedFooterSize(), 8192u + 4096 + 4096 + 4096 + 4096);
    EXPECT_EQ(info.getCalculatedFileSize(), 40960u + 24576);
    info.imageIndexWritten = info.audioIndexWritten = info.auxIndexWritten = true;
    // An index already written is part of dataSize, so only the 4096-byte footer is still to come:
    // 40960 + 4096.
    EXPECT_EQ(info.getCalculatedFileSize(), 40960u + 4096);
}

// Every segment of a clip with audio carries the audio index and footer entry, even one without audio.
TEST(ZarnFileInfo, AudioIndexFollowsTheHeadersTrackCount)
{
    for (const bool audio : {false, true}) {
        SCOPED_TRACE(audio ? "with audio" : "without audio");
        pellix::test::StreamRecorder rec;
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.audio = audio;
        k7q::StreamEncoder encoder(spec);
        K7QStreamServer::K7QFile& file = rec.start();
        // The limit is small enough that each of the three frames ends up in its own segment.
        file.setRotationSize(3 * 4096);
        std::vector<k7q::StreamEncoder::Packet> stream = encoder.cameraFile();
        for (uint64_t f = 0; f < 3; ++f) {
            const std::vector<uint16_t> mosaic = pellix::test::fixtureMosaic(spec, 0, f);
            k7q::Frame frame;
            frame.mosaic[0] = mosaic.data();
            const std::vector<int32_t> samples = pellix::test::streamAudio(spec, f);
            // Only the first frame has sound.
            for (auto& p : encoder.frame(frame, false, false, f == 0 && audio ? samples.data() : nullptr,
                                         spec.audioSamplesForFrame(f)))
                stream.push_back(std::move(p));
            // The camera file packets are repeated after each frame, so the stream offers them
            // again for the segments that follow.
            for (auto& p : encoder.cameraFile())
                stream.push_back(std::move(p));
        }
        rec.feed(stream);
        const std::string clip = rec.finish();
        k7q::ClipReader reader;
        std::string first;
        // Directory order is unspecified, so the smallest path is picked as the first segment.
        for (const auto& e : boost::filesystem::directory_iterator(clip))
            if (first.empty() || e.path().string() < first)
                first = e.path().string();
        ASSERT_EQ(reader.open(first), k7q::LoadStatus::Ok);
        ASSERT_EQ(reader.segmentCount(), 3u);
        for (size_t s = 0; s < reader.segmentCount(); ++s) {
            const std::vector<uint8_t> bytes = pellix::test::fileBytes(reader.segment(s).path);
            const uint8_t* footer = bytes.data() + bytes.size() - 4096;
            EXPECT_EQ(std::memcmp(footer + 80 + 24, "zna\x01", 4) == 0, audio) << "segment " << s;
            // Header, frame block, image index, audio index when there is a track, footer.
            size_t blocks = k7q::pad4k(reader.segment(s).image[0][0].length);
            for (const auto& a : reader.segment(s).audio)
                blocks += k7q::pad4k(a.length);
            EXPECT_EQ(reader.segment(s).audio.size(), audio && s == 0 ? 1u : 0u);
            // Without audio this is the padded frame block plus 3 * 4096. With audio every segment
            // grows by one index block, and segment 0 also by its padded sound block.
            EXPECT_EQ(bytes.size(), 4096 + blocks + 4096 + (audio ? 4096 : 0) + 4096) << "segment " << s;
        }
        EXPECT_EQ(reader.audioBlockCount(), audio ? 1u : 0u);
    }
}

} // namespace
