// The debayer component's own rules; the library's debayer itself is compared with its CPU decode in
// the SDK library's tests.
#include "OCLComponentFixture.h"

#include "decode/sdk/ZARNCL.h"
#include "imaging/opencl/OpenCLDebayerComponent.h"

using namespace ocltest;

namespace {

TEST(OpenCLDebayerComponentTest, AsksForHalfFloatsOnlyForTheHalfTypes)
{
    EXPECT_EQ(OpenCLDebayerComponent::jobPixelType(PixelType_RBHF), K7QSDK::PixelRBHF);
    EXPECT_EQ(OpenCLDebayerComponent::jobPixelType(PixelType_RBHA), K7QSDK::PixelRBHA);
    for (PixelType other : {PixelType_RB6I, PixelType_BGR8, PixelType_RGBA})
        EXPECT_EQ(OpenCLDebayerComponent::jobPixelType(other), K7QSDK::PixelRB6I);
}

TEST(OpenCLDebayerComponentTest, NoDeviceImageAndNoLibraryAreFailuresWithTheirCodes)
{
    REQUIRE_OPENCL(cl);
    Context processing(0);
    K7QSDK::ImageProcessingSettings settings;
    OpenCLDebayerComponent component(&processing, cl);
    component.setup(false, K7QSDK::VideoDecodeMode(0), settings, PixelType_RB6I);

    // Straight into the derived step with only a host image: code 9.
    component.addParameter(randomImage(PixelType_RB6I, 8, 4, 1));
    try {
        component.processOpenCL();
        FAIL() << "no exception";
    } catch (const OpenCLException& error) {
        EXPECT_EQ(error.code, ImageProcCS_InvalidImage);
    }
    component.clearParameters();
    try {
        component.processOpenCL();
        FAIL() << "no exception";
    } catch (const OpenCLException& error) {
        EXPECT_EQ(error.code, ImageProcCS_NotReady);
    }

    // Uploaded, but without the library's debayer the frame fails instead of handing on an empty image.
    OpenCL::Context::deleteZARNCL();
    if (OpenCL::Context::getZARNCL() && OpenCL::Context::getZARNCL()->handle())
        GTEST_SKIP() << "the raw-clip library is loaded";
    EXPECT_THROW(run(component, {{randomImage(PixelType_RB6I, 8, 4, 1)}}), OpenCLException);
    EXPECT_TRUE(component.results.empty());
}

} // namespace

