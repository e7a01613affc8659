/*
 * Makes filter masks, lookup tables and resize weights on their first request and finds them again
 * by their parameters. Memory comes from the functions given to setupMemoryPool, which must run
 * before the first request. Masks and lookup tables sit in lists that keep their entries until the
 * Caches object dies, so raw pointers to them stay valid that long. Resize weights sit in maps
 * with a byte limit, where a table may be dropped as others arrive; heldWeights returns a shared
 * handle for a caller that needs one longer. Each list and map has its own lock.
 */
#include "imaging/core/EffectCaches.h"

#include "imaging/core/EffectWorkerThreads.h"

#include "imaging/core/GaussianKernels.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <vector>

namespace Effect {

namespace {

using ZarnImageProcessing::EffectsUtilities::WeightPrecision;
namespace Utilities = ZarnImageProcessing::EffectsUtilities;

constexpr std::uint64_t kTableAlignment = 16;
// Bytes reserved for the table struct at the start of its block. The row pointers begin right
// after it, so the struct must not grow beyond this.
constexpr std::uint64_t kWeightsHeader = 24;
// The GPU table stores the first source sample of each row as a signed 16-bit number, so larger
// sources cannot be indexed.
constexpr int kMaxGpuSource = 32767;

// Nothing is evicted from this list before the destructor runs, which is what lets mask() and
// getTfilterLUT() hand out raw pointers.
template <typename Entry> struct CacheList : MemoryPool
{
    std::vector<Entry> entries;
    boost::shared_mutex mutex;
};

// Resize weights are keyed by crop offset too, so a scrub over crops would make new tables without end: the
// map keeps at most `limit` bytes, dropping the least recently used tables first. A dropped table goes back
// to the pool when its last holder lets go.
template <typename Table> struct CacheMap : MemoryPool
{
    struct Entry
    {
        std::shared_ptr<Table> table;
        // False until filled() has computed the rows. A table made by lookup() keeps it false,
        // because there the caller writes the rows.
        bool filled;
        std::uint64_t bytes;
        // The key's node in recency. List iterators survive a splice, so this stays valid however
        // often the entry is touched.
        std::list<std::string>::iterator position;
    };
    std::map<std::string, Entry> entries;
    std::list<std::string> recency; // most recent first
    std::uint64_t bytes = 0;
    std::uint64_t limit = Caches::kDefaultWeightCacheBytes;
    boost::shared_mutex mutex;

    void touch(Entry& entry) { recency.splice(recency.begin(), recency, entry.position); }

    // The key must not be in the map yet, or its bytes would be counted twice. The returned
    // reference survives the trim, because the new key is at the front of recency and the front is
    // never dropped.
    Entry& insert(const std::string& key, Table* table, std::uint64_t size)
    {
        // The deleter takes its own copy of the release function, so a table held by a caller can
        // still be returned after this map is gone. The pool behind it must live as long as the
        // last such handle.
        ReleaseFunction release = releaseFunction;
        std::shared_ptr<Table> held(table, [release](Table* t) {
            if (release)
                release(t);
        });
        recency.push_front(key);
        Entry& entry =
            entries.emplace(key, Entry{std::move(held), false, size, recency.begin()}).first->second;
        bytes += size;
        trim();
        return entry;
    }

    // Drops the least recently used tables above the limit, never the most recent one.
    void trim()
    {
        // With a limit of 100 and tables of 60, 30 and 40 bytes, newest first, the 40 goes and 90
        // remain. A lone table of 150 stays, since its requester is about to use it. Dropped
        // tables that callers still hold no longer count in bytes.
        while (bytes > limit && recency.size() > 1) {
            auto it = entries.find(recency.back());
            bytes -= it->second.bytes;
            entries.erase(it);
            recency.pop_back();
        }
    }
};

// Per row two 8-byte pointers, per tap a 4-byte index and a 4-byte weight: 100 rows of 4 taps take
// 24 + 1600 + 3200 = 4824 bytes. Must agree with the layout in allocWEIGHTS, as the limit is
// enforced with this number.
std::uint64_t weightsBytes(int count, int taps)
{
    const std::uint64_t c = static_cast<std::uint64_t>(std::max(count, 0));
    const std::uint64_t t = static_cast<std::uint64_t>(std::max(taps, 0));
    return kWeightsHeader + c * 16 + c * t * 8;
}

// Per row one 8-byte pointer and a 2-byte first sample, per tap one 4-byte weight: 100 rows of 4
// taps take 24 + 1000 + 1600 = 2624 bytes. Must agree with allocGpuWEIGHTS.
std::uint64_t gpuWeightsBytes(int count, int taps)
{
    const std::uint64_t c = static_cast<std::uint64_t>(std::max(count, 0));
    const std::uint64_t t = static_cast<std::uint64_t>(std::max(taps, 0));
    return kWeightsHeader + c * 10 + c * t * 4;
}

// The member pointer selects the field that owns the block, so one function serves both the masks
// and the lookup tables.
template <typename Entry> void releaseAll(CacheList<Entry>& cache, float* Entry::*member)
{
    if (!cache.releaseFunction)
        return;
    for (const Entry& entry : cache.entries)
        cache.releaseFunction(entry.*member);
    cache.entries.clear();
}

template <typename Table> void releaseAll(CacheMap<Table>& cache)
{
    cache.entries.clear();
    cache.recency.clear();
    cache.bytes = 0;
}

void fillOnes(float* mask, int n)
{
    for (int i = 0; i < n; ++i)
        mask[i] = 1.0f;
}

// Reads params as a double only for filter types that need a parameter; for the others the pointer
// is ignored and 0 is returned.
double filmGrainScale(ResizeFilter::Type type, void* params)
{
    return Utilities::filterNeedsParameter(type) && params
               ? *static_cast<const double*>(params)
               : 0.0;
}

// The documented key text, extended by the offset and the film-grain scale when they are not 0, so that
// tables for different phases or scales never share a key.
std::string weightsKey(ResizeFilter::Type type, int dst, int src, int stride, float offset, void* params)
{
    std::string key = Caches::createWEIGHTSID(type, dst, src, stride);
    const double scale = filmGrainScale(type, params);
    if (offset != 0.0f || scale != 0.0) {
        char suffix[96];
        // Hexadecimal floats are exact, so two offsets that differ in the last bit still get
        // different keys, which a rounded decimal could merge.
        std::snprintf(suffix, sizeof suffix, "_%a_%a", static_cast<double>(offset), scale);
        key += suffix;
    }
    return key;
}

// Checked before the tap count is computed, so neither a source without samples nor a missing
// film-grain scale gets as far as the weight calculation.
bool refusesWeights(ResizeFilter::Type type, void* params, int src)
{
    return src <= 0 || (Utilities::filterNeedsParameter(type) && !params);
}

} // namespace

struct Caches::Private
{
    CacheList<MaskID> gaussianBlurMasks;
    CacheList<MaskID> bilateralFilterMasks;
    CacheList<TfilterLutID> tFilterLuts;
    CacheList<MaskID> averageFilterMasks;
    CacheList<MaskID> binomialFilterMasks;
    CacheMap<ResizeFilter::WEIGHTS> weights;
    CacheMap<ResizeFilter::gpuWEIGHTS> gpuWeights;
    WorkerThreads workers;

