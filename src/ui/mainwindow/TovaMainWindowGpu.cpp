// GPU start-up behind a crash guard: a marker file lives in the data folder while a start is in progress,
// so a start that finds one switches the GPU back ends off before opening any device.
#include "ui/mainwindow/GpuStartOptions.h"
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "decode/Context.h"
#include "effects/EffectsSettings.h"
#include "frames/Context.h"
#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "prefs/ImageProcessingSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"

#include <QDir>
#include <QFile>

namespace {

QString guardPath()
{
    return QDir::toNativeSeparators(ZarnApplication::appSettingsPath() + "/ocl_start.temp");
}

// While this file exists, a leftover marker is not taken for a crash.
QString ignorePath()
{
    return QDir::toNativeSeparators(ZarnApplication::appSettingsPath() + "/ocl_start.ignore");
}

} // namespace

// Turns the settings into start options without opening a device; initGpus hands the result to the
// shared context.
GpuStartOptions makeGpuStartOptions(ImageProcessingSettings const& ips, int cpuUsagePercent,
                                    std::uint64_t gpuMemoryPerFrame)
{
    GpuStartOptions o;
    o.processing.simultaneousRenders = ips.simultaneousRenders;
    o.processing.maxMemory = std::uint64_t(ips.maxMemory);
    // 100.0 keeps the division in floating point: 75 gives 0.75, where whole numbers would give 0.
    o.processing.effectsThreadPct = float(cpuUsagePercent / 100.0);
    o.processing.maxGpuMemory = std::uint64_t(ips.maxGpuMemory);

    // A negative count is raised to 0 first; cast directly, -1 would become the largest 64-bit
    // number.
    o.decode.asyncDecodeCount = std::uint64_t(std::max(0, ips.simultaneousRenders));
    o.decode.gpuDecodeEnabled = ips.gpuDecodeEnabled;
    o.decode.gpuOpenGLInteropEnabled = ips.gpuOpenGLInteropEnabled;
    o.decode.openCLEnabled = ips.openCLEnabled;
    o.decode.cudaEnabled = ips.cudaEnabled;
    o.decode.metalEnabled = ips.metalEnabled;

    // OpenCL and CUDA rule each other out: with both on, no branch matches, since Metal needs both
    // off, and o.backend keeps its default. A back end with an empty device list is not picked
    // either.
    if (ips.openCLEnabled && !ips.cudaEnabled && !ips.openCLDevices.empty())
        o.backend = GpuBackend::OpenCL;
    else if (ips.cudaEnabled && !ips.openCLEnabled && !ips.cudaDevices.empty())
        o.backend = GpuBackend::Cuda;
    else if (ips.metalEnabled && !ips.openCLEnabled && !ips.cudaEnabled && !ips.metalDevices.empty())
        o.backend = GpuBackend::Metal;
    // The memory limits are strict: a value equal to the threshold does not qualify. At most one
    // of the two interop flags below can be set, as each also needs its own back end.
    bool const interopMemory = ips.maxGpuMemory > GpuStartOptions::InteropThreshold;
    o.decode.gpuDecodeCapable =
        o.backend != GpuBackend::None && ips.maxGpuMemory > GpuStartOptions::GpuDecodeThreshold;
    o.decode.cudaOpenGLInteropCapable = o.backend == GpuBackend::Cuda && interopMemory;
    o.decode.openCLOpenGLInteropCapable = o.backend == GpuBackend::OpenCL && interopMemory;

    o.openCL.reserved1.clear();
    o.openCL.reserved2.clear();
    o.openCL.memoryPerQueue = gpuMemoryPerFrame;
    // The queue counts follow the enabled switches, not the chosen back end: with OpenCL and CUDA
    // both on, no back end is picked but six OpenCL queues are still asked for.
    o.openCL.queueCount = ips.openCLEnabled ? 6 : 0;

    o.metal.numberOfCommandQueues = ips.metalEnabled ? 8 : 0;
    o.metal.gpuMemoryPerFrame = GpuStartOptions::MetalMemoryPerFrame;
    return o;
}

// True means an earlier start left its marker and no ignore file is present. A first start finds
// no marker, creates one and returns false; if it dies before endGpuCrashGuard removes the marker,
// the next start gets true here.
bool TovaMainWindow::beginGpuCrashGuard()
{
    QFile guard(guardPath());
    if (guard.open(QIODevice::ReadOnly | QIODevice::Text)) {
        guard.close();
        QFile ignore(ignorePath());
        if (ignore.open(QIODevice::ReadOnly | QIODevice::Text)) {
            ignore.close();
            return false;
        }
        return true;
    }
    // Without a marker the next start cannot tell a crash of this one; it says nothing either.
    QDir().mkpath(ZarnApplication::appSettingsPath());
    if (guard.open(QIODevice::WriteOnly | QIODevice::Text))
        guard.close();
    return false;
}

