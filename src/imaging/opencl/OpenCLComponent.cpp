/*
 * Runs one OpenCL image step: it takes or creates the frame's stream, uploads host images, calls
 * the derived class's processOpenCL and, if setup asked for it, reads the results back in the
 * wanted pixel type. Control goes from process(available, produced) through process() to
 * processOnCLThread, and the first of these sets the resource and streamId that the helpers rely
 * on. Helpers report failure in two ways: allocateBuffer, allocateImage, getKernel, setKernelArg
 * and enqueueKernel throw OpenCLException, while the conversion and runOverPixels helpers log and
 * return false or null.
 */
#include "imaging/opencl/OpenCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/opencl/CompileException.h"
#include "imaging/opencl/OCLNameHash.h"
#include "imaging/opencl/OCLResource.h"
#include "imaging/opencl/kernels/ComponentKernels.h"

#include <boost/make_shared.hpp>

namespace ZarnImageProcessing {

namespace {

// Extra values that setup may receive as the output type; convertToHost treats this one and the
// next as RB6I when it decides whether a conversion is needed.
constexpr PixelType kEncodedFrames = PixelType(0x0FFF0001u);
constexpr PixelType kRb6iAlias = PixelType(0xFFFF0000u);
constexpr PixelType kBgra = PixelType(fourCC("BGRA"));
constexpr PixelType kRgbv = PixelType(fourCC("RGBV"));
constexpr const char* kSourcePath = "ZarnImageProcessing/Components/OpenCL/OpenCLComponent";

// How convertOnDevice reaches a destination type: SingleKernel goes there in one pass, Yuv in two
// passes through a 4:4:4 intermediate.
enum class Route
{
    SingleKernel,
    DeviceCopy,
    Yuv
};

// Describes a destination type. For SingleKernel the suffix completes the kernel name.
// bitsPerPixel counts padding, so DPXB10 has 3 channels of 10 bits but 32 bits per pixel.
struct Destination
{
    const char* suffix;
    std::uint64_t channels;
    std::uint64_t bitsPerChannel;
    std::uint64_t bitsPerPixel;
    Route route;
};

// First half of a conversion kernel's name: BGR8 to RB6I gives "BGR8_To_RGB16". Null means that
// results of this type cannot be converted, which includes the half-float types.
const char* sourcePrefix(PixelType type)
{
    switch (type) {
    case PixelType_RGBA:
        return "RGBA16_To_";
    case PixelType_BRA8:
        return "BGRA8_To_";
    case PixelType_DP0B:
        return "DPXB10_To_";
    case PixelType_RB6I:
        return "RGB16_To_";
    case PixelType_BGR8:
        return "BGR8_To_";
    default:
        return nullptr;
    }
}

// Fills out and returns true for a known type; on false, out is left as the caller set it.
bool destinationOf(PixelType type, Destination& out)
{
    // The switch runs on the raw 32-bit value so that constants built from numbers or
    // four-character codes can stand beside the enumerators.
    switch (static_cast<std::uint32_t>(type)) {
    case PixelType_RGBA:
        out = {"RGBA16", 4, 16, 64, Route::SingleKernel};
        return true;
    case PixelType_ARGB:
        out = {"RGBA16_Swapped", 4, 16, 64, Route::SingleKernel};
        return true;
    case PixelType_BRA8:
        out = {"BGRA8", 4, 8, 32, Route::SingleKernel};
        return true;
    case PixelType_BGR8:
        out = {"BGR8", 3, 8, 24, Route::SingleKernel};
        return true;
    case kBgra:
        out = {"RGB8", 3, 8, 24, Route::SingleKernel};
        return true;
    case PixelType_BR12:
        Logger::Instance().log(3, "BGR12 conversion is not implemented.");
        out = {"BGR12", 3, 12, 36, Route::SingleKernel};
        return true;
    case PixelType_DP0B:
        out = {"DPXB10", 3, 10, 32, Route::SingleKernel};
        return true;
    case PixelType_r210:
        out = {"R210", 3, 10, 32, Route::SingleKernel};
        return true;
    case PixelType_RB6I:
    case kRb6iAlias:
        out = {"RGB16", 3, 16, 48, Route::SingleKernel};
        return true;
    case PixelType_RB6P:
        out = {"RGB16P", 3, 16, 48, Route::SingleKernel};
        return true;
    case kRgbv:
        out = {"10bit_RGB16", 3, 16, 48, Route::SingleKernel};
        return true;
    case PixelType_RBHF:
    case PixelType_RBHA:
        out = {"RGBHalfFloat", 3, 16, 48, Route::DeviceCopy};
        return true;
    case PixelType_420P:
    case PixelType_422I:
        // The Yuv route names its kernels itself and stagingSize has a formula for each of these
        // types, so the suffix stays empty.
        out = {"", 3, 8, 24, Route::Yuv};
        return true;
    case PixelType_v210:
        out = {"", 3, 10, 16, Route::Yuv};
        return true;
    default:
        return false;
    }
}

// A v210 row is padded to whole groups of 48 pixels, 128 bytes each. Width 1920 gives 40 groups
// and 5120 bytes; width 1280 rounds up to 27 groups and 3456 bytes.
std::uint64_t v210RowBytes(std::uint64_t width)
{
    return ((width + 47) / 48) * 128;
}

// Bytes of the converted image. At 1920x1080, 420P takes 2880 * 1080 = 3110400, 422I takes
// 4147200, v210 takes 5120 * 1080 = 5529600, and a 48-bit type takes 6220800. The default divides
// by 8 last, so bits are lost only from the total, not from each pixel or row.
std::uint64_t stagingSize(PixelType type, std::uint64_t w, std::uint64_t h, std::uint64_t bitsPerPixel)
{
    switch (type) {
    case PixelType_420P:
        return (3 * w / 2) * h;
    case PixelType_v210:
        return v210RowBytes(w) * h;
    case PixelType_422I:
        return 2 * w * h;
    default:
        return bitsPerPixel * w * h / 8;
    }
}

std::string runtimeError(cl_int status, int line)
{
    return "OpenCL Runtime Error: (" + std::to_string(status) + ") " + " -- " + kSourcePath + " " +
           std::to_string(line);
}

} // namespace

OpenCLComponent::OpenCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : ImageProcessingComponent(processingContext), openclContext(clContext)
{
    // Default for components that work on one image. Derived constructors run after this one and
    // can raise it, as the stereo compositors do with 2.
    requiredInputs = 1;
    // Both the context and its kernel store may be absent at construction; registration is then
    // skipped.
    if (openclContext && openclContext->store())
        OpenCL::registerComponentKernels(*openclContext->store());
}

OpenCLComponent::~OpenCLComponent() = default;

// Takes effect at the next run. Without copyResultsToHost the results stay on the device and
// pixelType has no influence.
void OpenCLComponent::setup(bool copyResultsToHost, PixelType pixelType)
{
    copyToHost = copyResultsToHost;
    outputPixelType = pixelType;
}

// Entry point for a frame. Components of the same frame share one stream by passing the
// OCLResource along, so their device work lands on the same stream. openclContext must not be null
// here, as it is dereferenced when a resource has to be created.
bool OpenCLComponent::process(const ResourceList& available, ResourceList& produced)
{
    boost::shared_ptr<Resource> found = getResource(available, "OCLStream");
    // The cast gives null both when no resource was found and when the one found is of another
    // type; a new one is made in either case.
    if (auto existing = boost::dynamic_pointer_cast<OCLResource>(found)) {
        resource = existing;
    } else {
        resource = boost::make_shared<OCLResource>(*openclContext);
        // The stream is claimed before the resource is published, so later components find it
        // ready for use.
        resource->initialize(OpenCL::NoStream);
        produced.push_back(resource);
    }
    streamId = resource->streamId;
    try {
        return process();
    } catch (const OpenCLException& error) {
        // The graph turns the exception into the node's failure; the code stays readable here.
        setStatusMajor(error.code);
        // Rethrows the original exception object, keeping its message and status for the caller.
        throw;
    }
}

// Refuses to run without input or without a stream. The base class's process is called after the
// device work has succeeded, so it does not run for a failed frame.
bool OpenCLComponent::process()
{
    if (!isReady() || parameterSets.empty() || streamId == OpenCL::NoStream)
        return false;
    processOnCLThread();
    if (!succeeded)
        return false;
    ImageProcessingComponent::process();
    return true;
}

// Runs directly on the calling thread and reports through succeeded. A false from processOpenCL
// becomes an exception, whereas a failed upload or conversion to host merely leaves succeeded
// false.
void OpenCLComponent::processOnCLThread()
{
    // Cleared first, so an early return or an exception cannot leave the success of an earlier run
    // behind.
    succeeded = false;
    if (!uploadHostImages())
        return;
    succeeded = processOpenCL();
    if (!succeeded)
        throw OpenCLException("Failure within processOpenCL", ImageProcCS_Error, 0);
    // An empty result list counts as success: a component may return true without having produced
    // an image, as the stereo compositor does when its kernel cannot be had.
    if (results.empty() || !copyToHost)
        return;
    if (!convertResultsToHost())
        succeeded = false;
}

// Gives each host image a device twin in the same parameter set. The host image stays in place and
// the twin is added behind it, so processOpenCL finds its input by looking for the device type.
bool OpenCLComponent::uploadHostImages()
{
    Logger& log = Logger::Instance();
    for (ParameterSet& set : parameterSets) {
        // Collected separately because inserting into the set during the loop could invalidate its
        // iterators.
        ParameterSet uploaded;
        for (const boost::shared_ptr<Parameter>& parameter : set) {
            auto host = boost::dynamic_pointer_cast<HostImageParameter>(parameter);
            // Parameters that are not host images, or that have no memory, are passed over and
            // stay as they are.
            if (!host || !host->buffer)
                continue;
            cl_int status = CL_SUCCESS;
            OpenCL::Context::BufferRef buffer =
                openclContext->createBuffer(CL_MEM_READ_WRITE, host->bufferSize, nullptr, streamId, status);
            if (!buffer || status != CL_SUCCESS) {
                log.log(8, "Failure to create image buffer on device: %s",
                        OpenCL::Context::print_err(status));
                // Running out of device memory is thrown with its own code, while a failed write
                // below returns false.
                throw OpenCLException("Failure to create image buffer on device", ImageProcCS_OutOfGPUMemory,
                                      status);
            }
            status = openclContext->writeBuffer(buffer, host->buffer.get(), host->bufferSize, streamId);
            if (status != CL_SUCCESS) {
                log.log(3, "Failure Converting Parameter Host Image to CL Image: %s",
                        OpenCL::Context::print_err(status));
                return false;
            }
            auto device = boost::make_shared<CLMemImageParameter>(host->name);
            device->describeAs(*host);
            device->buffer = buffer;
            // The twin refers to the host memory it came from; newResultImage hands the same
            // reference on to results.
            device->hostData = host->buffer;
            uploaded.push_back(device);
            imageBufferUploadBegan(host, device);
        }
        set.insert(set.end(), uploaded.begin(), uploaded.end());
    }
    return true;
}

// All or nothing: converted images gather in a second list that is swapped in at the end.
// Parameters that are not device images move over unchanged and keep their position.
bool OpenCLComponent::convertResultsToHost()
{
    ParameterSet converted;
    converted.reserve(results.size());
    for (const boost::shared_ptr<Parameter>& result : results) {
        auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(result);
        if (!device) {
            converted.push_back(result);
            continue;
        }
        boost::shared_ptr<Parameter> host = convertToHost(device);
        if (!host)
            return false; // the device results stay in place
        converted.push_back(host);
    }
    results.swap(converted);
    return true;
}

// Reads one device image into pooled host memory, converting it on the device first if its type
// differs from the target. Returns null on failure.
boost::shared_ptr<Parameter>
OpenCLComponent::convertToHost(const boost::shared_ptr<CLMemImageParameter>& source)
{
    // Works on a copy of the description, since convertOnDevice rewrites buffer, type and
    // geometry; the source result stays usable if something fails.
    CLMemImageParameter copy(source->name);
    copy.describeAs(*source);
    copy.buffer = source->buffer;
    copy.hostData = source->hostData;

    PixelType target = outputPixelType;
    if (target == kEncodedFrames || target == kRb6iAlias)
        target = PixelType_RB6I;
    if (copy.pixelType != target && !convertOnDevice(copy))
        return boost::shared_ptr<Parameter>();

    boost::shared_ptr<void> memory = context->memoryPool->getAuto(copy.bufferSize, 4096);
    // A failed host allocation is given an OpenCL status, so it shares the log and exit with a
    // failed read.
    const cl_int status =
        memory ? openclContext->readBuffer(copy.buffer, memory.get(), copy.bufferSize, streamId)
               : CL_OUT_OF_HOST_MEMORY;
    if (status != CL_SUCCESS) {
        Logger::Instance().log(8, "Failure converting Result CL Image to Host Image Error: %d", status);
        return boost::shared_ptr<Parameter>();
    }
    auto host = boost::make_shared<HostImageParameter>(copy.name);
    host->buffer = memory;
    host->width = copy.width;
    host->height = copy.height;
    host->stride = copy.stride;
    host->numChannels = copy.numChannels;
    host->bitDepth = copy.bitDepth;
    host->pixelType = copy.pixelType;
    host->pixelSize = copy.pixelSize;
    // The reported size is rounded up to whole blocks of 4096 bytes: 6220800 bytes read are
    // reported as 1519 * 4096 = 6221824.
    host->bufferSize = (copy.bufferSize + 4095) / 4096 * 4096;
    return host;
}

// Shared launch for conversion kernels: argument 0 is the source, 1 the destination, and the
// values in extra follow from 2 as cl_int in the order given. argsStep and runStep just tell the
// call sites apart in the log.
bool OpenCLComponent::runConversionKernel(OpenCL::Context::KERNEL* kernel,
                                          const OpenCL::Context::BufferRef& source,
                                          const OpenCL::Context::BufferRef& destination,
                                          const std::vector<int>& extra, const std::vector<int>& globals,
                                          int argsStep, int runStep)
{
    Logger& log = Logger::Instance();
    OpenCL::OCLAPI_1_2& api = openclContext->api();
    cl_mem src = source->clMem();
    cl_mem dst = destination->clMem();
    cl_int status = api.clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &src);
    // OR-ing keeps any failure visible, so a single check after the loop covers all arguments.
    status |= api.clSetKernelArg(kernel->kernel, 1, sizeof(cl_mem), &dst);
    for (std::size_t i = 0; i < extra.size(); ++i) {
        const cl_int value = extra[i];
        status |= api.clSetKernelArg(kernel->kernel, cl_uint(2 + i), sizeof(cl_int), &value);
    }
    if (status != CL_SUCCESS) {
        log.log(3, "Failure to set parameters for pixel conversion. (%d)", argsStep);
        return false;
    }
    if (openclContext->execute(kernel->kernel, globals, streamId) != CL_SUCCESS) {
        log.log(3, "Failure to execute pixel conversion. (%d)", runStep);
        return false;
    }
    return true;
}

