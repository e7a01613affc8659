// ZARNCL.so on PoCL: the raw hand-off of the asynchronous decoder, debayered through the host's OpenCL
// entry table (built here from ocl-icd's libOpenCL, as the application's memory manager would), must give
// the same bits as a frame decode of ZARNK7Q.so with the same settings.
#include "SdkLibraryFixture.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"

#include <CL/cl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using namespace k7qtest;

// Every entry the table has, from the OpenCL library itself.
EXT_OCLAPI_1_1 hostTable()
{
    EXT_OCLAPI_1_1 t;
// One name yields both the table member and the global function, so an entry can't be filled with
// a different function by a slip. The cast to void* drops the signature, so the compiler won't
// notice if the table's user calls an entry with other parameters.
#define K7Q_ENTRY(name) t.name = reinterpret_cast<void*>(&::name)
    K7Q_ENTRY(clSetKernelArg);
    K7Q_ENTRY(clFlush);
    K7Q_ENTRY(clFinish);
    K7Q_ENTRY(clEnqueueCopyImage);
    K7Q_ENTRY(clCreateContext);
    K7Q_ENTRY(clCreateCommandQueue);
    K7Q_ENTRY(clCreateSampler);
    K7Q_ENTRY(clCreateKernel);
    K7Q_ENTRY(clCreateBuffer);
    K7Q_ENTRY(clCreateProgramWithSource);
    K7Q_ENTRY(clCreateProgramWithBinary);
    K7Q_ENTRY(clReleaseEvent);
    K7Q_ENTRY(clReleaseSampler);
    K7Q_ENTRY(clReleaseKernel);
    K7Q_ENTRY(clReleaseMemObject);
    K7Q_ENTRY(clReleaseProgram);
    K7Q_ENTRY(clReleaseContext);
    K7Q_ENTRY(clReleaseCommandQueue);
    K7Q_ENTRY(clGetPlatformInfo);
    K7Q_ENTRY(clGetDeviceIDs);
    K7Q_ENTRY(clGetPlatformIDs);
    K7Q_ENTRY(clGetDeviceInfo);
    K7Q_ENTRY(clGetContextInfo);
    K7Q_ENTRY(clGetImageInfo);
    K7Q_ENTRY(clGetProgramBuildInfo);
    K7Q_ENTRY(clGetProgramInfo);
    K7Q_ENTRY(clGetKernelWorkGroupInfo);
    K7Q_ENTRY(clBuildProgram);
    K7Q_ENTRY(clEnqueueWriteBuffer);
    K7Q_ENTRY(clEnqueueReadBuffer);
    K7Q_ENTRY(clEnqueueCopyBuffer);
    K7Q_ENTRY(clEnqueueCopyBufferToImage);
    K7Q_ENTRY(clEnqueueWriteImage);
    K7Q_ENTRY(clEnqueueNDRangeKernel);
    K7Q_ENTRY(clEnqueueMapBuffer);
    K7Q_ENTRY(clEnqueueUnmapMemObject);
    K7Q_ENTRY(clWaitForEvents);
    K7Q_ENTRY(clEnqueueBarrier);
    K7Q_ENTRY(clEnqueueMarker);
    K7Q_ENTRY(clCreateImage2D);
    K7Q_ENTRY(clSetMemObjectDestructorCallback);
    K7Q_ENTRY(clCreateSubBuffer);
    K7Q_ENTRY(clCreateImage3D);
#undef K7Q_ENTRY
    return t;
}

// One OpenCL context and queue on the first device found (PoCL's CPU device here).
struct OpenClDevice
{
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;

