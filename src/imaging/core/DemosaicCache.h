#pragma once

#include "decode/sdk/k7qsdk_abi.h"
#include "imaging/core/CDLColorCorrection.h"
#include "imaging/core/ColorSpaceEnums.h"
#include "imaging/core/EffectsUtilities.h"

#include <boost/array.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZarnImageProcessing {

class CpuMemoryPool;

// Stores are complete when handed out, except the three file stores, which the LUT and CDL loaders fill.
// Their loaded flag and code are read without the loaders' lock: a loader fills the table first and then
// stores the flag with release order, so a reader that loads it with acquire order sees the whole table.
struct CDLCacheStore
{
    std::string path;
    std::atomic<bool> loaded{false};
    std::map<std::string, CDLColorCorrection> corrections;
};

struct LUT1DCacheStore
{
    std::string path;
    std::atomic<bool> loaded{false};
    std::atomic<int> status{0};
    // What the reader found wrong, for the user, when it names it (set before status).
    std::string fault;
    // What the loader noted of the file when it read it (set before loaded or status): the answer stands
    // while the file keeps it.
    std::string readFrom;
    int entryCount = 0;
    float inputMin = 0.0f;
    float inputMax = 0.0f;
    boost::shared_ptr<float> table; // 3 x entryCount floats, planar R, G, B; set by the loader
};

struct LUT3DCacheStore
{
    std::string path;
    std::atomic<bool> loaded{false};
    int edgeLength = 0;
    bool rgba = false;
    // What the loader noted of each file it read, in order (set before loaded): the table stands while
    // they keep it.
    std::vector<std::string> readFrom;
    boost::shared_ptr<float> table; // edgeLength^3 x 4 floats from the pool
};

struct GaussKernel
{
    float sigma = 0.0f;
    float kernel[25] = {}; // row-major 5x5, normalised
    float evenSumInverse = 0.0f;
    float oddSumInverse = 0.0f;
    float maxValue = 0.0f;
    bool sixteenBit = false;
};

struct Gauss1DKernel
{
    float sigma = 0.0f;
    float taps[9] = {}; // offsets -4 to 4, not normalised
};

struct Gauss1DKernelNormalized
{
    int count = 0;
    float sigma = 0.0f;
    boost::shared_ptr<float> taps; // count floats from the pool; empty for a count of 0 or less
};

struct Gauss2DKernel
{
    float kernel[64] = {}; // row-major with row length size
    int size = 0;
    float sigma = 0.0f;
    float deltaSigma = 0.0f;
    float amount = 0.0f;
};

struct BiasBellLut
{
    float a = 0.0f;
    float b = 0.0f;
    boost::shared_ptr<float> table; // 2 x 4096 floats from the pool
};

// One axis of a resize: per output sample, taps source indices and weights, in one pool block. The CPU
// table stores mirrored indices times the stride, the GPU table the mirrored indices alone.
struct WEIGHTS
{
    // Filter type, destination and source size, stride, offset, and the film-grain scale (0 for the others).
    boost::array<unsigned char, 28> key;
    boost::shared_ptr<void> memory;
    int count = 0;
    int taps = 0;
    std::int32_t** indexRows = nullptr;
    float** weightRows = nullptr;
};

struct gpuWEIGHTS : WEIGHTS
{
};

struct GammaConversionLUT
{
    pixel::ColorSpaceGamma source = pixel::ColorSpaceGamma::NONE;
    pixel::ColorSpaceGamma destination = pixel::ColorSpaceGamma::NONE;
    float maxCode = 0.0f;
    int bytesPerSample = 0;
    boost::shared_ptr<std::uint16_t> table; // 2^(8 x bytesPerSample) entries
};

struct GamutConversionMatrix
{
    pixel::ColorSpaceGamut source = pixel::ColorSpaceGamut::NONE;
    pixel::ColorSpaceGamut destination = pixel::ColorSpaceGamut::NONE;
    float maxCode = 0.0f;
    boost::shared_ptr<float> matrix; // 4x4 row-major
};

