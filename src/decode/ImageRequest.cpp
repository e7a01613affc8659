/*
 * Describes one frame to decode and turns it into a job for the decoder library. In the
 * subclasses, toDecodeJob fills a job with pointers to data the request holds, so the request has
 * to outlive the job. decodeStarted, decodeFinished and decodeAborted then drive the
 * AsyncOperation, and the last two run the subclass's hook before they announce the state. The
 * asynchronous subclass also remembers the job in flight, under its own mutex, so that abort can
 * flag it and wait for jobEnded. The key is built from the frame, clip, formats and settings on
 * first use and then kept.
 */
#include "decode/ImageRequest.h"

#include "core/Logger.h"
#include "decode/sdk/AsyncDecoder.h"
#include "decode/sdk/Clip.h"

#include <cstring>
#include <iomanip>
#include <sstream>

namespace K7Q {

namespace {

using K7QSDK::FourCC;

// The figures behind every size calculation here; bits counts one channel, not the whole pixel, so
// 3 channels of 16 bits make 6 bytes.
struct PixelProperties
{
    unsigned long channels;
    unsigned long bits;
    bool planar;
};

PixelProperties propertiesOf(K7QSDK::VideoPixelType type)
{
    switch (type) {
    case K7QSDK::PixelRB6I:
    case K7QSDK::PixelRBHA:
    case K7QSDK::PixelRBHF:
        return {3, 16, false};
    case K7QSDK::PixelRB6P:
        return {3, 16, true};
    case K7QSDK::PixelBRA8:
        return {4, 8, false};
    case K7QSDK::PixelBGR8:
        return {3, 8, false};
    case K7QSDK::PixelDP0B:
        return {3, 10, false};
    case K7QSDK::PixelBR12:
        return {3, 12, false};
    default:
        // Zero channels and bits make every size of an unlisted type 0, and
        // ImageRequest_Software::toDecodeJob then refuses to allocate a buffer for it.
        return {0, 0, true};
    }
}

// The result is a shift count and not a divisor: 3 means an eighth of the width and of the height.
// A mode not listed keeps the full size.
int reductionOf(K7QSDK::VideoDecodeMode mode)
{
    switch (mode) {
    case K7QSDK::ModeDHRG:
    case K7QSDK::ModeDHRP:
        return 1;
    case K7QSDK::ModeDQRG:
        return 2;
    case K7QSDK::ModeDERG:
        return 3;
    case K7QSDK::ModeDSRG:
        return 4;
    default:
        return 0;
    }
}

// Each byte as a sign-extended integer in hexadecimal, no separator.
void appendBytes(std::ostringstream& out, void const* record, std::size_t size)
{
    // Going through signed char makes bytes from 0x80 up negative as int, so 0x0a is written as a
    // but 0xff as ffffffff. Another type here would change the keys.
    auto const* bytes = static_cast<signed char const*>(record);
    for (std::size_t i = 0; i < size; ++i)
        out << std::hex << static_cast<int>(bytes[i]);
}

} // namespace

ImageRequest::ImageRequest(Context* context, K7QSDK::VideoDecodeMode mode, K7QSDK::VideoPixelType pixelType,
                           K7QSDK::Clip* clip, std::uint64_t frame, std::uint64_t track, bool flag,
                           std::string keySuffix, void* userData, Callback callback)
    : m_mode(mode), m_pixelType(pixelType), m_clip(clip), m_frame(frame), m_track(track), m_flag(flag),
      m_userData(userData), m_callback(callback), m_context(context), m_keySuffix(std::move(keySuffix))
{
}

// The clip pointer is copied together with its keeper, so the copy shares in keeping the clip
// alive. A key that was already generated is carried over too.
ImageRequest::ImageRequest(ImageRequest& other)
    : m_mode(other.m_mode), m_pixelType(other.m_pixelType), m_clip(other.m_clip),
      m_clipKeeper(other.m_clipKeeper), m_frame(other.m_frame),
      m_track(other.m_track), m_flag(other.m_flag), m_userData(other.m_userData),
      m_callback(other.m_callback), m_context(other.m_context),
      m_hasImageProcessingSettings(other.m_hasImageProcessingSettings),
      m_imageProcessingSettings(other.m_imageProcessingSettings),
      m_hasHdrProcessingSettings(other.m_hasHdrProcessingSettings),
      m_hdrProcessingSettings(other.m_hdrProcessingSettings), m_hasMetadata(other.m_hasMetadata),
      m_metadata(other.m_metadata), m_decodeStatus(other.m_decodeStatus), m_key(other.m_key)
{
}

ImageRequest::~ImageRequest() = default;

bool ImageRequest::imageProcessingSettings(K7QSDK::ImageProcessingSettings const* settings)
{
    // The settings are copied, so the caller's object may go away afterwards. Null only clears the
    // flag; the old values stay in the member, but the getter, the key and the decode job ignore
    // them.
    m_hasImageProcessingSettings = settings != nullptr;
    if (settings)
        m_imageProcessingSettings = *settings;
    return true;
}

bool ImageRequest::hdrProcessingSettings(K7QSDK::HdrProcessingSettings const* settings)
{
    m_hasHdrProcessingSettings = settings != nullptr;
    if (settings)
        m_hdrProcessingSettings = *settings;
    return true;
}

bool ImageRequest::metadata(boost::shared_ptr<K7QSDK::Metadata> metadata)
{
    // The flag has to be taken before the next line, which moves from the parameter and leaves it
    // empty.
    m_hasMetadata = metadata != nullptr;
    m_metadata = m_hasMetadata ? std::move(metadata) : boost::shared_ptr<K7QSDK::Metadata>();
    return true;
}

K7QSDK::ImageProcessingSettings* ImageRequest::getImageProcessingSettings()
{
    return m_hasImageProcessingSettings ? &m_imageProcessingSettings : nullptr;
}

K7QSDK::HdrProcessingSettings* ImageRequest::getHdrProcessingSettings()
{
    return m_hasHdrProcessingSettings ? &m_hdrProcessingSettings : nullptr;
}

boost::shared_ptr<K7QSDK::Metadata> ImageRequest::getMetadata() const
{
    return m_hasMetadata ? m_metadata : boost::shared_ptr<K7QSDK::Metadata>();
}

void ImageRequest::setDecodeStatus(K7QSDK::DecodeStatus status)
{
    m_decodeStatus = status;
}

K7QSDK::DecodeStatus ImageRequest::getDecodeStatus()
{
    return m_decodeStatus;
}

std::string ImageRequest::decodeStatusText(int status)
{
    static char const* const texts[] = {"OK",
                                        "Invalid Buffer",
                                        "Invalid BytesPerRow",
                                        "Out of Range",
                                        "Invalid Parameter",
                                        "Dropped Frame",
                                        "Failed",
                                        "Out of Memory",
                                        "Unknown Error",
                                        "Clip Not Open",
                                        "Cannot read from file. I/O Error",
                                        "Invalid PixelType",
                                        "Not An Duospan Clip",
                                        "Cancelled",
                                        "Unsupported Clip Format"};
    // The parameter is a plain int, so the bounds check protects the array access; 14 is the last
    // index of the table and has to change with it.
    if (status < 0 || status > 14)
        return "other";
    return texts[status];
}

std::string ImageRequest::getDecodeStatusString()
{
    return decodeStatusText(m_decodeStatus);
}

boost::shared_ptr<void> ImageRequest::getImageBuffer(unsigned long& size)
{
    size = m_outputBufferSize;
    return m_outputBuffer;
}

void ImageRequest::setImageBuffer(boost::shared_ptr<void> buffer, unsigned long size)
{
    m_outputBuffer = std::move(buffer);
    m_outputBufferSize = size;
}

// Calls the allocator without testing it, and an empty boost::function throws when called, so
// callers check m_bufferAllocator first. If the allocation fails, the previous buffer and its size
// are left as they were.
bool ImageRequest::ensureBuffer(unsigned long size, unsigned long alignment)
{
    // A larger buffer is reused and keeps its recorded size: one of 4096 bytes serves a request
    // for 4000 and still reports 4096. The alignment matters only for a new allocation.
    if (m_outputBuffer && m_outputBufferSize >= size)
        return true;
    boost::shared_ptr<void> buffer = m_bufferAllocator(m_context, size, alignment);
    if (!buffer)
        return false;
    m_outputBuffer = buffer;
    m_outputBufferSize = size;
    return true;
}

void ImageRequest::copyImageBuffer(boost::shared_ptr<void> source, unsigned long size)
{
    Logger& logger = Logger::Instance();
    if (!m_bufferAllocator) {
        logger.log(Logger::LevelError,
                   "ImageRequest::copyImageBuffer - Allocate Buffer must be setup before being called.");
        return;
    }
    if (!ensureBuffer(size, 4096)) {
        logger.log(Logger::LevelError,
                   "ImageRequest::copyImageBuffer - no buffer of %lu bytes could be allocated.", size);
        return;
    }
    // With a null source or a size of 0 nothing is copied, and memcpy never sees a null source.
    if (source && size)
        std::memcpy(m_outputBuffer.get(), source.get(), size);
}

unsigned long ImageRequest::numChannels()
{
    return propertiesOf(m_pixelType).channels;
}

unsigned long ImageRequest::bitsPerChannel()
{
    return propertiesOf(m_pixelType).bits;
}

bool ImageRequest::isPlanar()
{
    return propertiesOf(m_pixelType).planar;
}

unsigned long ImageRequest::bytesPerPixel()
{
    // Three channels of 10 bits share one 32-bit word; the general formula would round 30 / 8 down
    // to 3.
    if (m_pixelType == K7QSDK::PixelDP0B)
        return 4;
    return numChannels() * bitsPerChannel() / 8;
}

unsigned long ImageRequest::maxBytesPerPixel()
{
    // Rounds up where bytesPerPixel rounds down: for the 36 bits of PixelBR12 this gives (36 + 7)
    // / 8 = 5, the other 4.
    return (numChannels() * bitsPerChannel() + 7) / 8;
}

unsigned long ImageRequest::calculateBytesPerRow()
{
    unsigned long width = 0, height = 0;
    getSize(width, height);
    // A pixel of 36 bits is no whole number of bytes, so the row is computed in bits before
    // dividing: 1920 pixels give 1920 * 36 / 8 = 8640 bytes, where bytesPerPixel would lead to
    // 7680.
    if (m_pixelType == K7QSDK::PixelBR12)
        return width * numChannels() * bitsPerChannel() / 8;
    // For a planar type this is the row of a single plane: 1920 pixels of 16 bits take 3840 bytes,
    // a third of the interleaved row.
    if (isPlanar())
        return width * bitsPerChannel() / 8;
    return width * bytesPerPixel();
}

void ImageRequest::reducedSize(K7QSDK::Clip const* clip, K7QSDK::VideoDecodeMode mode, unsigned long& width,
                               unsigned long& height)
{
    if (!clip) {
        width = height = 0;
        return;
    }
    // Both sides are shifted and any remainder is dropped: 8192 by 4320 becomes 2048 by 1080 with
    // ModeDQRG, and a height of 1080 becomes 67 with ModeDSRG.
    const int reduction = reductionOf(mode);
    width = clip->Width() >> reduction;
    height = clip->Height() >> reduction;
}

std::string ImageRequest::clipIdentity() const
{
    // A clip object's address is reused once it is freed, and copies of a clip (and generated clips)
    // share its id: the clip is its id and the path of its first file.
    if (!m_clip)
        return "none";
    std::ostringstream out;
    unsigned char uuid[16] = {};
    if (m_clip->Uuid(uuid)) {
        // The width applies to one output only and is set again for each byte; without the
        // padding, 0x0a would be written as a single digit.
        for (unsigned char byte : uuid)
            out << std::hex << std::setw(2) << std::setfill('0') << int(byte);
    }
    std::string path;
    // The stream is still in hexadecimal from the id, so it is set back to decimal for the path
    // length. A path /a/b is written as |4:/a/b; a clip that yields no path is told apart by its
    // address instead.
    if (m_clip->FileList(0, path) && !path.empty())
        out << std::dec << "|" << path.size() << ":" << path;
    else
        out << "|" << static_cast<void const*>(m_clip);
    return out.str();
}

std::string ImageRequest::generateKey()
{
    std::ostringstream out;
    // Frame 42 of track 0 without a clip starts the key with 42t0cnone.
    out << std::dec << m_frame << "t" << m_track << "c" << clipIdentity();
    out << "m" << std::hex << static_cast<std::uint32_t>(m_mode) << "p"
        << static_cast<std::uint32_t>(m_pixelType);
    if (m_hasImageProcessingSettings) {
        out << "i";
        appendBytes(out, &m_imageProcessingSettings, sizeof(m_imageProcessingSettings));
    }
    // HDR settings with HdrSimpleBlend leave the key as it would be without any HDR settings.
    if (m_hasHdrProcessingSettings && m_hdrProcessingSettings.BlendAlgorithm != K7QSDK::HdrSimpleBlend) {
        out << "h";
        appendBytes(out, &m_hdrProcessingSettings, sizeof(m_hdrProcessingSettings));
    }
    out << (m_flag ? "1" : "0") << m_keySuffix << std::endl;
    return out.str();
}

std::string ImageRequest::key()
{
    // The key is generated once, and the settings setters do not clear it, so settings belong
    // before the first call; setPixelType does clear it.
    if (m_key.empty())
        m_key = generateKey();
    return m_key;
}

AsyncOperation::State ImageRequest::getDecodeState() const
{
    return m_operation.currentState();
}

void ImageRequest::decodeStarted(boost::shared_ptr<ImageRequest>)
{
    // An abort that came first stands.
    boost::unique_lock<boost::mutex> lock(m_operation.mutex);
    if (m_operation.state == AsyncOperation::NotStarted)
        m_operation.state = AsyncOperation::InProgress;
}

void ImageRequest::finishWith(boost::shared_ptr<ImageRequest> const& self, AsyncOperation::State state)
{
    m_operation.finish(state);
    // Listeners get the state the operation reports after finish, which is read back rather than
    // taken from the argument.
    stateChanged(self, m_operation.currentState());
}

void ImageRequest::decodeFinished(boost::shared_ptr<ImageRequest> self)
{
    // The hook comes before the state change, so an asynchronous request has already let go of its
    // job when listeners hear that it is finished.
    onDecodeFinished(self);
    finishWith(self, AsyncOperation::Finished);
}

void ImageRequest::decodeAborted(boost::shared_ptr<ImageRequest> self)
{
    // The hook has to come before abort(). In the asynchronous request it clears the job in
    // flight, and abort() then returns at once; the other way round, this thread would wait for a
    // jobEnded that it is itself due to call.
    onDecodeAborted(self);
    abort();
    m_operation.aborted();
    finishWith(self, AsyncOperation::Aborted);
}

// ---------------------------------------------------------------------------------------------------------

void ImageRequest_Software::getSize(unsigned long& width, unsigned long& height)
{
    reducedSize(m_clip, m_mode, width, height);
}

bool ImageRequest_Software::toDecodeJob(K7QSDK::VideoDecodeJob& job)
{
    // Every field gets a neutral value first, so a job refused for want of an allocator holds no
    // pointers from an earlier use.
    job.mode = K7QSDK::ModeDFRP;
    job.pixelType = K7QSDK::PixelRB6I;
    job.outputBuffer = nullptr;
    job.outputBufferSize = 0;
    job.bytesPerRow = 0;
    job.imageProcessingSettings = nullptr;
    job.hdrProcessingSettings = nullptr;
    job.metadata = nullptr;
    if (!m_bufferAllocator)
        return false;

    if (m_hasImageProcessingSettings) {
        // CheckBounds runs on the request's own copy before the job gets a pointer to it.
        m_imageProcessingSettings.CheckBounds();
        job.imageProcessingSettings = &m_imageProcessingSettings;
    }
    if (m_hasHdrProcessingSettings) {
        m_hdrProcessingSettings.CheckBounds();
        job.hdrProcessingSettings = &m_hdrProcessingSettings;
    }
    job.metadata = m_hasMetadata ? m_metadata.get() : nullptr;
    job.bytesPerRow = calculateBytesPerRow();
    job.mode = m_mode;

    if (!m_outputBuffer) {
        unsigned long width = 0, height = 0;
        getSize(width, height);
        // The size covers the whole frame, with all planes of a planar type: 1920 by 1080 in
        // PixelRB6P needs 1920 * 1080 * 6 = 12441600 bytes.
        const unsigned long size = m_pixelType == K7QSDK::PixelBR12
                                       ? width * height * bitsPerChannel() * numChannels() / 8
                                       : width * height * bytesPerPixel();
        // The size is 0 when there is no clip or the pixel type is not listed, and the job is then
        // refused.
        if (size == 0 || !ensureBuffer(size, 16))
            return false;
    }
    job.outputBuffer = m_outputBuffer.get();
    job.outputBufferSize = m_outputBufferSize;
    job.pixelType = m_pixelType;
    return true;
}

// ---------------------------------------------------------------------------------------------------------

ImageRequest_AsyncSoftware::ImageRequest_AsyncSoftware(Context* context, K7QSDK::VideoDecodeMode mode,
                                                       K7QSDK::VideoPixelType pixelType, K7QSDK::Clip* clip,
                                                       std::uint64_t frame, std::uint64_t track,
                                                       std::string keySuffix)
    : ImageRequest(context, mode, pixelType, clip, frame, track, false, std::move(keySuffix), nullptr,
                   nullptr)
{
}

void ImageRequest_AsyncSoftware::getSize(unsigned long& width, unsigned long& height)
{
    reducedSize(m_clip, m_mode, width, height);
}

bool ImageRequest_AsyncSoftware::toDecodeJob(K7QSDK::AsyncDecompressJob& job)
{
    job.abort = false;
    job.clip = nullptr;
    job.mode = K7QSDK::ModeDFRP;
    job.outputBuffer = nullptr;
    job.outputBufferSize = 0;
    job.metadata = nullptr;
    job.frame = 0;
    job.videoTrack = 0;
    if (!m_bufferAllocator)
        return false;
    job.clip = m_clip;
    job.mode = m_mode;
    job.metadata = m_hasMetadata ? m_metadata.get() : nullptr;
    if (!m_outputBuffer) {
        // The size is asked from the decoder that will run the job, and it is computed from the
        // job itself, so clip and mode have to be filled in by now.
        const unsigned long size = m_gpuDecoder ? K7QSDK::GpuDecoder::GetSizeBufferNeeded(job)
                                                : K7QSDK::AsyncDecoder::GetSizeBufferNeeded(job);
        if (size == 0 || !ensureBuffer(size, 16))
            return false;
    }
    job.outputBuffer = m_outputBuffer.get();
    job.outputBufferSize = m_outputBufferSize;
    job.frame = m_frame;
    job.videoTrack = m_track;
    boost::unique_lock<boost::mutex> lock(m_mutex);
    // Published last, when the job is complete. From here on abort() may write to the job, so it
    // must stay at this address until jobEnded runs, and a job that is never submitted needs
    // jobEnded as well, or abort() would wait forever.
    m_jobInFlight = &job;
    return true;
}

void ImageRequest_AsyncSoftware::abort()
{
    boost::unique_lock<boost::mutex> lock(m_mutex);
    if (!m_jobInFlight)
        return;
    // The library reads the flag from another thread while the job waits.
    __atomic_store_n(&m_jobInFlight->abort, true, __ATOMIC_RELAXED);
    // The wait releases m_mutex, so jobEnded can take it from another thread; the predicate covers
    // spurious wake-ups. The thread that is to call jobEnded must not wait here.
    m_condition.wait(lock, [this] { return m_jobInFlight == nullptr; });
}

// Calling this again after the job has ended does no harm, so a decoder may call it before the
// finished or aborted hook does. All waiters are woken, since several threads may be in abort().
void ImageRequest_AsyncSoftware::jobEnded()
{
    boost::unique_lock<boost::mutex> lock(m_mutex);
    m_jobInFlight = nullptr;
    m_condition.notify_all();
}

void ImageRequest_AsyncSoftware::onDecodeFinished(boost::shared_ptr<ImageRequest>)
{
    jobEnded();
}

void ImageRequest_AsyncSoftware::onDecodeAborted(boost::shared_ptr<ImageRequest>)
{
    jobEnded();
}

bool ImageRequest_AsyncSoftware::hasJobInFlight()
{
    // The answer holds only while the lock is held, so the job may have ended by the time the
    // caller looks at it.
    boost::unique_lock<boost::mutex> lock(m_mutex);
    return m_jobInFlight != nullptr;
}

} // namespace K7Q
