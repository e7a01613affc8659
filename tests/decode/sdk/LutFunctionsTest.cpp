#include "SdkTestSupport.h"

#include "decode/sdk/LutFunctions.h"

#include <gtest/gtest.h>

using namespace K7QSDK;
using namespace K7QSDKTest;

namespace {

using LutFunctionsTest = BehaviourTest;

TEST_F(LutFunctionsTest, MissingOutputsAreRefusedBeforeTheLibrary)
{
    float lut3d[2 * 2 * 2 * 3] = {};
    EXPECT_EQ(SaveZWGLogM4PToOutputTransform3DLut(nullptr, 33, ColorSpaceRec709, GammaBT1886,
                                                  ToneMapMediumContrast, RollOffSoft, 10000),
              5);
    EXPECT_FALSE(CreateZWGLogM4PToOutputTransform3DLut(nullptr, 2, ColorSpaceRec709, GammaBT1886,
                                                       ToneMapMediumContrast, RollOffSoft, 0));
    EXPECT_FALSE(CreateZWGLogM4PToOutputTransformLuts(lut3d, 2, nullptr, 0, 0, ColorSpaceRec709, GammaBT1886,
                                                      ToneMapMediumContrast, RollOffSoft, 0));
}

TEST_F(LutFunctionsTest, UnloadClearsNothingTwice)
{
    void* lut = nullptr;
    Unload3DLut(&lut);
    Unload3DLut(nullptr);
    EXPECT_EQ(lut, nullptr);
    EXPECT_EQ(ExpectedVmkPath("/media/A001_C001_0101AB_001.K7Q"), "");
}

} // namespace
