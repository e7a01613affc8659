/*
 * Runs a two-pass blur and blend over a frame on an OpenCL device, one full-height strip at a
 * time. runRadiusFilter turns a radius into taps and sigma, runGaussianFilter fetches the weights
 * and names the passes, and runFilter creates the output, sampler, work images and kernels before
 * run walks the strips. Each strip is converted into a padded float tile, blurred along its rows
 * into a transposed image, blurred and blended by the column pass, then written back. The strips
 * share three work images, so the order of passes inside run matters. The component receives a
 * result only on success.
 */
#include "imaging/opencl/TiledFilterPasses.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/DetailFormulas.h"
#include "imaging/opencl/GaussianOCLKernels.h"
#include "imaging/opencl/OpenCLComponent.h"
#include "imaging/opencl/OpenCLDeviceCache.h"
#include "imaging/opencl/RGBAKernelNames.h"
#include "imaging/opencl/Sampler.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

TiledFilterLayout TiledFilterLayout::of(int width, int height, int halfWidth, int tileWidth)
{
    TiledFilterLayout layout;
    layout.width = width;
    layout.height = height;
    layout.halfWidth = halfWidth;
    // A 1920 x 1080 frame with tileWidth 512 and halfWidth 4 gives padded tiles of 520 x 1088. At
    // 1280 columns or fewer tileWidth plays no part: 1280 x 720 gives 1288 x 728.
    layout.paddedWidth = (width <= 1280 ? width : tileWidth) + 2 * halfWidth;
    layout.paddedHeight = height + 2 * halfWidth;
    layout.tiles = Effect::Utils::computeTiles(width, height, layout.paddedWidth, layout.paddedHeight,
                                               halfWidth, halfWidth);
    return layout;
}

// An unsupported type leaves `out` as it was, so the return value has to be tested before `out` is
// used.
bool TiledPixelType::describe(PixelType type, TiledPixelType& out)
{
    switch (static_cast<std::uint32_t>(type)) {
    case PixelType_BGR8:
        out = {UnsignedChar, true, 255.0f, 0.0f};
        return true;
    case PixelType_RB6I:
        out = {UnsignedShort, false, 65535.0f, 0.0f};
        return true;
    case PixelType_RBHA:
    case PixelType_RBHF:
        // 65504 is the largest finite half; unlike the integer types, the range here reaches below
        // zero.
        out = {Half, false, 65504.0f, -65504.0f};
        return true;
    default:
        return false;
    }
}

std::vector<std::string> TiledFilterPasses::inputConversion(OpenCL::CLStore& store,
                                                            const TiledPixelType& type,
                                                            std::uint32_t conversion, bool inverted)
{
    using namespace Effect::pixel_convert;
    // Only the type of the tag is used, never its value: it selects the template instance, so one
    // lambda serves the three channel types.
    auto names = [&](auto tag) {
        using T = decltype(tag);
        return inverted ? RGBtoInvertedRGBA_kernel_name<T>(store, type.bgr, conversion, true)
                        : RGBtoRGBA_kernel_name<T>(store, type.bgr, conversion, false, false, true);
    };
    switch (type.channel) {
    case TiledPixelType::UnsignedChar:
        return names((unsigned char)0);
    case TiledPixelType::UnsignedShort:
        return names((unsigned short)0);
    case TiledPixelType::Half:
        break;
    }
    return names(Imath::half());
}

// Depends on the channel type and BGR order alone; the job's colour conversion and inversion are
// not passed on to this step.
std::vector<std::string> TiledFilterPasses::writeBack(OpenCL::CLStore& store, const TiledPixelType& type)
{
    using namespace Effect::pixel_convert;
    switch (type.channel) {
    case TiledPixelType::UnsignedChar:
        return RGBfromRGBA_kernel_name<unsigned char>(store, type.bgr, 0, true);
    case TiledPixelType::UnsignedShort:
        return RGBfromRGBA_kernel_name<unsigned short>(store, type.bgr, 0, true);
    case TiledPixelType::Half:
        break;
    }
    return RGBfromRGBA_kernel_name<Imath::half>(store, type.bgr, 0, true);
}

boost::shared_ptr<CLMemImageParameter> TiledFilterPasses::makeOutput(OpenCL::Context& context,
                                                                     OpenCL::StreamId stream,
                                                                     const CLMemImageParameter& input,
                                                                     const char* name)
{
    auto output = boost::make_shared<CLMemImageParameter>(name);
    output->describeAs(input);
    // The output takes the input's hostData but gets a device buffer of its own, so later strips
    // still read unmodified input while earlier ones are being written.
    output->hostData = input.hostData;
    cl_int status = CL_SUCCESS;
    output->buffer = context.createBuffer(CL_MEM_READ_WRITE, input.bufferSize, nullptr, stream, status);
    if (!output->buffer || status != CL_SUCCESS) {
        Logger::Instance().log(4, "Error creating image buffer! %s", OpenCL::Context::print_err(status));
        return boost::shared_ptr<CLMemImageParameter>();
    }
    return output;
}

