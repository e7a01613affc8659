/*
 * Collects one streamed frame at a time into a pool buffer and decodes it on a thread of its own
 * into a reduced preview image. The header call sizes and fills the start of the buffer, the data
 * calls append to it, and the footer call marks the job complete and wakes the thread, which emits
 * frameDecoded. The decode mutex covers the job's hand-over and the image settings. A frame stays
 * in the job after its decode, and new headers are skipped until clearBuffers or the skip limit
 * empties it.
 */
#include "camera/stream/K7QDecoderSink.h"

#include "core/Logger.h"
#include "core/ThreadName.h"
#include "core/ThreadPriority.h"
#include "decode/sdk/LutFunctions.h"
#include "decode/sdk/VideoBuffer.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/core/CpuMemoryPool.h"
#include "k7q/schema.h"

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstring>
#include <thread>

namespace K7QStreamServer {

// Guards lutPaths. It is held while a LUT loads, so set3DLutPaths can wait on a load. Where both
// are needed, the decode mutex is taken first.
std::mutex m_3DLUTPathsMtx;

namespace {

// With 21, skipped headers 1 to 20 return at once and the 21st tries to empty the job.
constexpr int kSkipLimit = 21;
constexpr unsigned long kAlignment = 16;

// Rounds up to a multiple of 4096: 1 gives 4096, 4096 stays, 4097 gives 8192 and 0 stays 0.
uint64_t pad4k(uint64_t n)
{
    return (n + 4095u) & ~uint64_t(4095u);
}

const char* yesNo(bool v)
{
    return v ? "true" : "false";
}

// Takes the shift from getRenderReductionPowerOf2Factor, 0 to 4; the default branch serves 4. The
// mode has to agree with the output size, which is shifted by the same number.
K7QSDK::VideoDecodeMode modeForReduction(int reduction)
{
    switch (reduction) {
    case 0:
        return K7QSDK::ModeDFRP;
    case 1:
        return K7QSDK::ModeDHRG;
    case 2:
        return K7QSDK::ModeDQRG;
    case 3:
        return K7QSDK::ModeDERG;
    default:
        return K7QSDK::ModeDSRG;
    }
}

// The settings own their LUT handle, so it is unloaded before the structure is replaced, or the
// handle would be lost. The pointer is never left null, which is why the other methods use it
// unchecked. Call it with the decode mutex held, or once the thread has been joined.
void freeSettings(std::unique_ptr<K7QSDK::ImageProcessingSettings>& settings)
{
    if (settings && settings->Creative3DLut)
        K7QSDK::Unload3DLut(&settings->Creative3DLut);
    settings = std::make_unique<K7QSDK::ImageProcessingSettings>();
}

} // namespace

DecodeJob::DecodeJob(DecodeMode) {}

DecodeJob::~DecodeJob()
{
    Logger::Instance().log(11, "DecodeJob Destructor called.");
}

// Drops only the job's own references; a buffer held elsewhere lives on. Callers hold the decode
// mutex.
void DecodeJob::reset()
{
    Logger::Instance().log(11, "Resetting input buffer.");
    complete = false;
    inputBuffer.reset();
    outputImage.reset();
    inputSize = 0;
    inputFilled = 0;
}

K7QDecoderSink::K7QDecoderSink(ZarnImageProcessing::CpuMemoryPool* pool)
    : pool(pool), settings(std::make_unique<K7QSDK::ImageProcessingSettings>()),
      job(boost::make_shared<DecodeJob>(DecodeModeSoftware))
{
    // Started in the body, after the settings and the job exist, because the thread uses both.
    thread = boost::thread([this] { doDecode(); });
}

K7QDecoderSink::~K7QDecoderSink()
{
    {
        // Both flags change under the mutex, so the thread cannot miss them between testing its
        // condition and going to sleep. The join must precede the disconnect and freeSettings,
        // since a running decode still uses the slots and settings.
        boost::lock_guard<boost::mutex> guard(decodeMutex);
        running = false;
        wakeRequested = true;
    }
    wake.notify_all();
    thread.join();
    frameDecoded.disconnect_all_slots();
    freeSettings(settings);
}

void K7QDecoderSink::newStream()
{
    // Only leaves a request: updateDecodeSettings acts on it once a frame has a buffer.
    newStreamFlag = true;
}

void K7QDecoderSink::streamSupportsTmxDecoding(bool supported)
{
    tmxDecoding = supported;
}

void K7QDecoderSink::setCamerasCreative3DLUTName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(lutNameMutex);
    camerasLutName = name;
}