    // Looks a mask up by (size, sigma) with ==; on a miss allocates, fills and files it.
    template <typename Alloc, typename Fill>
    float* mask(CacheList<MaskID>& cache, int size, float sigma, Alloc alloc, Fill fill)
    {
        // Only one thread at a time can hold upgradable ownership, so two threads that miss the
        // same mask cannot both build it: the second waits and then finds the entry.
        boost::upgrade_lock<boost::shared_mutex> lock(cache.mutex);
        for (const MaskID& entry : cache.entries) {
            if (entry.size == size && entry.sigma == sigma)
                return entry.mask;
        }
        boost::upgrade_to_unique_lock<boost::shared_mutex> unique(lock);
        float* block = alloc(size);
        // A failed allocation files nothing, so the next request for this mask tries again.
        if (!block)
            return nullptr;
        fill(block);
        cache.entries.push_back(MaskID{block, size, sigma});
        return block;
    }

    // Returns the key's table without computing its rows; found tells the caller whether the table
    // was already there. Film-grain tables always report false, so their caller fills them on each
    // request.
    template <typename Table, typename Alloc>
    Table* lookup(CacheMap<Table>& cache, const std::string& key, bool filmGrain, bool& found,
                  std::uint64_t size, Alloc alloc)
    {
        // Exclusive even for a hit, because touch() reorders the recency list.
        boost::unique_lock<boost::shared_mutex> lock(cache.mutex);
        auto it = cache.entries.find(key);
        if (it != cache.entries.end()) {
            found = !filmGrain;
            cache.touch(it->second);
            return it->second.table.get();
        }
        found = false;
        Table* table = alloc();
        if (!table)
            return nullptr;
        return cache.insert(key, table, size).table.get();
    }

