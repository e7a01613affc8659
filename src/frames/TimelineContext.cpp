/*
 * Builds, wires together and tears down the image-processing, decode, SDI, OpenCL, Metal and
 * effect contexts and the two graph processors. Construction runs localInit, which makes whatever
 * is missing and connects the cache and node signals; an init overload then applies the options in
 * a fixed order, ending with the decoders. Several of these objects hold plain pointers or
 * callbacks into one another, above all into the CPU memory pool, so shutdown releases users
 * before what they use. A later init builds the contexts again.
 */
#include "frames/TimelineContext.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "decode/Context.h"
#include "effects/EffectsSettings.h"
#include "frames/sdi/SDIContext.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/EffectContext.h"
#include "imaging/core/GraphImageProcessorThread.h"
#include "imaging/core/LoggerLifetime.h"
#include "imaging/metal/Context.h"
#include "imaging/opencl/Context.h"
#include "imaging/opencl/OpenCLMemoryManager.h"
#include "imaging/opencl/OpenCLSetup.h"

#include <QCoreApplication>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace {

constexpr std::uint64_t kStatGraphNodesInFlight = 11;
constexpr std::uint64_t kStatHostCacheSize = 130;
constexpr unsigned long kGiB = 1073741824ul;
// Exactly 3 * kGiB. setFrameCache passes the same amount to the log as the literal 3, so the two
// must change together.
constexpr unsigned long kInteropReserve = 3221225472ul;

// The simultaneous renders the image-processing context was configured with; 6 before init.
int renderThreadCount(const ZarnImageProcessing::Context& context)
{
    return context.options.simultaneousRenders > 0 ? static_cast<int>(context.options.simultaneousRenders)
                                                   : 6;
}

std::string timelineVersionText()
{
    return QCoreApplication::applicationVersion().toStdString();
}

// The effects settings sit on a lower floor; they reach the shared effect context through their hook,
// set while statics start up so that a change applies even before anything else asks for the context.
[[maybe_unused]] bool const effectContextHookSet = [] {
    // The pointer handed out is not owning and is null once shutdown has reset effectContext.
    EffectsSettings::setSharedEffectContext([] { return TimelineContext::shared()->effectContext.get(); });
    return true;
}();

} // namespace

TimelineContext::TimelineContext()
{
    localInit();
}

TimelineContext::~TimelineContext()
{
    // After the entry point's shutdown nothing is left to release: the loggers and the drivers the
    // releases would touch may already be gone at exit.
    if (initialised)
        shutdown();
    hipCacheItemAddedConnection.release();
    hipCacheItemRemovedConnection.release();
}

boost::shared_ptr<TimelineContext> TimelineContext::shared()
{
    // The constructor runs localInit during this initialisation, so nothing reached from there may
    // call shared(): re-entering it is undefined behaviour.
    static boost::shared_ptr<TimelineContext> const context = boost::make_shared<TimelineContext>();
    return context;
}

void TimelineContext::createDecodeContext()
{
    // The allocator keeps a plain pointer to the pool, so imageProcessingContext must exist before
    // this call and outlive decodeContext.
    ZarnImageProcessing::CpuMemoryPool* const pool = imageProcessingContext->memoryPool.get();
    decodeContext = std::make_unique<K7Q::Context>(
        [pool](unsigned long size, unsigned long alignment) { return pool->getAuto(size, alignment); });
}

void TimelineContext::bindHostMemory(OpenCL::Context& context)
{
    ZarnImageProcessing::CpuMemoryPool* const pool = imageProcessingContext->memoryPool.get();
    // Both callbacks use the same pool: a block taken through hostAlloc goes back through
    // hostFree, and neither may run once imageProcessingContext is gone.
    context.hostAlloc = [pool](std::uint64_t size, std::uint64_t alignment) {
        return pool->get(size, alignment);
    };
    context.hostFree = [pool](void* address) { pool->release(address); };
}

void TimelineContext::connectHostCache()
{
    auto& cache = imageProcessingContext->hostCache;
    // Assigning to a scoped connection first disconnects the one it held, so connecting again does
    // not leave two slots answering one event.
    hipCacheItemAddedConnection = cache.itemInserted.connect(
        boost::bind(&TimelineContext::item_added_to_hip_cache, this, boost::placeholders::_1));
    hipCacheItemRemovedConnection = cache.itemEvicted.connect(
        boost::bind(&TimelineContext::item_removed_from_hip_cache, this, boost::placeholders::_1));
}

void GraphErrorLog::report(const std::string& text)
{
    {
        // Only the previous text is remembered, so A, A, B, A logs A, B, A. Both processors report
        // here; the lock covers the comparison and the store, not the slower log write.
        std::lock_guard<std::mutex> const lock(m_mutex);
        // A frame asked again and again fails the same way each time: the failure is told once.
        if (text == m_last)
            return;
        m_last = text;
    }
    // Logged as it stands, never as a format.
    if (ZarnImageProcessing::loggerAlive())
        Logger::Instance().log(4, "%s", text.c_str());
}

