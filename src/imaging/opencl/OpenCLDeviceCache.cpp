#include "imaging/opencl/OpenCLDeviceCache.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include <cstring>

namespace OpenCL {

namespace {

template <typename T> void appendBytes(std::vector<unsigned char>& key, const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof(T));
}

// One kind's list with its lock. A request holds upgradable ownership throughout, so two requests of one
// kind build one after the other while readers of the list may still look.
template <typename Store> struct Kind
{
    std::list<boost::shared_ptr<Store>> entries;
    mutable boost::upgrade_mutex mutex;

    template <typename Build>
    boost::shared_ptr<Store> get(const std::vector<unsigned char>& key, unsigned long capacity, Build build)
    {
        boost::upgrade_lock<boost::upgrade_mutex> lock(mutex);
        for (const auto& entry : entries)
            if (entry->key == key)
                return entry;
        auto store = boost::make_shared<Store>();
        store->key = key;
        if (!build(*store))
            return boost::shared_ptr<Store>();
        boost::upgrade_to_unique_lock<boost::upgrade_mutex> unique(lock);
        if (entries.size() >= capacity && !entries.empty())
            entries.pop_back();
        entries.push_front(store);
        return store;
    }

    void clear()
    {
        boost::unique_lock<boost::upgrade_mutex> lock(mutex);
        entries.clear();
    }

    std::size_t size() const
    {
        boost::shared_lock<boost::upgrade_mutex> lock(mutex);
        return entries.size();
    }
};

cl_image_format format(cl_channel_order order, cl_channel_type type)
{
    return cl_image_format{order, type};
}

} // namespace

struct OpenCLDeviceCache::Private
{
    Kind<K7QDeviceStore> k7q;
    Kind<Gauss2DKernelStore> gauss2d;
    Kind<Gauss1DKernelStore> gauss1d;
    Kind<Gauss1DKernelNormalizedStore> gauss1dNormalized;
    Kind<GaussKernelStore> gauss;
    Kind<BellLutKernelStore> bell;
    Kind<ScalarWeightsStore> weights;
};

OpenCLDeviceCache::OpenCLDeviceCache(Context* owner, unsigned long capacity)
    : context(owner), entriesPerKind(capacity), d(std::make_unique<Private>())
{
}

OpenCLDeviceCache::~OpenCLDeviceCache()
{
    clear();
}

void OpenCLDeviceCache::clear()
{
    d->k7q.clear();
    d->gauss2d.clear();
    d->gauss1d.clear();
    d->gauss1dNormalized.clear();
    d->gauss.clear();
    d->bell.clear();
    d->weights.clear();
}

std::size_t OpenCLDeviceCache::size(int kind) const
{
    switch (kind) {
    case 0:
        return d->k7q.size();
    case 1:
        return d->gauss2d.size();
    case 2:
        return d->gauss1d.size();
    case 3:
        return d->gauss1dNormalized.size();
    case 4:
        return d->gauss.size();
    case 5:
        return d->bell.size();
    case 6:
        return d->weights.size();
    default:
        return 0;
    }
}

boost::shared_ptr<K7QDeviceStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::DemosaicCacheStore>& table,
                       StreamId stream, bool halfFloatCurves)
{
    if (!table)
        return boost::shared_ptr<K7QDeviceStore>();
    const std::vector<unsigned char> key(table->key.begin(), table->key.end());
    return d->k7q.get(key, entriesPerKind, [&](K7QDeviceStore& store) {
        // The host table carries only its key so far: the images are made for the development kernels,
        // their contents come with the curve and cube data. Statuses are not examined for this kind.
        cl_int status = CL_SUCCESS;
        const cl_image_format halfCurve = context->resolveImageFormat(format(CL_INTENSITY, CL_HALF_FLOAT));
        const cl_image_format floatCurve = format(CL_R, CL_FLOAT);
        if (halfFloatCurves) {
            store.curveImage0 =
                context->createImage(CL_MEM_READ_ONLY, halfCurve, 256, 256, 512, 0, stream, nullptr, status);
        } else {
            store.curveImage0 = context->createImage(CL_MEM_READ_ONLY, floatCurve, 256, 256, 1024, 0, stream,
                                                     nullptr, status);
            store.curveImage1 = context->createImage(CL_MEM_READ_ONLY, floatCurve, 256, 256, 1024, 0, stream,
                                                     nullptr, status);
            store.curveImage2 = context->createImage(CL_MEM_READ_ONLY, floatCurve, 256, 256, 1024, 0, stream,
                                                     nullptr, status);
        }
        store.cube33 = context->createImage(CL_MEM_READ_ONLY, format(CL_RGBA, CL_FLOAT), 33, 33, 528, 33, 0,
                                            stream, nullptr, status);
        return true;
    });
}

