/*
 * Declares a per-context cache that maps host tables to device stores, with one store type for
 * each kind of table. Callers pick the kind through the overload of get and keep the returned
 * shared handle for as long as they use the device objects. An empty handle means that the table
 * was missing or unusable, or that its upload failed.
 */
#pragma once

#include "imaging/core/DeviceStore.h"
#include "imaging/metal/Context.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace Metal {

using ZarnImageProcessing::DeviceStore;

// Images for the demosaic step. With half-float curves only curveImage0 is created along with the
// cube, so code reading curveImage1 and curveImage2 must know which form was asked for.
struct K7QDeviceStore : DeviceStore
{
    Context::ImageRef curveImage0;
    Context::ImageRef curveImage1;
    Context::ImageRef curveImage2;
    Context::ImageRef cube33;
    Context::ImageRef cube17;
    std::uint32_t cube33Value = 0;
    std::uint32_t cube17Value = 0;
};

// Adds no device data to the base store; its get passes no fill step.
struct Gauss2DKernelStore : DeviceStore
{
};

struct Gauss1DKernelStore : DeviceStore
{
};

struct Gauss1DKernelNormalizedStore : DeviceStore
{
    // Holds count floats, written once when the entry is made.
    Context::BufferRef taps;
};

struct GaussKernelStore : DeviceStore
{
};

struct BellLutKernelStore : DeviceStore
{
};

struct ScalarWeightsStore : DeviceStore
{
    Context::BufferRef image1; // the weights
    Context::BufferRef image2; // the source indices
};

// Per Metal context, the device copies of processing tables: per kind at most `capacity` entries, newest
// first, the oldest evicted. Handles outlive their entries; a failed upload caches nothing.
class MetalDeviceCache
{
public:
    MetalDeviceCache(Context* owner, std::uint64_t capacity);
    ~MetalDeviceCache();
    MetalDeviceCache(const MetalDeviceCache&) = delete;
    MetalDeviceCache& operator=(const MetalDeviceCache&) = delete;

    // No overload looks at its stream argument, so the stream has no influence on which entry is
    // returned.
    boost::shared_ptr<K7QDeviceStore>
    get(const boost::shared_ptr<ZarnImageProcessing::DemosaicCacheStore>& table, std::int64_t stream,
        bool halfFloat);
    boost::shared_ptr<Gauss2DKernelStore>
    get(const boost::shared_ptr<ZarnImageProcessing::Gauss2DKernel>& table, std::int64_t stream);
    boost::shared_ptr<Gauss1DKernelStore>
    get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernel>& table, std::int64_t stream);
    boost::shared_ptr<Gauss1DKernelNormalizedStore>
    get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernelNormalized>& table, std::int64_t stream);
    boost::shared_ptr<GaussKernelStore> get(const boost::shared_ptr<ZarnImageProcessing::GaussKernel>& table,
                                            std::int64_t stream);
    boost::shared_ptr<BellLutKernelStore>
    get(const boost::shared_ptr<ZarnImageProcessing::BiasBellLut>& table, std::int64_t stream);
    boost::shared_ptr<ScalarWeightsStore> get(const boost::shared_ptr<ZarnImageProcessing::gpuWEIGHTS>& table,
                                              std::int64_t stream);

    void clear();
    std::uint64_t capacity() const { return m_capacity; }
    // Entries of one kind, in store order (0 demosaic ... 6 scalar weights).
    std::size_t size(int kind) const;

    // Defined only in the source file. The constructor and destructor must stay there too, because
    // unique_ptr needs the complete type to delete it.
    struct Private;

private:
    // Not owned; it must stay valid for as long as get may have to create device objects.
    Context* m_context;
    std::uint64_t m_capacity;
    std::unique_ptr<Private> d;
};

} // namespace Metal
