/*
 * Turns host-side processing tables into device objects and hands out shared handles to them,
 * found again by the key that deviceStoreKey derives from the table. A get call first turns away a
 * missing table, then asks the store list of its kind for the key, passing the capacity along.
 * Kinds with device data of their own also pass a fill step, which creates images or buffers
 * through the owning context and reports success as a bool; the other kinds pass none. The fill
 * steps capture locals by reference, so they must run before get returns.
 */
#include "imaging/metal/MetalDeviceCache.h"

#include "core/Logger.h"
#include "imaging/core/DeviceStoreList.h"

namespace Metal {

// The order of the types matches the kind numbers documented for size(): demosaic is 0, normalized
// 1D taps are 3 and scalar weights are 6. Moving a type here means checking callers that pass such
// a number.
struct MetalDeviceCache::Private
    : ZarnImageProcessing::DeviceStoreKinds<K7QDeviceStore, Gauss2DKernelStore, Gauss1DKernelStore,
                                            Gauss1DKernelNormalizedStore, GaussKernelStore,
                                            BellLutKernelStore, ScalarWeightsStore>
{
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
    d->clear();
}

std::size_t MetalDeviceCache::size(int kind) const
{
    return d->size(kind);
}

boost::shared_ptr<K7QDeviceStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::DemosaicCacheStore>& table, std::int64_t,
                      bool halfFloat)
{
    // The key is computed from the dereferenced table, so an empty pointer has to leave before
    // that; the caller gets an empty handle.
    if (!table)
        return {};
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->k7q.get(key, m_capacity, [&](K7QDeviceStore& store) {
        // The host table carries only its key: the textures are made for the development kernels and
        // filled when curve and cube data come with it.
        int error = 0;
        const MTL::TextureUsage read = MTL::TextureUsageShaderRead;
        // The half-float form uses a single 256 x 256 curve image, the full-float form three of
        // them; the 33-per-side cube is made in both cases.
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
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss2d.get(key, m_capacity);
}

boost::shared_ptr<Gauss1DKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernel>& table, std::int64_t)
{
    if (!table)
        return {};
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss1d.get(key, m_capacity);
}

boost::shared_ptr<GaussKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::GaussKernel>& table, std::int64_t)
{
    if (!table)
        return {};
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss.get(key, m_capacity);
}

boost::shared_ptr<BellLutKernelStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::BiasBellLut>& table, std::int64_t)
{
    if (!table)
        return {};
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->bell.get(key, m_capacity);
}

boost::shared_ptr<Gauss1DKernelNormalizedStore>
MetalDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernelNormalized>& table,
                      std::int64_t)
{
    // A negative count must not get past this point: converted to 64 bits, -1 would become 2^64 -
    // 1 and the byte size below would be meaningless.
    if (!table || table->count <= 0 || !table->taps)
        return {};
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss1dNormalized.get(key, m_capacity, [&](Gauss1DKernelNormalizedStore& store) {
        Logger& log = Logger::Instance();
        // One float per tap, so 9 taps need 36 bytes. The count is widened before the
        // multiplication.
        const std::uint64_t bytes = static_cast<std::uint64_t>(table->count) * sizeof(float);
        int error = 0;
        // The buffer is created empty and filled by a separate writeBuffer call, so each of the
        // two steps has its own failure exit.
        store.taps = m_context->createBuffer(bytes, nullptr, error);
        if (!store.taps || error != 0) {
            log.log(3, "=== Effect: Failed to create buffer. %s", Context::print_err(error));
            // Returning false marks the store as unusable, which keeps a half-made entry out of
            // the cache.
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
    // Both row tables are needed, because the weights and the source indices are uploaded as a
    // pair; without either of them there is no store.
    if (!table || table->taps <= 0 || table->count <= 0 || !table->weightRows || !table->indexRows)
        return {};
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->weights.get(key, m_capacity, [&](ScalarWeightsStore& store) {
        Logger& log = Logger::Instance();
        // The size of one buffer, not of both: 1920 entries with 6 taps give 1920 * 6 * 4 = 46080
        // bytes. Both factors are widened first, since a product such as 100000 * 30000 would
        // already overflow a 32-bit int.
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
        // The index buffer is written with the same byte count as the weights, so an index must
        // stay 4 bytes wide, just like a weight.
        error = m_context->writeBuffer(store.image2, table->indexRows[0], bytes);
        if (error != 0) {
            log.log(3, "=== Scalar Weights Store: Failed to copy to image 2. %d", error);
            return false;
        }
        return true;
    });
}

} // namespace Metal