// Converts the image to outputPixelType and, on the kernel routes, points copy at the new buffer
// with matching geometry. Those fields change after the kernels have been launched without error,
// so a failed conversion leaves copy as it was.
bool OpenCLComponent::convertOnDevice(CLMemImageParameter& copy)
{
    Logger& log = Logger::Instance();
    const char* prefix = sourcePrefix(copy.pixelType);
    if (!prefix) {
        log.log(4, "Unsupported pixel type for transferring back to host (1)");
        return false;
    }
    Destination destination{};
    if (!destinationOf(outputPixelType, destination)) {
        log.log(4, "Unsupported destination pixel type for transferring back to host (2)");
        return false;
    }
    const std::uint64_t w = copy.width;
    const std::uint64_t h = copy.height;
    const int wi = static_cast<int>(w);
    const int hi = static_cast<int>(h);
    cl_int status = CL_SUCCESS;
    // stagingBuffer is a member and is replaced at each conversion; copy takes its own reference
    // once the data is in it.
    stagingBuffer = openclContext->createBuffer(CL_MEM_READ_WRITE,
                                                stagingSize(outputPixelType, w, h, destination.bitsPerPixel),
                                                nullptr, streamId, status);
    if (!stagingBuffer || status != CL_SUCCESS) {
        log.log(3, "Failure to aquire memory: %s", OpenCL::Context::print_err(status));
        return false;
    }

    // Turns a lookup error into null even if a kernel pointer came back, so callers need to test
    // the pointer alone.
    auto kernelNamed = [&](const std::string& name) -> OpenCL::Context::KERNEL* {
        std::int32_t error = 0;
        OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
        if (!kernel || error != 0)
            log.log(3, "Failure acquire kernel.");
        return error == 0 ? kernel : nullptr;
    };

    switch (destination.route) {
    case Route::SingleKernel: {
        OpenCL::Context::KERNEL* kernel = kernelNamed(std::string(prefix) + destination.suffix);
        if (!kernel || !runConversionKernel(kernel, copy.buffer, stagingBuffer, {wi, hi}, {wi, hi}, 802, 814))
            return false;
        copy.buffer = stagingBuffer;
        copy.numChannels = destination.channels;
        copy.bitDepth = destination.bitsPerChannel;
        // BGR8 to RB6I at width 1920: 48 / 8 = 6 bytes per pixel and a stride of 11520, without
        // row padding.
        copy.pixelSize = destination.bitsPerPixel / 8;
        copy.stride = w * copy.pixelSize;
        copy.bufferSize = stagingBuffer->size();
        copy.pixelType = outputPixelType;
        return true;
    }
    case Route::DeviceCopy:
        if (openclContext->copyBuffer(stagingBuffer, copy.buffer, 0, 0, w * h * 6, streamId) != CL_SUCCESS) {
            log.log(3, "Failure to copy buffer.");
            return false;
        }
        return true;
    case Route::Yuv:
        break;
    }

    // Second pass of the Yuv route: it packs the 16-bit 4:4:4 intermediate into the layout asked
    // for. Both kernels are fetched before the intermediate is allocated, so a missing one costs
    // no further memory.
    const char* second = outputPixelType == PixelType_420P ? "YUV444_16Bit_Interleaved_To_y420_8Bit_Planar"
                         : outputPixelType == PixelType_422I
                             ? "YUV444_16Bit_Interleaved_To_UYUV422_8Bit_Interleaved"
                             : "YUV444_16Bit_Interleaved_To_v210422_10Bit_Interleaved";
    OpenCL::Context::KERNEL* toYuv = kernelNamed("RGB16_To_YUV444");
    OpenCL::Context::KERNEL* pack = toYuv ? kernelNamed(second) : nullptr;
    if (!pack)
        return false;
    // The intermediate takes the source's size: interleaved YUV444 at 16 bits needs three 16-bit
    // samples per pixel, just as RGB16 does.
    yuvBuffer = openclContext->createBuffer(CL_MEM_READ_WRITE, copy.bufferSize, nullptr, streamId, status);
    if (!yuvBuffer || status != CL_SUCCESS) {
        log.log(3, "Failure to aquire memory: %s", OpenCL::Context::print_err(status));
        return false;
    }
    const int rowBytes = static_cast<int>(v210RowBytes(w));
    switch (outputPixelType) {
    case PixelType_420P:
        // The packing pass runs one work item per 2x2 block, the area that shares a chroma pair:
        // 960x540 items for 1920x1080. wi * hi is the number of luma samples.
        if (!runConversionKernel(toYuv, copy.buffer, yuvBuffer, {wi, hi}, {wi, hi}, 597, 609) ||
            !runConversionKernel(pack, yuvBuffer, stagingBuffer, {wi, hi, wi * hi}, {wi / 2, hi / 2}, 624,
                                 637))
            return false;
        copy.bitDepth = 8;
        copy.stride = 3 * w / 2;
        copy.pixelSize = 8;
        break;
    case PixelType_422I:
        // The packing pass is one-dimensional with one item per pixel pair, since two pixels share
        // their chroma in 4:2:2: 1920x1080 gives 1036800 items.
        if (!runConversionKernel(toYuv, copy.buffer, yuvBuffer, {wi, hi}, {wi, hi}, 479, 491) ||
            !runConversionKernel(pack, yuvBuffer, stagingBuffer, {wi * hi}, {wi * hi / 2}, 504, 516))
            return false;
        copy.bitDepth = 8;
        copy.stride = 2 * w;
        copy.pixelSize = 16;
        break;
    default:
        // Each item of the packing pass writes one 16-byte v210 group, which holds 6 pixels. A row
        // of 5120 bytes takes 320 items, enough for 1920 pixels; at other widths the padding is
        // covered too.
        if (!runConversionKernel(toYuv, copy.buffer, yuvBuffer, {wi, hi}, {wi, hi}, 717, 729) ||
            !runConversionKernel(pack, yuvBuffer, stagingBuffer, {wi, hi, rowBytes}, {rowBytes / 16, hi}, 744,
                                 757))
            return false;
        copy.bitDepth = 10;
        copy.stride = static_cast<std::uint64_t>(rowBytes);
        copy.pixelSize = 48;
        break;
    }
    copy.buffer = stagingBuffer;
    copy.numChannels = 3;
    copy.bufferSize = stagingBuffer->size();
    copy.pixelType = outputPixelType;
    return true;
}