void K7QDecoderSink::set3DLutPaths(std::vector<boost::filesystem::path> paths)
{
    std::lock_guard<std::mutex> guard(m_3DLUTPathsMtx);
    // A LUT already loaded stays in use; the new list counts from the next lookup.
    lutPaths = std::move(paths);
}

void K7QDecoderSink::setAutoPreviewEnabled(bool enabled)
{
    Logger::Instance().log(11, "Decode Thread Setting Auto Preview Enabled to %s", yesNo(enabled));
    autoPreview = enabled;
}

void K7QDecoderSink::setPreviewEnabled(bool enabled)
{
    Logger::Instance().log(11, "Decode Thread Setting Preview Enabled to %s", yesNo(enabled));
    preview = enabled;
}

void K7QDecoderSink::resetJob(int line)
{
    Logger::Instance().log(11, "%s:%d Resetting Job.", __FILE__, line);
    job->reset();
}

void K7QDecoderSink::clearBuffers()
{
    // A frame being decoded keeps its own reference to the buffer, but the job's fields must not change
    // under the decode step.
    boost::lock_guard<boost::mutex> guard(decodeMutex);
    resetJob(__LINE__);
    collecting = 0;
}

void K7QDecoderSink::allocateNewIpsStructure()
{
    boost::lock_guard<boost::mutex> guard(decodeMutex);
    // Every setting goes back to its default and the LUT is gone. No lookup follows until
    // newStream is called and another frame comes.
    freeSettings(settings);
}

void K7QDecoderSink::getNewIpsStructure()
{
    allocateNewIpsStructure();
}

bool K7QDecoderSink::creativeLutEnabled() const
{
    boost::lock_guard<boost::mutex> guard(decodeMutex);
    return settings->Creative3DLutEnabled;
}

std::string K7QDecoderSink::creativeLutPath() const
{
    boost::lock_guard<boost::mutex> guard(decodeMutex);
    // The path is copied into the returned string under the lock, as the handle may be unloaded
    // once it is released.
    const char* path = settings->Creative3DLut ? K7QSDK::Get3DLutPath(settings->Creative3DLut) : nullptr;
    return path ? path : std::string();
}

K7QSink::Status K7QDecoderSink::addImageHeader(char* block, unsigned long length)
{
    if (!subscribed() || job->inputBuffer || job->outputImage) {
        ++skipCount;
        // Stops addData from appending the skipped frame's bytes to the frame still held in the
        // job.
        collecting = 0;
        if (skipCount < kSkipLimit)
            return Ok;
        Logger::Instance().log(11, "Skip count exceeded.  Skip count = %d.", skipCount);
        // The idle decode thread holds the lock for a moment every 20 ms to look at its flags; only a
        // decode step holds it longer, and that one is marked busy. So wait out the moment, never a decode.
        boost::unique_lock<boost::mutex> guard(decodeMutex, boost::try_to_lock);
        while (!guard.owns_lock() && !busy) {
            std::this_thread::yield();
            guard.try_lock();
        }
        // A decode is running. The count is kept, so the next skipped header tries again.
        if (!guard.owns_lock())
            return Ok;
        // This header's frame is lost too; collecting resumes with the next header.
        resetJob(__LINE__);
        skipCount = 0;
        return Ok;
    }
    // The job is empty here, so the decode thread, if it holds the lock, is about to find nothing to do.
    boost::lock_guard<boost::mutex> guard(decodeMutex);
    const uint8_t first = length > 0 ? uint8_t(block[0]) : 0;
    if (first & 0x80) {
        Logger::Instance().log(11, "High order bit was set. Frame was dropped. Skipping Decode. VALUE: %hhX",
                               first);
        resetJob(__LINE__);
        skipCount = 0;
        return Ok;
    }
    collecting = 1;
    const auto* b = reinterpret_cast<const uint8_t*>(block);
    // The size is big-endian in the first four bytes: 00 12 34 56 gives 1193046, which pad4k makes
    // 1196032. A block shorter than four bytes counts as an empty frame.
    const uint64_t frameSize =
        length >= 4 ? (uint64_t(b[0] & 0x7F) << 24 | uint64_t(b[1]) << 16 | uint64_t(b[2]) << 8 | b[3]) : 0;
    Logger::Instance().log(11, "Decoded Input Buffer Size: %llu", (unsigned long long)frameSize);
    job->inputSize = pad4k(frameSize);
    Logger::Instance().log(11, "%s:%d Assigning inputBuffer, SIZE: %llu", __FILE__, __LINE__,
                           (unsigned long long)job->inputSize);
    job->complete = false;
    job->inputBuffer = job->inputSize ? pool->getAuto(job->inputSize, kAlignment) : boost::shared_ptr<void>();
    job->inputFilled = 0;
    if (!job->inputBuffer) {
        // An empty frame or a refused block: nothing to collect.
        job->inputSize = 0;
        collecting = 0;
    } else if (length <= job->inputSize) {
        // The header block is itself the start of the frame, so addData continues right behind it.
        std::memcpy(job->inputBuffer.get(), block, length);
        job->inputFilled = length;
    }
    skipCount = 0;
    return Ok;
}

