#pragma once

#include <QString>

class QSettings;

// The process-wide audio-matching preferences; the audio panel and the matching handler read and write the
// fields directly.
class AudioMatchSettings
{
public:
    static AudioMatchSettings& instance();

    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    QString matchFolder;
    int matchTarget = 0;
    int matchRateOverride = 0;
    bool copyMetadata = false;
    // Bits: 1 scene, 2 take, 4 note.
    int copyMetadataFields = 7;
    QString preferredMatchFolder;
    bool preferredMatchingEnabled = false;
    int scanDepth = 1;

private:
    AudioMatchSettings() = default;
};
