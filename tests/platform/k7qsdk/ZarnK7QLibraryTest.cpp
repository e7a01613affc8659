// ZARNK7Q.so and its dependents as the application sees them: loaded with dlopen from the build's bin/
// (K7QSDKPATH) and called only through the entries of the ABI header.
#include "ReferenceDevelopment.h"
#include "SdkLibraryFixture.h"
#include "decode/sdk/k7qsdk_abi.h"
#include "k7q/schema.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace k7qtest;

// An output format with what the mode sweep needs to size a buffer for it. A planar format is
// described by more rows instead of longer ones: PixelRB6P has 16 bits a pixel and three rows per
// image row, which adds up to the same bytes as PixelRB6I with 48 bits and one.
struct PixelTypeCase
{
    VideoPixelType type;
    uint64_t bytesPerPixelTimes8; // row bytes = ceil(width * this / 8)
    unsigned rowsPerImage;
};
constexpr PixelTypeCase kPixelTypes[] = {{PixelRB6I, 48, 1}, {PixelRB6P, 16, 3}, {PixelBRA8, 32, 1},
                                         {PixelBGR8, 24, 1}, {PixelDP0B, 32, 1}, {PixelBR12, 36, 1},
                                         {PixelRBHF, 48, 1}, {PixelRBHA, 48, 1}};
constexpr VideoDecodeMode kModes[] = {ModeDFRP, ModeDRCR, ModeDHRP, ModeDHRG, ModeDQRG, ModeDERG, ModeDSRG};
// Gives the number of times a mode halves width and height, to be used as a right shift: ModeDQRG
// gives 2, so 64 pixels become 64 >> 2 = 16. A mode not named here counts as full size, so a
// reduced mode added to kModes has to be added here too.
constexpr int reductionOf(VideoDecodeMode m)
{
    return m == ModeDHRP || m == ModeDHRG ? 1 : m == ModeDQRG ? 2 : m == ModeDERG ? 3 : m == ModeDSRG ? 4 : 0;
}

} // namespace

// Runs through the export tables of the main library and of each dependent. Entries are called
// with null arguments or none, so the statuses checked here are those of the argument checks and
// of the unsupported entries; no picture is decoded.
TEST_F(ZarnK7QLibraryTest, EveryLibraryExportsItsSymbolsAndTheImportsFollowTheOptions)
{
    EXPECT_EQ(lib.LibId(), LibraryIdMain);
    EXPECT_EQ(lib.LibMajor(), 8u);
    EXPECT_EQ(lib.LibMinor(), 3u);
    EXPECT_STREQ(lib.BuildName(), "ZARNK7Q linux 8.3.0");
    EXPECT_STREQ(lib.StaticBuildName(), "none");
    EXPECT_EQ(lib.Redirect(), nullptr);
    Imports imports;
    EXPECT_EQ(lib.Imports(imports), 0u);
    ASSERT_EQ(imports.entries.size(), 2u); // the application's mask names OpenCL and Metal
    EXPECT_EQ(imports.entries[0].file, LibraryFileOpenCL);
    EXPECT_EQ(imports.entries[0].id, LibraryIdOpenCL);
    EXPECT_EQ(imports.entries[1].file, LibraryFileMetal);
    EXPECT_EQ(imports.entries[1].options, OptionMetal);
    // The wider option mask takes effect through Initialize: the same Imports call that gave two
    // entries before gives four after it. The list is reset in between so that the count covers
    // the second call alone.
    store.AddUint64(KeyOptions, 0xF);
    ASSERT_EQ(lib.Initialize(0, &store, nullptr, 0), 0);
    imports.Reset();
    lib.Imports(imports);
    EXPECT_EQ(imports.entries.size(), 4u);

    // Dependents: the fourteen plus their own table.
    struct Dependent
    {
        const char* file;
        uint32_t id;
    } dependents[] = {{LibraryFileOpenCL, LibraryIdOpenCL},
                      {LibraryFileMetal, LibraryIdMetal},
                      {LibraryFileCuda, LibraryIdCuda},
                      {LibraryFileDecoder, LibraryIdDecoder}};
    for (const Dependent& d : dependents) {
        // RTLD_NOW resolves every function at load, so an undefined symbol fails here with
        // dlerror's text and not at some later call. RTLD_LOCAL keeps the library's symbols out of
        // the global scope, since the dependents export entries of the same names.
        void* h = ::dlopen(libraryPath(d.file).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(h) << ::dlerror();
        RequiredTable req;
        EXPECT_EQ(req.bind(h), 0) << d.file;
        EXPECT_EQ(req.LibId(), d.id);
        EXPECT_EQ(req.Initialize(0, &store, nullptr, 0), 0);
        // Starts at a value that fails the check after the branches, so a branch that forgot to
        // bind its table would be noticed.
        int tableMissing = -1;
        if (d.id == LibraryIdOpenCL) {
            ClTable t;
            tableMissing = t.bind(h);
            // Set to zero first, so the check after the call shows that the status was also
            // written through the pointer and not only returned.
            int error = 0;
            EXPECT_EQ(t.Process(nullptr, nullptr, nullptr, nullptr, &error), DecodeInvalidParameter);
            EXPECT_EQ(error, DecodeInvalidParameter);
            EXPECT_EQ(t.CreateDebayerJob(nullptr), nullptr);
            EXPECT_EQ(t.Create(nullptr, nullptr), nullptr); // no entry table, no debayer
        } else if (d.id == LibraryIdMetal) {
            MetalTable t;
            tableMissing = t.bind(h);
            int error = 0;
            EXPECT_EQ(t.Flush(nullptr, nullptr, &error), DecodeInvalidParameter);
            EXPECT_EQ(error, DecodeInvalidParameter);
            EXPECT_EQ(t.Process(nullptr, nullptr, nullptr, &error), DecodeInvalidParameter);
            EXPECT_EQ(t.CreateDebayerJob(nullptr), nullptr);
            EXPECT_EQ(t.Create(nullptr), nullptr); // no entry table, no debayer
            EXPECT_EQ(t.Unused1(), DecodeUnsupported);
        } else if (d.id == LibraryIdCuda) {
            CudaTable t;
            tableMissing = t.bind(h);
            EXPECT_EQ(t.E1(), DecodeUnsupported);
        } else {
            DecoderTable t;
            tableMissing = t.bind(h);
            EXPECT_EQ(t.E18(), DecodeUnsupported);
        }
        EXPECT_EQ(tableMissing, 0) << d.file;
        // Has to come before dlclose: the bound entries point into the library's code, which may
        // be unmapped once the handle is closed.
        req.Finalize();
        ::dlclose(h);
    }
    EXPECT_EQ(lib.DAB(), DecodeUnsupported);
    EXPECT_EQ(lib.IAD(), DecodeUnsupported);
    EXPECT_EQ(lib.JAD(), DecodeUnsupported);
    EXPECT_EQ(lib.AAI(), DecodeUnsupported);
}

// Sweeps 3 clips, 3 frames, 7 modes and 8 pixel types, 504 decodes in all. It checks status, row
// geometry and that a picture was written; whether the colours are right is left to the comparison
// with the reference development.
TEST_F(ZarnK7QLibraryTest, DecodesEveryFrameAtEveryModeToEveryPixelType)
{
    pellix::test::TempDir dir;
    struct ClipCase
    {
        const char* name;
        k7q::Codec codec;
        k7q::Cfa cfa;
        uint8_t bits;
    } clips[] = {{"r1 rggb 16", k7q::Codec::R1, k7q::Cfa::RGGB, 16},
                 {"plain grbg 12", k7q::Codec::Plain, k7q::Cfa::GRBG, 12},
                 {"r1 mono 16", k7q::Codec::R1, k7q::Cfa::Mono, 16}};
    unsigned clipNo = 0;
    for (const ClipCase& cc : clips) {
        SCOPED_TRACE(cc.name);
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.codec = cc.codec;
        spec.cfa = cc.cfa;
        spec.bitDepth = cc.bits;
        // The highest value the bit depth can hold: 4095 for 12 bits, 65535 for 16.
        spec.whiteLevel = (1u << cc.bits) - 1;
        spec.blackLevel = 64;
        // The clip number is part of the clip's folder and file names, so counting it up keeps the
        // three clips apart in one temporary directory.
        spec.clip = ++clipNo;
        pellix::test::K7QFixtureOptions options;
        options.frames = 3;
        void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, options));
        ASSERT_EQ(lib.AAX(clip), 3u);
        ASSERT_EQ(lib.AAV(clip), spec.width);
        for (unsigned long frame = 0; frame < 3; ++frame)
            for (VideoDecodeMode mode : kModes)
                for (const PixelTypeCase& pt : kPixelTypes) {
                    const uint64_t w = spec.width >> reductionOf(mode), h = spec.height >> reductionOf(mode);
                    // Adding 7 rounds a partly filled last byte up. It matters for the 36-bit
                    // format when the width is odd: 5 pixels are 180 bits, and (180 + 7) / 8 gives
                    // 23 bytes where plain division would give 22.
                    const uint64_t rowBytes = (w * pt.bytesPerPixelTimes8 + 7) / 8;
                    // One spare byte per row and a guard after the image must stay untouched.
                    std::vector<uint8_t> out((rowBytes + 1) * h * pt.rowsPerImage + 16, 0xA5);
                    std::vector<uint8_t> sized(out.begin(), out.end() - 16);
                    // The stride passed is one byte longer than the row, so a decoder that packed
                    // its rows and ignored bytesPerRow would write over the spare bytes checked
                    // below.
                    ASSERT_EQ(decode(clip, 0, frame, mode, pt.type, sized, rowBytes + 1), 0)
                        << frame << " " << std::hex << mode << " " << pt.type;
                    // Counts the bytes that no longer hold the fill value. A decoded byte may
                    // happen to be 0xA5 as well, which is why more than half of them is asked for
                    // and not all.
                    size_t written = 0;
                    for (uint64_t r = 0; r < h * pt.rowsPerImage; ++r) {
                        EXPECT_EQ(sized[r * (rowBytes + 1) + rowBytes], 0xA5);
                        for (uint64_t b = 0; b < rowBytes; ++b)
                            written += sized[r * (rowBytes + 1) + b] != 0xA5;
                    }
                    EXPECT_GT(written, rowBytes * h * pt.rowsPerImage / 2);
                }
        lib.AAA(clip);
    }
}

