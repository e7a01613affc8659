#pragma once

class QSettings;

// The transcode preferences: default handle frames, parallel export jobs, and whether queued jobs start
// at once.
class TranscodeGuiSettings
{
public:
    TranscodeGuiSettings();

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    int transcodeHandles = 0;
    int maxExportJobs = 1;
    bool transcodePrompt = false;
    bool renderImmediately = true;
};