K7QSink::Status K7QDecoderSink::addData(char* data, unsigned long length)
{
    // The size test keeps the copy inside the padded buffer. The job is not complete before the
    // footer, so the decode step returns without reading bytes that are still being filled.
    if (subscribed() && job->inputBuffer && !job->outputImage && collecting == 1 &&
        job->inputFilled + length <= job->inputSize) {
        std::memcpy(static_cast<char*>(job->inputBuffer.get()) + job->inputFilled, data, length);
        job->inputFilled += length;
    }
    return Ok;
}

K7QSink::Status K7QDecoderSink::addStreamingImageFooter(char*, unsigned long)
{
    if (subscribed() && job->inputBuffer && !job->outputImage && collecting == 1) {
        // The decoder is given the padded size, not the filled one, so the tail must hold defined
        // bytes. With 5000 of 8192 bytes filled, 3192 are zeroed.
        std::memset(static_cast<char*>(job->inputBuffer.get()) + job->inputFilled, 0,
                    job->inputSize - job->inputFilled);
        {
            boost::lock_guard<boost::mutex> guard(decodeMutex);
            // Completion, settings and wake request change under one lock, so the thread sees them
            // together.
            job->complete = true;
            updateDecodeSettings();
            wakeRequested = true;
        }
        wake.notify_all();
    }
    collecting = 0;
    return Ok;
}

// Runs with the decode mutex held.
void K7QDecoderSink::updateDecodeSettings()
{
    // The request stays pending until a frame with a buffer is there. Both the footer and the
    // decode thread come here; whichever is first does the work, and the cleared flag turns the
    // other away.
    if (!newStreamFlag || !job->inputBuffer || job->inputSize == 0)
        return;
    // Comes first: it unloads the previous stream's LUT, and the two steps below read ColorVersion
    // from the fresh settings.
    freeSettings(settings);
    setStreamSupportsTmxDecodingFromIpsColorVersion();
    updateCreativeLut();
    newStreamFlag = false;
}

void K7QDecoderSink::setStreamSupportsTmxDecodingFromIpsColorVersion()
{
    if (settings->ColorVersion == K7QSDK::ColorVersion3) {
        tmxDecoding = false;
        Logger::Instance().log(11, "This is an QLM2 stream, disabling ZARN Thrumm decoding.");
    } else {
        tmxDecoding = true;
        Logger::Instance().log(11, "This is a Legacy stream, allowing ZARN Thrumm decoding.");
    }
}

std::string K7QDecoderSink::getCreativeLutFromSdk()
{
    if (settings->Creative3DLut) {
        const char* path = K7QSDK::Get3DLutPath(settings->Creative3DLut);
        return path ? path : std::string();
    }
    Logger::Instance().log(11, "The QLM2 IPS structrure from the SDK doesn't have a CreativeLut handle.");
    return {};
}

std::string K7QDecoderSink::getCreativeLutFromCamera()
{
    std::lock_guard<std::mutex> guard(lutNameMutex);
    if (camerasLutName != "[None]") {
        // Provisional: updateCreativeLut overwrites it with the result of the file lookup.
        settings->Creative3DLutEnabled = true;
        return camerasLutName;
    }
    Logger::Instance().log(11, "The Camera's CreativeLut is set to [None].");
    return {};
}

void K7QDecoderSink::updateCreativeLut()
{
    if (settings->ColorVersion == K7QSDK::ColorVersion3) {
        std::string name = getCreativeLutFromSdk();
        // The camera's name is only the fallback for when the settings give no path.
        if (name.empty())
            name = getCreativeLutFromCamera();
        if (settings->Creative3DLutEnabled)
            settings->Creative3DLutEnabled = setIpsCreativeLutWithFullFileSpec(name);
        else
            Logger::Instance().log(11, "This QLM2 stream's CreativeLut is disabled.");
    } else {
        Logger::Instance().log(11, "This is a Legacy stream.  Legacy streams don't support CreativeLuts.");
    }
    // Keeps the rule that an enabled LUT has a loaded handle; ColorVersion2 never has it enabled.
    if (settings->ColorVersion == K7QSDK::ColorVersion2 ||
        (settings->Creative3DLutEnabled && !settings->Creative3DLut)) {
        settings->Creative3DLutEnabled = false;
        Logger::Instance().log(11, "Disabling the CreativeLut.");
    }
}

