// Half frames through the CDL and the LUT components against OpenColorIO's CPU processor: half samples are
// graded as they are, on the 0..1 scale of the rest of the graph.
#include "imaging/cpu/CDL_Component.h"
#include "imaging/cpu/LUT1D_Component.h"
#include "imaging/cpu/LUT3D_Component.h"

#include "OpenColorIoReference.h"
#include "support/TempDir.h"

using namespace ZarnImageProcessing;
using namespace ocioreference;

namespace {

class HalfGradingOpenColorIoTest : public ::testing::Test
{
protected:
    Context context{3};
    const std::vector<Imath::half> in = halfFrame();
};

TEST_F(HalfGradingOpenColorIoTest, CdlMatchesTheAscCdl)
{
    const Grade grade;
    auto component = boost::make_shared<CDL_Component>(&context);
    component->setup(grade.slope, grade.offset, grade.power, grade.saturation);
    auto out = gradingtest::run(*component, halfImage(in));
    ASSERT_TRUE(out);
    EXPECT_TRUE(agrees(*out, ocioResult(grade.transform(), in)));
    // The worked pixel keeps its colour instead of blowing up to the top of the half range.
    const auto got = gradingtest::samplesOf<Imath::half>(*out);
    EXPECT_LT(float(got[0]), 1.0001f);
    EXPECT_GT(float(got[2]), 0.5f);
}

TEST_F(HalfGradingOpenColorIoTest, Lut1DMatchesTheSameTable)
{
    const Curves curves;
    auto component = boost::make_shared<LUT1D_Component>(&context);
    component->setup(curves.store);
    auto out = gradingtest::run(*component, halfImage(in));
    ASSERT_TRUE(out);
    // Positions span the entry count, not the count less one: a shift of one entry in 4096 at most.
    EXPECT_TRUE(agrees(*out, ocioResult(curves.lut, in)));
}

TEST_F(HalfGradingOpenColorIoTest, Lut3DMatchesTheCubeFile)
{
    pellix::test::TempDir dir;
    const Cube cube(dir.file("grade.cube"));
    auto component = boost::make_shared<LUT3D_Component>(&context);
    component->setup(boost::static_pointer_cast<void>(cube.table(3)), Cube::m);
    auto out = gradingtest::run(*component, halfImage(in));
    ASSERT_TRUE(out);
    EXPECT_TRUE(agrees(*out, ocioResult(cube.transform(), in)));
    // Not one constant: the corners keep their own values.
    const auto got = gradingtest::samplesOf<Imath::half>(*out);
    EXPECT_NE(float(got[3]), float(got[6]));
}

} // namespace
