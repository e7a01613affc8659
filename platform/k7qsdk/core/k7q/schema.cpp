/*
 * Holds the metadata items in one constant table and answers lookups by tag or by key. The tag
 * search is binary and relies on the table's order, while the key search walks the rows. The type
 * and name helpers both go through the tag search and supply a fallback when it finds nothing, so
 * they give an answer for any 16-bit tag. The table never changes after compilation, so lookups
 * need no lock or set-up call. The tag constants in the header repeat these numbers, so a tag must
 * be changed in both places.
 */
#include "k7q/schema.h"

#include <algorithm>
#include <cstdio>

namespace k7q {

namespace {

// Sorted by tag. Clip items are 0x2000 + their clip-metadata key number.
constexpr SchemaEntry kEntries[] = {
    {0x1019, "camera_id", ItemType::Text, 1},
    {0x101A, "reel_id", ItemType::Text, 4},
    {0x101B, "clip_id", ItemType::Text, 4},
    {0x1051, "camera_position", ItemType::Text, 1},
    {0x1052, "clip_name_suffix", ItemType::Text, 2},
    {0x1056, "original_filename", ItemType::Text, 32},
    {0x2000, "camera_firmware_version", ItemType::Text, 0},
    {0x2001, "camera_firmware_revision", ItemType::UInt32, 0},
    {0x2003, "camera_model", ItemType::Text, 0},
    {0x2004, "camera_model_id", ItemType::UInt32, 0},
    {0x2005, "camera_network_name", ItemType::Text, 0},
    {0x2006, "camera_pin", ItemType::Text, 0},
    {0x2008, "dropped_frame_count", ItemType::UInt32, 0},
    {0x2009, "media_serial_number", ItemType::Text, 0},
    {0x200A, "sensor_name", ItemType::Text, 0},
    {0x200B, "sensor_id", ItemType::UInt32, 0},
    {0x200C, "sensor_olpf_interchangeable", ItemType::UInt32, 0},
    {0x200D, "sensor_olpf_name", ItemType::Text, 0},
    {0x200E, "user_scene", ItemType::Text, 0},
    {0x200F, "user_take", ItemType::Text, 0},
    {0x2010, "user_unit", ItemType::Text, 0},
    {0x2011, "user_shot", ItemType::Text, 0},
    {0x2012, "user_production_name", ItemType::Text, 0},
    {0x2013, "user_location", ItemType::Text, 0},
    {0x2014, "user_director_of_photography", ItemType::Text, 0},
    {0x2015, "user_director", ItemType::Text, 0},
    {0x2016, "user_copyright", ItemType::Text, 0},
    {0x2017, "user_camera_operator", ItemType::Text, 0},
    {0x2018, "lens_aperture", ItemType::Int32, 0},
    {0x2019, "lens_focal_length", ItemType::Int32, 0},
    {0x201A, "lens_focus_distance", ItemType::Int32, 0},
    {0x201B, "lens_focus_distance_near", ItemType::Int32, 0},
    {0x201C, "lens_focus_distance_far", ItemType::Int32, 0},
    {0x201D, "lens_brand", ItemType::Text, 0},
    {0x201E, "lens_mount", ItemType::Text, 0},
    {0x201F, "lens_name", ItemType::Text, 0},
    {0x2020, "lens_owner", ItemType::Text, 0},
    {0x2021, "lens_serial_number", ItemType::Text, 0},
    {0x2022, "lens_cooke_i_static", ItemType::Text, 0},
    {0x2023, "lens_cooke_i_dynamic", ItemType::Text, 0},
    {0x2024, "clip_aspect_ratio", ItemType::Text, 0},
    {0x2025, "clip_aspect_ratio_numerator", ItemType::UInt32, 0},
    {0x2026, "clip_aspect_ratio_denominator", ItemType::UInt32, 0},
    {0x2027, "frame_guide_enabled", ItemType::UInt32, 0},
    {0x2028, "frame_guide_name", ItemType::Text, 0},
    {0x2029, "frame_guide_topleft_x", ItemType::Float32, 0},
    {0x202A, "frame_guide_topleft_y", ItemType::Float32, 0},
    {0x202B, "frame_guide_width", ItemType::Float32, 0},
    {0x202C, "frame_guide_height", ItemType::Float32, 0},
    {0x202D, "user_title_guide_enabled", ItemType::UInt32, 0},
    {0x202E, "user_title_guide_topleft_x", ItemType::Float32, 0},
    {0x202F, "user_title_guide_topleft_y", ItemType::Float32, 0},
    {0x2030, "user_title_guide_width", ItemType::Float32, 0},
    {0x2031, "user_title_guide_height", ItemType::Float32, 0},
    {0x2032, "user_action_guide_enabled", ItemType::UInt32, 0},
    {0x2033, "user_action_guide_topleft_x", ItemType::Float32, 0},
    {0x2034, "user_action_guide_topleft_y", ItemType::Float32, 0},
    {0x2035, "user_action_guide_width", ItemType::Float32, 0},
    {0x2036, "user_action_guide_height", ItemType::Float32, 0},
    {0x2037, "flip_horizontal", ItemType::UInt32, 0},
    {0x2038, "flip_vertical", ItemType::UInt32, 0},
    {0x2039, "genlock_setting", ItemType::Text, 0},
    {0x203A, "jamsync_setting", ItemType::Text, 0},
    {0x203B, "linked_camera_setup", ItemType::Text, 0},
    {0x203C, "pixel_aspect_ratio", ItemType::Float32, 0},
    {0x203D, "stereo_setup", ItemType::Text, 0},
    {0x203E, "ostrel", ItemType::Text, 0},
    {0x203F, "record_framerate", ItemType::Float32, 0},
    {0x2040, "hdr_mode", ItemType::UInt32, 0},
    {0x2041, "hdr_stops_over", ItemType::Float32, 0},
    {0x2044, "clip_uuid", ItemType::Text, 0},
    {0x2045, "framerate", ItemType::Float32, 0},
    {0x2046, "framerate_numerator", ItemType::UInt32, 0},
    {0x2047, "framerate_denominator", ItemType::UInt32, 0},
    {0x2048, "gmt_date", ItemType::Text, 0},
    {0x2049, "gmt_time", ItemType::Text, 0},
    {0x204A, "image_width", ItemType::UInt32, 0},
    {0x204B, "image_height", ItemType::UInt32, 0},
    {0x204C, "iso", ItemType::UInt32, 0},
    {0x204D, "local_date", ItemType::Text, 0},
    {0x204E, "local_time", ItemType::Text, 0},
    {0x2050, "shutter_degrees", ItemType::UInt32, 0},
    {0x2051, "shutter_fractions", ItemType::UInt32, 0},
    {0x2052, "shutter_phase_offset", ItemType::Float32, 0},
    {0x2059, "user_timecode_preference", ItemType::UInt32, 0},
    {0x205A, "exposure_compensation", ItemType::Float32, 0},
    {0x205B, "exposure_time", ItemType::Float32, 0},
    {0x205C, "brightness", ItemType::Float32, 0},
    {0x205D, "contrast", ItemType::Float32, 0},
    {0x205E, "digital_gain_red", ItemType::Float32, 0},
    {0x205F, "digital_gain_green", ItemType::Float32, 0},
    {0x2060, "digital_gain_blue", ItemType::Float32, 0},
    {0x2061, "saturation", ItemType::Float32, 0},
    {0x2062, "white_balance_kelvin", ItemType::Float32, 0},
    {0x2063, "white_balance_tint", ItemType::Float32, 0},
    {0x2064, "user_curve_black_x", ItemType::Float32, 0},
    {0x2065, "user_curve_black_y", ItemType::Float32, 0},
    {0x2066, "user_curve_low_x", ItemType::Float32, 0},
    {0x2067, "user_curve_low_y", ItemType::Float32, 0},
    {0x2068, "user_curve_mid_x", ItemType::Float32, 0},
    {0x2069, "user_curve_mid_y", ItemType::Float32, 0},
    {0x206A, "user_curve_high_x", ItemType::Float32, 0},
    {0x206B, "user_curve_high_y", ItemType::Float32, 0},
    {0x206C, "user_curve_white_x", ItemType::Float32, 0},
    {0x206D, "user_curve_white_y", ItemType::Float32, 0},
    {0x206E, "samplerate", ItemType::UInt32, 0},
    {0x206F, "channel_mask", ItemType::UInt32, 0},
    {0x2071, "sample_size", ItemType::UInt32, 0},
    {0x2074, "reel_id_full", ItemType::Text, 0},
    {0x2077, "vantrel_nd_stops", ItemType::Float32, 0},
    {0x2078, "vantrel_shutter_type", ItemType::UInt32, 0},
    {0x2079, "resolution_format_name", ItemType::Text, 0},
    {0x207B, "clip_default_color_version", ItemType::UInt32, 0},
    {0x207C, "iso_calibration_version", ItemType::UInt32, 0},
    {0x207D, "3d_lut", ItemType::Text, 0},
    {0x207E, "exposure_adjust", ItemType::Float32, 0},
    {0x207F, "monitor_sharpness", ItemType::UInt32, 0},
    {0x2080, "sensor_sensitivity_id", ItemType::UInt32, 0},
    {0x2081, "sensor_sensitivity_name", ItemType::Text, 0},
    {0x208C, "cdl_filename", ItemType::Text, 0},
    {0x3001, "lens_distance_units", ItemType::UInt32, 0},
    {0x3002, "lens_aperture_units", ItemType::UInt32, 0},
    {0x3003, "camera_acceleration_x", ItemType::Float32, 0},
    {0x3004, "camera_acceleration_y", ItemType::Float32, 0},
    {0x3005, "camera_acceleration_z", ItemType::Float32, 0},
    {0x3006, "camera_rotation_x", ItemType::Float32, 0},
    {0x3007, "camera_rotation_y", ItemType::Float32, 0},
    {0x3008, "camera_rotation_z", ItemType::Float32, 0},
    {0x3009, "record_mode", ItemType::UInt32, 0},
    {0x300A, "output_transform", ItemType::UInt32, 0},
    {0x300B, "DEBUG_SVER", ItemType::UInt32, 0},
    {0x300C, "anamorphic_mode", ItemType::UInt32, 0},
    {0x300D, "timecode_rate", ItemType::Float32, 0},
    {0x300E, "abs_timecode_start", ItemType::UInt32, 0},
    {0x300F, "edge_timecode_start", ItemType::UInt32, 0},
    {0x3010, "gamma_curve", ItemType::UInt32, 0},
    {0x3011, "color_space", ItemType::UInt32, 0},
    {0x3012, "3d_lut_enabled", ItemType::UInt32, 0},
    {0x3013, "sensor_saturation_linear", ItemType::Float32, 0},
    {0x3014, "iso_calibration", ItemType::UInt32, 0},
    {0x3015, "sensor_response_r", ItemType::Float32, 0},
    {0x3016, "sensor_response_g", ItemType::Float32, 0},
    {0x3017, "sensor_response_b", ItemType::Float32, 0},
    {0x3020, "abs_timecode", ItemType::UInt32, 0},
    {0x3021, "edge_timecode", ItemType::UInt32, 0},
    {0x4001, "black_level", ItemType::UInt32, 0},
    {0x4002, "white_level", ItemType::UInt32, 0},
    {0x4003, "payload_crc32", ItemType::UInt32, 0},
};

} // namespace

// The span views the table itself rather than a copy. The table has static storage, so the span
// and the entries in it stay valid for the whole run, and nobody has to free them.
std::span<const SchemaEntry> schemaEntries()
{
    return kEntries;
}

// Halves the range at each step, which works only while the rows ascend by tag. A new row put in
// the wrong place can make its own tag, or others near it, impossible to find, with no error at
// build time. The returned pointer refers to the table row, so callers may keep it but must not
// delete it.
const SchemaEntry* findSchemaByTag(uint16_t tag)
{
    const auto* end = std::end(kEntries);
    // Finds the first row whose tag is not below the wanted one, which need not be an exact match.
    // For 0x2002, which has no row, it stops at 0x2003; for 0x4004, above the last row, it returns
    // `end`.
    const auto* it = std::lower_bound(std::begin(kEntries), end, tag,
                                      [](const SchemaEntry& e, uint16_t t) { return e.tag < t; });
    // The `end` test must come first, because `end` points past the last row and must not be read.
    // The tag comparison then turns a near miss, such as 0x2003 found for 0x2002, into null.
    return it != end && it->tag == tag ? it : nullptr;
}

// Matches the whole key, including case: "iso" finds 0x204C and not "iso_calibration", and "ISO"
// finds nothing. An empty key also gives null, since no row has an empty name.
const SchemaEntry* findSchemaByKey(std::string_view key)
{
    // The rows are ordered by tag and not by name, so a binary search cannot be used here. The
    // cost grows with the table; code that needs the same item often can keep the returned
    // pointer. Were a key listed twice, the row with the lower tag would win.
    for (const auto& e : kEntries) {
        // Compares text and length, not pointers, so `key` may be a slice of a longer string with
        // no terminating zero.
        if (key == e.key) {
            return &e;
        }
    }
    // Fallback names made by keyOfTag, such as "tag_2002", end up here too: they have no row, so
    // such a name cannot be turned back into its tag by this lookup.
    return nullptr;
}

ItemType itemTypeOfTag(uint16_t tag)
{
    const SchemaEntry* e = findSchemaByTag(tag);
    // A UInt32 answer does not prove that the tag is listed: 0x2002 has no row and 0x204C does,
    // yet both give UInt32. Callers that must tell them apart need findSchemaByTag.
    return e ? e->type : ItemType::UInt32;
}

// Returns an owned string in both cases, as the fallback name is built in a local buffer that ends
// with the call.
std::string keyOfTag(uint16_t tag)
{
    if (const SchemaEntry* e = findSchemaByTag(tag)) {
        return e->key;
    }
    char name[16];
    // Pads to four lower-case hex digits, so 0x0042 gives "tag_0042" and 0x208D gives "tag_208d".
    // A 16-bit tag never needs more than four digits, so the name takes nine bytes with its
    // terminator and fits the buffer.
    std::snprintf(name, sizeof name, "tag_%04x", unsigned(tag));
    return name;
}

} // namespace k7q
