/*
 * Drives decode requests by hand, in place of a decoder, and checks what they report about
 * themselves. Requests are built around a raw clip pointer: null where buffers or state are
 * enough, an opened generated clip where the geometry or the full key is needed. A counting
 * allocator plugged into a request shows when memory is asked for and how much. Filling a job
 * needs that allocator first, and an asynchronous request then counts as in flight until its end
 * is reported.
 */
#include "DecodeTestSupport.h"

#include "decode/ImageRequest.h"
#include "decode/sdk/Metadata.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace K7Q;
using namespace K7QSDK;

namespace {

// Buffers from the heap, counting the calls and the sizes asked for.
struct CountingAllocator
{
    int calls = 0;
    unsigned long lastSize = 0, lastAlignment = 0;
    bool refuse = false;
    ImageRequest::BufferAllocator function()
    {
        // The lambda holds this and not a copy, so the counters stay readable from outside and
        // refuse can be switched later; the allocator must outlive any call a request makes.
        return [this](Context*, unsigned long size, unsigned long alignment) {
            ++calls;
            lastSize = size;
            lastAlignment = alignment;
            if (refuse)
                return boost::shared_ptr<void>();
            return decodetest::pageAlignedBlock(size);
        };
    }
};

// The request holds a plain pointer and does not own the clip, so a clip passed here must outlive
// it; null is accepted for tests that need no footage.
boost::shared_ptr<ImageRequest_Software> softwareRequest(Clip* clip, VideoDecodeMode mode,
                                                         VideoPixelType type, std::uint64_t frame = 0,
                                                         std::string suffix = "")
{
    return boost::shared_ptr<ImageRequest_Software>(
        new ImageRequest_Software(nullptr, mode, type, clip, frame, 0, false, suffix, nullptr, nullptr));
}

std::string uuidOf(Clip& clip)
{
    unsigned char uuid[16];
    EXPECT_TRUE(clip.Uuid(uuid));
    char text[33];
    // The terminator written after two digits is overwritten by the next byte: byte 15 goes to
    // offset 30 and ends the text at 32, the last of the 33 characters.
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", uuid[i]);
    return text;
}

TEST(ImageRequest, StatusTexts)
{
    ImageRequest_Software request(nullptr, ModeDFRP, PixelRB6I, nullptr, 0, 0, false, "", nullptr, nullptr);
    EXPECT_EQ(request.getDecodeStatusString(), "Cancelled");
    EXPECT_FALSE(request.getMetadata());
    EXPECT_EQ(request.getDecodeState(), AsyncOperation::NotStarted);
    const char* texts[] = {"OK",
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
    // The status number is the index into the texts, so a value inserted in the middle of the
    // enumeration would shift the texts behind it.
    for (int status = 0; status < 15; ++status) {
        request.setDecodeStatus(DecodeStatus(status));
        EXPECT_EQ(request.getDecodeStatusString(), texts[status]);
    }
    request.setDecodeStatus(DecodeStatus(42));
    EXPECT_EQ(request.getDecodeStatusString(), "other");
}

TEST(ImageRequest, KeyNamesTheClipByItsIdAndPathAndTheSettingsByTheirBytes)
{
    REQUIRE_SDK();
    decodetest::GeneratedClip generated(64, 32, 1);
    auto request = softwareRequest(&generated.clip, ModeDFRP, PixelRB6I, 12, "abc");
    std::string firstFile;
    ASSERT_TRUE(generated.clip.FileList(0, firstFile));
    // Frame 12, track 0 and the clip id come first, then the path with its length in front, so
    // that its end is clear whatever characters it holds. Mode and pixel type follow in
    // hexadecimal after m and p, and the suffix comes just before the newline.
    EXPECT_EQ(request->key(), "12t0c" + uuidOf(generated.clip) + "|" + std::to_string(firstFile.size()) +
                                  ":" + firstFile + "m44465250p52423649" + "0abc\n");

    // Another handle on the same clip gives the same key; the address plays no part.
    Clip second(generated.path.c_str());
    EXPECT_EQ(softwareRequest(&second, ModeDFRP, PixelRB6I, 12, "abc")->key(), request->key());

    // Generated clips share their id: another clip of the same id is another key.
    decodetest::GeneratedClip twin(64, 32, 1);
    ASSERT_EQ(uuidOf(twin.clip), uuidOf(generated.clip));
    EXPECT_NE(softwareRequest(&twin.clip, ModeDFRP, PixelRB6I, 12, "abc")->key(), request->key());

    auto withSettings = softwareRequest(&generated.clip, ModeDFRP, PixelRB6I, 12);
    ImageProcessingSettings settings;
    settings.Kelvin = 3200.0f;
    withSettings->imageProcessingSettings(&settings);
    HdrProcessingSettings simple;
    withSettings->hdrProcessingSettings(&simple);
    const std::string key = withSettings->key();
    EXPECT_NE(key.find("p52423649i4000"), std::string::npos); // version 4 as sign-extended bytes 4 0 0 0
    // The simple blend is the default (looked for after the clip's path, which may hold any letter).
    EXPECT_EQ(key.find("h", key.find("p52423649")), std::string::npos);
    EXPECT_EQ(key.substr(key.size() - 2), "0\n");

    auto motion = softwareRequest(&generated.clip, ModeDFRP, PixelRB6I, 12);
    HdrProcessingSettings hdr;
    hdr.BlendAlgorithm = HdrMotionBlend;
    motion->hdrProcessingSettings(&hdr);
    // A blend other than the default adds an h section, starting with the bytes 1 0 0 0 in the
    // same unpadded form.
    EXPECT_NE(motion->key().find("h1000"), std::string::npos);
    // 392 is 0x188, stored low byte first as 88 01 00 00; as signed characters these print as
    // ffffff88, 1, 0 and 0.
    EXPECT_NE(key.find("i4000ffffff88100"), std::string::npos); // size 392: 0x88 is sign-extended
    // The first key was saved as text before this change, so the comparison is with 3200 even
    // though the settings object is reused.
    settings.Kelvin = 3201.0f;
    auto other = softwareRequest(&generated.clip, ModeDFRP, PixelRB6I, 12);
    other->imageProcessingSettings(&settings);
    EXPECT_NE(other->key(), key);
}

TEST(ImageRequest, GeometryFollowsModeAndPixelType)
{
    REQUIRE_SDK();
    decodetest::GeneratedClip generated(256, 128, 1);
    struct ModeRow
    {
        // Sizes run from full down to a sixteenth, where 256 by 128 becomes 16 by 8; DRCR keeps
        // the full size.
        VideoDecodeMode mode;
        unsigned long width, height;
    } const modes[] = {{ModeDFRP, 256, 128}, {ModeDHRP, 128, 64}, {ModeDHRG, 128, 64}, {ModeDQRG, 64, 32},
                       {ModeDERG, 32, 16},   {ModeDSRG, 16, 8},   {ModeDRCR, 256, 128}};
    for (auto const& row : modes) {
        unsigned long width = 0, height = 0;
        softwareRequest(&generated.clip, row.mode, PixelRB6I)->getSize(width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }

    decodetest::GeneratedClip wide(2048, 16, 1);
    struct PixelRow
    {
        // Row bytes are for 2048 pixels: 6 bytes each give 12288 interleaved, while a planar row
        // holds one channel and takes 4096. PixelBR12 packs 36 bits, or 4.5 bytes, per pixel,
        // hence 4 rounded down, 5 rounded up and 2048 * 36 / 8 = 9216 for the row. PixelRW6P
        // reports zeros, so these figures cannot size its buffer.
        VideoPixelType type;
        unsigned long channels, bits, bytes, maxBytes, row;
        bool planar;
    } const pixels[] = {
        {PixelRB6I, 3, 16, 6, 6, 12288, false}, {PixelRB6P, 3, 16, 6, 6, 4096, true},
        {PixelRBHA, 3, 16, 6, 6, 12288, false}, {PixelRBHF, 3, 16, 6, 6, 12288, false},
        {PixelBRA8, 4, 8, 4, 4, 8192, false},   {PixelBGR8, 3, 8, 3, 3, 6144, false},
        {PixelDP0B, 3, 10, 4, 4, 8192, false},  {PixelBR12, 3, 12, 4, 5, 9216, false},
        {PixelRW6P, 0, 0, 0, 0, 0, true},
    };
    for (auto const& row : pixels) {
        SCOPED_TRACE(row.type);
        auto request = softwareRequest(&wide.clip, ModeDFRP, row.type);
        EXPECT_EQ(request->numChannels(), row.channels);
        EXPECT_EQ(request->bitsPerChannel(), row.bits);
        EXPECT_EQ(request->bytesPerPixel(), row.bytes);
        EXPECT_EQ(request->maxBytesPerPixel(), row.maxBytes);
        EXPECT_EQ(request->isPlanar(), row.planar);
        EXPECT_EQ(request->calculateBytesPerRow(), row.row);
    }
}

TEST(ImageRequest, CopyImageBufferGrowsOnlyWhenNeeded)
{
    auto request = softwareRequest(nullptr, ModeDFRP, PixelRB6I);
    boost::shared_ptr<void> source(std::calloc(1, 8192), std::free);
    {
        decodetest::LogCapture log;
        request->copyImageBuffer(source, 100);
        EXPECT_EQ(log.levelOf("Allocate Buffer must be setup before being called."), 3);
    }
    CountingAllocator allocator;
    request->setBufferAllocator(allocator.function());
    request->copyImageBuffer(source, 100);
    EXPECT_EQ(allocator.calls, 1);
    EXPECT_EQ(allocator.lastAlignment, 4096u);
    // An equal or smaller copy reuses the block made for 100 bytes; 200 no longer fits and brings
    // the second allocation.
    request->copyImageBuffer(source, 100);
    request->copyImageBuffer(source, 50);
    EXPECT_EQ(allocator.calls, 1);
    request->copyImageBuffer(source, 200);
    EXPECT_EQ(allocator.calls, 2);
    unsigned long size = 0;
    EXPECT_TRUE(request->getImageBuffer(size));
    // The reported size is the 200 bytes asked for, not the 4096-byte page the allocator returned.
    EXPECT_EQ(size, 200u);

    // An allocator that gives nothing leaves the request without a buffer instead of writing through null.
    auto starved = softwareRequest(nullptr, ModeDFRP, PixelRB6I);
    allocator.refuse = true;
    starved->setBufferAllocator(allocator.function());
    decodetest::LogCapture log;
    starved->copyImageBuffer(source, 100);
    EXPECT_FALSE(starved->getImageBuffer(size));
    EXPECT_TRUE(log.contains("no buffer of 100 bytes"));
}

TEST(ImageRequest, CopiesDescribeTheSameFrame)
{
    CountingAllocator allocator;
    ImageRequest_Software original(nullptr, ModeDQRG, PixelBGR8, nullptr, 9, 1, true, "suffix", nullptr,
                                   nullptr);
    original.setBufferAllocator(allocator.function());
    ImageProcessingSettings settings;
    original.imageProcessingSettings(&settings);
    original.metadata(boost::shared_ptr<Metadata>(new Metadata));
    original.setDecodeStatus(DecodeOK);
    const std::string key = original.key();
    // Copying into the base type keeps the description and the result but not the means to decode
    // again: the allocator is dropped and the operation state is NotStarted.
    ImageRequest copy(original);
    EXPECT_EQ(copy.frame(), 9u);
    EXPECT_EQ(copy.track(), 1u);
    EXPECT_TRUE(copy.flag());
    EXPECT_NE(copy.getImageProcessingSettings(), nullptr);
    EXPECT_TRUE(copy.getMetadata());
    EXPECT_EQ(copy.key(), key);
    EXPECT_EQ(copy.getDecodeStatus(), DecodeOK);
    EXPECT_FALSE(copy.bufferAllocator());
    EXPECT_EQ(copy.getDecodeState(), AsyncOperation::NotStarted);
}

TEST(ImageRequest, FinishAndAbortAnnounceTheFinalState)
{
    auto request = softwareRequest(nullptr, ModeDFRP, PixelRB6I);
    std::vector<AsyncOperation::State> seen;
    // Capturing by reference keeps the request from owning itself through its own signal, which
    // would stop it from being freed.
    request->stateChanged.connect([&](boost::shared_ptr<ImageRequest> r, AsyncOperation::State state) {
        EXPECT_EQ(r, request);
        // The state must already be set when listeners run, because they may ask the request
        // itself.
        EXPECT_EQ(r->getDecodeState(), state);
        seen.push_back(state);
    });
    request->decodeStarted(request);
    EXPECT_EQ(request->getDecodeState(), AsyncOperation::InProgress);
    request->decodeFinished(request);
    // One entry means that starting changed the state without announcing it.
    EXPECT_EQ(seen, std::vector<AsyncOperation::State>{AsyncOperation::Finished});

    auto aborted = softwareRequest(nullptr, ModeDFRP, PixelRB6I);
    std::vector<AsyncOperation::State> abortedSeen;
    aborted->stateChanged.connect(
        [&](boost::shared_ptr<ImageRequest>, AsyncOperation::State state) { abortedSeen.push_back(state); });
    aborted->decodeAborted(aborted);
    EXPECT_EQ(abortedSeen, std::vector<AsyncOperation::State>{AsyncOperation::Aborted});

    // An asynchronous request with nothing in flight does not wait.
    boost::shared_ptr<ImageRequest_AsyncSoftware> async(
        new ImageRequest_AsyncSoftware(nullptr, ModeDFRP, PixelRW6P, nullptr, 0, 0, ""));
    async->decodeAborted(async);
    EXPECT_EQ(async->getDecodeState(), AsyncOperation::Aborted);
}

TEST(ImageRequest, SoftwareJobsGetTheRequestsBufferAndSettings)
{
    REQUIRE_SDK();
    decodetest::GeneratedClip generated(64, 32, 1);
    auto request = softwareRequest(&generated.clip, ModeDHRG, PixelBR12);
    VideoDecodeJob job;
    // Without an allocator there is no buffer, so the job is refused and keeps its defaults
    // instead of taking the request's DHRG and BR12.
    EXPECT_FALSE(request->toDecodeJob(job));
    EXPECT_EQ(job.mode, ModeDFRP);
    EXPECT_EQ(job.pixelType, PixelRB6I);

    CountingAllocator allocator;
    request->setBufferAllocator(allocator.function());
    ImageProcessingSettings settings;
    settings.Kelvin = 1.0f; // out of range: made valid on the way
    request->imageProcessingSettings(&settings);
    ASSERT_TRUE(request->toDecodeJob(job));
    // Half size is 32 by 16; at 36 bits a pixel a row takes 144 bytes and 16 rows take 2304.
    EXPECT_EQ(allocator.lastSize, 32u * 16 * 12 * 3 / 8);
    EXPECT_EQ(allocator.lastAlignment, 16u);
    EXPECT_EQ(job.bytesPerRow, 32u * 3 * 12 / 8);
    EXPECT_EQ(job.mode, ModeDHRG);
    EXPECT_EQ(job.pixelType, PixelBR12);
    // The job borrows the request's settings by pointer, so the request has to live as long as the
    // job is in use.
    EXPECT_EQ(job.imageProcessingSettings, request->getImageProcessingSettings());
    EXPECT_EQ(job.imageProcessingSettings->Kelvin, ImageProcessingLimits::KelvinMin);
    EXPECT_EQ(job.hdrProcessingSettings, nullptr);
    ASSERT_TRUE(request->toDecodeJob(job));
    EXPECT_EQ(allocator.calls, 1); // the buffer is kept

    boost::shared_ptr<ImageRequest_AsyncSoftware> async(
        new ImageRequest_AsyncSoftware(nullptr, ModeDFRP, PixelRW6P, &generated.clip, 0, 0, ""));
    AsyncDecompressJob asyncJob;
    EXPECT_FALSE(async->toDecodeJob(asyncJob));
    async->setBufferAllocator(allocator.function());
    ASSERT_TRUE(async->toDecodeJob(asyncJob));
    // 4096 bytes of header plus 64 * 32 samples of two bytes make 8192.
    EXPECT_EQ(allocator.lastSize, 4096u + 64 * 32 * 2);
    EXPECT_EQ(asyncJob.clip, &generated.clip);
    // Filling the job already marks the request as in flight, before anything is submitted;
    // reporting the end has to clear the mark, since an abort waits for it.
    EXPECT_TRUE(async->hasJobInFlight());
    async->decodeFinished(async);
    EXPECT_FALSE(async->hasJobInFlight());
}

} // namespace
