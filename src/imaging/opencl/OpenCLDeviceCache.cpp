/*
 * Turns host-side tables into device stores and hands back shared pointers to them, with a
 * separate collection for each kind of store. Each lookup rejects a null table, derives a key from
 * the table and asks the collection of its kind for the entry under that key. Where a store needs
 * device memory, the lookup also passes a fill step that creates the buffers or images through the
 * context and uploads the table's data if it has any. That step answers true when the store is
 * usable and false after logging the failing call.
 */
#include "imaging/opencl/OpenCLDeviceCache.h"

#include "core/Logger.h"
#include "imaging/core/DeviceStoreList.h"

#include <cstring>

namespace OpenCL {

namespace {

cl_image_format format(cl_channel_order order, cl_channel_type type)
{
    return cl_image_format{order, type};
}

} // namespace

// Supplies the collections used below, such as k7q, gauss and weights, through its base. The empty
// struct gives the class one name to hold behind a pointer, which keeps the collection templates
// inside this source file.
struct OpenCLDeviceCache::Private
    : ZarnImageProcessing::DeviceStoreKinds<K7QDeviceStore, Gauss2DKernelStore, Gauss1DKernelStore,
                                            Gauss1DKernelNormalizedStore, GaussKernelStore,
                                            BellLutKernelStore, ScalarWeightsStore>
{
};

// The capacity is only stored here. Every get passes it on to the collection of its own kind, so
// it is not one total shared between kinds.
OpenCLDeviceCache::OpenCLDeviceCache(Context* owner, unsigned long capacity)
    : context(owner), entriesPerKind(capacity), d(std::make_unique<Private>())
{
}

// Defined here because destroying d needs the complete Private type. The stores are dropped first,
// while the cache's other members still exist.
OpenCLDeviceCache::~OpenCLDeviceCache()
{
    clear();
}

void OpenCLDeviceCache::clear()
{
    d->clear();
}

std::size_t OpenCLDeviceCache::size(int kind) const
{
    return d->size(kind);
}

boost::shared_ptr<K7QDeviceStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::DemosaicCacheStore>& table,
                       StreamId stream, bool halfFloatCurves)
{
    // Deriving the key dereferences the table, so the null test has to come first.
    if (!table)
        return boost::shared_ptr<K7QDeviceStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    // The fill step captures locals by reference, so it must not be kept beyond this call.
    return d->k7q.get(key, entriesPerKind, [&](K7QDeviceStore& store) {
        // The host table carries only its key so far: the images are made for the development kernels,
        // their contents come with the curve and cube data. Statuses are not examined for this kind.
        cl_int status = CL_SUCCESS;
        // The row pitch of 512 is 256 texels of one 2-byte half. It still holds if the format
        // resolves to another single-channel half format.
        const cl_image_format halfCurve = context->resolveImageFormat(format(CL_INTENSITY, CL_HALF_FLOAT));
        const cl_image_format floatCurve = format(CL_R, CL_FLOAT);
        if (halfFloatCurves) {
            // In half-float mode this is the only curve image made. Code using the store must not
            // expect curveImage1 or curveImage2 in that case.
            store.curveImage0 =
                context->createImage(CL_MEM_READ_ONLY, halfCurve, 256, 256, 512, 0, stream, nullptr, status);
        } else {
            // Full floats take 4 bytes, so a row of 256 texels is 1024 bytes. This mode spreads
            // the curves over three images of the same shape.
            store.curveImage0 = context->createImage(CL_MEM_READ_ONLY, floatCurve, 256, 256, 1024, 0, stream,
                                                     nullptr, status);
            store.curveImage1 = context->createImage(CL_MEM_READ_ONLY, floatCurve, 256, 256, 1024, 0, stream,
                                                     nullptr, status);
            store.curveImage2 = context->createImage(CL_MEM_READ_ONLY, floatCurve, 256, 256, 1024, 0, stream,
                                                     nullptr, status);
        }
        // An RGBA float texel takes 16 bytes, so a row of 33 texels is 528 bytes.
        store.cube33 = context->createImage(CL_MEM_READ_ONLY, format(CL_RGBA, CL_FLOAT), 33, 33, 528, 33, 0,
                                            stream, nullptr, status);
        return true;
    });
}

