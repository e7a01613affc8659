// Kernels are found by name once per device; a missing one is an empty pipeline, logged once.
#include "imaging/metal/KernelLibrary.h"
#include "MetalTestSupport.h"
#include "platform/metal/DefaultLibrary.h"
#include "platform/metal/Device.h"

namespace {

TEST(MetalKernelLibraryTest, OneKernelPerNameAndDevice)
{
    MTL::DefaultLibrary::registerKernel("test_kernel_library_one", [](const MTL::ThreadgroupContext&) {});
    const MTL::DevicePtr device = MTL::createSystemDefaultDevice();
    // Starting from 7 shows that createKernel itself writes the 0.
    int error = 7;
    auto library = Metal::KernelLibrary::getLibrary(device);
    EXPECT_EQ(library, Metal::KernelLibrary::getLibrary(device));
    Metal::Context::KERNEL* a = library->createKernel("test_kernel_library_one", error);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(a && a->pipeline);
    EXPECT_EQ(library->createKernel("test_kernel_library_one", error), a);
    // A device of its own gets kernels of its own.
    auto other = std::make_shared<MTL::Device>(device->name(), device->registryID() + 1000);
    // The second device has the same name and differs in its registry id, so a library looked up
    // by name alone would return the first device's kernel.
    EXPECT_NE(Metal::KernelLibrary::getLibrary(other)->createKernel("test_kernel_library_one", error), a);

    error = 7;
    // A missing kernel is not reported through the error code, which is still 0, nor by a null
    // pointer. Callers have to test the pipeline before they encode with it.
    Metal::Context::KERNEL* missing = library->createKernel("test_kernel_library_missing", error);
    EXPECT_EQ(error, 0);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->pipeline);
    EXPECT_EQ(missing->name, "test_kernel_library_missing");
    // The failed lookup is cached like a successful one: the same object comes back.
    EXPECT_EQ(library->createKernel("test_kernel_library_missing", error), missing);
}

TEST(MetalKernelLibraryTest, TheReadBackKernelsAreRegistered)
{
    metaltest::EnabledContext e;
    ASSERT_TRUE(e.enabled);
    for (const char* name :
         {"RGB16_To_BGRA8", "RGB16_To_BGR8", "RGB16_To_RGB8", "RGB16_To_DPXB10", "RGB16_To_R210",
          "RGB16_To_RGBA16", "RGB16_To_RGBA16_Swapped", "RGB16_To_RGB16P", "RGB16_To_10bit_RGB16",
          "RGBA16_To_RGB16", "BGRA8_To_BGR8", "BGR8_To_BGRA8", "DPXB10_To_R210", "RGB16_To_YUV444",
          "YUV444_16Bit_Interleaved_To_y420_8Bit_Planar",
          "YUV444_16Bit_Interleaved_To_UYUV422_8Bit_Interleaved",
          "YUV444_16Bit_Interleaved_To_v210422_10Bit_Interleaved"}) {
        int error = 0;
        Metal::Context::KERNEL* kernel = e.metal.createKernel(name, error);
        // The pipeline has to be tested as well, since an unknown name still gives a non-null
        // kernel. EXPECT lets the loop go on, so one run lists each name that fails.
        EXPECT_TRUE(kernel && kernel->pipeline) << name;
    }
}

} // namespace
