/*
 * Runs the tile copy, sum and difference of UtilsOCL on small float RGBA images and compares the
 * pixels with values computed on the host. The fixture connects the shared device context to an
 * effect context on stream 0, and its helpers upload, read back and generate pixels. The tile
 * functions answer 0 on success and 1 on failure.
 */
#include "OpenCLTestContext.h"

#include "imaging/core/EffectContext.h"
#include "imaging/opencl/UtilsOCL.h"

#include <gtest/gtest.h>

namespace {

using Effect::UtilsOCL;

class UtilsOCLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ocl = pellix::test::sharedOpenCLContext();
        if (!ocl)
            GTEST_SKIP() << "no OpenCL device";
        effect.oclContext = ocl;
        effect.oclStreamId = 0;
    }

    // An empty vector leaves the pixels unwritten, which suits destinations. Otherwise rgba must
    // hold w * h * 4 = 364 floats. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    OpenCL::Context::ImageRef image(const std::vector<float>& rgba)
    {
        cl_int status = -1;
        auto made = ocl->createImage(CL_MEM_READ_WRITE, {CL_RGBA, CL_FLOAT}, w, h, 0, 0, 0, nullptr, status);
        EXPECT_TRUE(made);
        if (!rgba.empty()) {
            EXPECT_EQ(ocl->writeImage(made, w, h, rgba.data(), 0), CL_SUCCESS);
        }
        return made;
    }

    std::vector<float> read(const OpenCL::Context::ImageRef& img)
    {
        std::vector<float> pixels(w * h * 4);
        const size_t origin[3] = {0, 0, 0}, region[3] = {size_t(w), size_t(h), 1};
        EXPECT_EQ(clEnqueueReadImage(ocl->stream_command_queue(0), img->clMem(), CL_TRUE, origin, region, 0,
                                     0, pixels.data(), 0, nullptr, nullptr),
                  CL_SUCCESS);
        return pixels;
    }

    // Multiplies instead of adding up, so rounding errors do not grow along the ramp.
    static std::vector<float> filled(int count, float start, float step)
    {
        std::vector<float> v(count);
        for (int i = 0; i < count; ++i)
            v[i] = start + step * i;
        return v;
    }

    const int w = 13, h = 7;
    OpenCL::Context* ocl = nullptr;
    Effect::Context effect;
};

// The ramp runs from 0 to 3.63 against a constant 0.5. The difference meets both limits: i = 20
// gives -0.3, clamped to 0, and i = 200 gives 1.5, clamped to 1. The sum meets only the upper one.
TEST_F(UtilsOCLTest, DifferenceAndSumAreClamped)
{
    const int n = w * h * 4;
    auto a = image(filled(n, 0.0f, 0.01f));
    auto b = image(filled(n, 0.5f, 0.0f));
    auto dst = image({});
    ASSERT_EQ(UtilsOCL::diffDstAndSrcOCL_Tile(effect, a->clMem(), b->clMem(), dst->clMem(), w, h, 0.0f, 1.0f),
              0);
    // Read before the sum is computed, which overwrites the same destination.
    std::vector<float> diff = read(dst);
    ASSERT_EQ(UtilsOCL::addSrcAndDstOCL_Tile(effect, a->clMem(), b->clMem(), dst->clMem(), w, h, 0.0f, 1.0f),
              0);
    std::vector<float> sum = read(dst);
    for (int i = 0; i < n; ++i) {
        const float av = 0.01f * i;
        EXPECT_NEAR(diff[i], std::clamp(av - 0.5f, 0.0f, 1.0f), 1e-6f) << i;
        EXPECT_NEAR(sum[i], std::clamp(av + 0.5f, 0.0f, 1.0f), 1e-6f) << i;
    }
}

TEST_F(UtilsOCLTest, CopyCopiesTheRegion)
{
    auto src = image(filled(w * h * 4, 1.0f, 0.25f));
    // Zeros appear nowhere in the source, so a pixel left uncopied is noticed.
    auto dst = image(filled(w * h * 4, 0.0f, 0.0f));
    ASSERT_EQ(UtilsOCL::copySrcToDstOCL_Tile(effect, src->clMem(), dst->clMem(), w, h), 0);
    EXPECT_EQ(read(dst), filled(w * h * 4, 1.0f, 0.25f));
}

TEST_F(UtilsOCLTest, FailuresAnswerOne)
{
    Effect::Context noDevice;
    EXPECT_EQ(UtilsOCL::copySrcToDstOCL_Tile(noDevice, nullptr, nullptr, w, h), 1);
    EXPECT_EQ(UtilsOCL::addSrcAndDstOCL_Tile(noDevice, nullptr, nullptr, nullptr, w, h, 0.0f, 1.0f), 1);
    auto src = image({});
    auto dst = image({});
    // Both images are valid here. Only the region, 14 wide on images of 13, makes the copy fail.
    EXPECT_EQ(UtilsOCL::copySrcToDstOCL_Tile(effect, src->clMem(), dst->clMem(), w + 1, h), 1);
}

} // namespace