    // Returns false where no platform or device is found or a create call fails, which the fixture
    // turns into a skip. Whatever was created before the failing step stays in the members for the
    // destructor to release.
    bool open()
    {
        cl_platform_id platform = nullptr;
        cl_uint n = 0;
        if (clGetPlatformIDs(1, &platform, &n) != CL_SUCCESS || n == 0)
            return false;
        cl_device_id device = nullptr;
        // n receives the number of devices available, which can be more than the one asked for, so
        // it is tested only against 0.
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, 1, &device, &n) != CL_SUCCESS || n == 0)
            return false;
        cl_int err = 0;
        context = clCreateContext(nullptr, 1, &device, nullptr, nullptr, &err);
        if (err != CL_SUCCESS)
            return false;
        // No properties means an in-order queue: commands execute in the order they were enqueued,
        // which lets a later read see the output of the work before it.
        queue = clCreateCommandQueue(context, device, 0, &err);
        return err == CL_SUCCESS;
    }
    // Runs when the fixture object is destroyed, after TearDown, so the context and queue outlive
    // the debayer that used them. The null checks cover an open() that stopped halfway or was
    // never reached.
    ~OpenClDevice()
    {
        if (queue)
            clReleaseCommandQueue(queue);
        if (context)
            clReleaseContext(context);
    }
    // With a host pointer the bytes are copied during the call, so the source may change or go
    // away afterwards; without one the contents start undefined. The flag must accompany the
    // pointer, as OpenCL rejects a host pointer given without it. The caller releases the buffer.
    cl_mem buffer(size_t size, const void* host = nullptr)
    {
        cl_int err = 0;
        cl_mem m =
            clCreateBuffer(context, host ? CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR : CL_MEM_READ_WRITE, size,
                           const_cast<void*>(host), &err);
        EXPECT_EQ(err, CL_SUCCESS);
        return m;
    }
    // CL_TRUE blocks until the bytes have arrived and, the queue being in order, until the
    // commands enqueued earlier have finished too.
    std::vector<uint8_t> read(cl_mem m, size_t size)
    {
        std::vector<uint8_t> out(size);
        EXPECT_EQ(clEnqueueReadBuffer(queue, m, CL_TRUE, 0, size, out.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        return out;
    }
};

class OpenClDebayerTest : public ZarnK7QLibraryTest
{
protected:
    void SetUp() override
    {
        // An ASSERT that fails in the base SetUp returns only from that function, so the fatal
        // failure has to be looked for before going on.
        ZarnK7QLibraryTest::SetUp();
        if (HasFatalFailure())
            return;
        // RTLD_NOW resolves the symbols at load, so an unresolved function fails here with a
        // dlerror text and not in the middle of a test. RTLD_LOCAL keeps this library's symbols
        // from serving libraries loaded later.
        clHandle = ::dlopen(libraryPath(LibraryFileOpenCL).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(clHandle) << ::dlerror();
        ASSERT_EQ(cl.bind(clHandle), 0);
        // A skip also returns from SetUp, and TearDown still runs, with debayer null and clHandle
        // open.
        if (!device.open())
            GTEST_SKIP() << "no OpenCL device";
        api = hostTable();
        debayer = cl.Create(&api, libraryPath("").c_str());
        ASSERT_TRUE(debayer);
    }
    void TearDown() override
    {
        // Destroy is code inside the library, so it must run before dlclose unmaps it. Both checks
        // are needed because SetUp can leave at several points.
        if (debayer)
            cl.Destroy(debayer);
        if (clHandle)
            ::dlclose(clHandle);
        ZarnK7QLibraryTest::TearDown();
    }

    // The CPU frame decode of ZARNK7Q.so with dense rows, the reference the debayer must equal.
    std::vector<uint8_t> cpuDecode(void* clip, unsigned long frame, VideoDecodeMode mode, VideoPixelType type,
                                   const ImageProcessingSettings& settings)
    {
        // Halvings per side: 1 for the half modes, 2 for the quarter mode, and 0 for every other
        // mode, so a further reduced mode would need its own case here. A 96x64 clip in ModeDQRG
        // gives 24x16.
        const int r = mode == ModeDHRG || mode == ModeDHRP ? 1 : mode == ModeDQRG ? 2 : 0;
        const uint64_t w = lib.AAV(clip) >> r, h = lib.AAW(clip) >> r;
        // 6 bytes a pixel, so this helper serves only types with three 16-bit channels.
        std::vector<uint8_t> out(w * h * 6);
        // A planar row holds one channel, hence 2 bytes a pixel instead of 6. The total stays the
        // same: at 96x64 that is 192 rows of 192 bytes or 64 rows of 576, both 36864 bytes.
        EXPECT_EQ(decode(clip, 0, frame, mode, type, out, type == PixelRB6P ? w * 2 : w * 6, &settings), 0);
        return out;
    }

    void* clHandle = nullptr;
    ClTable cl;
    OpenClDevice device;
    // A member and not a local of SetUp, so the table whose address Create receives lives as long
    // as the debayer does.
    EXT_OCLAPI_1_1 api;
    // Null until Create succeeds, which is what TearDown goes by. CreateDebayerJob takes the
    // address of this handle, the other calls its value.
    void* debayer = nullptr;
};

} // namespace

TEST_F(OpenClDebayerTest, DebayeredFramesEqualTheCpuDecodeBitForBit)
{
    pellix::test::TempDir dir;
    k7q::ClipSpec spec = pellix::test::tinySpec();
    spec.width = 96;
    spec.height = 64;
    pellix::test::K7QFixtureOptions options;
    options.frames = 2;
    options.scene = true;
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, options));
    // Masks and match gains travel inside the hand-off; a creative LUT through its handle.
    PixelLocation masked[2];
    masked[0].x = 10, masked[0].y = 11;
    masked[1].x = 40, masked[1].y = 20;
    bool enabled = true;
    int count = 2;
    ASSERT_EQ(lib.ADA(clip, &enabled, &count, masked, 1), 0);
    ClipMatchData match{1.1f, 1.0f, 0.9f, FourCC('K', '7', 'M', 'D')};
    // ACZ answers true for success, unlike the neighbouring calls, which answer 0.
    ASSERT_TRUE(lib.ACZ(clip, &match, 1));
    ASSERT_EQ(lib.ACY(clip, 1), 0);
    {
        // The enclosing braces close the stream, and so flush the file, before HAA is given its
        // path.
        std::ofstream lutFile(dir.file("look.cube"));
        // Size 2 means 2 x 2 x 2 = 8 entries, with red varying fastest. Several corners are off
        // the identity, such as 0.9 0 0.1 for pure red, so applying the table changes the picture.
        lutFile << "LUT_3D_SIZE 2\n0 0 0\n0.9 0 0.1\n0 1 0\n1 0.9 0\n0 0.1 1\n1 0 1\n0 1 1\n1 1 0.95\n";
    }
    ImageProcessingSettings asShot, graded, withLut;
    ASSERT_EQ(lib.AAO(clip, &asShot), 0);
    // Copied after AAO has filled asShot, so the fields not set below keep the clip's own values.
    graded = asShot;
    graded.Kelvin = 4300;
    graded.Saturation = 1.4f;
    graded.Contrast = 0.2f;
    graded.ColorSpace = ColorSpaceRec2020;
    graded.GammaCurve = GammaSRGB;
    withLut = asShot;
    withLut.Creative3DLut = lib.HAA(dir.file("look.cube").c_str(), nullptr);
    withLut.Creative3DLutEnabled = true;
    ASSERT_TRUE(withLut.Creative3DLut);

    // Taken after ADA, ACZ and ACY, because the hand-off has to carry the masks and gains already
    // set on the clip. The CPU decodes below read the same clip and so see the same state.
    const std::vector<uint8_t> raw = rawFrame(clip, 1);
    // 4096 bytes on top of one 16-bit sample per photosite: 4096 + 96 * 64 * 2 = 16384.
    ASSERT_EQ(raw.size(), 4096u + spec.width * spec.height * 2);
    cl_mem rawDevice = device.buffer(raw.size(), raw.data());
    struct Case
    {
        const char* what;
        VideoDecodeMode mode;
        VideoPixelType type;
        const ImageProcessingSettings* settings;
        // False leaves the job with only the device copy of the raw frame when it is processed.
        bool hostRaw;
    } cases[] = {
        {"full, 16-bit, as shot", ModeDFRP, PixelRB6I, &asShot, true},
        {"half superpixel, graded", ModeDHRG, PixelRB6I, &graded, true},
        {"quarter, half floats", ModeDQRG, PixelRBHF, &graded, true},
        {"half premium, linear AP0", ModeDHRP, PixelRBHA, &asShot, true},
        {"full, planar, creative LUT", ModeDFRP, PixelRB6P, &withLut, true},
        {"raw only on the device", ModeDFRP, PixelRB6I, &graded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebayerOpenCLJob* job = cl.CreateDebayerJob(&debayer);
        ASSERT_TRUE(job);
        job->rawHost = raw.data();
        job->rawDevice = rawDevice;
        job->mode = c.mode;
        job->pixelType = c.type;
        // The job's field isn't const, but these settings are shared with the CPU decode and with
        // other cases, so the test relies on them staying unchanged.
        job->settings = const_cast<ImageProcessingSettings*>(c.settings);
        // Asked while rawHost is still set, because the size is worked out from the host frame;
        // without one the answer is 0. That is why the device-only case clears the pointer further
        // down.
        const unsigned long size = cl.ResultFrameSize(job);
        const std::vector<uint8_t> want = cpuDecode(clip, 1, c.mode, c.type, *c.settings);
        // Catches a wrong reduction before any buffer is made: half of 96x64 is 48x32, or 9216
        // bytes, and a quarter is 2304.
        ASSERT_EQ(size, want.size());
        if (!c.hostRaw)
            job->rawHost = nullptr;
        cl_mem output = device.buffer(size);
        job->output = output;
        job->outputSize = size;
        // Starts at -1, so the 0 expected below must have been written by the call.
        int error = -1;
        ASSERT_EQ(cl.ProcessAsync(debayer, device.context, device.queue, job, &error), 0);
        EXPECT_EQ(error, 0);
        // ProcessAsync may return with the output still being written; this waits for the job
        // before the result is read.
        cl.CompleteAsync(job);
        EXPECT_TRUE(device.read(output, size) == want);
        cl.ReleaseDebayerJob(job);
        clReleaseMemObject(output);
    }

    // The cases differ from each other, so equal bits mean the debayer honoured each look.
    EXPECT_NE(cpuDecode(clip, 1, ModeDFRP, PixelRB6P, withLut),
              cpuDecode(clip, 1, ModeDFRP, PixelRB6P, asShot));

    // The blocking entry and a job released with its write still pending.
    DebayerOpenCLJob* job = cl.CreateDebayerJob(&debayer);
    // Only the host copy is given this time, so together with the last case above each source of
    // the raw frame is used alone.
    job->rawHost = raw.data();
    job->mode = ModeDFRP;
    job->pixelType = PixelRB6I;
    job->settings = &asShot;
    const unsigned long size = cl.ResultFrameSize(job);
    cl_mem output = device.buffer(size);
    job->output = output;
    job->outputSize = size;
    int error = -1;
    ASSERT_EQ(cl.Process(debayer, device.context, device.queue, job, &error), 0);
    EXPECT_TRUE(device.read(output, size) == cpuDecode(clip, 1, ModeDFRP, PixelRB6I, asShot));
    // The same job goes in a second time. No CompleteAsync follows, so ReleaseDebayerJob meets a
    // write that may still be running, and the output buffer is released right after it. Nothing
    // is read back; what counts is that these calls get through.
    ASSERT_EQ(cl.ProcessAsync(debayer, device.context, device.queue, job, &error), 0);
    cl.ReleaseDebayerJob(job);
    clReleaseMemObject(output);
    clReleaseMemObject(rawDevice);
    lib.AAA(clip);
}

