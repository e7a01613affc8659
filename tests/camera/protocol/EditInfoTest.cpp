/*
 * Checks the edit records that tell an editor the limits of a parameter, and the dependency tables
 * that decide what is recomputed when a value changes. Most tests report a value through a
 * CameraHost and inspect the newest callback record for that row, found by lastInt or lastStr. The
 * version gate is tested by direct calls, and the last test pins the sizes of the parameter and
 * dependency tables, so a change to those tables needs its counts updated here.
 */
#include "CreatorFixture.h"
#include "camera/protocol/mvn_dependency_index.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Returns the newest number record of the row, or null if there is none. The pointer leads into
// host.ints, so use it before the next report can change that container.
const mvn_cur_int_cb_data_t* lastInt(const CameraHost& host, uint32_t id, CameraHost::RecordTexts* texts = nullptr)
{
    // Testing before decrementing lets the unsigned index run down to 0 without wrapping.
    for (size_t i = host.ints.size(); i-- > 0;) {
        if (host.ints[i].id == id) {
            if (texts)
                *texts = host.intTexts[i];
            return &host.ints[i];
        }
    }
    return nullptr;
}

// The counterpart for text rows, also newest first and null when nothing was delivered.
const mvn_cur_str_cb_data_t* lastStr(const CameraHost& host, uint32_t id)
{
    for (auto it = host.stringRecords.rbegin(); it != host.stringRecords.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

TEST(MvnEditInfo, AudioLevelRecordsApplyFromProtocol620)
{
    struct VersionCase
    {
        unsigned minor;
        const char* text;
        int valid;
    };
    // 6.19 and 6.20 are the last version without the record and the first with it. Below the gate
    // the number still arrives, but with an empty text and a zeroed record.
    for (const VersionCase vc : {VersionCase{19, "", 0}, VersionCase{20, "-3 dB", 1}}) {
        SCOPED_TRACE(vc.minor);
        CameraHost host(true, 6, vc.minor);
        host.report("C", mvn_param_def[MVN_PARAM_AUDIO_CH2_VOL].current_token, {"-3"});
        CameraHost::RecordTexts t;
        const mvn_cur_int_cb_data_t* d = lastInt(host, MVN_PARAM_AUDIO_CH2_VOL, &t);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(t.text, vc.text);
        EXPECT_EQ(d->text_valid, vc.valid);
        EXPECT_EQ(d->edit_info_valid, vc.valid);
        EXPECT_EQ(d->edit_info.min, vc.valid ? -100 : 0);
        mvn_param_info_t info;
        mvn_get_is_supported(host.connection, MVN_PARAM_AUDIO_CH2_VOL, &info);
        // The capability query has to agree with what the value callback delivered.
        EXPECT_EQ(info.has_edit_info, vc.valid);
    }
}

TEST(MvnEditInfo, RecordsFormatTheDisplayText)
{
    struct RecordCase
    {
        const char* row;
        int32_t value;
        const char* text;
    };
    // The record places the decimal point: 350 becomes 3.50, -14 becomes -1.4 and 23900 becomes
    // 2.3900. The frame rate is also divided by 1.001, so 24000 shows as 23.976.
    const std::vector<RecordCase> cases = {
        {"ZEBRA_1_STOPS_LOW", 350, "3.50 stops"},
        {"AE_EV_SHIFT", -14, "-1.4 EV"},
        {"RAMP_A_FPS", 24000, "23.976&zarnfps;"},
        {"FRAME_GUIDE_USER_AR_NUM", 23900, "2.3900:1"},
        {"FAN_TARGET_TEMPERATURE", 45, "45&deg;C"},
        {"PLAYBACK_METADATA_TINT", 1500, "1.500"},
    };
    for (const RecordCase& rc : cases) {
        SCOPED_TRACE(rc.row);
        CameraHost host(true);
        uint32_t const id = mvn_get_id(nullptr, rc.row);
        host.report("C", mvn_param_def[id].current_token, {std::to_string(rc.value)});
        CameraHost::RecordTexts t;
        const mvn_cur_int_cb_data_t* d = lastInt(host, id, &t);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(t.text, rc.text);
        // A text made from a record has no shorter form, so both are the same.
        EXPECT_EQ(t.shortText, rc.text);
        EXPECT_EQ(d->edit_info_valid, 1);
    }
    // TINT has a record for its editor but its text comes from its creator.
    CameraHost host(true);
    host.report("C", mvn_param_def[MVN_PARAM_TINT].current_token, {"1500"});
    CameraHost::RecordTexts t;
    const mvn_cur_int_cb_data_t* d = lastInt(host, MVN_PARAM_TINT, &t);
    ASSERT_NE(d, nullptr);
    // The creator writes "1.5", where the record of PLAYBACK_METADATA_TINT above writes 1500 as
    // "1.500", so the text shows which of the two made it.
    EXPECT_EQ(t.shortText, "1.5");
    EXPECT_EQ(d->edit_info_valid, 1);
    EXPECT_EQ(d->edit_info.max, 100000);
}

// The table hangs text records off three number rows and a number record off two text rows; a value of
// such a row carries no record rather than one read as the other kind (past the end of the record).
TEST(MvnEditInfo, ARecordOfTheOtherKindIsNotCopied)
{
    struct KindCase
    {
        const char* row;
        const char* value;
        // Tells which kind of callback record to look in, the number one or the text one.
        bool number;
    };
    const std::vector<KindCase> cases = {
        {"CAMERA_ID", "3", true},
        {"GROUP_ID", "7", true},
        {"TARGET_ID", "1", true},
        {"SLATE_AUTO_HEAD_FRAMES", "12", false},
        {"SLATE_AUTO_TAIL_FRAMES", "24", false},
        // A text row with a text record still carries it.
        {"SLATE_LOCATION", "Stage 4", false},
    };
    for (const KindCase& kc : cases) {
        SCOPED_TRACE(kc.row);
        CameraHost host(true);
        uint32_t const id = mvn_get_id(nullptr, kc.row);
        ASSERT_LT(id, uint32_t(MVN_PARAM_COUNT));
        host.report("C", mvn_param_def[id].current_token, {kc.value});
        if (kc.number) {
            const mvn_cur_int_cb_data_t* d = lastInt(host, id);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->cur_val, std::stoi(kc.value));
            EXPECT_EQ(d->edit_info_valid, 0);
            // The fields stay zero too, so nothing of the unsuitable record shows through.
            EXPECT_EQ(d->edit_info.max, 0);
            EXPECT_EQ(d->text_valid, 0);
        } else {
            const mvn_cur_str_cb_data_t* d = lastStr(host, id);
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->text, kc.value);
            // SLATE_LOCATION is the one text row here whose record is of its own kind, so it alone
            // expects a valid record, with a maximum length of 254.
            bool const own = std::strcmp(kc.row, "SLATE_LOCATION") == 0;
            EXPECT_EQ(d->edit_info_valid, own ? 1 : 0);
            EXPECT_EQ(d->edit_info.max_length, own ? 254u : 0u);
        }
    }
}