// Sample type as it appears at the end of component kernel names. Null marks an unsupported type,
// BGRA8 among them, and suffixedKernel turns it into a logged failure.
const char* OpenCLComponent::sampleSuffix(PixelType type)
{
    switch (type) {
    case PixelType_BGR8:
        return "unsigned_char";
    case PixelType_RB6I:
        return "unsigned_short";
    case PixelType_RBHA:
    case PixelType_RBHF:
        return "half";
    default:
        return nullptr;
    }
}

// Allocates an image with the input's geometry, type and buffer size. On failure it returns null
// and leaves the reason in status without logging, so the caller can choose the message.
boost::shared_ptr<CLMemImageParameter> OpenCLComponent::newResultImage(const CLMemImageParameter& input,
                                                                       const std::string& name,
                                                                       cl_mem_flags flags, cl_int& status)
{
    auto result = boost::make_shared<CLMemImageParameter>(name);
    result->describeAs(input);
    result->hostData = input.hostData;
    status = CL_SUCCESS;
    result->buffer = openclContext->createBuffer(flags, input.bufferSize, nullptr, streamId, status);
    if (!result->buffer || status != CL_SUCCESS) {
        // A null buffer may come with a success status; it is replaced so that null always goes
        // with an error code.
        if (status == CL_SUCCESS)
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
        return boost::shared_ptr<CLMemImageParameter>();
    }
    return result;
}

