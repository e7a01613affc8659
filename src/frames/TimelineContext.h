#pragma once

#include "frames/Context.h"
#include "frames/GpuDeviceSelection.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZarnSDI {
class Context;
}

namespace ZarnImageProcessing {
class Context;
struct ContextOptions;
class GraphImageProcessorThread;
class GraphNode;
} // namespace ZarnImageProcessing

namespace K7Q {
class Context;
struct ContextOptions;
} // namespace K7Q

namespace OpenCL {
class Context;
struct ContextOptions;
} // namespace OpenCL

namespace Metal {
class Context;
struct ContextOptions;
} // namespace Metal

namespace Effect {
class Context;
}

// Logs what the graph processors report, a failure repeated frame after frame once.
class GraphErrorLog
{
public:
    void report(const std::string& text);

private:
    std::mutex m_mutex;
    std::string m_last;
};

// The process-wide owner of every processing context the decode and render machinery needs, and of the
// two graph processors every per-frame graph runs on.
class TimelineContext
{
public:
    TimelineContext();
    ~TimelineContext();
    TimelineContext(const TimelineContext&) = delete;
    TimelineContext& operator=(const TimelineContext&) = delete;

    // Created on first use; safe against concurrent first calls.
    static boost::shared_ptr<TimelineContext> shared();

    // False when the decoders could not start their threads.
    bool init(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode,
              OpenCL::ContextOptions* openCL, const std::vector<OpenCLDeviceInfo>& openCLSelection,
              Metal::ContextOptions* metal, std::vector<MetalDeviceInfo>& metalSelection);
    // Without the Metal step (the standalone player).
    bool init(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode,
              OpenCL::ContextOptions* openCL, const std::vector<OpenCLDeviceInfo>& openCLSelection);
    void initK7qContextEnvironment(K7Q::ContextOptions* decode);
    void initZimpContext(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode);
    bool initK7qContextDecoders(K7Q::ContextOptions* decode);

    void initOCLDevices(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode,
                        OpenCL::ContextOptions* openCL, const std::vector<OpenCLDeviceInfo>& selection);
    void initMetalDevices(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode,
                          Metal::ContextOptions* metal, std::vector<MetalDeviceInfo>& selection);
    void initGpuDecodeOptions(ZarnImageProcessing::ContextOptions* processing, K7Q::ContextOptions* decode);

    // Sizes the cached-frames memory; the decode options are not read.
    void setFrameCache(const ZarnImageProcessing::ContextOptions* processing,
                       const K7Q::ContextOptions* decode, bool gpuDecodeOn, bool force);
    void logGpuMemoryCapabilities(const char* apiName, const ZarnImageProcessing::ContextOptions* processing,
                                  unsigned long cacheBytes, unsigned long leastDeviceBytes,
                                  unsigned long reservedGiB, bool, bool useInterop);
    static void prettyPrintNumber(std::string& out, unsigned long value, int width);

    // Gives the system back the pooled memory blocks nobody uses, after dropping the cached frames when
    // `clearFrameCache` is set (their blocks are in use while the cache holds them).
    void releaseIdleMemory(bool clearFrameCache);
    // Releases everything; a second call does nothing.
    void shutdown();
    bool isShutDown() const { return !initialised; }

    void item_added_to_hip_cache(const std::string& key);
    void item_removed_from_hip_cache(const std::string& key);
    void nodeStarted(boost::shared_ptr<ZarnImageProcessing::GraphNode> node);
    void nodeFinished(boost::shared_ptr<ZarnImageProcessing::GraphNode> node);
    void initThread();

    // Takes the next frame-list number and advances it, as one step.
    std::uint64_t takeFrameListId() { return nextFrameListId.fetch_add(1); }

    bool initialised = false;
    boost::signals2::scoped_connection hipCacheItemAddedConnection;
    boost::signals2::scoped_connection hipCacheItemRemovedConnection;
    std::unique_ptr<ZarnImageProcessing::Context> imageProcessingContext;
    std::unique_ptr<K7Q::Context> decodeContext;
    // Shared with the SDI preferences and the device threads, which hold it while they run.
    boost::shared_ptr<ZarnSDI::Context> sdiContext;
    std::unique_ptr<OpenCL::Context> openCLContext;
    std::vector<OpenCL::Context*> openCLContexts;
    std::unique_ptr<Metal::Context> metalContext;
    std::vector<Metal::Context*> metalContexts;
    // Before the graph processors, which report into it until they are gone.
    GraphErrorLog graphErrors;
    std::unique_ptr<ZarnImageProcessing::GraphImageProcessorThread> singleGraphProcessor;
    std::unique_ptr<ZarnImageProcessing::GraphImageProcessorThread> graphProcessorPool;
    std::unique_ptr<Effect::Context> effectContext;
    std::unique_ptr<TOVA::Context> clipContext;
    std::atomic<std::uint64_t> nextFrameListId{1};
    std::int32_t openCLDeviceCount = 0;
    std::int32_t metalDeviceCount = 0;
    std::uint64_t minOpenCLDeviceMemory = 0;
    std::uint64_t minMetalDeviceMemory = 0;

private:
    void localInit();
    void connectHostCache();
    void createDecodeContext();
    void bindHostMemory(OpenCL::Context& context);
    void connectGraphProcessor(ZarnImageProcessing::GraphImageProcessorThread& processor);
    void releaseOpenCLContexts();
    void releaseMetalContexts();
};