// A creative LUT's file rewritten (its time moved on) or removed after the look took it, as during a render:
// the hand-off develops with the table its handle holds, as the frame decode does, never with the file as it
// now is nor without the LUT.
TEST_F(OpenClDebayerTest, ACreativeLutDevelopsWithTheTableItsHandleHoldsWhateverBecomesOfItsFile)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, 1));
    const std::string lut = dir.file("look.cube");
    // The temporary stream is destroyed at the end of this statement, so the file is complete when
    // HAA is called.
    std::ofstream(lut)
        << "LUT_3D_SIZE 2\n0 0 0\n0.9 0 0.1\n0 1 0\n1 0.9 0\n0 0.1 1\n1 0 1\n0 1 1\n1 1 0.95\n";
    ImageProcessingSettings asShot;
    ASSERT_EQ(lib.AAO(clip, &asShot), 0);
    ImageProcessingSettings withLut = asShot;
    withLut.Creative3DLut = lib.HAA(lut.c_str(), nullptr);
    withLut.Creative3DLutEnabled = true;
    ASSERT_TRUE(withLut.Creative3DLut);
    // The reference is decoded before the file is touched, so all three comparisons are against
    // the original table.
    const std::vector<uint8_t> want = cpuDecode(clip, 0, ModeDFRP, PixelRB6I, withLut);
    // Without a visible difference the comparisons below would also pass for a debayer that
    // ignored the LUT.
    ASSERT_NE(want, cpuDecode(clip, 0, ModeDFRP, PixelRB6I, asShot));
    const std::vector<uint8_t> raw = rawFrame(clip, 0);
    // Builds a new job on each call, so every run hands over the settings afresh and nothing kept
    // in an earlier job can hide a changed file.
    auto const developed = [&] {
        DebayerOpenCLJob* job = cl.CreateDebayerJob(&debayer);
        job->rawHost = raw.data();
        job->mode = ModeDFRP;
        job->pixelType = PixelRB6I;
        job->settings = &withLut;
        const unsigned long size = cl.ResultFrameSize(job);
        cl_mem output = device.buffer(size);
        job->output = output;
        job->outputSize = size;
        int error = -1;
        EXPECT_EQ(cl.Process(debayer, device.context, device.queue, job, &error), 0);
        std::vector<uint8_t> out = device.read(output, size);
        cl.ReleaseDebayerJob(job);
        clReleaseMemObject(output);
        return out;
    };
    EXPECT_TRUE(developed() == want);
    // Noted before the rewrite, so the new time can be set relative to it.
    const auto written = std::filesystem::last_write_time(lut);
    // A valid table of the same size with the corners inverted, black giving 1 1 1, so a reload
    // would change the picture clearly.
    std::ofstream(lut, std::ios::trunc)
        << "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";
    // Two writes close together can get the same timestamp on a coarse file system clock; moving
    // it 2 seconds on makes the change certain to show in the time.
    std::filesystem::last_write_time(lut, written + std::chrono::seconds(2));
    EXPECT_TRUE(developed() == want) << "rewritten";
    std::filesystem::remove(lut);
    EXPECT_TRUE(developed() == want) << "removed";
    lib.AAA(clip);
}

