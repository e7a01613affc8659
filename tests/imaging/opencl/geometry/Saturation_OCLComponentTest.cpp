// The OpenCL saturation: worked values, the BGR weight order, refusals and the CPU twin.
#include "GeometryFixture.h"
#include "LogCapture.h"

#include "../../cpu/GradingTestImages.h"
#include "imaging/cpu/Saturation_SoftwareComponent.h"
#include "imaging/opencl/Saturation_OCLComponent.h"

#include <Imath/half.h>

using namespace geometrytest;

namespace {

// Supplies the device and processing contexts to the tests below, and skips them in SetUp when
// there is no device, so cl is never null in a test body.
class SaturationOCLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }
    // Each call makes a fresh component for one factor, so the results of different factors cannot
    // influence each other.
    Outcome apply(const boost::shared_ptr<HostImageParameter>& input, float factor)
    {
        Saturation_OCLComponent saturation(&processing, cl);
        saturation.setup(false, input->pixelType, factor);
        return run(saturation, *cl, input);
    }
    Context processing{2};
    OpenCL::Context* cl = nullptr;
};

// Factor 0 replaces each channel with the weighted grey. For pure red that is 13937 of 65535, a
// red weight of about 0.2127, and in 8 bits 255 * 0.2127 = 54.2 is stored as 54.
TEST_F(SaturationOCLTest, WorkedValues)
{
    const Outcome grey = apply(image<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {65535, 0, 0}), 0.0f);
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.device()->name, "Saturation Result Image");
    EXPECT_EQ(grey.samples<std::uint16_t>(), (std::vector<std::uint16_t>{13937, 13937, 13937}));
    // Factor 2 doubles the distance from the grey of 13937. Red would reach about 117133 and the
    // other two about -13937, so the results must be limited to 65535 and 0 and must not wrap
    // around.
    const Outcome vivid = apply(image<std::uint16_t>(PixelType_RB6I, 1, 1, 3, {65535, 0, 0}), 2.0f);
    ASSERT_TRUE(vivid.ok);
    EXPECT_EQ(vivid.samples<std::uint16_t>(), (std::vector<std::uint16_t>{65535, 0, 0}));
    // The red weight applies to the third byte of a BGR8 pixel.
    const Outcome bgr = apply(image<std::uint8_t>(PixelType_BGR8, 1, 1, 3, {0, 0, 255}), 0.0f);
    ASSERT_TRUE(bgr.ok);
    EXPECT_EQ(bgr.samples<std::uint8_t>(), (std::vector<std::uint8_t>{54, 54, 54}));
}

// Four channels are refused even though the 16-bit depth is supported with three. The second half
// needs no run: details prints the bare factor with six digits.
TEST_F(SaturationOCLTest, RefusesOtherLayouts)
{
    pellix::test::LogCapture log;
    EXPECT_FALSE(apply(image<std::uint16_t>(PixelType_RGBA, 1, 1, 4, {1, 2, 3, 4}), 0.5f).ok);
    EXPECT_TRUE(log.contains("Unsupported pixel type to image."));
    Saturation_OCLComponent saturation(&processing, cl);
    saturation.setup(false, PixelType_BGR8, 1.0f / 3.0f);
    EXPECT_EQ(saturation.details(), "0.333333");
}

TEST_F(SaturationOCLTest, AgreesWithTheCpuTwin)
{
    const std::uint64_t w = 37, h = 13;
    std::vector<boost::shared_ptr<HostImageParameter>> inputs = {
        image(PixelType_BGR8, w, h, 3, ramp<std::uint8_t>(w * h * 3, 1, 256)),
        image(PixelType_RB6I, w, h, 3, ramp<std::uint16_t>(w * h * 3, 2, 65536))};
    std::vector<Imath::half> halves;
    for (std::uint16_t v : ramp<std::uint16_t>(w * h * 3, 3, 1200))
        halves.emplace_back(v / 1000.0f);
    inputs.push_back(image(PixelType_RBHF, w, h, 3, halves));
    // The same image object goes to both components and is used again for the next factor, so the
    // comparison relies on neither of them changing its input. The factors cover full grey,
    // reduced and boosted colour.
    for (const auto& input : inputs)
        for (float factor : {0.0f, 0.4f, 1.7f}) {
            auto cpu = boost::make_shared<Saturation_SoftwareComponent>(&processing);
            cpu->setup(factor);
            const auto expected = gradingtest::run(*cpu, input);
            ASSERT_TRUE(expected);
            const Outcome out = apply(input, factor);
            ASSERT_TRUE(out.ok);
            const std::size_t n = w * h * 3;
            for (std::size_t i = 0; i < n; ++i) {
                // One code value of difference is allowed for integer samples. Halves use a
                // relative limit of 0.002 with a floor of 0.001, since near zero a purely relative
                // limit would shrink to nothing: at 0.1 it would be just 0.0002.
                double a, b, tolerance = 1.0;
                if (input->pixelType == PixelType_BGR8) {
                    a = hostSamples<std::uint8_t>(*expected)[i];
                    b = out.samples<std::uint8_t>()[i];
                } else if (input->pixelType == PixelType_RB6I) {
                    a = hostSamples<std::uint16_t>(*expected)[i];
                    b = out.samples<std::uint16_t>()[i];
                } else {
                    a = hostSamples<Imath::half>(*expected)[i];
                    b = out.samples<Imath::half>()[i];
                    tolerance = std::max(std::abs(a) * 2e-3, 1e-3);
                }
                ASSERT_LE(std::abs(a - b), tolerance) << "sample " << i << " factor " << factor;
            }
        }
}

} // namespace
