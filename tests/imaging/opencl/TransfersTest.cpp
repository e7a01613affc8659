// Buffers, images and transfers of the context, and kernels from the source store on both.
#include "OpenCLTestContext.h"

#include "imaging/core/EffectImageBufferSettings.h"
#include "imaging/opencl/CLStore.h"
#include "imaging/opencl/OCLResource.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>

namespace {

using OpenCL::Context;

// The two sizes are 256 KiB and one byte more, so lengths on both sides of that mark go through
// the same write, read and compare.
TEST(TransfersTest, DirectAndStagedWritesRoundTrip)
{
    REQUIRE_OPENCL(ctx);
    for (std::uint64_t size : {std::uint64_t(262144), std::uint64_t(262145)}) {
        std::vector<unsigned char> data(size);
        // The factor 7 is odd, so the byte pattern repeats only after 256 bytes, and data shifted
        // by fewer bytes than that fails the comparison.
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<unsigned char>(i * 7 + 3);
        cl_int status = -1;
        auto buffer = ctx->createBuffer(CL_MEM_READ_WRITE, size, nullptr, 0, status);
        ASSERT_TRUE(buffer);
        // Counted once the buffer exists, so any growth seen below comes from the two transfers
        // alone.
        const std::size_t blocks = ctx->pool()->blockCount();
        // The vector holds only size bytes, so without the cut this call would read 100 bytes past
        // its end.
        ASSERT_EQ(ctx->writeBuffer(buffer, data.data(), size + 100, 0), CL_SUCCESS); // cut to the size
        // The 100 spare bytes keep an uncut read inside the vector. They are dropped again before
        // the comparison.
        std::vector<unsigned char> back(size + 100, 0);
        ASSERT_EQ(ctx->readBuffer(buffer, back.data(), size + 100, 0), CL_SUCCESS);
        back.resize(size);
        EXPECT_EQ(back, data) << size;
        // Repeated transfers of a length reuse their staging buffers.
        const std::size_t afterFirst = ctx->pool()->blockCount();
        // Greater or equal, because a transfer that needs no new block leaves the count as it was.
        EXPECT_GE(afterFirst, blocks);
        ASSERT_EQ(ctx->writeBuffer(buffer, data.data(), size, 0), CL_SUCCESS);
        ASSERT_EQ(ctx->readBuffer(buffer, back.data(), size, 0), CL_SUCCESS);
        EXPECT_EQ(ctx->pool()->blockCount(), afterFirst);
    }
}

// Covers calls that must answer with an error code, next to close neighbours that must succeed.
TEST(TransfersTest, RefusedArguments)
{
    REQUIRE_OPENCL(ctx);
    cl_int status = -1;
    auto buffer = ctx->createBuffer(CL_MEM_READ_WRITE, 1024, nullptr, 0, status);
    EXPECT_EQ(ctx->writeBuffer(buffer, nullptr, 16, 0), CL_INVALID_VALUE);
    EXPECT_EQ(ctx->readBuffer(buffer, nullptr, 16, 0), CL_INVALID_VALUE);
    auto image = ctx->createImage(CL_MEM_READ_WRITE, {CL_RGBA, CL_FLOAT}, 8, 8, 0, 0, 0, nullptr, status);
    ASSERT_TRUE(image);
    // 8 x 8 pixels of four floats take 1024 bytes. The further 16 keep the shifted pointer below
    // inside the array, and the alignment makes bytes + 2 certain to be misaligned for float.
    alignas(16) unsigned char bytes[8 * 8 * 16 + 16] = {};
    EXPECT_EQ(ctx->writeImage(image, 8, 8, bytes + 2, 0), CL_INVALID_HOST_PTR);
    // A null pointer counts as success for an image, unlike the buffer calls above, which refuse
    // it.
    EXPECT_EQ(ctx->writeImage(image, 8, 8, nullptr, 0), CL_SUCCESS);
    EXPECT_EQ(ctx->writeImage(image, 8, 8, bytes, 0), CL_SUCCESS);

    auto big = ctx->createBuffer(CL_MEM_READ_WRITE, 2048, nullptr, 0, status);
    // The destination comes first and its size sets the length. The reverse call below copies 1
    // KiB out of 2 KiB and fits.
    EXPECT_NE(ctx->copyBuffer(big, buffer, 0), CL_SUCCESS); // 2 KiB out of a 1 KiB source
    EXPECT_EQ(ctx->copyBuffer(buffer, big, 0), CL_SUCCESS);
}

// The flags ask for no copy from host memory, yet the bytes must be in the buffer when
// createBuffer returns. The values start at 1, so none can be mistaken for the zeros that back is
// filled with.
TEST(TransfersTest, CreateBufferWithAHostPointerWritesItsBytes)
{
    REQUIRE_OPENCL(ctx);
    std::vector<float> host(256);
    std::iota(host.begin(), host.end(), 1.0f);
    cl_int status = -1;
    auto buffer = ctx->createBuffer(CL_MEM_READ_WRITE, host.size() * sizeof(float), host.data(), 0, status);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(status, CL_SUCCESS);
    std::vector<float> back(host.size(), 0.0f);
    ASSERT_EQ(ctx->readBuffer(buffer, back.data(), back.size() * sizeof(float), 0), CL_SUCCESS);
    EXPECT_EQ(back, host);
}

// This createImage overload is given no pitch and works it out from the format and the width.
TEST(TransfersTest, DerivedRowPitch)
{
    REQUIRE_OPENCL(ctx);
    cl_int status = -1;
    auto image = ctx->createImage(CL_MEM_READ_WRITE, {CL_R, CL_UNSIGNED_INT16}, 1920, 4, nullptr, 0, status);
    ASSERT_TRUE(image);
    // One 16-bit channel is 2 bytes, so 1920 * 2 = 3840.
    EXPECT_EQ(image->rowPitch, 3840u);
    // Reset to 0 so that the 1 expected below can only have been set by the refused call.
    status = 0;
    EXPECT_FALSE(ctx->createImage(CL_MEM_READ_WRITE, {CL_R, CL_FLOAT}, 1920, 4, nullptr, 0, status));
    EXPECT_EQ(status, 1);
    // One channel stands in for intensity on a driver without it.
    auto intensity =
        ctx->createImage(CL_MEM_READ_WRITE, {CL_INTENSITY, CL_FLOAT}, 16, 16, nullptr, 0, status);
    ASSERT_TRUE(intensity) << status;
    // Four channels of 4 bytes each.
    EXPECT_EQ(Context::derivedBytesPerPixel({CL_RGBA, CL_FLOAT}), 16u);
}

TEST(TransfersTest, StoreKernelRunsOnABuffer)
{
    REQUIRE_OPENCL(ctx);
    // The source has to be in the store before createKernel looks it up by the same name. The test
    // i < n in the kernel matters because the global size may be rounded up: with groups of 16,
    // 1000 items become 1008, and the last 8 would write past the buffer.
    ctx->store()->add("scale_buffer_kernel",
                      "kernel void scale_buffer_kernel(global float* d, const int n, const float f)\n"
                      "{ const int i = get_global_id(0); if (i < n) d[i] *= f; }\n",
                      true);
    std::int32_t status = -1;
    Context::KERNEL* kernel = ctx->createKernel("scale_buffer_kernel", 0, status);
    ASSERT_NE(kernel, nullptr);
    const int n = 1000;
    std::vector<float> data(n);
    std::iota(data.begin(), data.end(), 0.0f);
    cl_int s = -1;
    auto buffer = ctx->createBuffer(CL_MEM_READ_WRITE, n * sizeof(float), nullptr, 0, s);
    ASSERT_EQ(ctx->writeBuffer(buffer, data.data(), n * sizeof(float), 0), CL_SUCCESS);
    // clSetKernelArg takes the address of the handle, so it needs a variable of its own.
    cl_mem mem = buffer->clMem();
    const float factor = 3.0f;
    ctx->api().clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &mem);
    ctx->api().clSetKernelArg(kernel->kernel, 1, sizeof(int), &n);
    ctx->api().clSetKernelArg(kernel->kernel, 2, sizeof(float), &factor);
    // Local sizes are refitted for the CPU device, and the global size rounded up.
    ASSERT_EQ(ctx->execute(kernel->kernel, {0}, {n}, {16}, 0), CL_SUCCESS);
    std::vector<float> back(n);
    ASSERT_EQ(ctx->readBuffer(buffer, back.data(), n * sizeof(float), 0), CL_SUCCESS);
    // Both i and 3 * i stay below 2^24, so the floats hold them exactly.
    for (int i = 0; i < n; ++i)
        ASSERT_FLOAT_EQ(back[i], 3.0f * i) << i;
}

