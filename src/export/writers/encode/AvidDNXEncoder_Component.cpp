/*
 * Encodes single frames with Avid's DNx codec library. An AvidDNXExportContext opens the library,
 * picks the frame layout for the requested compression and owns the encoder; components made for
 * the export share that context and take turns on its encoder. createContext hands out only
 * contexts whose setup went through to the end, and process turns one input image into one
 * compressed host buffer.
 */
#include "export/writers/encode/AvidDNXEncoder_Component.h"

#include "platform/os/UsableCpuCount.h"

#include "core/Logger.h"
#include "export/writers/encode/EncoderInput.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/ImageProcCS.h"
#include "platform/avid/DnxCodec.h"
#include "timeline/EncoderComponents.h"

#include <boost/make_shared.hpp>

#include <thread>

namespace ZarnImageProcessing {

namespace {

boost::shared_ptr<ImageProcessingComponent> makeDnxEncoder(Context* processing,
                                                          boost::shared_ptr<ExportContext> const& exportContext)
{
    return boost::make_shared<AvidDNXEncoder_Component>(processing, exportContext);
}

std::uint32_t hardwareThreadCount()
{
    return zarn::os::usableCpuCount();
}

} // namespace

// Passes the result through unchanged, so a library call can be wrapped and tested in one
// expression. Only negative results are logged, while the callers take any nonzero value as
// failure.
int GetErrorMessage(int result)
{
    if (result < 0) {
        char text[256] = {};
        DNX_GetErrorString(result, text);
        Logger::Instance().log(1, "Avid DNX Error: %s", text);
    }
    return result;
}

bool AvidDNXExportContext::layoutFor(unsigned long requestedID, int width, int height, Layout& layout)
{
    // The HD identifiers apply to exactly 1920 by 1080 and must stay equal to those in the
    // exporter's codecLayout, which writes them into the asset description.
    bool const hd = width == 1920 && height == 1080;
    switch (requestedID) {
    case 1270: layout = {hd ? 1256u : 1270u, PixelType_RB6I, 10, 2, 4, 64, 0}; break;
    case 1271:
        // A v210 row packs 6 pixels into 16 bytes and is padded to whole groups of 48 pixels.
        // Width 1920 is 40 groups, so 1920 * 16 / 6 = 5120 bytes; width 1280 is rounded up to 1296
        // and gives 3456.
        layout = {hd ? 1235u : 1271u, PixelType_v210, 10, 1, 1024, 2,
                  std::uint32_t((width + 47) / 48 * 48 * 16 / 6)};
        break;
    case 1272: layout = {hd ? 1238u : 1272u, PixelType_422I, 8, 1, 1, 2, 0}; break;
    case 1273: layout = {hd ? 1237u : 1273u, PixelType_422I, 8, 1, 1, 2, 0}; break;
    case 1274: layout = {hd ? 1253u : 1274u, PixelType_422I, 8, 1, 1, 2, 0}; break;
    default: return false;
    }
    return true;
}

AvidDNXExportContext::AvidDNXExportContext(unsigned long requestedID, int w, int h, std::uint32_t& pixelType,
                                           OutputTransformSettings::OtsColorSpace space,
                                           OutputTransformSettings::OtsGamma outputGamma)
    : compressionID(std::uint32_t(requestedID)), width(w), height(h), colorSpace(space), gamma(outputGamma)
{
    encoderKind = DNx;
    // Registers the factory for this encoder kind, so that the timeline code can make components
    // for the context without knowing this class.
    TIMELINE::setEncoderComponentMaker(DNx, makeDnxEncoder);
    if (GetErrorMessage(DNX_Initialize()) != 0)
        return;
    // Set only after the library has opened, because the destructor closes the library by this
    // flag, even when a later setup step fails.
    libraryOpen = true;
    Layout layout;
    if (!layoutFor(requestedID, w, h, layout)) {
        Logger::Instance().log(1, "Avid DNX Error: Unknown compression type.");
        return;
    }
    compressionID = layout.compressionID;
    // The caller learns here which pixel type the frames must have; it is written before the
    // encoder exists, so a changed value alone does not mean that setup succeeded.
    pixelType = layout.pixelType;

    DNXCompressedParams compressed;
    compressed.width = std::uint32_t(w);
    compressed.height = std::uint32_t(h);
    compressed.compressionID = compressionID;
    compressed.progressive = 1;
    compressed.colorFormat = layout.formatValue;
    compressed.samplingFormat = layout.formatValue;
    compressed.bitDepth = layout.bitDepth;
    DNXUncompressedParams uncompressed;
    uncompressed.componentType = layout.componentType;
    uncompressed.fieldCount = 1;
    uncompressed.colorFormat = layout.formatValue;
    uncompressed.componentOrder = layout.otherValue;
    // RGB samples are coded as they come: full range, or video range when the export squeezed them.
    uncompressed.blackPoint = 0;
    uncompressed.frameLayout = 1;
    uncompressed.rowPadding = 0;
    uncompressed.rowBytes = layout.rowBytes;
    DNXEncodeOperationParams operation;
    // The threads work inside a single frame: process holds a lock, so one context never codes two
    // frames at once.
    operation.threads = hardwareThreadCount();
    setupResult = GetErrorMessage(DNX_CreateEncoder(&compressed, &uncompressed, &operation, &encoder));
    if (setupResult != 0) {
        // The handle is cleared after a failed creation, so the destructor does not delete an
        // encoder that was never made.
        encoder = nullptr;
        return;
    }
    int major = 0, minor = 0, patch = 0, build = 0;
    char release = ' ';
    DNX_GetVersion(&major, &minor, &patch, &build, &release);
    Logger::Instance().log(11, "Avid DNX version: %d.%d.%d.%d%c", major, minor, patch, build, release);
    // Set last: each early return above leaves it false, and both createContext and process refuse
    // such a context.
    initialised = true;
}

AvidDNXExportContext::~AvidDNXExportContext()
{
    // The encoder has to go before the library that made it is closed.
    if (encoder)
        DNX_DeleteEncoder(encoder);
    encoder = nullptr;
    initialised = false;
    if (libraryOpen)
        DNX_Finalize();
}

AvidDNXEncoder_Component::AvidDNXEncoder_Component(Context* processingContext,
                                                   boost::shared_ptr<ExportContext> const& exportContext)
    : ImageProcessingComponent(processingContext), exportContext(exportContext)
{
}

AvidDNXEncoder_Component::~AvidDNXEncoder_Component() = default;

boost::shared_ptr<ExportContext> AvidDNXEncoder_Component::createContext(
    unsigned long compressionID, int width, int height, std::uint32_t& pixelType,
    OutputTransformSettings::OtsColorSpace space, OutputTransformSettings::OtsGamma gamma, bool* noMemory)
{
    auto context = boost::make_shared<AvidDNXExportContext>(compressionID, width, height, pixelType, space, gamma);
    // Read before the failed context is dropped, so the caller can tell lack of memory from other
    // setup failures although it gets an empty pointer for both.
    if (noMemory)
        *noMemory = context->setupResult == kDNXOutOfMemoryErr;
    if (!context->initialised) {
        Logger::Instance().log(3, "Failed to initialize Avid DNX. See log file.");
        return {};
    }
    return context;
}

void AvidDNXEncoder_Component::destroyContext(boost::shared_ptr<ExportContext> context)
{
    // Gives up this one reference only; the encoder lives on until the last component holding the
    // context is gone.
    context.reset();
}

bool AvidDNXEncoder_Component::process()
{
    if (!isReady())
        return false;
    auto const input = encoderInput(parameterSets);
    auto* dnx = dynamic_cast<AvidDNXExportContext*>(exportContext.get());
    // A context of another encoder kind makes the cast null and ends here too.
    if (!input || !dnx || !dnx->initialised || !context || !context->memoryPool)
        return false;
    // Held until return, since all components of the export use the same encoder handle.
    std::lock_guard<std::mutex> lock(dnx->mutex);
    DNXCompressedParams sizeQuery;
    sizeQuery.width = std::uint32_t(dnx->width);
    sizeQuery.height = std::uint32_t(dnx->height);
    sizeQuery.compressionID = dnx->compressionID;
    // This is the room to reserve for a coded frame; the bytes really produced come back in
    // written and describe the result.
    std::uint32_t const size = DNX_GetCompressedBufferSize(&sizeQuery);
    if (size == 0)
        return false;
    auto output = boost::make_shared<HostImageParameter>();
    output->buffer = context->memoryPool->getAuto(size, 16);
    if (!output->buffer)
        return false;
    std::uint32_t written = 0;
    int const coded = GetErrorMessage(DNX_EncodeFrame(dnx->encoder, input->buffer.get(), output->buffer.get(),
                                                      std::uint32_t(input->bufferSize), size, &written));
    if (coded == kDNXOutOfMemoryErr) {
        // The codec's memory is its own: the job hears of it as of the pool's, and names the frame.
        context->memoryPool->noteRefusal();
        setStatusMajor(ImageProcCS_OutOfMemory);
        return false;
    }
    if (coded != 0)
        return false;
    describeCompressedFrame(*output, *input, kCompressedPixelType, written);
    // Reached only after successful coding, so a failed frame leaves no partly filled buffer among
    // the results.
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
