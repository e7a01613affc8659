#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/core/AsyncOperation.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace K7QSDK {
class Clip;
class Metadata;
} // namespace K7QSDK

namespace K7Q {

class Context;

// One frame to decode from a raw clip: clip, frame, track, mode, pixel type, settings and the output
// buffer; its progress is an AsyncOperation, and every final state is announced on `stateChanged`.
class ImageRequest
{
public:
    using StateSignal = boost::signals2::signal<void(boost::shared_ptr<ImageRequest>, AsyncOperation::State)>;
    using BufferAllocator = boost::function<boost::shared_ptr<void>(Context*, unsigned long, unsigned long)>;
    using Callback = bool (*)(void*, K7QSDK::Clip*, unsigned long, unsigned long, unsigned long);

    ImageRequest(Context* context, K7QSDK::VideoDecodeMode mode, K7QSDK::VideoPixelType pixelType,
                 K7QSDK::Clip* clip, std::uint64_t frame, std::uint64_t track, bool flag,
                 std::string keySuffix, void* userData, Callback callback);
    // Copies what describes the frame; the copy has its own signal and operation, no allocator, no
    // buffer and no key suffix.
    ImageRequest(ImageRequest& other);
    ImageRequest& operator=(const ImageRequest&) = delete;
    virtual ~ImageRequest();

    virtual bool imageProcessingSettings(K7QSDK::ImageProcessingSettings const* settings);
    virtual bool hdrProcessingSettings(K7QSDK::HdrProcessingSettings const* settings);
    virtual bool metadata(boost::shared_ptr<K7QSDK::Metadata> metadata);
    virtual K7QSDK::ImageProcessingSettings* getImageProcessingSettings();
    virtual K7QSDK::HdrProcessingSettings* getHdrProcessingSettings();
    virtual boost::shared_ptr<K7QSDK::Metadata> getMetadata() const;
    virtual bool scaleWithCrop(unsigned long, unsigned long, float, float) { return false; }
    virtual bool scale(unsigned long, unsigned long) { return false; }
    virtual bool crop(float, float, float, float) { return false; }
    virtual void setDecodeStatus(K7QSDK::DecodeStatus status);
    virtual K7QSDK::DecodeStatus getDecodeStatus();
    virtual std::string getDecodeStatusString();
    virtual boost::shared_ptr<void> getImageBuffer(unsigned long& size);
    virtual void copyImageBuffer(boost::shared_ptr<void> source, unsigned long size);
    virtual void setImageBuffer(boost::shared_ptr<void> buffer, unsigned long size);
    virtual void abort() {}
    virtual void getSize(unsigned long&, unsigned long&) {}
    virtual unsigned long calculateBytesPerRow();
    virtual unsigned long numChannels();
    virtual unsigned long bitsPerChannel();
    virtual unsigned long bytesPerPixel();
    virtual unsigned long maxBytesPerPixel();
    virtual bool isPlanar();
    virtual bool flag() const { return m_flag; }
    virtual bool useGpuDecoder() const { return m_gpuDecoder; }
    virtual K7QSDK::VideoPixelType pixelType() const { return m_pixelType; }
    virtual void onDecodeFinished(boost::shared_ptr<ImageRequest>) {}
    virtual void onDecodeAborted(boost::shared_ptr<ImageRequest>) {}
    virtual std::string generateKey();
    virtual unsigned long maxPendingRequests() const { return 16; }

    AsyncOperation::State getDecodeState() const;
    void decodeStarted(boost::shared_ptr<ImageRequest> self);
    void decodeFinished(boost::shared_ptr<ImageRequest> self);
    void decodeAborted(boost::shared_ptr<ImageRequest> self);

    std::string key();

    void setUseGpuDecoder(bool on) { m_gpuDecoder = on; }
    // Before the request is submitted: the library writes `type` instead, and the key follows it.
    void setPixelType(K7QSDK::VideoPixelType type)
    {
        m_pixelType = type;
        m_key.clear();
    }
    void setBufferAllocator(BufferAllocator allocator) { m_bufferAllocator = std::move(allocator); }
    BufferAllocator const& bufferAllocator() const { return m_bufferAllocator; }
    void setContext(Context* context) { m_context = context; }
    Context* context() const { return m_context; }

