#pragma once

#include "imaging/core/DeviceStore.h"
#include "imaging/opencl/Context.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace OpenCL {

using ZarnImageProcessing::DeviceStore;

struct K7QDeviceStore : DeviceStore
{
    Context::ImageRef curveImage0;
    Context::ImageRef curveImage1;
    Context::ImageRef curveImage2;
    Context::ImageRef cube33;
    Context::ImageRef cube17;
    double cube33Value = 0.0;
    double cube17Value = 0.0;
};

struct Gauss2DKernelStore : DeviceStore
{
};

struct Gauss1DKernelStore : DeviceStore
{
};

struct Gauss1DKernelNormalizedStore : DeviceStore
{
    Context::BufferRef weights;
};

struct GaussKernelStore : DeviceStore
{
};

struct BellLutKernelStore : DeviceStore
{
};

struct ScalarWeightsStore : DeviceStore
{
    Context::ImageRef indexImage;
    Context::ImageRef weightImage;
};

// The device copies of the processing context's tables, per kind a list of at most `capacity` entries,
// newest first; the oldest goes when a new one needs room. Handles outlive their entries.
class OpenCLDeviceCache
{
public:
    OpenCLDeviceCache(Context* owner, unsigned long capacity);
    ~OpenCLDeviceCache();
    OpenCLDeviceCache(const OpenCLDeviceCache&) = delete;
    OpenCLDeviceCache& operator=(const OpenCLDeviceCache&) = delete;

    // Empty on failure (logged); nothing is stored then.
    boost::shared_ptr<K7QDeviceStore>
    get(const boost::shared_ptr<ZarnImageProcessing::DemosaicCacheStore>& table, StreamId stream,
        bool halfFloatCurves);
    boost::shared_ptr<Gauss2DKernelStore>
    get(const boost::shared_ptr<ZarnImageProcessing::Gauss2DKernel>& table, StreamId stream);
    boost::shared_ptr<Gauss1DKernelStore>
    get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernel>& table, StreamId stream);
    boost::shared_ptr<Gauss1DKernelNormalizedStore>
    get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernelNormalized>& table, StreamId stream);
    boost::shared_ptr<GaussKernelStore> get(const boost::shared_ptr<ZarnImageProcessing::GaussKernel>& table,
                                            StreamId stream);
    boost::shared_ptr<BellLutKernelStore>
    get(const boost::shared_ptr<ZarnImageProcessing::BiasBellLut>& table, StreamId stream);
    boost::shared_ptr<ScalarWeightsStore> get(const boost::shared_ptr<ZarnImageProcessing::gpuWEIGHTS>& table,
                                              StreamId stream);

    void clear();
    unsigned long capacity() const { return entriesPerKind; }
    // Entries held of one kind (0 K7Q, 1 Gauss2D, 2 Gauss1D, 3 normalised Gauss1D, 4 Gauss, 5 bell, 6
    // weights).
    std::size_t size(int kind) const;

    struct Private;

private:
    Context* context;
    unsigned long entriesPerKind;
    std::unique_ptr<Private> d;
};

} // namespace OpenCL