    // Creating a table and computing its rows are one step under the exclusive lock.
    template <typename Table, typename Alloc, typename FillRows>
    std::shared_ptr<Table> filled(CacheMap<Table>& cache, const std::string& key, std::uint64_t size,
                                  Alloc alloc, FillRows fillRows)
    {
        boost::unique_lock<boost::shared_mutex> lock(cache.mutex);
        auto it = cache.entries.find(key);
        typename CacheMap<Table>::Entry* entry = nullptr;
        if (it == cache.entries.end()) {
            Table* table = alloc();
            if (!table)
                return nullptr;
            entry = &cache.insert(key, table, size);
        } else {
            entry = &it->second;
            cache.touch(*entry);
        }
        // Also catches tables that lookup() put in the map without rows. The flag is set after
        // fillRows returns, so if that throws, the next request computes the rows again.
        if (!entry->filled) {
            fillRows(entry->table.get());
            entry->filled = true;
        }
        return entry->table;
    }
};

Caches::Caches() : d(std::make_unique<Private>()) {}

WorkerThreads& Caches::workerThreads()
{
    return d->workers;
}

// The lists hold raw pointers, so their blocks must be handed back here explicitly. Clearing a map
// only gives up the map's share of each table; one that a caller still holds is released later.
Caches::~Caches()
{
    releaseAll(d->gpuWeights);
    releaseAll(d->weights);
    releaseAll(d->binomialFilterMasks, &MaskID::mask);
    releaseAll(d->averageFilterMasks, &MaskID::mask);
    releaseAll(d->tFilterLuts, &TfilterLutID::lut);
    releaseAll(d->bilateralFilterMasks, &MaskID::mask);
    releaseAll(d->gaussianBlurMasks, &MaskID::mask);
}

namespace {

template <typename Table> void limitTo(CacheMap<Table>& cache, std::uint64_t bytes)
{
    boost::unique_lock<boost::shared_mutex> lock(cache.mutex);
    cache.limit = bytes;
    cache.trim();
}

} // namespace

// Takes effect at once, dropping tables if needed. Each map gets the full limit, so with 64 MB the
// two together may hold 128 MB.
void Caches::setWeightCacheLimit(std::uint64_t bytes)
{
    limitTo(d->weights, bytes);
    limitTo(d->gpuWeights, bytes);
}

std::uint64_t Caches::weightCacheBytes() const
{
    // Both locks are held while adding, so the sum describes one moment.
    boost::shared_lock<boost::shared_mutex> cpu(d->weights.mutex);
    boost::shared_lock<boost::shared_mutex> gpu(d->gpuWeights.mutex);
    return d->weights.bytes + d->gpuWeights.bytes;
}

// Stores the functions in this object, which allocates, and in each list and map, which release.
// No lock is taken, so call it before other threads use the caches. Weight tables made earlier
// keep the release function they were created with.
void Caches::setupMemoryPool(GetFunction get, ReleaseFunction release, SizeFunction memsize,
                             AlignFunction memalign, UsedFunction memused)
{
    setup(get, release, memsize, memalign, memused);
    MemoryPool* caches[] = {&d->gaussianBlurMasks,  &d->bilateralFilterMasks, &d->tFilterLuts,
                            &d->averageFilterMasks, &d->binomialFilterMasks,  &d->weights,
                            &d->gpuWeights};
    for (MemoryPool* cache : caches)
        cache->setup(get, release, memsize, memalign, memused);
}

float* Caches::getGaussianBlurMask(int size, float sigma)
{
    return d->mask(
        d->gaussianBlurMasks, size, sigma, [this](int n) { return allocGaussianBlurMask(n); },
        [&](float* mask) {
            // The Gaussian divides by sigma, so 0 gets a flat mask of ones, which is not
            // normalised.
            if (sigma == 0.0f)
                fillOnes(mask, size);
            else
                Gaussian1DKernelNormalized(mask, size, sigma);
        });
}

float* Caches::getBilateralFilterMask(float radius, float sigma)
{
    // The fraction is cut off before the key is formed: radii 2.0 and 2.7 both give r = 2 and
    // share one mask of 5 taps.
    const int r = static_cast<int>(radius);
    const int n = 2 * r + 1;
    return d->mask(
        d->bilateralFilterMasks, n, sigma, [this](int count) { return allocBilateralFilterMask(count); },
        [&](float* mask) {
            if (sigma == 0.0f || r == 0)
                fillOnes(mask, n);
            else
                BilateralFilterGaussian1DKernelNormalized(mask, n, sigma);
        });
}

// The size alone defines this mask, so the sigma in its key is a constant 0. The binomial masks do
// the same and therefore need a list of their own, or equal sizes would collide.
float* Caches::getAverageFilterMask(int size)
{
    return d->mask(
        d->averageFilterMasks, size, 0.0f, [this](int n) { return allocFilterMask(n); },
        [&](float* mask) { AverageKernel(mask, size); });
}

float* Caches::getBinomialFilterMask(int size)
{
    return d->mask(
        d->binomialFilterMasks, size, 0.0f, [this](int n) { return allocFilterMask(n); },
        [&](float* mask) { BinomialKernel(mask, size); });
}

// Here size counts the floats of the whole table, both mirrored halves together. The locking
// follows mask(), with a three-part key.
float* Caches::getTfilterLUT(float a, float b, int size)
{
    CacheList<TfilterLutID>& cache = d->tFilterLuts;
    boost::upgrade_lock<boost::shared_mutex> lock(cache.mutex);
    for (const TfilterLutID& entry : cache.entries) {
        if (entry.a == a && entry.b == b && entry.size == size)
            return entry.lut;
    }
    boost::upgrade_to_unique_lock<boost::shared_mutex> unique(lock);
    float* table = allocTfilterLUT(size);
    if (!table)
        return nullptr;
    tFilterBiasSlopeFunctionAbsLUT(table, a, b);
    cache.entries.push_back(TfilterLutID{table, a, b, size});
    return table;
}

// The tap count is not part of the key: a hit returns the table with the taps it was made with, so
// callers must derive taps the same way for equal keys.
ResizeFilter::WEIGHTS* Caches::getWEIGHTS(ResizeFilter::Type type, void* params, int taps, int dst, int src,
                                          int stride, bool& found, float offset)
{
    const bool filmGrain = Utilities::filterNeedsParameter(type);
    return d->lookup(d->weights, weightsKey(type, dst, src, stride, offset, params), filmGrain, found,
                     weightsBytes(dst, taps), [&] { return allocWEIGHTS(dst, taps); });
}

ResizeFilter::gpuWEIGHTS* Caches::getGpuWEIGHTS(ResizeFilter::Type type, void* params, int taps, int dst,
                                                int src, int stride, bool& found, float offset)
{
    const bool filmGrain = Utilities::filterNeedsParameter(type);
    return d->lookup(d->gpuWeights, weightsKey(type, dst, src, stride, offset, params), filmGrain, found,
                     gpuWeightsBytes(dst, taps), [&] { return allocGpuWEIGHTS(dst, taps); });
}

ResizeFilter::WEIGHTS* Caches::initWeights(ResizeFilter::Type type, void* params, int dst, int src,
                                           int stride, float offset)
{
    // The temporary handle ends with this statement, so the pointer is good only while the map
    // keeps the table. A later request or a lower limit may drop it.
    return heldWeights(type, params, dst, src, stride, offset).get();
}

std::shared_ptr<ResizeFilter::WEIGHTS> Caches::heldWeights(ResizeFilter::Type type, void* params, int dst,
                                                           int src, int stride, float offset)
{
    if (refusesWeights(type, params, src))
        return nullptr;
    const Utilities::Type kind = type;
    // The same precision mode goes to the tap count and to the weight calculation below, so the
    // rows have the length that the calculation expects.
    const int taps = Utilities::resizeTapCount(kind, dst, src, WeightPrecision::SingleFloors);
    return d->filled(
        d->weights, weightsKey(type, dst, src, stride, offset, params), weightsBytes(dst, taps),
        [&] { return allocWEIGHTS(dst, taps); },
        [&](ResizeFilter::WEIGHTS* table) {
            Utilities::ResizeWeightRows rows;
            rows.indexRows = table->indexRows;
            // Indices are scaled by the stride, so the CPU tables for two strides differ and the
            // stride has to be in the key.
            rows.indexScale = stride;
            rows.weightRows = table->weightRows;
            Utilities::computeResizeWeights(kind, params, dst, src, offset, taps,
                                            WeightPrecision::SingleFloors, rows);
        });
}

ResizeFilter::gpuWEIGHTS* Caches::initGpuWeights(ResizeFilter::Type type, void* params, int dst, int src,
                                                 int stride, float offset)
{
    if (refusesWeights(type, params, src) || src > kMaxGpuSource)
        return nullptr;
    const Utilities::Type kind = type;
    const int taps = Utilities::resizeTapCount(kind, dst, src, WeightPrecision::SingleFloors);
    return d
        ->filled(
            d->gpuWeights, weightsKey(type, dst, src, stride, offset, params), gpuWeightsBytes(dst, taps),
            [&] { return allocGpuWEIGHTS(dst, taps); },
            [&](ResizeFilter::gpuWEIGHTS* table) {
                // A GPU row needs only its first sample and its weights, so no index rows are
                // passed. The stride does not reach the calculation here, though it is still part
                // of the key.
                Utilities::ResizeWeightRows rows;
                rows.firstSamples = table->first;
                rows.weightRows = table->weightRows;
                Utilities::computeResizeWeights(kind, params, dst, src, offset, taps,
                                                WeightPrecision::SingleFloors, rows);
            })
        .get();
}

// Type 3 from 200 to 100 samples with stride 4 gives "3_100x200_4". Four 32-bit integers of at
// most 11 characters, three separators and the terminator need 48 bytes, so the buffer cannot
// truncate a key.
std::string Caches::createWEIGHTSID(ResizeFilter::Type type, int dst, int src, int stride)
{
    char key[64];
    std::snprintf(key, sizeof key, "%d_%dx%d_%d", static_cast<int>(type), dst, src, stride);
    return key;
}

float* Caches::allocGaussianBlurMask(int n)
{
    return allocFilterMask(n);
}

float* Caches::allocBilateralFilterMask(int n)
{
    return allocFilterMask(n);
}

float* Caches::allocTfilterLUT(int n)
{
    return allocFilterMask(n);
}

float* Caches::allocFilterMask(int n)
{
    // A negative count becomes 0 here, and widening to 64 bits before the multiplication keeps the
    // byte size from overflowing an int.
    const std::uint64_t count = static_cast<std::uint64_t>(std::max(n, 0));
    return static_cast<float*>(getFunction(count * sizeof(float), kTableAlignment));
}

// Lays out struct, index row pointers, weight row pointers, indices and weights in one block, so a
// single release frees them all. For 2 rows of 3 taps the parts after the struct start at bytes
// 24, 40, 56 and 80, and the block ends at 104. The indices and weights are left unset for the
// caller to fill.
ResizeFilter::WEIGHTS* Caches::allocWEIGHTS(int count, int taps)
{
    const std::uint64_t c = static_cast<std::uint64_t>(std::max(count, 0));
    const std::uint64_t t = static_cast<std::uint64_t>(std::max(taps, 0));
    auto* base =
        static_cast<unsigned char*>(getFunction(kWeightsHeader + c * 16 + c * t * 8, kTableAlignment));
    if (!base)
        return nullptr;
    auto* table = reinterpret_cast<ResizeFilter::WEIGHTS*>(base);
    table->count = count;
    table->taps = taps;
    table->indexRows = reinterpret_cast<std::int32_t**>(base + kWeightsHeader);
    table->weightRows = reinterpret_cast<float**>(base + kWeightsHeader + c * 8);
    auto* indices = reinterpret_cast<std::int32_t*>(base + kWeightsHeader + c * 16);
    auto* weights = reinterpret_cast<float*>(base + kWeightsHeader + c * 16 + c * t * 4);
    for (std::uint64_t i = 0; i < c; ++i) {
        table->indexRows[i] = indices + i * t;
        table->weightRows[i] = weights + i * t;
    }
    return table;
}

ResizeFilter::gpuWEIGHTS* Caches::allocGpuWEIGHTS(int count, int taps)
{
    const std::uint64_t c = static_cast<std::uint64_t>(std::max(count, 0));
    const std::uint64_t t = static_cast<std::uint64_t>(std::max(taps, 0));
    auto* base =
        static_cast<unsigned char*>(getFunction(kWeightsHeader + c * 10 + c * t * 4, kTableAlignment));
    if (!base)
        return nullptr;
    // Pointers and floats before the 16-bit first samples, so that every array is naturally aligned.
    auto* table = reinterpret_cast<ResizeFilter::gpuWEIGHTS*>(base);
    table->count = count;
    table->taps = taps;
    table->weightRows = reinterpret_cast<float**>(base + kWeightsHeader);
    auto* weights = reinterpret_cast<float*>(base + kWeightsHeader + c * 8);
    // For 2 rows of 3 taps the pointers start at byte 24, the weights at 40 and the first samples
    // at 64, ending at 68.
    table->first = reinterpret_cast<std::int16_t*>(base + kWeightsHeader + c * 8 + c * t * 4);
    for (std::uint64_t i = 0; i < c; ++i)
        table->weightRows[i] = weights + i * t;
    return table;
}

float Caches::GaussianFunction(float x, float sigma)
{
    return ZarnImageProcessing::gaussianValue(x, sigma);
}

void Caches::Gaussian1DKernel(float* kernel, int n, float sigma)
{
    ZarnImageProcessing::GND2AGaussian1DKernel(kernel, n, sigma);
}

void Caches::Gaussian1DKernelNormalized(float* kernel, int n, float sigma)
{
    ZarnImageProcessing::GNDGauss1DKernelNormalized(kernel, n, sigma);
}

float Caches::BilateralFilterGaussianFunction(float x, float sigma)
{
    return std::exp((x * -x) / ((sigma + sigma) * sigma));
}

// Samples exp(-k^2 / (2 sigma^2)) around index n / 2, where the value is 1. Five taps run from k =
// -2 to 2, four from -2 to 1. Sigma must not be 0, which getBilateralFilterMask handles
// beforehand.
void Caches::BilateralFilterGaussian1DKernel(float* kernel, int n, float sigma)
{
    const int half = n / 2;
    for (int i = 0; i < n; ++i) {
        const float k = static_cast<float>(i - half);
        kernel[i] = std::exp((-k * k) / ((sigma + sigma) * sigma));
    }
}

// Divides by the sum so that filtering keeps the overall level. Three taps with sigma 1 start as
// 0.607, 1, 0.607 and end as about 0.274, 0.452, 0.274.
void Caches::BilateralFilterGaussian1DKernelNormalized(float* kernel, int n, float sigma)
{
    BilateralFilterGaussian1DKernel(kernel, n, sigma);
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += kernel[i];
    for (int i = 0; i < n; ++i)
        kernel[i] /= sum;
}

// Equal weights that add up to 1, such as 0.25 each for 4 taps. For n of 0 the loop does not run,
// so nothing is divided by zero.
void Caches::AverageKernel(float* kernel, int n)
{
    for (int i = 0; i < n; ++i)
        kernel[i] = 1.0f / static_cast<float>(n);
}

void Caches::BinomialKernel(float* kernel, int n)
{
    if (n < 1)
        return;
    // Doubles keep the coefficients exact far beyond the 30 entries where 32-bit products overflow.
    std::vector<double> coefficients(static_cast<std::size_t>(n));
    coefficients[0] = 1.0;
    double sum = 1.0;
    for (int i = 1; i < n; ++i) {
        // Each coefficient follows from the one before, and rounding removes the error of the
        // division. For n = 5 this gives 1, 4, 6, 4, 1 with sum 16, hence weights 0.0625, 0.25,
        // 0.375, 0.25, 0.0625.
        coefficients[i] = std::round(coefficients[i - 1] * (n - i) / i);
        sum += coefficients[i];
    }
    const float total = static_cast<float>(sum);
    for (int i = 0; i < n; ++i)
        kernel[i] = static_cast<float>(coefficients[i]) / total;
}

// For positive b this equals 1 - a - b * x limited to 0 to 1: the clamp of t to h and 1 sets those
// two ends. With a = 0.5 and b = 2, h is 0.5, x = 0 gives 0.5, and from x = 0.25 on the result is
// 0. b must not be 0.
float Caches::tFilterBiasSlopeFunctionA(float x, float a, float b)
{
    const float h = 1.0f - 1.0f / b;
    float t = 1.0f - (a / b + x);
    if (t < h)
        t = h;
    else if (t > 1.0f)
        t = 1.0f;
    return (t - h) * b;
}

void Caches::tFilterBiasSlopeFunctionAbsLUT(float* table, float a, float b)
{
    // Half the number of floats, since two floats take 8 bytes. The length comes from the pool's
    // record of the block, so table must be a block from this pool.
    const std::uint64_t m = memsize(table) / 8;
    for (std::uint64_t i = 0; i < m; ++i) {
        // A half of one entry would divide 0 by 0, so it uses x = 0.
        const float x = m > 1 ? static_cast<float>(i) / static_cast<float>(m - 1) : 0.0f;
        const float v = tFilterBiasSlopeFunctionA(x, a, b);
        // Writes both halves outwards from the middle, so the table is symmetric. With m = 4,
        // entries 3 and 4 hold the value for x = 0, and entries 0 and 7 the value for x = 1.
        table[m + i] = v;
        table[m - 1 - i] = v;
    }
}

} // namespace Effect