// No fill step is passed, so this lookup itself creates no buffer and uploads nothing, and the
// stream parameter stays unnamed. The Gauss1DKernel, GaussKernel and BiasBellLut overloads work
// the same way.
boost::shared_ptr<Gauss2DKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss2DKernel>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<Gauss2DKernelStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss2d.get(key, entriesPerKind);
}

boost::shared_ptr<Gauss1DKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernel>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<Gauss1DKernelStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss1d.get(key, entriesPerKind);
}

boost::shared_ptr<GaussKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::GaussKernel>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<GaussKernelStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss.get(key, entriesPerKind);
}

boost::shared_ptr<BellLutKernelStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::BiasBellLut>& table, StreamId)
{
    if (!table)
        return boost::shared_ptr<BellLutKernelStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->bell.get(key, entriesPerKind);
}

boost::shared_ptr<Gauss1DKernelNormalizedStore>
OpenCLDeviceCache::get(const boost::shared_ptr<ZarnImageProcessing::Gauss1DKernelNormalized>& table,
                       StreamId stream)
{
    // A count of zero would ask for an empty buffer, and a negative one would turn into a huge
    // size in the unsigned conversion below.
    if (!table || table->count <= 0 || !table->taps)
        return boost::shared_ptr<Gauss1DKernelNormalizedStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->gauss1dNormalized.get(key, entriesPerKind, [&](Gauss1DKernelNormalizedStore& store) {
        Logger& log = Logger::Instance();
        // Widening before the multiplication keeps the product out of int arithmetic. A table of 5
        // taps gives 20 bytes, used for both the allocation and the upload.
        const std::uint64_t bytes = static_cast<std::uint64_t>(table->count) * sizeof(float);
        cl_int status = CL_SUCCESS;
        store.weights = context->createBuffer(CL_MEM_READ_ONLY, bytes, nullptr, stream, status);
        // Both the handle and the status are tested, so the write below never starts without a
        // buffer.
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
    // Both dimensions must be positive because they become the image size and the pitch, and both
    // row arrays are needed because their first entries are the upload sources.
    if (!table || table->taps <= 0 || table->count <= 0 || !table->weightRows || !table->indexRows)
        return boost::shared_ptr<ScalarWeightsStore>();
    const auto key = ZarnImageProcessing::deviceStoreKey(*table);
    return d->weights.get(key, entriesPerKind, [&](ScalarWeightsStore& store) {
        Logger& log = Logger::Instance();
        const int taps = table->taps;
        const int rows = table->count;
        cl_int status = CL_SUCCESS;
        // Both formats hold 4 bytes per texel; the pitch is given because the device may lack CL_INTENSITY
        // and take CL_R in its place.
        const int pitch = taps * 4;
        // One column per tap and one row per count: 6 taps and 1080 rows give an image 6 wide and
        // 1080 high with a 24-byte pitch.
        store.weightImage = context->createImage(CL_MEM_READ_ONLY,
                                                 context->resolveImageFormat(format(CL_INTENSITY, CL_FLOAT)),
                                                 taps, rows, pitch, 0, 0, stream, nullptr, status);
        if (!store.weightImage || status != CL_SUCCESS) {
            log.log(3, "=== Scalar Weights Store: Failed to create image 1. %d", status);
            return false;
        }
        // Same shape as the weight image, so one coordinate finds a weight and its index. The
        // texels are signed integers, which a kernel must read with read_imagei rather than
        // read_imagef.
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
        // Starting from the first row, this one call covers the whole table; 6 taps by 1080 rows
        // of 4-byte indices are 25920 bytes.
        status = context->writeImage(store.indexImage, taps, rows, table->indexRows[0], stream);
        if (status != CL_SUCCESS) {
            log.log(3, "=== Scalar Weights Store: Failed to copy to image 2. %d", status);
            return false;
        }
        return true;
    });
}

} // namespace OpenCL