boost::shared_ptr<Gauss2DKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss2DKernel>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<Gauss2DKernelStore>();
    std::vector<unsigned char> key;
    appendBytes(key, table->size);
    appendBytes(key, table->sigma);
    appendBytes(key, table->deltaSigma);
    appendBytes(key, table->amount);
    return d->gauss2d.get(key, entriesPerKind, [](Gauss2DKernelStore&) { return true; });
}

boost::shared_ptr<Gauss1DKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernel>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<Gauss1DKernelStore>();
    std::vector<unsigned char> key;
    appendBytes(key, table->sigma);
    return d->gauss1d.get(key, entriesPerKind, [](Gauss1DKernelStore&) { return true; });
}

boost::shared_ptr<GaussKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::GaussKernel>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<GaussKernelStore>();
    std::vector<unsigned char> key;
    appendBytes(key, table->sigma);
    key.push_back(table->sixteenBit ? 1 : 0);
    return d->gauss.get(key, entriesPerKind, [](GaussKernelStore&) { return true; });
}

boost::shared_ptr<BellLutKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::BiasBellLut>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<BellLutKernelStore>();
    std::vector<unsigned char> key;
    appendBytes(key, table->a);
    appendBytes(key, table->b);
    return d->bell.get(key, entriesPerKind, [](BellLutKernelStore&) { return true; });
}

boost::shared_ptr<Gauss1DKernelNormalizedStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernelNormalized>& table,
                       StreamId stream)
{
    if (!table || table->count <= 0 || !table->taps)
        return boost::shared_ptr<Gauss1DKernelNormalizedStore>();
    std::vector<unsigned char> key;
    appendBytes(key, static_cast<std::int32_t>(table->count));
    appendBytes(key, table->sigma);
    return d->gauss1dNormalized.get(key, entriesPerKind, [&](Gauss1DKernelNormalizedStore& store) {
        Logger& log = Logger::Instance();
        const std::uint64_t bytes = static_cast<std::uint64_t>(table->count) * sizeof(float);
        cl_int status = CL_SUCCESS;
        store.weights = context->createBuffer(CL_MEM_READ_ONLY, bytes, nullptr, stream, status);
        if (!store.weights || status != CL_SUCCESS) {
            log.log(3, "=== Effect: Failed to create buffer. %s", Context::print_err(status));
            return false;
        }
        status = context->writeBuffer(store.weights, table->taps.get(), bytes, stream);
        if (status != CL_SUCCESS) {
            log.log(3, "=== Effect: Failed to write buffer. %s", Context::print_err(status));
            return false;
        }
        return true;
    });
}

boost::shared_ptr<ScalarWeightsStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::gpuWEIGHTS>& table, StreamId stream)
{
    if (!table || table->taps <= 0 || table->count <= 0 || !table->weightRows || !table->indexRows)
        return boost::shared_ptr<ScalarWeightsStore>();
    // The whole key: ours carries the film-grain scale after the first 20 bytes, and two tables that differ
    // only there must not share a device copy.
    const std::vector<unsigned char> key(table->key.begin(), table->key.end());
    return d->weights.get(key, entriesPerKind, [&](ScalarWeightsStore& store) {
        Logger& log = Logger::Instance();
        const int taps = table->taps;
        const int rows = table->count;
        cl_int status = CL_SUCCESS;
        // Both formats hold 4 bytes per texel; the pitch is given because the device may lack CL_INTENSITY
        // and take CL_R in its place.
        const int pitch = taps * 4;
        store.weightImage = context->createImage(CL_MEM_READ_ONLY,
                                                 context->resolveImageFormat(format(CL_INTENSITY, CL_FLOAT)),
                                                 taps, rows, pitch, 0, 0, stream, nullptr, status);
        if (!store.weightImage || status != CL_SUCCESS) {
            log.log(3, "=== Scalar Weights Store: Failed to create image 1. %d", status);
            return false;
        }
        store.indexImage = context->createImage(CL_MEM_READ_ONLY, format(CL_R, CL_SIGNED_INT32), taps, rows,
                                                pitch, 0, 0, stream, nullptr, status);
        if (!store.indexImage || status != CL_SUCCESS) {
            log.log(3, "=== Scalar Weights Store: Failed to create image 2. %d", status);
            return false;
        }
        // The rows of one table are back to back in its block.
        status = context->writeImage(store.weightImage, taps, rows, table->weightRows[0], stream);
        if (status != CL_SUCCESS) {
            log.log(3, "=== Scalar Weights Store: Failed to copy to image 1. %d", status);
            return false;
        }
        status = context->writeImage(store.indexImage, taps, rows, table->indexRows[0], stream);
        if (status != CL_SUCCESS) {
            log.log(3, "=== Scalar Weights Store: Failed to copy to image 2. %d", status);
            return false;
        }
        return true;
    });
}

} // namespace OpenCL
