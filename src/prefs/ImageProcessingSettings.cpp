/*
 * Moves the render count, memory limits and GPU choices between a QSettings store and plain
 * fields, and turns off back ends that did not start. Memory limits are bytes in the object and
 * whole MiB in the store, so loading shifts left by 20 bits and saving shifts right. Device lists
 * are stored as a count plus numbered keys, one set for each position. Once the processing engine
 * has started, keepToStartedEngine compares the chosen back ends with the running one and returns
 * a text for the user.
 */
#include "prefs/ImageProcessingSettings.h"

#include "platform/os/UsableCpuCount.h"

#include "core/Logger.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "prefs/reader/PreferenceReader.h"

#include <QSettings>

#include <algorithm>
#include <thread>

namespace {

// 2048 MiB shifted left by 20 bits is 2147483648 bytes, the value both limits have before loading.
constexpr int MiBShift = 20;
constexpr std::uint32_t DefaultMemoryMiB = 2048;
// A stored GPU limit above this is bytes, not MiB.
constexpr std::uint32_t LargestGpuMiB = 1u << 30;

int hardwareThreads()
{
    return int(zarn::os::usableCpuCount());
}

// Builds the key of one device field: position 0 appends "0" to the prefix, position 12 appends
// "12".
QString positional(QString const& prefix, int position)
{
    return prefix + QString::number(position);
}

// The stored device count, bounded so that a damaged file cannot make loading read without end.
int storedDeviceCount(PreferenceReader const& reader, QString const& key, char const* kind)
{
    // A zero or negative count is passed on as it is; the loading loops then do not run.
    int const count = reader.readInt(key, 0);
    if (count > ImageProcessingSettings::MaxStoredDevices) {
        Logger::Instance().log(Logger::LevelSevere,
                               "Preferences list %d %s devices; reading only the first %d", count, kind,
                               ImageProcessingSettings::MaxStoredDevices);
        return ImageProcessingSettings::MaxStoredDevices;
    }
    return count;
}

// Serves OpenCL and Metal records alike, as both have these four fields. Absent keys do not end
// the list: they give a device with zeros and empty names, so the stored count alone decides how
// many devices are read.
template <typename Device>
Device readDevice(QSettings& settings, int position, QString const& id, QString const& index,
                  QString const& name, QString const& platform)
{
    PreferenceReader const reader(settings);
    Device device;
    device.deviceId = reader.readUInt(positional(id, position), 0u);
    device.deviceIndex = reader.readUInt(positional(index, position), 0u);
    device.deviceName = settings.value(positional(name, position)).toString().toStdString();
    device.platformName = settings.value(positional(platform, position)).toString().toStdString();
    return device;
}

// Takes the type common to both device kinds. The index is stored as decimal text, and the names
// pass through QString as UTF-8.
void writeDevice(QSettings& settings, int position, GpuDeviceInfo const& device, QString const& index,
                 QString const& name, QString const& platform)
{
    settings.setValue(positional(index, position), QString::number(device.deviceIndex));
    settings.setValue(positional(name, position), QString::fromStdString(device.deviceName));
    settings.setValue(positional(platform, position), QString::fromStdString(device.platformName));
}

// Whole MiB for the store. A negative limit or one too large for the file's 32-bit field is clamped, so that
// no wrapped value is written.
std::uint32_t storedMiB(std::int64_t bytes, std::uint32_t largest)
{
    // The shift comes first and drops any part of a MiB: 3221225472 bytes give 3072, and 1572864
    // bytes (1.5 MiB) give 1. A negative limit is still negative after the shift, so the clamp can
    // turn it into 0.
    return std::uint32_t(std::clamp<std::int64_t>(bytes >> MiBShift, 0, largest));
}

} // namespace

ImageProcessingSettings::ImageProcessingSettings() : simultaneousRenders(hardwareThreads()) {}

