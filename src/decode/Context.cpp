/*
 * Accepts decode requests, sorts them by kind into two queues and ties each queue to its decoder.
 * A queue's handler offers a request to the decoder, and the decoder's completion signal notifies
 * the queue that capacity has changed. shutdown refuses new requests and aborts the waiting ones,
 * while waitTillDone waits for the decoders to become idle. The GPU queries combine the stored
 * option flags with the state of the asynchronous decoder.
 */
#include "decode/Context.h"

#include "core/Logger.h"
#include "decode/ImageRequest.h"
#include "decode/RawAsyncSoftwareDecoder.h"
#include "decode/SoftwareDecoder.h"
#include "decode/ThreadSetName.h"
#include "decode/sdk/AsyncDecoder.h"
#include "decode/sdk/Clip.h"

#include <boost/bind/bind.hpp>
#include <chrono>
#include <thread>

namespace K7Q {

using boost::placeholders::_1;
using boost::placeholders::_2;
using boost::placeholders::_3;

void ThreadSetName(char const*) {}

boost::shared_ptr<PixelMask> PixelMaskFactory::createPixelMask(bool enabled, int type, int x, int y)
{
    boost::shared_ptr<PixelMask> mask(new PixelMask);
    mask->enabled = enabled;
    mask->type = type;
    mask->x = x;
    mask->y = y;
    return mask;
}

Context::Context(AllocationFunction allocate) : m_allocate(std::move(allocate)) {}

Context::~Context()
{
    // The decoders' threads may still run a queue's handler: stop them before the queues go.
    m_asyncDecoder.reset();
    m_softwareDecoder.reset();
}

bool Context::initialize(ContextOptions const& options)
{
    // Must come first, because initializeDecoders reads the GPU flags from the options stored
    // here. Requests are accepted from this point on, and the handlers return false until the
    // decoders exist.
    initializeEnvironment(options);
    return initializeDecoders(options);
}

bool Context::initializeEnvironment(ContextOptions const& options)
{
    boost::unique_lock<boost::mutex> lock(m_setupLock);
    m_environmentReady = true;
    m_options = options;
    m_softwareQueue.setHandler(boost::bind(&Context::attemptToProcessRequestSoftware, this, _1));
    m_asyncQueue.setHandler(boost::bind(&Context::attemptToProcessRequestSoftwareAsync, this, _1));
    return true;
}

bool Context::initializeDecoders(ContextOptions const& options)
{
    boost::shared_ptr<SoftwareDecoder> software(new SoftwareDecoder());
    // Connected before initialize starts the threads, so that no completion goes unheard.
    software->jobCompletedSignal.connect(boost::bind(&Context::softwareJobCompleted, this, _1));
    bool const softwareStarted = software->initialize(4);
    m_softwareDecoder = software;
    m_recommendedSoftwareDecodeCount = 4;

    boost::shared_ptr<RawAsyncSoftwareDecoder> async(new RawAsyncSoftwareDecoder());
    async->jobCompletedSignal.connect(boost::bind(&Context::asyncSoftwareJobCompleted, this, _1));
    bool const asyncStarted = async->initialize(options.asyncDecodeCount, false,
                                                isGpuDecodeCapable() && m_options.gpuDecodeEnabled);
    m_asyncDecoder = async;
    m_recommendedAsyncDecodeCount = options.asyncDecodeCount;
    // Both decoders are started and kept whatever the outcome, so a false result can still leave
    // one of them running.
    if (softwareStarted && asyncStarted)
        return true;
    Logger::Instance().log(Logger::LevelError, "K7Q::Context - the decoders could not start their threads");
    return false;
}

bool Context::getImage(boost::shared_ptr<ImageRequest> request)
{
    boost::unique_lock<boost::mutex> lock(m_requestLock);
    if (!m_environmentReady || !request)
        return false;
    // A request that brings its own allocator keeps it. The default one is bound to this context
    // by raw pointer, so it must not be called after the context is gone.
    if (!request->bufferAllocator())
        request->setBufferAllocator(boost::bind(&Context::_allocateHostBuffer, this, _1, _2, _3));
    // True means only that the request was queued; its result arrives later. A request of neither
    // kind is refused.
    if (dynamic_cast<ImageRequest_Software*>(request.get())) {
        m_softwareQueue.enqueue(request);
        return true;
    }
    if (dynamic_cast<ImageRequest_AsyncSoftware*>(request.get())) {
        m_asyncQueue.enqueue(request);
        return true;
    }
    return false;
}

bool Context::isEnvironmentReady()
{
    boost::unique_lock<boost::mutex> lock(m_requestLock);
    return m_environmentReady;
}

boost::shared_ptr<void> Context::allocHostBuffer(unsigned long size, unsigned long alignment)
{
    // Without an allocation function the caller gets an empty pointer and must check for it.
    if (!m_allocate) {
        Logger::Instance().log(Logger::LevelError,
                               "K7Q::Context - allocateHostBuffer not previously defined");
        return boost::shared_ptr<void>();
    }
    return m_allocate(size, alignment);
}

boost::shared_ptr<void> Context::_allocateHostBuffer(Context*, unsigned long size, unsigned long alignment)
{
    return allocHostBuffer(size, alignment);
}

bool Context::attemptToProcessRequestSoftware(boost::shared_ptr<ImageRequest> request)
{
    // The local pointer keeps the decoder alive for the length of the call. False means that there
    // is no decoder yet or that it did not take the request.
    boost::shared_ptr<SoftwareDecoder> decoder = m_softwareDecoder;
    return decoder && decoder->handleRequest(std::move(request));
}

bool Context::attemptToProcessRequestSoftwareAsync(boost::shared_ptr<ImageRequest> request)
{
    boost::shared_ptr<RawAsyncSoftwareDecoder> decoder = m_asyncDecoder;
    return decoder && decoder->handleRequest(std::move(request));
}

void Context::softwareJobCompleted(boost::shared_ptr<ImageRequest>)
{
    // The finished request itself is not needed: what counts is that the decoder may now have room
    // for a waiting one.
    m_softwareQueue.resourceChangedNotify();
}

void Context::asyncSoftwareJobCompleted(boost::shared_ptr<ImageRequest>)
{
    m_asyncQueue.resourceChangedNotify();
}

void Context::shutdown()
{
    DecodeQueueManager::Requests software, async;
    {
        // Code that needs both locks must take them in this order, or two threads could each hold
        // one and wait for the other.
        boost::unique_lock<boost::mutex> setupLock(m_setupLock);
        boost::unique_lock<boost::mutex> requestLock(m_requestLock);
        // Cleared under the request lock that getImage holds while it queues. A request is
        // therefore either in the queue before takeAll and gets aborted, or it is refused; none
        // can slip in between.
        m_environmentReady = false;
        software = m_softwareQueue.takeAll();
        async = m_asyncQueue.takeAll();
        m_recommendedSoftwareDecodeCount = 0;
        m_recommendedAsyncDecodeCount = 0;
        // The decoder objects stay until the destructor, so waitTillDone can still poll them after
        // a shutdown.
        if (m_softwareDecoder)
            m_softwareDecoder->setNumJobs(0);
        if (m_asyncDecoder)
            m_asyncDecoder->setNumJobs(0);
    }
    // The waiting requests hear of their abort only now: a listener that resubmits must find the locks free
    // (getImage then refuses it).
    DecodeQueueManager::abortRequests(software);
    DecodeQueueManager::abortRequests(async);
}

void Context::waitTillDone()
{
    // Polls every 10 ms, first the software decoder and then the asynchronous one. A job that
    // enters the software decoder during the second wait is not waited for, and the queues are not
    // looked at.
    if (boost::shared_ptr<SoftwareDecoder> decoder = m_softwareDecoder)
        while (decoder->isBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (boost::shared_ptr<RawAsyncSoftwareDecoder> decoder = m_asyncDecoder)
        while (decoder->isBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool Context::isGpuDecodeCapable() const
{
    // CUDA alone is not enough: with gpuDecodeCapable and cudaEnabled set but OpenCL and Metal
    // off, the answer is false.
    return m_options.gpuDecodeCapable && (m_options.openCLEnabled || m_options.metalEnabled);
}

bool Context::isEnvironmentGpuDecodeCapableAndIsGpuDecodeEnabled() const
{
    return isGpuDecodeCapable() && m_options.gpuDecodeEnabled;
}

bool Context::isGpuOpenGLInteropCapable() const
{
    // With CUDA on, its own flag decides alone: if that is false the answer is false, even when
    // OpenCL interop is available.
    if (m_options.cudaEnabled)
        return m_options.cudaOpenGLInteropCapable;
    return m_options.openCLEnabled && m_options.openCLOpenGLInteropCapable;
}

bool Context::isGpuDecodeCapable(K7QSDK::Clip* clip) const
{
    boost::shared_ptr<RawAsyncSoftwareDecoder> decoder = m_asyncDecoder;
    if (!decoder || !decoder->gpuDecoder())
        return false;
    // A result of 0 means that the clip is supported. A null clip skips this test, which leaves
    // the general question for the environment.
    if (clip && decoder->gpuDecoder()->DecodeSupportedForClip(*clip) != 0)
        return false;
    return isGpuDecodeCapable();
}

bool Context::isUsingGpuDecode(K7QSDK::Clip* clip) const
{
    if (!m_options.gpuDecodeEnabled)
        return false;
    boost::shared_ptr<RawAsyncSoftwareDecoder> decoder = m_asyncDecoder;
    // A missing decoder passes this test, but isGpuDecodeCapable(clip) then returns false for it.
    if (decoder && (decoder->isAccelerator() || !decoder->isGpuDecoding()))
        return false;
    return isGpuDecodeCapable(clip);
}

bool Context::isUsingThrumm() const
{
    boost::shared_ptr<RawAsyncSoftwareDecoder> decoder = m_asyncDecoder;
    return decoder && decoder->isAccelerator();
}

} // namespace K7Q
