#pragma once
// Group and key names of the preferences store that more than one module reads.

namespace ZarnPreferences {

inline constexpr char autosaveGroup[] = "autosave";
inline constexpr char enableAutosave[] = "enabled";
inline constexpr char saveInterval[] = "save_interval";

inline constexpr char projectIoGroup[] = "project_io";
inline constexpr char recentProjects[] = "recent_projects";

} // namespace ZarnPreferences