// Takes one set of sensor values down two paths, through a written clip and the library on one
// side and through reference::develop on the other, and compares the results patch by patch.
TEST_F(ZarnK7QLibraryTest, SyntheticSceneMatchesTheReferenceDevelopment)
{
    // Four flat patches of known scene colours, shot at 5600 K and ISO 320 by the documented sensor
    // model and stored as a 16-bit mosaic; decoded with the default settings.
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    // 64 by 64 gives four patches of 32 by 32. At quarter size each is still 8 by 8, so its centre
    // stays clear of the borders to its neighbours.
    spec.width = 64;
    spec.height = 64;
    const reference::V3 patches[4] = {
        {0.18, 0.18, 0.18}, {0.40, 0.12, 0.06}, {0.06, 0.30, 0.10}, {0.05, 0.09, 0.32}};
    const reference::Sensor sensor;
    std::vector<uint16_t> mosaic(64 * 64);
    reference::V3 cams[4];
    for (int p = 0; p < 4; ++p) {
        cams[p] = reference::sensorValue(patches[p], sensor, 5600, 0, 320);
        // Moves each value to the nearest 16-bit sample between black 2048 and white 65535 and
        // back, so the reference starts from what the file stores and rounding does not count as a
        // difference. A value of 0.18 becomes 13475.66, is stored as 13476 and returns as 11428 /
        // 63487, about 0.180005.
        for (double& c : cams[p]) // what the 16-bit samples can hold
            c = std::round(2048 + c * (65535 - 2048)) - 2048;
        for (double& c : cams[p])
            c /= (65535 - 2048);
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Numbers the patches row by row in a two by two grid: x = 10, y = 40 gives 1 * 2 + 0
            // = patch 2.
            const int p = (y / 32) * 2 + x / 32;
            const int site = (y & 1) * 2 + (x & 1); // RGGB
            // Site 0 of each two by two cell is red, site 3 blue and the other two green, as
            // indices into the patch's sensor triple.
            const int c = site == 0 ? 0 : site == 3 ? 2 : 1;
            // The levels here have to agree with those tinySpec puts in the clip, because this
            // spec does not set them itself. Adding 0.5 turns the cast's truncation into rounding.
            mosaic[y * 64 + x] = uint16_t(2048 + cams[p][c] * (65535 - 2048) + 0.5);
        }
    k7q::ClipWriter writer;
    ASSERT_TRUE(writer.create(dir.path(), spec)) << writer.error();
    k7q::Frame frame;
    // The frame only points at the samples, so the vector has to stay alive until addFrame has
    // returned.
    frame.mosaic[0] = mosaic.data();
    ASSERT_TRUE(writer.addFrame(frame));
    // Finishing the clip yields its folder, or an empty string on failure. The segment's path is
    // then built from the folder and the spec.
    const std::string folder = writer.finish();
    ASSERT_FALSE(folder.empty()) << writer.error();
    void* clip = openClip(pellix::test::firstSegment(folder, spec));
    ImageProcessingSettings defaults;
    // The settings are taken from the library and handed back to the decode, so both modes run
    // with the same explicit defaults.
    ASSERT_EQ(lib.AAN(clip, &defaults), 0);
    // The output is compared in 16-bit at patch centres (flat, so the demosaic adds nothing) and in
    // the quarter-size superpixel mode. Tolerance: the baked LUT's 0.02 of full scale.
    for (VideoDecodeMode mode : {ModeDFRP, ModeDQRG}) {
        const int r = reductionOf(mode);
        const int w = 64 >> r;
        std::vector<uint8_t> out(size_t(w) * w * 6);
        ASSERT_EQ(decode(clip, 0, 0, mode, PixelRB6I, out, w * 6, &defaults), 0);
        for (int p = 0; p < 4; ++p) {
            // The centre of patch p in the decoded size. For patch 3 that is (48, 48) at full
            // size, where w is 64, and (12, 12) at quarter size, where w is 16.
            const int cx = (p % 2) * (w / 2) + w / 4, cy = (p / 2) * (w / 2) + w / 4;
            reference::Look look;
            const reference::V3 want = reference::develop(cams[p], sensor, look);
            for (int c = 0; c < 3; ++c) {
                // Six bytes a pixel and two a channel. The sample is put together from its bytes,
                // low byte first, which needs no alignment of the byte buffer.
                const uint8_t* px = out.data() + (size_t(cy) * w + cx) * 6 + c * 2;
                const double got = (px[0] | (px[1] << 8)) / 65535.0;
                EXPECT_NEAR(got, want[c], 0.02)
                    << "mode " << std::hex << mode << std::dec << " patch " << p << " channel " << c;
            }
        }
    }
    lib.AAA(clip);
}