OpenCL::Context::BufferRef
TiledFilterPasses::cachedWeights(OpenCL::Context& context, OpenCL::StreamId stream,
                                 const boost::shared_ptr<Gauss1DKernelNormalized>& weights)
{
    OpenCL::OpenCLDeviceCache* cache = context.getDeviceCache();
    if (!cache)
        return OpenCL::Context::BufferRef();
    // A missing cache and a missing entry both end in an empty reference, which the caller has to
    // test before taking its clMem().
    const boost::shared_ptr<OpenCL::Gauss1DKernelNormalizedStore> store = cache->get(weights, stream);
    return store ? store->weights : OpenCL::Context::BufferRef();
}

OpenCL::Context::BufferRef TiledFilterPasses::uploadWeights(OpenCL::Context& context, OpenCL::StreamId stream,
                                                            const float* weights, int count)
{
    // The count is widened before the multiplication, so the byte size is computed in 64 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(float);
    cl_int status = CL_SUCCESS;
    OpenCL::Context::BufferRef buffer =
        context.createBuffer(CL_MEM_READ_ONLY, bytes, nullptr, stream, status);
    if (!buffer || status != CL_SUCCESS)
        return OpenCL::Context::BufferRef();
    // After a failed write the new buffer is not handed out, so a non-empty result means that the
    // write call reported success.
    if (context.writeBuffer(buffer, weights, bytes, stream) != CL_SUCCESS)
        return OpenCL::Context::BufferRef();
    return buffer;
}

// Keeps a reference to the context, which must outlive this object. The work images stay empty
// until createImages succeeds, and run dereferences them without a test.
TiledFilterPasses::TiledFilterPasses(OpenCL::Context& owner, OpenCL::StreamId streamId,
                                     TiledFilterLayout layout)
    : context(owner), stream(streamId), frame(std::move(layout))
{
}

bool TiledFilterPasses::createImages()
{
    const cl_image_format format{CL_RGBA, CL_FLOAT};
    const int h = frame.halfWidth;
    // The row pass drops the side aprons and transposes; the column pass drops the top and bottom
    // aprons and transposes back. With padded tiles of 520 x 1088 and halfWidth 4 the images are
    // 520 x 1088, 1088 x 512 and 512 x 1080.
    const int innerWidth = frame.paddedWidth - 2 * h;
    cl_int status = CL_SUCCESS;
    paddedTile = context.createImage(CL_MEM_READ_WRITE, format, frame.paddedWidth, frame.paddedHeight,
                                     nullptr, stream, status);
    if (!paddedTile || status != CL_SUCCESS)
        return false;
    rowBlur = context.createImage(CL_MEM_READ_WRITE, format, frame.paddedHeight, innerWidth, nullptr, stream,
                                  status);
    if (!rowBlur || status != CL_SUCCESS)
        return false;
    resultTile = context.createImage(CL_MEM_READ_WRITE, format, innerWidth, frame.paddedHeight - 2 * h,
                                     nullptr, stream, status);
    return resultTile && status == CL_SUCCESS;
}

// The region's origin becomes the global work offset, which is why the generated kernels subtract
// get_global_offset when they compute the destination position.
bool TiledFilterPasses::execute(OpenCL::Context::KERNEL* kernel, const Effect::Utils::TileRegion& region)
{
    const cl_int status =
        context.execute(kernel->kernel, {region.x, region.y}, {region.width, region.height}, stream);
    if (status != CL_SUCCESS) {
        Logger::Instance().log(1, "Error: Failed to execute %s! %d\n", kernel->name.c_str(), status);
        return false;
    }
    return true;
}

// A size with a null value is how OpenCL reserves __local memory for an argument. Without weights
// the index does not move, so the sampler follows the images directly, matching a kernel head
// written without the mask pair.
TiledFilterPasses::Arguments& TiledFilterPasses::Arguments::weights(bool takesWeights, cl_mem buffer,
                                                                    std::size_t bytes)
{
    if (!takesWeights)
        return *this;
    add(buffer);
    status |= api.clSetKernelArg(kernel.kernel, index++, bytes, nullptr);
    return *this;
}

// The status is zero only if each argument was accepted. After several refusals the logged number
// is a bitwise mix: -38 and -51 combine to -33.
bool TiledFilterPasses::Arguments::ok() const
{
    if (status != CL_SUCCESS)
        Logger::Instance().log(1, "Error: Failed to set kernel arguments for %s! %d\n", kernel.name.c_str(),
                               status);
    return status == CL_SUCCESS;
}

