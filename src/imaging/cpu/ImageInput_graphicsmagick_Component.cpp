#include "imaging/cpu/ImageInput_graphicsmagick_Component.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/HostFrameCacheAccess.h"

#include <boost/make_shared.hpp>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

extern "C" {
#include <magick/api.h>
}

namespace ZarnImageProcessing {

namespace {

// The one lock every still-image read takes; the library is initialised once under it.
std::mutex& readLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { InitializeMagick(nullptr); });
}

struct ImageInfoDeleter
{
    void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
struct ImageDeleter
{
    void operator()(Image* image) const { DestroyImage(image); }
};

// The exception record is a plain struct with its own destroy call.
class ExceptionRecord
{
public:
    ExceptionRecord() { GetExceptionInfo(&info); }
    ~ExceptionRecord() { DestroyExceptionInfo(&info); }
    ExceptionRecord(const ExceptionRecord&) = delete;
    ExceptionRecord& operator=(const ExceptionRecord&) = delete;
    ExceptionInfo info;
};

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

ImageInput_graphicsmagick_Component::ImageInput_graphicsmagick_Component(Context* context)
    : ImageProcessingComponent(context)
{
    requiredInputs = 0;
}

ImageInput_graphicsmagick_Component::~ImageInput_graphicsmagick_Component() = default;

void ImageInput_graphicsmagick_Component::setup(const PixelType& type, const std::string& filePath,
                                                const std::string& key)
{
    pixelType = type;
    path = filePath;
    cacheKey = key;
}

bool ImageInput_graphicsmagick_Component::process()
{
    if (!isReady())
        return false;
    if (HostFrameCacheAccess::serveImage(*this, cacheKey))
        return true;

    Logger& logger = Logger::Instance();
    // The library's file name has a fixed capacity; a longer path is refused rather than cut.
    if (path.size() >= MaxTextExtent) {
        logger.log(Logger::LevelVerbose, "Unabled to read image %s: %s. %s", path.c_str(), "path too long",
                   "the file name does not fit the reader");
        setStatusMajor(ImageProcCS_InvalidParameter);
        return false;
    }
    initialiseLibrary();
    std::unique_ptr<ImageInfo, ImageInfoDeleter> info(CloneImageInfo(nullptr));
    if (!info)
        return false;
    std::memcpy(info->filename, path.c_str(), path.size() + 1);
    ExceptionRecord exception;

    if (abortFlag)
        return false;
    std::unique_ptr<Image, ImageDeleter> image;
    {
        std::unique_lock<std::mutex> lock(readLock());
        if (abortFlag)
            return false;
        ZarnPerformanceMonitoring::ContextTimedStat timer(0);
        image.reset(ReadImage(info.get(), &exception.info));
        if (!image) {
            logger.log(Logger::LevelVerbose, "Unabled to read image %s: %s. %s", info->filename,
                       orEmpty(exception.info.reason), orEmpty(exception.info.description));
            return false;
        }
    }
    info.reset();

    const bool eightBit = pixelType == PixelType_BGR8;
    const std::uint64_t columns = image->columns, rows = image->rows;
    const std::uint64_t pixelSize = eightBit ? 3 : 6;
    std::uint64_t bytes = 0;
    if (columns == 0 || rows == 0 || __builtin_mul_overflow(columns, rows, &bytes) ||
        __builtin_mul_overflow(bytes, pixelSize, &bytes) ||
        bytes > std::numeric_limits<unsigned long>::max()) {
        setStatusMajor(ImageProcCS_InvalidImage);
        return false;
    }
    boost::shared_ptr<void> buffer;
    if (context && context->memoryPool)
        buffer = context->memoryPool->getAuto(bytes, 4096);
    if (!buffer) {
        logger.log(Logger::LevelError, "=== Insufficient memory for image %s", path.c_str());
        setStatusMajor(ImageProcCS_OutOfMemory);
        return false;
    }
    if (!DispatchImage(image.get(), 0, 0, columns, rows, eightBit ? "BGR" : "RGB",
                       eightBit ? CharPixel : ShortPixel, buffer.get(), &exception.info)) {
        // A conversion that did not finish leaves the buffer partly written: not a frame to hand on.
        logger.log(Logger::LevelVerbose, "Unabled to read image %s: %s. %s", path.c_str(),
                   orEmpty(exception.info.reason), orEmpty(exception.info.description));
        return false;
    }
    image.reset();

    auto result = boost::make_shared<HostImageParameter>("graphicsmagick Image");
    result->buffer = buffer;
    result->width = columns;
    result->height = rows;
    result->numChannels = 3;
    result->bitDepth = eightBit ? 8 : 16;
    result->pixelType = pixelType;
    result->pixelSize = pixelSize;
    result->stride = 0;
    result->bufferSize = bytes;
    HostFrameCacheAccess::insert(*this, cacheKey, result, {}, bytes);
    results.push_back(result);
    ImageProcessingComponent::process();
    return true;
}

} // namespace ZarnImageProcessing