    K7QSDK::VideoDecodeMode decodeMode() const { return m_mode; }
    K7QSDK::Clip* clip() const { return m_clip; }
    // Keeps the clip alive as long as the request: a decoder may take it up after its asker let go.
    void keepClip(std::shared_ptr<void> keeper) { m_clipKeeper = std::move(keeper); }
    std::uint64_t frame() const { return m_frame; }
    std::uint64_t track() const { return m_track; }
    void* userData() const { return m_userData; }
    Callback callback() const { return m_callback; }

    static std::string decodeStatusText(int status);
    // Width and height of the clip after the mode's reduction.
    static void reducedSize(K7QSDK::Clip const* clip, K7QSDK::VideoDecodeMode mode, unsigned long& width,
                            unsigned long& height);

    StateSignal stateChanged;

protected:
    void finishWith(boost::shared_ptr<ImageRequest> const& self, AsyncOperation::State state);
    // The buffer the job writes into: the request's own, or a new one from the allocator.
    bool ensureBuffer(unsigned long size, unsigned long alignment);
    std::string clipIdentity() const;

    BufferAllocator m_bufferAllocator;
    AsyncOperation m_operation;
    K7QSDK::VideoDecodeMode m_mode;
    K7QSDK::VideoPixelType m_pixelType;
    K7QSDK::Clip* m_clip;
    std::shared_ptr<void> m_clipKeeper;
    std::uint64_t m_frame;
    std::uint64_t m_track;
    bool m_flag;
    bool m_gpuDecoder = false;
    void* m_userData;
    Callback m_callback;
    Context* m_context;
    bool m_hasImageProcessingSettings = false;
    K7QSDK::ImageProcessingSettings m_imageProcessingSettings;
    bool m_hasHdrProcessingSettings = false;
    K7QSDK::HdrProcessingSettings m_hdrProcessingSettings;
    bool m_hasMetadata = false;
    boost::shared_ptr<K7QSDK::Metadata> m_metadata;
    K7QSDK::DecodeStatus m_decodeStatus = K7QSDK::DecodeCancelled;
    std::string m_key;
    std::string m_keySuffix;
    unsigned long m_outputBufferSize = 0;
    boost::shared_ptr<void> m_outputBuffer;
};

// A full CPU decode of a frame through the SDK's synchronous video decode.
class ImageRequest_Software : public ImageRequest
{
public:
    using ImageRequest::ImageRequest;

    void getSize(unsigned long& width, unsigned long& height) override;
    bool toDecodeJob(K7QSDK::VideoDecodeJob& job);
};

// A decompress into the raw hand-off that the GPU debayer consumes, through the SDK's asynchronous
// (or GPU) decoder.
class ImageRequest_AsyncSoftware : public ImageRequest
{
public:
    ImageRequest_AsyncSoftware(Context* context, K7QSDK::VideoDecodeMode mode,
                               K7QSDK::VideoPixelType pixelType, K7QSDK::Clip* clip, std::uint64_t frame,
                               std::uint64_t track, std::string keySuffix);

    void getSize(unsigned long& width, unsigned long& height) override;
    // Asks the job in flight to stop and waits until a decoder has handed it back.
    void abort() override;
    void onDecodeFinished(boost::shared_ptr<ImageRequest> self) override;
    void onDecodeAborted(boost::shared_ptr<ImageRequest> self) override;
    bool toDecodeJob(K7QSDK::AsyncDecompressJob& job);
    bool hasJobInFlight();
    // The library is done with the job: an abort has nothing left to stop.
    void jobEnded();

private:
    boost::mutex m_mutex;
    boost::condition_variable m_condition;
    K7QSDK::AsyncDecompressJob* m_jobInFlight = nullptr;
};

} // namespace K7Q
