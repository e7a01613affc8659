#pragma once

#include "imaging/core/PixelType.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <mutex>
#include <string>

class ClipFramingSettings;
class ZarnImageBlitRegionGenerator;

namespace TOVA {
class Clip;
} // namespace TOVA

namespace ZarnImageProcessing {
class CpuMemoryPool;
class HostImageParameter;
} // namespace ZarnImageProcessing

namespace shamem {
class SharedMemory;
} // namespace shamem

// The buffer a frame travels in between decoding, processing, viewing and export: one block of pixel
// memory (owned or borrowed) with header space in front of the pixels, the pixel type, the sizes of
// decoding and fitting, the fit state and the overlays drawn after the fit.
class ZarnImage
{
public:
    enum PixelType : std::int32_t
    {
        RGB16I = 0,
        RGB16P = 1,
        BGRA8 = 2,
        RGB10 = 3,
        R210 = 4,
        ARGB16 = 5,
        ARGB16Swapped = 6,
        RGBHalf = 7,
        RGBHalfACES = 8,
        BGR8 = 9,
        V210 = 10,
        YUV422I = 11,
        YUV420P = 12,
        ProResFrame = 13,
        DNxFrame = 14,
        BGR8Alt = 15,
        // A code beyond every table: no channels, no bytes.
        RGBV = 16
    };

    enum FitType : std::int32_t
    {
        FitWidth = 0,
        FitHeight = 1,
        StretchWH = 2,
        FitWidth2x = 3,
        FitWidth146x = 4,
        FitWidth109x = 5,
        FitWidth09x = 6,
        FitHeight09x = 7,
        FitWidth05x = 8,
        FitHeight05x = 9,
        FitWidth13x = 10,
        FitHeight13x = 11,
        FitWidth125x = 12,
        FitWidth16x = 13,
        FitWidth18x = 14,
        FitWidth15x = 15
    };

