/*
 * Subtracts, adds and copies OpenCL image tiles on the context and stream held by the effect
 * context. Subtraction and addition share runTileKernel, which creates the kernel from the text
 * here, sets its arguments and runs it over width by height items; the copy uses the stream's
 * queue directly and waits for it. The operations return 0 on success and 1 on failure, a null
 * OpenCL context included.
 */
#include "imaging/opencl/UtilsOCL.h"

#include "core/Logger.h"
#include "imaging/core/EffectContext.h"
#include "imaging/opencl/Context.h"
#include "imaging/opencl/Sampler.h"

namespace Effect {

const char* const UtilsOCL::diffDstAndSrc_tile_kernel_name = "diffDstAndSrc_tile_kernel_float";
const char* const UtilsOCL::addSrcAndDst_tile_kernel_name = "addSrcAndDst_tile_kernel_float";

// Work items past the edge of dst return early, so the range may exceed the image. Both sources
// are read at the same position and must cover the written area. With a minimum of 0, 0.2 - 0.5 =
// -0.3 becomes 0; a NaN becomes pixelMaxValue, as fmin returns its other operand.
const char* const UtilsOCL::diffDstAndSrc_tile_kernel_source = R"CL(
kernel void diffDstAndSrc_tile_kernel_float(read_only image2d_t srcAImage, read_only image2d_t srcBImage,
                                            write_only image2d_t dstImage, sampler_t sampler,
                                            const float pixelMinValue, const float pixelMaxValue)
{
    const int2 pos = (int2)(get_global_id(0), get_global_id(1));
    if (pos.x >= get_image_width(dstImage) || pos.y >= get_image_height(dstImage))
        return;
    const float4 a = read_imagef(srcAImage, sampler, pos);
    const float4 b = read_imagef(srcBImage, sampler, pos);
    write_imagef(dstImage, pos, fmax(fmin(a - b, pixelMaxValue), pixelMinValue));
}
)CL";

// The parameters stand in the same order as in the difference kernel, because runTileKernel sets
// both by index. With limits 0 and 1, 0.7 + 0.6 is cut to 1.
const char* const UtilsOCL::addSrcAndDst_tile_kernel_source = R"CL(
kernel void addSrcAndDst_tile_kernel_float(read_only image2d_t srcAImage, read_only image2d_t srcBImage,
                                           write_only image2d_t dstImage, sampler_t sampler,
                                           const float pixelMinValue, const float pixelMaxValue)
{
    const int2 pos = (int2)(get_global_id(0), get_global_id(1));
    if (pos.x >= get_image_width(dstImage) || pos.y >= get_image_height(dstImage))
        return;
    const float4 a = read_imagef(srcAImage, sampler, pos);
    const float4 b = read_imagef(srcBImage, sampler, pos);
    write_imagef(dstImage, pos, fmax(fmin(a + b, pixelMaxValue), pixelMinValue));
}
)CL";

namespace {

// The two per-pixel tile kernels differ only in their program.
int runTileKernel(const Context& ctx, const char* name, const char* source, const char* failure, cl_mem srcA,
                  cl_mem srcB, cl_mem dst, int width, int height, float minValue, float maxValue)
{
    OpenCL::Context* ocl = ctx.oclContext;
    if (!ocl)
        return 1;
    const OpenCL::StreamId stream = static_cast<OpenCL::StreamId>(ctx.oclStreamId);
    cl_int status = CL_SUCCESS;
    // Coordinates are unnormalised, as the kernels pass integer pixel positions; nearest filtering
    // returns that texel unblended. CL_ADDRESS_NONE leaves reads outside the image undefined.
    OpenCL::SAMPLER sampler(*ocl, 0, CL_ADDRESS_NONE, CL_FILTER_NEAREST, status);
    if (status != CL_SUCCESS || !sampler.sampler)
        return 1;
    std::int32_t created = 0;
    const char* sources[] = {source};
    // The name must match the kernel function inside the source. A null kernel and a nonzero
    // status both count as failure.
    OpenCL::Context::KERNEL* kernel = ocl->createKernel(name, sources, stream, created);
    if (!kernel || created != 0)
        return 1;
    const OpenCL::OCLAPI_1_2& api = ocl->api();
    // The results are ORed so that one check covers all six calls. If calls fail with different
    // codes, the logged number is a mix of their bits rather than one OpenCL error.
    cl_int args = api.clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &srcA);
    args |= api.clSetKernelArg(kernel->kernel, 1, sizeof(cl_mem), &srcB);
    args |= api.clSetKernelArg(kernel->kernel, 2, sizeof(cl_mem), &dst);
    args |= api.clSetKernelArg(kernel->kernel, 3, sizeof(cl_sampler), &sampler.sampler);
    args |= api.clSetKernelArg(kernel->kernel, 4, sizeof(float), &minValue);
    args |= api.clSetKernelArg(kernel->kernel, 5, sizeof(float), &maxValue);
    if (args != CL_SUCCESS) {
        Logger::Instance().log(1, failure, args);
        return 1;
    }
    // A failed run is a failed operation too.
    return ocl->execute(kernel->kernel, std::vector<int>{width, height}, stream) == CL_SUCCESS ? 0 : 1;
}

} // namespace

int UtilsOCL::diffDstAndSrcOCL_Tile(const Context& ctx, cl_mem srcA, cl_mem srcB, cl_mem dst, int width,
                                    int height, float pixelMinValue, float pixelMaxValue)
{
    return runTileKernel(ctx, diffDstAndSrc_tile_kernel_name, diffDstAndSrc_tile_kernel_source,
                         "Error: Failed to set diffDstAndSrc kernel arguments! %d\n", srcA, srcB, dst, width,
                         height, pixelMinValue, pixelMaxValue);
}

int UtilsOCL::addSrcAndDstOCL_Tile(const Context& ctx, cl_mem srcA, cl_mem srcB, cl_mem dst, int width,
                                   int height, float pixelMinValue, float pixelMaxValue)
{
    return runTileKernel(ctx, addSrcAndDst_tile_kernel_name, addSrcAndDst_tile_kernel_source,
                         "Error: Failed to set addSrcAndDst kernel arguments! %d\n", srcA, srcB, dst, width,
                         height, pixelMinValue, pixelMaxValue);
}

int UtilsOCL::copySrcToDstOCL_Tile(const Context& ctx, cl_mem src, cl_mem dst, int width, int height)
{
    OpenCL::Context* ocl = ctx.oclContext;
    if (!ocl)
        return 1;
    const OpenCL::StreamId stream = static_cast<OpenCL::StreamId>(ctx.oclStreamId);
    const std::size_t origin[3] = {0, 0, 0};
    // A 2D image needs a depth of 1 in the region and 0 in the origin.
    const std::size_t region[3] = {static_cast<std::size_t>(width), static_cast<std::size_t>(height), 1};
    cl_command_queue queue = ocl->stream_command_queue(stream);
    cl_int status =
        ocl->api().clEnqueueCopyImage(queue, src, dst, origin, origin, region, 0, nullptr, nullptr);
    if (status != CL_SUCCESS) {
        Logger::Instance().log(1, "Error: Failed to do clEnqueueCopyImage in copySrcToDstOCL_Tile() ! %d\n",
                               status);
        return 1;
    }
    // The enqueue above does not block; after this wait dst holds the pixels, and work queued
    // earlier on the same stream is done as well.
    status = ocl->api().clFinish(queue);
    if (status != CL_SUCCESS) {
        Logger::Instance().log(1, "Error: Failed to do clFinish in copySrcToDstOCL_Tile() ! %d\n", status);
        return 1;
    }
    return 0;
}

} // namespace Effect