bool K7QDecoderSink::setIpsCreativeLutWithFullFileSpec(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_3DLUTPathsMtx);
    // The old LUT goes first, so after a failed lookup none is loaded.
    if (settings->Creative3DLut)
        K7QSDK::Unload3DLut(&settings->Creative3DLut);
    for (const auto& path : lutPaths) {
        std::string last = path.filename().string();
        // A leading dot in the file name is ignored unless the wanted name has one too:
        // ".look.cube" matches "look.cube" as well as ".look.cube".
        if (!last.empty() && last[0] == '.' && (name.empty() || name[0] != '.'))
            last.erase(0, 1);
        if (last != name)
            continue;
        settings->Creative3DLut = K7QSDK::Load3DLut(path.string().c_str(), nullptr);
        if (settings->Creative3DLut) {
            Logger::Instance().log(11, "Updated the CreativeLut from %s to %s.", name.c_str(),
                                   path.string().c_str());
            return true;
        }
        Logger::Instance().log(
            11, "Failed to update the CreativeLut.  SDK returned an invalid CreativeLut handle.");
        // The first matching name decides; later paths are not tried after a failed load.
        return false;
    }
    Logger::Instance().log(
        11, "Failed to update the CreativeLut.  A matching full CreativeLut file spec for %s was not found.",
        name.c_str());
    return false;
}

void K7QDecoderSink::doDecode()
{
    zarn::SetThreadPriority(zarn::ThreadPriority(2));
    VOS::thread_setname("K7Q Streamed Frame Decoder Thread");
    Logger::Instance().log(11, "Decode Thread Started");
    while (running) {
        boost::unique_lock<boost::mutex> guard(decodeMutex);
        // A timeout releases the mutex and tests running again.
        if (!wake.wait_for(guard, std::chrono::milliseconds(20), [this] { return wakeRequested; }))
            continue;
        wakeRequested = false;
        // Set and cleared with the mutex held, so addImageHeader can tell a decode from an idle
        // look at the flags.
        busy = true;
        if (!running) {
            busy = false;
            break;
        }
        if (preview) {
            // Has work here only if newStream was called after the footer had updated the
            // settings.
            updateDecodeSettings();
            doSoftwareDecode();
        }
        busy = false;
    }
    Logger::Instance().log(11, "Decode Thread Ended");
}

// Runs on the decode thread with the decode mutex held.
void K7QDecoderSink::doSoftwareDecode()
{
    Logger::Instance().log(11, "%s:%d Begin software decode.", __FILE__, __LINE__);
    if (!job->inputBuffer || job->inputSize == 0)
        return;
    Logger::Instance().log(11, "%s:%d End software decode.", __FILE__, __LINE__);
    // Taking the flag lets each completed frame be decoded once; a wake without a new frame ends
    // here. It is used up even when nobody is subscribed.
    if (!job->complete.exchange(false) || !subscribed())
        return;
    const boost::shared_ptr<void> input = job->inputBuffer;
    const unsigned long size = (unsigned long)job->inputSize;
    unsigned width = 0, height = 0;
    if (K7QSDK::GetVideoBufferDimensions(input.get(), size, width, height) != K7QSDK::DecodeOK || !width ||
        !height) {
        Logger::Instance().log(4, "WARNING: a streamed frame could not be read for the preview.");
        return;
    }
    const int reduction = getRenderReductionPowerOf2Factor(kPreviewSize, 0, int(width), int(height), 0);
    const size_t outWidth = width >> reduction;
    const size_t outHeight = height >> reduction;
    // A very flat frame can shrink to nothing: a height of 8 shifted by 4 is 0.
    if (!outWidth || !outHeight)
        return;
    const size_t bytes = outWidth * outHeight * 4;
    boost::shared_ptr<void> output = pool->getAuto(bytes, kAlignment);
    if (!output)
        return;
    K7QSDK::VideoDecodeJob decode;
    decode.mode = modeForReduction(reduction);
    decode.pixelType = K7QSDK::PixelBRA8; // B, G, R, A bytes: ARGB words on this machine
    decode.outputBuffer = output.get();
    decode.bytesPerRow = outWidth * 4;
    decode.outputBufferSize = bytes;
    decode.imageProcessingSettings = settings.get();
    const K7QSDK::DecodeStatus status = K7QSDK::DecodeVideoBuffer(input.get(), size, decode);
    if (status != K7QSDK::DecodeOK) {
        Logger::Instance().log(4, "WARNING: the preview could not decode a streamed frame (status %d).",
                               int(status));
        return;
    }
    // The mutex is still held, so the job still holds the frame just decoded.
    auto metadata = boost::make_shared<PerFrameMetadata>();
    metadata->aperture = getIntMetadata(job, k7q::tag::LensAperture);
    metadata->focalLength = getIntMetadata(job, k7q::tag::LensFocalLength);
    metadata->focusDistance = getIntMetadata(job, k7q::tag::LensFocusDistance);
    metadata->focusDistanceUnit = int32_t(getIntMetadata(job, k7q::tag::LensDistanceUnits));
    metadata->apertureKind = int32_t(getIntMetadata(job, k7q::tag::LensApertureUnits));
    // Slots run on this thread with the decode mutex held. One that calls clearBuffers,
    // creativeLutEnabled or creativeLutPath directly would block on itself.
    frameDecoded(output, bytes, outWidth, outHeight, metadata, false);
}

