/*
 * Checks two sides of the sink base class: how it finds the data of a tagged item inside a header
 * block, and that its default operations accept calls without aborting. A table of hand-built
 * blocks goes through getMetadataOffset, with a fresh sink per row that carries the row's track
 * counts. An expected offset runs from the start of the block to the item's data, past its head,
 * and 0 stands for not found.
 */
#include "camera/stream/K7QSink.h"

#include "k7q/ByteOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using K7QStreamServer::K7QSink;

struct TracksSink : K7QSink
{
    explicit TracksSink(TrackCounts counts) { trackCounts = counts; }
};

// An area at `at`: each item {length, tag}, its data zero.
std::vector<char> blockWithItems(size_t size, size_t at, std::vector<std::pair<uint16_t, uint16_t>> items,
                                 int count = -1)
{
    // Built whole, then cut to the block's size: items may claim more than the block holds.
    std::vector<char> b(size + 4096, 0);
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    size_t pos = at + 2, total = 0;
    for (auto [length, tag] : items) {
        k7q::writeBe16(p + pos, length);
        k7q::writeBe16(p + pos + 2, tag);
        // A length covers the item's own 4-byte head, so 8 leaves 4 bytes of data. An item that
        // claims 0 still takes up 4 bytes here, so the next item does not overwrite its head.
        pos += length ? length : 4;
        total += length;
    }
    // The count leaves out its own two bytes. By default it is the sum of the lengths, so items of
    // 8 and 8 give 16.
    k7q::writeBe16(p + at, uint16_t(count >= 0 ? count : int(total)));
    b.resize(size);
    return b;
}

TEST(K7QSink, FindsMetadataItemsByTheWalkRules)
{
    const K7QSink::TrackCounts oneImage{1, 0, 0};
    const K7QSink::TrackCounts full{2, 1, 6};
    struct Case
    {
        const char* name;
        // The counts move the file header's item area: {1, 0, 0} puts it at 92, {2, 1, 6} at 68 +
        // 48 + 20 + 96 = 232.
        K7QSink::TrackCounts tracks;
        K7QSink::BlockType type;
        std::vector<char> block;
        uint16_t tag;
        // With two 8-byte items at 94, the second head starts at 94 + 2 + 8 = 104 and its data at
        // 108. A block of 110 bytes holds that head; one of 106 does not.
        unsigned long expected;
    } const cases[] = {
        {"a 67-byte block", oneImage, K7QSink::ImageHeader, std::vector<char>(67, 0), 0x1019, 0},
        {"an image area with count 0", oneImage, K7QSink::ImageHeader,
         blockWithItems(1024, 94, {{8, 0x1019}}, 0), 0x1019, 0},
        {"the second item after an 8-byte first", oneImage, K7QSink::ImageHeader,
         blockWithItems(1024, 94, {{8, 0x3020}, {8, 0x1019}}), 0x1019, 94 + 2 + 8 + 4},
        {"an item that claims length 0", oneImage, K7QSink::ImageHeader,
         blockWithItems(1024, 94, {{0, 0x3020}, {8, 0x1019}}, 12), 0x1019, 0},
        {"the file header's area behind its tables", full, K7QSink::FileHeader,
         blockWithItems(4096, 68 + 48 + 20 + 96, {{12, 0x1056}}), 0x1056, 68 + 48 + 20 + 96 + 6},
        {"the file header's area of one image track", oneImage, K7QSink::FileHeader,
         blockWithItems(4096, 92, {{8, 0x1019}}), 0x1019, 98},
        {"a count past the block's end is cut to the block", oneImage, K7QSink::ImageHeader,
         blockWithItems(110, 94, {{8, 0x3020}, {8, 0x1019}}, 4000), 0x1019, 108},
        {"an item head past the cut area", oneImage, K7QSink::ImageHeader,
         blockWithItems(106, 94, {{8, 0x3020}, {8, 0x1019}}, 4000), 0x1019, 0},
        {"a tag that is not there", oneImage, K7QSink::ImageHeader, blockWithItems(1024, 94, {{8, 0x3020}}),
         0x1019, 0},
        {"another block type", oneImage, K7QSink::BlockType(7), blockWithItems(1024, 94, {{8, 0x1019}}),
         0x1019, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TracksSink sink(c.tracks);
        EXPECT_EQ(sink.getMetadataOffset(c.tag, c.block.data(), c.block.size(), c.type), c.expected);
    }
}

TEST(K7QSink, BaseOperationsAcceptEverything)
{
    TracksSink sink({});
    bool aborted = false;
    sink.setAbortCallback([&](K7QSink::Status) { aborted = true; });
    char payload[1024] = {};
    EXPECT_FALSE(sink.isOpen());
    EXPECT_EQ(sink.addFileHeader(payload, 1024), K7QSink::Ok);
    EXPECT_EQ(sink.addData(nullptr, 0), K7QSink::Ok);
    EXPECT_EQ(sink.addFileFooter(nullptr, 0), K7QSink::Ok);
    sink.waitUntilFinished();
    EXPECT_FALSE(aborted);
}

} // namespace