namespace {

// Collects what the decoders' callbacks report. The mutex guards the map and the counter, which
// callbacks write while the test waits. Statuses are kept as a list per job, so a second callback
// for the same job would show up and not overwrite the first.
struct Completion
{
    std::mutex mutex;
    std::condition_variable cv;
    std::map<AsyncDecompressJob*, std::vector<int>> statuses;
    size_t calls = 0;
};
// The callback receives just the job and its status, and the job's private field is taken by the
// caller's pointer, so the collector is reached through this global. It has to be set before the
// first job is queued and stay set until the last callback has run.
Completion* g_completion = nullptr;

// What the static half's trampoline does: the working copy's private field holds the caller's job.
void onComplete(AsyncDecompressJob* copy, DecodeStatus status)
{
    // Read before the copy is deleted. The caller's address, not that of the copy, is the key
    // under which the test looks for its results.
    auto* caller = static_cast<AsyncDecompressJob*>(copy->privateData);
    std::lock_guard lock(g_completion->mutex);
    g_completion->statuses[caller].push_back(status);
    ++g_completion->calls;
    g_completion->cv.notify_all();
    // An accepted copy belongs to the callback, which frees it here. That makes exactly one
    // callback per job a matter of memory as well as of counting.
    delete copy;
}

// Builds the heap copy that is queued in place of the caller's job. Once the queue accepts it,
// onComplete frees it; when the queue refuses it, no callback comes and the caller has to delete
// it.
AsyncDecompressJob* workingCopy(AsyncDecompressJob& caller, void* clipHandle)
{
    // The copy takes the abort flag as it stands now. Setting the caller's flag later does not
    // change the copy.
    auto* copy = new AsyncDecompressJob(caller);
    copy->clip = static_cast<Clip*>(clipHandle);
    copy->privateData = &caller;
    copy->callback = onComplete;
    return copy;
}

} // namespace

// Runs the same sequence on both decoders: jobs that finish or are cancelled, one that is refused,
// and forty that are overtaken by the close. One clip serves both passes and is released after the
// second decoder is gone.
TEST_F(ZarnK7QLibraryTest, AsyncDecodersCallBackOncePerJobAndReadTheCallersAbortFlag)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = 6;
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, options));
    Completion completion;
    g_completion = &completion;

    for (bool gpu : {false, true}) {
        SCOPED_TRACE(gpu ? "gpu queue" : "cpu");
        // The previous pass closed and destroyed its decoder, so no callback is due while the
        // collector is cleared.
        completion.statuses.clear();
        completion.calls = 0;
        void* d = gpu ? lib.CGB() : lib.CAB();
        ASSERT_EQ(gpu ? lib.CGC(d) : lib.CAH(d, 2, false), 0);
        // Only the clip is filled in, as that is enough to ask for the output size.
        AsyncDecompressJob probe;
        probe.clip = static_cast<Clip*>(clip);
        const unsigned long size = gpu ? lib.CGG(&probe) : lib.CAG(&probe);
        // 4096 bytes in front of the samples and two bytes for each sample. The checks of the
        // results below rely on this layout.
        ASSERT_EQ(size, 4096u + spec.width * spec.height * 2);
        if (gpu) {
            const void* clipObject = clip; // a Clip object holds only its handle
            // Unlike the job's clip field, which is given the handle itself, this entry is given
            // the address of a variable that holds the handle.
            EXPECT_EQ(lib.CGF(d, static_cast<const Clip*>(static_cast<const void*>(&clipObject))), 0);
        }

        constexpr int kJobs = 12;
        // Sized once and not resized afterwards: the addresses of these jobs are the map's keys,
        // and the library reads their abort flags while the jobs are queued.
        std::vector<AsyncDecompressJob> jobs(kJobs);
        std::vector<std::vector<uint8_t>> buffers(kJobs, std::vector<uint8_t>(size));
        for (int i = 0; i < kJobs; ++i) {
            // Twelve jobs ask for each of the six frames twice. Jobs 2, 5, 8 and 11 are aborted,
            // which leaves eight that have to deliver samples.
            jobs[i].frame = i % 6;
            jobs[i].mode = ModeDFRP;
            jobs[i].outputBuffer = buffers[i].data();
            jobs[i].outputBufferSize = size;
            // Every third job is aborted by its caller after the copy was made and before it is queued:
            // only a library that reads the caller's job sees it.
            AsyncDecompressJob* copy = workingCopy(jobs[i], clip);
            // Stored atomically because decoder threads may read the flag. Relaxed order is
            // enough, as no other data is handed over through it.
            if (i % 3 == 2)
                __atomic_store_n(&jobs[i].abort, true, __ATOMIC_RELAXED);
            ASSERT_EQ(gpu ? lib.CGE(d, copy) : lib.CAE(d, copy), 0);
        }
        // A refused job gets no callback.
        AsyncDecompressJob small;
        small.outputBuffer = buffers[0].data();
        // Far below the size asked for above, so the queue call itself has to refuse the job.
        small.outputBufferSize = 16;
        AsyncDecompressJob* refused = workingCopy(small, clip);
        EXPECT_EQ(gpu ? lib.CGE(d, refused) : lib.CAE(d, refused), DecodeInvalidBuffer);
        delete refused;
        {
            std::unique_lock lock(completion.mutex);
            // The time limit turns a lost callback into a failed test instead of an endless wait.
            // Testing the counter in the predicate also covers callbacks that ran before the wait
            // began.
            ASSERT_TRUE(completion.cv.wait_for(lock, std::chrono::seconds(30),
                                               [&] { return completion.calls >= kJobs; }));
        }
        for (int i = 0; i < kJobs; ++i) {
            // Indexing creates an empty list for a job that never reported, so the size check
            // fails cleanly for it.
            const auto& st = completion.statuses[&jobs[i]];
            ASSERT_EQ(st.size(), 1u) << i;
            if (i % 3 == 2) {
                EXPECT_EQ(st[0], DecodeCancelled) << i;
                continue;
            }
            ASSERT_EQ(st[0], DecodeOK) << i;
            // The decoded samples have to equal the mosaic the fixture generated for that frame,
            // bit for bit, starting after the first 4096 bytes.
            const auto want = pellix::test::fixtureMosaic(spec, 0, jobs[i].frame);
            EXPECT_EQ(std::memcmp(buffers[i].data() + 4096, want.data(), want.size() * 2), 0) << i;
            EXPECT_EQ(std::memcmp(buffers[i].data(), "K7RW", 4), 0);
        }
        // Uses count because indexing would itself add the key.
        EXPECT_EQ(completion.statuses.count(&small), 0u);
        // Jobs still queued at close complete with 13.
        std::vector<AsyncDecompressJob> late(40);
        std::vector<uint8_t> lateBuffer(size);
        for (auto& j : late) {
            j.frame = 0;
            j.outputBuffer = lateBuffer.data(); // decodes write the same bytes; only the count matters here
            j.outputBufferSize = size;
            ASSERT_EQ(gpu ? lib.CGE(d, workingCopy(j, clip)) : lib.CAE(d, workingCopy(j, clip)), 0);
        }
        // Closing has to return only after the last callback: the next check expects all 12 + 40 =
        // 52 calls without waiting for them. The refused job is not among them.
        EXPECT_EQ(gpu ? lib.CGD(d) : lib.CAD(d), 0);
        {
            std::lock_guard lock(completion.mutex);
            EXPECT_EQ(completion.calls, size_t(kJobs + 40));
            for (auto& j : late) {
                ASSERT_EQ(completion.statuses[&j].size(), 1u);
                // Which of the two a job gets depends on whether a thread took it before the
                // close, so both are accepted.
                EXPECT_TRUE(completion.statuses[&j][0] == DecodeOK ||
                            completion.statuses[&j][0] == DecodeCancelled);
            }
        }
        gpu ? lib.CGA(d) : lib.CAA(d);
    }
    lib.AAA(clip);
    g_completion = nullptr;
}

