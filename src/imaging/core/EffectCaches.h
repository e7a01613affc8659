#pragma once

#include "imaging/core/EffectMemoryPool.h"
#include "imaging/core/EffectResizeFilter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Effect {

class WorkerThreads;

// Tables the effects compute from a few parameters: blur masks, T-filter tables and resize weights. Entries
// are never rewritten. Masks are never dropped; the resize weights, keyed by crop offset as well, are kept
// up to a byte limit per kind (CPU, GPU), the least recently used dropped first. Every table goes back
// through the release hook when the caches, and the last holder of a dropped table, let go.
// Tables are raw pointers owned by the caches; null means the allocate hook gave nothing. Until
// setupMemoryPool, every getter that has to allocate throws boost::bad_function_call.
class Caches : public MemoryPool
{
public:
    struct MaskID
    {
        float* mask;
        int size;
        float sigma;
    };

    struct TfilterLutID
    {
        float* lut;
        float a;
        float b;
        int size;
    };

    Caches();
    ~Caches() override;
    Caches(const Caches&) = delete;
    Caches& operator=(const Caches&) = delete;

    void setupMemoryPool(GetFunction get, ReleaseFunction release, SizeFunction memsize,
                         AlignFunction memalign, UsedFunction memused);

    float* getGaussianBlurMask(int size, float sigma);
    // 2 * floor(radius) + 1 entries.
    float* getBilateralFilterMask(float radius, float sigma);
    float* getAverageFilterMask(int size);
    float* getBinomialFilterMask(int size);
    // Keyed by a, b and the size, so a larger request never gets a smaller table.
    float* getTfilterLUT(float a, float b, int size);

    // On a miss a new table whose rows are not filled yet. found is false for the film-grain filters even
    // on a hit, as their rows depend on the scale behind params.
    ResizeFilter::WEIGHTS* getWEIGHTS(ResizeFilter::Type type, void* params, int taps, int dst, int src,
                                      int stride, bool& found, float offset = 0.0f);
    ResizeFilter::gpuWEIGHTS* getGpuWEIGHTS(ResizeFilter::Type type, void* params, int taps, int dst, int src,
                                            int stride, bool& found, float offset = 0.0f);
    // The filled table. Each (filter, sizes, stride, offset, film-grain scale) gets its own table, built
    // once, so a table handed out is never rewritten. Null when the filter needs params and has none, or a
    // GPU source is too long for its 16-bit first samples. A raw table stays valid until the byte limit
    // drops it; a resize holds its tables through heldWeights for the length of its run.
    ResizeFilter::WEIGHTS* initWeights(ResizeFilter::Type type, void* params, int dst, int src, int stride,
                                       float offset);
    std::shared_ptr<ResizeFilter::WEIGHTS> heldWeights(ResizeFilter::Type type, void* params, int dst,
                                                       int src, int stride, float offset);
    ResizeFilter::gpuWEIGHTS* initGpuWeights(ResizeFilter::Type type, void* params, int dst, int src,
                                             int stride, float offset);

    // The byte limit of each kind of resize weights (kDefaultWeightCacheBytes at first); lowering it drops
    // the least recently used tables at once.
    static constexpr std::uint64_t kDefaultWeightCacheBytes = 64ull << 20;
    void setWeightCacheLimit(std::uint64_t bytes);
    // The bytes of the weight tables the caches hold, both kinds.
    std::uint64_t weightCacheBytes() const;

    static std::string createWEIGHTSID(ResizeFilter::Type type, int dst, int src, int stride);

    // The threads the CPU passes of the effects share, kept as long as the caches.
    WorkerThreads& workerThreads();

    float* allocGaussianBlurMask(int n);
    float* allocBilateralFilterMask(int n);
    float* allocFilterMask(int n);
    float* allocTfilterLUT(int n);
    ResizeFilter::WEIGHTS* allocWEIGHTS(int count, int taps);
    ResizeFilter::gpuWEIGHTS* allocGpuWEIGHTS(int count, int taps);

    static float GaussianFunction(float x, float sigma);
    static void Gaussian1DKernel(float* kernel, int n, float sigma);
    static void Gaussian1DKernelNormalized(float* kernel, int n, float sigma);
    static float BilateralFilterGaussianFunction(float x, float sigma);
    static void BilateralFilterGaussian1DKernel(float* kernel, int n, float sigma);
    static void BilateralFilterGaussian1DKernelNormalized(float* kernel, int n, float sigma);
    static void AverageKernel(float* kernel, int n);
    static void BinomialKernel(float* kernel, int n);
    static float tFilterBiasSlopeFunctionA(float x, float a, float b);
    // Laid out by the block size that the block-size hook reports: 2 * (bytes / 8) floats.
    void tFilterBiasSlopeFunctionAbsLUT(float* table, float a, float b);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace Effect
