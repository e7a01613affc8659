/*
 * Manages the pixel memory of a frame together with the sizes and pixel types that decide how
 * large it must be. Pixels come from one of four places: a block of the image's own, a segment of
 * the shared memory pool, a named segment opened from elsewhere, or a host image used in place.
 * Setters record sizes and types, and getImageBuffer allocates on first use, so a change that
 * needs more room drops the old block and leaves the next request to make a new one. Separate
 * temporary and decode blocks have their own lifetimes. Static tables give the layout of each
 * pixel type and translate types and fit names.
 */
#include "decode/ZarnImage.h"

#include "core/Logger.h"
#include "decode/SharedMemory.h"
#include "decode/ZarnImageBlitRegionGenerator.h"
#include "decode/ZarnImageSupport.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Shared by all images, so host images are copied into shared memory one at a time.
std::mutex ZarnImage::m_sharedMemory_mutex;

namespace {

using ZarnImageSupport::kAlign;
using ZarnImageSupport::roundUp;

constexpr std::uint64_t kLiveImagesStat = 10;

// Indexed by pixel type 0 to 15.
constexpr std::uint64_t kChannels[16] = {3, 3, 4, 4, 4, 4, 4, 3, 3, 3, 0, 0, 0, 1, 1, 3};
// The zero entries at 10 to 12 are V210, YUV422I and YUV420P, which have no whole number of bytes
// per channel here; getImageBufferSize works out their sizes separately.
constexpr std::uint64_t kBytesPerChannel[16] = {2, 2, 1, 1, 1, 2, 2, 2, 2, 1, 0, 0, 0, 4, 4, 1};
constexpr bool kInterleaved[16] = {true, false, true,  true,  true,  true,  true,  true,
                                   true, true,  false, false, false, false, false, true};
constexpr int kDepth[16] = {16, 16, 8, 10, 10, 16, 16, 16, 16, 8, 16, 16, 16, 16, 16, 8};

// Indexed by FitType, so the order must match that enum; StringToFitType searches the same table
// in reverse.
const char* const kFitNames[16] = {"Fit Width",       "Fit Height",      "Stretch W/H",    "Fit Width 2x",
                                   "Fit Width 1.46x", "Fit Width 1.09x", "Fit Width .9x",  "Fit Height .9x",
                                   "Fit Width .5x",   "Fit Height .5x",  "Fit Width 1.3x", "Fit Height 1.3x",
                                   "Fit Width 1.25x", "Fit Width 1.6x",  "Fit Width 1.8x", "Fit Width 1.5x"};

// RGBV is 16 and so falls outside, which gives it no channels and no bytes.
bool inTable(ZarnImage::PixelType type)
{
    return type >= 0 && type < 16;
}

// Rounds up to the next multiple of kAlign; an address already on a boundary stays as it is.
unsigned char* alignUp(void* pointer)
{
    auto address = reinterpret_cast<std::uintptr_t>(pointer);
    return reinterpret_cast<unsigned char*>((address + kAlign - 1) / kAlign * kAlign);
}

// Channels and bytes of a post-fit type as the temporary buffer counts them.
void tempLayoutOf(ZarnImage::PixelType type, std::uint64_t& channels, std::uint64_t& bytes)
{
    if (type == ZarnImage::BGRA8) {
        channels = 4;
        bytes = 1;
    } else if (type == ZarnImage::ProResFrame || type == ZarnImage::DNxFrame) {
        channels = 1;
        bytes = 4;
    } else {
        channels = ZarnImage::getNumChannels(type);
        bytes = ZarnImage::getBytesPerChannel(type);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Tables

std::uint64_t ZarnImage::getNumChannels(PixelType type)
{
    return inTable(type) ? kChannels[type] : 0;
}

std::uint64_t ZarnImage::getBytesPerChannel(PixelType type)
{
    return inTable(type) ? kBytesPerChannel[type] : 0;
}

bool ZarnImage::isInterleaved(PixelType type)
{
    return inTable(type) && kInterleaved[type];
}

int ZarnImage::getPixelDepth(PixelType type)
{
    // Types outside the table count as 16 bits deep, whereas the channel and byte lookups return 0
    // for them.
    return inTable(type) ? kDepth[type] : 16;
}

bool ZarnImage::isHalfFloat(PixelType type)
{
    return type == RGBHalf || type == RGBHalfACES;
}

bool ZarnImage::isHalfFloat(ZarnImageProcessing::PixelType type)
{
    return isHalfFloat(toZarnImagePixelType(type));
}

bool ZarnImage::isSoftwareScalarSupportedPixelType(PixelType type)
{
    return type == RGB16I || type == RGB10 || type == RGBHalf || type == RGBHalfACES;
}

QString ZarnImage::FitTypeToString(FitType type)
{
    if (type < 0 || type > 15)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(kFitNames[type]);
}

ZarnImage::FitType ZarnImage::StringToFitType(QString const& name)
{
    // Case is ignored, and a name that matches nothing, including the "Unknown" that
    // FitTypeToString returns, becomes StretchWH.
    for (int i = 0; i < 16; ++i) {
        if (name.compare(QLatin1String(kFitNames[i]), Qt::CaseInsensitive) == 0)
            return FitType(i);
    }
    return StretchWH;
}

ZarnImage::PixelType ZarnImage::toZarnImagePixelType(ZarnImageProcessing::PixelType type)
{
    using ZarnImageProcessing::fourCC;
    // Compared as unsigned because a code such as 0xFFFF0000 does not fit a signed 32-bit value.
    switch (static_cast<std::uint32_t>(type)) {
    case fourCC("RB6I"):
        return RGB16I;
    case fourCC("RB6P"):
        return RGB16P;
    case fourCC("BRA8"):
        return BGRA8;
    case fourCC("DP0B"):
        return RGB10;
    case fourCC("r210"):
        return R210;
    case fourCC("RGBA"):
        return ARGB16;
    case fourCC("ARGB"):
        return ARGB16Swapped;
    case fourCC("RBHF"):
        return RGBHalf;
    case fourCC("RBHA"):
        return RGBHalfACES;
    case fourCC("BGR8"):
        return BGR8;
    case fourCC("v210"):
        return V210;
    case fourCC("422I"):
        return YUV422I;
    case fourCC("420P"):
        return YUV420P;
    case 0xFFFF0000u:
        return ProResFrame;
    case 0x0FFF0001u:
        return DNxFrame;
    // Easy to confuse with "BRA8" above: "BGRA" selects BGR8Alt with three channels of one byte,
    // while "BRA8" selects the four-channel BGRA8.
    case fourCC("BGRA"):
        return BGR8Alt;
    case fourCC("RGBV"):
        return RGBV;
    case fourCC("BR12"):
    case fourCC("RW6P"):
        Logger::Instance().log(Logger::LevelVerbose, "unsupported pixel type conversion from: %d",
                               static_cast<int>(type));
        // These two codes are logged and become BGR8, while codes the switch does not know become
        // BGRA8 without a message.
        return BGR8;
    default:
        return BGRA8;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Construction

void ZarnImage::initFields(int width, int height, PixelType type, int frameNumber)
{
    m_initialWidth = m_allocWidth = m_imageWidth = m_decodeWidth = m_sourceWidth = width;
    m_initialHeight = m_allocHeight = m_imageHeight = m_decodeHeight = m_sourceHeight = height;
    m_pictureRight = width;
    m_pictureBottom = height;
    // The decode and post-fit types start out equal, which makes the post-fit type follow later
    // setPixelType calls until it is set apart.
    m_decodePixelType = m_postFitPixelType = m_constructionPixelType = type;
    m_frameNumber = frameNumber;
    setPixelType(type);
    // Every constructor runs initFields once, so this balances the decrement in the destructor.
    Logger::Instance().stats().incrementStat(kLiveImagesStat, 1);
}

ZarnImage::ZarnImage(int width, int height, PixelType pixelType)
{
    initFields(width, height, pixelType, 0);
}

ZarnImage::ZarnImage(int width, int height, PixelType pixelType, int frameNumber, bool useSharedMemory)
{
    m_useSharedMemory = useSharedMemory;
    initFields(width, height, pixelType, frameNumber);
}

ZarnImage::ZarnImage(int width, int height, PixelType pixelType, std::string const& segmentName,
                     unsigned long offset)
{
    initFields(width, height, pixelType, 0);
    // Set before the load so that a failed open leaves getImageBuffer returning null instead of
    // allocating a private block that nobody else can see.
    m_namedSharedMemory = true;
    loadFromSharedMemory(segmentName, offset);
    // loadFromSharedMemory turns removal on. It is turned off again here so that the existing
    // segment outlives this image.
    m_removeSharedMemory = false;
}

ZarnImage::ZarnImage(boost::shared_ptr<ZarnImageProcessing::HostImageParameter> hostImage, int frameNumber,
                     bool useSharedMemory)
{
    // Must be set before setHostImage, which uses it to choose between borrowing the host buffer
    // and copying it.
    m_useSharedMemory = useSharedMemory;
    initFields(0, 0, RGB16I, frameNumber);
    setHostImage(std::move(hostImage));
}

ZarnImage::~ZarnImage()
{
    Logger::Instance().stats().decrementStat(kLiveImagesStat, 1);
    m_hostImage.reset();
    releasePixelBlock();
    // releasePixelBlock has already handed a pool segment back and cleared the pointer, so what is
    // left here is a named segment. Its SharedMemory object belongs to this image even when the
    // segment itself must stay.
    if (m_sharedMemory) {
        if (m_namedSharedMemory && m_removeSharedMemory)
            m_sharedMemory->remove();
        if (m_namedSharedMemory)
            delete m_sharedMemory;
        m_sharedMemory = nullptr;
    }
    releaseDecodeBlock();
    releaseTempBlock();
    qDeleteAll(m_blitGenerators);
    m_blitGenerators.clear();
    clearPostFitBlits();
}

// ---------------------------------------------------------------------------------------------------------
// Memory

void* ZarnImage::allocateBlock(std::uint64_t size, std::uint64_t alignment, bool countIt)
{
    void* block = nullptr;
    if (m_memoryPool) {
        block = m_memoryPool->get(size, alignment);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment: 5000 bytes at an
        // alignment of 4096 become 8192. The counter below still adds the 5000 asked for.
        const std::uint64_t rounded = roundUp(size, alignment);
        block = std::aligned_alloc(alignment, rounded);
    }
    if (block && countIt)
        m_bytesAllocated += size;
    return block;
}

void ZarnImage::releaseBlock(void* block)
{
    if (!block)
        return;
    // Makes the same choice as allocateBlock, so m_memoryPool must not change while a block is
    // held, or the block would go back to the wrong allocator.
    if (m_memoryPool)
        m_memoryPool->release(block);
    else
        std::free(block);
}

void ZarnImage::releasePixelBlock()
{
    // Pool segments return to their pool, and m_blockFromPool marks a block of the image's own,
    // whether it came from m_memoryPool or the heap. A named segment stays mapped with its
    // pointers intact; the destructor or loadFromSharedMemory lets go of it.
    if (m_useSharedMemory && m_sharedMemory && !m_namedSharedMemory) {
        shamem::SharedMemoryPool::instance().release(m_sharedMemory);
        m_sharedMemory = nullptr;
    } else if (m_blockFromPool) {
        releaseBlock(m_block);
    }
    m_blockFromPool = false;
    if (!m_ownsDecodeBuffer)
        m_decodeBuffer = nullptr; // it pointed into the pixels
    if (!m_namedSharedMemory) {
        m_block = nullptr;
        m_blockSize = 0;
        m_headerBase = nullptr;
        m_data = nullptr;
        m_headerSpace = DefaultHeaderSpace;
    }
    m_imageDataReady = false;
}

void ZarnImage::releaseTempBlock()
{
    releaseBlock(m_tempBlock);
    m_tempBlock = nullptr;
    m_tempBuffer = nullptr;
}

void ZarnImage::releaseDecodeBlock()
{
    releaseBlock(m_decodeBlock);
    m_decodeBlock = nullptr;
    m_decodeBlockSize = 0;
    // When the decode buffer points into the pixels instead, it is not owned and stays valid here.
    if (m_ownsDecodeBuffer) {
        m_decodeBuffer = nullptr;
        m_ownsDecodeBuffer = false;
    }
}

std::uint64_t ZarnImage::getImageBufferSize() const
{
    const std::uint64_t w = std::max(m_allocWidth, 0);
    const std::uint64_t h = std::max(m_allocHeight, 0);
    switch (m_pixelType) {
    case V210:
        // V210 rows are stored in groups of 48 pixels taking 128 bytes, and a partial group counts
        // in full. A width of 1280 gives (1280 + 47) / 48 = 27 groups, or 3456 bytes per row.
        return h * ((w + 47) / 48) * 128;
    case YUV420P:
        return h * (w * 3 / 2);
    case YUV422I:
        return h * w * 2;
    case ProResFrame:
    case DNxFrame:
        // Compressed frames have no size that follows from width and height, so the host image
        // supplies it; without one the size is 0.
        return m_hostImage ? m_hostImage->bufferSize : 0;
    default:
        return m_numChannels * m_bytesPerChannel * w * h;
    }
}

std::uint64_t ZarnImage::allocationSize() const
{
    std::uint64_t bytes = getImageBufferSize();
    // The fit writes pixels of the post-fit type into this block, and a hardware fit lets the decoder
    // write into its lower part, up to a row plus the alignment shift past the fitted image.
    if (m_fitEnabled || m_postFitPixelType != m_pixelType) {
        std::uint64_t postChannels, postBytes;
        tempLayoutOf(m_postFitPixelType, postChannels, postBytes);
        // Channels and bytes are maximised separately, so the result can exceed both types. RGB16I
        // at 3 x 2 and BGRA8 at 4 x 1 give 4 x 2 = 8 bytes per pixel, more than the 6 and 4 they
        // need alone.
        const std::uint64_t channels = std::max(m_numChannels, postChannels);
        const std::uint64_t sampleBytes = std::max(m_bytesPerChannel, postBytes);
        const std::uint64_t w = std::max({m_allocWidth, m_imageWidth, 0});
        const std::uint64_t h = std::max({m_allocHeight, m_imageHeight, 0});
        const std::uint64_t fitted = roundUp(w * h * channels * sampleBytes, kAlign);
        bytes = std::max(bytes, fitted);
        if (m_fitEnabled && !m_softwareFit) {
            const std::uint64_t decoded =
                std::uint64_t(std::max(m_decodeWidth, 0)) * std::max(m_decodeHeight, 0) * bytesPerPixel();
            bytes = std::max(bytes, decoded) + w * channels * sampleBytes + kAlign;
        }
    }
    // The header space is part of the same block and lies in front of the pixels, so it is added
    // to their size.
    return roundUp(bytes + m_headerSpace + 4607, kAlign);
}

void ZarnImage::alignHeaderBase()
{
    // The base is aligned first and the header space added after it, so the pixels start
    // m_headerSpace bytes past an aligned address.
    m_headerBase = alignUp(m_block);
    m_data = m_headerBase + m_headerSpace;
}

unsigned short* ZarnImage::getImageBuffer()
{
    Logger& logger = Logger::Instance();
    // Once m_data is set, it wins over every other source. Code that switches to another kind of
    // memory must therefore clear it first, as releasePixelBlock does.
    if (m_data)
        return reinterpret_cast<unsigned short*>(m_data);
    if (m_useSharedMemory && !m_namedSharedMemory) {
        // After the pool has failed once, later calls return null at once and do not ask or log
        // again.
        if (m_sharedMemoryFailed)
            return nullptr;
        const std::uint64_t size = allocationSize();
        m_sharedMemory = shamem::SharedMemoryPool::instance().get(size);
        if (!m_sharedMemory) {
            logger.log(Logger::LevelSevere, "Failed to create shared memory buffer.");
            m_sharedMemoryFailed = true;
            return nullptr;
        }
        m_block = m_sharedMemory->get();
        m_blockSize = size;
        m_bytesAllocated += size;
        if (!m_block) {
            m_blockSize = 0;
            logger.log(Logger::LevelSevere,
                       "No Memory Available: Unable to allocate primary Image buffer Size: %dx%dxB",
                       m_allocWidth, m_allocHeight);
            return nullptr;
        }
        alignHeaderBase();
        return reinterpret_cast<unsigned short*>(m_data);
    }
    if (m_namedSharedMemory)
        return nullptr; // the open failed, or the segment was too small
    // The host buffer is returned without setting m_data, so each call comes back to this branch.
    if (m_hostImage)
        return static_cast<unsigned short*>(m_hostImage->buffer.get());

    const std::uint64_t size = allocationSize();
    m_block = allocateBlock(size, kAlign, true);
    if (!m_block) {
        m_blockSize = 0;
        m_headerBase = m_data = nullptr;
        logger.log(Logger::LevelSevere,
                   "No Memory Available: Unable to allocate primary Image buffer Size: %dx%dxB", m_allocWidth,
                   m_allocHeight);
        return nullptr;
    }
    // From here on the block is owned, and releasePixelBlock will free it.
    m_blockFromPool = true;
    m_blockSize = size;
    alignHeaderBase();
    return reinterpret_cast<unsigned short*>(m_data);
}

void* ZarnImage::getImageBufferWithHeaderSpace()
{
    // Called for its side effect of allocating and setting m_headerBase. A host image used in
    // place has no header space, so the result is null for it.
    getImageBuffer();
    return m_headerBase;
}

std::uint64_t ZarnImage::getImageBufferOffset() const
{
    if (!m_data || !m_block)
        return 0;
    // Counted in 32-bit words, the unit the named segment constructor and loadFromSharedMemory
    // expect. With an aligned block and the default header space of 4096 bytes the result is 1024.
    return static_cast<std::uint64_t>(m_data - static_cast<unsigned char*>(m_block)) / 4;
}

QString ZarnImage::getSharedMemoryName() const
{
    if (!m_sharedMemory)
        return QString();
    return QString::fromStdString(m_sharedMemory->get_name());
}

bool ZarnImage::loadFromSharedMemory(std::string const& segmentName, unsigned long offset)
{
    auto* segment = new shamem::SharedMemory();
    bool ok = segment->open(segmentName);
    // The name and offset come from another process: the pixels must lie inside the segment.
    const std::uint64_t start = std::uint64_t(offset) * 4;
    // The start is compared with the segment size first, so the unsigned subtraction after it
    // cannot wrap. The space needed follows from the current size and pixel type, which must be
    // set before the load.
    if (ok && (start > segment->size() || segment->size() - start < getImageBufferSize())) {
        Logger::Instance().log(
            Logger::LevelSevere,
            "Shared memory segment %s holds %llu bytes, too few for an image of %llu bytes "
            "at offset %llu",
            segmentName.c_str(), static_cast<unsigned long long>(segment->size()),
            static_cast<unsigned long long>(getImageBufferSize()), static_cast<unsigned long long>(start));
        ok = false;
    }
    if (!ok) {
        delete segment;
        return false;
    }
    // The old memory is let go only after the new segment has passed its checks, so a failed load
    // leaves the present pixels in place.
    releasePixelBlock();
    if (m_sharedMemory && m_namedSharedMemory) {
        if (m_removeSharedMemory)
            m_sharedMemory->remove();
        delete m_sharedMemory;
    }
    m_sharedMemory = segment;
    m_namedSharedMemory = true;
    m_removeSharedMemory = true;
    m_block = segment->get();
    m_blockSize = segment->size();
    m_headerBase = static_cast<unsigned char*>(m_block);
    m_data = m_headerBase + start;
    return true;
}

bool ZarnImage::setHostImage(boost::shared_ptr<ZarnImageProcessing::HostImageParameter> hostImage)
{
    if (!hostImage)
        return false;
    const PixelType type = toZarnImagePixelType(hostImage->pixelType);
    m_decodePixelType = m_postFitPixelType = m_constructionPixelType = type;
    setPixelType(type);
    const int w = static_cast<int>(hostImage->width);
    const int h = static_cast<int>(hostImage->height);
    m_decodeWidth = m_initialWidth = m_allocWidth = m_sourceWidth = m_imageWidth = w;
    m_decodeHeight = m_initialHeight = m_allocHeight = m_sourceHeight = m_imageHeight = h;
    m_hostSize[0] = w;
    m_hostSize[1] = h;
    m_pictureRight = w;
    m_pictureBottom = h;
    if (!m_useSharedMemory) {
        // Without this, an earlier m_data would keep being returned by getImageBuffer in place of
        // the host pixels.
        releasePixelBlock();
        m_hostImage = std::move(hostImage);
        return true;
    }
    void const* source = hostImage->buffer.get();
    if (!source)
        return false;
    // Stored before the buffer is requested, because the allocation size of ProResFrame and
    // DNxFrame is read from m_hostImage.
    m_hostImage = hostImage;
    std::lock_guard<std::mutex> lock(m_sharedMemory_mutex);
    unsigned short* target = getImageBuffer();
    if (target) {
        // The room runs from the first pixel to the end of the block, leaving out the header space
        // and alignment shift; a larger host buffer is cut off there.
        const std::uint64_t room = m_blockSize - (m_data - static_cast<unsigned char*>(m_block));
        std::memcpy(target, source, std::min<std::uint64_t>(hostImage->bufferSize, room));
    }
    return true;
}

void ZarnImage::prepareTempImageBuffer()
{
    // An existing buffer is kept whatever the sizes are now. trimMemUse or clearImageBuffer(true)
    // drops it, and the next call then measures again.
    if (m_tempBuffer)
        return;
    // Takes the largest of the fit, image and decode sizes on each axis, so one buffer can serve
    // each of those stages.
    const std::uint64_t width = std::max({m_fitDestWidth, m_imageWidth, m_decodeWidth, 0});
    const std::uint64_t height = std::max({m_fitDestHeight, m_imageHeight, m_decodeHeight, 0});
    std::uint64_t postChannels, postBytes;
    tempLayoutOf(m_postFitPixelType, postChannels, postBytes);
    const std::uint64_t bytes = std::max(m_bytesPerChannel, postBytes);
    const std::uint64_t channels = std::max(m_numChannels, postChannels);
    const std::uint64_t size = roundUp(width * height * bytes * channels + 4095, 512);
    m_tempBlock = allocateBlock(size, kAlign, true);
    if (!m_tempBlock) {
        Logger::Instance().log(Logger::LevelSevere,
                               "No Memory Available: Unable to allocate temp Image: %dx%dx%dCx%dB",
                               int(width), int(height), int(channels), int(bytes));
        m_tempBuffer = nullptr;
        return;
    }
    m_tempBuffer = alignUp(m_tempBlock);
}

void ZarnImage::trimMemUse()
{
    // The pixel block is kept; just the work buffers go.
    releaseTempBlock();
    releaseDecodeBlock();
}

void ZarnImage::clearImageBuffer(bool release)
{
    // Without release the memory stays for reuse and is merely marked as holding no valid frame.
    m_imageDataReady = false;
    if (!release)
        return;
    // Named segments and host buffers used in place are not this image's to free. A host image
    // with shared memory was copied, so that copy can be released.
    const bool borrowed = m_namedSharedMemory || (m_hostImage && !m_useSharedMemory);
    if (!borrowed)
        releasePixelBlock();
    releaseTempBlock();
}

void ZarnImage::resizeBuffer(int width, int height)
{
    if (width == m_initialWidth && height == m_initialHeight)
        return;
    // Only the allocation size changes, not the image or decode size. The new block is made by the
    // next getImageBuffer call, and the old contents are lost.
    clearImageBuffer(true);
    m_allocWidth = width;
    m_allocHeight = height;
}

void ZarnImage::ensureMinBufferSize(int width, int height)
{
    // Compares pixel counts, not sides: 1000 x 3000 fits an allocation of 2000 x 1500, as both
    // hold 3,000,000 pixels. The 64-bit products keep large sizes from overflowing.
    if (std::int64_t(width) * height <= std::int64_t(m_allocWidth) * m_allocHeight)
        return;
    if (width == m_initialWidth && height == m_initialHeight)
        return;
    clearImageBuffer(true);
    m_allocWidth = width;
    m_allocHeight = height;
}

void ZarnImage::growAllocation(int width, int height)
{
    ensureMinBufferSize(width, height);
    // The pixel count can be sufficient while the bytes are not, for example when a fit was
    // enabled or a wider post-fit type chosen after the block was made.
    if (m_blockFromPool && m_blockSize < allocationSize())
        clearImageBuffer(true);
}

void ZarnImage::resizeImage(int width, int height)
{
    // Must come before the sizes are stored: ensureMinBufferSize returns early when the request
    // equals the initial size, so updating that first would stop the buffer from growing.
    ensureMinBufferSize(width, height);
    m_imageWidth = m_decodeWidth = m_initialWidth = width;
    m_imageHeight = m_decodeHeight = m_initialHeight = height;
    m_pictureLeft = m_pictureTop = 0;
    m_pictureRight = width;
    m_pictureBottom = height;
}

void ZarnImage::resetImageParameters()
{
    m_imageWidth = m_decodeWidth = m_initialWidth;
    m_imageHeight = m_decodeHeight = m_initialHeight;
    m_pictureLeft = m_pictureTop = 0;
    m_pictureRight = m_initialWidth;
    m_pictureBottom = m_initialHeight;
    // Brings the channel layout back in line with the decode type. A post-fit type that was set
    // apart is left alone.
    setPixelType(m_decodePixelType);
    clearPostFitBlits();
}

bool ZarnImage::setPixelType(PixelType type)
{
    // Tested before m_decodePixelType is overwritten, since the post-fit type follows only while
    // the two are equal. With RGB16I decoding and a BGRA8 post-fit type, a change to RGB10 leaves
    // BGRA8 in place.
    if (m_postFitPixelType == m_decodePixelType)
        m_postFitPixelType = type;
    m_pixelType = type;
    m_decodePixelType = type;
    m_numChannels = getNumChannels(type);
    m_bytesPerChannel = getBytesPerChannel(type);
    m_interleaved = isInterleaved(type);
    // Tells whether the new type is interleaved, not whether the call worked: RGB16P is set and
    // still returns false.
    return m_interleaved;
}

bool ZarnImage::convertToPixelType(PixelType target)
{
    if (target == m_pixelType)
        return true;
    // Interleaved to planar 16-bit RGB is the one conversion done here; other pairs are refused
    // with the pixels untouched.
    if (m_pixelType != RGB16I || target != RGB16P)
        return false;
    unsigned short* pixels = getImageBuffer();
    prepareTempImageBuffer();
    if (!pixels || !m_tempBuffer)
        return false;
    const std::uint64_t bytes = std::uint64_t(m_allocWidth) * m_allocHeight * 6;
    // The planes are written over the interleaved pixels, so the source has to be read from a
    // copy. Six bytes per pixel are three channels of two bytes.
    std::memcpy(m_tempBuffer, pixels, bytes);
    const auto* source = reinterpret_cast<unsigned short const*>(m_tempBuffer);
    const std::uint64_t count = std::uint64_t(std::max(m_imageWidth, 0)) * std::max(m_imageHeight, 0);
    // The planes follow each other without gaps. A 4 x 2 image has a count of 8, so green starts
    // at sample 8 and blue at sample 16.
    unsigned short* r = pixels;
    unsigned short* g = pixels + count;
    unsigned short* b = pixels + 2 * count;
    std::uint64_t i = 0;
    // Handles two pixels per pass and leaves an odd last one to the block below. With a count of 5
    // the passes start at 0 and 2, and pixel 4 remains; a count of 0 skips both.
    for (; i + 1 < count; i += 2) {
        r[i] = source[i * 3];
        g[i] = source[i * 3 + 1];
        b[i] = source[i * 3 + 2];
        r[i + 1] = source[i * 3 + 3];
        g[i + 1] = source[i * 3 + 4];
        b[i + 1] = source[i * 3 + 5];
    }
    if (i < count) {
        r[i] = source[i * 3];
        g[i] = source[i * 3 + 1];
        b[i] = source[i * 3 + 2];
    }
    // Keeps to the rule of setPixelType: the post-fit type moves along only if it matched the
    // decode type before the change.
    if (m_postFitPixelType == m_decodePixelType)
        m_postFitPixelType = RGB16P;
    m_pixelType = m_decodePixelType = RGB16P;
    m_numChannels = 3;
    m_bytesPerChannel = 2;
    m_interleaved = false;
    return true;
}

bool ZarnImage::SetupImageData(boost::shared_ptr<TOVA::Clip> clip, int frameNumber)
{
    // The clip is only tested for null; no pixels are read from it. A null clip leaves the frame
    // number as it was.
    if (!clip) {
        m_imageDataReady = false;
        return false;
    }
    m_frameNumber = frameNumber;
    m_imageDataReady = true;
    return true;
}

bool ZarnImage::makeBlack()
{
    unsigned long size = 0;
    // Comes first so that the tests below see the buffers as this call leaves them; the size it
    // reports is not used.
    getDecodeBuffer(size);
    if (m_ownsDecodeBuffer && m_decodeBuffer)
        std::memset(m_decodeBuffer, 0, m_decodeBlockSize);
    if (m_block && m_blockSize) {
        // Named segments are zeroed only from the pixels on: the front belongs to the segment's owner.
        unsigned char* from = m_namedSharedMemory ? m_data : static_cast<unsigned char*>(m_block);
        std::memset(from, 0, m_blockSize - (from - static_cast<unsigned char*>(m_block)));
    } else if (m_hostImage && m_hostImage->buffer) {
        // A host image used in place has no m_block, so its own buffer is cleared, which everyone
        // sharing that host image will see.
        std::memset(m_hostImage->buffer.get(), 0, m_hostImage->bufferSize);
    }
    return true;
}
