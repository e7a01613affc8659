/*
 * Feeds camera reports to a CameraHost and checks what the library hands to its callbacks:
 * histograms, clip lists, frame tags, and the support and status changes that follow from
 * capabilities, colour science or playback mode. The helpers build report texts, using the
 * library's own Base64 encoder for histogram data. Hosts created with the fourth argument true
 * also take histograms, clip lists and tags. Statuses gathered while connecting stay in the host,
 * so tests of status reports clear them first.
 */
#include "CameraHost.h"
#include "camera/protocol/decorated_string.h"
#include "camera/protocol/mvn_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

std::string base64(const std::vector<unsigned char>& bytes)
{
    // Four characters for every three bytes begun, plus the NUL: 64 bytes need 4 * 22 + 1 = 89.
    // The NUL is cut off again below.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    if (!base64_encode(bytes.data(), bytes.size(), out.data(), out.size()))
        return {};
    out.resize(strlen(out.c_str()));
    return out;
}

std::string hex2(int v)
{
    // Two digits and the NUL; the mask keeps larger values to two digits.
    char b[3];
    snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// A histogram report: header, then offset, count and Base64 nibbles for each of four channels.
std::string histogram(int offset, int count, const std::vector<unsigned char>& nibbles)
{
    // histogram(0, 2, {0x12}) gives 0102, 00, 02 and Eg==. The other three channels have offset 0
    // and count 0, so no Base64 follows theirs.
    std::string text = "0102" + hex2(offset) + hex2(count) + base64(nibbles);
    for (int i = 0; i < 3; ++i)
        text += "0000";
    return text;
}

TEST(MvnCameraReport, HistogramChannelsComeFromTheirNibbles)
{
    CameraHost host(true, 6, 50, true);
    // 64 bytes hold 128 nibbles, the high one first, and nibble i is i % 16: byte 0 is 0x01, byte
    // 7 is 0xEF and byte 8 is 0x01 again.
    std::vector<unsigned char> bytes(64);
    for (int k = 0; k < 64; ++k)
        bytes[size_t(k)] = static_cast<unsigned char>(((2 * k) % 16) << 4 | ((2 * k + 1) % 16));
    host.report("C", "DSHIST", {histogram(0, 128, bytes)});
    ASSERT_EQ(host.histograms.size(), 1u);
    const mvn_cur_hist_cb_data_t& h = host.histograms.back();
    EXPECT_EQ(h.header_a, 1);
    EXPECT_EQ(h.header_b, 2);
    EXPECT_EQ(h.channel[0][0], 0) << "the element at the offset stays 0";
    for (int i = 1; i < 128; ++i)
        ASSERT_EQ(h.channel[0][i], i % 16) << i;
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ(std::count(h.channel[ch], h.channel[ch] + 128, 0), 128);
    EXPECT_EQ(host.trackNames.back(), "-") << "the track values were asked for";
    EXPECT_EQ(host.count("G", mvn_param_def[MVN_PARAM_HDR_MONITOR_TRACK].get_token), 1u);

    // A text shorter than its counts announce, or a non-hexadecimal digit, is dropped.
    for (std::string bad : {histogram(0, 128, bytes).substr(0, 40), std::string("01G2"), std::string("01")}) {
        // The first text keeps 32 Base64 characters, which is 24 bytes and so 48 of the 128
        // announced nibbles; the second has G as a digit; the third ends inside the header.
        host.report("C", "DSHIST", {bad});
        EXPECT_EQ(host.histograms.size(), 1u) << bad;
    }
    host.report("C", "DSHIST", {});
    EXPECT_EQ(host.histograms.size(), 1u);

    // The HDR mode is computed from the recording mode while live.
    host.report("C", mvn_param_def[MVN_PARAM_RECORD_HDR_MODE].current_token, {"1"});
    host.report("C", mvn_param_def[MVN_PARAM_PLAYBACK_NUM_HDR_TRACKS].current_token, {"1"});
    host.report("C", mvn_param_def[MVN_PARAM_HDR_MONITOR_TRACK].current_token, {"1"});
    // One byte holds both nibbles, 1 and 2. The element at the offset ignores its nibble, so the 2
    // at index 1 is the value to check.
    host.report("C", "DSHIST", {histogram(0, 2, {0x12})});
    ASSERT_EQ(host.histograms.size(), 2u);
    EXPECT_EQ(host.trackNames.back(), "X-Track/X");
    EXPECT_EQ(host.histograms.back().channel[0][1], 2);
}

TEST(MvnCameraReport, HistogramIsIgnoredWithoutItsCallbackOrConnection)
{
    CameraHost plain(true);
    plain.report("C", "DSHIST", {histogram(0, 2, {0x12})});
    EXPECT_TRUE(plain.histograms.empty());
    // This host has the callback but never gets the version replies.
    CameraHost early(false, 6, 50, true);
    early.report("C", "DSHIST", {histogram(0, 2, {0x12})});
    EXPECT_TRUE(early.histograms.empty());
}

TEST(MvnCameraReport, OlderCamerasCapabilitiesAreMappedOntoTheCurrentLayout)
{
    struct CapCase
    {
        // The connection's minor version picks the mapping; the flags are the bits expected after
        // it.
        unsigned minor;
        bool b55, b56, b74;
    };
    // Word 1 holds bits 32 to 63: bit 46 set, 55 and 56 clear.
    for (const CapCase cc : {CapCase{25, true, true, true}, CapCase{50, false, false, false}}) {
        SCOPED_TRACE(cc.minor);
        CameraHost host(true, 6, cc.minor);
        host.report("C", "HWCAP", {"00000080", "00004000", "00000000", "00000000"});
        // Bit 46 is bit 14 of word 1, which 00004000 sets; 00000080 sets bit 7, one of the two
        // that bit 57 depends on.
        auto bit = [&](int k) { return ((host.connection->hw_capabilities[k / 32] >> (k % 32)) & 1) != 0; };
        EXPECT_TRUE(bit(46));
        EXPECT_EQ(bit(55), cc.b55);
        EXPECT_EQ(bit(56), cc.b56);
        EXPECT_EQ(bit(57), cc.b56) << "57 follows 56 and 7";
        EXPECT_EQ(bit(74), cc.b74);
    }
}

std::vector<std::string> clipTokens(int index)
{
    // The index must stay below 10 for the name to keep three digits after C: 2 gives A001_C002.
    // These nine tokens are enough for the library to accept the clip.
    return {std::to_string(index), "A001_C00" + std::to_string(index), "20261219", "120000", "240",
            "t", "u", "v", "w"};
}

TEST(MvnCameraReport, ClipListFetchesEachClipInTurn)
{
    CameraHost host(true, 6, 50, true);
    // The first record-state report (not recording) started the fetch with a count request.
    host.sent.clear();
    host.report("C", "MEDCLICO", {"3"});
    ASSERT_EQ(host.count("G", "MEDAGCII"), 1u);
    for (int i = 0; i < 3; ++i) {
        std::vector<SentPacket> asks;
        std::copy_if(host.sent.begin(), host.sent.end(), std::back_inserter(asks),
                     [](const SentPacket& p) { return p.name == "MEDAGCII"; });
        // One request more per answer: the next clip is asked for when the one before it has
        // arrived, and not earlier.
        ASSERT_EQ(asks.size(), size_t(i + 1));
        EXPECT_EQ(asks.back().tokens, std::vector<std::string>{std::to_string(i)});
        host.report("C", "MEDAGCII", clipTokens(i));
    }
    EXPECT_EQ(host.count("G", "MEDAGCII"), 3u);
    // One list when the count came and one when the last clip did; the clips between cause no
    // report.
    ASSERT_EQ(host.clipLists.size(), 2u);
    EXPECT_EQ(host.clipLists[0].status, 0);
    EXPECT_EQ(host.clipLists[1].status, 1);
    ASSERT_EQ(host.clipLists[1].clips.size(), 3u);
    EXPECT_STREQ(host.clipLists[1].clips[2].text_a, "A001_C002");
    EXPECT_EQ(host.clipLists[1].clips[2].number_b, 1) << "absent tokens take their defaults";
    EXPECT_EQ(host.clipLists[1].clips[2].number_e, 10);
}

TEST(MvnCameraReport, RecordingMidFetchInvalidatesThenResumes)
{
    CameraHost host(true, 6, 50, true);
    host.report("C", "MEDCLICO", {"3"});
    host.report("C", "MEDAGCII", clipTokens(0));
    // Clip 0 is held and clip 1 is asked for when recording starts.
    host.report("C", "RECSTABA", {"1"});
    ASSERT_FALSE(host.clipLists.empty());
    EXPECT_EQ(host.clipLists.back().status, 2);
    host.sent.clear();
    host.report("C", "RECSTABA", {"0"});
    EXPECT_EQ(host.count("G", "MEDCLICO"), 1u);
    host.report("C", "MEDCLICO", {"3"});
    ASSERT_EQ(host.count("G", "MEDAGCII"), 1u);
    EXPECT_EQ(host.sent.back().tokens, std::vector<std::string>{"1"}) << "the clip already held is kept";
    host.report("C", "MEDAGCII", clipTokens(1));
    host.report("C", "MEDAGCII", clipTokens(2));
    EXPECT_EQ(host.clipLists.back().status, 1);
    EXPECT_EQ(host.clipLists.back().clips.size(), 3u);
}

TEST(MvnCameraReport, BadClipReportsAreDropped)
{
    CameraHost host(true, 6, 50, true);
    host.sent.clear();
    host.report("C", "MEDCLICO", {"-4"});
    EXPECT_EQ(host.count("G", "MEDAGCII"), 0u) << "a negative count is no count";
    host.report("C", "MEDCLICO", {"1"});
    host.report("C", "MEDAGCII", {"0", "short"});
    // Two tokens are too few for a clip, and index 5 lies outside a list of one. Neither may fill
    // the place of clip 0, so the status stays 0.
    host.report("C", "MEDAGCII", clipTokens(5));
    EXPECT_EQ(host.clipLists.back().status, 0);
    std::vector<std::string> longText = clipTokens(0);
    longText[1] = std::string(300, 'x');
    host.report("C", "MEDAGCII", longText);
    ASSERT_EQ(host.clipLists.back().status, 1);
    EXPECT_EQ(strlen(host.clipLists.back().clips[0].text_a), 19u) << "texts are cut to their field";
}

TEST(MvnCameraReport, ColourScienceMarksTheParametersOfItsGeneration)
{
    CameraHost host(true);
    // Connecting answered 1, so starting with 0 makes both passes a real change, and each must
    // report a status for both parameters.
    for (const char* science : {"0", "1"}) {
        host.statuses.clear();
        host.report("C", "COLORSCI", {science});
        bool const one = science[0] == '1';
        EXPECT_EQ(mvn_get_is_supported(host.connection, MVN_PARAM_EXPOSURE_ADJUST, nullptr), one ? 1 : 0);
        EXPECT_EQ(mvn_get_is_supported(host.connection, MVN_PARAM_Quarn, nullptr), one ? 0 : 1);
        for (uint32_t id : {uint32_t(MVN_PARAM_EXPOSURE_ADJUST), uint32_t(MVN_PARAM_Quarn)})
            EXPECT_TRUE(std::any_of(host.statuses.begin(), host.statuses.end(),
                                    [&](const mvn_cur_status_cb_data_t& s) { return s.id == id; }));
    }
}

TEST(MvnCameraReport, ModeChangesReportTheStatusOfRowsTheyHold)
{
    CameraHost host(true);
    host.statuses.clear();
    host.report("C", "PLASTA", {"1"});
    // Reads statuses as they are at the call, so they must be cleared before the report that a
    // check is about.
    auto reported = [&](uint32_t id) {
        return std::any_of(host.statuses.begin(), host.statuses.end(),
                           [&](const mvn_cur_status_cb_data_t& s) { return s.id == id; });
    };
    EXPECT_TRUE(reported(MVN_PARAM_PLAYBACK_CLIP_LOAD)) << "its mask lacks live mode";
    // ISO is enabled in live mode and in playback, so the change does not touch it.
    EXPECT_FALSE(reported(MVN_PARAM_ISO));
    host.statuses.clear();
    host.report("C", "PLASTA", {"1"});
    EXPECT_FALSE(reported(MVN_PARAM_PLAYBACK_CLIP_LOAD)) << "an unchanged mode reports nothing";
}

TEST(MvnCameraReport, FrameTagsNeedThreeTokens)
{
    CameraHost host(true, 6, 50, true);
    // The number is the largest 64-bit value and must be read as unsigned, while the last token is
    // signed. The text is cut to 13 characters.
    host.report("C", "TAGGED", {"18446744073709551615", "a very long tag text", "-7"});
    host.report("C", "TAGGED", {"1", "two"});
    ASSERT_EQ(host.tags.size(), 1u);
    EXPECT_EQ(host.tags[0].tag_number, UINT64_MAX);
    EXPECT_STREQ(host.tags[0].tag_text, "a very long t");
    EXPECT_EQ(host.tags[0].tag_value, -7);
}

} // namespace
