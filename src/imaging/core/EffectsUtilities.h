#pragma once

#include <cstdint>
#include <vector>

namespace ZarnImageProcessing {

// Reconstruction filters for resize weights, the tile planner and the resize weight builder. One
// implementation serves the derived-table cache and the effect family (Effect::ResizeFilter forwards here).
namespace EffectsUtilities {

enum Type : std::int32_t
{
    Bell = 1,
    Lanczos = 2,
    Quadratic = 3,
    CubicBSpline = 4,
    CatmullRom = 5,
    Mitchell = 6,
    Gauss = 7,
    WideGauss = 8,
    Sinc = 9,
    Keys = 10,
    Thrumm = 11,
    FilmGrainUpscale = 42,
    FilmGrainDownscale = 43
};

// For types 42 and 43 params points to a double scale; without it they give 0.
double filterValue(Type type, double x, void* params);
double filterRadius(Type type);
const char* filterName(Type type);
// Types 42 and 43 read a scale through the parameter pointer and refuse a null one.
bool filterNeedsParameter(Type type);

double bellFlt(double x);
double quadraticFlt(double x);
double lanczosFlt3(double x, double a);
double gaussFlt(double x);
double gaussFlt2(double x);
double biCubicFlt(double x, double b, double c);
double mitchellFlt(double x);
double cubicBsplineFlt(double x);
double catromFlt(double x);
double keysFlt(double x);
double sincFlt(double x);
double thrummFlt(double x);
double filmlookUpscaleFlt(double x, double scale);
double filmlookDownscaleFlt(double x, double scale);

struct TileRegion
{
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    bool operator==(const TileRegion&) const = default;
};

struct Tile
{
    TileRegion source;         // the tile with its borders, in the padded image
    TileRegion inner;          // the interior, relative to the tile
    TileRegion horizontalPass; // interior columns over the full tile height
    TileRegion verticalPass;   // the same region transposed, interior rows only
    TileRegion destination;    // where the interior lands in the unpadded image
};

std::vector<Tile> computeTiles(int imageWidth, int imageHeight, int tileWidth, int tileHeight, int borderX,
                               int borderY);

void getAdobe_MaskWidthAndSigma(float radius, int& maskWidth, float& sigma);

// The two builders of resize weights round the tap count and each row's first sample differently.
enum class WeightPrecision
{
    DoubleFloors, // derived-table cache
    SingleFloors  // effect caches
};

int resizeTapCount(Type type, int dst, int src, WeightPrecision precision);

// Where a weight table's rows go. Null arrays are skipped. Indices are mirrored into the source and
// multiplied by indexScale; firstSamples receives each row's unmirrored first source sample.
struct ResizeWeightRows
{
    std::int32_t* const* indexRows = nullptr;
    int indexScale = 1;
    std::int16_t* firstSamples = nullptr;
    float* const* weightRows = nullptr;
};

// Fills dst rows of taps weights for resizing src samples to dst samples, shifted by offset source samples.
void computeResizeWeights(Type type, void* params, int dst, int src, float offset, int taps,
                          WeightPrecision precision, const ResizeWeightRows& rows);

// Mirror of a source sample into [0, src - 1]: the first sample is not repeated, the last one is.
inline int mirrorSourceIndex(int s, int src)
{
    if (s < 0)
        s = -s;
    if (s >= src)
        s = 2 * src - s - 1;
    // A filter wider than a small source reaches past the mirror image too: keep it inside.
    return s < 0 ? 0 : s >= src ? src - 1 : s;
}

} // namespace EffectsUtilities
} // namespace ZarnImageProcessing