void TimelineContext::connectGraphProcessor(ZarnImageProcessing::GraphImageProcessorThread& processor)
{
    // Set before start() so that the hook is in place when the threads launch. The slots below
    // bind a plain `this`, so the processors must not outlive this object.
    processor.setInitThreadFunction(boost::bind(&TimelineContext::initThread, this));
    processor.start();
    processor.nodeStartedSignal.connect(
        boost::bind(&TimelineContext::nodeStarted, this, boost::placeholders::_1));
    processor.nodeFinishedSignal.connect(
        boost::bind(&TimelineContext::nodeFinished, this, boost::placeholders::_1));
    processor.errorSignal.connect([this](const std::string& text) { graphErrors.report(text); });
}

void TimelineContext::localInit()
{
    OpenCL::installEffectContextSetup();
    // Read before the context is made; afterwards the pointer is never null and a new cache could
    // not be told from an old one.
    bool const freshCache = !imageProcessingContext;
    if (!imageProcessingContext)
        imageProcessingContext = std::make_unique<ZarnImageProcessing::Context>();
    // From here on the order matters: the decode context needs the memory pool, the SDI context
    // needs the decode context, and clipContext takes pointers to five of the others.
    if (!decodeContext)
        createDecodeContext();
    if (!singleGraphProcessor)
        singleGraphProcessor = std::make_unique<ZarnImageProcessing::GraphImageProcessorThread>(1);
    // A provisional thread count; initZimpContext replaces it with the one from the options.
    if (!graphProcessorPool)
        graphProcessorPool = std::make_unique<ZarnImageProcessing::GraphImageProcessorThread>(
            renderThreadCount(*imageProcessingContext));
    if (!sdiContext)
        sdiContext = boost::make_shared<ZarnSDI::Context>(decodeContext.get());
    if (!openCLContext)
        openCLContext = std::make_unique<OpenCL::Context>(timelineVersionText());
    if (!metalContext)
        metalContext = std::make_unique<Metal::Context>();
    if (!effectContext)
        effectContext = std::make_unique<Effect::Context>();
    if (!clipContext)
        clipContext = std::make_unique<TOVA::Context>(TOVA::Context{imageProcessingContext.get(),
                                                                    decodeContext.get(), openCLContext.get(),
                                                                    metalContext.get(), effectContext.get()});
    // A rebuilt image-processing context brings a new host frame cache, whose signals need our callbacks.
    if (freshCache || !hipCacheItemAddedConnection.connected())
        connectHostCache();

    bindHostMemory(*openCLContext);
    connectGraphProcessor(*graphProcessorPool);
    effectContext->oclContext = openCLContext.get();
    connectGraphProcessor(*singleGraphProcessor);
    initialised = true;
}

void TimelineContext::initK7qContextEnvironment(K7Q::ContextOptions* decode)
{
    // After shutdown() the contexts are null and get rebuilt here. The later init steps
    // dereference them unchecked, so this one has to run first.
    if (!initialised)
        localInit();
    decodeContext->initializeEnvironment(*decode);
}

void TimelineContext::initZimpContext(ZarnImageProcessing::ContextOptions* processing,
                                      K7Q::ContextOptions* decode)
{
    // Overwrites what the caller had set: an asyncDecodeCount of 8 gives 8 simultaneous renders
    // and 8 pool threads, while the single processor stays at one.
    processing->simultaneousRenders = static_cast<std::int64_t>(decode->asyncDecodeCount);
    imageProcessingContext->initialize(*processing);
    graphProcessorPool->setNumThreads(static_cast<int>(processing->simultaneousRenders));
    singleGraphProcessor->setNumThreads(1);
    effectContext->bindCpuMemoryPool(*imageProcessingContext->memoryPool);
    effectContext->setThreadThrottle(processing->effectsThreadPct);
}

bool TimelineContext::initK7qContextDecoders(K7Q::ContextOptions* decode)
{
    return decodeContext->initializeDecoders(*decode);
}

bool TimelineContext::init(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode,
                           OpenCL::ContextOptions* openCL,
                           const std::vector<OpenCLDeviceInfo>& openCLSelection, Metal::ContextOptions* metal,
                           std::vector<MetalDeviceInfo>& metalSelection)
{
    // Devices are chosen before the GPU decode options are worked out, and the decoders start
    // last, once everything else is settled. Only their result is returned; the steps before them
    // report none.
    initK7qContextEnvironment(decode);
    initZimpContext(processing, decode);
    initOCLDevices(processing, decode, openCL, openCLSelection);
    initMetalDevices(processing, decode, metal, metalSelection);
    initGpuDecodeOptions(processing, decode);
    return initK7qContextDecoders(decode);
}

