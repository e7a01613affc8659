/*
 * Drives a connection from creation to connected or failed, and checks how gets, sets, defaults,
 * lists and statuses behave on it. A test builds a CameraHost, feeds it camera packets and then
 * looks at the packets sent, the records reported or the connection's own fields. Tests of the
 * handshake start with a bare host and call init and answerRequired themselves; tests of a running
 * connection pass true and begin with sent empty. What the library does in answer has happened
 * when a call returns, so nothing waits. Gets and sets return 0 when accepted.
 */
#include "CameraHost.h"
#include "camera/protocol/mvn_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The row of ISO in the parameter table; the last test checks it against the library's lookup by
// name.
constexpr uint32_t ISO = 11;

TEST(MvnConnection, CreationAsksForTheThreeVersionsAtOnce)
{
    // Nothing is fed: the requests and the state were recorded during the constructor.
    CameraHost host;
    ASSERT_EQ(host.sent.size(), 3u);
    EXPECT_EQ(host.sent[0].name, "CAMINFO");
    EXPECT_EQ(host.sent[1].name, "MVNVER");
    EXPECT_EQ(host.sent[2].name, "MVNPSVER");
    for (const SentPacket& p : host.sent)
        EXPECT_EQ(p.type, "G");
    ASSERT_EQ(host.states.size(), 1u);
    EXPECT_EQ(host.states[0].state, MVN_STATE_INIT);
}

TEST(MvnConnection, VersionsDecideTheState)
{
    // Protocol 3 and major version 7 end in an error. A higher minor version, 6.52, still connects
    // but sets newer, and the older 5.0 connects without it.
    struct Case
    {
        int protocol;
        unsigned major, minor;
        int state;
        int newer;
    } cases[] = {
        {3, 6, 50, MVN_STATE_ERROR_MVN_VERSION_MISMATCH, 0},
        {2, 7, 0, MVN_STATE_ERROR_MVN_PARAMETER_SET_VERSION_MISMATCH, 0},
        {2, 6, 52, MVN_STATE_CONNECTED, 1},
        {2, 5, 0, MVN_STATE_CONNECTED, 0},
    };
    for (const Case& c : cases) {
        CameraHost host;
        host.init(c.major, c.minor, c.protocol);
        host.answerRequired();
        EXPECT_EQ(host.connection->state, c.state) << c.major << "." << c.minor;
        EXPECT_EQ(host.states.back().parameter_set_newer, c.newer);
    }
}

TEST(MvnConnection, InitRepliesMayComeInAnyOrder)
{
    // Three orders are enough for each reply to come last once.
    std::vector<std::string> replies[] = {
        {"CAMINFO", "MVNVER", "MVNPSVER"}, {"MVNPSVER", "CAMINFO", "MVNVER"}, {"MVNVER", "MVNPSVER", "CAMINFO"}};
    for (const auto& order : replies) {
        CameraHost host;
        // The state is checked before each reply, so it must stay at init until the third has
        // arrived.
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(host.connection->state, MVN_STATE_INIT);
            if (order[i] == "CAMINFO")
                host.report("C", "CAMINFO", {"PIN", "Cam", "K7", "0", "1", "1"});
            else if (order[i] == "MVNVER")
                host.report("C", "MVNVER", {"2"});
            else
                host.report("C", "MVNPSVER", {std::to_string(6 * 65536 + 50)});
        }
        EXPECT_EQ(host.connection->state, MVN_STATE_GET_REQUIRED_PARAMS);
    }
}

TEST(MvnConnection, ClientIdGoesOutFrom650)
{
    for (unsigned minor : {49u, 50u}) {
        CameraHost host;
        // Drops the three requests of creation, so sent[0] is the first packet that the version
        // replies bring about.
        host.sent.clear();
        host.init(6, minor);
        ASSERT_FALSE(host.sent.empty());
        // One comparison covers both versions: at 6.49 MVNID must not come first, at 6.50 it must
        // come before the parameter requests.
        EXPECT_EQ(host.sent[0].name == "MVNID", minor == 50) << minor;
        if (minor == 50) {
            ASSERT_EQ(host.sent[0].tokens.size(), 5u);
            EXPECT_EQ(host.sent[0].tokens[0].size(), 24u);
            EXPECT_EQ(host.sent[0].tokens[1], "Pellix");
            EXPECT_EQ(host.sent[0].tokens[4], "6.51.0");
        }
    }
}

