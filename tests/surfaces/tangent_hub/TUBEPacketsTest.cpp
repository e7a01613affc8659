// The hub's messages byte for byte: requests as the hub receives them, responses as it sends them, and the
// frames cut out of a byte stream however it arrives.
#include "surfaces/tangent_hub/TUBEPackets.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace TangentTUBE;

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int value : values)
        out += char(value);
    return out;
}

std::istringstream input(std::string const& data)
{
    return std::istringstream(data);
}

TEST(TUBEPacketsTest, RequestsEncodeToTheirFrames)
{
    struct Case
    {
        char const* what;
        std::string frame;
        std::string expected;
    };
    DisplayText empty;
    DisplayText oneLine;
    oneLine.addTextLine("AB", true);
    Case const cases[] = {
        {"mode value", encodeFrame(ModeValue(0x1000000)), bytes({0, 0, 0, 8, 0, 0, 0, 0x85, 1, 0, 0, 0})},
        {"no lines", encodeFrame(empty), bytes({0, 0, 0, 8, 0, 0, 0, 0x86, 0, 0, 0, 0})},
        {"one line", encodeFrame(oneLine),
         bytes({0, 0, 0, 18, 0, 0, 0, 0x86, 0, 0, 0, 1, 0, 0, 0, 2, 'A', 'B', 0, 0, 0, 1})},
        {"empty user folder", encodeFrame(ApplicationDefinition("Ab", "/x", "")),
         bytes({0, 0, 0, 20, 0, 0, 0, 0x81, 0, 0, 0, 2, 'A', 'b', 0, 0, 0, 2, '/', 'x', 0, 0, 0, 0})},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.frame, c.expected) << c.what;
}

TEST(TUBEPacketsTest, DisplayTextKeepsAtMostThreeLines)
{
    DisplayText text;
    for (char const* line : {"one", "two", "three", "four"})
        text.addTextLine(line, false);
    ASSERT_EQ(text.lines().size(), 3u);
    EXPECT_EQ(text.lines()[2].text, "four");

    text.setTextLine(7, "seven", true);
    ASSERT_EQ(text.lines().size(), 3u);
    EXPECT_EQ(text.lines()[2].text, "seven");
    EXPECT_TRUE(text.lines()[2].doubleHeight);

    DisplayText fresh;
    fresh.setTextLine(2, "first", false);
    ASSERT_EQ(fresh.lines().size(), 1u);
    EXPECT_EQ(fresh.lines()[0].text, "first");
    EXPECT_EQ(fresh.packetSize(), 8u + 8u + 5u);
}

TEST(TUBEPacketsTest, ResponsesReadTheirBodies)
{
    auto change = input(bytes({0, 0, 0, 0x2A, 0x3F, 0x80, 0, 0}));
    auto const parameter = readResponse(ParameterChange::Id, change);
    ASSERT_TRUE(change);
    EXPECT_EQ(static_cast<ParameterChange&>(*parameter).parameterId(), 42u);
    EXPECT_EQ(static_cast<ParameterChange&>(*parameter).incrementValue(), 1.0f);

    auto jog = input(bytes({0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0}));
    auto const transport = readResponse(Transport::Id, jog);
    EXPECT_EQ(static_cast<Transport&>(*transport).jogValue(), -2);
    EXPECT_EQ(static_cast<Transport&>(*transport).shuttleValue(), 0);

    auto panels = input(bytes({0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2}));
    auto const comms = readResponse(InitiateComms::Id, panels);
    ASSERT_TRUE(panels);
    auto const& greeting = static_cast<InitiateComms&>(*comms);
    EXPECT_EQ(greeting.protocolRevision(), 3u);
    EXPECT_EQ(greeting.numberOfPanels(), 2u);
    EXPECT_EQ(greeting.panelMap(), (std::map<uint32_t, uint32_t>{{5, 1}}));

    EXPECT_EQ(readResponse(12, change), nullptr);
}