TEST_F(OpenClDebayerTest, RefusedJobsAnswerTheirStatusesAndWriteNothing)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, 1));
    const std::vector<uint8_t> raw = rawFrame(clip, 0);
    const size_t size = spec.width * spec.height * 6;
    // A known pattern in the output: a refused job that wrote anyway would leave bytes other than
    // 0xA5.
    const std::vector<uint8_t> guard(size, 0xA5);
    cl_mem output = device.buffer(size, guard.data());
    // As long as a real hand-off, since the job is given no length for it, but all zeros, so only
    // the contents are wrong.
    std::vector<uint8_t> notRaw(raw.size(), 0);
    struct Case
    {
        const char* what;
        const void* rawHost;
        VideoPixelType type;
        uint64_t outputSize;
        bool output;
        // Expected both as the return value and through the error pointer. Each row of the table
        // spoils one thing in an otherwise valid job, so the status can be traced to that one
        // cause.
        int want;
    } cases[] = {
        {"8-bit output", raw.data(), PixelBRA8, size, true, DecodeInvalidPixelType},
        {"output too small", raw.data(), PixelRB6I, size - 1, true, DecodeInvalidBuffer},
        {"no output buffer", raw.data(), PixelRB6I, size, false, DecodeInvalidBuffer},
        {"not a raw hand-off", notRaw.data(), PixelRB6I, size, true, DecodeInvalidParameter},
        {"no raw frame at all", nullptr, PixelRB6I, size, true, DecodeInvalidBuffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebayerOpenCLJob* job = cl.CreateDebayerJob(&debayer);
        job->rawHost = c.rawHost;
        job->mode = ModeDFRP;
        job->pixelType = c.type;
        job->output = c.output ? output : nullptr;
        job->outputSize = c.outputSize;
        int error = -1;
        EXPECT_EQ(cl.ProcessAsync(debayer, device.context, device.queue, job, &error), c.want);
        EXPECT_EQ(error, c.want);
        cl.CompleteAsync(job); // nothing pending: returns at once
        cl.ReleaseDebayerJob(job);
    }
    // One read after the loop is enough, as the cases share this buffer and none may alter it.
    EXPECT_TRUE(device.read(output, size) == guard);
    // A local job, not one from CreateDebayerJob, so it is not passed to ReleaseDebayerJob.
    DebayerOpenCLJob probe;
    EXPECT_EQ(cl.ResultFrameSize(&probe), 0u); // no host frame to size
    int error = -1;
    EXPECT_EQ(cl.CheckCompatibility(debayer, device.context, device.queue, &error), 0);
    EXPECT_EQ(cl.CheckCompatibility(nullptr, device.context, device.queue, &error), DecodeInvalidParameter);
    // Changed in a copy, because the fixture's debayer was created from api and is still to be
    // destroyed in TearDown.
    EXT_OCLAPI_1_1 old = api;
    old.clEnqueueWriteBuffer = nullptr;
    EXPECT_EQ(cl.Create(&old, nullptr), nullptr); // a table without the entries it needs
    // Releasing a null job must be harmless.
    cl.ReleaseDebayerJob(nullptr);
    clReleaseMemObject(output);
    lib.AAA(clip);
}

