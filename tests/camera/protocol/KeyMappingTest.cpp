/*
 * Plays the camera's side of user key mappings and of the audio meter, and checks what the client
 * is told and what is sent back. Key mappings depend on several lists: until all have arrived, a
 * request for a key is held back, and afterwards the lists are joined into one list of action
 * texts. The meter record likewise needs a set of parameter values, which MeterCamera fills in
 * beforehand so that a level report can produce a record at once.
 */
#include "CreatorFixture.h"

#include <algorithm>

namespace {

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class KeyCamera : public CreatorCamera
{
public:
    KeyCamera() : CreatorCamera(6, 50, true) {}
    // The action list pairs numbers with names. Preset, Look, Script and the entry named _ stand
    // for whole categories, filled from the other four lists; the items of _ appear without a
    // prefix, as Format and Info do. Leaving out the scripts keeps the set incomplete.
    void sendLists(bool withScripts = true)
    {
        report("D", "KEYMAPAC", {"0|0|1|Off|69|Preset|65|Look|15|_|146|Script|3|Record|"});
        report("D", "CAMPRELI", {"0|0|0|Day|1|Night|"});
        report("D", "CAMLOOLI", {"0|0|0|Warm|"});
        report("D", "DIALIS", {"0|0|4|Format|5|Info|"});
        if (withScripts)
            report("D", "CAMSCRLI", {"0|0|0|Go|"});
    }
};

TEST(MvnKeyMapping, AKeyAskedForEarlyWaitsForTheActionList)
{
    KeyCamera camera;
    EXPECT_EQ(mvn_key_mapping_get_mapping(camera.connection, 7), 0);
    // Asking for the same key again while it waits must not queue it a second time, which the
    // single USERKEY request further down confirms.
    EXPECT_EQ(mvn_key_mapping_get_mapping(camera.connection, 7), 0);
    for (const char* list : {"CAMPRELI", "CAMLOOLI", "KEYMAPAC", "DIALIS", "CAMSCRLI"})
        EXPECT_GE(camera.count("H", list), 1u) << list;
    EXPECT_EQ(camera.count("G", "USERKEY"), 0u);
    camera.sendLists(false);
    EXPECT_TRUE(camera.actionLists.empty()) << "the script list is still missing";
    camera.sendLists();
    ASSERT_FALSE(camera.actionLists.empty());
    const std::vector<std::string>& actions = camera.actionLists.back();
    for (const char* text : {"Off", "Record", "Preset: Day", "Preset: Night", "Look: Warm", "Script: Go", "Format", "Info"})
        EXPECT_TRUE(contains(actions, text)) << text;
    EXPECT_FALSE(contains(actions, "Preset")) << "category entries become prefixes";
    EXPECT_EQ(camera.count("G", "USERKEY"), 1u) << "the key was queued once";
    camera.sent.clear();
    // With the lists in place nothing has to wait, so the request for key 8 goes out directly.
    EXPECT_EQ(mvn_key_mapping_get_mapping(camera.connection, 8), 0);
    EXPECT_EQ(camera.count("G", "USERKEY"), 1u);
}

TEST(MvnKeyMapping, SettingAMappingSendsTheNamedArgument)
{
    struct SetCase
    {
        int32_t action;
        const char* text;
        const char* argument;
    };
    // The argument depends on the category. Preset: Day loses its prefix and Go is taken as it
    // stands, but Info is looked up in the dialog list and sent as its number, 5. A text missing
    // from that list gives 0, and Record, which has no category, gives an empty argument.
    const std::vector<SetCase> cases = {
        {69, "Preset: Day", "Day"}, {146, "Go", "Go"}, {15, "Info", "5"}, {15, "Nothing", "0"}, {3, "Record", ""},
    };
    KeyCamera camera;
    camera.sendLists();
    for (const SetCase& sc : cases) {
        camera.sent.clear();
        EXPECT_EQ(mvn_key_mapping_set_mapping(camera.connection, 7, sc.action, sc.text), 0);
        ASSERT_EQ(camera.count("S", "USERKEY"), 1u);
        EXPECT_EQ(camera.sent.back().tokens, (std::vector<std::string>{"7", std::to_string(sc.action), sc.argument}));
    }
    // Version 6.49 is refused with 10 while 6.50 is accepted above; a null connection gives 1.
    CameraHost old(true, 6, 49);
    EXPECT_EQ(mvn_key_mapping_set_mapping(old.connection, 7, 3, ""), 10);
    EXPECT_EQ(mvn_key_mapping_set_mapping(nullptr, 7, 3, ""), 1);
}

TEST(MvnKeyMapping, TheCamerasMappingPointsAtItsAction)
{
    KeyCamera camera;
    camera.sendLists();
    camera.report("C", "USERKEY", {"7", "69", "Night"});
    camera.report("C", "USERKEY", {"8", "15", "4"});
    camera.report("C", "USERKEY", {"9", "77", ""});
    // This report lacks the third token and is dropped, so three mappings are expected from four
    // reports.
    camera.report("C", "USERKEY", {"9", "3"});
    ASSERT_EQ(camera.keyMappings.size(), 3u);
    EXPECT_EQ(camera.keyMappings[0].current, "Preset: Night");
    EXPECT_EQ(camera.keyMappings[1].current, "Format");
    EXPECT_EQ(camera.keyMappings[2].current, "Off") << "an unknown action shows as disabled";
}

class MeterCamera : public CreatorCamera
{
public:
    MeterCamera() : CreatorCamera(6, 50, true)
    {
        set({{"VARISPEED_MODE", 0}, {"PROJECT_FRAME_RATE", 24000}, {"AUDIO_VU_METER_SOURCE", 1}, {"RECORD_MODE", 0},
             {"AUDIO_CH12_STATE", 1}, {"AUDIO_CH34_STATE", 0}, {"PLAYBACK_STATE", 0}, {"BWF_VALID", 0}});
        // Adding 6 skips the leading AUDIO_, so each name's text is its own remainder, such as
        // CH1_NAME.
        for (const char* name : {"AUDIO_CH1_NAME", "AUDIO_CH2_NAME", "AUDIO_CH3_NAME", "AUDIO_CH4_NAME",
                                 "AUDIO_CH12_OUTPUT_NAME", "AUDIO_CH34_OUTPUT_NAME", "AUDIO_CH56_OUTPUT_NAME"})
            setText(name, name + 6);
    }
};

TEST(MvnAudioMeter, LevelsAndLabelsFollowTheCamera)
{
    MeterCamera camera;
    camera.report("C", "AUDIOVU", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    ASSERT_EQ(camera.meters.size(), 1u);
    EXPECT_EQ(camera.meters[0].record.levels_valid, 1);
    EXPECT_EQ(camera.meters[0].record.levels[9], 10);
    EXPECT_EQ(camera.meters[0].record.no_mode_label, 1);
    EXPECT_EQ(camera.meters[0].output5, "CH56_OUTPUT_NAME");
    // With nine levels in place of ten the record is still delivered, but its levels are marked as
    // not valid.
    camera.report("C", "AUDIOVU", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    ASSERT_EQ(camera.meters.size(), 2u);
    EXPECT_EQ(camera.meters[1].record.levels_valid, 0);

    struct ModeCase
    {
        int32_t recordMode, varispeed, playback;
        const char* mode;
        const char* project;
        int noLabel;
    };
    const std::vector<ModeCase> cases = {
        {6, 0, 0, "OSTREL&reg; Burst", "", 0},
        {0, 1, 0, "Varispeed", "Project: 23.98&zarnfps;", 0},
        {3, 0, 1, "", "", 1},
    };
    for (const ModeCase& mc : cases) {
        // All three values are set for every case, so nothing carries over from the case before.
        // In the last one playback empties both labels whatever the record mode.
        camera.set({{"RECORD_MODE", mc.recordMode}, {"VARISPEED_MODE", mc.varispeed}, {"PLAYBACK_STATE", mc.playback}});
        camera.report("C", "AUDIOVU", {});
        EXPECT_EQ(camera.meters.back().modeLabel, mc.mode);
        EXPECT_EQ(camera.meters.back().projectLabel, mc.project);
        EXPECT_EQ(camera.meters.back().record.no_mode_label, mc.noLabel);
    }
}

TEST(MvnAudioMeter, MissingValuesAreAskedForAndTheRecordFollows)
{
    MeterCamera camera;
    // Clearing both flags makes the value look neither known nor already asked for, so the next
    // level report has to request it.
    camera.entry("RECORD_MODE").flags &= uint16_t(~(MVN_FLAG_VALUE_VALID | MVN_FLAG_GET_PENDING));
    camera.sent.clear();
    camera.report("C", "AUDIOVU", {});
    EXPECT_TRUE(camera.meters.empty());
    EXPECT_EQ(camera.count("G", mvn_param_def[MVN_PARAM_RECORD_MODE].get_token), 1u);
    camera.report("C", mvn_param_def[MVN_PARAM_RECORD_MODE].current_token, {"1"});
    ASSERT_EQ(camera.meters.size(), 1u) << "the dependency pass rebuilds the record";
    EXPECT_EQ(camera.meters[0].modeLabel, "Timer");
}

} // namespace
