/*
 * Checks how the OpenCL function table gets filled and what stands in for entries that are absent
 * or unusable. A table starts empty, and loadLibrary() asks a resolver for each entry by name;
 * tests pass their own resolver to hide one entry and see which table level makes up for it. The
 * error texts of Context are checked here too, and no test needs a device.
 */
#include "imaging/opencl/OCLAPI.h"
#include "imaging/opencl/Context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using OpenCL::OCLAPI;

// Every entry of the linked library except the named ones.
OCLAPI::Resolver without(std::string missing)
{
    // The name is captured by value, since the resolver outlives this call and is used later by
    // loadLibrary().
    return [missing](const char* name) -> void* {
        return missing == name ? nullptr : OCLAPI::linkedEntry(name);
    };
}

TEST(OCLAPITest, FreshTableIsEmptyAndLoadingFillsEveryEntry)
{
    OpenCL::OCLAPI_1_2 api;
    EXPECT_FALSE(api.attached);
    EXPECT_EQ(api.clSetKernelArg, nullptr);
    EXPECT_EQ(api.clEnqueueBarrierWithWaitList, nullptr);

    EXPECT_TRUE(api.loadLibrary());
    EXPECT_TRUE(api.attached);
    const void* entries[] = {reinterpret_cast<void*>(api.clSetKernelArg),
                             reinterpret_cast<void*>(api.clGetMemObjectInfo),
                             reinterpret_cast<void*>(api.clEnqueueMarker),
                             reinterpret_cast<void*>(api.clCreateImage3D),
                             reinterpret_cast<void*>(api.clEnqueueWaitForEvents),
                             reinterpret_cast<void*>(api.clEnqueueMarkerWithWaitList),
                             reinterpret_cast<void*>(api.clEnqueueBarrierWithWaitList)};
    for (const void* entry : entries)
        EXPECT_NE(entry, nullptr);
}

TEST(OCLAPITest, WaitForEventsIsBoundToABarrierNotTheDriver)
{
    // The CPU driver aborts in its own clEnqueueWaitForEvents.
    EXPECT_NE(OCLAPI::linkedEntry("clEnqueueWaitForEvents"),
              reinterpret_cast<void*>(&::clEnqueueWaitForEvents));
    EXPECT_EQ(OCLAPI::linkedEntry("clEnqueueBarrier"), reinterpret_cast<void*>(&::clEnqueueBarrier));
}

TEST(OCLAPITest, MissingImage2DEntryIsReplacedOnlyAtLevel12)
{
    OpenCL::OCLAPI_1_2 top(without("clCreateImage2D"));
    top.loadLibrary();
    ASSERT_NE(top.clCreateImage2D, nullptr);
    // A value no OpenCL call returns, so the check after the call shows that the replacement
    // leaves the status untouched as well as returning null.
    cl_int status = 12345;
    cl_image_format format{CL_RGBA, CL_FLOAT};
    EXPECT_EQ(top.clCreateImage2D(nullptr, 0, &format, 4, 4, 0, nullptr, &status), nullptr);
    EXPECT_EQ(status, 12345);

    // One level lower the entry simply stays null, while its neighbour clCreateImage3D still
    // resolves, so one absent name does not stop the rest from loading.
    OpenCL::OCLAPI_1_1 middle(without("clCreateImage2D"));
    middle.loadLibrary();
    EXPECT_EQ(middle.clCreateImage2D, nullptr);
    EXPECT_NE(middle.clCreateImage3D, nullptr);
}

TEST(OCLAPITest, StatusTexts)
{
    struct Case
    {
        int code;
        const char* text;
    };
    // The codes sit at the edges of the two known ranges, 0 to -12 and -30 to -62. A code in the
    // gap (-13, -20, -29), past the end (-63) or above zero falls back to "Unknown".
    const Case cases[] = {{0, "Success!"},
                          {-1, "Device not found."},
                          {-12, "Map failure"},
                          {-13, "Unknown"},
                          {-20, "Unknown"},
                          {-29, "Unknown"},
                          {-30, "Invalid value"},
                          {-36, "Invalid command queue"},
                          {-62, "Invalid mip-map level"},
                          {-63, "Unknown"},
                          {1, "Unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(OpenCL::Context::print_err(c.code), c.text) << c.code;
}

} // namespace