// Each table row departs from a working decode in one respect, so the status can be put down to
// that respect alone. After the table come a closed clip, damaged frame data and a file that is no
// clip.
TEST_F(ZarnK7QLibraryTest, BadBuffersAndParametersAnswerTheirStatuses)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = 3;
    // Frames run from 0 to 2 with frame 1 dropped, so 3 is the first number past the end.
    options.dropped = {1};
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, options));
    const uint64_t rowBytes = spec.width * 6;
    std::vector<uint8_t> out(rowBytes * spec.height);
    // One byte short, to test the exact limit of the size check.
    std::vector<uint8_t> tooSmall(out.size() - 1);
    std::vector<uint8_t> empty;
    struct Case
    {
        const char* what;
        unsigned long track, frame;
        VideoPixelType type;
        std::vector<uint8_t>* buffer;
        uint64_t bytesPerRow;
        int want;
    } cases[] = {
        {"fine", 0, 0, PixelRB6I, &out, rowBytes, DecodeOK},
        {"null buffer", 0, 0, PixelRB6I, &empty, rowBytes, DecodeInvalidBuffer},
        {"small buffer", 0, 0, PixelRB6I, &tooSmall, rowBytes, DecodeInvalidBuffer},
        {"short rows", 0, 0, PixelRB6I, &out, rowBytes - 1, DecodeInvalidBytesPerRow},
        {"frame past the end", 0, 3, PixelRB6I, &out, rowBytes, DecodeOutOfRange},
        {"dropped frame", 0, 1, PixelRB6I, &out, rowBytes, DecodeDroppedFrame},
        {"unknown pixel type", 0, 0, VideoPixelType(0x41424344), &out, rowBytes, DecodeInvalidPixelType},
        {"raw hand-off is not a frame decode", 0, 0, PixelRW6P, &out, rowBytes, DecodeInvalidPixelType},
        {"second track of a one-track clip", 1, 0, PixelRB6I, &out, rowBytes, DecodeNotDuospanClip},
        {"no such track", 2, 0, PixelRB6I, &out, rowBytes, DecodeInvalidParameter},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t>& b = *c.buffer;
        VideoDecodeJob job;
        job.mode = ModeDFRP;
        job.pixelType = c.type;
        // An empty vector may return a non-null data pointer, so null is passed explicitly.
        job.outputBuffer = b.empty() ? nullptr : b.data();
        job.outputBufferSize = b.size();
        job.bytesPerRow = c.bytesPerRow;
        EXPECT_EQ(lib.AAM(clip, c.track, c.frame, &job), c.want) << c.what;
    }
    EXPECT_EQ(lib.AAM(clip, 0, 0, nullptr), DecodeInvalidParameter);
    // Closing keeps the handle usable: it still answers a load status and refuses decodes with a
    // status of its own, until AAA releases it.
    lib.AAF(clip);
    EXPECT_EQ(lib.AAD(clip), LoadNotOpened);
    EXPECT_EQ(decode(clip, 0, 0, ModeDFRP, PixelRB6I, out, rowBytes), DecodeClipNotOpen);
    lib.AAA(clip);

    // A payload whose bytes changed fails its CRC: status 6, never a crash.
    k7q::ClipSpec other = spec;
    other.clip = 2;
    const std::string path = pellix::test::makeK7QClip(dir.path(), other, pellix::test::K7QFixtureOptions());
    {
        // Opened for reading as well as writing, since opening for output alone would empty the
        // file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 + 1024 + 100);
        const char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        f.write(junk, sizeof junk);
    }
    void* corrupt = openClip(path);
    EXPECT_EQ(decode(corrupt, 0, 0, ModeDFRP, PixelRB6I, out, rowBytes), DecodeFailed);
    // The damage lies in frame 0, and the next frame of the same file has to decode as before.
    EXPECT_EQ(decode(corrupt, 0, 1, ModeDFRP, PixelRB6I, out, rowBytes), DecodeOK);
    lib.AAA(corrupt);

    // Opening a file that is not a clip answers its load status.
    const std::string junkPath = dir.file("junk.K7Q");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // library opens the file.
    std::ofstream(junkPath) << "not a clip";
    // A handle comes back even though the file cannot be loaded. The reason is had from AAE, and
    // the handle still has to be released.
    void* junk = lib.AAC(junkPath.c_str());
    EXPECT_EQ(lib.AAD(junk), LoadNotOpened);
    EXPECT_EQ(lib.AAE(junk, junkPath.c_str()), LoadNotRawFile);
    lib.AAA(junk);
}

