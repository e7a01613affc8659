#pragma once
// The application's working modes and the viewer's per-workspace memory keyed by them.

enum ModeSettings : int
{
    ModeMotion = 0,
    ModeMotionExport = 1,
    ModeStillsImport = 2,
    ModeStillsColor = 3,
    ModeStillsExport = 4,
    ModeTranscode = 5,
};

enum AppWorkspaces : int
{
    WorkspaceMotion = 0,
    WorkspaceStills = 1,
    WorkspaceTranscode = 2,
};