// Same for the usual read-write result, with the failure logged here.
boost::shared_ptr<CLMemImageParameter> OpenCLComponent::newResultImage(const CLMemImageParameter& input,
                                                                       const std::string& name)
{
    cl_int status = CL_SUCCESS;
    auto result = newResultImage(input, name, CL_MEM_READ_WRITE, status);
    if (!result)
        Logger::Instance().log(4, "Error creating image buffer! %s", OpenCL::Context::print_err(status));
    return result;
}

// Top of the sample range. 65504 is the largest finite half-float, and it is also what any type
// other than BGR8 and RB6I gets, so callers should have checked the type.
float OpenCLComponent::sampleMaximum(PixelType type)
{
    return type == PixelType_BGR8 ? 255.0f : type == PixelType_RB6I ? 65535.0f : 65504.0f;
}

// Factor between unit range and stored samples: 0.5 becomes 127.5 for BGR8 and 32767.5 for RB6I,
// and stays 0.5 for half-floats, which hold such values directly.
float OpenCLComponent::sampleScale(PixelType type)
{
    return type == PixelType_BGR8 || type == PixelType_RB6I ? sampleMaximum(type) : 1.0f;
}

// Looks up the variant of a kernel for a sample type under the hash of base plus suffix. Null has
// been logged already, whether the type or the kernel was the cause.
OpenCL::Context::KERNEL* OpenCLComponent::suffixedKernel(const char* base, PixelType type)
{
    Logger& log = Logger::Instance();
    const char* suffix = sampleSuffix(type);
    if (!suffix) {
        log.log(4, "Unsupported pixel type to image.");
        return nullptr;
    }
    const std::string name = oclNameHash(base + std::string(suffix));
    std::int32_t error = 0;
    OpenCL::Context::KERNEL* kernel = openclContext->createKernel(name, streamId, error);
    if (!kernel || error != 0) {
        log.log(4, "Error obtaining OpenCL kernel %s: %s", name.c_str(), OpenCL::Context::print_err(error));
        return nullptr;
    }
    return kernel;
}