// Covers the queries on an open clip, the as-shot settings, metadata of a decode, the LUT entries
// and, at the end, finalising and initialising the library again.
TEST_F(ZarnK7QLibraryTest, ClipQueriesLooksLutsAndFinalizeLeavesNoThread)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    pellix::test::K7QFixtureOptions options;
    options.frames = 4;
    options.markers = {2};
    const std::string path = pellix::test::makeK7QClip(dir.path(), spec, options);
    void* clip = openClip(path);
    EXPECT_EQ(lib.AAL(clip), 1u);
    EXPECT_EQ(lib.ABS(clip), 1u);
    Marker marker;
    ASSERT_TRUE(lib.ABT(clip, 0, &marker));
    EXPECT_EQ(marker.type, 1);
    EXPECT_EQ(marker.frame, 2u);
    EXPECT_STREQ(lib.ABE(clip, 1), "10:00:00:01");
    Transfer text;
    ASSERT_TRUE(lib.ABM(clip, "camera_model", &text));
    EXPECT_STREQ(text.Retrieve(), "K7Q Simulator");
    EXPECT_EQ(lib.ABQ(clip, "camera_model"), 2);
    EXPECT_EQ(lib.ABQ(clip, "no_such_item"), -1);
    EXPECT_EQ(lib.ACG(clip), 3);

    ImageProcessingSettings asShot;
    // Filled with a pattern first, so a byte the library left alone would keep 0x5A; the reserved
    // byte checked below has to come back as zero.
    std::memset(static_cast<void*>(&asShot), 0x5A, sizeof asShot);
    ASSERT_EQ(lib.AAO(clip, &asShot), 0);
    EXPECT_EQ(asShot.ISO, 800u); // the camera's
    EXPECT_EQ(asShot.Kelvin, 5600.0f);
    EXPECT_EQ(asShot.reserved393[6], 0); // every byte defined

    // Metadata of a frame decode lands in the caller's metadata object.
    void* md = lib.BAB();
    std::vector<uint8_t> out(spec.width * spec.height * 4);
    VideoDecodeJob job;
    job.mode = ModeDFRP;
    job.pixelType = PixelBRA8;
    job.outputBuffer = out.data();
    job.outputBufferSize = out.size();
    job.bytesPerRow = spec.width * 4;
    job.metadata = static_cast<Metadata*>(md);
    ASSERT_EQ(lib.AAM(clip, 0, 3, &job), 0);
    EXPECT_TRUE(lib.BAD(md, "abs_timecode"));
    EXPECT_EQ(lib.BAF(md, "black_level"), spec.blackLevel);
    lib.BAA(md);
    // The job is used once more at the end of the test, when the metadata object no longer exists.
    job.metadata = nullptr;

    // Sidecar path rule and the LUT entries.
    Transfer vmk;
    // Works on the text of the path alone, as no such file exists here: the segment's _001.K7Q
    // goes and .VMK takes its place in the same folder.
    ASSERT_TRUE(lib.HAG("/media/A001_C001_0101AB.VDF/A001_C001_0101AB_001.K7Q", &vmk));
    EXPECT_STREQ(vmk.Retrieve(), "/media/A001_C001_0101AB.VDF/A001_C001_0101AB.VMK");
    {
        // The scope closes the stream, so the whole table is on disk before it is loaded. It is
        // the identity table with two steps a side, red changing fastest.
        std::ofstream lutFile(dir.file("look.cube"));
        lutFile << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    }
    void* lut = lib.HAA("look.cube", dir.path().c_str());
    ASSERT_TRUE(lut);
    EXPECT_EQ(lib.HAA(dir.file("look.cube").c_str(), nullptr), lut); // one handle per file
    EXPECT_EQ(lib.HAD(lut), 2);
    EXPECT_EQ(std::string(lib.HAB(lut)), dir.file("look.cube"));
    // Unloading sets the pointer it is given to null, so a copy is passed and lut stays available
    // for the checks that follow.
    void* copy = lut;
    lib.HAC(&copy);
    EXPECT_EQ(copy, nullptr);
    lib.HAC(&copy); // a second unload of a shared handle is harmless
    EXPECT_EQ(lib.HAD(lut), 2);
    EXPECT_EQ(lib.HAA("missing.cube", dir.path().c_str()), nullptr);

    void* d = lib.CAB();
    ASSERT_EQ(lib.CAH(d, 3, false), 0);
    // Makes sure there are threads to be joined; otherwise the check after Finalize would prove
    // nothing.
    EXPECT_GT(threadCount(), threadsBefore);
    lib.AAA(clip);
    lib.Finalize(); // joins the pool and the decoder's threads; the decoder object stays valid
    // A joined thread may linger in /proc for a moment after it has exited.
    // None of the library's threads is left; a thread started before it may have ended meanwhile.
    for (int i = 0; i < 6000 && threadCount() > threadsBefore; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(threadCount(), threadsBefore);
    lib.CAA(d);
    // Finalised libraries can be initialised again (the loader does so on every start).
    ASSERT_EQ(lib.Initialize(0, &store, nullptr, 0), 0);
    void* again = openClip(path);
    // The job still points at the buffer and settings of the earlier decode, so the same request
    // has to work after the restart.
    EXPECT_EQ(lib.AAM(again, 0, 0, &job), 0);
    lib.AAA(again);
}

namespace {
// What a running trim reports, in order of arrival. The mutex guards both fields, since the
// callback may run on another thread than the waiting test.
struct TrimProgress
{
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<int> statuses;
    bool finished = false;
};
// Here the collector comes in through the data pointer given with the request. Every status other
// than CreateFrameAdded is taken as the last one and wakes the test.
bool onTrim(CreateStatus status, void* data, unsigned long, unsigned long)
{
    auto* p = static_cast<TrimProgress*>(data);
    std::lock_guard lock(p->mutex);
    p->statuses.push_back(status);
    if (status != CreateFrameAdded) {
        p->finished = true;
        p->cv.notify_all();
    }
    return true;
}
} // namespace

