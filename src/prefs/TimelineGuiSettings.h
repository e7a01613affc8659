#pragma once

class QSettings;

// The timeline window's display settings. The thumbnail style lives in the preferences store; the snapping
// flag in the window's own layout file, saved when it changes; the edit tool is never saved.
class TimelineGuiSettings
{
public:
    // Also reads the snapping flag from the layout file.
    TimelineGuiSettings();

    // A stored style outside 0 to 2 reads as 0.
    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);
    void loadQuickSettings();
    void saveQuickSettings();

    int thumbnailStyle = 0; // 0 name plus thumbnail, 1 filmstrip, 2 name
    int editTool = 0;
    bool snappingEnabled = true;
};
