/*
 * Turns a recipe and two device images into one stereo picture with a single kernel launch.
 * compose checks the eyes, picks the kernel by the left eye's pixel type, sizes the result, sets
 * the arguments and appends the result to the component's results. The result is appended last, so
 * each early exit leaves the results as they were.
 */
#include "imaging/opencl/OCLStereoCompositing.h"

#include "core/Logger.h"
#include "imaging/opencl/OCLComponentInput.h"
#include "imaging/opencl/OCLNameHash.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <boost/make_shared.hpp>

#include <cstdio>

namespace ZarnImageProcessing {

const char* OCLStereoCompositing::kernelSuffix(PixelType type)
{
    switch (type) {
    case PixelType_BGR8:
        return "_BGR8";
    case PixelType_BRA8:
        return "_BGRA8";
    case PixelType_RB6I:
        return "_RGB16";
    case PixelType_RBHA:
    case PixelType_RBHF:
        return "_half";
    default:
        return nullptr;
    }
}

bool OCLStereoCompositing::compose(OpenCLComponent& component, const Recipe& recipe)
{
    if (!component.isReady())
        return false;
    if (component.parameterSets.size() != 2) {
        std::fputs("Bad number of parameters\n", stderr);
        return false;
    }
    // Set order decides the eye: set 0 is left and set 1 is right.
    const auto left = OCLComponentInput::first({component.parameterSets[0]});
    const auto right = OCLComponentInput::first({component.parameterSets[1]});
    if (!left || !right) {
        std::fputs("Bad image parameters\n", stderr);
        return false;
    }
    // The right eye is read with the left eye's geometry: it must not be smaller.
    if (!left->buffer || !right->buffer || right->bufferSize < left->bufferSize ||
        right->pixelType != left->pixelType ||
        left->bufferSize < left->width * left->height * left->pixelSize) {
        std::fputs("Bad images\n", stderr);
        return false;
    }
    const char* suffix = kernelSuffix(left->pixelType);
    if (!suffix) {
        std::fputs("Bad pixel type!\n", stderr);
        return false;
    }
    float lower = 0.0f, upper = 0.0f;
    // Bounds are needed where the kernel computes samples. BGRA8 has a kernel suffix but is turned
    // down here, so it works with the other recipes alone.
    if (recipe.extra == Extra::Range) {
        if (left->pixelType == PixelType_BRA8) {
            Logger::Instance().log(4, "Unsupported pixel type to image.");
            return false;
        }
        // 65504 is the largest finite half-float value, used for the two half types.
        upper = left->pixelType == PixelType_BGR8   ? 255.0f
                : left->pixelType == PixelType_RB6I ? 65535.0f
                                                    : 65504.0f;
    }
    OpenCL::Context& cl = *component.openclContext;
    if (cl.store())
        OpenCL::kernels::ensureOutputStageKernels(*cl.store());
    // Kernels are looked up by the hash of the full name, such as "stereo3d_difference_RGB16", so
    // base and suffix must match the registered kernel exactly.
    const std::string name = oclNameHash(std::string(recipe.kernelBase) + suffix);

    auto result = boost::make_shared<CLMemImageParameter>(recipe.resultName);
    // Starts from the left eye's description; the size cases below then change what differs.
    result->describeAs(*left);
    result->hostData = left->hostData;
    if (recipe.size == Size::DoubleWidth) {
        result->width = 2 * left->width;
        result->stride = 2 * left->stride;
        result->bufferSize = 2 * left->bufferSize;
    } else if (recipe.size == Size::DoubleHeight) {
        result->height = 2 * left->height;
        // Stacked rows are described as tightly packed: 1920 pixels of 6 bytes give a stride of
        // 11520.
        result->stride = left->width * left->pixelSize;
        result->bufferSize = 2 * left->bufferSize;
    }
    cl_int status = CL_SUCCESS;
    result->buffer =
        cl.createBuffer(CL_MEM_WRITE_ONLY, result->bufferSize, nullptr, component.streamId, status);
    if (!result->buffer || status != CL_SUCCESS)
        return true;
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = cl.createKernel(name, component.streamId, error);
    if (!kernel || error != 0)
        return true;

    const cl_int width = static_cast<cl_int>(left->width), height = static_cast<cl_int>(left->height);
    const cl_mem l = left->buffer->clMem(), r = right->buffer->clMem(), out = result->buffer->clMem();
    const auto& api = cl.api();
    // Statuses are OR-ed, so one failed call makes the sum nonzero; the value logged may then mix
    // several codes.
    status = api.clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &l);
    status |= api.clSetKernelArg(kernel->kernel, 1, sizeof(cl_mem), &r);
    status |= api.clSetKernelArg(kernel->kernel, 2, sizeof(cl_mem), &out);
    status |= api.clSetKernelArg(kernel->kernel, 3, sizeof(cl_int), &width);
    status |= api.clSetKernelArg(kernel->kernel, 4, sizeof(cl_int), &height);
    if (recipe.extra == Extra::EyeOrder) {
        // clSetKernelArg copies the value during the call, so a local is enough.
        const cl_int order = recipe.eyeOrder;
        status |= api.clSetKernelArg(kernel->kernel, 5, sizeof(cl_int), &order);
    } else if (recipe.extra == Extra::Range) {
        status |= api.clSetKernelArg(kernel->kernel, 5, sizeof(float), &lower);
        status |= api.clSetKernelArg(kernel->kernel, 6, sizeof(float), &upper);
    }
    if (status != CL_SUCCESS) {
        Logger::Instance().log(1, "Error: Failed to set kernel arguments for %s! %d\n", kernel->name.c_str(),
                               status);
        return true;
    }
    // One work item per pixel of a single eye, also for doubled results, where each item has to
    // serve both eyes.
    cl.execute_async(kernel->kernel, {width, height}, component.streamId);
    cl.finish(component.streamId);
    component.results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
