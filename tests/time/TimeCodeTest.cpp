/*
 * Checks how TimeCode turns text into hour, minute, second and frame fields, and those into frame
 * numbers and back. Labels count at the rounded rate, so 29.97 counts 30 a second. At double rates
 * such as 59.94 the frames field counts pairs, and field tells which frame of the pair is meant;
 * the separator before the frames carries it in text. Separate calls allow for the labels that
 * drop-frame skips, and edit list labels have a reading of their own. The channel mask helpers are
 * checked here too.
 */
#include "time/TimeCode.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char* text;
    float rate;
    int offset;
    const char* expected;
};

} // namespace

TEST(TimeCode, TextConstructorReadsAndMovesTheCode)
{
    // The offset is added to the code that was read, and the result wraps at 24 hours. 90 frames
    // at 24 are 3 s and 18 frames. At 59.94 a second holds 30 pairs, so 45 in the frames field
    // becomes 1 s 15. A rate of 0 counts as 24.
    const TextCase cases[] = {
        {"01:00:00:00", 24.0f, 0, "01:00:00:00"},
        {"01:00:00:00", 23.976f, 0, "01:00:00:00"},
        {"23:59:59:23", 24.0f, 1, "00:00:00:00"},
        {"00:00:00:00", 24.0f, 90, "00:00:03:18"},
        {"1:2:3:4", 25.0f, 0, "01:02:03:04"},
        {"25:00:00:00", 24.0f, 0, "01:00:00:00"}, // rejected by parse, brought back into range
        {"00:00:00:45", 59.94f, 0, "00:00:01:15"},
        {"10:00:00:00", 29.97f, 0, "10:00:00:00"},
        {"00:59:59:29", 29.97f, 1, "01:00:00:00"},
        {"00:00:00:00", 0.0f, 48, "00:00:02:00"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(TimeCode(c.text, c.rate, c.offset).toString().toStdString(), c.expected)
            << c.text << " at " << c.rate << " + " << c.offset;
    EXPECT_EQ(TimeCode("01:00:00:00", 24.0f).getFrameNum(24.0f), 86400);
    EXPECT_EQ(TimeCode("01:00:00:00", 23.976f).getFrameNum(23.976f), 86400);
    EXPECT_EQ(TimeCode("01:00:00:00", 25.0f).getFrameNum(25.0f), 90000);
    EXPECT_EQ(TimeCode("01:00:00:00", 29.97f).getFrameNum(29.97f), 108000);
}

TEST(TimeCode, ParseAcceptsAndRejectsByShapeAndRange)
{
    struct Case
    {
        const char* text;
        float rate;
        bool accepted;
    };
    // Four fields are needed, and an empty one reads as 0. The frames field must stay below the
    // rounded rate, which is 60 at 59.94 although a second holds 30 pairs: 45 passes here, and the
    // constructor carries it over.
    const Case cases[] = {
        {"1:2:3:4", 24.0f, true},
        {"01;02;03;04", 24.0f, true},
        {"01.02.03.04", 30.0f, true},
        {"01::03:04", 24.0f, true},
        {"01:02:03", 24.0f, false},
        {"01:02:03:04:05", 24.0f, false},
        {"00:00:00:25", 25.0f, false},
        {"00:00:00:24", 25.0f, true},
        {"24:00:00:00", 24.0f, false},
        {"00:60:00:00", 24.0f, false},
        {"00:00:60:00", 24.0f, false},
        {"00:00:00:00", 29.97f, true},
        {"00:00:00:45", 59.94f, true},
        {"00:00:00:60", 59.94f, false},
        // Negative fields are out of range as well.
        {"-1:00:00:00", 24.0f, false},
        {"00:-1:00:00", 24.0f, false},
        {"00:00:-1:00", 24.0f, false},
        {"00:00:00:-1", 24.0f, false},
        {"-2147483648:00:00:00", 24.0f, false},
    };
    for (const Case& c : cases) {
        TimeCode code;
        EXPECT_EQ(code.parse(c.rate, c.text), c.accepted) << c.text << " at " << c.rate;
    }
    TimeCode code;
    ASSERT_TRUE(code.parse(24.0f, "01::03:04"));
    EXPECT_EQ(code.minutes, 0);
    EXPECT_FALSE(code.doubleRate) << "29.97 rounds to 30, not double rate";
}

TEST(TimeCode, ParseRejectsRatesItCannotCount)
{
    TimeCode code;
    EXPECT_FALSE(code.parse(0.0f, "00:00:00:00"));
    EXPECT_FALSE(code.parse(99.0f, "00:00:00:00"));
    // Odd rates above 30 cannot be split into frame pairs.
    for (int rate = 31; rate <= 97; rate += 2)
        EXPECT_FALSE(code.parse(float(rate), "00:00:00:00")) << rate;
    EXPECT_TRUE(code.parse(29.97f, "00:00:00:00"));
    EXPECT_FALSE(code.doubleRate);
    EXPECT_TRUE(code.parse(98.0f, "00:00:00:00"));
    EXPECT_TRUE(code.doubleRate);
    // A camera's fastest rates count frame pairs too: its recorded time code holds.
    for (float const rate : {100.0f, 119.88f, 120.0f}) {
        ASSERT_TRUE(code.parse(rate, "10:00:00.00")) << rate;
        EXPECT_TRUE(code.doubleRate);
        EXPECT_EQ(code.getFrameNum(rate), 10 * 3600 * TimeCode::roundedRate(rate)) << rate;
        // Ten frames on are five pairs, and the field stays 0, which toString writes with dots.
        code.setFromFrameNum(rate, code.getFrameNum(rate) + 10);
        EXPECT_EQ(code.toString(), QStringLiteral("10.00.00.05")) << rate;
    }
    // 121 is odd; 122 and 240 are even but lie above 120, the highest rate accepted here.
    for (float const rate : {121.0f, 122.0f, 240.0f})
        EXPECT_FALSE(code.parse(rate, "00:00:00:00")) << rate;
}

TEST(TimeCode, DoubleRateCountsFramePairsAndField)
{
    // One hour at 60 frames a second is 216000. A "." before the frames is field 0, the pair's
    // first frame; a ":" is field 1, one frame later. On output field 0 turns the other separators
    // into dots too.
    const TimeCode first("01:00:00.00", 59.94f);
    EXPECT_EQ(first.field, 0);
    EXPECT_EQ(first.getFrameNum(59.94f), 216000);
    const TimeCode second("01:00:00:00", 59.94f);
    EXPECT_EQ(second.field, 1);
    EXPECT_EQ(second.getFrameNum(59.94f), 216001);

    TimeCode code;
    code.setFromFrameNum(59.94f, 216000);
    EXPECT_EQ(code.toString().toStdString(), "01.00.00.00");
    code.setFromFrameNum(59.94f, 216001);
    EXPECT_EQ(code.toString().toStdString(), "01:00:00:00");

    // The last argument swaps the mark that is written, not the field that is read.
    const TimeCode swapped("01:00:00:00", 59.94f, 0, true);
    EXPECT_EQ(swapped.field, 1);
    EXPECT_EQ(swapped.toString().toStdString(), "01.00.00.00");
}

TEST(TimeCode, SettingFromFrameNumbers)
{
    TimeCode code;
    code.setFromFrameNum(0.0f, 48);
    EXPECT_EQ(code.toString().toStdString(), "00:00:02:00");
    // The day wraps at its top, not below zero: -1 stays in the frames field.
    code.setFromFrameNum(24.0f, -1);
    EXPECT_EQ(code.frames, -1);
    EXPECT_EQ(code.toString().toStdString(), "00:00:00:-1");
    code.setFromFrameNum(24.0f, 24 * 86400 + 5);
    EXPECT_EQ(code.toString().toStdString(), "00:00:00:05") << "wraps at 24 hours";
    code.setFromFrameNum(25.0f, 25 * 3723 + 4);
    EXPECT_EQ(code.toString().toStdString(), "01:02:03:04");
    // Every count of a day goes there and back at each common rate.
    for (const float rate : {24.0f, 25.0f, 29.97f, 59.94f}) {
        // 7919 is an odd prime, so the counts visited fall on varying frames, and at 59.94 on the
        // two fields in turn.
        for (int n = 0; n < TimeCode::roundedRate(rate) * 86400; n += 7919) {
            code.setFromFrameNum(rate, n);
            EXPECT_EQ(TimeCode(code.toString(), rate).getFrameNum(rate), n) << rate << " " << n;
        }
    }
}

TEST(TimeCode, DropFrameLabelsSkipTwoLabelsAMinuteExceptEveryTenth)
{
    const auto frame = [](char const* text, float rate) {
        TimeCode code;
        EXPECT_TRUE(code.parse(rate, QString::fromLatin1(text))) << text;
        return code.getDropFrameNum(rate);
    };
    // Ten minutes at 29.97 hold 17982 frames, not 18000.
    EXPECT_EQ(frame("01:10:00;02", 29.97f) - frame("01:00:00;00", 29.97f), 17984);
    // Labels ;00 and ;01 do not exist in minute 1, so 60 * 30 + 2 - 2 = 1800 follows 1799
    // directly. Within ten minutes nine have dropped two labels: 18000 - 18 = 17982.
    EXPECT_EQ(frame("00:01:00;02", 29.97f), 1800);
    EXPECT_EQ(frame("00:00:59;29", 29.97f), 1799);
    EXPECT_EQ(frame("00:10:00;00", 29.97f), 17982);
    // A day at 29.97 is 2589408 frames.
    EXPECT_EQ(frame("23:59:59;29", 29.97f) + 1, 2589408);
    // At 59.94 the fields count frame pairs: two pairs a minute go.
    EXPECT_EQ(frame("00:01:00;02", 59.94f), frame("00:01:00;02", 60.0f) - 4);
    // Whole rates never drop.
    EXPECT_EQ(frame("01:10:00;02", 30.0f), frame("01:10:00:02", 30.0f));
    EXPECT_EQ(frame("00:01:00:02", 25.0f), 1502);
    EXPECT_TRUE(TimeCode::isDropFrameRate(30000.0f / 1001.0f));
    EXPECT_TRUE(TimeCode::isDropFrameRate(59.94f));
    EXPECT_FALSE(TimeCode::isDropFrameRate(30.0f));
    EXPECT_FALSE(TimeCode::isDropFrameRate(23.976f));
}

// Labels that count every frame of a 59.94 second (0 to 59): four labels a minute go, except every tenth.
TEST(TimeCode, FrameLabelsAbove30CountSingleFrames)
{
    const auto frame = [](char const* text, bool dropFrame) {
        TimeCode code;
        EXPECT_TRUE(code.parse(59.94f, QString::fromLatin1(text))) << text;
        return code.getFrameLabelNum(59.94f, dropFrame);
    };
    // Here 50 means frame 50, where getFrameNum would take it as pair 50. Minute 1 starts at label
    // 04: 3604 - 4 = 3600.
    EXPECT_EQ(frame("00:00:00;50", true), 50);
    EXPECT_EQ(frame("00:00:59;59", true), 3599);
    EXPECT_EQ(frame("00:01:00;04", true), 3600);
    // Ten minutes hold 35964 frames; a day 5178816.
    EXPECT_EQ(frame("00:10:00;00", true), 35964);
    EXPECT_EQ(frame("23:59:59;59", true) + 1, 5178816);
    EXPECT_EQ(frame("00:01:00:04", false), 3604);
    // A whole rate never drops.
    TimeCode code;
    ASSERT_TRUE(code.parse(60.0f, QStringLiteral("00:01:00;04")));
    EXPECT_EQ(code.getFrameLabelNum(60.0f, true), 3604);
}

TEST(TimeCode, FileCompatibleText)
{
    // Colons become semicolons and dots stay, so the field can still be told from the text.
    EXPECT_EQ(TimeCode("01:02:03:04", 24.0f).toFileCompatibleString().toStdString(), "01;02;03;04");
    EXPECT_EQ(TimeCode("01:02:03.04", 59.94f).toFileCompatibleString().toStdString(), "01.02.03.04");
}

TEST(TimeCode, ChannelMasks)
{
    // ChannelIndexByMask gives the place of the lowest set bit, counted from 1, and 0 for an empty
    // mask; bit 31 gives 32, while bit 40 is out of its reach. CountChannelsByMask counts the set
    // bits among the lowest ones: 0b1011 has 2 in its low two bits and 3 in its low four.
    EXPECT_EQ(TIMELINE::ChannelIndexByMask(0b1100), 3u);
    EXPECT_EQ(TIMELINE::ChannelIndexByMask(0), 0u);
    EXPECT_EQ(TIMELINE::ChannelIndexByMask(uint64_t(1) << 40), 0u);
    EXPECT_EQ(TIMELINE::ChannelIndexByMask(1), 1u);
    EXPECT_EQ(TIMELINE::ChannelIndexByMask(uint64_t(1) << 31), 32u);
    EXPECT_EQ(TIMELINE::CountChannelsByMask(0b1011, 2), 2u);
    EXPECT_EQ(TIMELINE::CountChannelsByMask(0b1011, 4), 3u);
    EXPECT_EQ(TIMELINE::CountChannelsByMask(~uint64_t(0), 0), 0u);
    // The full width is an edge of its own, as shifting a 64-bit value by 64 is undefined in C++.
    EXPECT_EQ(TIMELINE::CountChannelsByMask(~uint64_t(0), 64), 64u);
}

// An edit list's labels in frame pairs: a "." before the frames is the pair's second frame, no mark the
// first; the mark says nothing of dropping there, while in single-frame lists "." marks drop-frame as ";"
// does.
TEST(TimeCode, ListLabelsReadTheFieldMarkApartFromDropFrame)
{
    struct Case
    {
        char const* label;
        float rate;
        int32_t frame;
    };
    const Case frames[] = {{"01:00:00:10", 59.94f, 216020},
                           {"01:00:00.10", 59.94f, 216021},
                           {"01:00:00:10", 50.0f, 180020},
                           {"01:00:00.10", 50.0f, 180021},
                           {"01:00:00.10", 25.0f, 90010}};
    for (Case const& c : frames) {
        SCOPED_TRACE(c.label);
        TimeCode code;
        // A "." is the second frame here, the reverse of what parse makes of it at double rates.
        // 10 pairs are 20 frames, so 216000 + 20 + 1 = 216021; at 25 the mark is a mere separator.
        ASSERT_TRUE(code.parseListLabel(c.rate, QString::fromLatin1(c.label)));
        EXPECT_EQ(code.getFrameNum(c.rate), c.frame);
    }

    struct Drop
    {
        char const* label;
        bool framePairs;
        bool listDefault;
        bool drops;
    };
    // A ";" means drop-frame, ":" alone means none whatever the default, and a label without marks
    // takes listDefault. With frame pairs a "." does not count, so "01;00;00.10" drops because of
    // its semicolons.
    const Drop drops[] = {{"01:00:00;10", true, false, true},  {"01:00:00:10", true, true, false},
                          {"01:00:00.10", true, true, false},  {"01;00;00.10", true, false, true},
                          {"01:00:00.10", false, false, true}, {"010000", true, true, true},
                          {"010000", false, false, false}};
    for (Drop const& d : drops) {
        SCOPED_TRACE(std::string(d.label) + (d.framePairs ? " pairs" : " single"));
        EXPECT_EQ(TimeCode::listLabelDropsFrames(QString::fromLatin1(d.label), d.framePairs, d.listDefault),
                  d.drops);
    }
}