// Each pixel stores its own coordinates and their sum, so swapped axes or a wrong row pitch show
// up in the values. Width and height are odd and differ, and the kernel checks its position
// against the image in case the range is larger.
TEST(TransfersTest, StoreKernelRunsOnA2DImage)
{
    REQUIRE_OPENCL(ctx);
    ctx->store()->add("gradient_image_kernel",
                      "kernel void gradient_image_kernel(write_only image2d_t dst)\n"
                      "{ const int2 p = (int2)(get_global_id(0), get_global_id(1));\n"
                      "  if (p.x < get_image_width(dst) && p.y < get_image_height(dst))\n"
                      "    write_imagef(dst, p, (float4)(p.x, p.y, p.x + p.y, 1.0f)); }\n",
                      true);
    std::int32_t status = -1;
    Context::KERNEL* kernel = ctx->createKernel("gradient_image_kernel", 0, status);
    ASSERT_NE(kernel, nullptr);
    const int w = 33, h = 17;
    cl_int s = -1;
    auto image = ctx->createImage(CL_MEM_READ_WRITE, {CL_RGBA, CL_FLOAT}, w, h, 0, 0, 0, nullptr, s);
    ASSERT_TRUE(image);
    cl_mem mem = image->clMem();
    ctx->api().clSetKernelArg(kernel->kernel, 0, sizeof(cl_mem), &mem);
    ASSERT_EQ(ctx->execute(kernel->kernel, {w, h}, 0), CL_SUCCESS);
    std::vector<float> pixels(w * h * 4);
    const size_t origin[3] = {0, 0, 0}, region[3] = {size_t(w), size_t(h), 1};
    // The read blocks (CL_TRUE), so pixels is filled before the loop. A row pitch of 0 means
    // tightly packed rows.
    ASSERT_EQ(clEnqueueReadImage(ctx->stream_command_queue(0), mem, CL_TRUE, origin, region, 0, 0,
                                 pixels.data(), 0, nullptr, nullptr),
              CL_SUCCESS);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel (2, 1) starts at (1 * 33 + 2) * 4 = 140 and holds 2, 1, 3.
            const float* p = &pixels[(y * w + x) * 4];
            ASSERT_EQ(p[0], float(x));
            ASSERT_EQ(p[1], float(y));
            ASSERT_EQ(p[2], float(x + y));
        }
}