// Launches one work item per pixel of the image on this component's stream and returns the raw
// status.
cl_int OpenCLComponent::executeOverPixels(cl_kernel kernel, const CLMemImageParameter& image)
{
    const cl_int width = static_cast<cl_int>(image.width);
    const cl_int height = static_cast<cl_int>(image.height);
    return openclContext->execute(kernel, {0, 0}, {width, height}, {0, 0}, streamId);
}

// Finishes a kernel call whose arguments the caller has set: argumentsStatus carries those
// statuses combined, and nothing is launched unless it is CL_SUCCESS.
bool OpenCLComponent::runOverPixels(cl_kernel kernel, cl_int argumentsStatus,
                                    const CLMemImageParameter& image, const char* argumentsMessage,
                                    const char* runMessage)
{
    Logger& log = Logger::Instance();
    if (argumentsStatus != CL_SUCCESS) {
        // The text goes through "%s", so a percent sign in a caller's message is not taken as a
        // format.
        log.log(3, "%s", argumentsMessage);
        return false;
    }
    if (executeOverPixels(kernel, image) != CL_SUCCESS) {
        log.log(3, "%s", runMessage);
        return false;
    }
    return true;
}

// Variant that builds the messages from the kernel's name and the OpenCL error instead of taking
// them from the caller.
bool OpenCLComponent::runOverPixels(const OpenCL::Context::KERNEL& kernel, cl_int argumentsStatus,
                                    const CLMemImageParameter& image)
{
    Logger& log = Logger::Instance();
    if (argumentsStatus != CL_SUCCESS) {
        log.log(3, "Error setting arguments to OpenCL kernel %s: %s", kernel.name.c_str(),
                OpenCL::Context::print_err(argumentsStatus));
        return false;
    }
    const cl_int status = executeOverPixels(kernel.kernel, image);
    if (status != CL_SUCCESS) {
        log.log(3, "Error executing OpenCL kernel %s: %s", kernel.name.c_str(),
                OpenCL::Context::print_err(status));
        return false;
    }
    return true;
}

