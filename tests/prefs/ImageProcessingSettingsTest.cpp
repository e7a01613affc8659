// The image-processing settings: memory limits in MiB (and the GPU limit's byte form), the back-end
// switches and their first-run rule, and the numbered device records.
#include "prefs/ImageProcessingSettings.h"

#include "platform/os/UsableCpuCount.h"

#include "core/CapturedLog.h"
#include "prefs/PreferencesTestSupport.h"

#include <thread>

namespace {

class ImageProcessingSettingsTest : public PreferencesTest
{
protected:
    static ImageProcessingSettings loaded()
    {
        ImageProcessingSettings settings;
        settings.loadSettings(*store());
        return settings;
    }
    static void save(ImageProcessingSettings& settings) { settings.saveSettings(*store()); }
};

TEST_F(ImageProcessingSettingsTest, FreshStoreGivesTheDefaults)
{
    ImageProcessingSettings const settings = loaded();
    EXPECT_EQ(settings.simultaneousRenders, int(zarn::os::usableCpuCount()));
    EXPECT_EQ(settings.maxMemory, 2048ll << 20);
    EXPECT_EQ(settings.maxGpuMemory, 2048ll << 20);
    EXPECT_FALSE(settings.openCLEnabled);
    EXPECT_TRUE(settings.gpuDecodeEnabled);
    EXPECT_TRUE(settings.gpuOpenGLInteropEnabled);
    EXPECT_FALSE(settings.cudaEnabled);
    EXPECT_TRUE(settings.metalEnabled); // the first-run rule
    EXPECT_TRUE(settings.openCLDevices.empty());
    EXPECT_TRUE(settings.metalDevices.empty());
}

TEST_F(ImageProcessingSettingsTest, MemoryLimitsAreMiBAndALargeGpuLimitIsBytes)
{
    struct Case
    {
        QVariant storedGpu;
        std::int64_t gpuBytes;
    };
    for (Case const& c :
         {Case{4096, 4294967296ll}, Case{1073741824u, 1073741824ll << 20}, Case{2147483648u, 2147483648ll}}) {
        write({{"image_processing/max_gpu_memory_size_bytes", c.storedGpu}});
        EXPECT_EQ(loaded().maxGpuMemory, c.gpuBytes) << c.storedGpu.toString().toStdString();
    }

    write({{"image_processing/max_memory_size_bytes", 3000}});
    ImageProcessingSettings settings = loaded();
    EXPECT_EQ(settings.maxMemory, 3000ll * 1048576);
    save(settings);
    EXPECT_EQ(stored("image_processing/max_memory_size_bytes").toUInt(), 3000u);
    // The byte form read above goes back as whole MiB.
    EXPECT_EQ(stored("image_processing/max_gpu_memory_size_bytes").toUInt(), 2048u);
}

TEST_F(ImageProcessingSettingsTest, OutOfRangeLimitsAreClampedBeforeSaving)
{
    struct Case
    {
        std::int64_t memory;
        std::int64_t gpuMemory;
        std::uint32_t storedMemory;
        std::uint32_t storedGpu;
    };
    for (Case const& c : {Case{-1, -(4ll << 20), 0u, 0u},
                          // 2^32 MiB would wrap to 0; the GPU limit stays MiB only up to 2^30 MiB.
                          Case{4294967296ll << 20, 4294967296ll << 20, 4294967295u, 1073741824u},
                          Case{(5ll << 20) + 7, (6ll << 20) + 9, 5u, 6u}}) {
        ImageProcessingSettings settings;
        settings.maxMemory = c.memory;
        settings.maxGpuMemory = c.gpuMemory;
        save(settings);
        EXPECT_EQ(stored("image_processing/max_memory_size_bytes").toUInt(), c.storedMemory) << c.memory;
        EXPECT_EQ(stored("image_processing/max_gpu_memory_size_bytes").toUInt(), c.storedGpu) << c.gpuMemory;
    }
}

TEST_F(ImageProcessingSettingsTest, BackEndSwitchesAndTheFirstRunRule)
{
    struct Case
    {
        Values values;
        bool openCL;
        bool metal;
        bool interop;
    };
    Case const cases[] = {
        // OpenCL switched off once: Metal is not chosen for the user.
        {{{"image_processing/open_cl_enabled", false}}, false, false, true},
        {{{"image_processing/metal_enabled", false}}, false, false, true},
        {{{"image_processing/open_cl_enabled", true}}, true, false, true},
        {{{"image_processing/simultaneous_renderers", 3}}, false, true, true},
        // The older CUDA interop key is the default of the current one, which wins when present.
        {{{"image_processing/cuda_opengl_interop_enabled", false}}, false, true, false},
        {{{"image_processing/cuda_opengl_interop_enabled", false},
          {"image_processing/gpu_opengl_interop_enabled", true}},
         false,
         true,
         true},
    };
    for (Case const& c : cases) {
        QFile::remove(path());
        write(c.values);
        ImageProcessingSettings const settings = loaded();
        SCOPED_TRACE(c.values.begin()->first);
        EXPECT_EQ(settings.openCLEnabled, c.openCL);
        EXPECT_EQ(settings.metalEnabled, c.metal);
        EXPECT_EQ(settings.gpuOpenGLInteropEnabled, c.interop);
    }
}

TEST_F(ImageProcessingSettingsTest, CudaIsAlwaysOff)
{
    write({{"image_processing/cuda_enabled", true}});
    ImageProcessingSettings settings = loaded();
    EXPECT_FALSE(settings.cudaEnabled);
    settings.cudaEnabled = true;
    save(settings);
    EXPECT_FALSE(settings.cudaEnabled);
    EXPECT_EQ(stored("image_processing/cuda_enabled").toString(), QStringLiteral("false"));
}

TEST_F(ImageProcessingSettingsTest, DeviceRecordsRoundTripAndStaleOnesAreIgnored)
{
    ImageProcessingSettings settings;
    OpenCLDeviceInfo openCL;
    openCL.deviceIndex = 2;
    openCL.deviceName = "cpu-device";
    openCL.platformName = "Portable";
    settings.openCLDevices = {openCL};
    MetalDeviceInfo first;
    first.deviceIndex = 0;
    first.deviceName = "Metal A";
    first.memorySize = 8192;
    first.openGLDevice = true;
    MetalDeviceInfo second = first;
    second.deviceIndex = 1;
    second.deviceName = "Metal B";
    settings.metalDevices = {first, second};
    save(settings);
    EXPECT_EQ(stored("image_processing/open_cl_device_name0").toString(), QStringLiteral("cpu-device"));
    EXPECT_EQ(stored("image_processing/open_cl_device_index0").toString(), QStringLiteral("2"));
    EXPECT_FALSE(has("image_processing/open_cl_device_id0"));

    // The second Metal device removed later: its keys stay in the file but are not read back.
    settings.metalDevices.pop_back();
    save(settings);
    EXPECT_EQ(stored("image_processing/metal_device_count").toInt(), 1);
    EXPECT_TRUE(has("image_processing/metal_device_name1"));

    ImageProcessingSettings const read = loaded();
    ASSERT_EQ(read.openCLDevices.size(), 1u);
    EXPECT_TRUE(read.openCLDevices[0].sameDevice(openCL));
    ASSERT_EQ(read.metalDevices.size(), 1u);
    EXPECT_TRUE(read.metalDevices[0].sameDevice(first));
    // Neither the memory size nor the OpenGL flag is written.
    EXPECT_EQ(read.metalDevices[0].memorySize, 0u);
    EXPECT_FALSE(read.metalDevices[0].openGLDevice);
}

TEST_F(ImageProcessingSettingsTest, StoredDeviceCountIsBounded)
{
    CapturedLog log;
    write({{"image_processing/open_cl_device_count", 2000000000},
           {"image_processing/metal_device_count", 3},
           {"image_processing/metal_device_id1", 77},
           {"image_processing/metal_opengl_device1", true},
           {"image_processing/open_cl_device_name63", "last"}});
    ImageProcessingSettings const settings = loaded();
    ASSERT_EQ(settings.openCLDevices.size(), 64u);
    EXPECT_EQ(settings.openCLDevices.back().deviceName, "last");
    EXPECT_TRUE(log.contains("Preferences list 2000000000 OpenCL devices; reading only the first 64"));
    // Positions the file lacks read as empty records; the id and the OpenGL flag are read when present.
    ASSERT_EQ(settings.metalDevices.size(), 3u);
    EXPECT_EQ(settings.metalDevices[1].deviceId, 77u);
    EXPECT_TRUE(settings.metalDevices[1].openGLDevice);
    EXPECT_TRUE(settings.metalDevices[2].deviceName.empty());
}

// After a start the settings hold the back end that runs: one the start could not open is turned off,
// saying why and what runs instead; a chosen back end that runs, or none chosen, changes nothing.
TEST_F(ImageProcessingSettingsTest, ABackEndTheStartCouldNotOpenIsTurnedOffSayingWhy)
{
    using Engine = TOVA::ProcessingEngine;
    std::string const openCLNotFound =
        "OpenCL image processing could not start: no OpenCL device was found, so frames are processed on the "
        "CPU. OpenCL is now off in the preferences; choose it again on their System page once a device "
        "works.";
    std::string const openCLNotOpened =
        "OpenCL image processing could not start: no OpenCL device could be opened, so frames are processed "
        "on the CPU. OpenCL is now off in the preferences; choose it again on their System page once a "
        "device works.";
    std::string const metalNotFound =
        "Metal image processing could not start: no Metal device was found, so frames are processed on the "
        "CPU. Metal is now off in the preferences; choose it again on their System page once a device works.";
    struct Case
    {
        bool openCL, metal;
        Engine running;
        bool openCLFound, metalFound;
        bool openCLAfter, metalAfter;
        std::string said;
    };
    Case const cases[] = {
        {true, false, Engine::OpenCL, true, true, true, false, ""},
        {false, true, Engine::Metal, true, true, false, true, ""},
        {false, false, Engine::Cpu, true, true, false, false, ""},
        // Two chosen by hand: the one that runs keeps both as they are.
        {true, true, Engine::OpenCL, true, true, true, true, ""},
        {true, false, Engine::Cpu, false, false, false, false, openCLNotFound},
        {true, false, Engine::Cpu, true, true, false, false, openCLNotOpened},
        {false, true, Engine::Cpu, false, false, false, false, metalNotFound},
        {true, true, Engine::Cpu, false, false, false, false, openCLNotFound + " " + metalNotFound},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.openCL << c.metal << int(c.running) << c.openCLFound);
        QFile::remove(path());
        ImageProcessingSettings settings;
        settings.openCLEnabled = c.openCL;
        settings.metalEnabled = c.metal;
        settings.openCLDevices.resize(1);
        settings.openCLDevices.front().deviceName = "chosen";
        EXPECT_EQ(settings.keepToStartedEngine(c.running, c.openCLFound, c.metalFound), c.said);
        EXPECT_EQ(settings.openCLEnabled, c.openCLAfter);
        EXPECT_EQ(settings.metalEnabled, c.metalAfter);
        // The device stays chosen for when the user turns the back end on again; the file holds what runs.
        save(settings);
        ImageProcessingSettings const reread = loaded();
        EXPECT_EQ(reread.openCLEnabled, c.openCLAfter);
        EXPECT_EQ(reread.metalEnabled, c.metalAfter);
        ASSERT_EQ(reread.openCLDevices.size(), 1u);
        EXPECT_EQ(reread.openCLDevices.front().deviceName, "chosen");
    }
}

} // namespace
