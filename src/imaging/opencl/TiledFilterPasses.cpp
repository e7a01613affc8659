#include "imaging/opencl/TiledFilterPasses.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/opencl/OpenCLDeviceCache.h"
#include "imaging/opencl/RGBAKernelNames.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

TiledFilterLayout TiledFilterLayout::of(int width, int height, int halfWidth, int tileWidth)
{
    TiledFilterLayout layout;
    layout.width = width;
    layout.height = height;
    layout.halfWidth = halfWidth;
    layout.paddedWidth = (width <= 1280 ? width : tileWidth) + 2 * halfWidth;
    layout.paddedHeight = height + 2 * halfWidth;
    layout.tiles = Effect::Utils::computeTiles(width, height, layout.paddedWidth, layout.paddedHeight,
                                               halfWidth, halfWidth);
    return layout;
}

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
    const boost::shared_ptr<OpenCL::Gauss1DKernelNormalizedStore> store = cache->get(weights, stream);
    return store ? store->weights : OpenCL::Context::BufferRef();
}

OpenCL::Context::BufferRef TiledFilterPasses::uploadWeights(OpenCL::Context& context, OpenCL::StreamId stream,
                                                            const float* weights, int count)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(float);
    cl_int status = CL_SUCCESS;
    OpenCL::Context::BufferRef buffer =
        context.createBuffer(CL_MEM_READ_ONLY, bytes, nullptr, stream, status);
    if (!buffer || status != CL_SUCCESS)
        return OpenCL::Context::BufferRef();
    if (context.writeBuffer(buffer, weights, bytes, stream) != CL_SUCCESS)
        return OpenCL::Context::BufferRef();
    return buffer;
}

TiledFilterPasses::TiledFilterPasses(OpenCL::Context& owner, OpenCL::StreamId streamId,
                                     TiledFilterLayout layout)
    : context(owner), stream(streamId), frame(std::move(layout))
{
}

bool TiledFilterPasses::createImages()
{
    const cl_image_format format{CL_RGBA, CL_FLOAT};
    const int h = frame.halfWidth;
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

namespace {

// Sets the arguments in order from index `first`, ORing the statuses.
class ArgumentList
{
public:
    ArgumentList(const OpenCL::OCLAPI_1_2& api, cl_kernel kernel) : api(api), kernel(kernel) {}
    template <typename T> ArgumentList& add(const T& value)
    {
        status |= api.clSetKernelArg(kernel, index++, sizeof(T), &value);
        return *this;
    }
    ArgumentList& local(std::size_t bytes)
    {
        status |= api.clSetKernelArg(kernel, index++, bytes, nullptr);
        return *this;
    }
    cl_int status = CL_SUCCESS;

private:
    const OpenCL::OCLAPI_1_2& api;
    cl_kernel kernel;
    cl_uint index = 0;
};

} // namespace

bool TiledFilterPasses::convertInput(const TiledFilterKernels& kernels, const Run& run,
                                     const Effect::Utils::Tile& tile)
{
    const cl_mem padded = paddedTile->clMem();
    ArgumentList args(context.api(), kernels.input->kernel);
    args.add(run.input)
        .add(padded)
        .add(frame.width)
        .add(frame.height)
        .add(frame.halfWidth)
        .add(frame.halfWidth);
    if (run.inputMaximum)
        args.add(*run.inputMaximum);
    if (args.status != CL_SUCCESS) {
        Logger::Instance().log(1, "Error: Failed to set kernel arguments for %s! %d\n",
                               kernels.input->name.c_str(), args.status);
        return false;
    }
    return execute(kernels.input, tile.source);
}

bool TiledFilterPasses::run(const TiledFilterKernels& kernels, const Run& run)
{
    Logger& log = Logger::Instance();
    const cl_mem padded = paddedTile->clMem();
    const cl_mem blurred = rowBlur->clMem();
    const cl_mem result = resultTile->clMem();
    const std::size_t localBytes = static_cast<std::size_t>(run.weightCount) * sizeof(float);
    const int h = frame.halfWidth;
    for (std::size_t t = 0; t < frame.tiles.size(); ++t) {
        const Effect::Utils::Tile& tile = frame.tiles[t];
        if (t == 0 && !convertInput(kernels, run, tile))
            return false;

        ArgumentList row(context.api(), kernels.row->kernel);
        row.add(padded).add(blurred);
        if (kernels.rowTakesWeights)
            row.add(run.weights).local(localBytes);
        row.add(run.sampler).add(h);
        if (row.status != CL_SUCCESS) {
            log.log(1, run.rowArgumentsMessage, kernels.row->name.c_str(), row.status);
            return false;
        }
        if (!execute(kernels.row, tile.horizontalPass))
            return false;

        ArgumentList column(context.api(), kernels.column->kernel);
        column.add(padded).add(blurred).add(result);
        if (kernels.columnTakesWeights)
            column.add(run.weights).local(localBytes);
        column.add(run.sampler).add(h);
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

        ArgumentList back(context.api(), kernels.writeBack->kernel);
        back.add(result).add(run.output).add(run.sampler).add(frame.width).add(0).add(0);
        if (back.status != CL_SUCCESS) {
            log.log(1, "Error: Failed to set kernel arguments for %s! %d\n", kernels.writeBack->name.c_str(),
                    back.status);
            return false;
        }
        if (!execute(kernels.writeBack, tile.destination))
            return false;
    }
    return true;
}

} // namespace ZarnImageProcessing
