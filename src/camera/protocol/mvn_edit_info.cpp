#include "camera/protocol/mvn_rule_support.h"

namespace {

#define SET_A "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -=[];',./!@#$%^&*()_+{}:<>?"
#define SET_B SET_A "\""
#define SET_C SET_B "\\`|"
#define ALNUM "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"

constexpr mvn_edit_info_int_t number(int32_t min, int32_t max, int32_t divider, int32_t precision, int32_t step,
                                     const char* prefix = nullptr, const char* prefixPlain = nullptr,
                                     const char* suffix = nullptr, const char* suffixPlain = nullptr)
{
    return {0, 0, min, max, divider, precision, step, prefix, prefixPlain, suffix, suffixPlain};
}

constexpr mvn_edit_info_int_t from620(mvn_edit_info_int_t r)
{
    r.min_major = 6;
    r.min_minor = 20;
    return r;
}

constexpr mvn_edit_info_str_t text(uint64_t min, uint64_t max, const char* allowed, int32_t masked = 0)
{
    return {0, 0, min, max, masked, allowed};
}

} // namespace

extern "C" {

const mvn_edit_info_int_t _mvn_edit_info_nd_val = number(160, 400, 100, 2, 1);
const mvn_edit_info_int_t _mvn_edit_info_saturation = number(0, 4000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_cdl_saturation = number(0, 400000, 100000, 5, 1);
const mvn_edit_info_int_t _mvn_edit_info_contrast = number(-1000, 1000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_brightness = number(-10000, 10000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_exp_comp = number(-7000, 7000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_rgb_gain = number(0, 10000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_quarn = number(-8000, 8000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_shadow = number(-2000, 2000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_tint = number(-100000, 100000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_slate_take = number(1, 999, 1, 0, 1);
const mvn_edit_info_int_t _mvn_edit_info_hc = number(0, 65535, 1, 0, 1);
const mvn_edit_info_int_t _mvn_edit_info_lgg_lift = number(-1000, 1000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_cdl_offset = number(-100000, 100000, 100000, 5, 1);
const mvn_edit_info_int_t _mvn_edit_info_lgg_gamma = number(0, 4000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_cdl_power = number(0, 400000, 100000, 5, 1);
const mvn_edit_info_int_t _mvn_edit_info_lgg_gain = number(0, 2000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_cdl_slope = number(0, 200000, 100000, 5, 1);
const mvn_edit_info_int_t _mvn_edit_info_reel_no = number(1, 999, 1, 0, 1);
const mvn_edit_info_int_t _mvn_edit_info_user_matrix = number(-2000, 2000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_curve_component = number(0, 1000, 1000, 3, 1);
const mvn_edit_info_int_t _mvn_edit_info_rack_speed = number(1, 50, 1, 0, 1);
const mvn_edit_info_int_t _mvn_edit_info_mixer_pan = number(-100, 100, 1, 0, 1);
const mvn_edit_info_int_t _mvn_edit_info_lens_focal_length = number(0, 65535, 1, 0, 1);
const mvn_edit_info_int_t _mvn_edit_info_sensor_fps =
    number(0, 999999, 1001, 3, 1, nullptr, nullptr, "&zarnfps;", " FPS");
const mvn_edit_info_int_t _mvn_edit_info_aperture = number(0, 999, 10, 1, 1, "&zarnfover;", "f/");
const mvn_edit_info_int_t _mvn_edit_info_int_time = number(1000, 999999999, 1000, 0, 1000, "&zarn1over;", "1/");
const mvn_edit_info_int_t _mvn_edit_info_color_temp =
    number(1700, 100000, 1, 0, 1, nullptr, nullptr, "&zarnkelvin;", "K");
const mvn_edit_info_int_t _mvn_edit_info_shutter_angle = number(0, 360000, 1000, 1, 1, nullptr, nullptr, "&deg;");
const mvn_edit_info_int_t _mvn_edit_info_fan_speed = number(0, 100, 1, 0, 1, nullptr, nullptr, "%", "%");
const mvn_edit_info_int_t _mvn_edit_info_audio_gain_db =
    from620(number(-100, 100, 1, 0, 1, nullptr, nullptr, " dB", " dB"));
const mvn_edit_info_int_t _mvn_edit_info_audio_vol_db =
    from620(number(-100, 100, 1, 0, 1, nullptr, nullptr, " dB", " dB"));
const mvn_edit_info_int_t _mvn_edit_info_ire = number(1, 100, 1, 0, 1, nullptr, nullptr, " IRE", " IRE");
const mvn_edit_info_int_t _mvn_edit_info_stops = number(0, 1600, 100, 2, 10, nullptr, nullptr, " stops", " stops");
const mvn_edit_info_int_t _mvn_edit_info_ae_ev_shift = number(-40, 28, 10, 1, 2, nullptr, nullptr, " EV", " EV");
const mvn_edit_info_int_t _mvn_edit_info_target_temp = number(0, 99, 1, 0, 1, nullptr, nullptr, "&deg;C", " C");
const mvn_edit_info_int_t _mvn_edit_info_frame_ar_num = number(1, 1000000, 10000, 4, 1, nullptr, nullptr, ":1", ":1");
const mvn_edit_info_int_t _mvn_edit_info_frame_scale = number(0, 10000, 100, 2, 1, nullptr, nullptr, "%", "%");
const mvn_edit_info_int_t _mvn_edit_info_frame_offset = number(-10000, 10000, 100, 2, 1, nullptr, nullptr, "%", "%");
const mvn_edit_info_int_t _mvn_edit_info_frame_abs_offset = number(-9999, 9999, 1, 0, 1, nullptr, nullptr, "px", "px");
const mvn_edit_info_int_t _mvn_edit_info_frame_abs_dim = number(0, 9999, 1, 0, 1, nullptr, nullptr, "px", "px");
const mvn_edit_info_int_t _mvn_edit_info_limit_frames =
    number(1, 10000000, 1, 0, 1, nullptr, nullptr, " frames", " frames");
const mvn_edit_info_int_t _mvn_edit_info_tl_frames = number(1, 1024, 1, 0, 1, nullptr, nullptr, " frames", " frames");
const mvn_edit_info_int_t _mvn_edit_info_tl_interval = number(0, 360000, 100, 2, 1, nullptr, nullptr, " sec", "sec");
const mvn_edit_info_int_t _mvn_edit_info_prepost_frames =
    number(0, 2048, 1, 0, 1, nullptr, nullptr, " frames", " frames");
const mvn_edit_info_int_t _mvn_edit_info_auto_slate_frames =
    number(0, 255, 1, 0, 1, nullptr, nullptr, " frames", " frames");
const mvn_edit_info_int_t _mvn_edit_info_ramp_fps = number(0, 999999, 1001, 3, 1, nullptr, nullptr, "&zarnfps;", " FPS");
const mvn_edit_info_int_t _mvn_edit_info_ramp_duration = number(0, 120, 1, 0, 1, nullptr, nullptr, " sec", " sec");
const mvn_edit_info_int_t _mvn_edit_info_genlock_offset =
    number(-8000, 8000, 1, 0, 1, nullptr, nullptr, " pixels", " pixels");
const mvn_edit_info_int_t _mvn_edit_info_mixer_volume = number(0, 100, 1, 0, 1, nullptr, nullptr, "%", "%");
const mvn_edit_info_int_t _mvn_edit_info_overdrive_fps =
    number(0, 12012, 1001, 3, 1, nullptr, nullptr, "&zarnfps;", "FPS");

const mvn_edit_info_str_t _mvn_edit_info_comm_name_scene = text(0, 8, ALNUM "-_");
const mvn_edit_info_str_t _mvn_edit_info_slate_data = text(0, 254, SET_A);
const mvn_edit_info_str_t _mvn_edit_info_slate_scene = text(0, 8, ALNUM "-");
const mvn_edit_info_str_t _mvn_edit_info_audio_channel = text(0, 6, ALNUM);
const mvn_edit_info_str_t _mvn_edit_info_ip_or_host = text(0, 254, ALNUM "-.");
const mvn_edit_info_str_t _mvn_edit_info_slate_shot = text(0, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*");
const mvn_edit_info_str_t _mvn_edit_info_ssid = text(0, 32, SET_B);
const mvn_edit_info_str_t _mvn_edit_olpf_third_party_name = text(0, 254, SET_A);
const mvn_edit_info_str_t _mvn_edit_info_lens_name = text(0, 254, SET_A);
const mvn_edit_info_str_t _mvn_edit_info_lens_serial = text(0, 254, "0123456789");
const mvn_edit_info_str_t _mvn_edit_info_wep_pw = text(10, 10, "ABCDEF0123456789", 1);
const mvn_edit_info_str_t _mvn_edit_info_wpa_pw = text(8, 63, SET_C, 1);

int _mvn_edit_info_is_text(const void* record)
{
    static const mvn_edit_info_str_t* const texts[] = {
        &_mvn_edit_info_comm_name_scene,
        &_mvn_edit_info_slate_data,
        &_mvn_edit_info_slate_scene,
        &_mvn_edit_info_audio_channel,
        &_mvn_edit_info_ip_or_host,
        &_mvn_edit_info_slate_shot,
        &_mvn_edit_info_ssid,
        &_mvn_edit_olpf_third_party_name,
        &_mvn_edit_info_lens_name,
        &_mvn_edit_info_lens_serial,
        &_mvn_edit_info_wep_pw,
        &_mvn_edit_info_wpa_pw,
    };
    for (const mvn_edit_info_str_t* t : texts)
        if (record == t)
            return 1;
    return 0;
}

void _mvn_create_edit_info_pw(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || !_mvn_check_parameter_dependencies(c, id))
        return;
    uint32_t encryption;
    if (id == MVN_PARAM_WIFI_INFRASTRUCTURE_PASSPHRASE)
        encryption = MVN_PARAM_WIFI_INFRASTRUCTURE_ENCRYPTION;
    else if (id == MVN_PARAM_WIFI_AD_HOC_PASSPHRASE)
        encryption = MVN_PARAM_WIFI_AD_HOC_ENCRYPTION;
    else
        return;
    int32_t const mode = c->param[encryption].value.number;
    const void* record = nullptr;
    if (mode == 2 || mode == 3)
        record = &_mvn_edit_info_wpa_pw;
    else if (mode == 1)
        record = &_mvn_edit_info_wep_pw;
    c->param[id].edit_info = record;
}

} // extern "C"