void ImageProcessingSettings::loadSettings(QSettings& settings)
{
    using namespace ZarnPreferences;

    settings.beginGroup(imageProcessingGroup);
    // With 8 hardware threads the bounds below are 1 and 32. The inner max keeps the upper bound
    // at 4 or more even for a thread count of 0.
    PreferenceReader const reader(settings);
    // The image-processing page offers 1 to four frames per hardware thread.
    simultaneousRenders =
        reader.readInt(ZarnPreferences::simultaneousRenders, hardwareThreads(), 1, 4 * std::max(1, hardwareThreads()));
    // A budget of 0 MiB would leave processing no memory at all.
    maxMemory = std::int64_t(reader.readUInt(ZarnPreferences::maxMemory, DefaultMemoryMiB)) << MiBShift;

    // Presence is noted apart from the value, because a stored "false" is a choice and a missing
    // key is not.
    bool const hasOpenCLKey = settings.contains(ZarnPreferences::openCLEnabled);
    openCLEnabled = reader.readBool(ZarnPreferences::openCLEnabled, false);
    int const openCLCount = storedDeviceCount(reader, openCLDeviceCount, "OpenCL");
    for (int position = 0; position < openCLCount; ++position) {
        openCLDevices.push_back(readDevice<OpenCLDeviceInfo>(
            settings, position, openCLDeviceId, openCLDeviceIndex, openCLDeviceName, openCLPlatformName));
    }

    gpuDecodeEnabled = reader.readBool(ZarnPreferences::gpuDecodeEnabled, true);
    // The interop switch once had a CUDA-only key; it is the default of the current one.
    bool const oldInterop = reader.readBool(cudaOpenGLInteropEnabled, true);
    gpuOpenGLInteropEnabled = reader.readBool(ZarnPreferences::gpuOpenGLInteropEnabled, oldInterop);
    // CUDA is never taken from the store: loading and saving both force it off, although the field
    // starts as true.
    cudaEnabled = false;

    // The Metal key is looked up only when the OpenCL key is absent, since one of them is enough
    // to show that a choice was stored. A store that has either key with both back ends off
    // therefore keeps them off.
    bool const hasMetalKey = !hasOpenCLKey && settings.contains(ZarnPreferences::metalEnabled);
    metalEnabled = reader.readBool(ZarnPreferences::metalEnabled, false);
    // A stored 2048 is read as MiB and becomes 2147483648 bytes; a stored 2147483648 lies above
    // LargestGpuMiB and is kept as that many bytes.
    std::uint32_t const gpuLimit = reader.readUInt(ZarnPreferences::maxGpuMemory, DefaultMemoryMiB);
    maxGpuMemory = gpuLimit <= LargestGpuMiB ? std::int64_t(gpuLimit) << MiBShift : std::int64_t(gpuLimit);

    int const metalCount = storedDeviceCount(reader, metalDeviceCount, "Metal");
    for (int position = 0; position < metalCount; ++position) {
        auto device = readDevice<MetalDeviceInfo>(settings, position, metalDeviceId, metalDeviceIndex,
                                                  metalDeviceName, metalPlatformName);
        device.openGLDevice = reader.readBool(positional(metalOpenGLDevice, position), false);
        metalDevices.push_back(device);
    }

    // A first run chooses a GPU back end rather than none.
    if (!hasOpenCLKey && !hasMetalKey && !openCLEnabled && !cudaEnabled && !metalEnabled)
        metalEnabled = true;
    settings.endGroup();
}

void ImageProcessingSettings::saveSettings(QSettings& settings)
{
    using namespace ZarnPreferences;

    settings.beginGroup(imageProcessingGroup);
    settings.setValue(ZarnPreferences::simultaneousRenders, simultaneousRenders);
    settings.setValue(ZarnPreferences::maxMemory, storedMiB(maxMemory, UINT32_MAX));
    settings.setValue(ZarnPreferences::gpuDecodeEnabled, gpuDecodeEnabled);
    settings.setValue(ZarnPreferences::gpuOpenGLInteropEnabled, gpuOpenGLInteropEnabled);
    settings.setValue(ZarnPreferences::openCLEnabled, openCLEnabled);
    // The count limits what the next load reads, so numbered keys left over from a longer list are
    // ignored.
    settings.setValue(openCLDeviceCount, int(openCLDevices.size()));
    for (std::size_t position = 0; position < openCLDevices.size(); ++position) {
        writeDevice(settings, int(position), openCLDevices[position], openCLDeviceIndex, openCLDeviceName,
                    openCLPlatformName);
    }
    cudaEnabled = false;
    settings.setValue(ZarnPreferences::cudaEnabled, false);
    settings.setValue(ZarnPreferences::metalEnabled, metalEnabled);
    // Above LargestGpuMiB a stored value would read back as bytes.
    settings.setValue(ZarnPreferences::maxGpuMemory, storedMiB(maxGpuMemory, LargestGpuMiB));
    settings.setValue(metalDeviceCount, int(metalDevices.size()));
    for (std::size_t position = 0; position < metalDevices.size(); ++position) {
        writeDevice(settings, int(position), metalDevices[position], metalDeviceIndex, metalDeviceName,
                    metalPlatformName);
    }
    settings.endGroup();
}

// Expects to be called once the running engine is known. It changes only the enabled flags in this
// object; storing them takes a later saveSettings.
std::string ImageProcessingSettings::keepToStartedEngine(TOVA::ProcessingEngine running, bool openCLFound,
                                                         bool metalFound)
{
    bool const openCLRuns = running == TOVA::ProcessingEngine::OpenCL;
    bool const metalRuns = running == TOVA::ProcessingEngine::Metal;
    // One chosen back end that runs is enough: with both enabled and Metal running, OpenCL stays
    // enabled too. With neither enabled, the CPU was the choice and there is nothing to report.
    if ((openCLEnabled && openCLRuns) || (metalEnabled && metalRuns) || (!openCLEnabled && !metalEnabled))
        return {};
    std::string const instead = openCLRuns ? "with OpenCL" : metalRuns ? "with Metal" : "on the CPU";
    std::vector<std::string> said;
    // Clears the flag through the reference and adds one sentence group for that back end; a back
    // end that was already off adds nothing.
    auto drop = [&](bool& enabled, std::string const& name, bool found) {
        if (!enabled)
            return;
        enabled = false;
        said.push_back(
            name + " image processing could not start: " +
            (found ? "no " + name + " device could be opened" : "no " + name + " device was found") +
            ", so frames are processed " + instead + ". " + name +
            " is now off in the preferences; choose it again on their System page once a device "
            "works.");
    };
    drop(openCLEnabled, "OpenCL", openCLFound);
    drop(metalEnabled, "Metal", metalFound);
    // With both back ends dropped, the OpenCL text comes first and a single space separates it
    // from the Metal text.
    std::string joined;
    for (std::string const& line : said)
        joined += (joined.empty() ? "" : " ") + line;
    return joined;
}