// Finds the first device image across the parameter sets in order, which includes the twins added
// by uploadHostImages.
boost::shared_ptr<CLMemImageParameter> OpenCLComponent::getOneImageParameter()
{
    if (!isReady() || parameterSets.size() < requiredInputs)
        return boost::shared_ptr<CLMemImageParameter>();
    // The first device image decides: if it has no buffer the answer is null, and later images are
    // not tried.
    for (const ParameterSet& set : parameterSets)
        for (const boost::shared_ptr<Parameter>& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter))
                return image->buffer ? image : boost::shared_ptr<CLMemImageParameter>();
    return boost::shared_ptr<CLMemImageParameter>();
}

// Returns a usable buffer or throws, so callers need no null check. The frame's resource takes a
// reference as well, which keeps the memory alive until the resource is released, even if the
// caller drops its own.
OpenCL::Context::BufferRef OpenCLComponent::allocateBuffer(std::uint64_t flags, std::uint64_t size,
                                                           void* hostPtr)
{
    const bool takesPointer = (flags & 0x1123) != 0;
    cl_int status = CL_SUCCESS;
    OpenCL::Context::BufferRef buffer =
        openclContext->createBuffer(flags, size, takesPointer ? hostPtr : nullptr, streamId, status);
    // Host data that was not given to createBuffer is written in a second step; if that fails, the
    // call throws just as for a failed allocation.
    if (buffer && status == CL_SUCCESS && hostPtr && !takesPointer)
        status = openclContext->writeBuffer(buffer, hostPtr, size, streamId);
    if (!buffer || status != CL_SUCCESS) {
        if (status == CL_SUCCESS)
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
        // Callers can tell lack of device memory from other errors by the code; a null buffer with
        // a success status has been mapped to the former.
        throw OpenCLException(runtimeError(status, 938),
                              status == CL_MEM_OBJECT_ALLOCATION_FAILURE ? ImageProcCS_OutOfGPUMemory
                                                                         : ImageProcCS_Error,
                              status);
    }
    // There is no resource until process(available, produced) has run; the caller's reference is
    // then the one to keep.
    if (resource)
        resource->buffers.push_back(buffer);
    return buffer;
}