bool K7QDecoderSink::resolutionsAreSmallEnough(int a, int b, int c, int d)
{
    // One side below its counterpart is enough; a limit of zero or less is left out. 1920, 0,
    // 4096, 2160 gives true.
    return (a > 0 && a < c) || (b > 0 && b < d);
}

bool K7QDecoderSink::resolutionsAreOK(int a, int b, int c, int d, int e)
{
    // A positive e is a lower bound for c, tested before the limits.
    if (e > 0 && c < e)
        return false;
    return resolutionsAreSmallEnough(a, b, c, d);
}

int K7QDecoderSink::getRenderReductionPowerOf2Factor(int a, int, int c, int d, int)
{
    if (a <= 0 || (a >= c && a >= d))
        return 0;
    // Finds the smallest halving at which both sides fit into a. For a = 1000 and 4096 x 2160,
    // widths 2048 and 1024 are too large and 512 fits, so the result is 3. Past 3 the answer is 4,
    // whether or not that fits.
    for (int k = 1; k <= 3; ++k)
        if (a >= c / (1 << k) && a >= d / (1 << k))
            return k;
    return 4;
}

// Zero also stands for a missing or unreadable item, so callers cannot tell it from a stored zero.
uint32_t K7QDecoderSink::getIntMetadata(boost::shared_ptr<DecodeJob> j, MetadataTag tag) const
{
    if (!j || !j->inputBuffer)
        return 0;
    const auto* block = static_cast<const uint8_t*>(j->inputBuffer.get());
    const unsigned long offset = getMetadataOffset(tag, reinterpret_cast<const char*>(block),
                                                   (unsigned long)j->inputSize, ImageHeader);
    if (offset < 4)
        return 0;
    // The offset points at the item's data. The big-endian length four bytes before it counts
    // those four bytes too, so a length of 6 means two data bytes; 01 90 then gives 400.
    const unsigned itemLength = unsigned(block[offset - 4]) << 8 | block[offset - 3];
    if (itemLength <= 4)
        return 0;
    size_t n = itemLength - 4;
    if (offset + n > j->inputSize)
        return 0;
    const uint8_t* data = block + offset;
    // Of a longer item only the last four bytes count: with 8 data bytes the first 4 are passed
    // over.
    if (n > 4) {
        data += n - 4;
        n = 4;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < n; ++i)
        value = value << 8 | data[i];
    return value;
}

uint8_t K7QDecoderSink::getInt8Metadata(boost::shared_ptr<DecodeJob> j, MetadataTag tag) const
{
    if (!j || !j->inputBuffer)
        return 0;
    const auto* block = static_cast<const uint8_t*>(j->inputBuffer.get());
    const unsigned long offset = getMetadataOffset(tag, reinterpret_cast<const char*>(block),
                                                   (unsigned long)j->inputSize, ImageHeader);
    if (offset < 4 || offset >= j->inputSize)
        return 0;
    const unsigned itemLength = unsigned(block[offset - 4]) << 8 | block[offset - 3];
    // Takes the first data byte, where getIntMetadata keeps the last ones: for 00 00 00 05 this
    // gives 0 and that one 5.
    return itemLength > 4 ? block[offset] : 0;
}

} // namespace K7QStreamServer
