/*
 * Reads a still image file into a packed three-channel buffer and appends it to the results,
 * scaled when a target size is set. process() serves the picture from the host cache if it can;
 * otherwise it reads the file, takes a pool block, converts the samples into it and caches the
 * outcome. Caching comes before fitting, so fitLastResult() treats hits and new reads alike.
 * setup() and fitInto() only store values and have to be called before process().
 */
#include "imaging/cpu/ImageInput_graphicsmagick_Component.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcCS.h"
#include "imaging/cpu/HostFrameCacheAccess.h"
#include "imaging/cpu/Resize_SoftwareComponent.h"
#include "imaging/cpu/StillImageFile.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

namespace ZarnImageProcessing {

namespace {

// The one lock every still-image read takes.
std::mutex& readLock()
{
    // Allocated once and never deleted, so the mutex stays usable for a thread that is still
    // reading while static objects are destroyed at exit.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void logUnreadable(const std::string& path, const StillImageFile& file)
{
    Logger::Instance().log(Logger::LevelVerbose, "Unabled to read image %s: %s. %s", path.c_str(),
                           file.reason().c_str(), file.description().c_str());
}

// The file and what its reader said of it, for the frame's end text.
std::string unreadableText(const std::string& path, const StillImageFile& file)
{
    std::string text = path + ": ";
    text += file.reason().empty() ? std::string("the file does not read as a still") : file.reason();
    // The reader's detail is often the path again.
    if (!file.description().empty() && file.description() != path)
        text += " (" + file.description() + ")";
    return text;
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
    // A hit is served on the key alone, without a look at the path or the pixel type, so the key
    // must differ whenever either does.
    cacheKey = key;
}

bool ImageInput_graphicsmagick_Component::process()
{
    // Cleared before any return, so the text of an earlier failure does not stay on for this
    // frame.
    failure.clear();
    if (!isReady())
        return false;
    if (HostFrameCacheAccess::serveImage(*this, cacheKey))
        return fitLastResult();

    // Paths come from sidecars and file maps: the file refuses anything but an absolute regular still read
    // through its extension's coder.
    StillImageFile file;
    if (abortFlag)
        return false;
    {
        std::unique_lock<std::mutex> lock(readLock());
        // Asked again because the wait for the lock can be long and an abort may arrive meanwhile.
        if (abortFlag)
            return false;
        ZarnPerformanceMonitoring::ContextTimedStat timer(0);
        if (!file.read(path)) {
            logUnreadable(path, file);
            failure = unreadableText(path, file);
            return false;
        }
    }

    const bool eightBit = pixelType == PixelType_BGR8;
    // Half floats keep a float file's values past white and below black.
    const bool halfFloat = pixelType == PixelType_RBHF;
    const std::uint64_t columns = file.columns(), rows = file.rows();
    // Any type but BGR8 takes 6 bytes a pixel; those other than RBHF go through dispatch() in RGB
    // order.
    const std::uint64_t pixelSize = eightBit ? 3 : 6;
    std::uint64_t bytes = 0;
    // bytes holds first the pixel count and then the byte count, with each product checked for
    // overflow: 4000 x 3000 at 6 bytes gives 12000000, then 72000000. The last test matters where
    // unsigned long has 32 bits.
    if (columns == 0 || rows == 0 || __builtin_mul_overflow(columns, rows, &bytes) ||
        __builtin_mul_overflow(bytes, pixelSize, &bytes) ||
        bytes > std::numeric_limits<unsigned long>::max()) {
        failure = path + ": the picture has no pixels or too many to hold";
        setStatusMajor(ImageProcCS_InvalidImage);
        return false;
    }
    boost::shared_ptr<void> buffer;
    // Without a context or a pool the buffer stays empty and the run ends as out of memory, just
    // as with a full pool.
    if (context && context->memoryPool)
        buffer = context->memoryPool->getAuto(bytes, 4096);
    if (!buffer) {
        Logger::Instance().log(Logger::LevelError, "=== Insufficient memory for image %s", path.c_str());
        setStatusMajor(ImageProcCS_OutOfMemory);
        return false;
    }
    // A conversion that did not finish leaves the buffer partly written: not a frame to hand on.
    if (halfFloat) {
        // The temporary floats take 12 bytes a pixel, twice the final halves, so this can fail
        // although the pool block was granted: 4000 x 3000 needs 144000000 bytes here.
        std::vector<float> samples;
        try {
            samples.resize(columns * rows * 3);
        } catch (std::bad_alloc const&) {
            Logger::Instance().log(Logger::LevelError, "=== Insufficient memory for image %s", path.c_str());
            setStatusMajor(ImageProcCS_OutOfMemory);
            return false;
        }
        {
            std::unique_lock<std::mutex> lock(readLock());
            if (!file.dispatchFloat(columns, rows, samples.data(), samples.size())) {
                logUnreadable(path, file);
                failure = unreadableText(path, file);
                return false;
            }
        }
        // The read lock is already released, since narrowing touches only this call's own buffers.
        // A float beyond the range of a half, such as 100000, becomes infinity.
        auto* const half = static_cast<Imath::half*>(buffer.get());
        for (std::size_t i = 0; i < samples.size(); ++i)
            half[i] = Imath::half(samples[i]);
    } else if (!file.dispatch(columns, rows, eightBit ? "BGR" : "RGB", !eightBit, buffer.get(), bytes)) {
        logUnreadable(path, file);
        failure = unreadableText(path, file);
        return false;
    }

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
    return fitLastResult();
}

void ImageInput_graphicsmagick_Component::fitInto(std::uint64_t width, std::uint64_t height,
                                                  std::int32_t mode)
{
    fitWidth = width;
    fitHeight = height;
    fitMode = mode;
}

bool ImageInput_graphicsmagick_Component::fitLastResult()
{
    auto const image =
        results.empty() ? nullptr : boost::dynamic_pointer_cast<HostImageParameter>(results.back());
    // A target side of 0 means no fitting, and a picture already of the target size goes on
    // unscaled.
    if (!image || fitWidth == 0 || fitHeight == 0 || (image->width == fitWidth && image->height == fitHeight))
        return true;
    // The cache keeps the file's own picture; each graph fits it into its sequence's size.
    Resize_Component_NEW::Settings settings;
    settings.width = fitWidth;
    settings.height = fitHeight;
    // Source, clip source and crop all span the whole picture, so the fit starts from the full
    // frame.
    settings.sourceWidth = settings.clipSourceWidth = settings.cropWidth = std::int32_t(image->width);
    settings.sourceHeight = settings.clipSourceHeight = settings.cropHeight = std::int32_t(image->height);
    settings.fitMode = fitMode;
    // Shared: its threads hold it while they run.
    auto const resize = boost::make_shared<Resize_SoftwareComponent>(context);
    resize->setup(settings);
    resize->addParameter(image);
    if (!resize->process() || resize->results.empty()) {
        Logger::Instance().log(
            Logger::LevelError, "Unable to fit %s (%llu x %llu) into %llu x %llu", path.c_str(),
            static_cast<unsigned long long>(image->width), static_cast<unsigned long long>(image->height),
            static_cast<unsigned long long>(fitWidth), static_cast<unsigned long long>(fitHeight));
        // The unfitted picture is taken back out, so a failed frame leaves no result of the wrong
        // size; its cache entry is not touched.
        results.pop_back();
        setStatusMajor(ImageProcCS_InvalidImage);
        return false;
    }
    // Only the pointer in the results is replaced, so the cached picture keeps the file's size.
    results.back() = resize->results.back();
    return true;
}

} // namespace ZarnImageProcessing
