/*
 * Exercises the manager that keeps one memory pool per OpenCL context and hands the decoder a
 * function table whose create and release calls run through those pools. Tests fetch the table,
 * cast its untyped entries to the real signatures and call them as the decoder would, then read
 * the effect from the shared context's pool. They compare usage before and after, because that
 * pool also serves other tests.
 */
#include "OpenCLTestContext.h"

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/opencl/OpenCLMemoryManager.h"

#include <gtest/gtest.h>

namespace {

using OpenCL::OpenCLMemoryManager;

using CreateBuffer = cl_mem(CL_API_CALL*)(cl_context, cl_mem_flags, size_t, void*, cl_int*);
using ReleaseMem = cl_int(CL_API_CALL*)(cl_mem);

// A large device keeps back 350 MiB: 8589934592 - 367001600 = 8222932992. With 256 MiB that
// subtraction would wrap around in unsigned arithmetic, so half is granted instead, 128 MiB, and a
// size of 0 yields 0.
TEST(OpenCLMemoryManagerTest, BudgetLeavesRoomForTheDriverWithoutUnderflow)
{
    EXPECT_EQ(OpenCLMemoryManager::budgetForDevice(8589934592ull), 8222932992ull);
    EXPECT_EQ(OpenCLMemoryManager::budgetForDevice(256ull << 20), 128ull << 20);
    EXPECT_EQ(OpenCLMemoryManager::budgetForDevice(0), 0u);
}

TEST(OpenCLMemoryManagerTest, OnePoolPerContextHandle)
{
    REQUIRE_OPENCL(ctx);
    OpenCLMemoryManager& manager = OpenCLMemoryManager::instance();
    cl_context handle = ctx->getOpenCLContext();
    EXPECT_EQ(manager.getMemoryPool(handle), manager.getMemoryPool(handle));
    EXPECT_EQ(manager.getMemoryPool(handle), ctx->pool());

    cl_device_id device = ctx->device().deviceId;
    cl_int status = 0;
    // A second context on the same device shows that pools are told apart by context handle, not
    // by device.
    cl_context second = clCreateContext(nullptr, 1, &device, nullptr, nullptr, &status);
    ASSERT_EQ(status, CL_SUCCESS);
    EXPECT_NE(manager.getMemoryPool(second), manager.getMemoryPool(handle));
    clReleaseContext(second);
}

// Checks the table's header fields, then the life of a buffer made through it. clFlush is the
// plain library entry, while creation and release are the pool's.
TEST(OpenCLMemoryManagerTest, DecoderTableGoesThroughThePool)
{
    REQUIRE_OPENCL(ctx);
    K7QSDK::EXT_OCLAPI_1_1 table;
    OpenCLMemoryManager::instance().getOpenCLApi(table);
    EXPECT_EQ(table.version, 3u);
    EXPECT_EQ(table.size, 360u);
    EXPECT_EQ(table.reserved344, nullptr);
    EXPECT_EQ(table.clFlush, OpenCL::OCLAPI::linkedEntry("clFlush"));
    auto create = reinterpret_cast<CreateBuffer>(table.clCreateBuffer);
    auto release = reinterpret_cast<ReleaseMem>(table.clReleaseMemObject);
    ASSERT_NE(create, nullptr);

    cl_context handle = ctx->getOpenCLContext();
    cl_int status = -1;
    // The odd size makes it unlikely that another test left a matching idle block, and it shows up
    // exactly in the byte count.
    cl_mem first = create(handle, CL_MEM_READ_WRITE, 12345, nullptr, &status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(status, CL_SUCCESS);
    const std::uint64_t inUse = ctx->pool()->bytesInUse();
    EXPECT_EQ(release(first), CL_SUCCESS);
    EXPECT_EQ(ctx->pool()->bytesInUse(), inUse - 12345);
    // Getting the same handle back proves that release returned the buffer to the pool and did not
    // destroy it.
    EXPECT_EQ(create(handle, CL_MEM_READ_WRITE, 12345, nullptr, &status), first);
    release(first);

    // A handle the pool never made is left alive.
    cl_mem foreign = clCreateBuffer(handle, CL_MEM_READ_WRITE, 64, nullptr, &status);
    EXPECT_EQ(release(foreign), CL_SUCCESS);
    // Release reports success for the foreign handle yet leaves its reference count at 1, so the
    // test still owns it and must release it itself.
    cl_uint references = 0;
    EXPECT_EQ(clGetMemObjectInfo(foreign, CL_MEM_REFERENCE_COUNT, sizeof(references), &references, nullptr),
              CL_SUCCESS);
    EXPECT_EQ(references, 1u);
    clReleaseMemObject(foreign);
}

TEST(OpenCLMemoryManagerTest, DecoderImagesAreChargedAndReused)
{
    REQUIRE_OPENCL(ctx);
    using CreateImage2D = cl_mem(CL_API_CALL*)(cl_context, cl_mem_flags, const cl_image_format*, size_t,
                                               size_t, size_t, void*, cl_int*);
    K7QSDK::EXT_OCLAPI_1_1 table;
    OpenCLMemoryManager::instance().getOpenCLApi(table);
    auto create = reinterpret_cast<CreateImage2D>(table.clCreateImage2D);
    auto release = reinterpret_cast<ReleaseMem>(table.clReleaseMemObject);
    const cl_image_format format{CL_RGBA, CL_HALF_FLOAT};
    const std::uint64_t before = ctx->pool()->bytesInUse();
    cl_int status = -1;
    cl_mem image = create(ctx->getOpenCLContext(), CL_MEM_READ_WRITE, &format, 100, 50, 0, nullptr, &status);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(status, CL_SUCCESS);
    // Charged as laid out on the device, not as the zero pitch asked for.
    EXPECT_GE(ctx->pool()->bytesInUse() - before, 100u * 50u * 8u);
    release(image);
    EXPECT_EQ(ctx->pool()->bytesInUse(), before);
    EXPECT_EQ(create(ctx->getOpenCLContext(), CL_MEM_READ_WRITE, &format, 100, 50, 0, nullptr, &status),
              image);
    release(image);
}

// The pool throws when a request exceeds its budget, but the table's callers expect the OpenCL
// convention: a null handle and an error status. One byte above the capacity is enough to trigger
// it.
TEST(OpenCLMemoryManagerTest, RefusalBecomesAStatusNotAnException)
{
    REQUIRE_OPENCL(ctx);
    K7QSDK::EXT_OCLAPI_1_1 table;
    OpenCLMemoryManager::instance().getOpenCLApi(table);
    auto create = reinterpret_cast<CreateBuffer>(table.clCreateBuffer);
    cl_int status = 0;
    const std::uint64_t tooLarge = ctx->pool()->capacity() + 1;
    EXPECT_EQ(create(ctx->getOpenCLContext(), CL_MEM_READ_WRITE, tooLarge, nullptr, &status), nullptr);
    EXPECT_EQ(status, CL_MEM_OBJECT_ALLOCATION_FAILURE);
}

} // namespace