TEST(MvnConnection, ConnectsWhenTheRequiredParametersArrived)
{
    CameraHost host;
    host.sent.clear();
    host.init(6, 50);
    EXPECT_EQ(host.connection->state, MVN_STATE_GET_REQUIRED_PARAMS);
    EXPECT_EQ(host.count("G", "RECSTABA"), 1u);
    EXPECT_EQ(host.count("G", "VIDEOSRC"), 0u) << "not offered at 6.50";
    EXPECT_EQ(host.count("H", "PWILIST"), 1u);
    // Called directly and not through connect, which would clear sent and hide the NOTIFY request
    // that follows the last answer.
    host.answerRequired();
    EXPECT_EQ(host.connection->state, MVN_STATE_CONNECTED);
    EXPECT_EQ(host.count("G", "NOTIFY"), 1u);
    EXPECT_EQ(host.sent.back().name, "NOTIFY");
}

TEST(MvnConnection, AFailingSendEndsInCommunicationError)
{
    CameraHost host(true);
    size_t const before = host.states.size();
    // From here on send still records the packet but returns a failure.
    host.sendResult = -1;
    // The call returns 0 although sending fails; the failure shows in the state.
    EXPECT_EQ(mvn_set_int(host.connection, ISO, 800), 0);
    EXPECT_EQ(host.connection->state, MVN_STATE_COMMUNICATION_ERROR);
    // A further call also returns 0 and reports no second state change.
    EXPECT_EQ(mvn_get(host.connection, 12), 0);
    ASSERT_EQ(host.states.size(), before + 1);
    EXPECT_EQ(host.states.back().state, MVN_STATE_COMMUNICATION_ERROR);
}

TEST(MvnConnection, PacketsFillTheBufferExactly)
{
    CameraHost host(true);
    const uint32_t clipName = mvn_get_id(nullptr, "CLIP_NAME");
    // "#$API:S:" + token + ":" + text + ":" + "*XX\n" + NUL must fit in 8220 bytes.
    std::string const head = "#$API:S:" + std::string("CLINAM") + ":";
    // The 1 is the closing ":", the 5 is "*XX" with newline and NUL. The head has 15 characters,
    // so room is 8199 and the packet 15 + 8199 + 1 + 4 = 8219, one less than the buffer because of
    // the NUL.
    size_t const room = 8220 - head.size() - 1 - 5;
    EXPECT_EQ(mvn_set_str(host.connection, clipName, std::string(room, 'a').c_str()), 0);
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].raw.size(), 8219u);
    // One character more is refused with 11, and nothing is sent.
    EXPECT_EQ(mvn_set_str(host.connection, clipName, std::string(room + 1, 'a').c_str()), 11);
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST(MvnGetSet, CacheAnswersInsideTheCallAndPendingGetsWait)
{
    CameraHost host(true);
    EXPECT_EQ(mvn_get(host.connection, ISO), 0);
    // A second get while the first is pending sends nothing; one report answers both.
    EXPECT_EQ(mvn_get(host.connection, ISO), 0);
    EXPECT_EQ(host.count("G", "ISO"), 1u);
    EXPECT_EQ(mvn_is_get_pending(host.connection, ISO), 1);
    host.report("C", "ISO", {"800"});
    ASSERT_EQ(host.ints.size(), 1u);
    EXPECT_EQ(host.ints[0].cur_val, 800);
    EXPECT_EQ(mvn_is_get_pending(host.connection, ISO), 0);
    // The value is valid now, so the callback runs inside the call and no packet goes out.
    EXPECT_EQ(mvn_get(host.connection, ISO), 0);
    EXPECT_EQ(host.ints.size(), 2u) << "answered from the cache before returning";
    EXPECT_EQ(host.count("G", "ISO"), 1u);

    // Setting makes the cached value invalid, so the get after it has to ask the camera again, and
    // its packet follows that of the set.
    EXPECT_EQ(mvn_set_int(host.connection, ISO, 1600), 0);
    EXPECT_EQ(mvn_get(host.connection, ISO), 0);
    ASSERT_GE(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[host.sent.size() - 2].type, "S");
    EXPECT_EQ(host.sent[host.sent.size() - 2].tokens, std::vector<std::string>{"1600"});
    EXPECT_EQ(host.sent.back().type, "G");
}

