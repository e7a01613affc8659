/*
 * Evaluates resampling kernels, turns them into per-pixel weight tables for resizing one axis, and
 * plans bordered tiles. A filter type selects its kernel in filterValue and its support in
 * filterRadius, and the resize functions combine the two, so both switches must agree on each
 * type. A caller gets the tap count from resizeTapCount first, then passes it to
 * computeResizeWeights with rows large enough for it. Tiles are planned per axis and then crossed.
 * No state is kept between calls.
 */
#include "imaging/core/EffectsUtilities.h"

#include <cmath>

namespace ZarnImageProcessing {
namespace EffectsUtilities {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSqrtTwoOverPi = 0.7978845608028654;
constexpr double kOneOverSqrtPi = 0.5641895835477563;

// Reads params as a double without testing it; filterValue checks for null before calling.
double scaleParameter(void* params)
{
    return *static_cast<const double*>(params);
}

// Steps along one axis of the tile plan: starts and widths of the tiles, borders included.
void planAxis(int imageSize, int tileSize, int border, std::vector<int>& starts, std::vector<int>& sizes)
{
    // Neighbouring tiles share two borders, so starts advance by the inner size only. An image of
    // 100 with tiles of 64 and a border of 8 gives step 48, starts 0, 48, 96 and sizes 64, 64, 20.
    // The last tile ends at 116, the image size plus both borders.
    const int step = tileSize - 2 * border;
    if (imageSize <= 0 || step <= 0)
        return;
    for (int start = 0;; start += step) {
        starts.push_back(start);
        if (start + step >= imageSize) {
            sizes.push_back(2 * border + (imageSize - start));
            return;
        }
        sizes.push_back(tileSize);
    }
}

} // namespace

double bellFlt(double x)
{
    const double t = std::fabs(x);
    // The two pieces meet at t = 0.5, where both give 0.5.
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
        return 0.5 * (t - 1.5) * (t - 1.5);
    return 0.0;
}

double quadraticFlt(double x)
{
    return bellFlt(x);
}

double lanczosFlt3(double x, double a)
{
    // The limit at zero is returned directly, since the formula below would divide 0 by 0.
    if (x == 0.0)
        return 1.0;
    if (x <= -a || x >= a)
        return 0.0;
    const double px = kPi * x;
    return a * std::sin(px) * std::sin(px / a) / (px * px);
}

double gaussFlt(double x)
{
    return std::exp(-2.0 * x * x) * kSqrtTwoOverPi;
}

double gaussFlt2(double x)
{
    return std::exp(-x * x) * kOneOverSqrtPi;
}

// General two-parameter cubic. b = c = 1/3 gives the coefficients of mitchellFlt, b = 1, c = 0
// those of cubicBsplineFlt, and b = 0, c = 0.5 those of catromFlt.
double biCubicFlt(double x, double b, double c)
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return ((12.0 - 9.0 * b - 6.0 * c) * t * t * t + (-18.0 + 12.0 * b + 6.0 * c) * t * t +
                (6.0 - 2.0 * b)) /
               6.0;
    if (t < 2.0)
        return ((-b - 6.0 * c) * t * t * t + (6.0 * b + 30.0 * c) * t * t + (-12.0 * b - 48.0 * c) * t +
                (8.0 * b + 24.0 * c)) /
               6.0;
    return 0.0;
}

double mitchellFlt(double x)
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return (7.0 / 6.0) * t * t * t - 2.0 * t * t + 8.0 / 9.0;
    if (t < 2.0)
        return -(7.0 / 18.0) * t * t * t + 2.0 * t * t - (10.0 / 3.0) * t + 16.0 / 9.0;
    return 0.0;
}

double cubicBsplineFlt(double x)
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 2.0 / 3.0;
    if (t < 2.0)
        return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
    return 0.0;
}

double catromFlt(double x)
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 1.5 * t * t * t - 2.5 * t * t + 1.0;
    if (t < 2.0)
        return -0.5 * t * t * t + 2.5 * t * t - 4.0 * t + 2.0;
    return 0.0;
}

double keysFlt(double x)
{
    return catromFlt(x);
}

double sincFlt(double x)
{
    const double px = kPi * x;
    if (px == 0.0)
        return 1.0;
    return std::sin(px) / px;
}