struct DemosaicCacheStore
{
    boost::array<unsigned char, 672> key;
};

// Tables derived from a few parameters, built once per key and kept, newest first, up to a limit per kind.
// Handles stay valid after their entry is dropped. A request refused for want of memory is never cached; a
// pair of colour spaces with no conversion is refused once and remembered.
class DemosaicCache
{
public:
    DemosaicCache(unsigned long maxEntries, CpuMemoryPool* memoryPool);
    ~DemosaicCache();
    DemosaicCache(const DemosaicCache&) = delete;
    DemosaicCache& operator=(const DemosaicCache&) = delete;

    boost::shared_ptr<CDLCacheStore> getCDL(const std::string& path);
    boost::shared_ptr<LUT1DCacheStore> get(const std::string& path);
    boost::shared_ptr<LUT3DCacheStore> get(const std::string& path, int edgeLength, bool rgba);
    // A new, unloaded store in place of the key's, for a file that changed since its table was read.
    boost::shared_ptr<LUT1DCacheStore> renew(const std::string& path);
    boost::shared_ptr<LUT3DCacheStore> renew(const std::string& path, int edgeLength, bool rgba);
    boost::shared_ptr<GaussKernel> get(float sigma, bool sixteenBit);
    boost::shared_ptr<Gauss1DKernel> get(float sigma);
    boost::shared_ptr<Gauss1DKernelNormalized> get(int count, float sigma);
    // Empty for a size above 8.
    boost::shared_ptr<Gauss2DKernel> get(int size, float sigma, float deltaSigma, float amount);
    boost::shared_ptr<BiasBellLut> get(float a, float b);
    // Empty for a source size of 0 or less and for a film-grain filter without its scale.
    boost::shared_ptr<WEIGHTS> get(EffectsUtilities::Type type, void* params, int dst, int src, int stride,
                                   float offset);
    boost::shared_ptr<gpuWEIGHTS> getGpu(EffectsUtilities::Type type, void* params, int dst, int src,
                                         int stride, float offset);
    // Empty for an unsupported pair and for more than 2 bytes per sample.
    boost::shared_ptr<GammaConversionLUT>
    get(pixel::ColorSpaceGamma source, pixel::ColorSpaceGamma destination, float maxCode, int bytesPerSample);
    boost::shared_ptr<GamutConversionMatrix> get(pixel::ColorSpaceGamut source,
                                                 pixel::ColorSpaceGamut destination, float maxCode);

    // Keys, packed in key order.
    std::string getId(K7QSDK::CSD* csd, K7QSDK::ImageProcessingSettings const& settings,
                      K7QSDK::VideoPixelType pixelType, K7QSDK::VideoDecodeMode decodeMode) const;
    std::string getId(EffectsUtilities::Type type, int dst, int src, int stride, float offset,
                      double filterScale = 0.0) const;
    std::string getId(int size, float sigma, float deltaSigma, float amount) const;
    std::string getId(float sigma) const;
    std::string getId(int count, float sigma) const;
    std::string getId(float sigma, bool sixteenBit) const;
    std::string getId(float a, float b) const;
    std::string getId(pixel::ColorSpaceGamma source, pixel::ColorSpaceGamma destination, float maxCode,
                      int bytesPerSample) const;
    std::string getId(pixel::ColorSpaceGamut source, pixel::ColorSpaceGamut destination, float maxCode) const;

    unsigned long maxEntries() const { return maxEntriesValue; }
    unsigned long maxGammaLuts() const { return 7; }
    unsigned long maxGamutMatrices() const { return 3; }

    // Repairs a five-point curve (x0, y0, ... x4, y4) in place.
    static void ClampCurve(float* curve);
    static void logFloatArray(float* values, int count, char* name, int step, int perLine);
    static void saveFloatArray(float* values, int count, char* name);
    static std::string get10Floats(float* values);

    struct Private;

private:
    unsigned long maxEntriesValue;
    std::unique_ptr<Private> d;
};

} // namespace ZarnImageProcessing