TEST(MvnGetSet, RelativeStepsWaitForTheValueAndSaturate)
{
    CameraHost host(true);
    // Without a value to start from, steps are summed in rel_delta and one get is sent; 3 and -3
    // leave 0.
    EXPECT_EQ(mvn_set_int_relative(host.connection, ISO, 3), 0);
    EXPECT_EQ(mvn_set_int_relative(host.connection, ISO, -3), 0);
    EXPECT_EQ(host.count("G", "ISO"), 1u);
    EXPECT_EQ(host.count("S", "ISO"), 0u);
    EXPECT_EQ(host.connection->param[ISO].rel_delta, 0);

    // The waiting sum is 0, so this value causes no set; the one counted below comes from the next
    // step.
    host.report("C", "ISO", {"2147483640"});
    // 2147483640 + 100 would overflow, so the library sends the largest int.
    EXPECT_EQ(mvn_set_int_relative(host.connection, ISO, 100), 0);
    ASSERT_EQ(host.count("S", "ISO"), 1u);
    EXPECT_EQ(host.sent.back().tokens, std::vector<std::string>{"2147483647"});
}

TEST(MvnGetSet, RelativeSetRereadsUntilTheCameraConfirms)
{
    CameraHost host(true);
    host.report("C", "ISO", {"10"});
    mvn_set_int_relative(host.connection, ISO, 2);
    EXPECT_EQ(host.sent.back().tokens, std::vector<std::string>{"12"});
    host.sent.clear();
    // 12 was set, so 11 counts as not yet there: the library asks again, and one of the 25 rereads
    // is used up.
    host.report("C", "ISO", {"11"});
    EXPECT_EQ(host.count("G", "ISO"), 1u);
    EXPECT_EQ(host.connection->param[ISO].rel_retries, 24);
    mvn_set_int_relative(host.connection, ISO, 1); // waits: value not valid
    // 12 confirms the set, and the waiting step goes on top of it: 12 + 1 = 13.
    host.report("C", "ISO", {"12"});
    EXPECT_EQ(host.sent.back().type, "S");
    EXPECT_EQ(host.sent.back().tokens, std::vector<std::string>{"13"});
}

TEST(MvnGetSet, RelativeSetGivesUpAfterTwentyFiveRereads)
{
    CameraHost host(true);
    host.report("C", "ISO", {"10"});
    mvn_set_int_relative(host.connection, ISO, 2);
    host.sent.clear();
    // The camera never reaches 12: each report is reread, twenty-five times, and then taken as it is.
    for (int i = 0; i < 27; ++i)
        host.report("C", "ISO", {"11"});
    // Of the 27 reports the first 25 are each asked for again, the 26th is accepted and the 27th
    // is an ordinary report.
    EXPECT_EQ(host.count("G", "ISO"), 25u);
    EXPECT_EQ(host.count("S", "ISO"), 0u);
    EXPECT_EQ(host.connection->param[ISO].rel_retries, 0);

    // A step that arrives while rereading: the camera's value is the new base, read once more, and the
    // step goes on top of it.
    mvn_set_int_relative(host.connection, ISO, 2);
    // The accepted 11 is the base here, not the 12 that never came.
    EXPECT_EQ(host.sent.back().tokens, std::vector<std::string>{"13"});
    host.sent.clear();
    host.report("C", "ISO", {"11"}); // not 13: reread
    mvn_set_int_relative(host.connection, ISO, 5); // waits, and ends the rereads of the earlier step
    host.report("C", "ISO", {"11"}); // 11 is the base, asked once more
    // With 11 expected, the next 11 counts as confirmed, and the waiting step is sent as 11 + 5 =
    // 16.
    EXPECT_EQ(host.connection->param[ISO].rel_expected, 11);
    EXPECT_EQ(host.count("S", "ISO"), 0u);
    host.report("C", "ISO", {"11"});
    ASSERT_EQ(host.count("S", "ISO"), 1u);
    EXPECT_EQ(host.sent.back().tokens, std::vector<std::string>{"16"});
}