bool TimelineContext::init(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode,
                           OpenCL::ContextOptions* openCL,
                           const std::vector<OpenCLDeviceInfo>& openCLSelection)
{
    initK7qContextEnvironment(decode);
    initZimpContext(processing, decode);
    initOCLDevices(processing, decode, openCL, openCLSelection);
    initGpuDecodeOptions(processing, decode);
    return initK7qContextDecoders(decode);
}

void TimelineContext::setFrameCache(const ZarnImageProcessing::ContextOptions* processing,
                                    const K7Q::ContextOptions*, bool gpuDecodeOn, bool force)
{
    // The system limit holds unless interop applies. With interop and a GPU limit of 8 GiB, the
    // cache gets 8 - 3 = 5 GiB.
    unsigned long size = processing->maxMemory;
    bool useInterop = false;
    if (decodeContext->isOpenCLEnabled()) {
        useInterop = gpuDecodeOn && decodeContext->isGpuDecodeEnabled() &&
                     decodeContext->isGpuOpenGLInteropCapable() && decodeContext->isGpuOpenGLInteropEnabled();
        // A GPU limit at or below the fixed reserve leaves nothing for frames: keep the system limit then.
        if (useInterop && processing->maxGpuMemory > kInteropReserve)
            size = processing->maxGpuMemory - kInteropReserve;
        logGpuMemoryCapabilities("OpenCL", processing, size, minOpenCLDeviceMemory, 3, false, useInterop);
        // Without `force` the pool keeps its present size when interop does not apply; with it,
        // the system limit is set, whether or not OpenCL is enabled.
        if (!useInterop && !force)
            return;
    } else if (!force) {
        return;
    }
    if (!useInterop) {
        std::string number;
        prettyPrintNumber(number, size, 15);
        Logger::Instance().log(
            8, "Setting the cached frames memory pool to the System memory preferences %s (%d GB).",
            number.c_str(), static_cast<int>(size / kGiB));
    }
    imageProcessingContext->setMaxMemory(size);
}

void TimelineContext::logGpuMemoryCapabilities(const char* apiName,
                                               const ZarnImageProcessing::ContextOptions* processing,
                                               unsigned long cacheBytes, unsigned long leastDeviceBytes,
                                               unsigned long reservedGiB, bool, bool useInterop)
{
    Logger& logger = Logger::Instance();
    if (useInterop) {
        auto pretty = [](unsigned long value, int width) {
            std::string text;
            prettyPrintNumber(text, value, width);
            return text;
        };
        auto gib = [](unsigned long value) { return static_cast<int>(value / kGiB); };
        unsigned long const limit = processing->maxGpuMemory;
        // A limit above the device's memory reserves nothing for others; the difference does not wrap.
        unsigned long const others = leastDeviceBytes > limit ? leastDeviceBytes - limit : 0;
        // These figures only explain cacheBytes, which the caller has already worked out. With 10
        // GiB on the smallest device and a limit of 8 GiB, the message reads 10 - 2 = 8, then 8 -
        // 3 = 5 GiB.
        unsigned long const reserved = reservedGiB * kGiB;
        logger.log(
            8,
            "Using %s OpenGL Interop, changing cached frames memory pool to the GPU memory preferences %s "
            "(%d "
            "GB)\n\t %s (%d GB amount of memory on the selected device with the least amount of "
            "memory)\n\t-%s "
            "(%d GB amount of memory reserved for other applications and PLX Post Image Effects) = %s (%d "
            "GB)\n\t-%s (%d GB fixed amount of memory pre-reserved for GPU decoding and Pipeline "
            "processing)\n\t=%s (%d GB amount of device memory to use for caching rendered frames)",
            apiName, pretty(cacheBytes, 15).c_str(), gib(cacheBytes), pretty(leastDeviceBytes, 15).c_str(),
            gib(leastDeviceBytes), pretty(others, 15).c_str(), gib(others), pretty(limit, 0).c_str(),
            gib(limit), pretty(reserved, 15).c_str(), static_cast<int>(reservedGiB),
            pretty(cacheBytes, 15).c_str(), gib(cacheBytes));
        return;
    }
    // The reasons are tested from hardware to preferences. The second one is found by elimination:
    // when setFrameCache calls with a capable device and both preferences on, only its gpuDecodeOn
    // argument can have ruled interop out.
    if (!decodeContext->isGpuOpenGLInteropCapable())
        logger.log(8, "Not using GPU OpenGL Interop, a selected device is not capable of it.");
    else if (decodeContext->isGpuOpenGLInteropEnabled() && decodeContext->isGpuDecodeEnabled())
        logger.log(
            8, "Not using GPU OpenGL Interop, because GPU Decode is not compatible with the current clip or "
               "clip settings.");
    else if (decodeContext->isGpuOpenGLInteropEnabled())
        logger.log(8, "Not using GPU OpenGL Interop, because GPU Decode is not enabled (%s/%s).",
                   "image_processing", "gpu_decode_enabled");
    else
        logger.log(8, "Not using GPU OpenGL Interop, it is disabled in the preferences (%s/%s).",
                   "image_processing", "gpu_opengl_interop_enabled");
}

