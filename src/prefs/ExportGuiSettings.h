#pragma once

#include <QStringList>

class QSettings;

// The export preferences. The five "unsupported" fields are hand-edited switches of the Avid export
// dialogs: read, never written.
class ExportGuiSettings
{
public:
    ExportGuiSettings();

    // The three two-valued EDL choices read as 0 when out of range.
    void loadSettings(QSettings& settings);
    void saveSettings(QSettings& settings);

    bool exportPrompt = false;
    int fcp7xmlVersion = 5;
    int fcpXxmlVersion = 13;
    bool exportLeftOrRight = false;
    bool colorCompatibleFCPXML = false;
    bool unsupportedDirectAvidCompressionAccess = false;
    QStringList unsupportedCustomDirectAvidCompressionCodecs;
    QStringList unsupportedCustomDirectAvidCompressionFrameRates;
    QStringList unsupportedCustomDirectAvidCompressionSignalRates;
    QStringList unsupportedCustomAvidDnxCompressionFrameRates;
    int exportTimecode = 0;    // 0 absolute, 1 edge
    int exportTimecodeInt = 0; // 0 inclusive, 1 exclusive
    int exportReelName = 1;    // 0 eight, 1 sixteen characters
};