TEST(MvnGetSet, DefaultsNeed650)
{
    for (unsigned minor : {49u, 50u}) {
        CameraHost host(true, 6, minor);
        // At 6.49 the call is refused with 5 and no J packet is sent.
        EXPECT_EQ(mvn_get_default(host.connection, ISO), minor == 49 ? 5 : 0);
        EXPECT_EQ(host.count("J", "ISO"), minor == 49 ? 0u : 1u);
    }
    CameraHost host(true);
    // The first token says whether the default is valid, the second is its value.
    host.report("E", "ISO", {"1", "25"});
    EXPECT_EQ(host.connection->param[ISO].default_value, 25);
    ASSERT_EQ(host.defaults.size(), 1u);
    EXPECT_EQ(host.defaults[0].valid, 1);
    // An invalid default is stored as 0 and not as the 25 that came with it.
    host.report("E", "ISO", {"0", "25"});
    EXPECT_EQ(host.connection->param[ISO].default_value, 0);
    EXPECT_EQ(host.defaults.back().valid, 0);
}

TEST(MvnGetSet, PeriodicReportsSwitchOnAndOff)
{
    CameraHost host(true);
    EXPECT_EQ(mvn_get_periodic_is_supported(host.connection), 1);
    // Parameter 0 is the histogram, which goes out under the token DSHIST.
    EXPECT_EQ(mvn_get_periodic_on(host.connection, 0), 0);
    EXPECT_EQ(mvn_get_periodic_off(host.connection, 0), 0);
    // ISO has no periodic reports and gives 4, a null connection gives 1. Neither sends, so the
    // two packets below are those of parameter 0.
    EXPECT_EQ(mvn_get_periodic_on(host.connection, ISO), 4);
    EXPECT_EQ(mvn_get_periodic_on(nullptr, 0), 1);
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].type, "I");
    EXPECT_EQ(host.sent[0].name, "DSHIST");
    EXPECT_EQ(host.sent[0].tokens, std::vector<std::string>{"1"});
    EXPECT_EQ(host.sent[1].tokens, std::vector<std::string>{"0"});
}

TEST(MvnGetSet, WrongKindsOfSetAreRefused)
{
    CameraHost host(true);
    const uint32_t clipName = mvn_get_id(nullptr, "CLIP_NAME");
    // The clip name holds text, so a numeric set is refused with 7.
    EXPECT_EQ(mvn_set_uint(host.connection, clipName, 4), 7);
    EXPECT_EQ(mvn_set_int(nullptr, ISO, 1), 1);
    // MVN_PARAM_COUNT is one past the last valid id.
    EXPECT_EQ(mvn_get(host.connection, MVN_PARAM_COUNT), 1);
    EXPECT_EQ(mvn_get_name(nullptr, MVN_PARAM_COUNT), nullptr);
    EXPECT_TRUE(host.sent.empty());
}

TEST(MvnDelivery, AValueMovesTheListsCurrentEntry)
{
    CameraHost host(true);
    host.report("D", "ISO", {"0|0|1|a|5|b|9|c|"});
    // The second field is the index of the current entry, after which values and texts alternate.
    // 5 is the value at index 1, so the field goes from 0 to 1.
    host.report("C", "ISO", {"5"});
    ASSERT_FALSE(host.lists.empty());
    EXPECT_EQ(host.lists.back().second, "0|1|1|a|5|b|9|c|");
    EXPECT_EQ(host.connection->param[ISO].flags & 0x300, 0x300);
    host.report("C", "ISO", {"6"});
    EXPECT_EQ(host.lists.back().second, "") << "a value not in the list leaves it invalid";
}