// Image counterpart of allocateBuffer, with the same error codes and the same hold by the frame's
// resource. Host data goes straight to createImage, with no separate write.
OpenCL::Context::ImageRef OpenCLComponent::allocateImage(std::uint64_t flags, cl_image_format format,
                                                         int width, int height, int rowPitch, int depth,
                                                         void* hostPtr)
{
    cl_int status = CL_SUCCESS;
    OpenCL::Context::ImageRef image =
        openclContext->createImage(flags, format, width, height, rowPitch, depth, streamId, hostPtr, status);
    if (!image || status != CL_SUCCESS) {
        if (status == CL_SUCCESS)
            status = CL_MEM_OBJECT_ALLOCATION_FAILURE;
        throw OpenCLException(runtimeError(status, 962),
                              status == CL_MEM_OBJECT_ALLOCATION_FAILURE ? ImageProcCS_OutOfGPUMemory
                                                                         : ImageProcCS_Error,
                              status);
    }
    if (resource)
        resource->images.push_back(image);
    return image;
}

// Uses the createKernel form that throws on a build failure, and turns that exception into
// OpenCLException, the type for which process records a status.
OpenCL::Context::KERNEL* OpenCLComponent::getKernel(const std::string& name)
{
    try {
        return openclContext->createKernel(name, streamId);
    } catch (const OpenCL::CompileException& error) {
        throw OpenCLException("Error getting kernel " + name + ": " + error.what(), ImageProcCS_Error,
                              error.status);
    }
}

