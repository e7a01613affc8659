#include "SdkTestSupport.h"

#include "decode/sdk/InternalCheckSettings.h"
#include "decode/sdk/Sdk.h"
#include "decode/sdk/ZARNCL.h"
#include "decode/sdk/ZARNMetal.h"

#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

ImageProcessingSettings settings(int colorVersion, int pipelineMode)
{
    ImageProcessingSettings s;
    s.ColorVersion = K7QSDK::ColorVersion(colorVersion);
    s.ImagePipelineMode = pipelineMode;
    return s;
}

TEST(InternalCheckSettingsTest, RefusesOnlyHalfFloatPrimaryDevelopment)
{
    const ImageProcessingSettings primary = settings(3, 0), graded = settings(3, 1), legacy = settings(2, 0);
    EXPECT_FALSE(InternalCheckSettings(PixelRBHF, &primary));
    EXPECT_FALSE(InternalCheckSettings(PixelRBHA, &primary));
    EXPECT_TRUE(InternalCheckSettings(PixelRB6I, &primary));
    EXPECT_TRUE(InternalCheckSettings(PixelRBHF, &graded));
    EXPECT_TRUE(InternalCheckSettings(PixelRBHF, &legacy));
    EXPECT_TRUE(InternalCheckSettings(PixelRBHF, nullptr));
}

using DebayerTest = BehaviourTest;

// The fixture's process entries answer 14, so 14 means the job reached the library.
TEST_F(DebayerTest, OpenCLProcessChecksTheJobFirst)
{
    EXT_OCLAPI_1_1 api;
    ZARNCL debayer(api, "");
    int error = 0;
    ImageProcessingSettings primary = settings(3, 0), graded = settings(3, 1);
    DebayerOpenCLJob job;
    job.pixelType = PixelRBHF;
    job.settings = &primary;
    EXPECT_EQ(debayer.process(nullptr, nullptr, &job, error), 2);
    EXPECT_EQ(debayer.processAsync(nullptr, nullptr, &job, error), 2);
    EXPECT_EQ(debayer.process(nullptr, nullptr, nullptr, error), 2);
    job.settings = &graded;
    EXPECT_EQ(debayer.process(nullptr, nullptr, &job, error), 14);
    EXPECT_EQ(debayer.processAsync(nullptr, nullptr, &job, error), 14);
}

TEST_F(DebayerTest, MetalReleaseClearsTheCallersObjects)
{
    EXT_METAL_API api;
    ZARNMetal debayer(api);
    int token = 0;
    DebayerMetalJob job;
    job.rawHost = &token;
    job.rawDevice = &token;
    job.output = &token;
    job.outputExtra = &token;
    job.outputSize = 99;
    debayer.releaseDebayerJob(&job);
    EXPECT_EQ(job.rawHost, nullptr);
    EXPECT_EQ(job.rawDevice, nullptr);
    EXPECT_EQ(job.output, nullptr);
    EXPECT_EQ(job.outputExtra, nullptr);
    EXPECT_EQ(job.outputSize, 99u);
    debayer.releaseDebayerJob(nullptr);
}

TEST(DebayerUnboundTest, AnswersElevenWithoutTheLibrary)
{
    FinalizeSdk();
    EXT_OCLAPI_1_1 api;
    ZARNCL cl(api, "");
    EXT_METAL_API metalApi;
    ZARNMetal metal(metalApi);
    DebayerOpenCLJob job;
    int error = 0;
    EXPECT_EQ(cl.handle(), nullptr);
    EXPECT_EQ(cl.process(nullptr, nullptr, &job, error), 11);
    EXPECT_EQ(cl.checkCompatibility(nullptr, nullptr, error), 11);
    EXPECT_EQ(cl.createDebayerJob(), nullptr);
    EXPECT_EQ(DebayerOpenCLJob::ResultFrameSize(job), 0u);
    EXPECT_EQ(metal.process(nullptr, nullptr, error), 11);
    EXPECT_EQ(metal.flush(nullptr, error), 11);
}

// The options decide: without the OpenCL bit the debayer table stays unbound.
TEST(DebayerUnboundTest, OpenCLTableNeedsItsOptionBit)
{
    ScopedSdkPath path(nullptr);
    ASSERT_EQ(initializeTraced(fixture("behaviour"), OptionMetal).code, 0);
    EXT_OCLAPI_1_1 api;
    ZARNCL cl(api, "");
    DebayerOpenCLJob job;
    int error = 0;
    EXPECT_EQ(cl.process(nullptr, nullptr, &job, error), 11);
    FinalizeSdk();
}

} // namespace
