#include "HandoffDeveloper.h"

#include "common/SettingsRecord.h"
#include "k7q/FrameDeveloper.h"
#include "k7q/PixelPacker.h"
#include "k7q/RawHandoff.h"
#include "k7q/WorkerPool.h"

#include <algorithm>
#include <dlfcn.h>
#include <new>
#include <set>
#include <thread>

namespace k7qgpu {

namespace {

// The live developers, so the library's finalisation can join their threads.
std::mutex g_liveMutex;
std::set<HandoffDeveloper*>& live()
{
    static auto* set = new std::set<HandoffDeveloper*>();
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

unsigned long outputBytesOf(const k7q::RawHandoffHeader& h, uint32_t mode, int& width, int& height)
{
    k7q::FrameDeveloper::outputSize(mode, int(h.width), int(h.height), width, height);
    return (unsigned long)(width) * (unsigned long)(height)*6;
}

} // namespace

HandoffDeveloper::HandoffDeveloper(std::string folder) : folder_(std::move(folder))
{
    std::lock_guard lock(g_liveMutex);
    live().insert(this);
}

HandoffDeveloper::~HandoffDeveloper()
{
    std::lock_guard lock(g_liveMutex);
    live().erase(this);
}

bool HandoffDeveloper::isDebayerType(uint32_t t)
{
    return t == k7q::pixel::RB6I || t == k7q::pixel::RB6P || t == k7q::pixel::RBHF || t == k7q::pixel::RBHA;
}

unsigned long HandoffDeveloper::resultFrameSize(const void* raw, uint64_t rawSize, uint32_t mode)
{
    k7q::RawHandoffHeader h;
    k7q::MosaicView mosaic;
    k7q::SensorModel sensor;
    if (!raw || !k7q::RawHandoff::read(raw, rawSize, h, mosaic, sensor))
        return 0;
    int w = 0, hgt = 0;
    return outputBytesOf(h, mode, w, hgt);
}

std::shared_ptr<k7q::WorkerPool> HandoffDeveloper::pool()
{
    std::lock_guard lock(mutex_);
    if (!pool_) {
        const unsigned hw = k7q::usableCpuCount();
        pool_ = std::make_shared<k7q::WorkerPool>(hw > 1 ? hw - 1 : 0);
    }
    return pool_;
}

void HandoffDeveloper::stopThreads()
{
    std::shared_ptr<k7q::WorkerPool> pool;
    {
        std::lock_guard lock(mutex_);
        pool.swap(pool_);
    }
    // A develop still running keeps its own reference; the last one joins the threads.
}

void HandoffDeveloper::stopAllThreads()
{
    std::lock_guard lock(g_liveMutex);
    for (HandoffDeveloper* d : live())
        d->stopThreads();
}

// The handle's own table, as the frame decode of ZARNK7Q.so develops with it: read when the look took the
// file, it stands whatever becomes of the file, so that no frame of a render takes the file as it now is.
const k7q::CubeLut* HandoffDeveloper::creativeLutOf(const K7QSDK::ImageProcessingSettings& s)
{
    if (!s.Creative3DLut || !s.Creative3DLutEnabled)
        return nullptr;
    // A live handle of that library has a path; its tables stay until the library's finalisation.
    const LutPathEntry pathOf = lutPathEntry(folder_);
    const char* path = pathOf ? pathOf(s.Creative3DLut) : nullptr;
    if (!path || !*path)
        return nullptr;
    return static_cast<const k7q::CubeLut*>(s.Creative3DLut);
}

int HandoffDeveloper::develop(const void* raw, uint64_t rawSize, uint32_t mode,
                              const K7QSDK::ImageProcessingSettings* settings, uint32_t pixelType, void* out,
                              uint64_t outSize, uint64_t& outputBytes)
{
    outputBytes = 0;
    if (!isDebayerType(pixelType))
        return K7QSDK::DecodeInvalidPixelType;
    try {
        k7q::DevelopJob dj;
        k7q::RawHandoffHeader h;
        if (!raw || !k7q::RawHandoff::read(raw, rawSize, h, dj.mosaic, dj.sensor))
            return K7QSDK::DecodeInvalidParameter;
        int w = 0, hgt = 0;
        const unsigned long size = outputBytesOf(h, mode, w, hgt);
        if (!out || outSize < size)
            return K7QSDK::DecodeInvalidBuffer;
        // Without settings: the record's defaults (the hand-off carries no look).
        const K7QSDK::ImageProcessingSettings defaults;
        const K7QSDK::ImageProcessingSettings& ips = settings ? *settings : defaults;
        dj.settings = k7qlib::developSettingsFromRecord(ips, creativeLutOf(ips), nullptr);
        dj.matchGains = {h.matchGains[0], h.matchGains[1], h.matchGains[2]};
        dj.decodeMode = mode;
        dj.out.data = static_cast<uint8_t*>(out);
        dj.out.size = size;
        dj.out.bytesPerRow = k7q::PixelPacker::minimumBytesPerRow(pixelType, w);
        dj.out.pixelType = pixelType;
        const std::shared_ptr<k7q::WorkerPool> workers = pool();
        if (const auto st = k7q::FrameDeveloper::develop(dj, workers.get(), looks_);
            st != k7q::DecodeStatus::Ok)
            return int(st);
        outputBytes = size;
        return K7QSDK::DecodeOK;
    } catch (const std::bad_alloc&) {
        return K7QSDK::DecodeOutOfMemory;
    } catch (...) {
        return K7QSDK::DecodeUnknownError;
    }
}

} // namespace k7qgpu
