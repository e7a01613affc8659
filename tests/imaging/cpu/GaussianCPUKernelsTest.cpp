/*
 * Checks the horizontal Gaussian blur, which reads interleaved samples and writes floats with rows
 * and columns swapped. The general member blurX_NxN is the yardstick: the members picked by the
 * dispatcher blurX must reproduce its values, with the work whole or split into parts. Separate
 * tests pin down the transposed layout, the mirrored borders, rows narrower than the kernel and
 * the split of rows among parts.
 */
#include "imaging/cpu/GaussianCPUKernels.h"

#include "imaging/core/GaussianKernels.h"

#include <Imath/half.h>
#include <gtest/gtest.h>

#include <vector>

using namespace ZarnImageProcessing;

namespace {

// Callers pass 2 * radius + 1 taps, so radius 3 gives 7 weights. They are normalized, which the
// constant-row test relies on.
std::vector<float> gaussian(int taps, float sigma)
{
    std::vector<float> weights(taps);
    GNDGauss1DKernelNormalized(weights.data(), taps, sigma);
    return weights;
}

template <typename T> std::vector<T> rampImage(int width, int height, int channels)
{
    std::vector<T> samples(static_cast<std::size_t>(width) * height * channels);
    // 251 is prime, so the values run through all of 0 to 250 before repeating, and they fit an
    // unsigned char: i = 7 gives 259 % 251 = 8. The step through float is there for half, which is
    // built from a float.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<T>(static_cast<float>((i * 37) % 251));
    return samples;
}

// Every member the dispatcher can choose gives the general member's values.
template <typename T> void expectSameAsGeneral(int radius)
{
    // 23 is no multiple of 4, 8 or 16, so code working on blocks of columns also has a remainder
    // to handle.
    const int width = 23, height = 5;
    const auto source = rampImage<T>(width, height, 3);
    const auto weights = gaussian(2 * radius + 1, radius * 0.8f);
    std::vector<float> general(width * height * 3), chosen(width * height * 3), vector(width * height * 3);
    GaussianCPUKernels<T>::blurX_NxN(0, 1, source.data(), general.data(), width, height, 3, 1, 1, 3, 3,
                                     weights.data(), radius);
    // The three parts together have to fill the five rows; a row left out would stay 0 and differ
    // from the general result.
    for (int part = 0; part < 3; ++part) {
        GaussianCPUKernels<T>::blurX(false, part, 3, source.data(), chosen.data(), width, height, 3, 1, 1, 3,
                                     3, weights.data(), radius);
        GaussianCPUKernels<T>::blurX(true, part, 3, source.data(), vector.data(), width, height, 3, 1, 1, 3,
                                     3, weights.data(), radius);
    }
    // The comparison has no tolerance, so a specialised member must also round like the general
    // one; adding the taps in another order can be enough to fail.
    EXPECT_EQ(chosen, general) << "radius " << radius;
    EXPECT_EQ(vector, general) << "radius " << radius;
}

TEST(GaussianCPUKernelsTest, DispatchedMembersMatchTheGeneralOne)
{
    for (int radius : {1, 2, 3, 7, 9}) {
        expectSameAsGeneral<unsigned char>(radius);
        expectSameAsGeneral<unsigned short>(radius);
        expectSameAsGeneral<Imath::half>(radius);
    }
}

TEST(GaussianCPUKernelsTest, WritesTransposedWithMirroredColumns)
{
    // One-hot weights read the column at a single tap offset.
    const int width = 6, height = 2;
    // Each sample encodes its own position as 100 * y + 10 * x + c. The largest is 100 + 50 + 2 =
    // 152, which fits a byte.
    std::vector<unsigned char> source(width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                source[(y * width + x) * 3 + c] = static_cast<unsigned char>(100 * y + 10 * x + c);
    for (int tap = 0; tap < 5; ++tap) {
        std::vector<float> weights(5, 0.0f);
        weights[tap] = 1.0f;
        std::vector<float> out(width * height * 3);
        GaussianCPUKernels<unsigned char>::blurX(false, 0, 1, source.data(), out.data(), width, height, 3, 1,
                                                 1, 3, 3, weights.data(), 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Columns outside the row are mirrored without repeating the edge. At x = 0, tap 0
                // gives -2 and reads column 2; at x = 5, tap 4 gives 7 and reads 10 - 7 = 3.
                int k = x + tap - 2;
                k = k < 0 ? -k : (k >= width ? 2 * (width - 1) - k : k);
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(out[(x * height + y) * 3 + c], 100 * y + 10 * k + c)
                        << x << "," << y << " tap " << tap;
            }
    }
}

TEST(GaussianCPUKernelsTest, ConstantRowsStayConstantEvenWhenNarrowerThanTheKernel)
{
    // Radius 11 on a width of 1 reaches far beyond what a single reflection can bring back into
    // the row. The weights sum to 1, so the result stays 1000 as long as the columns read lie
    // inside the row.
    for (int width : {1, 2, 3, 8, 40}) {
        const int height = 3;
        std::vector<unsigned short> source(width * height * 3, 1000);
        std::vector<float> out(width * height * 3, -1.0f);
        for (int radius : {2, 7, 11}) {
            const auto weights = gaussian(2 * radius + 1, 3.0f);
            GaussianCPUKernels<unsigned short>::blurX(false, 0, 1, source.data(), out.data(), width, height,
                                                      3, 1, 1, 3, 3, weights.data(), radius);
            for (float v : out)
                EXPECT_NEAR(v, 1000.0f, 1e-2f) << width << " wide, radius " << radius;
        }
    }
}

TEST(GaussianCPUKernelsTest, PartsCoverEveryRowOnce)
{
    const int width = 9, height = 7;
    const auto source = rampImage<unsigned char>(width, height, 3);
    const auto weights = gaussian(7, 2.0f);
    // The fill of -1 cannot result from blurring non-negative samples, so it exposes a row that no
    // part wrote.
    std::vector<float> whole(width * height * 3), split(width * height * 3, -1.0f);
    GaussianCPUKernels<unsigned char>::blurX_NxN(0, 1, source.data(), whole.data(), width, height, 3, 1, 1, 3,
                                                 3, weights.data(), 3);
    // Ten parts for seven rows leave some parts without a row, and those must write nothing.
    for (int part = 0; part < 10; ++part)
        GaussianCPUKernels<unsigned char>::blurX_NxN(part, 10, source.data(), split.data(), width, height, 3,
                                                     1, 1, 3, 3, weights.data(), 3);
    EXPECT_EQ(split, whole);
}

} // namespace