bool TiledFilterPasses::convertInput(const TiledFilterKernels& kernels, const Run& run,
                                     const Effect::Utils::Tile& tile)
{
    const cl_mem padded = paddedTile->clMem();
    Arguments args(context.api(), *kernels.input);
    args.add(run.input)
        .add(padded)
        .add(frame.width)
        .add(frame.height)
        .add(frame.halfWidth)
        .add(frame.halfWidth);
    // The extra argument must be present exactly when the inverting kernel was chosen; runFilter
    // ties both to invertedInput.
    if (run.inputMaximum)
        args.add(*run.inputMaximum);
    return args.ok() && execute(kernels.input, tile.source);
}

// Needs a successful createImages first. A failure stops at once, so strips written back before it
// remain in the output buffer.
bool TiledFilterPasses::run(const TiledFilterKernels& kernels, const Run& run)
{
    Logger& log = Logger::Instance();
    const cl_mem padded = paddedTile->clMem();
    const cl_mem blurred = rowBlur->clMem();
    const cl_mem result = resultTile->clMem();
    // Room for the full weight count, more than the kernels fill: 9 taps reserve 36 bytes, of
    // which the halfWidth + 1 = 5 copied weights take 20.
    const std::size_t localBytes = static_cast<std::size_t>(run.weightCount) * sizeof(float);
    const int h = frame.halfWidth;
    for (std::size_t t = 0; t < frame.tiles.size(); ++t) {
        const Effect::Utils::Tile& tile = frame.tiles[t];
        // Only the first strip is converted here; a later one is converted during the iteration
        // before it. Two strips run as convert 0, row 0, column 0, convert 1, write back 0, row 1,
        // column 1, write back 1. Each result is thus written back before the next column pass
        // overwrites resultTile.
        if (t == 0 && !convertInput(kernels, run, tile))
            return false;

        Arguments row(context.api(), *kernels.row);
        row.add(padded).add(blurred).weights(kernels.rowTakesWeights, run.weights, localBytes);
        row.add(run.sampler).add(h);
        if (row.status != CL_SUCCESS) {
            // The message serves as the format string, so it must take a string and then an
            // integer, in that order; the column message below has the same duty.
            log.log(1, run.rowArgumentsMessage, kernels.row->name.c_str(), row.status);
            return false;
        }
        if (!execute(kernels.row, tile.horizontalPass))
            return false;

        Arguments column(context.api(), *kernels.column);
        // The column pass reads both the converted tile and its row blur, so neither may be
        // overwritten before it has finished.
        column.add(padded).add(blurred).add(result).weights(kernels.columnTakesWeights, run.weights,
                                                            localBytes);
        column.add(run.sampler).add(h);
        // These values fill the parameters that the pass's `tail` declares after the radius, so
        // their order and number must match it.
        for (float value : run.columnValues)
            column.add(value);
        if (column.status != CL_SUCCESS) {
            log.log(1, run.columnArgumentsMessage, kernels.column->name.c_str(), column.status);
            return false;
        }
        if (!execute(kernels.column, tile.verticalPass))
            return false;

        // The column pass has read the padded tile: the next strip may overwrite it.
        if (t + 1 < frame.tiles.size() && !convertInput(kernels, run, frame.tiles[t + 1]))
            return false;

        Arguments back(context.api(), *kernels.writeBack);
        back.add(result).add(run.output).add(run.sampler).add(frame.width).add(0).add(0);
        if (!back.ok() || !execute(kernels.writeBack, tile.destination))
            return false;
    }
    return true;
}

boost::shared_ptr<Gauss1DKernelNormalized> TiledFilterPasses::gaussian(Context* processing, int taps,
                                                                       float sigma)
{
    boost::shared_ptr<Gauss1DKernelNormalized> weights;
    if (processing && processing->demosaicCache)
        weights = processing->demosaicCache->get(taps, sigma);
    // An entry without a weight table counts as no weights, so callers may use weights->taps after
    // testing the pointer alone.
    if (!weights || !weights->taps)
        return boost::shared_ptr<Gauss1DKernelNormalized>();
    return weights;
}

// A missing input returns empty without a log entry; only an unsupported pixel type is logged
// here. In both cases `type` keeps its old contents.
boost::shared_ptr<CLMemImageParameter> TiledFilterPasses::tiledInput(OpenCLComponent& component,
                                                                     TiledPixelType& type)
{
    boost::shared_ptr<CLMemImageParameter> input = component.getOneImageParameter();
    if (!input)
        return input;
    if (!TiledPixelType::describe(input->pixelType, type)) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return boost::shared_ptr<CLMemImageParameter>();
    }
    return input;
}