    // An overlay region: 16-bit ARGB pixels (alpha first) in a private copy.
    struct BlitRegion
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t pixelType = ARGB16;
        unsigned short* pixels = nullptr;
    };

    struct FlipTask
    {
        void flipX() {}
    };

    static constexpr std::uint32_t DefaultHeaderSpace = 4096;

    ZarnImage(int width, int height, PixelType pixelType);
    ZarnImage(int width, int height, PixelType pixelType, int frameNumber, bool useSharedMemory);
    // Pixels live in an existing segment, starting `offset` 32-bit words after its start.
    ZarnImage(int width, int height, PixelType pixelType, std::string const& segmentName,
              unsigned long offset);
    ZarnImage(boost::shared_ptr<ZarnImageProcessing::HostImageParameter> hostImage, int frameNumber,
              bool useSharedMemory);
    virtual ~ZarnImage();
    ZarnImage(const ZarnImage&) = delete;
    ZarnImage& operator=(const ZarnImage&) = delete;

    // Buffers
    unsigned short* getImageBuffer();
    void* getImageBufferWithHeaderSpace();
    std::uint32_t getHeaderSpaceSize() const { return m_headerSpace; }
    std::uint64_t getImageBufferSize() const;
    std::uint64_t getImageBufferOffset() const;
    QString getSharedMemoryName() const;
    bool loadFromSharedMemory(std::string const& segmentName, unsigned long offset);
    bool setHostImage(boost::shared_ptr<ZarnImageProcessing::HostImageParameter> hostImage);
    virtual unsigned short* getDecodeBuffer(unsigned long& size);
    virtual bool makeBlack();
    void prepareTempImageBuffer();
    // The temporary work buffer made by prepareTempImageBuffer, or null.
    unsigned char* getTempImageBuffer() const { return m_tempBuffer; }
    void trimMemUse();
    void clearImageBuffer(bool release);
    void resizeBuffer(int width, int height);
    void ensureMinBufferSize(int width, int height);
    void resizeImage(int width, int height);
    void resetImageParameters();
    bool convertToPixelType(PixelType target);
    bool SetupImageData(boost::shared_ptr<TOVA::Clip> clip, int frameNumber);
    // The bytes this image has allocated so far (image, decode, temporary and overlay blocks).
    std::uint64_t bytesAllocated() const { return m_bytesAllocated; }
    // The size in bytes of the pixel allocation, 0 while none is made.
    std::uint64_t blockSize() const { return m_blockSize; }

    // Pixel type and settings
    bool setPixelType(PixelType type);
    void setPostFitPixelType(PixelType type) { m_postFitPixelType = type; }
    PixelType getPixelType() const { return m_pixelType; }
    PixelType getPostFitPixelType() const { return m_postFitPixelType; }
    PixelType getDecodePixelType() const { return m_decodePixelType; }
    void setSoftwareZoomFilterType(int filter) { m_softwareZoomFilter = filter; }
    void enablePPPScalar(bool on) { m_pppScalar = on; }
    void setSMPTERestricted(bool on) { m_smpteRestricted = on; }
    bool isSMPTERestricted() const { return m_smpteRestricted; }
    int getDecodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width) { m_decodeWidth = width; }
    int getDecodeHeight() const { return m_decodeHeight; }
    int getImageWidth() const { return m_imageWidth; }
    int getImageHeight() const { return m_imageHeight; }
    int getNumChannels() const { return static_cast<int>(m_numChannels); }
    int getBytesPerChannel() const { return static_cast<int>(m_bytesPerChannel); }
    bool isImageDataReady() const { return m_imageDataReady; }
    int getFrameNumber() const { return m_frameNumber; }
    void setRowPad(bool enabled, std::uint64_t pad)
    {
        m_rowPadEnabled = enabled;
        m_rowPad = pad;
    }

    // Fit state (read by callers and tests)
    bool isFitEnabled() const { return m_fitEnabled; }
    bool isSoftwareFit() const { return m_softwareFit; }
    void setSoftwareFit(bool on) { m_softwareFit = m_softwareFit || on; }
    FitType getFitType() const { return m_fitType; }
    // The size the fit produces; 0 until a fit is set up.
    int getFitWidth() const { return m_fitDestWidth; }
    int getFitHeight() const { return m_fitDestHeight; }
    int getCropWidth() const { return m_cropWidth; }
    int getCropHeight() const { return m_cropHeight; }
    int getCropOriginX() const { return m_cropOriginX; }
    int getCropOriginY() const { return m_cropOriginY; }
    int getScaledDecodeWidth() const { return m_scaledDecodeWidth; }
    int getScaledDecodeHeight() const { return m_scaledDecodeHeight; }
    int getPictureLeft() const { return m_pictureLeft; }
    int getPictureTop() const { return m_pictureTop; }
    int getPictureRight() const { return m_pictureRight; }
    int getPictureBottom() const { return m_pictureBottom; }

    // Static tables
    static std::uint64_t getNumChannels(PixelType type);
    static std::uint64_t getBytesPerChannel(PixelType type);
    static bool isInterleaved(PixelType type);
    static int getPixelDepth(PixelType type);
    static bool isHalfFloat(PixelType type);
    static bool isHalfFloat(ZarnImageProcessing::PixelType type);
    static bool isSoftwareScalarSupportedPixelType(PixelType type);
    static bool is16BitSwapped(PixelType type) { return type == ARGB16Swapped; }
    static QString FitTypeToString(FitType type);
    static FitType StringToFitType(QString const& name);
    static PixelType toZarnImagePixelType(ZarnImageProcessing::PixelType type);

    // Fit (enableFit before decoding, finishFit after)
    bool enableFit(bool decodeAtSource, int sourceWidth, int sourceHeight, int destWidth, int destHeight,
                   unsigned long requestedWidth, unsigned long requestedHeight,
                   boost::shared_ptr<ClipFramingSettings> const& framing);
    bool finishFit();
    static bool CalculateFit(QSize& fitSize, QSize& offset, QSize source, QSize destination, FitType type);
    bool calculateCrop(int sourceWidth, int sourceHeight, int destWidth, int destHeight, bool centred,
                       int& cropSourceWidth, int& cropSourceHeight, int& cropOriginX, int& cropOriginY,
                       int& cropWidth, int& cropHeight, unsigned long& decodeWidth,
                       unsigned long& decodeHeight);
    // Flips the pixels of `image` (this image when null).
    void flipImage(bool horizontal, bool vertical, ZarnImage* image);
    void releaseDecodeBuffer(FitType) {}

    // Overlays drawn after the fit
    void addPostFitBlit(QPoint position, QSize size, PixelType type, unsigned short const* pixels);
    void addPostFitBlitRegionGenerator(ZarnImageBlitRegionGenerator* generator);
    void generatePostFitRegions(unsigned long frameNumber);
    void doPostFitBlits();
    void applyBlitRegion(BlitRegion* region);
    void blitRow_ARGB16InterleavedSource(unsigned short* destination, unsigned short* overlay, PixelType type,
                                         unsigned long count);
    void clearPostFitBlits();
    int postFitBlitCount() const { return m_postFitBlits.size(); }
    int postFitGeneratorCount() const { return m_blitGenerators.size(); }

    // The owner sets it before the first buffer request; it must outlive the image.
    ZarnImageProcessing::CpuMemoryPool* m_memoryPool = nullptr;