TEST(TUBEPacketsTest, ShortReadsFailTheStream)
{
    auto two = input(bytes({0x12, 0x34}));
    EXPECT_EQ(read_uint32(two), 0x12340000u);
    EXPECT_FALSE(two);

    // More panels announced than the frame holds: the read ends with the frame.
    auto panels = input(bytes({0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 1}));
    auto const comms = readResponse(InitiateComms::Id, panels);
    EXPECT_FALSE(panels);
    EXPECT_EQ(static_cast<InitiateComms&>(*comms).panelMap().size(), 1u);
}

TEST(TUBEPacketsTest, ParseFrameHandsOutEachWholeMessageAndStopsAtAnUnknownId)
{
    struct Case
    {
        char const* what;
        std::string frame;
        std::vector<uint32_t> handled;
        uint32_t unknown;
    };
    std::string const on = bytes({0, 0, 0, 8, 0, 0, 0, 7});
    std::string const off = bytes({0, 0, 0, 0x0B, 0, 0, 0, 7});
    auto const frame = [](std::string const& body) { return bytes({0, 0, 0, int(body.size())}) + body; };
    Case const cases[] = {
        {"two messages", frame(on + off), {8, 0x0B}, 0},
        {"cut inside the second", frame(on + off.substr(0, 6)), {8}, 0},
        {"unknown id stops", frame(on + bytes({0, 0, 0, 12}) + off), {8}, 12},
        {"empty", frame(""), {}, 0},
        {"no length word", bytes({0, 0}), {}, 0},
    };
    for (Case const& c : cases) {
        std::istringstream in(c.frame);
        std::vector<uint32_t> handled;
        uint32_t unknown = 0;
        parseFrame(
            in, [&](ResponsePacket& packet) { handled.push_back(packet.packetId()); },
            [&](uint32_t id) { unknown = id; });
        EXPECT_EQ(handled, c.handled) << c.what;
        EXPECT_EQ(unknown, c.unknown) << c.what;
    }
}

TEST(TUBEPacketsTest, FrameSplitterJoinsSplitsAndRefusesHugeLengths)
{
    FrameSplitter splitter;
    std::string const one = bytes({0, 0, 0, 2, 'a', 'b'});
    std::string const two = bytes({0, 0, 0, 1, 'c'});
    std::string const stream = one + two;
    char const* data = nullptr;
    std::size_t size = 0;
    splitter.append(stream.data(), 3);
    EXPECT_FALSE(splitter.nextFrame(data, size));
    splitter.append(stream.data() + 3, 4);
    ASSERT_TRUE(splitter.nextFrame(data, size));
    EXPECT_EQ(std::string(data, size), one);
    EXPECT_FALSE(splitter.nextFrame(data, size)); // the second is still short
    splitter.append(stream.data() + 7, stream.size() - 7);
    ASSERT_TRUE(splitter.nextFrame(data, size));
    EXPECT_EQ(std::string(data, size), two);
    EXPECT_EQ(splitter.pending(), 0u);

    for (uint32_t length : {0xFFFFFFFFu, 0xFFFFFFFCu, uint32_t(FrameSplitter::MaxFrameLength + 1)}) {
        FrameSplitter huge;
        std::string const head = bytes({int(length >> 24), int((length >> 16) & 0xFF), int((length >> 8) & 0xFF),
                                        int(length & 0xFF), 0, 0, 0, 8});
        huge.append(head.data(), head.size());
        EXPECT_FALSE(huge.nextFrame(data, size)) << length;
        EXPECT_TRUE(huge.broken()) << length;
    }
    FrameSplitter largest;
    std::string const full = bytes({0, 1, 0, 0}) + std::string(FrameSplitter::MaxFrameLength, '\0');
    largest.append(full.data(), full.size());
    EXPECT_TRUE(largest.nextFrame(data, size));
    EXPECT_EQ(size, full.size());
}

} // namespace