TEST(MvnEditInfo, PassphraseRecordFollowsTheEncryption)
{
    CameraHost host(true);
    const char* pass = mvn_param_def[MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE].current_token;
    const char* encryption = mvn_param_def[MVN_PARAM_WIFI_INFRASTRUCTURE_ENCRYPTION].current_token;
    // Before any encryption value arrived, the passphrase has no record.
    host.report("C", pass, {"secret"});
    const mvn_cur_str_cb_data_t* d = lastStr(host, MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->edit_info_valid, 0);

    struct EncryptionCase
    {
        const char* mode;
        int valid;
        uint64_t minLength, maxLength;
        const char* allowed;
    };
    // Modes 3 and 2 allow 8 to 63 characters, mode 1 exactly 10 from the hexadecimal digits, and
    // mode 0 has no record. Placing 0 between 1 and 2 shows that limits are cleared and then set
    // again.
    const std::vector<EncryptionCase> cases = {
        {"3", 1, 8, 63, nullptr},
        {"1", 1, 10, 10, "ABCDEF0123456789"},
        {"0", 0, 0, 0, nullptr},
        {"2", 1, 8, 63, nullptr},
    };
    for (const EncryptionCase& ec : cases) {
        SCOPED_TRACE(ec.mode);
        // Old records must go, or lastStr could return the one from the previous mode.
        host.stringRecords.clear();
        // The new encryption reads the passphrase again, here from the cache, with its new record.
        host.report("C", encryption, {ec.mode});
        d = lastStr(host, MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->edit_info_valid, ec.valid);
        EXPECT_EQ(d->edit_info.min_length, ec.minLength);
        EXPECT_EQ(d->edit_info.max_length, ec.maxLength);
        // Wherever the passphrase has a record, it is marked as masked.
        EXPECT_EQ(d->edit_info.masked, ec.valid);
        // A null entry means the allowed characters are not checked for that mode.
        if (ec.allowed) {
            EXPECT_STREQ(d->edit_info.allowed_chars, ec.allowed);
        }
    }
    EXPECT_EQ(strlen(_mvn_edit_info_wpa_pw.allowed_chars), 94u);
    EXPECT_EQ(strlen(_mvn_edit_info_ssid.allowed_chars), 91u);
    EXPECT_EQ(strlen(_mvn_edit_info_slate_data.allowed_chars), 90u);
}

