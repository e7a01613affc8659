/*
 * Checks the filter kernels, the tile planner, the mask size helper and the resize weight tables
 * of EffectsUtilities against closed formulas and hand worked numbers. The kernels come first
 * because the later weight tests build their expected values from them. A weight test asks
 * resizeTapCount for the row length or fixes it, allocates a Rows table of that width and lets
 * computeResizeWeights fill it through a view of raw pointers.
 */
#include "imaging/core/EffectsUtilities.h"
#include "imaging/core/EffectResizeFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace EU = ZarnImageProcessing::EffectsUtilities;

namespace {

struct FilterCase
{
    int type;
    const char* name;
    double radius;
    double valueAtZero;
};

// The values at zero of the cubic family follow from (6 - 2B) / 6: B = 1 gives 2/3 for the
// B-spline, B = 1/3 gives 8/9 for Mitchell and B = 0 gives 1 for Catmull-Rom. Codes 0 and 12 are
// no filter here and must answer with radius 0 and value 0, not fail.
const FilterCase kFilters[] = {
    {1, "Bell", 1.5, 0.75},
    {2, "Lanczos", 3, 1},
    {3, "Quadratic", 1.5, 0.75},
    {4, "Cubic BSpline", 2, 2.0 / 3.0},
    {5, "Catmull Rom", 2, 1},
    {6, "Mitchell", 2, 8.0 / 9.0},
    {7, "Gauss", 2, 0.7978845608028654},
    {8, "Wide Gauss", 4, 0.5641895835477563},
    {9, "Sinc", 2, 1},
    {10, "Keys", 2, 1},
    {11, "Thrumm", 2, 1},
    {12, "Unknown filter", 0, 0},
    {0, "Unknown filter", 0, 0},
};

} // namespace

TEST(EffectsUtilitiesTest, FilterNamesRadiiAndCentreValues)
{
    for (const FilterCase& c : kFilters) {
        const auto type = static_cast<EU::Type>(c.type);
        EXPECT_STREQ(EU::filterName(type), c.name) << c.type;
        EXPECT_EQ(EU::filterRadius(type), c.radius) << c.type;
        EXPECT_DOUBLE_EQ(EU::filterValue(type, 0.0, nullptr), c.valueAtZero) << c.type;
        // The effect family answers the same.
        const auto effectType = static_cast<Effect::ResizeFilter::Type>(c.type);
        EXPECT_STREQ(Effect::ResizeFilter::filterName(effectType), c.name);
        EXPECT_EQ(Effect::ResizeFilter::filterRadius(effectType), c.radius);
    }
    EXPECT_STREQ(EU::filterName(EU::FilmGrainUpscale), "FilmGrain Upscale");
    EXPECT_STREQ(EU::filterName(EU::FilmGrainDownscale), "FilmGrain Downscale");
    EXPECT_EQ(EU::filterRadius(EU::FilmGrainUpscale), 4.0);
    EXPECT_EQ(EU::filterRadius(EU::FilmGrainDownscale), 2.0);
}

TEST(EffectsUtilitiesTest, FilterShapes)
{
    EXPECT_EQ(EU::filterValue(EU::Lanczos, 3.0, nullptr), 0.0);
    EXPECT_EQ(EU::filterValue(EU::Lanczos, -3.0, nullptr), 0.0);
    // The step of 0.125 is exact in binary, so x lands precisely on the joints of the piecewise
    // curves, and the range passes radius 2 to include the zeros outside. The first two checks ask
    // for exact equality, the cubic ones only for agreement up to rounding.
    for (double x = -2.5; x <= 2.5; x += 0.125) {
        EXPECT_EQ(EU::filterValue(EU::CatmullRom, x, nullptr), EU::filterValue(EU::Keys, x, nullptr));
        EXPECT_EQ(EU::filterValue(EU::Bell, x, nullptr), EU::filterValue(EU::Quadratic, x, nullptr));
        // Catmull-Rom and Mitchell are members of the general cubic.
        EXPECT_NEAR(EU::catromFlt(x), EU::biCubicFlt(x, 0.0, 0.5), 1e-12);
        EXPECT_NEAR(EU::mitchellFlt(x), EU::biCubicFlt(x, 1.0 / 3.0, 1.0 / 3.0), 1e-12);
        EXPECT_NEAR(EU::cubicBsplineFlt(x), EU::biCubicFlt(x, 1.0, 0.0), 1e-12);
    }
    // Bell on its outer piece is (|x| - 1.5)^2 / 2, so 1.0 gives 0.125 and 1.5 gives 0.
    EXPECT_NEAR(EU::filterValue(EU::Bell, 1.0, nullptr), 0.125, 1e-15);
    EXPECT_EQ(EU::filterValue(EU::Bell, 1.5, nullptr), 0.0);
    EXPECT_NEAR(EU::thrummFlt(1.0), 0.0, 1e-15);
    // Thrumm is a sinc times a raised cosine window, sin(pi x) / (pi x) * (0.54 + 0.46 cos(pi x /
    // 2)), here at x = 0.5.
    EXPECT_NEAR(EU::thrummFlt(0.5), (std::sin(M_PI / 2) / (M_PI / 2)) * (0.54 + 0.46 * std::cos(M_PI / 4)),
                1e-12);
}

