#pragma once

#include "decode/DecodeQueueManager.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace K7QSDK {
class Clip;
} // namespace K7QSDK

namespace K7Q {

class ImageRequest;
class RawAsyncSoftwareDecoder;
class SoftwareDecoder;

// What the timeline context decides about an SDI monitor output; the decoding context only copies it.
struct MonitorOutOptions
{
    bool enabled = false;
    std::string deviceName;
};

// A device entry of the options' lists (the processing context decides which devices they hold).
struct DeviceOption
{
    std::string platformId;
    std::string deviceId;
    std::string name;
};

struct ContextOptions
{
    std::uint64_t asyncDecodeCount = 0;
    std::list<DeviceOption> firstDevices;
    std::list<DeviceOption> secondDevices;
    std::map<std::uint64_t, MonitorOutOptions> outputOptions;
    void* handle = nullptr;
    std::uint64_t count = 0;
    bool gpuDecodeEnabled = false;
    bool gpuDecodeCapable = false;
    std::string gpuDecodeCapableReason;
    bool gpuOpenGLInteropEnabled = false;
    bool cudaOpenGLInteropCapable = false;
    bool openCLOpenGLInteropCapable = false;
    bool openCLEnabled = false;
    bool cudaEnabled = false;
    bool metalEnabled = false;
};

// A pixel to mask in raw decodes.
struct PixelMask
{
    bool enabled = false;
    int type = 0;
    int x = 0;
    int y = 0;
};

using PixelMaskPtr = boost::shared_ptr<PixelMask>;

class PixelMaskFactory
{
public:
    static boost::shared_ptr<PixelMask> createPixelMask(bool enabled, int type, int x, int y);
};

// The process-wide front door for decoding raw frames on the CPU: routes each request by its kind to the
// software or the asynchronous queue, each fed to its decoder, and keeps the GPU capability flags.
class Context
{
public:
    using AllocationFunction = boost::function<boost::shared_ptr<void>(unsigned long, unsigned long)>;

    explicit Context(AllocationFunction allocate);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool initialize(ContextOptions const& options);
    bool initializeEnvironment(ContextOptions const& options);
    // False when a decoder's thread could not be started.
    bool initializeDecoders(ContextOptions const& options);
    bool getImage(boost::shared_ptr<ImageRequest> request);
    // Whether the environment is set up, so that requests are taken: after initializeEnvironment, until
    // shutdown.
    bool isEnvironmentReady();
    boost::shared_ptr<void> allocHostBuffer(unsigned long size, unsigned long alignment);
    boost::shared_ptr<void> _allocateHostBuffer(Context* context, unsigned long size,
                                                unsigned long alignment);
    bool attemptToProcessRequestSoftware(boost::shared_ptr<ImageRequest> request);
    bool attemptToProcessRequestSoftwareAsync(boost::shared_ptr<ImageRequest> request);
    void softwareJobCompleted(boost::shared_ptr<ImageRequest> request);
    void asyncSoftwareJobCompleted(boost::shared_ptr<ImageRequest> request);
    void shutdown();
    void waitTillDone();
    unsigned long getRecommendedSoftwareDecodeCount() const { return m_recommendedSoftwareDecodeCount; }
    unsigned long getRecommendedAsyncSoftwareDecodeCount() const { return m_recommendedAsyncDecodeCount; }

    void setGpuDecodeEnable(bool on) { m_options.gpuDecodeEnabled = on; }
    void setGpuDecodeCapable(bool on) { m_options.gpuDecodeCapable = on; }
    void setGpuDecodeCapableReason(std::string reason)
    {
        m_options.gpuDecodeCapableReason = std::move(reason);
    }
    void setGpuOpenGLInteropEnabled(bool on) { m_options.gpuOpenGLInteropEnabled = on; }
    void setCudaOpenGLInteropCapable(bool on) { m_options.cudaOpenGLInteropCapable = on; }
    void setOpenCLOpenGLInteropCapable(bool on) { m_options.openCLOpenGLInteropCapable = on; }
    void setOpenCLEnabled(bool on) { m_options.openCLEnabled = on; }
    void setCudaEnabled(bool on) { m_options.cudaEnabled = on; }
    void setMetalEnabled(bool on) { m_options.metalEnabled = on; }
    bool isGpuDecodeEnabled() const { return m_options.gpuDecodeEnabled; }
    bool isGpuOpenGLInteropEnabled() const { return m_options.gpuOpenGLInteropEnabled; }
    bool isOpenCLEnabled() const { return m_options.openCLEnabled; }
    bool isCudaEnabled() const { return m_options.cudaEnabled; }
    bool isMetalEnabled() const { return m_options.metalEnabled; }
    std::string getGpuDecodeCapableReason() const { return m_options.gpuDecodeCapableReason; }

    bool isGpuDecodeCapable() const;
    bool isCurrentDecodingEnvironmentGpuDecodeCapable() const { return isGpuDecodeCapable(); }
    bool isEnvironmentGpuDecodeCapableAndIsGpuDecodeEnabled() const;
    bool isGpuOpenGLInteropCapable() const;
    bool isGpuDecodeCapable(K7QSDK::Clip* clip) const;
    bool isUsingGpuDecode(K7QSDK::Clip* clip) const;
    bool isUsingThrumm() const;

    // For the owner and tests: the decoders once made, and the queues' waiting requests.
    boost::shared_ptr<SoftwareDecoder> softwareDecoder() const { return m_softwareDecoder; }
    boost::shared_ptr<RawAsyncSoftwareDecoder> asyncDecoder() const { return m_asyncDecoder; }
    std::size_t softwareQueueSize() const { return m_softwareQueue.size(); }
    std::size_t asyncQueueSize() const { return m_asyncQueue.size(); }

private:
    AllocationFunction m_allocate;
    bool m_environmentReady = false;
    std::uint64_t m_recommendedSoftwareDecodeCount = 0;
    std::uint64_t m_recommendedAsyncDecodeCount = 0;
    boost::mutex m_setupLock;
    DecodeQueueManager m_softwareQueue;
    DecodeQueueManager m_asyncQueue;
    boost::mutex m_requestLock;
    boost::shared_ptr<SoftwareDecoder> m_softwareDecoder;
    boost::shared_ptr<RawAsyncSoftwareDecoder> m_asyncDecoder;
    ContextOptions m_options;
};

} // namespace K7Q
