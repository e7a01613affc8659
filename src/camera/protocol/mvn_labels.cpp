#include "camera/protocol/mvn_rule_support.h"

#include "camera/protocol/host/mvn_hooks.h"

#include <stdio.h>
#include <string.h>

namespace {

// Built-in monitor names of cameras older than protocol 6.50.
constexpr const char* kMonitorNames[12] = {"LCD 1", "EVF 1",  "HDMI",  "HDSDI 1", "LCD 2",    "EVF 2",
                                           "HDSDI 2", "HDSDI 3", "LCD 3", "EVF 3",  "UHDSDI 1", "UHDSDI 2"};

struct Suffix
{
    const char* text;
    uint32_t monitor;
};

constexpr Suffix kSuffixes[] = {
    {"_LCD", 0},         {"_EVF", 1},          {"_Corix_EVF", 1},     {"_HDMI", 2},          {"_HDSDI", 3},
    {"_REAR_LCD", 4},    {"_REAR_EVF", 5},     {"_REAR_HDSDI1", 6},   {"_REAR_HDSDI2", 7},   {"_LCD3", 8},
    {"_Corix_LCD3", 8},  {"_EVF3", 9},         {"_Corix_EVF3", 9},    {"_REAR_UHDSDI1", 10}, {"_REAR_UHDSDI2", 11},
};

struct Family
{
    const char* name;
    const char* purpose;
};

// Longer names first, so FLIP_MIRROR_SUPPORTED wins over FLIP_MIRROR.
constexpr Family kFamilies[] = {
    {"FLIP_MIRROR_SUPPORTED", "Flip/Mirror Supported"}, {"ALLOW_RETURN_FEED", "Allow Return Feed"},
    {"UI_FLIP_MIRROR", "UI Flip/Mirror"},               {"FRAMED_OVERLAY", "Framed Overlay"},
    {"FLIP_MIRROR", "Flip/Mirror"},                     {"RESOLUTION", "Resolution"},
    {"VIDEO_FLIP", "Video Flip"},                       {"DOCK_MENUS", "Auto Hide Menus"},
    {"BRIGHTNESS", "Brightness"},                       {"OVERLAY", "Overlay"},
    {"ENABLE", "Enable"},                               {"TOOLS", "Tools"},
    {"CURVE", "Curve"},                                 {"MODE", "Mode"},
    {"FREQ", "Frequency"},                              {"FEED", "Look"},
    {"LUT", "LUT"},
};

constexpr const char kMonitorPrefix[] = "MVN_PARAM_MONITOR_";
constexpr const char kPresetPrefix[] = "MVN_PARAM_DISPLAY_PRESET";

uint32_t monitorOfSuffix(const char* suffix)
{
    for (const Suffix& s : kSuffixes)
        if (strcmp(suffix, s.text) == 0)
            return s.monitor;
    return 12;
}

// The family of a monitor row and where its suffix starts; null when the row is no monitor row.
const char* monitorFamily(uint32_t id, const char** suffix)
{
    const char* name = mvn_param_def[id].name;
    if (strncmp(name, kPresetPrefix, sizeof kPresetPrefix - 1) == 0) {
        *suffix = name + sizeof kPresetPrefix - 1;
        return "Display Preset";
    }
    if (strncmp(name, kMonitorPrefix, sizeof kMonitorPrefix - 1) != 0)
        return nullptr;
    const char* rest = name + sizeof kMonitorPrefix - 1;
    for (const Family& f : kFamilies) {
        size_t const n = strlen(f.name);
        if (strncmp(rest, f.name, n) == 0 && rest[n] == '_') {
            *suffix = rest + n;
            return f.purpose;
        }
    }
    return nullptr;
}

// Stores a label made from two parts, unless the entry has one.
void storeLabel(mvn_camera_connection_t* c, uint32_t id, const char* format, const char* a, const char* b)
{
    mvn_param_entry_t& e = c->param[id];
    if (e.label)
        return;
    int const n = snprintf(nullptr, 0, format, a, b);
    if (n < 0)
        return;
    char* label = static_cast<char*>(mvn_malloc(size_t(n) + 1));
    if (!label)
        return;
    snprintf(label, size_t(n) + 1, format, a, b);
    e.label = label;
}

// The camera's name for a monitor, or the built-in one on cameras older than 6.50; false for none.
bool monitorName(mvn_camera_connection_t* c, uint32_t monitor, const char* fallback, char out[C_LIST_STR_SIZE])
{
    c_list_entry_t entry;
    if (_mvn_get_monitor_list_entry(c, monitor, &entry)) {
        _mvn_copy_bounded(out, C_LIST_STR_SIZE, entry.str);
        return true;
    }
    if (mvn::protocol650(c))
        return false;
    _mvn_copy_bounded(out, C_LIST_STR_SIZE, fallback);
    return true;
}

void fixedLabel(mvn_camera_connection_t* c, uint32_t id, const char* from650, const char* before)
{
    if (c && id < MVN_PARAM_COUNT)
        storeLabel(c, id, "%s%s", mvn::protocol650(c) ? from650 : before, "");
}

} // namespace