TEST(EffectsUtilitiesTest, FilmGrainFiltersReadTheirScaleAndRefuseNone)
{
    // The last argument points to a scale that divides the position, so 1.0 / 2.0 samples the
    // Gauss curves at 0.5. With a null pointer the result is 0 even at the centre, which is why a
    // caller can ask filterNeedsParameter beforehand.
    double scale = 2.0;
    EXPECT_DOUBLE_EQ(EU::filterValue(EU::FilmGrainUpscale, 1.0, &scale), EU::gaussFlt2(0.5));
    EXPECT_DOUBLE_EQ(EU::filterValue(EU::FilmGrainDownscale, 1.0, &scale), EU::gaussFlt(0.5));
    EXPECT_EQ(EU::filterValue(EU::FilmGrainUpscale, 0.0, nullptr), 0.0);
    EXPECT_TRUE(EU::filterNeedsParameter(EU::FilmGrainUpscale));
    EXPECT_TRUE(EU::filterNeedsParameter(EU::FilmGrainDownscale));
    EXPECT_FALSE(EU::filterNeedsParameter(EU::Mitchell));
}

TEST(EffectsUtilitiesTest, TilePlanCoversTheImage)
{
    // The step is 40 - 2 * 4 = 32 and the padded source measures 108 x 58. Columns start at 0, 32,
    // 64 and 96, the last one 108 - 96 = 12 wide; rows start at 0 and 32, the second 26 high.
    // Tiles are listed row by row.
    const std::vector<EU::Tile> tiles = EU::computeTiles(100, 50, 40, 40, 4, 4);
    ASSERT_EQ(tiles.size(), 8u);
    const int starts[] = {0, 32, 64, 96};
    const int widths[] = {40, 40, 40, 12};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(tiles[c].source, (EU::TileRegion{starts[c], 0, widths[c], 40}));
        EXPECT_EQ(tiles[4 + c].source, (EU::TileRegion{starts[c], 32, widths[c], 26}));
    }
    const EU::Tile& last = tiles.back();
    EXPECT_EQ(last.source, (EU::TileRegion{96, 32, 12, 26}));
    EXPECT_EQ(last.inner, (EU::TileRegion{4, 4, 4, 18}));
    // The horizontal pass drops the side overlap but keeps the full height of 26, because the
    // vertical pass still needs those rows. The vertical region has its axes exchanged: 18 rows
    // after an overlap of 4, by 4 columns.
    EXPECT_EQ(last.horizontalPass, (EU::TileRegion{4, 0, 4, 26}));
    EXPECT_EQ(last.verticalPass, (EU::TileRegion{4, 0, 18, 4}));
    EXPECT_EQ(last.destination, (EU::TileRegion{96, 32, 4, 18}));

    const std::vector<EU::Tile> row = EU::computeTiles(1000, 500, 300, 520, 10, 10);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row.back().source.width, 180);
    EXPECT_EQ(row.back().destination, (EU::TileRegion{840, 0, 160, 500}));
    // Destination widths must add up without gaps or overlap: 3 * 280 + 160 = 1000.
    int covered = 0;
    for (const EU::Tile& tile : row)
        covered += tile.destination.width;
    EXPECT_EQ(covered, 1000);

    const std::vector<EU::Tile> narrow = EU::computeTiles(10, 10, 40, 40, 4, 4);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].source.width, 18);
}

TEST(EffectsUtilitiesTest, TilePlanEmptyForNoStepOrNoImage)
{
    // 8 is twice the overlap of 4, so the step would be zero.
    EXPECT_TRUE(EU::computeTiles(100, 50, 8, 40, 4, 4).empty());
    EXPECT_TRUE(EU::computeTiles(0, 50, 40, 40, 4, 4).empty());
    EXPECT_TRUE(EU::computeTiles(100, 0, 40, 40, 4, 4).empty());
}

TEST(EffectsUtilitiesTest, GaussianMaskWidthAndSigma)
{
    int width = 0;
    float sigma = 0.0f;
    // Both results come back through reference arguments. Doubling the input doubles sigma, while
    // the width goes from 3 to 5 and stays odd, so the mask keeps a centre.
    EU::getAdobe_MaskWidthAndSigma(0.5f, width, sigma);
    EXPECT_EQ(width, 3);
    EXPECT_NEAR(sigma, 0.5774f, 5e-5f);
    EU::getAdobe_MaskWidthAndSigma(1.0f, width, sigma);
    EXPECT_EQ(width, 5);
    EXPECT_NEAR(sigma, 1.1547f, 5e-5f);
}

