#pragma once

#include "frames/Context.h"
#include "frames/GpuDeviceSelection.h"

#include <cstdint>
#include <string>
#include <vector>

class QSettings;

// How frames are processed: renders at once, CPU and GPU memory limits, which GPU back end and devices,
// GPU decoding and sharing with the OpenGL display. A plain record: readers and the page use the fields.
class ImageProcessingSettings
{
public:
    // More device records than any machine has; a larger stored count is a damaged file.
    static constexpr int MaxStoredDevices = 64;

    ImageProcessingSettings();

    // Appends the stored devices to the lists, so an object is loaded once.
    void loadSettings(QSettings& settings);
    // Also clears cudaEnabled.
    void saveSettings(QSettings& settings);
    void notifyChanged() {}

    // After the start, given what frames are processed on and whether devices of each kind were listed: when
    // none of the back ends these settings choose runs, each is turned off, so that the settings hold what
    // runs. Returns the warning that says so, empty when nothing changed.
    std::string keepToStartedEngine(TOVA::ProcessingEngine running, bool openCLFound, bool metalFound);

    int simultaneousRenders;
    std::int64_t maxMemory = 2147483648ll;    // bytes
    std::int64_t maxGpuMemory = 2147483648ll; // bytes
    bool gpuDecodeEnabled = false;
    bool gpuOpenGLInteropEnabled = true;
    bool openCLEnabled = true;
    bool cudaEnabled = true;
    bool metalEnabled = true;
    std::vector<OpenCLDeviceInfo> openCLDevices;
    std::vector<CudaDeviceInfo> cudaDevices;
    std::vector<MetalDeviceInfo> metalDevices;
};