TEST(MvnDelivery, SharedNamesUpdateEveryRowOfTheirRun)
{
    CameraHost host(true);
    // The name belongs to two neighbouring rows; the lookup gives the first.
    const uint32_t quarn = mvn_get_id(nullptr, "Quarn");
    host.report("C", "Quarn", {"7"});
    EXPECT_EQ(host.connection->param[quarn].value.number, 7);
    EXPECT_EQ(host.connection->param[quarn + 1].value.number, 7);

    // Entry n decides about input n: the values are 0, 1, 2 and 2, so bit 0x2 is set for entries 2
    // and 3 and clear for entry 1.
    host.report("D", "PWILIST", {"0|0|0|a|1|b|2|c|2|d|"});
    const uint32_t percent3 = mvn_get_id(nullptr, "POWER_IN_PERCENT_3");
    EXPECT_EQ(mvn_get_is_supported(host.connection, percent3, nullptr), 1);
    EXPECT_EQ(mvn_get_is_supported(host.connection, percent3 - 1, nullptr), 1);
    EXPECT_EQ(mvn_get_is_supported(host.connection, percent3 - 2, nullptr), 0) << "entry 1 lacks bit 0x2";
    // The first token picks the row within the run, the second is its value. Just
    // POWER_IN_PERCENT_3 may change; the loop looks at ten rows around it.
    host.report("C", "PWIBTLVL", {"3", "87"});
    for (uint32_t id = percent3 - 3; id <= percent3 + 6; ++id)
        EXPECT_EQ(host.connection->param[id].value.number, id == percent3 ? 87 : 0) << id;
}

TEST(MvnDelivery, StatusMasksFollowThePlaybackMode)
{
    CameraHost host(true);
    const uint32_t play = mvn_get_id(nullptr, "PLAYBACK_PLAY");
    // The masks differ in bit 0x100, which PLAYBACK_PLAY lacks; this is why it is disabled in live
    // mode, while ISO is enabled in both.
    ASSERT_EQ(mvn_param_def[ISO].status_mask, 0x1feu);
    ASSERT_EQ(mvn_param_def[play].status_mask, 0xfeu);
    for (const char* playing : {"0", "1"}) {
        host.report("C", "PLASTA", {playing});
        // The mode change may itself report statuses, so they are cleared between it and the two
        // requests.
        host.statuses.clear();
        mvn_get_status(host.connection, ISO);
        mvn_get_status(host.connection, play);
        ASSERT_EQ(host.statuses.size(), 2u);
        EXPECT_EQ(host.statuses[0].enabled, 1) << playing;
        EXPECT_EQ(host.statuses[1].enabled, playing[0] == '1' ? 1 : 0) << playing;
    }
}

TEST(MvnDelivery, AMissingHardwareCapabilityDisablesItsParameter)
{
    CameraHost host(true);
    const uint32_t codec = mvn_get_id(nullptr, "RECORD_VIDEO_CODEC");
    EXPECT_EQ(mvn_get_is_supported(host.connection, codec, nullptr), 1);
    host.statuses.clear();
    host.report("C", "HWCAP", {"FFFBFFFF", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"}); // bit 18 clear
    EXPECT_EQ(mvn_get_is_supported(host.connection, codec, nullptr), 0);
    // Without this flag the loop would pass even if no status for the codec came.
    bool reported = false;
    for (const mvn_cur_status_cb_data_t& s : host.statuses)
        if (s.id == codec) {
            reported = true;
            EXPECT_EQ(s.supported, 0);
            EXPECT_EQ(s.enabled, 0);
        }
    EXPECT_TRUE(reported);
}

TEST(MvnDelivery, OldCamerasGetVersionTwoTexts)
{
    CameraHost host(true, 5, 0);
    // The camera's ~ becomes a named mark in the entry's text, while the entry's value 24 stays.
    host.report("D", "ISO", {"0|0|24|24~|"});
    ASSERT_FALSE(host.lists.empty());
    EXPECT_EQ(host.lists.back().second, "0|0|24|24&zarnfps;|");
    const uint32_t clipName = mvn_get_id(nullptr, "CLIP_NAME");
    // One character grows to nine, so 300 become 2700, and the store for the text must allow for
    // that.
    host.report("C", "CLINAM", {std::string(300, '~')});
    EXPECT_EQ(std::string(host.connection->param[clipName].value.text).size(), 300u * 9);
}

TEST(MvnDelivery, PingIsAnsweredWithItsOwnId)
{
    CameraHost host(true);
    // The part of the client id from offset 16 is what a ping must carry to be answered.
    std::string const id = host.connection->client_id + 16;
    // A get from the camera and a ping with another id must stay unanswered.
    host.report("G", "ISO", {"1"});
    host.report("S", "MVNPING", {"other"});
    EXPECT_TRUE(host.sent.empty());
    host.report("S", "MVNPING", {id});
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].tokens, std::vector<std::string>{id});
}

