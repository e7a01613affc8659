#pragma once

#include "decode/PerformanceTimer.h"
#include "decode/ZarnImage.h"
#include "frames/FrameKey.h"

#include <QColor>
#include <QImage>
#include <QReadWriteLock>
#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class ClipLookSettings;

namespace ZarnImageProcessing {
class HostImageParameter;
class HostMetadataParameter;
class MetalMemImageParameter;
class Parameter;
} // namespace ZarnImageProcessing

namespace TOVA {

class IImageCache;

// Which attached graph output a caller means: 0 the host image (histogram, levels), 1 the frame metadata.
struct HostBufferType
{
    std::uint32_t kind = 0;
};

// The image of one decoded clip frame: a ZarnImage with an asynchronous decode state that one thread
// begins and any thread ends, an abort request, the frame's identity, the host buffers graph outputs
// attach, and a Metal image that is read back to host memory once, on the first pixel read.
class TovaZarnImage : public ZarnImage
{
public:
    boost::signals2::signal<void()> m_abortSignal;

    TovaZarnImage(std::uint64_t width, std::uint64_t height, PixelType pixelType);
    TovaZarnImage(QSize const& size, PixelType pixelType, boost::shared_ptr<IImageCache> const& imageCache);
    TovaZarnImage(std::uint64_t width, std::uint64_t height, PixelType pixelType,
                  std::string const& segmentName, unsigned long offset);
    TovaZarnImage(boost::shared_ptr<ZarnImageProcessing::HostImageParameter> const& hostImage,
                  FrameKey const& frameKey, FrameKey const& lookKey,
                  boost::shared_ptr<ClipLookSettings> const& lookSettings, int frameNumber,
                  bool sharedMemory);
    TovaZarnImage(std::uint64_t width, std::uint64_t height, PixelType pixelType, FrameKey const& frameKey,
                  FrameKey const& lookKey, boost::shared_ptr<ClipLookSettings> const& lookSettings,
                  int frameNumber, bool sharedMemory, boost::shared_ptr<IImageCache> const& imageCache);
    ~TovaZarnImage() override;

    static boost::shared_ptr<TovaZarnImage> createBlackImage(std::uint64_t width, std::uint64_t height,
                                                             PixelType pixelType);

    bool beginAsync();
    void endAsync(bool success, QString const& message);
    // Negative: no limit. True when no decode runs or the running one ended in time.
    bool waitForAsync(int milliseconds);
    void abortDecode();
    bool makeBlack() override;
    bool makeBlackAndPreserveError();
    bool isDecoding() const { return m_decoding; }
    bool isDecodeOk() const { return m_decodeOk; }
    bool isAbortRequested() const { return m_abortRequested; }
    // The picture's bytes (getImageBufferSize) as the decode began, and once it ended well as it ended:
    // any thread may read it while the decode writes the sizes, which getImageBufferSize may not.
    std::uint64_t heldPictureBytes() const { return m_heldPictureBytes.load(); }
    QString getErrorText() const;

    unsigned short* getDecodeBuffer(unsigned long& size) override;
    // Opaque black for a missing buffer, an unread pixel type or an offset without a whole pixel behind it.
    QColor getRGB(int byteOffset);
    QImage toQImage();
    std::uint64_t getImageByteSize();
    virtual void* temp_bits();

    void setParam(HostBufferType type, boost::shared_ptr<ZarnImageProcessing::Parameter> const& parameter);
    boost::shared_ptr<ZarnImageProcessing::Parameter> getParam(HostBufferType type) const;
    void setMetalImage(boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> const& image);
    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> getMetalImage() const
    {
        return m_metalImage;
    }
    // The viewer's Metal view of the host pixels: made once by the drawing thread, which alone uses it;
    // the host pixels stay the image's own (no read-back, no copy).
    void setViewerMetalImage(boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> const& image)
    {
        m_viewerMetalImage = image;
    }
    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> getViewerMetalImage() const
    {
        return m_viewerMetalImage;
    }

    FrameKey const& getFrameKey() const { return m_frameKey; }
    FrameKey const& getLookKey() const { return m_lookKey; }
    boost::shared_ptr<ClipLookSettings> getLookSettings() const { return m_lookSettings; }
    boost::shared_ptr<IImageCache> getImageCache() const { return m_imageCache.lock(); }

private:
    void init();
    void beginLocked();
    void readBackMetalImage();

    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> m_metalImage;
    boost::shared_ptr<ZarnImageProcessing::MetalMemImageParameter> m_viewerMetalImage;
    QReadWriteLock m_asyncLock;
    bool m_asyncLockHeld = false;
    std::atomic<bool> m_decoding{false};
    std::atomic<bool> m_decodeOk{false};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<std::uint64_t> m_heldPictureBytes{0};
    QString m_errorText;
    // Guards the error text, which the ending thread writes while holders read it.
    mutable std::mutex m_errorTextMutex;
    std::uint64_t m_imageByteSize = 0;
    boost::weak_ptr<IImageCache> m_imageCache;
    FrameKey m_frameKey;
    FrameKey m_lookKey;
    boost::shared_ptr<ClipLookSettings> m_lookSettings;
    std::unique_ptr<ZarnPerformanceMonitoring::Timer> m_decodeTimer;
    boost::shared_ptr<ZarnImageProcessing::HostImageParameter> m_hostImageParam;
    boost::shared_ptr<ZarnImageProcessing::HostMetadataParameter> m_hostMetadataParam;
    // Whether host pixels are attached to the base (given at construction or read back from the GPU).
    bool m_hostPixelsAttached = false;
    // Serialises the read-back: two readers of a GPU-resident image must not both copy it.
    std::mutex m_readBackMutex;
};

} // namespace TOVA
