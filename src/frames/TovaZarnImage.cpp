/*
 * Tracks the decode of one frame and serves its pixels from host memory. A begin takes the write
 * lock and resets the state, and endAsync publishes the outcome and releases the lock, so
 * waitForAsync can wait for a decode simply by asking for the read lock. The black-frame methods
 * run through the same begin and end. Pixel readers go through getDecodeBuffer, which first brings
 * a Metal image into a host buffer if that has not happened yet.
 */
#include "frames/TovaZarnImage.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/HostMetadataParameter.h"
#include "imaging/metal/MetalMemImageParameter.h"
#include "look/ClipLookSettings.h"

#include <cstring>

namespace TOVA {

namespace {

// The first two receive a decode's elapsed milliseconds, chosen by its outcome; kStatWait times
// the callers of waitForAsync.
constexpr std::uint64_t kStatSuccess = 3;
constexpr std::uint64_t kStatFail = 4;
constexpr std::uint64_t kStatWait = 5;

} // namespace

TovaZarnImage::TovaZarnImage(std::uint64_t width, std::uint64_t height, PixelType pixelType)
    : ZarnImage(int(width), int(height), pixelType)
{
    init();
}

TovaZarnImage::TovaZarnImage(QSize const& size, PixelType pixelType,
                             boost::shared_ptr<IImageCache> const& imageCache)
    : ZarnImage(size.width(), size.height(), pixelType), m_imageCache(imageCache)
{
    init();
}

TovaZarnImage::TovaZarnImage(std::uint64_t width, std::uint64_t height, PixelType pixelType,
                             std::string const& segmentName, unsigned long offset)
    : ZarnImage(int(width), int(height), pixelType, segmentName, offset)
{
    init();
}

// A non-null hostImage counts as attached pixels, so no read-back happens until setMetalImage
// clears the flag.
TovaZarnImage::TovaZarnImage(boost::shared_ptr<ZarnImageProcessing::HostImageParameter> const& hostImage,
                             FrameKey const& frameKey, FrameKey const& lookKey,
                             boost::shared_ptr<ClipLookSettings> const& lookSettings, int frameNumber,
                             bool sharedMemory)
    : ZarnImage(hostImage, frameNumber, sharedMemory), m_frameKey(frameKey), m_lookKey(lookKey),
      m_lookSettings(lookSettings), m_hostPixelsAttached(bool(hostImage))
{
    init();
}

TovaZarnImage::TovaZarnImage(std::uint64_t width, std::uint64_t height, PixelType pixelType,
                             FrameKey const& frameKey, FrameKey const& lookKey,
                             boost::shared_ptr<ClipLookSettings> const& lookSettings, int frameNumber,
                             bool sharedMemory, boost::shared_ptr<IImageCache> const& imageCache)
    : ZarnImage(int(width), int(height), pixelType, frameNumber, sharedMemory), m_imageCache(imageCache),
      m_frameKey(frameKey), m_lookKey(lookKey), m_lookSettings(lookSettings)
{
    init();
}

// Runs in each constructor body, when the base already knows its size; the timer must exist before
// the first begin starts it.
void TovaZarnImage::init()
{
    m_heldPictureBytes.store(getImageBufferSize());
    m_decodeTimer.reset(new ZarnPerformanceMonitoring::Timer);
}

TovaZarnImage::~TovaZarnImage()
{
    // Closes a decode that was begun but never ended: it is counted as failed, and the lock is not
    // destroyed while held.
    endAsync(false, QStringLiteral("deleted"));
}

boost::shared_ptr<TovaZarnImage> TovaZarnImage::createBlackImage(std::uint64_t width, std::uint64_t height,
                                                                 PixelType pixelType)
{
    boost::shared_ptr<TovaZarnImage> image(new TovaZarnImage(width, height, pixelType));
    image->makeBlack();
    return image;
}

void TovaZarnImage::beginLocked()
{
    // Blocks until the previous decode has ended and current waiters have let go. The lock is not
    // recursive, so a second begin on the same thread without an end never returns. The state is
    // reset only after this, which leaves the previous decode's result intact until then.
    m_asyncLock.lockForWrite();
    // The decode writes the sizes only after this.
    m_heldPictureBytes.store(getImageBufferSize());
    m_decodeTimer->start();
    m_decoding = true;
    m_decodeOk = false;
    {
        std::lock_guard<std::mutex> lock(m_errorTextMutex);
        m_errorText.clear();
    }
    m_asyncLockHeld = true;
}

bool TovaZarnImage::beginAsync()
{
    beginLocked();
    return true;
}

void TovaZarnImage::endAsync(bool success, QString const& message)
{
    // A decode that ended well wrote its last size before it ends; a failed or aborted one may still be
    // writing, so its begin's size stands.
    if (success)
        m_heldPictureBytes.store(getImageBufferSize());
    // The outcome and text are stored even when no begin is open, so a late call still replaces
    // them; only the unlock and the statistic are skipped.
    m_decoding = false;
    m_decodeOk = success;
    {
        std::lock_guard<std::mutex> lock(m_errorTextMutex);
        m_errorText = message;
    }
    if (!m_asyncLockHeld)
        return;
    // Flag and timer are dealt with before the unlock, because a begin waiting on the lock may
    // then set the flag and restart the timer at once.
    m_asyncLockHeld = false;
    const std::uint64_t elapsed = m_decodeTimer->elapsedMilliseconds();
    m_asyncLock.unlock();
    Logger::Instance().stats().addStat(success ? kStatSuccess : kStatFail, elapsed);
}

bool TovaZarnImage::waitForAsync(int milliseconds)
{
    ZarnPerformanceMonitoring::ContextTimedStat timed(kStatWait);
    bool taken;
    if (milliseconds < 0) {
        m_asyncLock.lockForRead();
        taken = true;
    } else {
        taken = m_asyncLock.tryLockForRead(milliseconds);
    }
    // The read lock only proves that no decode holds the write lock, so it is given back at once;
    // a new decode may begin before the caller acts on the result. With 0 milliseconds this is a
    // plain poll.
    if (taken)
        m_asyncLock.unlock();
    return taken;
}

void TovaZarnImage::abortDecode()
{
    // Set before the signal, so slots that call isAbortRequested already see true. A later begin
    // does not clear it.
    m_abortRequested = true;
    m_abortSignal();
}

bool TovaZarnImage::makeBlack()
{
    beginLocked();
    const bool result = ZarnImage::makeBlack();
    endAsync(true, QStringLiteral("black frame"));
    return result;
}

bool TovaZarnImage::makeBlackAndPreserveError()
{
    // Outcome and text are saved first because beginLocked resets both. A failed frame thus turns
    // black but still reports its failure, and endAsync counts it as a failure again.
    const bool ok = m_decodeOk;
    const QString text = getErrorText();
    beginLocked();
    const bool result = ZarnImage::makeBlack();
    endAsync(ok, text);
    return result;
}

QString TovaZarnImage::getErrorText() const
{
    std::lock_guard<std::mutex> lock(m_errorTextMutex);
    return m_errorText;
}

void TovaZarnImage::readBackMetalImage()
{
    // A second reader waits here, then finds the pixels attached and returns without copying.
    std::lock_guard<std::mutex> lock(m_readBackMutex);
    if (m_hostPixelsAttached || !m_metalImage)
        return;
    Metal::MemoryPool::BUFFER* buffer = m_metalImage->buffer.get();
    // Nothing to read from: the image answers as one without a GPU side.
    if (!buffer || !buffer->ptr())
        return;
    // Makes the GPU's writes visible to the CPU, so it has to precede the memcpy.
    buffer->synchronize();
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> host(
        new ZarnImageProcessing::HostImageParameter);
    host->name = m_metalImage->name;
    host->width = m_metalImage->width;
    host->height = m_metalImage->height;
    host->stride = m_metalImage->stride;
    host->numChannels = m_metalImage->numChannels;
    host->bitDepth = m_metalImage->bitDepth;
    host->pixelType = ZarnImageProcessing::PixelType(m_metalImage->pixelType);
    host->pixelSize = m_metalImage->pixelSize;
    host->bufferSize = m_metalImage->bufferSize;
    const std::uint64_t size = buffer->size();
    // Both branches hand out memory aligned to 4096 bytes. The deleter must pass the same
    // alignment as the allocation, which a plain delete would not.
    if (m_memoryPool)
        host->buffer = m_memoryPool->getAuto(size, 4096);
    else
        host->buffer = boost::shared_ptr<void>(::operator new(size, std::align_val_t(4096)),
                                               [](void* p) { ::operator delete(p, std::align_val_t(4096)); });
    // The attached flag stays false here, so the next pixel read tries again.
    if (!host->buffer)
        return;
    std::memcpy(host->buffer.get(), buffer->ptr(), size);
    setHostImage(host);
    m_hostPixelsAttached = true;
}

unsigned short* TovaZarnImage::getDecodeBuffer(unsigned long& size)
{
    if (m_metalImage)
        readBackMetalImage();
    return ZarnImage::getDecodeBuffer(size);
}

QColor TovaZarnImage::getRGB(int byteOffset)
{
    QColor color(0, 0, 0, 255);
    unsigned long size = 0;
    unsigned char const* base = reinterpret_cast<unsigned char const*>(getDecodeBuffer(size));
    if (!base || byteOffset < 0)
        return color;
    unsigned long pixelBytes = 0;
    switch (getPixelType()) {
    case RGB16I:
        pixelBytes = 6;
        break;
    case BGRA8:
        pixelBytes = 4;
        break;
    case RGB10:
        pixelBytes = 4;
        break;
    case BGR8:
        pixelBytes = 3;
        break;
    default:
        return color;
    }
    // Widened to 64 bits so the sum cannot wrap. With 12 bytes of RGB16I, offset 6 gives 12 and is
    // read, while offset 7 gives 13 and yields black.
    if (std::uint64_t(byteOffset) + pixelBytes > size)
        return color;
    unsigned char const* p = base + byteOffset;
    switch (getPixelType()) {
    case RGB16I: {
        std::uint16_t s[3];
        // Copied out because the byte offset need not be aligned for 16-bit access.
        std::memcpy(s, p, sizeof s);
        // Dividing by 256 keeps the high byte: 65535 becomes 255 and 32768 becomes 128.
        color.setRgb(int(float(s[0]) * (1.0f / 256.0f)) & 255, int(float(s[1]) * (1.0f / 256.0f)) & 255,
                     int(float(s[2]) * (1.0f / 256.0f)) & 255, 255);
        break;
    }
    case BGRA8:
    case BGR8:
        // Blue comes first in memory; the fourth byte of BGRA8 is ignored and the colour is
        // opaque.
        color.setRgb(p[2], p[1], p[0], 255);
        break;
    case RGB10: {
        std::uint32_t w;
        std::memcpy(&w, p, sizeof w);
        // Takes the top eight bits of three 10-bit fields packed from the high bit of byte 0,
        // loaded as a little-endian word. Green and blue straddle bytes, so each is joined from
        // two pieces: bytes 00 3F F0 00 give green 252 | 3 = 255, with red and blue 0.
        const std::uint32_t r = w & 255;
        const std::uint32_t g = ((w >> 6) & 252) | ((w >> 22) & 3);
        const std::uint32_t b = ((w >> 12) & 240) | (w >> 28);
        color.setRgb(int(r), int(g & 255), int(b & 255), 255);
        break;
    }
    default:
        break;
    }
    return color;
}

QImage TovaZarnImage::toQImage()
{
    unsigned long size = 0;
    unsigned char const* buffer = reinterpret_cast<unsigned char const*>(getDecodeBuffer(size));
    if (!buffer)
        return QImage();
    const int width = getImageWidth();
    // Passed explicitly because QImage otherwise expects rows padded to four bytes: five 3-byte
    // pixels take 15 bytes here, not 16.
    const int rowBytes = width * getBytesPerChannel() * getNumChannels();
    const QImage wrapped(buffer, width, getImageHeight(), rowBytes, QImage::Format_RGB888);
    // The wrapper only borrows the buffer; the swap returns an image with its own pixels, which
    // may outlive this one.
    return wrapped.rgbSwapped();
}

std::uint64_t TovaZarnImage::getImageByteSize()
{
    // Zero means not computed yet; the first non-zero product is kept. The leading factor is
    // widened so that the multiplication runs in 64 bits.
    if (m_imageByteSize == 0)
        m_imageByteSize = std::uint64_t(getImageWidth()) * getBytesPerChannel() * getNumChannels() *
                          std::uint64_t(getImageHeight());
    return m_imageByteSize;
}

void* TovaZarnImage::temp_bits()
{
    prepareTempImageBuffer();
    return getTempImageBuffer();
}

void TovaZarnImage::setParam(HostBufferType type,
                             boost::shared_ptr<ZarnImageProcessing::Parameter> const& parameter)
{
    if (!parameter)
        return;
    // A parameter of the wrong class casts to null and so empties the slot, whereas a null
    // parameter or another kind changes nothing.
    if (type.kind == 0)
        m_hostImageParam = boost::dynamic_pointer_cast<ZarnImageProcessing::HostImageParameter>(parameter);
    else if (type.kind == 1)
        m_hostMetadataParam =
            boost::dynamic_pointer_cast<ZarnImageProcessing::HostMetadataParameter>(parameter);
}

boost::shared_ptr<ZarnImageProcessing::Parameter> TovaZarnImage::getParam(HostBufferType type) const
{
    if (type.kind == 0)
        return m_hostImageParam;
    if (type.kind == 1)
        return m_hostMetadataParam;
    return {};
}

void TovaZarnImage::setMetalImage(boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> const& image)
{
    if (!image)
        return;
    // The base takes its sizes and pixel type from a host description; its pixels come with the read-back.
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> description(
        new ZarnImageProcessing::HostImageParameter(image->name));
    description->width = image->width;
    description->height = image->height;
    description->pixelType = ZarnImageProcessing::PixelType(image->pixelType);
    setHostImage(description);
    // Image and flag change together under the mutex, so a read-back cannot pair the new image
    // with the old flag.
    std::lock_guard<std::mutex> lock(m_readBackMutex);
    m_metalImage = image;
    m_hostPixelsAttached = false;
}

} // namespace TOVA
