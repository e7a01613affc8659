#include "imaging/opencl/OCLOverlayStamp.h"

#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

namespace {

std::string prefixed(const OCLOverlayStamp::Texts& texts, const char* message)
{
    return std::string(texts.prefix) + message;
}

} // namespace

std::string OCLOverlayStamp::blit_kernel_name(PixelType type, const char* prefix)
{
    switch (static_cast<std::uint32_t>(type)) {
    case PixelType_RB6I:
        return "blitRGB16_kernel";
    case PixelType_RBHA:
    case PixelType_RBHF:
        return "blitHalf_kernel";
    case PixelType_BGR8:
        return "blitBGR8_kernel";
    default:
        Logger::Instance().log(3, "%sUnsupported output pixel type!", prefix);
        return std::string();
    }
}

boost::shared_ptr<CLMemImageParameter> OCLOverlayStamp::frameOf(OpenCLComponent& component,
                                                                const Texts& texts)
{
    Logger& log = Logger::Instance();
    if (component.parameterSets.size() != 1) {
        log.log(3, "%s", prefixed(texts, "Bad number of parameters\n").c_str());
        return boost::shared_ptr<CLMemImageParameter>();
    }
    for (const boost::shared_ptr<Parameter>& parameter : component.parameterSets.front()) {
        if (auto image = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter)) {
            if (image->buffer)
                return image;
            log.log(3, "%s", prefixed(texts, "Bad image\n").c_str());
            return boost::shared_ptr<CLMemImageParameter>();
        }
    }
    log.log(3, "%s", prefixed(texts, "Bad image parameter\n").c_str());
    return boost::shared_ptr<CLMemImageParameter>();
}

bool OCLOverlayStamp::acceptsType(PixelType type, const Texts& texts, bool& passThrough)
{
    switch (static_cast<std::uint32_t>(type)) {
    case PixelType_BGR8:
        passThrough = true;
        return true;
    case PixelType_RB6I:
    case PixelType_RBHA:
    case PixelType_RBHF:
    case PixelType_BRA8:
        return true;
    default: {
        const auto code = static_cast<std::uint32_t>(type);
        Logger::Instance().log(
            3,
            prefixed(texts, "Pixel type %c%c%c%c not supported by this BGR8 conversion component.\n").c_str(),
            char(code >> 24), char(code >> 16), char(code >> 8), char(code));
        return false;
    }
    }
}

bool OCLOverlayStamp::blit(OpenCLComponent& component, const boost::shared_ptr<CLMemImageParameter>& frame,
                           const unsigned short* overlay, const Blit::BlitSize& size,
                           const Blit::BlitPoint& position, const Texts& texts,
                           OpenCL::Context::BufferRef& keepBuffer, OpenCL::Context::ImageRef& keepImage)
{
    Logger& log = Logger::Instance();
    OpenCL::Context& context = *component.openclContext;
    const std::string details = component.details();
    keepBuffer = frame->buffer;

    cl_int status = CL_SUCCESS;
    const cl_image_format format{CL_RGBA, CL_UNORM_INT16};
    keepImage = context.createImage(CL_MEM_READ_ONLY, format, size.width, size.height, size.width * 8, 0,
                                    component.streamId, nullptr, status);
    if (!keepImage || status != CL_SUCCESS) {
        log.log(3, prefixed(texts, "%s. Failed to create 2D image. %s").c_str(), details.c_str(),
                OpenCL::Context::print_err(status));
        return false;
    }
    status = context.writeImage(keepImage, size.width, size.height, overlay, component.streamId);
    if (status != CL_SUCCESS) {
        log.log(3, prefixed(texts, "%s. Failed to write 2D image. %s").c_str(), details.c_str(),
                OpenCL::Context::print_err(status));
        return false;
    }
    std::int32_t error = 0;
    const std::string name = blit_kernel_name(frame->pixelType, texts.prefix);
    OpenCL::Context::KERNEL* kernel =
        name.empty() ? nullptr : context.createKernel(name, component.streamId, error);
    if (!kernel) {
        log.log(3, prefixed(texts, "%s. Failed to create OCL Kernel %d. %s").c_str(), details.c_str(), 1,
                OpenCL::Context::print_err(error != 0 ? error : CL_INVALID_KERNEL_NAME));
        return false;
    }
    const cl_mem memory = frame->buffer->clMem();
    const cl_mem image = keepImage->clMem();
    const std::int32_t values[] = {position.x, position.y, static_cast<std::int32_t>(frame->width),
                                   static_cast<std::int32_t>(frame->height)};
    const OpenCL::OCLAPI_1_2& api = context.api();
    status = api.clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &memory);
    status |= api.clSetKernelArg(kernel->kernel, 1, sizeof(cl_mem), &memory);
    status |= api.clSetKernelArg(kernel->kernel, 2, sizeof(cl_mem), &image);
    for (cl_uint i = 0; i < 4; ++i)
        status |= api.clSetKernelArg(kernel->kernel, 3 + i, sizeof(std::int32_t), &values[i]);
    if (status != CL_SUCCESS) {
        log.log(3, prefixed(texts, "%s. Failed to set kernel arguments for %d. %s").c_str(), details.c_str(),
                1, OpenCL::Context::print_err(status));
        return false;
    }
    status = context.execute_async(kernel->kernel, {size.width, size.height}, component.streamId);
    if (status != CL_SUCCESS) {
        log.log(3, prefixed(texts, "%s. Failed to execute kernel %d. %s").c_str(), details.c_str(), 1,
                OpenCL::Context::print_err(status));
        return false;
    }
    auto result = boost::make_shared<CLMemImageParameter>(texts.resultName);
    result->describeAs(*frame);
    result->buffer = frame->buffer;
    component.results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
