/*
 * Converts 8-bit BGR or 16-bit RGB device images between two colour spaces with one kernel run.
 * setup stores the pair and decides once whether it can be converted; processOpenCL then turns the
 * pair into a conversion code, lets csc_kernel_name list the sources for it, and runs the kernel
 * built from them into a new buffer. Equal colour spaces skip all of that and share the input's
 * buffer.
 */
#include "imaging/opencl/ColorspaceConversion_OpenCLComponent.h"

#include "core/Logger.h"
#include "imaging/opencl/PixelConvert.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace Effect::pixel_convert {

template <typename T>
std::vector<std::string> csc_kernel_name(OpenCL::CLStore& store, bool bgr, std::uint32_t code,
                                         std::uint32_t second)
{
    std::vector<std::string> names = conversion_kernel_name(store, code);
    std::string main;
    if (second != 0) {
        // Both conversions may need the same source, and a name listed twice would bring its
        // definitions in twice, so repeats are skipped.
        for (const std::string& name : conversion_kernel_name(store, second))
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        main = bgr ? "cscBufferBGRToYUV420_kernel" : "cscBufferRGBToYUV420_kernel";
    } else {
        // A YCbCr destination's conversion step is convertYCBCR, which its own main kernel calls.
        const pixel::ColorSpaceGamut target = pixel::getDstColorSpace(code).gamut;
        const bool ycbcr = code != 0 && (target == pixel::ColorSpaceGamut::YCBCR ||
                                         target == pixel::ColorSpaceGamut::YCBCRFR);
        // For BGR input and a YCbCr target this gives "cscBufferBGRToYCBCR_kernel"; for RGB and
        // another target, "cscBufferRGB_kernel". A code of 0 takes the plain form whatever its
        // target.
        main = std::string(bgr ? "cscBufferBGR" : "cscBufferRGB") + (ycbcr ? "ToYCBCR" : "") + "_kernel";
    }
    // The main kernel goes last, after the conversion sources it calls, and the sample type
    // completes its name.
    names.push_back(main + "_" + pixel::type_suffix<T>());
    return names;
}

// The template's body is in this source file, so other files can link only against the sample
// types instantiated here.
template std::vector<std::string> csc_kernel_name<unsigned char>(OpenCL::CLStore&, bool, std::uint32_t,
                                                                 std::uint32_t);
template std::vector<std::string> csc_kernel_name<unsigned short>(OpenCL::CLStore&, bool, std::uint32_t,
                                                                  std::uint32_t);

} // namespace Effect::pixel_convert

namespace ZarnImageProcessing {

ColorspaceConversion_OpenCLComponent::ColorspaceConversion_OpenCLComponent(Context* processingContext,
                                                                           OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
}

ColorspaceConversion_OpenCLComponent::~ColorspaceConversion_OpenCLComponent() = default;

void ColorspaceConversion_OpenCLComponent::setup(const pixel::ColorSpace& source,
                                                 const pixel::ColorSpace& destination)
{
    OpenCLComponent::setup(false, PixelType_RB6I);
    srcColorSpace = source;
    dstColorSpace = destination;
    // Decided and logged here, once per setup, so that a refused pair does not write the same line
    // for every frame.
    refused = !pixel::isConversionSupported(source, destination);
    if (refused)
        Logger::Instance().log(3, "=== OCLCSC: no conversion from %s to %s, frames refused",
                               source.name().c_str(), destination.name().c_str());
}

bool ColorspaceConversion_OpenCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    if (!isReady() || parameterSets.empty())
        return false;
    boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    // The input's own type decides, not the one given to the base setup: BGR8 runs on bytes with
    // maximum 255, RB6I on 16-bit samples with maximum 65535.
    const bool eightBit = input->pixelType == PixelType_BGR8;
    if (!eightBit && input->pixelType != PixelType_RB6I) {
        log.log(4, "Unsupported pixel type to image.");
        return false;
    }
    auto output = boost::make_shared<CLMemImageParameter>(input->name);
    output->describeAs(*input);
    // The output shares ownership of the host pixels, so they live as long as either image.
    output->hostData = input->hostData;
    // Tested before refused, so an equal pair passes even if it is not a supported conversion.
    // Input and output then share one buffer, and a later write to either shows in both.
    if (srcColorSpace == dstColorSpace) {
        output->buffer = input->buffer;
        results.push_back(output);
        return true;
    }
    if (refused)
        return false;
    const std::string effect = details();
    cl_int status = CL_SUCCESS;
    output->buffer =
        openclContext->createBuffer(CL_MEM_READ_WRITE, input->bufferSize, nullptr, streamId, status);
    if (!output->buffer || status != CL_SUCCESS) {
        log.log(3, "=== OCLCSC: %s. Failed to create buffer for 1. %s", effect.c_str(),
                OpenCL::Context::print_err(status));
        return false;
    }
    const std::uint32_t code = pixel::colorSpaceConversionCode(srcColorSpace, dstColorSpace);
    const std::vector<std::string> sources =
        eightBit
            ? Effect::pixel_convert::csc_kernel_name<unsigned char>(*openclContext->store(), true, code, 0)
            : Effect::pixel_convert::csc_kernel_name<unsigned short>(*openclContext->store(), false, code, 0);
    const float maxValue = eightBit ? 255.0f : 65535.0f;
    // Some values have no name, and a null pointer for %s is undefined behaviour, so an empty
    // string stands in.
    auto nameOf = [](const char* name) { return name ? name : ""; };
    log.log(11, "GlimmetExportProcessor::Doing ColorSpace & Gamma conversion %s/%s to %s/%s",
            nameOf(pixel::gamut_name(srcColorSpace.gamut)), nameOf(pixel::gamma_name(srcColorSpace.gamma)),
            nameOf(pixel::gamut_name(dstColorSpace.gamut)), nameOf(pixel::gamma_name(dstColorSpace.gamma)));
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(sources, streamId, error);
    if (!kernel || error != 0) {
        log.log(3, "=== Effect: %s. Failed to create OCL Kernel %d. %s", effect.c_str(), 1,
                OpenCL::Context::print_err(error));
        return false;
    }
    const cl_int width = static_cast<cl_int>(input->width);
    const cl_int height = static_cast<cl_int>(input->height);
    status = setArgs(kernel->kernel, input->buffer->clMem(), output->buffer->clMem(), width, height,
                     cl_int(3), cl_int(3), maxValue);
    if (status != CL_SUCCESS) {
        log.log(3, "=== Effect: %s. Failed to set kernel arguments for %d. %s", effect.c_str(), 1,
                OpenCL::Context::print_err(status));
        return false;
    }
    // The global size is the image in pixels, one work item for each.
    status = openclContext->execute_async(kernel->kernel, {width, height}, streamId);
    if (status != CL_SUCCESS) {
        log.log(3, "=== Effect: %s. Failed to execute kernel %d. %s", effect.c_str(), 1,
                OpenCL::Context::print_err(status));
        return false;
    }
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