TEST(MvnEditInfo, VersionGateComparesMajorThenMinor)
{
    CameraHost host;
    struct GateCase
    {
        uint16_t major, minor;
        int applies;
    };
    // The audio-level record applies from 6.20.
    for (const GateCase gc : {GateCase{6, 19, 0}, GateCase{6, 20, 1}, GateCase{7, 0, 1}, GateCase{5, 99, 0}}) {
        // The version is written straight into the connection, so one host serves for all the
        // cases.
        host.connection->version_major = gc.major;
        host.connection->version_minor = gc.minor;
        // 7.0 applies although its minor number is below 20, and 5.99 does not although its minor
        // number is above it: the minor number counts only when the major numbers are equal.
        EXPECT_EQ(_mvn_edit_info_applies(host.connection, &_mvn_edit_info_audio_vol_db), gc.applies)
            << gc.major << "." << gc.minor;
        // This record applies at each of the four versions, so it has no gate that matters here.
        EXPECT_EQ(_mvn_edit_info_applies(host.connection, &_mvn_edit_info_ire), 1);
    }
    // A row without a record passes null, which counts as not applying.
    EXPECT_EQ(_mvn_edit_info_applies(host.connection, nullptr), 0);
}

TEST(MvnParamTable, CreatorColumnsAndDependencyTables)
{
    size_t texts = 0, ints = 0, labels = 0, statuses = 0, records = 0;
    // The sets hold each function or record once, which separates rows from distinct creators: 203
    // rows share 79 text functions.
    std::set<const void*> textFns, statusFns, recordSet;
    for (const mvn_param_def_t& row : mvn_param_def) {
        texts += row.display_string_fn != nullptr;
        ints += row.int_fn != nullptr;
        labels += row.label_fn != nullptr;
        statuses += row.status_fn != nullptr;
        records += row.edit_info != nullptr;
        if (row.display_string_fn)
            textFns.insert(reinterpret_cast<const void*>(row.display_string_fn));
        if (row.status_fn)
            statusFns.insert(reinterpret_cast<const void*>(row.status_fn));
        if (row.edit_info)
            recordSet.insert(row.edit_info);
    }
    EXPECT_EQ(texts, 203u);
    EXPECT_EQ(textFns.size(), 79u);
    EXPECT_EQ(ints, 11u);
    EXPECT_EQ(labels, 252u);
    EXPECT_EQ(statuses, 419u);
    EXPECT_EQ(statusFns.size(), 100u);
    EXPECT_EQ(records, 209u);
    EXPECT_EQ(recordSet.size(), 61u);
    const mvn_param_def_t& display = mvn_param_def[MVN_PARAM_EXPOSURE_DISPLAY];
    EXPECT_TRUE(display.display_string_fn && display.int_fn && display.list_fn && display.set_int_fn && display.status_fn);
    EXPECT_EQ(mvn_param_def[MVN_PARAM_DROPPED_FRAMES].int_fn, &_mvn_create_dropped_frames_int);

    // Every name of every dependency table is a row of the parameter table.
    EXPECT_EQ(mvn::valueDependencies().size(), 143u);
    EXPECT_EQ(mvn::listDependencies().size(), 28u);
    EXPECT_EQ(mvn::statusListDependencies().size(), 130u);
    // A name that matches no row would count as unresolved, so a misspelt entry in any of the four
    // tables fails here.
    for (const mvn::DependencyIndex* index : {&mvn::valueDependencies(), &mvn::listDependencies(),
                                              &mvn::statusDependencies(), &mvn::statusListDependencies()})
        EXPECT_EQ(index->unresolved(), 0u);
    const mvn::DependencyIndex& status = mvn::statusDependencies();
    EXPECT_EQ(status.dependentsOf(MVN_PARAM_MEDIA_IS_ATTACHED).size(), 41u);
    EXPECT_EQ(status.dependentsOf(MVN_PARAM_MONITOR_SPLIT_CURVE).size(), 22u);
    EXPECT_EQ(status.dependentsOf(MVN_PARAM_RECORD_MODE).size(), 21u);
    EXPECT_EQ(status.dependentsOf(MVN_PARAM_WIFI_MODE).size(), 16u);
    // Adding n to the first id relies on the ten POWER_IN_PRESENT ids following one another in the
    // enum.
    for (uint32_t n = 0; n < 10; ++n)
        EXPECT_EQ(status.dependentsOf(MVN_PARAM_POWER_IN_PRESENT_0 + n).size(), 4u);
    // The audio meter group sits at positions 73 to 87 of the value table.
    EXPECT_EQ(mvn::valueDependencies().sourcesOf(MVN_PARAM_AUDIO_VU_DATA).size(), 15u);
}

} // namespace
