#include "k7q/MetadataSet.h"

#include "k7q/ByteOrder.h"
#include "k7q/schema.h"

#include <gtest/gtest.h>

namespace {

using k7q::ItemType;
using k7q::MetadataSet;

TEST(MetadataSet, RoundTripsEveryTypeThroughTheSchema)
{
    MetadataSet set;
    ASSERT_TRUE(set.setByKey("camera_model", "K7Q Simulator"));
    ASSERT_TRUE(set.setByKey("iso", "800"));
    ASSERT_TRUE(set.setByKey("lens_focus_distance", "-1"));
    ASSERT_TRUE(set.setByKey("framerate", "23.976"));
    ASSERT_TRUE(set.setByKey("reel_id", "001"));
    EXPECT_FALSE(set.setByKey("iso", "high"));
    EXPECT_FALSE(set.setByKey("no_such_key", "1"));

    const std::vector<uint8_t> area = set.serialize();
    EXPECT_EQ(k7q::readBe16(area.data()), area.size() - 2);
    MetadataSet back;
    ASSERT_TRUE(back.parse(area.data(), area.size()));
    ASSERT_EQ(back.size(), set.size());
    EXPECT_EQ(back.find("camera_model")->asString(), "K7Q Simulator");
    EXPECT_EQ(back.find("iso")->asUInt(), 800u);
    EXPECT_EQ(back.find("lens_focus_distance")->asInt(), -1);
    EXPECT_FLOAT_EQ(back.find("framerate")->asFloat(), 23.976f);
    EXPECT_EQ(back.find("framerate")->asUInt(), 23u);   // floats truncate
    EXPECT_EQ(back.find("camera_model")->asUInt(), 0u); // texts read as 0
    EXPECT_EQ(back.find("iso")->asString(), "800");
    // Naming items keep their fixed capacity, so writers can rewrite them in place.
    EXPECT_EQ(back.find(k7q::tag::ReelId)->capacity, 4);
    EXPECT_EQ(k7q::sdkItemType(back.find("framerate")->type), 3);
    EXPECT_EQ(k7q::sdkItemType(back.find("camera_model")->type), 2);
    // Items come out in tag order.
    for (size_t i = 1; i < back.items().size(); ++i) {
        EXPECT_LT(back.items()[i - 1].tag, back.items()[i].tag);
    }
}

TEST(MetadataSet, UnlistedTagsReadAsUnsignedUnderAHexKey)
{
    MetadataSet set;
    set.setUInt(0x5555, 42);
    const auto area = set.serialize();
    MetadataSet back;
    ASSERT_TRUE(back.parse(area.data(), area.size()));
    ASSERT_NE(back.find("tag_5555"), nullptr);
    EXPECT_EQ(back.find("tag_5555")->asUInt(), 42u);
}

TEST(MetadataSet, MalformedAreasKeepTheItemsBeforeTheFault)
{
    MetadataSet set;
    set.setUInt(k7q::tag::Iso, 800);
    set.setUInt(k7q::tag::ImageWidth, 64);
    std::vector<uint8_t> area = set.serialize();
    // A third item claiming more bytes than the area has.
    area.insert(area.end(), {0x00, 0x40, 0x20, 0x4B, 0, 0, 0, 1});
    k7q::writeBe16(area.data(), uint16_t(area.size() - 2));
    MetadataSet back;
    EXPECT_FALSE(back.parse(area.data(), area.size()));
    EXPECT_EQ(back.size(), 2u);

    // A zero-length item stops the walk.
    std::vector<uint8_t> zero = {0x00, 0x08, 0x00, 0x00, 0x20, 0x4C, 0, 0, 0, 0};
    EXPECT_FALSE(back.parse(zero.data(), zero.size()));
    EXPECT_TRUE(back.empty());
    // A count larger than the bytes at hand.
    std::vector<uint8_t> over = {0x10, 0x00, 0x00, 0x08, 0x20, 0x4C, 0, 0, 3, 0x20};
    EXPECT_FALSE(back.parse(over.data(), over.size()));
    EXPECT_EQ(back.size(), 1u);
    EXPECT_FALSE(back.parse(over.data(), 1));
}

TEST(MetadataSet, FindsItemDataOffsetsLikeTheStreamSink)
{
    // Area: count, then an 8-byte item (tag 1) and a 12-byte item (tag 2).
    std::vector<uint8_t> area = {0, 20, 0, 8, 0, 1, 1, 2, 3, 4, 0, 12, 0, 2, 'a', 'b', 'c', 0, 0, 0, 0, 0};
    EXPECT_EQ(k7q::findItemDataOffset(area.data(), area.size(), 1), 6u);
    EXPECT_EQ(k7q::findItemDataOffset(area.data(), area.size(), 2), 14u);
    EXPECT_EQ(k7q::findItemDataOffset(area.data(), area.size(), 3), 0u);
    std::vector<uint8_t> empty = {0, 0};
    EXPECT_EQ(k7q::findItemDataOffset(empty.data(), empty.size(), 1), 0u);
    std::vector<uint8_t> zeroLength = {0, 8, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(k7q::findItemDataOffset(zeroLength.data(), zeroLength.size(), 1), 0u);
    EXPECT_EQ(k7q::findItemDataOffset(area.data(), 1, 1), 0u);
}

TEST(MetadataSet, OverlayReplacesAndAdds)
{
    MetadataSet header, block;
    header.setUInt(k7q::tag::Iso, 800);
    header.setText(k7q::tag::CameraModel, "K7Q Simulator");
    block.setUInt(k7q::tag::Iso, 1600);
    block.setUInt(k7q::tag::AbsTimecode, 12);
    header.overlay(block);
    EXPECT_EQ(header.size(), 3u);
    EXPECT_EQ(header.find(k7q::tag::Iso)->asUInt(), 1600u);
    EXPECT_EQ(header.find("abs_timecode")->asUInt(), 12u);
}

// The bytes after the items are the area's padding: a count that lost an item leaves it there, which the
// walk alone would take for the end of the list.
TEST(MetadataSet, ItemsPastTheCountMakeTheAreaDamaged)
{
    MetadataSet set;
    set.setUInt(k7q::tag::Iso, 800);
    set.setUInt(k7q::tag::WhiteBalanceKelvin, 5600);
    set.setFloat(k7q::tag::WhiteBalanceTint, 0.5f);
    std::vector<uint8_t> area = set.serialize();
    area.resize(area.size() + 16, 0);
    MetadataSet back;
    size_t fault = 99;
    ASSERT_TRUE(back.parse(area.data(), area.size(), &fault));
    EXPECT_EQ(fault, 99u);
    // One bit of the count flipped: 24 bytes become 8, and two items lie past it.
    ASSERT_EQ(k7q::readBe16(area.data()), 24u);
    area[1] ^= 0x10;
    EXPECT_FALSE(back.parse(area.data(), area.size(), &fault));
    EXPECT_EQ(fault, 0u);
    EXPECT_EQ(back.size(), 1u);
    // A length's bit flipped: the fault is at that item, the items before it kept.
    area = set.serialize();
    area[2 + 8 + 1] ^= 0x10;
    EXPECT_FALSE(back.parse(area.data(), area.size(), &fault));
    EXPECT_EQ(fault, 10u);
    EXPECT_EQ(back.size(), 1u);
}

} // namespace
