#include "prefs/reader/PreferenceRanges.h"

#include <QStringList>

#include <iterator>

namespace {

// The largest size a widget takes, for stored widths and heights.
constexpr double WidgetSizeMax = 16777215;

struct Entry
{
    char const* group; // nullptr: the key in any group (a workspace's layout keys repeat per workspace)
    char const* key;
    PreferenceRange range;
};

// Each numeric key once. The texts are the store's own group and key names.
Entry const Ranges[] = {
    // Export: the on/off numbers of the edit lists (their format versions are taken as stored).
    {"export", "export_timecode", {0, 1}},
    {"export", "export_tcsourceout", {0, 1}},
    {"export", "export_reelname", {0, 1}},
    // Import: the destination, the frame-rate choice and the time-code choices.
    {"import", "import_destination", {0, 2}},
    {"import", "import_fps", {0, 8}},
    {"import", "import_timecode", {0, 1}},
    {"import", "import_tcsourceout", {0, 1}},
    // Snapshots: format TIFF..JPEG, quality Full..Sixteenth.
    {"snapshot", "format", {0, 2}},
    {"snapshot", "quality", {0, 4}},
    {"timeline", "thumbnail_style", {0, 2}},
    // No handles below none, and at least one export job, or the batch list never starts one.
    {"transcode", "transcode_handles", {0, 2147483647.0}},
    {"transcode", "transcode_max_export_jobs", {1, 2147483647.0}},
    {"video_player_memory", "max_memory_pct", {0, 100}},
    // General: 0 leaves the colour updates unlimited; the second monitor is a screen's index.
    {"general_settings", "max_color_correction_display_updates_per_second", {0, 1000}},
    {nullptr, "second_monitor_index", {0, 63}},
    {"color_version_settings", "new_project", {0, 1}},
    {"color_version_settings", "upgrade_project", {0, 2}},
    {"color_version_settings", "load_clip", {0, 2}},
    // A monitor transform: colour-space and gamma ids, mid grey in percent, peak in nits.
    {nullptr, "saved_monitor_setting_color_space", {0, 9999}},
    {nullptr, "saved_monitor_setting_gamma", {0, 9999}},
    {nullptr, "saved_monitor_setting_mid_grey_nits", {1, 100}},
    {nullptr, "saved_monitor_setting_peak_nits", {1, 10000}},
    // Memory limits in MiB.
    {"image_processing", "max_memory_size_bytes", {1, 4294967295.0}},
    {"image_processing", "max_gpu_memory_size_bytes", {1, 4294967295.0}},
    // The main window: full screen off, on one screen or on the second; the workspace; the left panel.
    {"window/mainwindow", "fullscreen_state", {0, 2}},
    {"application_workspace", "workspace", {0, 2}},
    {nullptr, "left_panel_sidebar_width", {0, WidgetSizeMax}},
    {nullptr, "left_panel_tab_state", {0, 2}},
    {"camera_stream", "udp_port", {0, 65535}},
    // Panel sizes a panel keeps per workspace.
    {nullptr, "fixed_width", {0, WidgetSizeMax}},
    {nullptr, "fixed_height", {0, WidgetSizeMax}},
    {nullptr, "size", {0, WidgetSizeMax}},
};

} // namespace

std::optional<PreferenceRange> preferenceRange(QString const& group, QString const& key)
{
    // A key may carry its own subgroups ("matching/x"): its last part names it.
    QString const path = group.isEmpty() ? key : group + QLatin1Char('/') + key;
    int const slash = path.lastIndexOf(QLatin1Char('/'));
    QString const name = path.mid(slash + 1);
    QString const folder = slash < 0 ? QString() : path.left(slash);
    for (Entry const& e : Ranges) {
        if (name != QLatin1String(e.key))
            continue;
        if (!e.group || folder == QLatin1String(e.group) ||
            folder.endsWith(QLatin1Char('/') + QLatin1String(e.group)))
            return e.range;
    }
    return std::nullopt;
}