// Throws at the first refused argument and names its index, unlike the OR-ed checks elsewhere.
// size must be that of the kernel's parameter type, or OpenCL refuses it.
void OpenCLComponent::setKernelArg(OpenCL::Context::KERNEL* kernel, std::uint32_t index, std::size_t size,
                                   const void* value)
{
    const cl_int status = openclContext->api().clSetKernelArg(kernel->kernel, index, size, value);
    if (status != CL_SUCCESS)
        throw OpenCLException("Error setting argument " + std::to_string(index) + " on kernel " +
                                  kernel->name,
                              ImageProcCS_InvalidParameter, status);
}

// Puts the kernel on the queue given by the caller and returns without waiting, so success means
// it was accepted, not that it has finished. Its buffers must outlive the run. The null offset
// starts at zero, and null locals let the OpenCL runtime choose the work-group size.
void OpenCLComponent::enqueueKernel(cl_command_queue queue, OpenCL::Context::KERNEL* kernel,
                                    std::uint32_t dimensions, const std::size_t* globals,
                                    const std::size_t* locals)
{
    const cl_int status = openclContext->api().clEnqueueNDRangeKernel(
        queue, kernel->kernel, dimensions, nullptr, globals, locals, 0, nullptr, nullptr);
    if (status != CL_SUCCESS)
        throw OpenCLException("Error executing " + std::string(" kernel ") + kernel->name,
                              ImageProcCS_KernelExecutionError, status);
}

} // namespace ZarnImageProcessing