namespace {

// A weight table built into plain vectors.
struct Rows
{
    Rows(int dst, int taps) : indices(dst * taps), weights(dst * taps), first(dst)
    {
        for (int i = 0; i < dst; ++i) {
            indexRows.push_back(&indices[i * taps]);
            weightRows.push_back(&weights[i * taps]);
        }
    }
    // The view only borrows: it is valid as long as this object lives. The scale multiplies each
    // stored index, so a caller can get element offsets instead of sample numbers.
    EU::ResizeWeightRows view(int scale)
    {
        EU::ResizeWeightRows rows;
        rows.indexRows = indexRows.data();
        rows.indexScale = scale;
        rows.firstSamples = first.data();
        rows.weightRows = weightRows.data();
        return rows;
    }
    std::vector<std::int32_t> indices;
    std::vector<float> weights;
    std::vector<std::int16_t> first;
    std::vector<std::int32_t*> indexRows;
    std::vector<float*> weightRows;
};

} // namespace

TEST(EffectsUtilitiesTest, DownscaleWeightsFollowTheFilterAndSumToOne)
{
    for (EU::WeightPrecision precision :
         {EU::WeightPrecision::DoubleFloors, EU::WeightPrecision::SingleFloors}) {
        const int taps = EU::resizeTapCount(EU::Mitchell, 500, 1000, precision);
        ASSERT_EQ(taps, 8);
        Rows rows(500, taps);
        EU::computeResizeWeights(EU::Mitchell, nullptr, 500, 1000, 0.0f, taps, precision, rows.view(1));
        for (int i : {0, 1, 250, 499}) {
            // Output i is centred on source position 2i + 0.5, so its eight taps run from 2i - 3
            // to 2i + 4. At the left edge this is negative: the first sample is stored before any
            // mirroring.
            EXPECT_EQ(rows.first[i], 2 * i - 3);
            double raw[8];
            double sum = 0.0;
            for (int j = 0; j < 8; ++j) {
                const int s = 2 * i - 3 + j;
                // The distance to the centre is halved because the filter is stretched by 1000 /
                // 500. The taps lie at -1.75 to 1.75 in filter units, inside the Mitchell radius
                // of 2.
                raw[j] = EU::mitchellFlt((s - 2.0 * i - 0.5) * 0.5) * 0.5;
                sum += raw[j];
            }
            float rowSum = 0.0f;
            for (int j = 0; j < 8; ++j) {
                // The table reaches a sum of one by adding an equal share of the shortfall to each
                // tap, not by dividing by the sum. Dividing would give slightly different weights.
                EXPECT_NEAR(rows.weights[i * 8 + j], raw[j] + (1.0 - sum) / 8.0, 1e-6);
                rowSum += rows.weights[i * 8 + j];
            }
            EXPECT_NEAR(rowSum, 1.0f, 1e-6f);
        }
    }
}

TEST(EffectsUtilitiesTest, UpscaleAndSameSizeTapCounts)
{
    const int taps = EU::resizeTapCount(EU::Mitchell, 1000, 500, EU::WeightPrecision::DoubleFloors);
    EXPECT_EQ(taps, 5);
    Rows rows(1000, taps);
    EU::computeResizeWeights(EU::Mitchell, nullptr, 1000, 500, 0.0f, taps, EU::WeightPrecision::DoubleFloors,
                             rows.view(1));
    // Rounding goes down, also below zero: output 0 gives floor(-1.5) = -2, where a cast alone
    // would give -1.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(rows.first[i], static_cast<int>(std::floor(i / 2.0 - 2.0 + 0.5))) << i;

    EXPECT_EQ(EU::resizeTapCount(EU::Lanczos, 64, 64, EU::WeightPrecision::SingleFloors), 7);
    Rows same(64, 5);
    EU::computeResizeWeights(EU::Mitchell, nullptr, 64, 64, 0.0f, 5, EU::WeightPrecision::SingleFloors,
                             same.view(1));
    // Sampled at integer distances: -2 .. 2 around the centre.
    EXPECT_NEAR(same.weights[10 * 5 + 2], 8.0 / 9.0 + (1.0 - (8.0 / 9.0 + 2 * (1.0 / 18.0))) / 5.0, 1e-6);
}

TEST(EffectsUtilitiesTest, MirrorDoesNotRepeatTheFirstSampleButRepeatsTheLast)
{
    // On the left the reflection is about sample 0 itself, so -1 becomes 1. On the right it is
    // about the edge after the last sample, so 4 becomes 3 and sample 3 is used twice.
    EXPECT_EQ(EU::mirrorSourceIndex(-1, 4), 1);
    EXPECT_EQ(EU::mirrorSourceIndex(-2, 4), 2);
    EXPECT_EQ(EU::mirrorSourceIndex(4, 4), 3);
    EXPECT_EQ(EU::mirrorSourceIndex(5, 4), 2);
    EXPECT_EQ(EU::mirrorSourceIndex(2, 4), 2);

    Rows rows(4, 5);
    EU::computeResizeWeights(EU::Mitchell, nullptr, 4, 4, 0.0f, 5, EU::WeightPrecision::DoubleFloors,
                             rows.view(3));
    // Output 0 reads samples -2 .. 2, stored mirrored and times the stride.
    const std::int32_t expected[] = {6, 3, 0, 3, 6};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(rows.indices[j], expected[j]);
}