// The source's four frames are copied in part by a trim and singly by a snapshot. Both results are
// opened as clips of their own, and a frame of each is compared with its source frame after
// decoding.
TEST_F(ZarnK7QLibraryTest, TrimsAndSnapshotsCopyTheStoredFrames)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.audio = true;
    pellix::test::K7QFixtureOptions options;
    options.frames = 4;
    options.markers = {2};
    void* source = openClip(pellix::test::makeK7QClip(dir.path(), spec, options));
    const std::string outDir = dir.file("out");
    ASSERT_EQ(::mkdir(outDir.c_str(), 0755), 0);

    // Starting at frame 2, nine frames would reach far past the four there are. This and the next
    // request are refused at once, so they need no callback.
    EXPECT_EQ(lib.ABU(source, outDir.c_str(), 2, 9, true, nullptr, nullptr, CreateFps(0), 0),
              CreateRequestOutOfRange);
    EXPECT_EQ(lib.ABU(source, dir.file("missing").c_str(), 0, 1, true, nullptr, nullptr, CreateFps(0), 0),
              CreateInvalidPath);
    TrimProgress progress;
    // The trim runs on after the call returns, so progress has to live until the final status has
    // arrived; the wait below sees to that.
    ASSERT_EQ(lib.ABU(source, outDir.c_str(), 1, 2, true, &progress, onTrim, CreateFps(0), 0), CreateStarted);
    {
        std::unique_lock lock(progress.mutex);
        ASSERT_TRUE(progress.cv.wait_for(lock, std::chrono::seconds(30), [&] { return progress.finished; }));
    }
    EXPECT_EQ(progress.statuses, (std::vector<int>{CreateFrameAdded, CreateFrameAdded, CreateDone}));
    const std::string trimmed = outDir + "/" + spec.segmentName(1);
    void* trim = openClip(trimmed);
    EXPECT_EQ(lib.AAX(trim), 2u);
    EXPECT_STREQ(lib.ABE(trim, 0), "10:00:00:01"); // time codes start at the first frame
    EXPECT_EQ(lib.ABS(trim), 1u);                  // the marker of source frame 2
    EXPECT_EQ(lib.AAY(trim), lib.AAY(source));
    std::vector<uint8_t> a(spec.width * spec.height * 6), b(a.size());
    // The trim starts at source frame 1, which makes source frame 2 its frame 1.
    ASSERT_EQ(decode(source, 0, 2, ModeDFRP, PixelRB6I, a, spec.width * 6), 0);
    ASSERT_EQ(decode(trim, 0, 1, ModeDFRP, PixelRB6I, b, spec.width * 6), 0);
    EXPECT_EQ(a, b);
    // An existing file is not overwritten; the snapshot below answers the same way when it is
    // asked for twice.
    EXPECT_EQ(lib.ABU(source, outDir.c_str(), 0, 1, true, nullptr, nullptr, CreateFps(0), 0),
              CreateFailedToCreateDestination); // the file exists
    lib.AAA(trim);

    const std::string still = dir.file("A001.00000003F.K7Q");
    // A snapshot is finished when the call returns, unlike the trim, which only reports that it
    // has started.
    EXPECT_EQ(lib.ABV(source, still.c_str(), 3), CreateDone);
    void* snap = openClip(still);
    EXPECT_EQ(lib.AAX(snap), 1u);
    EXPECT_EQ(lib.AAY(snap), 0u);
    ASSERT_EQ(decode(source, 0, 3, ModeDFRP, PixelRB6I, a, spec.width * 6), 0);
    ASSERT_EQ(decode(snap, 0, 0, ModeDFRP, PixelRB6I, b, spec.width * 6), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(lib.ABV(source, still.c_str(), 3), CreateFailedToCreateDestination);
    EXPECT_EQ(lib.ABV(source, dir.file("x.K7Q").c_str(), 4), CreateRequestOutOfRange);
    lib.AAA(snap);
    lib.AAA(source);
}

// Four decodes settle when the second track counts: no HDR settings and default ones give the same
// picture, the motion blend changes it, and on a clip with one track the motion blend changes
// nothing.
TEST_F(ZarnK7QLibraryTest, MotionBlendUsesTheSecondTrackOnlyWhenAskedAndPresent)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.imageTracks = 2;
    ASSERT_TRUE(spec.setItem("hdr_stops_over", "2"));
    void* two = openClip(pellix::test::makeK7QClip(dir.path(), spec, pellix::test::K7QFixtureOptions()));
    k7q::ClipSpec single = pellix::test::tinySpec();
    single.clip = 2;
    void* one = openClip(pellix::test::makeK7QClip(dir.path(), single, pellix::test::K7QFixtureOptions()));
    const uint64_t rowBytes = spec.width * 6;
    // Decodes frame 0 with the given HDR settings, or with none for null, and returns the bytes
    // for comparison. The cast is needed because the job's field is not const.
    auto decodeWith = [&](void* clip, const HdrProcessingSettings* hdr) {
        std::vector<uint8_t> out(rowBytes * spec.height);
        VideoDecodeJob job;
        job.mode = ModeDFRP;
        job.pixelType = PixelRB6I;
        job.outputBuffer = out.data();
        job.outputBufferSize = out.size();
        job.bytesPerRow = rowBytes;
        job.hdrProcessingSettings = const_cast<HdrProcessingSettings*>(hdr);
        EXPECT_EQ(lib.AAM(clip, 0, 0, &job), 0);
        return out;
    };
    HdrProcessingSettings simple;
    HdrProcessingSettings motion;
    motion.BlendAlgorithm = HdrMotionBlend;
    const auto plain = decodeWith(two, nullptr);
    EXPECT_EQ(decodeWith(two, &simple), plain);
    EXPECT_NE(decodeWith(two, &motion), plain); // the fixture's ramps pass the hand-over point
    EXPECT_EQ(decodeWith(one, &motion), decodeWith(one, nullptr));
    lib.AAA(two);
    lib.AAA(one);
}

// What a file or a caller may hand the motion blend outside its range: stops past 0..16 and amounts past
// -1..1 develop as the nearest in range, and what is not a number as none (0).
TEST_F(ZarnK7QLibraryTest, MotionBlendTakesStopsAndAmountsOutOfRangeAsTheNearestInRange)
{
    pellix::test::TempDir dir;
    // Each clip made by the lambda takes the next number, and with it a folder of its own in the
    // shared directory.
    unsigned clipNumber = 10;
    auto clipWithStops = [&](float stops) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.imageTracks = 2;
        spec.clip = clipNumber++;
        // Set as a float by its tag, so that NaN and the infinities can be tried without a text
        // form.
        spec.items.setFloat(k7q::tag::HdrStopsOver, stops);
        pellix::test::K7QFixtureOptions options;
        options.frames = 1;
        return openClip(pellix::test::makeK7QClip(dir.path(), spec, options));
    };
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    const uint64_t rowBytes = spec.width * 6;
    // Exposure down, so the blended highlights develop below white.
    ImageProcessingSettings graded;
    graded.ExposureAdjust = -4.0f;
    // Decodes frame 0 with the motion blend, varying only the amount, so two results differ only
    // through the amount or the clip's stops.
    auto blended = [&](void* clip, float amount) {
        std::vector<uint8_t> out(rowBytes * spec.height);
        HdrProcessingSettings motion;
        motion.BlendAlgorithm = HdrMotionBlend;
        motion.Bias = amount;
        VideoDecodeJob job;
        job.mode = ModeDFRP;
        job.pixelType = PixelRB6I;
        job.outputBuffer = out.data();
        job.outputBufferSize = out.size();
        job.bytesPerRow = rowBytes;
        job.hdrProcessingSettings = &motion;
        job.imageProcessingSettings = &graded;
        EXPECT_EQ(lib.AAM(clip, 0, 0, &job), 0);
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    void* const three = clipWithStops(3.0f);
    // Each amount is paired with the one it has to act like. 5 acts like the limit 1, but an
    // infinity is treated as NaN is and acts like 0, not like the nearer limit.
    const struct
    {
        float amount, inRange;
    } amounts[] = {{5.0f, 1.0f}, {-5.0f, -1.0f}, {nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}};
    for (const auto& a : amounts) {
        SCOPED_TRACE("amount " + std::to_string(a.amount));
        EXPECT_EQ(blended(three, a.amount), blended(three, a.inRange));
    }
    // Without this the equalities above would also hold for a library that ignored the amount. The
    // comparison of 0 and 16 stops below does the same for the stops.
    EXPECT_NE(blended(three, 1.0f), blended(three, -1.0f)) << "the fixture's highlights take the amount";
    void* const none = clipWithStops(0.0f);
    void* const most = clipWithStops(16.0f);
    EXPECT_NE(blended(none, 0.5f), blended(most, 0.5f)) << "the fixture's highlights take the stops";
    lib.AAA(none);
    lib.AAA(most);
    const struct
    {
        float stops, inRange;
    } stops[] = {{-3.0f, 0.0f}, {40.0f, 16.0f}, {nan, 0.0f}, {inf, 0.0f}};
    // The stops are stored in the clip, so each pair needs two clips that differ in nothing else
    // but their number. They are compared at a negative and a positive amount.
    for (const auto& s : stops) {
        SCOPED_TRACE("stops " + std::to_string(s.stops));
        void* const outside = clipWithStops(s.stops);
        void* const inside = clipWithStops(s.inRange);
        for (float amount : {-1.0f, 0.5f})
            EXPECT_EQ(blended(outside, amount), blended(inside, amount));
        lib.AAA(outside);
        lib.AAA(inside);
    }
    lib.AAA(three);
}

