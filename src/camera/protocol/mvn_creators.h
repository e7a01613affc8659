/*
 * Gives the parameter table and its creators one shared set of declarations with C linkage.
 * Creators are handed a connection and a parameter id: those for display texts write into buffers
 * the caller supplies, while those for values, labels and statuses return nothing at all. The
 * edit-information records are constant data in two kinds, number and text, which
 * mvn_create_camera_connection takes from the table into each connection's rows. The helpers at
 * the end turn plain values into text, look up list entries and test whether a record applies or
 * which kind it is.
 */
#pragma once
// The functions and records the parameter table hangs off its rows, and the helpers they share. They run
// inside a connection's processing with lock 0 held (label creators also from mvn_get_label).
#include "camera/protocol/c_list.h"
#include "camera/protocol/mvn_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Display texts.
void _mvn_create_angle_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The display text creators share one form of seven parameters, which is what lets different rows
// use them interchangeably. Changing the form of one means changing them all, along with the code
// that calls them. Each size belongs to the buffer just before it, and the two buffers need not be
// equally large.
void _mvn_create_aperture_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_cal_integration_time_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// This one takes the connection and an id and fills two buffers;
// _calibration_status_exposure_string below takes a bare value and fills one. The temperature pair
// is split in the same way.
void _mvn_create_calibration_status_exposure_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_calibration_status_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_calibration_status_temperature_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_clip_name_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_clips_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_color_space_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_color_temp_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_core_temperature_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_date_time_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The exposure display is spread over several groups here: this text, a computed value, a status,
// a list and a set function. A change in how it is represented has to be checked against all five.
void _mvn_create_exposure_display_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_false_color_mode_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_fanspeed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_file_format_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The fixed point creators take no argument for the number of digits, because the shared form has
// no room for one. Another precision therefore needs a creator of its own.
void _mvn_create_fixed_point_3_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_fixed_point_5_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The FIZ pair puts _detailed after string, whereas the other detailed creators end in
// _detailed_string. Search for both spellings when changing the detailed texts as a group.
void _mvn_create_fiz_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_fiz_state_string_detailed(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_focal_length_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_focus_dist_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_format_physical_dimensions_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_format_pixel_dimensions_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_format_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_gamma_space_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// A detailed text is a creator of its own beside the plain one, with the same form and no switch
// argument. A change to how a state is worded may have to be made in both.
void _mvn_create_genlock_state_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_genlock_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_gige_state_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_gige_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_gyro_angle_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_hdr_factor_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The HDR mode has two display texts here as well as a computed value and a status further down.
void _mvn_create_hdr_mode_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_hdr_mode_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_int_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_integration_time_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_ipaddress_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_iso_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The separate helper _mvn_get_string_from_list takes an id and a single buffer, and can be called
// where the short text and the display status are not wanted.
void _mvn_create_list_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_magnify_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// Declared again with the labels below. With C linkage there is no overloading, so the two
// declarations must stay identical: changing the parameters in one place alone does not compile.
void _mvn_create_media_display_label_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_media_display_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_media_percent_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_media_size_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_media_time_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_metadata_date_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_metadata_time_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The two mxf helpers near the end take the bare id in place of a connection, and write into two
// buffers of 30 bytes.
void _mvn_create_mxf_compression_id_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_mxf_dimension_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_nd_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_ostrel_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_output_transform_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_playback_metadata_iso_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_pocklet_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_power_display_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_power_in_out_current_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_power_in_percent_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_power_in_runtime_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_power_in_voltage_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// The word status in this name does not make it a status creator. It has the text form with
// buffers; _mvn_create_status_power_out_status is the one in the status group.
void _mvn_create_power_out_status_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_project_fps_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_prores_dimension_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_qt_encode_fps_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_quality_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_rig_state_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_rig_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_runtime_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_sensor_fps_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_sensor_physical_dimensions_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// Same split as for genlock: the detailed and the plain text are separate creators with one form.
void _mvn_create_sync_state_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_sync_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_temperature_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_timecode_offset_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_timecode_state_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_timecode_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_timecode_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_wifi_rssi_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_wifi_state_detailed_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
void _mvn_create_wifi_state_string(mvn_camera_connection_t* c, uint32_t id,
    char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);

// Computed values.
void _mvn_create_dropped_frames_int(mvn_camera_connection_t* c, uint32_t id);
// Computed values, labels and statuses share the form of connection and id. The compiler therefore
// cannot tell the kinds apart, and a creator put in the place of another kind would go unnoticed.
void _mvn_create_exposure_display_int(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_format_phy_height_int(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_format_phy_width_int(mvn_camera_connection_t* c, uint32_t id);
// Nothing is returned, so a caller gets no failure code from a creator of this form and has to
// look at the connection's own data for the outcome.
void _mvn_create_hdr_mode_int(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_metadata_date_time_int(mvn_camera_connection_t* c, uint32_t id);
// The general and the mxf variant are two functions rather than one with a switch, as the shared
// form leaves no room for an extra argument. The codec statuses below are split likewise.
void _mvn_create_min_record_codec_int(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_min_record_mxf_codec_int(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_record_state_int(mvn_camera_connection_t* c, uint32_t id);

// Labels.
void _mvn_create_media_display_label_string(mvn_camera_connection_t* c, uint32_t id, char* text, size_t text_size, char* short_text, size_t short_size, int32_t* display_status);
// Label text kept in param[id].label is released with mvn_free when the connection is deleted. It
// must therefore be a heap copy, such as _mvn_copy_string makes, and not a literal or a buffer on
// the stack.
void _mvn_create_label_gamma_space(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_label_k7q_metadata_curve(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_label_lut_feed_1(mvn_camera_connection_t* c, uint32_t id);
// The monitor and monitor mux labels are separate creators. A parameter's monitor number comes
// from _mvn_get_monitor below.
void _mvn_create_label_monitor(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_label_monitor_mux(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_label_power_in(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_label_power_out(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_label_side_ui(mvn_camera_connection_t* c, uint32_t id);

// Statuses.
void _mvn_create_status_ae(mvn_camera_connection_t* c, uint32_t id);
// Status creators get only the connection and the parameter id. Anything else a status depends on
// has to be reached through the connection, not passed in by the caller.
void _mvn_create_status_ae_mode(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_af_size(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_af_window_move(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_af_zone(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_aperture(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_audio_48v(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_audio_channel_mode(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_audio_limiter(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_beeps(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_bwf_enable(mvn_camera_connection_t* c, uint32_t id);
// Six kinds of files (cal files, cdls, looks, luts, overlays and presets) each have three status
// creators: camera, camera with _media, and media with _media. A new kind needs all three to match
// the others.
void _mvn_create_status_camera_cal_files(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_cal_files_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_cdls(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_cdls_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_looks(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_looks_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_luts(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_luts_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_overlays(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_overlays_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_presets(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_camera_presets_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_ch12_gain(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_ch1_vol(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_ch2_vol(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_ch34_gain(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_color_space(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_color_temp(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_discovered_pocklets(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_drop_frame_display_mode(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_enhanced_af(mvn_camera_connection_t* c, uint32_t id);
// This status belongs with the exposure display's text, value, list and set function, which are
// declared in their own groups.
void _mvn_create_status_exposure_display(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_fan_delay(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_fan_preview_speed(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_fan_record_speed(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_fan_target_temperature(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_flip_mirror(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_focus(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_frame_processing(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_gamma_space(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_gige_addresses(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_guide_abs_aspect_ratio(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_guide_line_attributes(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_guide_normal_aspect_ratio(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_guide_user_aspect_ratio(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_hdr(mvn_camera_connection_t* c, uint32_t id);
// Separate from _mvn_create_status_hdr just above, and paired by name with the HDR mode's computed
// value and texts.
void _mvn_create_status_hdr_mode(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_lookaround(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_attached(mvn_camera_connection_t* c, uint32_t id);
// The third creator for each of the six file kinds. The list is in alphabetical order, so
// _mvn_create_status_media_present falls among them without being one of the set.
void _mvn_create_status_media_cal_files_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_cdls_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_looks_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_luts_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_overlays_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_present(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_media_presets_media(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_metadata_curve(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_monitor_curve(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_monitor_enable(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_monitor_overlay(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_not_external_record(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_ostrel(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_paired_pocklets(mvn_camera_connection_t* c, uint32_t id);
// The power input has one status creator here, while the output has three. The id argument is what
// lets one creator serve several rows.
void _mvn_create_status_power_in_present(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_power_out_current(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_power_out_reset(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_power_out_status(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_pre_record(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_qlm2_output_options(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_rack(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_record_limit_enable(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_record_limit_frames(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_record_prepost_settings(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_record_ramp_settings(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_record_timer_settings(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_remote_control_panel(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_set_timecode(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_side_ui_auto_home_timeout(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_slate_take_shot(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_target_id(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_tc_channel(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_third_pary_olpf(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_uhd_monitor(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_ui_flip_mirror(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_veyra_scope(mvn_camera_connection_t* c, uint32_t id);
// There are three codec statuses: the plain one, one ending in _any and one for mxf. They differ
// in name only, not in form, so take care which of them a row is given.
void _mvn_create_status_video_codec(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_video_codec_any(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_video_flip(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_video_mxf_codec(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_ad_hoc(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_ad_hoc_pw(mvn_camera_connection_t* c, uint32_t id);
// The infrastructure group has seven creators with this prefix and the ad hoc group two. Since
// they share one form, mixing them up still compiles.
void _mvn_create_status_wifi_infra(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_infra_addresses(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_infra_connect(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_infra_connected(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_infra_pw(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_infra_scan(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_wifi_infra_select(mvn_camera_connection_t* c, uint32_t id);
void _mvn_create_status_zebra(mvn_camera_connection_t* c, uint32_t id);

// Edit information.
void _mvn_create_edit_info_pw(mvn_camera_connection_t* c, uint32_t id);
// In C++ a const object at file level has internal linkage unless it is declared extern first. The
// file that defines these records must therefore include this header, or the other files will not
// link against them.
extern const mvn_edit_info_int_t _mvn_edit_info_ae_ev_shift;
// The records are const and shared by all connections, so nothing that belongs to a single camera
// can be stored in them.
extern const mvn_edit_info_int_t _mvn_edit_info_aperture;
// Number and text records are mixed in this list, and the type in the declaration is the only mark
// of the kind here. Once a record is reached through a const void pointer that type is lost, so
// ask _mvn_edit_info_is_text before reading it.
extern const mvn_edit_info_str_t _mvn_edit_info_audio_channel;
extern const mvn_edit_info_int_t _mvn_edit_info_audio_gain_db;
extern const mvn_edit_info_int_t _mvn_edit_info_audio_vol_db;
extern const mvn_edit_info_int_t _mvn_edit_info_auto_slate_frames;
extern const mvn_edit_info_int_t _mvn_edit_info_brightness;
extern const mvn_edit_info_int_t _mvn_edit_info_cdl_offset;
extern const mvn_edit_info_int_t _mvn_edit_info_cdl_power;
extern const mvn_edit_info_int_t _mvn_edit_info_cdl_saturation;
extern const mvn_edit_info_int_t _mvn_edit_info_cdl_slope;
extern const mvn_edit_info_int_t _mvn_edit_info_color_temp;
// A text record, like the lens name, lens serial and ssid ones further down. Moving one of them to
// the number kind changes how its readers must treat it.
extern const mvn_edit_info_str_t _mvn_edit_info_comm_name_scene;
extern const mvn_edit_info_int_t _mvn_edit_info_contrast;
extern const mvn_edit_info_int_t _mvn_edit_info_curve_component;
extern const mvn_edit_info_int_t _mvn_edit_info_exp_comp;
extern const mvn_edit_info_int_t _mvn_edit_info_fan_speed;
extern const mvn_edit_info_int_t _mvn_edit_info_frame_abs_dim;
extern const mvn_edit_info_int_t _mvn_edit_info_frame_abs_offset;
extern const mvn_edit_info_int_t _mvn_edit_info_frame_ar_num;
extern const mvn_edit_info_int_t _mvn_edit_info_frame_offset;
extern const mvn_edit_info_int_t _mvn_edit_info_frame_scale;
extern const mvn_edit_info_int_t _mvn_edit_info_genlock_offset;
extern const mvn_edit_info_int_t _mvn_edit_info_hc;
extern const mvn_edit_info_int_t _mvn_edit_info_int_time;
// Text, not a number, so a reader that expects mvn_edit_info_int_t must not be handed this record.
extern const mvn_edit_info_str_t _mvn_edit_info_ip_or_host;
extern const mvn_edit_info_int_t _mvn_edit_info_ire;
extern const mvn_edit_info_int_t _mvn_edit_info_lens_focal_length;
extern const mvn_edit_info_str_t _mvn_edit_info_lens_name;
extern const mvn_edit_info_str_t _mvn_edit_info_lens_serial;
extern const mvn_edit_info_int_t _mvn_edit_info_lgg_gain;
extern const mvn_edit_info_int_t _mvn_edit_info_lgg_gamma;
extern const mvn_edit_info_int_t _mvn_edit_info_lgg_lift;
extern const mvn_edit_info_int_t _mvn_edit_info_limit_frames;
extern const mvn_edit_info_int_t _mvn_edit_info_mixer_pan;
extern const mvn_edit_info_int_t _mvn_edit_info_mixer_volume;
extern const mvn_edit_info_int_t _mvn_edit_info_nd_val;
extern const mvn_edit_info_int_t _mvn_edit_info_overdrive_fps;
extern const mvn_edit_info_int_t _mvn_edit_info_prepost_frames;
extern const mvn_edit_info_int_t _mvn_edit_info_quarn;
extern const mvn_edit_info_int_t _mvn_edit_info_rack_speed;
extern const mvn_edit_info_int_t _mvn_edit_info_ramp_duration;
extern const mvn_edit_info_int_t _mvn_edit_info_ramp_fps;
// A number record although it concerns a reel; the slate data, scene and shot records below are
// text.
extern const mvn_edit_info_int_t _mvn_edit_info_reel_no;
extern const mvn_edit_info_int_t _mvn_edit_info_rgb_gain;
extern const mvn_edit_info_int_t _mvn_edit_info_saturation;
extern const mvn_edit_info_int_t _mvn_edit_info_sensor_fps;
extern const mvn_edit_info_int_t _mvn_edit_info_shadow;
extern const mvn_edit_info_int_t _mvn_edit_info_shutter_angle;
extern const mvn_edit_info_str_t _mvn_edit_info_slate_data;
extern const mvn_edit_info_str_t _mvn_edit_info_slate_scene;
extern const mvn_edit_info_str_t _mvn_edit_info_slate_shot;
// The take is a number record, while the data, scene and shot records just above are text. Code
// that handles the slate fields together must allow for both kinds.
extern const mvn_edit_info_int_t _mvn_edit_info_slate_take;
extern const mvn_edit_info_str_t _mvn_edit_info_ssid;
extern const mvn_edit_info_int_t _mvn_edit_info_stops;
extern const mvn_edit_info_int_t _mvn_edit_info_target_temp;
extern const mvn_edit_info_int_t _mvn_edit_info_tint;
extern const mvn_edit_info_int_t _mvn_edit_info_tl_frames;
extern const mvn_edit_info_int_t _mvn_edit_info_tl_interval;
extern const mvn_edit_info_int_t _mvn_edit_info_user_matrix;
// The one record here whose name lacks _info, so a search for _mvn_edit_info_ does not find it.
extern const mvn_edit_info_str_t _mvn_edit_olpf_third_party_name;
// The two password records are constants, unlike _mvn_create_edit_info_pw at the head of this
// group, which is a function run for a given connection and id.
extern const mvn_edit_info_str_t _mvn_edit_info_wep_pw;
extern const mvn_edit_info_str_t _mvn_edit_info_wpa_pw;

// The exposure display's list and set.
void _mvn_create_exposure_display_list(mvn_camera_connection_t* c, uint32_t id, uint32_t source_id);
// Takes the connection, the id and a plain number, and reports through its int result, unlike the
// void creators above.
int _mvn_set_int_exposure_display(mvn_camera_connection_t* c, uint32_t id, int32_t value);

// Monitor number 0 to 11 of a parameter, 12 for none.
uint32_t _mvn_get_monitor(uint32_t id);
// The monitor argument follows the numbering of _mvn_get_monitor, where 12 means the parameter has
// none, so test for 12 before asking for an entry. The entry is a record the caller provides.
int _mvn_get_monitor_list_entry(mvn_camera_connection_t* c, uint32_t monitor, c_list_entry_t* entry);
// The size is the full capacity of dst. The int result is there to be checked before the text is
// used.
int _mvn_get_string_from_list(mvn_camera_connection_t* c, uint32_t id, char* dst, size_t size);
// Works on a value the caller already has, so no connection or id is needed. The status comes back
// through the last pointer, which matches the display_status of the full text creators.
void _calibration_status_temperature_string(int32_t value, char* dst, size_t size, int32_t* status);
void _calibration_status_exposure_string(int32_t value, char* dst, size_t size, int32_t* status);
// Takes the codec and the compression id together and fills a long and a short text, each with its
// own size.
void _mvn_get_video_codec_string(int32_t codec, int32_t compression_id, char* text, size_t text_size,
                                 char* short_text, size_t short_size);
// The 30 in these parameters is only a promise: C and C++ pass a plain pointer, so a shorter array
// compiles without complaint. Callers must provide 30 bytes for each text, and sizeof on the
// parameter gives the size of a pointer.
void _mvn_get_mxf_compression_id_family_string(int32_t id, char full[30], char brief[30]);
// Has the same form as the family variant above, so swapping the two compiles. Both need two
// buffers of 30 bytes.
void _mvn_get_mxf_compression_id_string(int32_t id, char full[30], char brief[30]);
// Width and height come in as integers, with the number of places, the unit text and the form
// chosen by the caller. That lets one helper serve more than one kind of dimension text.
void _mvn_get_format_dimensions_string(char* dst, size_t size, int32_t width, int32_t height, int places,
                                       const char* unit, int form);
// The entry of a list parameter an indexed row reads (its number index_info >> 1).
int _mvn_get_indexed_list_entry(mvn_camera_connection_t* c, uint32_t id, c_list_entry_t* entry);
// Asks the camera for a value by its token, logging a failed send.
void _mvn_create_get_message(mvn_camera_connection_t* c, const char* token);
// Takes the same connection and id as the status creators but returns an int, so it can be used as
// a test inside them.
int _mvn_check_parameter_status_dependencies(mvn_camera_connection_t* c, uint32_t id);
// Whether the camera's protocol is at least major.minor.
int _mvn_protocol_at_least(const mvn_camera_connection_t* c, int major, int minor);
// Whether an edit-information record of either kind applies to the connected camera.
int _mvn_edit_info_applies(const mvn_camera_connection_t* c, const void* record);
// Whether a record is of the text kind. The table hangs text records off a few number rows
// (the camera, group and target ids), and a number must never read one as its own kind.
int _mvn_edit_info_is_text(const void* record);

#ifdef __cplusplus
}
#endif