TEST_F(OpenClDebayerTest, FinalizeJoinsTheDebayerThreadsAndTheDebayerStillWorks)
{
    pellix::test::TempDir dir;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    void* clip = openClip(pellix::test::makeK7QClip(dir.path(), spec, 1));
    const std::vector<uint8_t> raw = rawFrame(clip, 0);
    const size_t size = spec.width * spec.height * 6;
    cl_mem output = device.buffer(size);
    device.read(output, size); // whatever threads the OpenCL runtime starts for its queue, it starts now
    // Counted after the warm-up read and before the first job, so threads started by run() come on
    // top of this number.
    const int before = threadCount();
    // The settings are left as CreateDebayerJob made them; a job is expected to succeed without
    // any being supplied.
    auto run = [&] {
        DebayerOpenCLJob* job = cl.CreateDebayerJob(&debayer);
        job->rawHost = raw.data();
        job->mode = ModeDFRP;
        job->pixelType = PixelRB6I;
        job->output = output;
        job->outputSize = size;
        int error = -1;
        EXPECT_EQ(cl.Process(debayer, device.context, device.queue, job, &error), 0);
        cl.ReleaseDebayerJob(job);
    };
    run();
    RequiredTable lifecycle;
    // Bound to the handle of the OpenCL library, so Finalize and Initialize act on that library
    // and not on the frame decoder the base fixture loaded.
    ASSERT_EQ(lifecycle.bind(clHandle), 0);
    lifecycle.Finalize();
    // None of the debayer's threads is left; a thread of the runtime's own may have ended meanwhile.
    for (int i = 0; i < 6000 && threadCount() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above allows up to 6000 waits of 10 ms, about a minute, for the count to fall. At
    // most, not equal, because it may drop below the starting number.
    EXPECT_LE(threadCount(), before);
    ASSERT_EQ(lifecycle.Initialize(0, &store, nullptr, 0), 0);
    // Uses the debayer created before Finalize, so the handle itself has to survive the shutdown.
    // Only the status is checked here, not the pixels.
    run(); // the threads come back on use
    clReleaseMemObject(output);
    lib.AAA(clip);
}