// Fills a buffer through a mapped pointer, copies it to an image of the same byte size (16 * 8 * 4
// floats, 2048 bytes) and reads the image back.
TEST(TransfersTest, BufferToImageAndMapping)
{
    REQUIRE_OPENCL(ctx);
    const int w = 16, h = 8;
    cl_int status = -1;
    auto buffer = ctx->createBuffer(CL_MEM_READ_WRITE, w * h * 4 * sizeof(float), nullptr, 0, status);
    void* mapped = nullptr;
    ASSERT_EQ(ctx->mapBuffer(buffer, &mapped, 0), CL_SUCCESS);
    ASSERT_NE(mapped, nullptr);
    auto* values = static_cast<float*>(mapped);
    for (int i = 0; i < w * h * 4; ++i)
        values[i] = 0.5f * i;
    // The unmap has to come before the copy: OpenCL leaves a buffer that is still mapped for
    // writing undefined for commands that read it.
    ASSERT_EQ(ctx->unmapBuffer(buffer, mapped, 0), CL_SUCCESS);
    auto image = ctx->createImage(CL_MEM_READ_WRITE, {CL_RGBA, CL_FLOAT}, w, h, 0, 0, 0, nullptr, status);
    ASSERT_EQ(ctx->copyBufferToImage2D(buffer, image, 0), CL_SUCCESS);
    std::vector<float> pixels(w * h * 4);
    const size_t origin[3] = {0, 0, 0}, region[3] = {size_t(w), size_t(h), 1};
    ASSERT_EQ(clEnqueueReadImage(ctx->stream_command_queue(0), image->clMem(), CL_TRUE, origin, region, 0, 0,
                                 pixels.data(), 0, nullptr, nullptr),
              CL_SUCCESS);
    for (int i = 0; i < w * h * 4; ++i)
        ASSERT_EQ(pixels[i], 0.5f * i) << i;
}

TEST(TransfersTest, PooledBuffersFitTheEffectBufferLists)
{
    REQUIRE_OPENCL(ctx);
    cl_int status = -1;
    Effect::ImageBufferSettings settings;
    // Index -1 on the empty list puts the buffer in slot 0, where the checks below find it.
    settings.setSrcOCLBuffer(ctx->createBuffer(CL_MEM_READ_WRITE, 64, nullptr, 0, status), -1);
    settings.setDstOCLBuffers(settings.srcOCLBuffers());
    EXPECT_TRUE(settings.isOCLSrcEqualDst(0));
    EXPECT_EQ(settings.srcOCLBuffer(0)->size(), 64u);
}

TEST(OCLResourceTest, ReleaseGivesTheStreamBackOnce)
{
    REQUIRE_OPENCL(ctx);
    // Streams are acquired per thread id, so the resource lives on a thread of its own and leaves
    // the main thread's stream alone.
    auto worker = std::async(std::launch::async, [ctx] {
        ZarnImageProcessing::OCLResource resource(*ctx);
        EXPECT_EQ(resource.name(), "OCLStream");
        resource.initialize(OpenCL::NoStream);
        EXPECT_EQ(resource.streamId, 0u);
        cl_int status = 0;
        resource.buffers.push_back(ctx->createBuffer(CL_MEM_READ_WRITE, 4096, nullptr, 0, status));
        // Taken after the buffer is created, so the drop of 4096 is that buffer alone.
        const std::uint64_t inUse = ctx->pool()->bytesInUse();
        resource.release();
        EXPECT_EQ(ctx->pool()->bytesInUse(), inUse - 4096);
        EXPECT_TRUE(resource.isReleased);
        // A second release must pass without effect, as isReleased is already set.
        resource.release();
    });
    // Waits until the worker is done, since stream 0 must be back before the next thread asks for
    // it.
    worker.get();
    // The stream is free again for another thread.
    auto next = std::async(std::launch::async, [ctx] {
        const auto id = ctx->acquireAvailableStream(std::this_thread::get_id(), 200);
        // Given back before the thread ends, so later tests find the stream free.
        ctx->streamIds().releaseThisThread();
        return id;
    });
    EXPECT_EQ(next.get(), 0u);
}

} // namespace