// Has to run before initGpus, which reads the same settings. With all three switches off
// makeGpuStartOptions picks no back end, and saving carries that over to later starts.
void TovaMainWindow::disableGpusAfterCrash()
{
    boost::shared_ptr<ImageProcessingSettings> const ips = preferences->getImageProcessingSettings();
    ips->openCLEnabled = false;
    ips->cudaEnabled = false;
    ips->metalEnabled = false;
    preferences->saveSettings();
}

void TovaMainWindow::endGpuCrashGuard(bool crashed)
{
    if (crashed) {
        Logger::Instance().log(2, "OpenCL and CUDA were disabled due to a crash on a previous attempt to start.");
        Logger::Instance().sendException("GPU forced off due to possible startup crash.", false);
    }
    // Removed after a reported crash too, or the next start would be taken for another one.
    QFile::remove(guardPath());
}

void TovaMainWindow::initGpus()
{
    boost::shared_ptr<ImageProcessingSettings> const ips = preferences->getImageProcessingSettings();
    GpuStartOptions options = makeGpuStartOptions(*ips, preferences->getEffectsSettings()->cpuUsagePercent,
                                                  preferences->getGeneralSettings()->getGPUMemoryPerFrame());

    QString cacheFolder = ZarnApplication::appOpenCLCacheDir();
    // A cache folder that cannot be made does not stop the start: the path is passed on empty.
    if (!QDir(cacheFolder).exists() && !QDir().mkpath(cacheFolder)) {
        cacheFolder.clear();
        Logger::Instance().log(4, "Unable to create cache directory");
    }
    options.openCL.cacheFolder = cacheFolder.toStdString();

    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    // Once per process: a context that is already open keeps its devices. The shared context is made
    // ready for use but without its decode set-up, which only this takes.
    Logger& logger = Logger::Instance();
    // Worked out before init, which can change the answer, and used again below. The order of the
    // tests keeps a null decodeContext from being followed.
    bool const starting =
        context->isShutDown() || !context->decodeContext || !context->decodeContext->isEnvironmentReady();
    if (starting && !context->init(&options.processing, &options.decode, &options.openCL, ips->openCLDevices,
                                   &options.metal, ips->metalDevices))
        logger.log(1, "The raw-clip decoders could not start: clips will not play or export");

    // Asked of the context after init, so it is what runs rather than what was chosen; without a
    // clipContext it is the CPU.
    TOVA::ProcessingEngine const engine =
        context->clipContext ? TOVA::processingEngine(*context->clipContext) : TOVA::ProcessingEngine::Cpu;
    // A back end this start could not open is not kept as chosen: the System page and the file say what
    // runs, and the status panel says why.
    if (starting) {
        std::string const dropped =
            ips->keepToStartedEngine(engine, context->openCLDeviceCount > 0, context->metalDeviceCount > 0);
        if (!dropped.empty()) {
            // Passed as an argument, so a percent sign in the text is not read as a format.
            logger.log(2, "%s", dropped.c_str());
            preferences->saveSettings();
        }
    }
    if (engine == TOVA::ProcessingEngine::OpenCL) {
        logger.setProcessingPipe("OpenCL");
        OpenCL::Context::CL_DEVICE_ID_NAME const& device = context->openCLContext->device();
        logger.setGpu(device.name);
        logger.setGpuRam(std::to_string(device.globalMemSize));
    } else if (engine == TOVA::ProcessingEngine::Metal) {
        logger.setProcessingPipe("Metal");
        logger.setGpu(context->metalContext->deviceName());
    } else {
        logger.setProcessingPipe("CPU");
        logger.setGpu("No GPU Enabled");
    }
}

void TovaMainWindow::logVideoCards()
{
    // The local shared pointer keeps the context alive while the raw openCL pointer is in use.
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    OpenCL::Context* const openCL = context->openCLContext.get();
    if (!openCL || !openCL->isEnabled())
        return;
    if (!openCL->isDeviceListReady())
        openCL->initPreContextInfo(false);
    std::vector<OpenCL::Context::CL_DEVICE_ID_NAME> const devices = openCL->devices();
    for (auto const& device : devices) {
        Logger::Instance().submitEvent(AnalyticsEventCategory::OpenCL, "Device Version", device.deviceVersion, 0);
        Logger::Instance().submitEvent(AnalyticsEventCategory::OpenCL, "Driver Version", device.driverVersion, 0);
    }
}

// Like logVideoCards, called by startAnalyticsSession after its consent check, so a refusal there
// sends no device names.
void TovaMainWindow::logSdiOutput()
{
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    if (!context->sdiContext)
        return;
    for (auto const& device : context->sdiContext->getSDIOutputDeviceList())
        if (device)
            Logger::Instance().submitEvent(AnalyticsEventCategory::SdiOutput, "Device Name", device->productName(), 0);
}
