#include "imaging/metal/MetalDeviceCache.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"

#include <boost/make_shared.hpp>

#include <list>
#include <shared_mutex>

namespace Metal {

namespace {

template <typename T> void appendBytes(std::vector<unsigned char>& key, const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof(T));
}

// One kind's list and lock. Uploads happen under the lock, so two threads missing one key upload it once.
template <typename Store> struct Kind
{
    std::list<boost::shared_ptr<Store>> entries;
    mutable std::shared_mutex mutex;

    template <typename Build>
    boost::shared_ptr<Store> get(const std::vector<unsigned char>& key, std::uint64_t capacity, Build build)
    {
        std::unique_lock lock(mutex);
        for (const auto& entry : entries)
            if (entry->key == key)
                return entry;
        auto store = boost::make_shared<Store>();
        store->key = key;
        if (!build(*store))
            return {};
        if (entries.size() >= capacity && !entries.empty())
            entries.pop_back();
        entries.push_front(store);
        return store;
    }

    void clear()
    {
        std::unique_lock lock(mutex);
        entries.clear();
    }

    std::size_t size() const
    {
        std::shared_lock lock(mutex);
        return entries.size();
    }
};

bool keyOnly(DeviceStore&)
{
    return true;
}

} // namespace

struct MetalDeviceCache::Private
{
    Kind<K7QDeviceStore> demosaic;
    Kind<Gauss2DKernelStore> gauss2d;
    Kind<Gauss1DKernelStore> gauss1d;
    Kind<Gauss1DKernelNormalizedStore> gauss1dNormalized;
    Kind<GaussKernelStore> gauss;
    Kind<BellLutKernelStore> bell;
    Kind<ScalarWeightsStore> weights;
};

MetalDeviceCache::MetalDeviceCache(Context* owner, std::uint64_t capacity)
    : m_context(owner), m_capacity(capacity), d(std::make_unique<Private>())
{
}

MetalDeviceCache::~MetalDeviceCache()
{
    clear();
}

void MetalDeviceCache::clear()
{
    d->demosaic.clear();
    d->gauss2d.clear();
    d->gauss1d.clear();
    d->gauss1dNormalized.clear();
    d->gauss.clear();
    d->bell.clear();
    d->weights.clear();
}

std::size_t MetalDeviceCache::size(int kind) const
{
    switch (kind) {
    case 0:
        return d->demosaic.size();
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
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::DemosaicCacheStore>& table, std::int64_t,
                      bool halfFloat)
{
    if (!table)
        return {};
    const std::vector<unsigned char> key(table->key.begin(), table->key.end());
    return d->demosaic.get(key, m_capacity, [&](K7QDeviceStore& store) {
        // The host table carries only its key: the textures are made for the development kernels and
        // filled when curve and cube data come with it.
        int error = 0;
        const MTL::TextureUsage read = MTL::TextureUsageShaderRead;
        if (halfFloat) {
            store.curveImage0 = m_context->createImage(256, 256, MTL::PixelFormat::R16Float, read, error);
        } else {
            store.curveImage0 = m_context->createImage(256, 256, MTL::PixelFormat::R32Float, read, error);
            store.curveImage1 = m_context->createImage(256, 256, MTL::PixelFormat::R32Float, read, error);
            store.curveImage2 = m_context->createImage(256, 256, MTL::PixelFormat::R32Float, read, error);
        }
        store.cube33 = m_context->createImage(33, 33, 33, MTL::PixelFormat::RGBA32Float, read, error);
        return true;
    });
}

boost::shared_ptr<Gauss2DKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss2DKernel>& table, std::int64_t)
{
    if (!table)
        return {};
    std::vector<unsigned char> key;
    appendBytes(key, table->size);
    appendBytes(key, table->sigma);
    appendBytes(key, table->deltaSigma);
    appendBytes(key, table->amount);
    return d->gauss2d.get(key, m_capacity, keyOnly);
}

boost::shared_ptr<Gauss1DKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernel>& table, std::int64_t)
{
    if (!table)
        return {};
    std::vector<unsigned char> key;
    appendBytes(key, table->sigma);
    return d->gauss1d.get(key, m_capacity, keyOnly);
}

boost::shared_ptr<GaussKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::GaussKernel>& table, std::int64_t)
{
    if (!table)
        return {};
    std::vector<unsigned char> key;
    appendBytes(key, table->sigma);
    key.push_back(table->sixteenBit ? 1 : 0);
    return d->gauss.get(key, m_capacity, keyOnly);
}

boost::shared_ptr<BellLutKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::BiasBellLut>& table, std::int64_t)
{
    if (!table)
        return {};
    std::vector<unsigned char> key;
    appendBytes(key, table->a);
    appendBytes(key, table->b);
    return d->bell.get(key, m_capacity, keyOnly);
}

boost::shared_ptr<Gauss1DKernelNormalizedStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernelNormalized>& table,
                      std::int64_t)
{
    if (!table || table->count <= 0 || !table->taps)
        return {};
    std::vector<unsigned char> key;
    appendBytes(key, static_cast<std::int32_t>(table->count));
    appendBytes(key, table->sigma);
    return d->gauss1dNormalized.get(key, m_capacity, [&](Gauss1DKernelNormalizedStore& store) {
        Logger& log = Logger::Instance();
        const std::uint64_t bytes = static_cast<std::uint64_t>(table->count) * sizeof(float);
        int error = 0;
        store.taps = m_context->createBuffer(bytes, nullptr, error);
        if (!store.taps || error != 0) {
            log.log(3, "=== Effect: Failed to create buffer. %s", Context::print_err(error));
            return false;
        }
        error = m_context->writeBuffer(store.taps, table->taps.get(), bytes);
        if (error != 0) {
            log.log(3, "=== Effect: Failed to write buffer. %s", Context::print_err(error));
            return false;
        }
        return true;
    });
}

boost::shared_ptr<ScalarWeightsStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::gpuWEIGHTS>& table, std::int64_t)
{
    if (!table || table->taps <= 0 || table->count <= 0 || !table->weightRows || !table->indexRows)
        return {};
    const std::vector<unsigned char> key(table->key.begin(), table->key.end());
    return d->weights.get(key, m_capacity, [&](ScalarWeightsStore& store) {
        Logger& log = Logger::Instance();
        const std::uint64_t bytes =
            static_cast<std::uint64_t>(table->count) * static_cast<std::uint64_t>(table->taps) * 4;
        int error = 0;
        store.image1 = m_context->createBuffer(bytes, nullptr, error);
        if (!store.image1 || error != 0) {
            log.log(3, "=== Scalar Weights Store: Failed to create image 1. %d", error);
            return false;
        }
        store.image2 = m_context->createBuffer(bytes, nullptr, error);
        if (!store.image2 || error != 0) {
            log.log(3, "=== Scalar Weights Store: Failed to create image 2. %d", error);
            return false;
        }
        // The rows of one table lie back to back in its block.
        error = m_context->writeBuffer(store.image1, table->weightRows[0], bytes);
        if (error != 0) {
            log.log(3, "=== Scalar Weights Store: Failed to copy to image 1. %d", error);
            return false;
        }
        error = m_context->writeBuffer(store.image2, table->indexRows[0], bytes);
        if (error != 0) {
            log.log(3, "=== Scalar Weights Store: Failed to copy to image 2. %d", error);
            return false;
        }
        return true;
    });
}

} // namespace Metal
