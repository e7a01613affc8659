/*
 * Builds the audio meter record and passes it to the registered callback. It first checks that the
 * parameters the record describes have been received; if some are missing it asks for them and
 * ends without a callback. Otherwise it fills in names, labels and states, adds the levels when a
 * packet brought them, and calls out.
 */
#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/decorated_string.h"

#include <stdio.h>
#include <string.h>

namespace {

using mvn::number;
using mvn::received;
using mvn::supported;

constexpr size_t kTextSize = 100;

} // namespace

extern "C" {

// p may be null: the record is then built from the known parameters alone, without levels.
void _mvn_process_audio_vu_packet(mvn_camera_connection_t* c, const mvn_packet_t* p)
{
    if (!c || !c->callbacks[MVN_CB_AUDIO_VU].fn || c->state != MVN_STATE_CONNECTED)
        return;
    static constexpr uint32_t kNeeded[] = {
        MVN_PARAM_VARISPEED_MODE, MVN_PARAM_PROJECT_FRAME_RATE, MVN_PARAM_AUDIO_CH1_NAME,
        MVN_PARAM_AUDIO_CH2_NAME, MVN_PARAM_AUDIO_CH3_NAME,     MVN_PARAM_AUDIO_CH4_NAME,
        MVN_PARAM_AUDIO_VU_METER_SOURCE, MVN_PARAM_RECORD_MODE, MVN_PARAM_AUDIO_CH12_STATE,
        MVN_PARAM_AUDIO_CH34_STATE, MVN_PARAM_PLAYBACK_STATE};
    static constexpr uint32_t kOutputs[] = {MVN_PARAM_AUDIO_CH12_OUTPUT_NAME, MVN_PARAM_AUDIO_CH34_OUTPUT_NAME,
                                            MVN_PARAM_AUDIO_CH56_OUTPUT_NAME};
    bool asked = false;
    // The loop goes on after the first missing value, so that one pass asks for everything that is
    // lacking.
    for (uint32_t id : kNeeded) {
        if (!received(c, id)) {
            _mvn_get(c, id);
            asked = true;
        }
    }
    for (uint32_t id : kOutputs) {
        // Support is checked first because waiting for an output name this camera does not have
        // would hold the record back for good.
        if (supported(c, id) && !received(c, id)) {
            _mvn_get(c, id);
            asked = true;
        }
    }
    int32_t bwf = 0;
    if (supported(c, MVN_PARAM_BWF_VALID)) {
        if (!received(c, MVN_PARAM_BWF_VALID)) {
            _mvn_get(c, MVN_PARAM_BWF_VALID);
            asked = true;
        }
        bwf = number(c, MVN_PARAM_BWF_VALID);
    }
    // The dependency pass builds the record when the values asked for arrive.
    if (asked)
        return;
    mvn_audio_vu_cb_data_t d;
    memset(&d, 0, sizeof d);
    d.connection = c;
    // The record points into these local buffers, so its texts end with the callback; a receiver
    // must copy what it keeps.
    char channels[4][kTextSize], outputs[3][kTextSize], mode[kTextSize] = "", project[kTextSize] = "";
    for (int i = 0; i < 4; ++i) {
        // The channel name ids lie 6 apart, so channel 3 is at CH1_NAME + 12. Renumbering the
        // parameters would break this.
        _mvn_copy_bounded(channels[i], kTextSize, mvn::textOf(c, MVN_PARAM_AUDIO_CH1_NAME + uint32_t(i) * 6));
        d.channel_names[i] = channels[i];
    }
    static constexpr const char* kFallbacks[] = {"CAM", "REAR", "MON"};
    for (int i = 0; i < 3; ++i) {
        _mvn_copy_bounded(outputs[i], kTextSize,
                          supported(c, kOutputs[i]) ? mvn::textOf(c, kOutputs[i]) : kFallbacks[i]);
        // One output name serves two channels: i = 1 fills entries 2 and 3.
        d.output_names[2 * i] = d.output_names[2 * i + 1] = outputs[i];
    }
    d.meter_source = number(c, MVN_PARAM_AUDIO_VU_METER_SOURCE);
    if (number(c, MVN_PARAM_PLAYBACK_STATE) == 1) {
        d.no_mode_label = 1;
    } else {
        static constexpr const char* kModes[] = {nullptr, "Timer", "Trigger", "Ramp", nullptr, nullptr,
                                                 "OSTREL&reg; Burst", "Multi-Shot", nullptr, "Lumeway PVW"};
        int32_t const recordMode = number(c, MVN_PARAM_RECORD_MODE);
        // The range is checked before the table is indexed. Modes with a null entry are treated
        // like unknown ones and go on to the varispeed test.
        const char* named = recordMode >= 0 && recordMode < 10 ? kModes[recordMode] : nullptr;
        if (named) {
            _mvn_copy_bounded(mode, sizeof mode, named);
        } else if (bwf != 0 || number(c, MVN_PARAM_VARISPEED_MODE) == 0) {
            d.no_mode_label = 1;
        } else {
            _mvn_copy_bounded(mode, sizeof mode, "Varispeed");
            static constexpr char kProject[] = "Project: ";
            memcpy(project, kProject, sizeof kProject);
            // Writes over the terminator of the nine-character prefix, with the remaining 91 bytes
            // as the limit. Form 0 asks for the full label.
            decorated_string_create_fps_label(project + sizeof kProject - 1, sizeof project - (sizeof kProject - 1), 0,
                                              number(c, MVN_PARAM_PROJECT_FRAME_RATE));
        }
    }
    d.mode_label = mode;
    d.project_label = project;
    d.ch12_state = d.ch12_state_2 = number(c, MVN_PARAM_AUDIO_CH12_STATE);
    d.ch34_state = d.ch34_state_2 = number(c, MVN_PARAM_AUDIO_CH34_STATE);
    d.bwf_valid = bwf;
    // With any other token count the levels stay zero and levels_valid stays 0 from the memset.
    if (p && p->token_count == 10) {
        for (int i = 0; i < 10; ++i)
            d.levels[i] = _mvn_parse_int(p->token[i]);
        d.levels_valid = 1;
    }
    c->callbacks[MVN_CB_AUDIO_VU].fn(&d, c->callbacks[MVN_CB_AUDIO_VU].user);
}

} // extern "C"