private:
    void initFields(int width, int height, PixelType type, int frameNumber);
    std::uint64_t allocationSize() const;
    void* allocateBlock(std::uint64_t size, std::uint64_t alignment, bool countIt);
    void releaseBlock(void* block);
    void releasePixelBlock();
    void releaseTempBlock();
    void releaseDecodeBlock();
    void alignHeaderBase();
    // ensureMinBufferSize, then drops a pool or heap block that no longer holds what the fit will write.
    void growAllocation(int width, int height);
    unsigned short* separateDecodeBuffer(unsigned long size);
    // Whether the pixel memory holds `bytes` from the pixel data on.
    bool holds(std::uint64_t bytes) const;
    bool softwareFit();
    bool hardwareFit();
    bool rotateBuffer(void* pixels, int& width, int& height);
    std::uint64_t bytesPerPixel() const { return m_numChannels * m_bytesPerChannel; }

    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> m_hostImage;
    QList<ZarnImageBlitRegionGenerator*> m_blitGenerators;
    QList<BlitRegion*> m_postFitBlits;
    PixelType m_decodePixelType = RGB16I;
    bool m_imageDataReady = false;
    bool m_softwareFit = false;
    bool m_ownsDecodeBuffer = false;
    PixelType m_postFitPixelType = RGB16I;
    void* m_block = nullptr;
    std::uint64_t m_blockSize = 0;
    std::uint64_t m_bytesAllocated = 0;
    unsigned char* m_headerBase = nullptr;
    unsigned char* m_data = nullptr;
    void* m_decodeBlock = nullptr;
    std::uint64_t m_decodeBlockSize = 0;
    unsigned char* m_decodeBuffer = nullptr;
    void* m_tempBlock = nullptr;
    unsigned char* m_tempBuffer = nullptr;
    std::uint32_t m_headerSpace = DefaultHeaderSpace;
    bool m_useSharedMemory = false;
    bool m_namedSharedMemory = false;
    bool m_removeSharedMemory = false;
    bool m_sharedMemoryFailed = false;
    shamem::SharedMemory* m_sharedMemory = nullptr;
    std::int32_t m_allocWidth = 0;
    std::int32_t m_allocHeight = 0;
    bool m_rowPadEnabled = false;
    std::uint64_t m_rowPad = 0;
    bool m_fitStarted = false;
    std::int32_t m_initialWidth = 0;
    std::int32_t m_initialHeight = 0;
    std::int32_t m_scaledDecodeWidth = 0;
    std::int32_t m_scaledDecodeHeight = 0;
    std::uint64_t m_numChannels = 0;
    std::uint64_t m_bytesPerChannel = 0;
    bool m_interleaved = false;
    PixelType m_pixelType = RGB16I;
    std::int32_t m_imageWidth = 0;
    std::int32_t m_imageHeight = 0;
    bool m_fitEnabled = false;
    std::int32_t m_fitDestWidth = 0;
    std::int32_t m_fitDestHeight = 0;
    std::int32_t m_decodeWidth = 0;
    std::int32_t m_decodeHeight = 0;
    std::int32_t m_cropWidth = 0;
    std::int32_t m_cropHeight = 0;
    bool m_cropIsCentred = true;
    std::int32_t m_cropOriginX = 0;
    std::int32_t m_cropOriginY = 0;
    std::int32_t m_sourceWidth = 0;
    std::int32_t m_sourceHeight = 0;
    std::int32_t m_hostSize[2] = {0, 0};
    PixelType m_constructionPixelType = RGB16I;
    std::int32_t m_softwareZoomFilter = 6;
    bool m_pppScalar = true;
    bool m_smpteRestricted = false;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    float m_rotation = 0.0f;
    std::int32_t m_frameNumber = 0;
    FitType m_fitType = StretchWH;
    std::int32_t m_pictureLeft = 0;
    std::int32_t m_pictureTop = 0;
    std::int32_t m_pictureRight = 0;
    std::int32_t m_pictureBottom = 0;
    // A pool or heap block owned by this image's pixel memory (false for the shared and borrowed kinds).
    bool m_blockFromPool = false;

    static std::mutex m_sharedMemory_mutex;
};

// In-place quarter and half turns by cycle following. True when width and height were swapped.
template <typename T> bool rotate(T* pixels, int& width, int& height, int channels, float degrees);
int indexMapClockwise90(int index, int rows, int columns);
int indexMapCounterClockwise90(int index, int rows, int columns);
int indexMapClockwise180(int index, int rows, int columns);
void copyRGB16InterleavedToARGB16Interleaved(unsigned short* destination, unsigned short* source,
                                             unsigned long count, bool swap);