double thrummFlt(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = kPi * x;
    // The cosine factor is 1 at x = 0 and falls to 0.08 at x = 2 or -2. It rises again beyond
    // that, and nothing here cuts it off, so the caller has to stay within filterRadius.
    return (std::sin(px) / px) * (0.54 - 0.46 * std::cos(kPi * (x + 2.0) / 2.0));
}

double filmlookUpscaleFlt(double x, double scale)
{
    // A larger scale widens the curve but leaves its peak unchanged, so its area grows with scale.
    const double u = x / scale;
    return std::exp(-u * u) * kOneOverSqrtPi;
}

double filmlookDownscaleFlt(double x, double scale)
{
    const double u = x / scale;
    return std::exp(-2.0 * u * u) * kSqrtTwoOverPi;
}

double filterValue(Type type, double x, void* params)
{
    switch (type) {
    case Bell:
    case Quadratic:
        return bellFlt(x);
    case Lanczos:
        return lanczosFlt3(x, 3.0);
    case CubicBSpline:
        return cubicBsplineFlt(x);
    case CatmullRom:
    case Keys:
        return catromFlt(x);
    case Mitchell:
        return mitchellFlt(x);
    case Gauss:
        return gaussFlt(x);
    case WideGauss:
        return gaussFlt2(x);
    case Sinc:
        return sincFlt(x);
    case Thrumm:
        return thrummFlt(x);
    case FilmGrainUpscale:
        // Without a parameter the kernel is zero everywhere; computeResizeWeights then spreads the
        // weight evenly over the taps.
        return params ? filmlookUpscaleFlt(x, scaleParameter(params)) : 0.0;
    case FilmGrainDownscale:
        return params ? filmlookDownscaleFlt(x, scaleParameter(params)) : 0.0;
    }
    return 0.0;
}

// Half-width of the support in kernel units. The Gaussian kernels never reach zero, so for them
// this is where the tail is cut.
double filterRadius(Type type)
{
    switch (type) {
    case Bell:
    case Quadratic:
        return 1.5;
    case Lanczos:
        return 3.0;
    case WideGauss:
    case FilmGrainUpscale:
        return 4.0;
    case CubicBSpline:
    case CatmullRom:
    case Mitchell:
    case Gauss:
    case Sinc:
    case Keys:
    case Thrumm:
    case FilmGrainDownscale:
        return 2.0;
    }
    return 0.0;
}

const char* filterName(Type type)
{
    switch (type) {
    case Bell:
        return "Bell";
    case Lanczos:
        return "Lanczos";
    case Quadratic:
        return "Quadratic";
    case CubicBSpline:
        return "Cubic BSpline";
    case CatmullRom:
        return "Catmull Rom";
    case Mitchell:
        return "Mitchell";
    case Gauss:
        return "Gauss";
    case WideGauss:
        return "Wide Gauss";
    case Sinc:
        return "Sinc";
    case Keys:
        return "Keys";
    case Thrumm:
        return "Thrumm";
    case FilmGrainUpscale:
        return "FilmGrain Upscale";
    case FilmGrainDownscale:
        return "FilmGrain Downscale";
    }
    return "Unknown filter";
}

bool filterNeedsParameter(Type type)
{
    // Has to list the same types for which filterValue reads params.
    return type == FilmGrainUpscale || type == FilmGrainDownscale;
}

std::vector<Tile> computeTiles(int imageWidth, int imageHeight, int tileWidth, int tileHeight, int borderX,
                               int borderY)
{
    std::vector<int> columnStarts, columnWidths, rowStarts, rowHeights;
    planAxis(imageWidth, tileWidth, borderX, columnStarts, columnWidths);
    planAxis(imageHeight, tileHeight, borderY, rowStarts, rowHeights);

    std::vector<Tile> tiles;
    for (std::size_t r = 0; r < rowStarts.size(); ++r) {
        const int ry = rowStarts[r];
        const int rh = rowHeights[r];
        // Removing both borders leaves the part this tile contributes; for the sizes 64, 64, 20
        // above that is 48, 48, 4, which adds up to the image size.
        const int ih = rh - 2 * borderY;
        for (std::size_t c = 0; c < columnStarts.size(); ++c) {
            const int cx = columnStarts[c];
            const int cw = columnWidths[c];
            const int iw = cw - 2 * borderX;
            // Regions in order: the tile with borders, its inner part, the inner columns at full
            // height, the inner part with its axes swapped, and the place of the inner part in the
            // image. In the fourth, the row border and height therefore supply the horizontal
            // values.
            tiles.push_back(Tile{{cx, ry, cw, rh},
                                 {borderX, borderY, iw, ih},
                                 {borderX, 0, iw, rh},
                                 {borderY, 0, ih, iw},
                                 {cx, ry, iw, ih}});
        }
    }
    return tiles;
}