// The component's openclContext and the input's buffer must be set, as both are dereferenced
// untested. Everything created here is held by locals until run has returned, because Run carries
// only raw handles.
bool TiledFilterPasses::runFilter(OpenCLComponent& component, const CLMemImageParameter& input,
                                  const TiledFilterJob& job)
{
    OpenCL::Context& context = *component.openclContext;
    const OpenCL::StreamId stream = component.streamId;
    auto output = makeOutput(context, stream, input, job.outputName);
    if (!output)
        return false;
    cl_int status = CL_SUCCESS;
    OpenCL::SAMPLER sampler(context, CL_FALSE, kSamplerAddressing, kSamplerFilter, status);
    if (!sampler.sampler || status != CL_SUCCESS)
        return false;
    TiledFilterPasses passes(context, stream,
                             TiledFilterLayout::of(static_cast<int>(input.width),
                                                   static_cast<int>(input.height), job.run.weightCount / 2,
                                                   component.tileWidth));
    if (!passes.createImages())
        return false;

    OpenCL::CLStore& store = *context.store();
    TiledFilterKernels kernels;
    std::int32_t error = 0;
    const auto inputNames = inputConversion(store, job.type, job.colorConversion, job.invertedInput);
    // The last name in the list is the kernel to create, so the order of the list matters. The
    // error value is not consulted; a null kernel is what stops the filter.
    kernels.input = context.createKernel(inputNames, inputNames.back(), stream, error);
    kernels.row = context.createKernel(job.rowName, stream, error);
    kernels.column = context.createKernel(job.columnName, stream, error);
    const auto backNames = writeBack(store, job.type);
    kernels.writeBack = context.createKernel(backNames, backNames.back(), stream, error);
    if (!kernels.input || !kernels.row || !kernels.column || !kernels.writeBack)
        return false;
    // These flags must agree with the parameter lists of the two kernels; otherwise the arguments
    // after the images land in the wrong slots.
    kernels.rowTakesWeights = job.rowTakesWeights;
    kernels.columnTakesWeights = job.columnTakesWeights;

    Run run = job.run;
    run.input = input.buffer->clMem();
    run.output = output->buffer->clMem();
    run.sampler = sampler.sampler;
    if (job.invertedInput)
        run.inputMaximum = job.type.pixelMaxValue;
    // A pass that fails to run fails the component.
    if (!passes.run(kernels, run))
        return false;
    // The output is published only after the last strip, so a failed run leaves the component's
    // results as they were.
    component.results.push_back(output);
    return true;
}

// The job is taken by value because the names, weights and count are filled in here.
// columnTakesWeights is not among them: the caller must already have set it to suit the
// component's unroll.
bool TiledFilterPasses::runGaussianFilter(OpenCLComponent& component, const CLMemImageParameter& input,
                                          int taps, float sigma, const char* insufficientMessage,
                                          TiledFilterJob job)
{
    const boost::shared_ptr<Gauss1DKernelNormalized> weights = gaussian(component.context, taps, sigma);
    if (!weights) {
        Logger::Instance().log(1, "%s", insufficientMessage);
        return false;
    }
    // Stays in scope until runFilter returns, since the cl_mem stored in the job holds no
    // reference of its own.
    const OpenCL::Context::BufferRef deviceWeights =
        cachedWeights(*component.openclContext, component.streamId, weights);
    if (!deviceWeights)
        return false;
    OpenCL::CLStore& store = *component.openclContext->store();
    const int unroll = component.kernelUnroll;
    // Naming comes before runFilter, which creates the kernels by name; a naming function such as
    // one built on addBlendPass also puts the text into the store.
    job.rowName = GaussianOCLKernels::kernel_name(store, unroll, taps, sigma, weights->taps.get());
    job.rowTakesWeights = unroll >= 0;
    // Without a naming function the columnName already in the job is used.
    if (job.columnPassName)
        job.columnName = job.columnPassName(store, unroll, taps, sigma, weights->taps.get());
    job.run.weights = deviceWeights->clMem();
    job.run.weightCount = taps;
    return runFilter(component, input, job);
}

bool TiledFilterPasses::runRadiusFilter(OpenCLComponent& component,
                                        const boost::shared_ptr<CLMemImageParameter>& input, float radius,
                                        const char* insufficientMessage, const TiledFilterJob& job)
{
    // The CPU twin's sizing: the largest odd tap count that fits the frame.
    const formulas::RadiusKernel blur = formulas::radiusKernel(radius, input->width, input->height);
    // A limited radius is only a warning: the filter goes on with the reduced blur.
    if (blur.limited)
        Logger::Instance().log(
            2, "=== USM Effect:Radius cannot exceed the minimum of half the width or height.");
    // In this case the result is the input object itself, not a copy, so the two share one buffer.
    if (blur.taps < 3) {
        // Too small for a blur of three taps: the frame passes unchanged.
        component.results.push_back(input);
        return true;
    }
    return runGaussianFilter(component, *input, blur.taps, blur.sigma, insufficientMessage, job);
}

} // namespace ZarnImageProcessing