// Sets masks through ADA and reads their effect from the raw samples, before any demosaic could
// spread it. A last argument of 1 stores the list and 0 reads it back.
TEST_F(ZarnK7QLibraryTest, PixelMasksReplaceTheMaskedSitesByTheirSameColourNeighbours)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, 2));
    const std::vector<uint16_t> plain = pellix::test::fixtureMosaic(spec, 0, 1);
    auto at = [&](const std::vector<uint16_t>& m, int x, int y) { return m[size_t(y) * spec.width + x]; };
    // Fetches frame 1 again on each call, so it shows the masks in force at that moment.
    auto rawSamples = [&] {
        const std::vector<uint8_t> raw = rawFrame(clip, 1);
        std::vector<uint16_t> s(plain.size());
        std::memcpy(s.data(), raw.data() + 4096, s.size() * 2);
        return s;
    };
    // (20, 10) inside; (22, 10), its masked neighbour, drops out of its mean; (0, 0) a corner; one
    // location outside the image, which is ignored.
    PixelLocation list[4];
    const int sites[4][2] = {{20, 10}, {22, 10}, {0, 0}, {500, 3}};
    for (int i = 0; i < 4; ++i) {
        list[i].type = 1;
        list[i].x = uint16_t(sites[i][0]);
        list[i].y = uint16_t(sites[i][1]);
    }
    bool enabled = false;
    int count = 4;
    ASSERT_EQ(lib.ADA(clip, &enabled, &count, list, 1), 0);
    EXPECT_TRUE(rawSamples() == plain); // stored, not enabled
    enabled = true;
    ASSERT_EQ(lib.ADA(clip, &enabled, &count, list, 1), 0);
    const std::vector<uint16_t> masked = rawSamples();
    // The expected value worked out independently: the mean of up to eight neighbours two sites
    // away, which have the same colour in a two by two mosaic. Sites outside the image and those
    // in skip are left out.
    auto mean = [&](int x, int y, std::initializer_list<std::pair<int, int>> skip) {
        unsigned sum = 0, n = 0;
        for (int dy = -2; dy <= 2; dy += 2)
            for (int dx = -2; dx <= 2; dx += 2) {
                const int nx = x + dx, ny = y + dy;
                bool skipped = (dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= int(spec.width) ||
                               ny >= int(spec.height);
                for (const auto& s : skip)
                    skipped = skipped || (s.first == nx && s.second == ny);
                if (!skipped) {
                    sum += at(plain, nx, ny);
                    ++n;
                }
            }
        // Adding half the count rounds to the nearest. At the corner (0, 0) three neighbours
        // remain: a sum of 11 gives (11 + 1) / 3 = 4, where plain division would give 3.
        return uint16_t((sum + n / 2) / n);
    };
    EXPECT_EQ(at(masked, 20, 10), mean(20, 10, {{22, 10}}));
    EXPECT_EQ(at(masked, 22, 10), mean(22, 10, {{20, 10}}));
    EXPECT_EQ(at(masked, 0, 0), mean(0, 0, {}));
    size_t changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        changed += masked[i] != plain[i];
    // At most three and not exactly three, because a mean may equal the sample it replaces.
    EXPECT_LE(changed, 3u);

    // Reading: the count goes in as the capacity and comes back as the stored number.
    PixelLocation back[2];
    bool on = false;
    // Room for two of the four stored entries: two are filled in and the count comes back as 4,
    // which tells the caller how large a list to bring.
    int capacity = 2;
    ASSERT_EQ(lib.ADA(clip, &on, &capacity, back, 0), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(capacity, 4);
    EXPECT_EQ(back[1].x, 22);
    EXPECT_EQ(back[1].type, 1u);
    int negative = -1;
    EXPECT_EQ(lib.ADA(clip, &on, &negative, back, 1), DecodeInvalidParameter);
    int none = 0;
    ASSERT_EQ(lib.ADA(clip, &on, &none, nullptr, 1), 0); // an empty list clears them
    EXPECT_TRUE(rawSamples() == plain);
    lib.AAA(clip);
}

// Cuts one frame's block out of the clip file and runs it through the entries that take memory,
// comparing each answer with that of the clip it came from.
TEST_F(ZarnK7QLibraryTest, ImageBlocksInMemoryDecodeLikeTheirClipFrames)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    // A camera LUT named in the blocks, lying in the folder a buffer decode runs from: a block in memory
    // has no clip folder, so it must not be picked up from there.
    k7q::ClipWriter writer;
    ASSERT_TRUE(writer.create(dir.path(), spec)) << writer.error();
    for (uint64_t f = 0; f < 2; ++f) {
        const std::vector<uint16_t> mosaic = pellix::test::fixtureMosaic(spec, 0, f);
        k7q::Frame frame;
        frame.mosaic[0] = mosaic.data();
        ASSERT_TRUE(frame.items.setByKey("3d_lut_enabled", "1"));
        ASSERT_TRUE(frame.items.setByKey("3d_lut", "camera.cube"));
        ASSERT_TRUE(writer.addFrame(frame)) << writer.error();
    }
    const std::string path = pellix::test::firstSegment(writer.finish(), spec);
    {
        std::ofstream lut(dir.file("camera.cube"));
        lut << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
    }
    void* clip = openClip(path);
    // Asks the clip where a frame's block lies and reads those bytes straight from the file. Both
    // frames have to be in the first segment, as that is the one file read.
    auto block = [&](unsigned long frame) {
        unsigned long long offset = 0, size = 0;
        EXPECT_TRUE(lib.ACA(clip, 0, 0, frame, &offset, &size));
        std::ifstream in(path, std::ios::binary);
        in.seekg(std::streamoff(offset));
        std::vector<uint8_t> bytes(size);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
        return bytes;
    };
    const std::vector<uint8_t> one = block(1);
    unsigned w = 0, h = 0;
    ASSERT_EQ(lib.SAF(one.data(), one.size(), &w, &h), 0);
    EXPECT_EQ(w, spec.width);
    EXPECT_EQ(h, spec.height);
    void* md = lib.BAB();
    ASSERT_EQ(lib.SAA(one.data(), one.size(), md), 0);
    EXPECT_EQ(lib.BAF(md, "black_level"), spec.blackLevel);
    lib.BAA(md);
    ImageProcessingSettings fromBlock, fromClip;
    ASSERT_EQ(lib.SAE(one.data(), one.size(), &fromBlock), 0);
    ASSERT_EQ(lib.AAO(clip, &fromClip), 0);
    EXPECT_EQ(fromBlock.Kelvin, fromClip.Kelvin);
    EXPECT_EQ(fromBlock.ISO, fromClip.ISO);
    EXPECT_EQ(fromBlock.Creative3DLut, nullptr);
    char cwd[4096] = {};
    ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
    // The working directory belongs to the whole process, so it is put back right after the call.
    // The checks in between are EXPECTs because a failed ASSERT would leave the test before that.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_EQ(lib.SAE(one.data(), one.size(), &fromBlock), 0);
    EXPECT_EQ(fromBlock.Creative3DLut, nullptr);
    ASSERT_EQ(::chdir(cwd), 0);

    // The same bits as the frame decode with the same settings.
    const uint64_t rowBytes = spec.width * 6;
    std::vector<uint8_t> fromMemory(rowBytes * spec.height), fromFile(fromMemory.size());
    VideoDecodeJob job;
    job.mode = ModeDFRP;
    job.pixelType = PixelRB6I;
    job.outputBuffer = fromMemory.data();
    job.outputBufferSize = fromMemory.size();
    job.bytesPerRow = rowBytes;
    job.imageProcessingSettings = &fromClip;
    // The job points at fromClip, so clearing the LUT here affects both decodes. A clip has a
    // folder in which its LUT may be found and a block has none, so the comparison is made without
    // one.
    fromClip.Creative3DLut = nullptr;
    fromClip.Creative3DLutEnabled = false;
    ASSERT_EQ(lib.SAB(one.data(), one.size(), &job), 0);
    ASSERT_EQ(decode(clip, 0, 1, ModeDFRP, PixelRB6I, fromFile, rowBytes, &fromClip), 0);
    EXPECT_TRUE(fromMemory == fromFile);

    // Broken blocks answer their statuses.
    std::vector<uint8_t> flipped = one;
    flipped[flipped.size() - 3] ^= 0x40; // inside the payload: its CRC fails
    // The first half of the block only, so it ends before its data does.
    std::vector<uint8_t> cut(one.begin(), one.begin() + one.size() / 2);
    // A dropped frame's stub: the block's common header with the dropped bit and nothing after it.
    std::vector<uint8_t> dropped(4096, 0);
    std::copy(one.begin(), one.begin() + 64, dropped.begin());
    const uint8_t stubLength[4] = {0x80, 0x00, 0x00, 0x40};
    // Replaces the first four bytes of the copied header. Read high byte first, the low part is
    // 0x40 = 64, the number of bytes copied, and the top bit marks the frame as dropped.
    std::copy(stubLength, stubLength + 4, dropped.begin());
    EXPECT_EQ(lib.SAB(flipped.data(), flipped.size(), &job), DecodeFailed);
    EXPECT_EQ(lib.SAB(cut.data(), cut.size(), &job), DecodeFailed);
    EXPECT_EQ(lib.SAB(dropped.data(), dropped.size(), &job), DecodeDroppedFrame);
    EXPECT_EQ(lib.SAB(nullptr, 0, &job), DecodeInvalidBuffer);
    EXPECT_EQ(lib.SAF(cut.data(), cut.size(), &w, &h), DecodeFailed);
    lib.AAA(clip);
}