void getAdobe_MaskWidthAndSigma(float radius, int& maskWidth, float& sigma)
{
    sigma = 2.0f * radius / 1.73205f;
    const int n = static_cast<int>(std::floor(2.0f * radius + 0.5f));
    // The width is always odd, so the mask has a centre sample, and is at least 3. A radius of 1.5
    // gives n = 3 and width 7.
    maskWidth = n >= 2 ? 2 * n + 1 : 3;
}

int resizeTapCount(Type type, int dst, int src, WeightPrecision precision)
{
    const float radius = static_cast<float>(filterRadius(type));
    const float scale = static_cast<float>(static_cast<double>(dst) / static_cast<double>(src));
    if (dst < src) {
        // The precision of the division can change the count. For Lanczos with dst 1 and src 3,
        // the float scale lies slightly above 1/3: the double quotient falls just under 18 and
        // floors to 17, while the float quotient rounds to 18.
        if (precision == WeightPrecision::DoubleFloors)
            return static_cast<int>(
                std::floor(static_cast<double>(radius + radius) / static_cast<double>(scale)));
        return static_cast<int>(std::floor((radius + radius) / scale));
    }
    return static_cast<int>(radius + radius + 1.0f);
}

void computeResizeWeights(Type type, void* params, int dst, int src, float offset, int taps,
                          WeightPrecision precision, const ResizeWeightRows& rows)
{
    if (dst <= 0 || src <= 0)
        return;
    const float radius = static_cast<float>(filterRadius(type));
    const float scale = static_cast<float>(static_cast<double>(dst) / static_cast<double>(src));
    const bool downscaling = dst < src;
    // Aligns pixel centres rather than left edges: the distance computed below equals s minus ((i
    // + 0.5) / scale - 0.5), plus offset.
    const float shift = (0.5f - 0.5f / scale) + offset;
    const float reach = downscaling ? radius / scale : radius;

    for (int i = 0; i < dst; ++i) {
        const float v = static_cast<float>(i) / scale;
        const float start = v - reach;
        int first = precision == WeightPrecision::DoubleFloors
                        ? static_cast<int>(std::floor(static_cast<double>(start) + 0.5))
                        : static_cast<int>(std::floor(start + 0.5f));
        // For Lanczos from 100 to 50 at i = 10, v is 20 and reach is 6, so first becomes 15. The
        // 12 taps cover 15 to 26, evenly around the centre 20.5.
        if (downscaling)
            first += 1;
        // Stored before mirroring, so it can be negative: Lanczos upscaling starts at -3 for i =
        // 0. It is written even when taps is zero.
        if (rows.firstSamples)
            rows.firstSamples[i] = static_cast<std::int16_t>(first);
        if (taps <= 0)
            continue;

        float* weights = rows.weightRows ? rows.weightRows[i] : nullptr;
        std::int32_t* indices = rows.indexRows ? rows.indexRows[i] : nullptr;
        float sum = 0.0f;
        for (int j = 0; j < taps; ++j) {
            const int s = first + j;
            const float distance = (static_cast<float>(s) - v) + shift;
            float weight;
            // Downscaling stretches the kernel over about 1 / scale times as many samples;
            // multiplying by scale keeps the sum near 1.
            if (downscaling)
                weight =
                    static_cast<float>(filterValue(type, static_cast<double>(distance * scale), params)) *
                    scale;
            else
                weight = static_cast<float>(filterValue(type, static_cast<double>(distance), params));
            sum += weight;
            if (weights)
                weights[j] = weight;
            if (indices)
                indices[j] = mirrorSourceIndex(s, src) * rows.indexScale;
        }
        // Makes the row sum to 1, up to rounding, by adding an equal share to each tap: a sum of
        // 0.98 over 4 taps adds 0.005 to each. Nothing is divided by the sum, so an all-zero row
        // becomes 1 / taps throughout.
        if (weights && sum != 1.0f) {
            const float correction = (1.0f - sum) / static_cast<float>(taps);
            for (int j = 0; j < taps; ++j)
                weights[j] += correction;
        }
    }
}

} // namespace EffectsUtilities
} // namespace ZarnImageProcessing
