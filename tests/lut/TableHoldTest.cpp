#include "lut/TableHold.h"

#include "LutTestFiles.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace LUTLoader;
using ZarnImageProcessing::LUT1DCacheStore;

namespace {

luttest::Rgb coolGrade(float r, float g, float b)
{
    return {0.05f + 0.7f * r, 0.1f + 0.85f * g * g, 0.15f + 0.8f * b};
}

luttest::Rgb swapGrade(float r, float g, float b)
{
    return {b, r, g};
}

class TableHoldTest : public ::testing::Test
{
protected:
    // The points of a lattice (RGB or RGBA) that are off the expected RGB values by more than the tolerance.
    static int pointsOff(const boost::shared_ptr<void>& table, const std::vector<float>& expected, bool rgba,
                         float tolerance)
    {
        const float* t = static_cast<const float*>(table.get());
        const std::size_t stride = rgba ? 4 : 3;
        int off = 0;
        for (std::size_t p = 0; p < expected.size() / 3; ++p) {
            bool same = !rgba || t[p * stride + 3] == 1.0f;
            for (std::size_t c = 0; c < 3; ++c)
                same = same && std::fabs(t[p * stride + c] - expected[p * 3 + c]) <= tolerance;
            off += same ? 0 : 1;
        }
        return off;
    }

    ZarnImageProcessing::Context context{2};
    luttest::LutFiles files;
};

// Every table a hold gives, at the edge checked or another, RGB or RGBA, chained, or a 1D table, is made
// from the reading its check made, as the library reads a copy of the file as it was then: rewritten in
// place, replaced by another moved over its name or removed since, the file is not read again. A file the
// check never named is read at the first ask and held from then on; a refusal stands as the check said it.
// A new hold, as the next render's, reads the files as they are.
TEST_F(TableHoldTest, EveryTableIsMadeFromTheReadingTheCheckMade)
{
    const std::string oldA = luttest::cube3D(9, luttest::warmGrade);
    const std::string oldB = luttest::cube3D(5, swapGrade);
    const std::string oldCurve = "LUT_1D_SIZE 3\n0 0 0\n0.8 0.6 0.4\n1 1 1\n";
    const std::string a = files.write("a.cube", oldA);
    const std::string b = files.write("b.cube", oldB);
    const std::string curve = files.write("curve.cube", oldCurve);
    const std::string late = files.write("late.cube", oldB);
    const std::string junk = files.write("junk.cube", "LUT_3D_SIZE 2\n0 0\n");
    const std::string copyA = files.write("copyA.cube", oldA);
    const std::string copyB = files.write("copyB.cube", oldB);
    const std::string copyCurve = files.write("copyCurve.cube", oldCurve);

    TableHold hold(&context);
    EXPECT_EQ(hold.check3DLUT(a, 17), "");
    EXPECT_EQ(hold.check3DLUT(b, 17), "");
    EXPECT_EQ(hold.check1DLUT(curve), "");
    const std::string refused = hold.check3DLUT(junk, 17);
    EXPECT_NE(refused, "");
    ASSERT_TRUE(hold.load3DLUT(late, 17, false));

    files.write("a.cube", luttest::cube3D(9, coolGrade));
    files.write("other.cube", luttest::cube3D(9, coolGrade));
    std::filesystem::rename(files.path("other.cube"), b);
    std::filesystem::remove(curve);
    files.write("late.cube", luttest::cube3D(9, coolGrade));
    files.write("junk.cube", oldA);

    for (unsigned long edge : {17ul, 33ul}) {
        const std::vector<float> expected = luttest::applyFiles({copyA}, luttest::latticeGrid(int(edge)));
        for (bool rgba : {false, true}) {
            SCOPED_TRACE(std::to_string(edge) + (rgba ? " RGBA" : " RGB"));
            const boost::shared_ptr<void> table = hold.load3DLUT(a, edge, rgba);
            ASSERT_TRUE(table);
            EXPECT_EQ(pointsOff(table, expected, rgba, 0.0f), 0);
            EXPECT_EQ(hold.load3DLUT(a, edge, rgba), table);
        }
    }
    const std::vector<float> lateExpected = luttest::applyFiles({copyB}, luttest::latticeGrid(33));
    const boost::shared_ptr<void> lateTable = hold.load3DLUT(late, 33, false);
    ASSERT_TRUE(lateTable);
    EXPECT_EQ(pointsOff(lateTable, lateExpected, false, 0.0f), 0);
    const std::vector<float> chained = luttest::applyFiles({copyA, copyB}, luttest::latticeGrid(32));
    for (bool rgba : {false, true}) {
        const boost::shared_ptr<void> table = hold.combineLUTs({{a, "", 0}, {b, "", 0}}, rgba);
        ASSERT_TRUE(table) << rgba;
        EXPECT_EQ(pointsOff(table, chained, rgba, 1.0f / 4095), 0) << rgba;
    }
    boost::shared_ptr<LUT1DCacheStore> held;
    ASSERT_EQ(hold.load1DLUT(held, curve), LUTLoaderErrorNone);
    boost::shared_ptr<LUT1DCacheStore> reference;
    ASSERT_EQ(load1DLUT(reference, &context, copyCurve), LUTLoaderErrorNone);
    ASSERT_EQ(held->entryCount, reference->entryCount);
    EXPECT_TRUE(
        std::equal(held->table.get(), held->table.get() + 3 * held->entryCount, reference->table.get()));
    EXPECT_EQ(hold.check3DLUT(junk, 17), refused);
    EXPECT_FALSE(hold.load3DLUT(junk, 17, false));

    TableHold next(&context);
    const std::vector<float> cool = luttest::applyFiles({a}, luttest::latticeGrid(17));
    const boost::shared_ptr<void> revised = next.load3DLUT(a, 17, false);
    ASSERT_TRUE(revised);
    EXPECT_EQ(pointsOff(revised, cool, false, 0.0f), 0);
    EXPECT_EQ(next.check1DLUT(curve), "the file does not exist");
    EXPECT_EQ(next.check3DLUT(junk, 17), "");
}

} // namespace