// The sidecar's name comes from the segment's by removing the digits of the segment number and
// then the underscore. A001_C001_011212_001 loses 001, then _, and stops there, so a suffix made
// of digits survives.
TEST_F(ZarnK7QLibraryTest, SidecarPathsStripDigitsThenUnderscoresFromTheBaseName)
{
    struct Case
    {
        const char* monthDay;
        const char* suffix;
        unsigned reel, clip;
        const char* base; // of the sidecar
    };
    const Case cases[] = {
        {"0101", "AB", 1, 1, "A001_C001_0101AB"},    // ends in letters
        {"0315", "X7", 1, 1, "A001_C001_0315X7"},    // mixed: a letter then a digit
        {"0112", "12", 1, 1, "A001_C001_011212"},    // all digits
        {"0112", "13", 1, 1, "A001_C001_011213"},    // the next clip of that card keeps its own
        {"1231", "9Z", 12, 345, "A012_C345_12319Z"}, // longer reel and clip numbers
    };
    pellix::test::TempDir dir;
    for (const Case& c : cases) {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.monthDay = c.monthDay;
        spec.suffix = c.suffix;
        spec.reel = c.reel;
        spec.clip = c.clip;
        const std::string path = pellix::test::makeK7QClip(dir.path(), spec, 1);
        const std::string expected = dir.path() + "/" + c.base + ".VDF/" + c.base + ".VMK";
        // Confirms first that the fixture named the file as the table expects, as the later checks
        // rest on that path.
        ASSERT_EQ(path, dir.path() + "/" + c.base + ".VDF/" + c.base + "_001.K7Q");

        Transfer global;
        ASSERT_TRUE(lib.HAG(path.c_str(), &global));
        EXPECT_EQ(global.Retrieve(), expected);
        void* clip = openClip(path);
        // The path the open clip reports has to be the same as the one derived from the file name
        // alone.
        EXPECT_EQ(std::string(lib.AAH(clip)), expected);
        // There is no sidecar until ABW writes one; the file is then read back from the expected
        // path to show where it went and that its text is unchanged.
        EXPECT_FALSE(lib.ACK(clip));
        ASSERT_EQ(lib.ABW(clip, "<vmk/>"), 0);
        EXPECT_TRUE(lib.ACK(clip));
        std::ifstream written(expected);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "<vmk/>") << c.base;
        lib.AAA(clip);
    }
}

// Of the six frames written, 0 to 3 lie in the first segment and 4 and 5 in the second. With the
// first one deleted, the clip is opened by its second segment.
TEST_F(ZarnK7QLibraryTest, AClipWithoutItsFirstSegmentLogsTheGapAndKeepsItsTimeCodes)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 512;
    spec.height = 256;
    spec.codec = k7q::Codec::Plain; // four frames a segment at 1 MiB
    spec.rotationSize = 1024 * 1024;
    const std::string first = pellix::test::makeK7QClip(dir.path(), spec, 6);
    ::unlink(first.c_str());
    // The last eight characters are _001.K7Q, which are replaced by the ending of the second
    // segment.
    const std::string second = first.substr(0, first.size() - 8) + "_002.K7Q";

    ::testing::internal::CaptureStderr();
    void* clip = openClip(second);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(second), std::string::npos) << log;
    EXPECT_NE(log.find("segment 001 missing"), std::string::npos) << log;
    // Frames are numbered from 0 again, but each keeps the time code of its place in the whole
    // clip, so the first one answers frame 4's.
    EXPECT_EQ(lib.AAX(clip), 2u);
    EXPECT_STREQ(lib.ABE(clip, 0), "10:00:00:04");
    EXPECT_STREQ(lib.ABE(clip, 1), "10:00:00:05");
    lib.AAA(clip);
}
