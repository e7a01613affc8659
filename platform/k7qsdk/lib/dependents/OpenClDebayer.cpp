#include "OpenClDebayer.h"

#include "common/SettingsRecord.h"
#include "k7q/FrameDeveloper.h"
#include "k7q/PixelPacker.h"
#include "k7q/RawHandoff.h"
#include "k7q/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <set>
#include <thread>

namespace k7qcl {

namespace {

template <typename F> bool bindEntry(F& out, void* entry)
{
    out = reinterpret_cast<F>(entry);
    return entry != nullptr;
}

// The output types of the debayer: six bytes a pixel, as the job's output size assumes.
bool isDebayerType(uint32_t t)
{
    return t == k7q::pixel::RB6I || t == k7q::pixel::RB6P || t == k7q::pixel::RBHF || t == k7q::pixel::RBHA;
}

// The live debayers, so the library's finalisation can join their threads.
std::mutex g_liveMutex;
std::set<OpenClDebayer*>& live()
{
    static auto* set = new std::set<OpenClDebayer*>();
    return *set;
}

// LUT handles in the settings come from ZARNK7Q.so; its path entry answers null for anything else.
using LutPathEntry = const char* (*)(void*);
LutPathEntry lutPathEntry(const std::string& folder)
{
    const std::string file = K7QSDK::LibraryFileMain;
    void* lib = ::dlopen((folder.empty() ? file : folder + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        lib = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        return nullptr;
    auto entry = reinterpret_cast<LutPathEntry>(::dlsym(lib, "K7Q_HAB"));
    // The main library is never unloaded (-z nodelete), so the entry stays valid.
    ::dlclose(lib);
    return entry;
}

unsigned long outputBytes(const k7q::RawHandoffHeader& h, uint32_t mode, int& width, int& height)
{
    k7q::FrameDeveloper::outputSize(mode, int(h.width), int(h.height), width, height);
    return (unsigned long)(width) * (unsigned long)(height)*6;
}

} // namespace

bool OpenClCalls::bind(const K7QSDK::EXT_OCLAPI_1_1& api)
{
    if (api.version < 3 || api.size < sizeof(K7QSDK::EXT_OCLAPI_1_1))
        return false;
    bool ok = bindEntry(enqueueWriteBuffer, api.clEnqueueWriteBuffer);
    ok &= bindEntry(enqueueReadBuffer, api.clEnqueueReadBuffer);
    ok &= bindEntry(waitForEvents, api.clWaitForEvents);
    ok &= bindEntry(releaseEvent, api.clReleaseEvent);
    ok &= bindEntry(flush, api.clFlush);
    return ok;
}

DebayerJobState* DebayerJobState::of(const K7QSDK::DebayerOpenCLJob* job)
{
    return job ? static_cast<DebayerJobState*>(job->libraryState) : nullptr;
}

void DebayerJobState::complete()
{
    if (event_) {
        cl_.waitForEvents(1, &event_);
        cl_.releaseEvent(event_);
        event_ = nullptr;
    }
    std::vector<uint8_t>().swap(staging_);
}

std::unique_ptr<OpenClDebayer> OpenClDebayer::create(const K7QSDK::EXT_OCLAPI_1_1* api, const char* folder)
{
    OpenClCalls calls;
    if (!api || !calls.bind(*api))
        return nullptr;
    std::unique_ptr<OpenClDebayer> d(new OpenClDebayer(calls, folder ? folder : ""));
    std::lock_guard lock(g_liveMutex);
    live().insert(d.get());
    return d;
}

OpenClDebayer::OpenClDebayer(const OpenClCalls& calls, std::string folder)
    : cl_(calls), folder_(std::move(folder))
{
}

OpenClDebayer::~OpenClDebayer()
{
    std::lock_guard lock(g_liveMutex);
    live().erase(this);
}

unsigned long OpenClDebayer::resultFrameSize(const K7QSDK::DebayerOpenCLJob& job)
{
    k7q::RawHandoffHeader h;
    k7q::MosaicView mosaic;
    k7q::SensorModel sensor;
    // The host frame's size is not in the job; the header's own size is trusted, as for a process.
    if (!job.rawHost || !k7q::RawHandoff::read(job.rawHost, ~uint64_t(0), h, mosaic, sensor))
        return 0;
    int w = 0, hgt = 0;
    return outputBytes(h, job.mode, w, hgt);
}

K7QSDK::DebayerOpenCLJob* OpenClDebayer::createJob() const
{
    auto* job = new K7QSDK::DebayerOpenCLJob();
    job->libraryState = new DebayerJobState(cl_);
    return job;
}

void OpenClDebayer::releaseJob(K7QSDK::DebayerOpenCLJob* job)
{
    if (!job)
        return;
    delete DebayerJobState::of(job); // waits for a write still pending
    delete job;
}

std::shared_ptr<k7q::WorkerPool> OpenClDebayer::pool()
{
    std::lock_guard lock(mutex_);
    if (!pool_) {
        const unsigned hw = k7q::usableCpuCount();
        pool_ = std::make_shared<k7q::WorkerPool>(hw > 1 ? hw - 1 : 0);
    }
    return pool_;
}

void OpenClDebayer::stopThreads()
{
    std::shared_ptr<k7q::WorkerPool> pool;
    {
        std::lock_guard lock(mutex_);
        pool.swap(pool_);
    }
    // A process still running keeps its own reference; the last one joins the threads.
}

void OpenClDebayer::stopAllThreads()
{
    std::lock_guard lock(g_liveMutex);
    for (OpenClDebayer* d : live())
        d->stopThreads();
}

const k7q::CubeLut* OpenClDebayer::creativeLutOf(const K7QSDK::ImageProcessingSettings& s)
{
    if (!s.Creative3DLut || !s.Creative3DLutEnabled)
        return nullptr;
    const LutPathEntry pathOf = lutPathEntry(folder_);
    const char* path = pathOf ? pathOf(s.Creative3DLut) : nullptr;
    if (!path || !*path)
        return nullptr;
    std::string error;
    return luts_.load(path, error);
}

int OpenClDebayer::readRaw(cl_command_queue queue, K7QSDK::DebayerOpenCLJob& job, DebayerJobState& state,
                           const void*& raw, uint64_t& rawSize)
{
    if (job.rawHost) {
        raw = job.rawHost;
        rawSize = ~uint64_t(0);
        return K7QSDK::DecodeOK;
    }
    if (!job.rawDevice)
        return K7QSDK::DecodeInvalidBuffer;
    // The header first, for the size of the rest.
    auto* mem = static_cast<cl_mem>(job.rawDevice);
    std::vector<uint8_t>& buffer = state.raw();
    buffer.resize(k7q::RawHandoff::kHeaderSize);
    if (cl_.enqueueReadBuffer(queue, mem, CL_TRUE, 0, buffer.size(), buffer.data(), 0, nullptr, nullptr) !=
        CL_SUCCESS)
        return K7QSDK::DecodeIOError;
    k7q::RawHandoffHeader h;
    std::memcpy(&h, buffer.data(), sizeof h);
    if (h.magic != k7q::RawHandoff::kMagic || h.width == 0 || h.height == 0 || h.width > 65536 ||
        h.height > 65536)
        return K7QSDK::DecodeInvalidParameter;
    const uint64_t size = k7q::RawHandoff::sizeFor(h.width, h.height);
    buffer.resize(size);
    const size_t rest = size - k7q::RawHandoff::kHeaderSize;
    if (cl_.enqueueReadBuffer(queue, mem, CL_TRUE, k7q::RawHandoff::kHeaderSize, rest,
                              buffer.data() + k7q::RawHandoff::kHeaderSize, 0, nullptr,
                              nullptr) != CL_SUCCESS)
        return K7QSDK::DecodeIOError;
    raw = buffer.data();
    rawSize = size;
    return K7QSDK::DecodeOK;
}

int OpenClDebayer::process(cl_command_queue queue, K7QSDK::DebayerOpenCLJob& job, bool blocking)
{
    DebayerJobState* state = DebayerJobState::of(&job);
    if (!state || !queue)
        return K7QSDK::DecodeInvalidParameter;
    if (!isDebayerType(job.pixelType))
        return K7QSDK::DecodeInvalidPixelType;
    // A job used again first lets its earlier write finish.
    state->complete();
    try {
        const void* raw = nullptr;
        uint64_t rawSize = 0;
        if (const int st = readRaw(queue, job, *state, raw, rawSize))
            return st;
        k7q::DevelopJob dj;
        k7q::RawHandoffHeader h;
        if (!k7q::RawHandoff::read(raw, rawSize, h, dj.mosaic, dj.sensor))
            return K7QSDK::DecodeInvalidParameter;
        int w = 0, hgt = 0;
        const unsigned long size = outputBytes(h, job.mode, w, hgt);
        if (!job.output || job.outputSize < size)
            return K7QSDK::DecodeInvalidBuffer;
        // Without settings: the record's defaults (the hand-off carries no look).
        const K7QSDK::ImageProcessingSettings defaults;
        const K7QSDK::ImageProcessingSettings& ips = job.settings ? *job.settings : defaults;
        dj.settings = k7qlib::developSettingsFromRecord(ips, creativeLutOf(ips), nullptr);
        dj.matchGains = {h.matchGains[0], h.matchGains[1], h.matchGains[2]};
        dj.decodeMode = job.mode;
        std::vector<uint8_t>& staging = state->staging();
        staging.resize(size);
        dj.out.data = staging.data();
        dj.out.size = staging.size();
        dj.out.bytesPerRow = k7q::PixelPacker::minimumBytesPerRow(job.pixelType, w);
        dj.out.pixelType = job.pixelType;
        const std::shared_ptr<k7q::WorkerPool> workers = pool();
        if (const auto st = k7q::FrameDeveloper::develop(dj, workers.get(), looks_);
            st != k7q::DecodeStatus::Ok)
            return int(st);
        std::vector<uint8_t>().swap(state->raw());
        cl_event event = nullptr;
        if (cl_.enqueueWriteBuffer(queue, static_cast<cl_mem>(job.output), blocking ? CL_TRUE : CL_FALSE, 0,
                                   size, staging.data(), 0, nullptr, &event) != CL_SUCCESS)
            return K7QSDK::DecodeIOError;
        state->setPending(event);
        if (blocking)
            state->complete();
        else
            cl_.flush(queue);
        return K7QSDK::DecodeOK;
    } catch (const std::bad_alloc&) {
        return K7QSDK::DecodeOutOfMemory;
    } catch (...) {
        return K7QSDK::DecodeUnknownError;
    }
}

} // namespace k7qcl