void TimelineContext::prettyPrintNumber(std::string& out, unsigned long value, int width)
{
    std::string const digits = std::to_string(value);
    out.clear();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left are a multiple of three: 1234567 gets one at i = 1
        // (six left) and i = 4 (three left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    // Pads on the left to line up columns: nine characters at width 15 get six spaces. Longer text
    // is not cut, and width 0 adds nothing.
    if (width > 0 && out.size() < static_cast<std::size_t>(width))
        out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
}

void TimelineContext::item_added_to_hip_cache(const std::string&)
{
    // The cache signals under its own lock, so its size is read through the in-slot accessor.
    if (auto* stats = ZarnImageProcessing::liveStats())
        stats->addStat(kStatHostCacheSize, imageProcessingContext->hostCache.sizeInSlot());
}

void TimelineContext::item_removed_from_hip_cache(const std::string& key)
{
    // The stat is given the size of the whole cache, not the item's share, so an eviction is
    // reported just like an insertion and the key goes unread.
    item_added_to_hip_cache(key);
}

void TimelineContext::nodeStarted(boost::shared_ptr<ZarnImageProcessing::GraphNode>)
{
    if (auto* stats = ZarnImageProcessing::liveStats())
        stats->incrementStat(kStatGraphNodesInFlight, 1);
}

void TimelineContext::nodeFinished(boost::shared_ptr<ZarnImageProcessing::GraphNode>)
{
    // Takes back the step made in nodeStarted; both must use the same counter and amount, or it
    // would drift instead of returning to zero.
    if (auto* stats = ZarnImageProcessing::liveStats())
        stats->decrementStat(kStatGraphNodesInFlight, 1);
}

void TimelineContext::initThread() {}

void TimelineContext::releaseOpenCLContexts()
{
    // The list may also hold the context that openCLContext owns; deleting it here too would free
    // it twice. The other entries are released by this loop.
    for (OpenCL::Context* context : openCLContexts)
        if (context != openCLContext.get())
            delete context;
    openCLContexts.clear();
    openCLContext.reset();
}

void TimelineContext::releaseMetalContexts()
{
    for (Metal::Context* context : metalContexts)
        if (context != metalContext.get())
            delete context;
    metalContexts.clear();
    metalContext.reset();
}

void TimelineContext::releaseIdleMemory(bool clearFrameCache)
{
    // Null after shutdown, when there is neither a cache nor a pool to trim.
    if (!imageProcessingContext)
        return;
    if (clearFrameCache)
        imageProcessingContext->hostCache.clear();
    if (imageProcessingContext->memoryPool)
        imageProcessingContext->memoryPool->clearUnused();
}

void TimelineContext::shutdown()
{
    if (!initialised)
        return;
    // Both graph processors are stopped first, while the contexts that their nodes may use still
    // exist.
    if (singleGraphProcessor)
        singleGraphProcessor->shutdown();
    if (graphProcessorPool)
        graphProcessorPool->shutdown();
    if (decodeContext)
        decodeContext->shutdown();
    if (openCLContext)
        openCLContext->disable();
    // clipContext and effectContext hold plain pointers to contexts released further down, so they
    // go before them.
    clipContext.reset();
    effectContext.reset();
    singleGraphProcessor.reset();
    graphProcessorPool.reset();
    if (sdiContext) {
        // Others may still share sdiContext, so resetting our pointer need not destroy it. It has
        // to let go of the decode context before that is destroyed.
        sdiContext->releaseK7qContext();
        sdiContext.reset();
    }
    // Must go before imageProcessingContext, whose memory pool its allocator draws on.
    decodeContext.reset();
    releaseOpenCLContexts();
    OpenCL::Context::deleteZARNCL();
    OpenCL::OpenCLMemoryManager::shutdown();
    releaseMetalContexts();
    Metal::Context::deleteZARNMetal();
    // The slots read imageProcessingContext->hostCache, and unique_ptr::reset nulls the pointer
    // before destroying the object. A signal sent during that destruction would go through null if
    // they were still connected.
    hipCacheItemAddedConnection.disconnect();
    hipCacheItemRemovedConnection.disconnect();
    imageProcessingContext.reset();
    // Cleared last; the next initK7qContextEnvironment then runs localInit again.
    initialised = false;
}
