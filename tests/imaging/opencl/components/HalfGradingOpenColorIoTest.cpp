// The OpenCL CDL and LUT components on half frames against OpenColorIO's CPU processor, as their CPU twins.
#include "OCLComponentFixture.h"

#include "../../cpu/OpenColorIoReference.h"
#include "imaging/opencl/CDL_OCLComponent.h"
#include "imaging/opencl/LUT1D_OCLComponent.h"
#include "imaging/opencl/LUT3D_OCLComponent.h"
#include "support/TempDir.h"

using namespace ocltest;
using namespace ocioreference;

namespace {

// Each test sets up one component and its OpenColorIO counterpart from the same grading data, runs
// the component on the half frame through device() and compares the host image with what
// ocioResult computes from the very same samples.
class HalfGradingOpenColorIoOCLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cl = pellix::test::sharedOpenCLContext();
        if (!cl)
            GTEST_SKIP() << "no OpenCL device";
    }

    // Sends one set with one image through the component. A null return means that process
    // returned false or that no result was a host image, which is why callers assert it before
    // dereferencing.
    boost::shared_ptr<HostImageParameter> device(OpenCLComponent& component)
    {
        return firstHost(run(component, {{halfImage(in)}}));
    }

    Context processing{0};
    OpenCL::Context* cl = nullptr;
    const std::vector<Imath::half> in = halfFrame();
};

TEST_F(HalfGradingOpenColorIoOCLTest, CdlMatchesTheAscCdl)
{
    const Grade grade;
    CDL_OCLComponent component(&processing, cl);
    component.setup(true, PixelType_RBHF, grade.slope, grade.offset, grade.power, grade.saturation);
    auto out = device(component);
    ASSERT_TRUE(out);
    EXPECT_TRUE(agrees(*out, ocioResult(grade.transform(), in)));
}

TEST_F(HalfGradingOpenColorIoOCLTest, Lut1DMatchesTheSameTable)
{
    // One object supplies both forms of the table, store for the component and lut for
    // OpenColorIO.
    const Curves curves;
    LUT1D_OCLComponent component(&processing, cl);
    component.setup(true, PixelType_RBHF, curves.store);
    auto out = device(component);
    ASSERT_TRUE(out);
    EXPECT_TRUE(agrees(*out, ocioResult(curves.lut, in)));
}

TEST_F(HalfGradingOpenColorIoOCLTest, Lut3DMatchesTheCubeFile)
{
    // Declared before cube and so destroyed after it, since the cube's path lies in this
    // directory.
    pellix::test::TempDir dir;
    const Cube cube(dir.file("grade.cube"));
    LUT3D_OCLComponent component(&processing, cl);
    component.setup(true, PixelType_RBHF, boost::static_pointer_cast<void>(cube.table(4)), Cube::m);
    auto out = device(component);
    ASSERT_TRUE(out);
    EXPECT_TRUE(agrees(*out, ocioResult(cube.transform(), in)));
}

} // namespace