namespace mvn {

uint32_t monitorModeParam(uint32_t monitor)
{
    constexpr uint32_t kModes[10] = {
        MVN_PARAM_MONITOR_MODE_LCD,         MVN_PARAM_MONITOR_MODE_EVF,         MVN_PARAM_MONITOR_MODE_HDMI,
        MVN_PARAM_MONITOR_MODE_HDSDI,       MVN_PARAM_MONITOR_MODE_REAR_LCD,    MVN_PARAM_MONITOR_MODE_REAR_EVF,
        MVN_PARAM_MONITOR_MODE_REAR_HDSDI1, MVN_PARAM_MONITOR_MODE_REAR_HDSDI2, MVN_PARAM_MONITOR_MODE_LCD3,
        MVN_PARAM_MONITOR_MODE_EVF3};
    return monitor < 10 ? kModes[monitor] : MVN_PARAM_COUNT;
}

uint32_t monitorEnableParam(uint32_t monitor)
{
    switch (monitor) {
    case 3:
        return MVN_PARAM_MONITOR_ENABLE_HDSDI;
    case 6:
        return MVN_PARAM_MONITOR_ENABLE_REAR_HDSDI1;
    case 7:
        return MVN_PARAM_MONITOR_ENABLE_REAR_HDSDI2;
    default:
        return MVN_PARAM_COUNT;
    }
}

uint32_t monitorFlipSupportedParam(uint32_t monitor)
{
    switch (monitor) {
    case 0:
        return MVN_PARAM_MONITOR_FLIP_MIRROR_SUPPORTED_LCD;
    case 1:
        return MVN_PARAM_MONITOR_FLIP_MIRROR_SUPPORTED_Corix_EVF;
    case 4:
        return MVN_PARAM_MONITOR_FLIP_MIRROR_SUPPORTED_REAR_LCD;
    case 5:
        return MVN_PARAM_MONITOR_FLIP_MIRROR_SUPPORTED_REAR_EVF;
    case 8:
        return MVN_PARAM_MONITOR_FLIP_MIRROR_SUPPORTED_LCD3;
    case 9:
        return MVN_PARAM_MONITOR_FLIP_MIRROR_SUPPORTED_EVF3;
    default:
        return MVN_PARAM_COUNT;
    }
}

} // namespace mvn

extern "C" {

uint32_t _mvn_get_monitor(uint32_t id)
{
    if (id >= MVN_PARAM_COUNT)
        return 12;
    const char* suffix = nullptr;
    if (!monitorFamily(id, &suffix))
        return 12;
    return monitorOfSuffix(suffix);
}

int _mvn_get_monitor_list_entry(mvn_camera_connection_t* c, uint32_t monitor, c_list_entry_t* out)
{
    if (!c || !mvn::supported(c, MVN_PARAM_MONITOR_LIST))
        return 0;
    const mvn_param_entry_t& e = c->param[MVN_PARAM_MONITOR_LIST];
    if (!e.list_text || !(e.flags & MVN_FLAG_LIST_VALID))
        return 0;
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return 0;
    c_list_entry_t found;
    int const ok = c_list_import_from_string(list, e.list_text) == C_LIST_OK &&
                   c_list_find_num(list, int(monitor), &found, C_LIST_FIND_EXACT) == C_LIST_OK && out;
    if (ok)
        *out = found;
    c_list_delete(list);
    return ok;
}

int _mvn_get_string_from_list(mvn_camera_connection_t* c, uint32_t id, char* dst, size_t size)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return 0;
    const mvn_param_entry_t& e = c->param[id];
    if (!e.list_text || !(e.flags & MVN_FLAG_LIST_VALID))
        return 0;
    c_list_t* list = c_list_create(&mvn_malloc, &mvn_free);
    if (!list)
        return 0;
    c_list_entry_t current;
    int const ok = c_list_import_from_string(list, e.list_text) == C_LIST_OK &&
                   c_list_get_current_entry(list, &current) == C_LIST_OK;
    if (ok)
        _mvn_copy_bounded(dst, size, current.str);
    c_list_delete(list);
    return ok;
}