TEST(MvnTable, NamesAndSupport)
{
    EXPECT_EQ(mvn_get_id(nullptr, "ISO"), ISO);
    EXPECT_EQ(mvn_get_id(nullptr, "MVN_PARAM_ISO"), ISO);
    // Names are matched with their case, and an unknown, empty or null name gives MVN_PARAM_COUNT,
    // which is no valid id.
    EXPECT_EQ(mvn_get_id(nullptr, "iso"), MVN_PARAM_COUNT);
    EXPECT_EQ(mvn_get_id(nullptr, "MVN_PARAM_"), MVN_PARAM_COUNT);
    EXPECT_EQ(mvn_get_id(nullptr, nullptr), MVN_PARAM_COUNT);
    // The table is indexed by id, so each row must stand at the place its id names; a row added in
    // the wrong spot fails here.
    for (uint32_t id = 0; id < MVN_PARAM_COUNT; ++id)
        ASSERT_EQ(mvn_param_def[id].id, int32_t(id));
    EXPECT_STREQ(mvn_param_def[1036].name, "MVN_PARAM_DROPPED_FRAMES");
    EXPECT_EQ(_mvn_get_id_from_cur_msg("Quarn", 5)->id, 36);
    EXPECT_EQ(_mvn_get_id_from_cur_msg("PWIBTLVL", 8)->id, 839);
    // The length counts: a longer token that begins with a known one must not match it.
    EXPECT_EQ(_mvn_get_id_from_cur_msg("PWIBTLVLX", 9), nullptr);

    const uint32_t videoSource = mvn_get_id(nullptr, "VIDEO_SOURCE");
    struct Case
    {
        // VIDEO_SOURCE is offered at 6.20 and 6.49, but neither at 5.5 nor at 6.50, so support can
        // end as well as begin with a version.
        unsigned major, minor;
        int histogram, videoSource, testPatternList;
    } cases[] = {{0, 0, 0, 0, 1}, {5, 5, 1, 0, 0}, {6, 20, 1, 1, 1}, {6, 49, 1, 1, 1}, {6, 50, 1, 0, 1}};
    for (const Case& c : cases) {
        CameraHost host;
        // Set directly, since these checks depend on the version and need no handshake.
        host.connection->version_major = uint16_t(c.major);
        host.connection->version_minor = uint16_t(c.minor);
        mvn_param_info_t info;
        EXPECT_EQ(mvn_get_is_supported(host.connection, 0, nullptr), c.histogram) << c.major << "." << c.minor;
        EXPECT_EQ(mvn_get_is_supported(host.connection, 22, nullptr), 1);
        EXPECT_EQ(mvn_get_is_supported(host.connection, videoSource, nullptr), c.videoSource);
        // The row for version 0.0 skips the list check, so its last number is not used.
        if (c.major) {
            mvn_get_is_supported(host.connection, 152, &info);
            EXPECT_EQ(info.has_list, c.testPatternList);
        }
    }
}

} // namespace