void _mvn_create_label_monitor(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT || c->param[id].label)
        return;
    const char* suffix = nullptr;
    const char* purpose = monitorFamily(id, &suffix);
    uint32_t const monitor = purpose ? monitorOfSuffix(suffix) : 12;
    if (monitor > 11)
        return;
    char name[C_LIST_STR_SIZE];
    if (monitorName(c, monitor, kMonitorNames[monitor], name))
        storeLabel(c, id, "%s: %s", name, purpose);
}

void _mvn_create_label_monitor_mux(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT || c->param[id].label)
        return;
    char a[C_LIST_STR_SIZE], b[C_LIST_STR_SIZE], hdmi[C_LIST_STR_SIZE];
    if (!monitorName(c, 4, "LCD", a) || !monitorName(c, 5, "EVF", b) || !monitorName(c, 2, "HDMI", hdmi))
        return;
    size_t const la = strlen(a), lb = strlen(b), shorter = la < lb ? la : lb;
    // The longest common prefix ending with a space, and the longest common suffix starting with one.
    size_t prefix = 0;
    for (size_t i = 0; i < shorter && a[i] == b[i]; ++i)
        if (a[i] == ' ')
            prefix = i + 1;
    size_t suffix = 0;
    for (size_t i = 1; i <= shorter && a[la - i] == b[lb - i]; ++i)
        if (a[la - i] == ' ')
            suffix = i;
    char ab[3 * C_LIST_STR_SIZE];
    if (prefix == 0 && suffix == 0)
        snprintf(ab, sizeof ab, "%s/%s", a, b);
    else if (prefix > suffix)
        snprintf(ab, sizeof ab, "%.*s%s/%s", int(prefix), a, a + prefix, b + prefix);
    else
        snprintf(ab, sizeof ab, "%.*s/%.*s%s", int(la - suffix), a, int(lb - suffix), b, a + la - suffix);
    storeLabel(c, id, "%s / %s Select", ab, hdmi);
}

void _mvn_create_label_power_in(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id < MVN_PARAM_POWER_IN_PERCENT_0 || id > MVN_PARAM_POWER_IN_PRESENT_9 || c->param[id].label)
        return;
    static constexpr const char* kPurposes[] = {"Percent", "Runtime", "Voltage", "Current", "Present"};
    c_list_entry_t entry;
    if (_mvn_get_indexed_list_entry(c, id, &entry))
        storeLabel(c, id, "%s: %s", entry.str, kPurposes[(id - MVN_PARAM_POWER_IN_PERCENT_0) / 10]);
}

void _mvn_create_label_power_out(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id < MVN_PARAM_POWER_OUT_ENABLE_0 || id > MVN_PARAM_POWER_OUT_CURRENT_9 || c->param[id].label)
        return;
    static constexpr const char* kPurposes[] = {"Enable", "Status", "Reset", "Current"};
    c_list_entry_t entry;
    if (_mvn_get_indexed_list_entry(c, id, &entry))
        storeLabel(c, id, "%s: %s", entry.str, kPurposes[(id - MVN_PARAM_POWER_OUT_ENABLE_0) / 10]);
}

void _mvn_create_label_side_ui(mvn_camera_connection_t* c, uint32_t id)
{
    if (!c || id >= MVN_PARAM_COUNT)
        return;
    const char* name = mvn::textOf(c, MVN_PARAM_SIDE_UI_NAME);
    if (!mvn::supported(c, MVN_PARAM_SIDE_UI_NAME) || !*name)
        name = "Side UI";
    storeLabel(c, id, "%s: %s", name, "Brightness");
}

void _mvn_create_label_gamma_space(mvn_camera_connection_t* c, uint32_t id)
{
    fixedLabel(c, id, "Gamma Curve", "Graded Gamma Curve");
}

void _mvn_create_label_k7q_metadata_curve(mvn_camera_connection_t* c, uint32_t id)
{
    fixedLabel(c, id, "Gamma Curve", "K7Q Metadata Curve");
}

void _mvn_create_label_lut_feed_1(mvn_camera_connection_t* c, uint32_t id)
{
    fixedLabel(c, id, "Output Transform: Creative 3D LUT", "Look B: LUT");
}

const char* mvn_get_label(mvn_camera_connection_t* c, uint32_t id)
{
    if (id >= MVN_PARAM_COUNT)
        return nullptr;
    const mvn_param_def_t& row = mvn_param_def[id];
    if (!row.label_fn)
        return row.label;
    if (!c)
        return nullptr;
    // The label lives in the connection, which a packet being processed may be changing.
    mvn_mutex_lock(0);
    row.label_fn(c, id);
    const char* label = c->param[id].label;
    mvn_mutex_unlock(0);
    return label;
}

} // extern "C"
