/*
 * Builds lookup tables, filter kernels and colour conversions on demand and shares them, so that
 * equal requests get the same object while it stays cached. A request is packed into a byte-string
 * key and looked up in the TableList of its kind; on a miss a build lambda makes the store, with
 * the variable-sized tables held in CpuMemoryPool blocks. Kinds have separate locks, so a slow
 * build holds up requests of its own kind only. Stores are reference counted, so one that is
 * evicted or renewed lives on while a caller holds it. An empty result means that the arguments
 * were refused or that the pool had no memory.
 */
#include "imaging/core/DemosaicCache.h"

#include "core/Logger.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/GamutMatrices.h"
#include "imaging/core/GaussianKernels.h"
#include "imaging/core/TransferCurves.h"

#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/shared_mutex.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <set>
#include <sstream>
#include <utility>

namespace ZarnImageProcessing {

namespace {

// The pool reuses an idle block only for an equal size and alignment, so one alignment for all
// tables lets a new table take over the block of an old one of its size.
constexpr unsigned long kTableAlignment = 16;
constexpr int kMaxBytesPerSample = 2;
// Bounds the size product in new3DStore: 65536 cubed times 16 bytes is 2^52, which still fits in
// 64 bits.
constexpr unsigned long kMaxLatticeEdge = 65536;

// Packs values byte for byte, so that floats compare by bit pattern.
class KeyWriter
{
public:
    // T must be plain data, since its memory is copied as it stands: padding bytes become part of
    // the key, and a pointer would count by its address. 0.0f and -0.0f give different keys.
    template <typename T> KeyWriter& add(const T& value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
        return *this;
    }
    // The length goes first so that the end of the text can't be confused with the fields after
    // it. A path of 3 characters takes 8 + 3 bytes.
    KeyWriter& addText(const std::string& text)
    {
        add(static_cast<std::uint64_t>(text.size()));
        bytes += text;
        return *this;
    }
    // A copy, not a move: GCC 12 misreads the move of a short string out of a temporary (-Warray-bounds).
    std::string take() const { return bytes; }

private:
    std::string bytes;
};

// Zero-fills the rest when the key is shorter than N and cuts it off when longer. The lookup
// compares the full string, so a cut here can't mix up two entries.
template <std::size_t N> void copyKey(boost::array<unsigned char, N>& key, const std::string& bytes)
{
    key.fill(0);
    std::memcpy(key.data(), bytes.data(), std::min(N, bytes.size()));
}

// A typed view of a pool block that keeps the block alive.
template <typename T> boost::shared_ptr<T> poolBlock(CpuMemoryPool* pool, unsigned long bytes)
{
    if (!pool)
        return boost::shared_ptr<T>();
    boost::shared_ptr<void> block = pool->getAuto(bytes, kTableAlignment);
    if (!block)
        return boost::shared_ptr<T>();
    // This constructor shares the reference count of block while pointing at the typed address, so
    // the pool gets its memory back only when the last typed pointer is gone.
    return boost::shared_ptr<T>(block, static_cast<T*>(block.get()));
}

// Keeps a null pointer out of the %s arguments of the log calls, where it would be undefined
// behaviour.
const char* nameOrNumber(const char* name)
{
    return name ? name : "(unknown)";
}

// One kind's entries, newest first, under its own lock. Lookups never move an entry.
template <typename Store> class TableList
{
public:
    explicit TableList(unsigned long limit) : limit(limit) {}

    // build() runs under upgradable ownership; an empty result is returned and not cached.
    template <typename Build> boost::shared_ptr<Store> get(const std::string& key, Build build)
    {
        // Only one thread at a time can hold upgradable ownership, so callers of one list queue
        // here, and a second request for a key being built waits and then finds it. For the same
        // reason build() must not call back into the same list: it would wait for itself.
        boost::upgrade_lock<boost::shared_mutex> lock(mutex);
        for (const auto& entry : entries) {
            if (entry.first == key)
                return entry.second;
        }
        boost::shared_ptr<Store> store = build();
        if (!store)
            return store;
        boost::upgrade_to_unique_lock<boost::shared_mutex> unique(lock);
        // The size is tested before the insertion, so a list settles at limit + 1 entries: with a
        // limit of 3, the fourth entry still fits and the fifth pushes one out. The entry dropped
        // is the one inserted longest ago, however often it has been looked up since.
        if (entries.size() > limit)
            entries.pop_back();
        entries.emplace_front(key, store);
        return store;
    }

    // As get(), for tables whose build can refuse a key for good (a pair of spaces with no conversion):
    // build(refused) sets refused for such a key, which then answers empty without building or logging
    // again. An empty result without refused (the pool ran out) is retried next time.
    template <typename Build> boost::shared_ptr<Store> getOrRefuse(const std::string& key, Build build)
    {
        boost::upgrade_lock<boost::shared_mutex> lock(mutex);
        if (refusedKeys.count(key))
            return boost::shared_ptr<Store>();
        for (const auto& entry : entries) {
            if (entry.first == key)
                return entry.second;
        }
        bool refused = false;
        boost::shared_ptr<Store> store = build(refused);
        // Without a refusal there is nothing to remember, so a passing shortage of memory leaves
        // no trace and the exclusive lock is not taken.
        if (!store && !refused)
            return store;
        boost::upgrade_to_unique_lock<boost::shared_mutex> unique(lock);
        if (!store) {
            // Refused keys don't count against limit; they stay until clear().
            refusedKeys.insert(key);
            return store;
        }
        if (entries.size() > limit)
            entries.pop_back();
        entries.emplace_front(key, store);
        return store;
    }

    // A new store in the key's place, for a table whose source changed; holders of the old one keep it.
    template <typename Build> boost::shared_ptr<Store> renew(const std::string& key, Build build)
    {
        // Built before the lock is taken, so lookups go on being served from the old entry
        // meanwhile. If the build fails, that entry stays in place. Two renewals of one key at
        // once both build, and the later one to get the lock replaces the other's store.
        boost::shared_ptr<Store> store = build();
        if (!store)
            return store;
        boost::unique_lock<boost::shared_mutex> lock(mutex);
        // Removing the old entry before the size test means that renewing a key already in the
        // list never pushes out another one.
        entries.remove_if([&key](const auto& entry) { return entry.first == key; });
        if (entries.size() > limit)
            entries.pop_back();
        entries.emplace_front(key, store);
        return store;
    }

    // Drops only the list's own references. Forgetting the refused keys as well gives those
    // conversions a fresh build, and a fresh log line, on their next request.
    void clear()
    {
        boost::unique_lock<boost::shared_mutex> lock(mutex);
        entries.clear();
        refusedKeys.clear();
    }

private:
    const unsigned long limit;
    boost::shared_mutex mutex;
    std::list<std::pair<std::string, boost::shared_ptr<Store>>> entries;
    std::set<std::string> refusedKeys;
};

// Reads the filter's parameter by value, so that the key depends on the number and not on the
// caller's address. Filters that take no parameter yield 0.0 whatever params holds, and so share
// one entry. params must point to a double when the filter needs one.
double filmGrainScale(EffectsUtilities::Type type, void* params)
{
    return EffectsUtilities::filterNeedsParameter(type) && params ? *static_cast<const double*>(params) : 0.0;
}

// Lays out and fills a resize table in one pool block: index-row pointers, weight-row pointers, indices,
// weights.
template <typename Table>
boost::shared_ptr<Table> buildWeights(CpuMemoryPool* pool, const std::string& key,
                                      EffectsUtilities::Type type, void* params, int dst, int src,
                                      float offset, int indexScale)
{
    auto table = boost::make_shared<Table>();
    copyKey(table->key, key);
    table->count = dst;
    table->taps =
        EffectsUtilities::resizeTapCount(type, dst, src, EffectsUtilities::WeightPrecision::DoubleFloors);
    // An empty table is a valid result: it is returned without memory and cached like any other,
    // so callers must look at count and taps before they follow the row pointers.
    if (dst <= 0 || table->taps <= 0)
        return table;

    // Widened before multiplying, so that the byte count is not computed in int.
    const std::size_t count = static_cast<std::size_t>(dst);
    const std::size_t taps = static_cast<std::size_t>(table->taps);
    // Each output row needs two 8-byte pointers, and each tap a 4-byte index and a 4-byte weight.
    // For dst 100 and 4 taps that is 1600 + 3200 = 4800 bytes, with the weight-row pointers at
    // 800, the indices at 1600 and the weights at 3200. The offsets below rely on pointers being 8
    // bytes wide.
    table->memory = poolBlock<void>(pool, count * 16 + count * taps * 8);
    if (!table->memory)
        return boost::shared_ptr<Table>();
    auto* base = static_cast<unsigned char*>(table->memory.get());
    table->indexRows = reinterpret_cast<std::int32_t**>(base);
    table->weightRows = reinterpret_cast<float**>(base + count * 8);
    auto* indices = reinterpret_cast<std::int32_t*>(base + count * 16);
    auto* weights = reinterpret_cast<float*>(base + count * 16 + count * taps * 4);
    for (std::size_t i = 0; i < count; ++i) {
        table->indexRows[i] = indices + i * taps;
        table->weightRows[i] = weights + i * taps;
    }
    EffectsUtilities::ResizeWeightRows rows;
    rows.indexRows = table->indexRows;
    rows.indexScale = indexScale;
    rows.weightRows = table->weightRows;
    // The tap count and the precision must be the ones used for sizing above, since the rows have
    // room for exactly that many taps.
    EffectsUtilities::computeResizeWeights(type, params, dst, src, offset, table->taps,
                                           EffectsUtilities::WeightPrecision::DoubleFloors, rows);
    return table;
}

// Checked before a key is made. Otherwise a missing parameter would be keyed as 0.0 and could be
// answered with the table of a real parameter of 0.0.
bool refusesWeights(EffectsUtilities::Type type, void* params, int src)
{
    return src <= 0 || (EffectsUtilities::filterNeedsParameter(type) && !params);
}

} // namespace

// Holds one list for each kind of table. Keys of different kinds can have identical bytes, so they
// must not share a list. The gamma and gamut lists have small fixed limits of their own,
// independent of the constructor's limit.
struct DemosaicCache::Private
{
    Private(unsigned long limit, CpuMemoryPool* pool)
        : pool(pool), cdl(limit), lut1d(limit), lut3d(limit), gaussKernels(limit), gauss1d(limit),
          gauss1dNormalized(limit), gauss2d(limit), biasBell(limit), weights(limit), gpuWeights(limit),
          gammaLuts(7), gamutMatrices(3)
    {
    }

    // Not owned: nothing here deletes it, and it must stay valid as long as tables are being
    // built. With a null pool, tables that need a block come back empty, while the small kernels
    // still work.
    CpuMemoryPool* pool;
    TableList<CDLCacheStore> cdl;
    TableList<LUT1DCacheStore> lut1d;
    TableList<LUT3DCacheStore> lut3d;
    TableList<GaussKernel> gaussKernels;
    TableList<Gauss1DKernel> gauss1d;
    TableList<Gauss1DKernelNormalized> gauss1dNormalized;
    TableList<Gauss2DKernel> gauss2d;
    TableList<BiasBellLut> biasBell;
    TableList<WEIGHTS> weights;
    TableList<gpuWEIGHTS> gpuWeights;
    TableList<GammaConversionLUT> gammaLuts;
    TableList<GamutConversionMatrix> gamutMatrices;
};

DemosaicCache::DemosaicCache(unsigned long maxEntries, CpuMemoryPool* memoryPool)
    : maxEntriesValue(maxEntries), d(std::make_unique<Private>(maxEntries, memoryPool))
{
}

// Defined here, where Private is a complete type, so that d can destroy it.
DemosaicCache::~DemosaicCache() = default;

// A new store carries only its path. Callers asking for the same path share one mutable object, so
// what one of them writes into it the others see.
boost::shared_ptr<CDLCacheStore> DemosaicCache::getCDL(const std::string& path)
{
    return d->cdl.get(path, [&] {
        auto store = boost::make_shared<CDLCacheStore>();
        store->path = path;
        return store;
    });
}

namespace {

boost::shared_ptr<LUT1DCacheStore> new1DStore(const std::string& path)
{
    auto store = boost::make_shared<LUT1DCacheStore>();
    store->path = path;
    return store;
}

// Allocates 16 bytes, room for four floats, per lattice point whether or not rgba is set: an edge
// of 33 takes 35937 * 16 = 574992 bytes. An edge of 0 gives a store without a table. A negative or
// too large edge gives an empty result, which is not cached. The table's contents are not written
// here.
boost::shared_ptr<LUT3DCacheStore> new3DStore(CpuMemoryPool* pool, const std::string& path, int edgeLength,
                                              bool rgba)
{
    auto store = boost::make_shared<LUT3DCacheStore>();
    store->path = path;
    store->edgeLength = edgeLength;
    store->rgba = rgba;
    if (edgeLength < 0 || static_cast<unsigned long>(edgeLength) > kMaxLatticeEdge)
        return boost::shared_ptr<LUT3DCacheStore>();
    const unsigned long edge = static_cast<unsigned long>(edgeLength);
    if (edge > 0) {
        store->table = poolBlock<float>(pool, edge * edge * edge * 16);
        if (!store->table)
            return boost::shared_ptr<LUT3DCacheStore>();
    }
    return store;
}

// Edge length and rgba are part of the key, so one path can have several stores side by side.
std::string lut3DKey(const std::string& path, int edgeLength, bool rgba)
{
    return KeyWriter().addText(path).add(edgeLength).add(rgba).take();
}

} // namespace

boost::shared_ptr<LUT1DCacheStore> DemosaicCache::get(const std::string& path)
{
    return d->lut1d.get(path, [&] { return new1DStore(path); });
}

boost::shared_ptr<LUT1DCacheStore> DemosaicCache::renew(const std::string& path)
{
    return d->lut1d.renew(path, [&] { return new1DStore(path); });
}

boost::shared_ptr<LUT3DCacheStore> DemosaicCache::get(const std::string& path, int edgeLength, bool rgba)
{
    return d->lut3d.get(lut3DKey(path, edgeLength, rgba),
                        [&] { return new3DStore(d->pool, path, edgeLength, rgba); });
}

// Replaces only the store with this exact edge length and rgba flag; stores of the same path under
// other values stay as they are.
boost::shared_ptr<LUT3DCacheStore> DemosaicCache::renew(const std::string& path, int edgeLength, bool rgba)
{
    return d->lut3d.renew(lut3DKey(path, edgeLength, rgba),
                          [&] { return new3DStore(d->pool, path, edgeLength, rgba); });
}

// Splits the 5x5 kernel like a checkerboard: the 13 cells with even r + c and the 12 with odd r +
// c are summed apart, and each half gets its own normalising factor. Dividing by the sum of all 25
// would not bring either half to a total of 1.
boost::shared_ptr<GaussKernel> DemosaicCache::get(float sigma, bool sixteenBit)
{
    return d->gaussKernels.get(getId(sigma, sixteenBit), [&] {
        auto store = boost::make_shared<GaussKernel>();
        store->sigma = sigma;
        store->sixteenBit = sixteenBit;
        float kernel[5][5];
        GND25x5GaussianKernel(kernel, sigma);
        float evenSum = 0.0f;
        float oddSum = 0.0f;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 5; ++c) {
                store->kernel[r * 5 + c] = kernel[r][c];
                ((r + c) % 2 == 0 ? evenSum : oddSum) += kernel[r][c];
            }
        }
        store->evenSumInverse = 1.0f / evenSum;
        store->oddSumInverse = 1.0f / oddSum;
        // The factor 0.0625 is 1/16 and is folded into the inverses, so that normalising also
        // scales down: 65535 * 0.0625 is about 4095.9, close to the maxValue of the other branch.
        if (sixteenBit) {
            store->maxValue = 65535.0f;
            store->evenSumInverse *= 0.0625f;
            store->oddSumInverse *= 0.0625f;
        } else {
            store->maxValue = 4095.0f;
        }
        return store;
    });
}

// Nine taps for offsets -4 to 4, with the centre at taps[4]. They are stored as gaussianValue
// returns them, without dividing by their sum.
boost::shared_ptr<Gauss1DKernel> DemosaicCache::get(float sigma)
{
    return d->gauss1d.get(getId(sigma), [&] {
        auto store = boost::make_shared<Gauss1DKernel>();
        store->sigma = sigma;
        for (int k = -4; k <= 4; ++k)
            store->taps[k + 4] = gaussianValue(static_cast<float>(k), sigma);
        return store;
    });
}

// The argument types alone pick the overload: get(5, 1.5f) comes here, while get(5.0f, 1.5f)
// fetches a BiasBellLut. A count of 0 or less gives a cached store without taps.
boost::shared_ptr<Gauss1DKernelNormalized> DemosaicCache::get(int count, float sigma)
{
    return d->gauss1dNormalized.get(getId(count, sigma), [&] {
        auto store = boost::make_shared<Gauss1DKernelNormalized>();
        store->count = count;
        store->sigma = sigma;
        if (count > 0) {
            store->taps = poolBlock<float>(d->pool, static_cast<unsigned long>(count) * 4);
            if (!store->taps)
                return boost::shared_ptr<Gauss1DKernelNormalized>();
            GNDGauss1DKernelNormalized(store->taps.get(), count, sigma);
        }
        return store;
    });
}

boost::shared_ptr<Gauss2DKernel> DemosaicCache::get(int size, float sigma, float deltaSigma, float amount)
{
    // Turned away before the lookup, so that no kernel larger than this limit is written into
    // store->kernel.
    if (size > kMaxSquareKernelTaps)
        return boost::shared_ptr<Gauss2DKernel>();
    return d->gauss2d.get(getId(size, sigma, deltaSigma, amount), [&] {
        auto store = boost::make_shared<Gauss2DKernel>();
        store->size = size;
        store->sigma = sigma;
        store->deltaSigma = deltaSigma;
        store->amount = amount;
        GND2AGaussian2DKernelSharp(store->kernel, size, sigma, deltaSigma, amount);
        return store;
    });
}

boost::shared_ptr<BiasBellLut> DemosaicCache::get(float a, float b)
{
    return d->biasBell.get(getId(a, b), [&] {
        auto store = boost::make_shared<BiasBellLut>();
        store->a = a;
        store->b = b;
        // Room for 2 * 4096 floats of 4 bytes, 32768 bytes in all, whatever a and b are.
        store->table = poolBlock<float>(d->pool, 2 * 4096 * 4);
        if (!store->table)
            return boost::shared_ptr<BiasBellLut>();
        GND2BiasBellFunctionAbsLUT(store->table.get(), a, b);
        return store;
    });
}

// The indices are scaled by stride, so stride has to be part of the key. The parameter behind
// params is read only during this call; the cached table is found again by the value it had.
boost::shared_ptr<WEIGHTS> DemosaicCache::get(EffectsUtilities::Type type, void* params, int dst, int src,
                                              int stride, float offset)
{
    if (refusesWeights(type, params, src))
        return boost::shared_ptr<WEIGHTS>();
    const std::string key = getId(type, dst, src, stride, offset, filmGrainScale(type, params));
    return d->weights.get(
        key, [&] { return buildWeights<WEIGHTS>(d->pool, key, type, params, dst, src, offset, stride); });
}

// Built like the WEIGHTS table but with an index scale of 1, so the indices are not multiplied by
// stride. The key bytes match those of get() for the same arguments; the separate list keeps the
// two apart.
boost::shared_ptr<gpuWEIGHTS> DemosaicCache::getGpu(EffectsUtilities::Type type, void* params, int dst,
                                                    int src, int stride, float offset)
{
    if (refusesWeights(type, params, src))
        return boost::shared_ptr<gpuWEIGHTS>();
    const std::string key = getId(type, dst, src, stride, offset, filmGrainScale(type, params));
    return d->gpuWeights.get(
        key, [&] { return buildWeights<gpuWEIGHTS>(d->pool, key, type, params, dst, src, offset, 1); });
}

// Makes a table with one 16-bit entry per code: 256 entries (512 bytes) for 1 byte per sample,
// 65536 entries (131072 bytes) for 2. Unsupported pairs and sizes are remembered as refused, so
// their error is logged once rather than for every frame; a failed allocation is not remembered
// and is tried again.
boost::shared_ptr<GammaConversionLUT> DemosaicCache::get(pixel::ColorSpaceGamma source,
                                                         pixel::ColorSpaceGamma destination, float maxCode,
                                                         int bytesPerSample)
{
    const char* sourceName = nameOrNumber(pixel::gamma_name(source));
    const char* destinationName = nameOrNumber(pixel::gamma_name(destination));
    return d->gammaLuts.getOrRefuse(getId(source, destination, maxCode, bytesPerSample), [&](bool& refused) {
        Logger::Instance().log(11, "Getting gamma LUT for %s to %s conversion", sourceName, destinationName);
        auto refuse = [&] {
            Logger::Instance().log(3, "Error: Gamma space conversion %s to %s not supported by encoder.\n",
                                   sourceName, destinationName);
            refused = true;
            return boost::shared_ptr<GammaConversionLUT>();
        };
        // Must come before the shift below, which needs a small, non-negative bit count.
        if (bytesPerSample < 0 || bytesPerSample > kMaxBytesPerSample)
            return refuse();
        const int bits = 8 * bytesPerSample;
        auto store = boost::make_shared<GammaConversionLUT>();
        store->source = source;
        store->destination = destination;
        store->maxCode = maxCode;
        store->bytesPerSample = bytesPerSample;
        store->table = poolBlock<std::uint16_t>(d->pool, (1ul << bits) * sizeof(std::uint16_t));
        if (!store->table)
            return boost::shared_ptr<GammaConversionLUT>();
        // On a refusal the store goes out of scope with its block, so the half-made table is not
        // kept.
        if (!colorspace::getGammaConversionLUT(store->table.get(), source, destination, bits))
            return refuse();
        return store;
    });
}

// maxCode goes into the matrix itself, so the same pair of gamuts with another maxCode is another
// entry. As with the gamma tables, only an unsupported pair is remembered as refused, not a lack
// of memory.
boost::shared_ptr<GamutConversionMatrix> DemosaicCache::get(pixel::ColorSpaceGamut source,
                                                            pixel::ColorSpaceGamut destination, float maxCode)
{
    const char* sourceName = nameOrNumber(pixel::gamut_name(source));
    const char* destinationName = nameOrNumber(pixel::gamut_name(destination));
    return d->gamutMatrices.getOrRefuse(getId(source, destination, maxCode), [&](bool& refused) {
        Logger::Instance().log(11, "Getting color space matrix for %s to %s conversion", sourceName,
                               destinationName);
        auto store = boost::make_shared<GamutConversionMatrix>();
        store->source = source;
        store->destination = destination;
        store->maxCode = maxCode;
        // 80 bytes hold 20 floats.
        store->matrix = poolBlock<float>(d->pool, 80);
        if (!store->matrix)
            return boost::shared_ptr<GamutConversionMatrix>();
        if (!colorspace::getColorSpaceConversionMatrix(store->matrix.get(), source, destination, maxCode)) {
            Logger::Instance().log(
                3, "Error: Currently selected colorspace %s to %s conversion is not supported by encoder.\n",
                sourceName, destinationName);
            refused = true;
            return boost::shared_ptr<GamutConversionMatrix>();
        }
        return store;
    });
}

// Packs both structures whole, giving 400 + 4 + 264 + 4 = 672 bytes. A null csd is keyed as a
// default-constructed one, so the key keeps its length and the two cases compare equal.
std::string DemosaicCache::getId(K7QSDK::CSD* csd, K7QSDK::ImageProcessingSettings const& settings,
                                 K7QSDK::VideoPixelType pixelType, K7QSDK::VideoDecodeMode decodeMode) const
{
    // The key covers the structures byte for byte, so a change in their size stops the build here
    // until the key has been looked at again.
    static_assert(sizeof(K7QSDK::ImageProcessingSettings) == 400 && sizeof(K7QSDK::CSD) == 264);
    const K7QSDK::CSD blank;
    // Decode modes count only by class: ModeDFRP and ModeDHRP share one key, and all other modes
    // share another.
    const std::int32_t decodeClass = decodeMode == K7QSDK::ModeDFRP || decodeMode == K7QSDK::ModeDHRP ? 2 : 1;
    return KeyWriter()
        .add(settings)
        .add(static_cast<std::int32_t>(pixelType))
        .add(csd ? *csd : blank)
        .add(decodeClass)
        .take();
}

// filterScale is the value from filmGrainScale, 0.0 for filters without a parameter. The fields
// have fixed sizes, 28 bytes in all, so no length prefixes are needed.
std::string DemosaicCache::getId(EffectsUtilities::Type type, int dst, int src, int stride, float offset,
                                 double filterScale) const
{
    return KeyWriter()
        .add(static_cast<std::int32_t>(type))
        .add(dst)
        .add(src)
        .add(stride)
        .add(offset)
        .add(filterScale)
        .take();
}

std::string DemosaicCache::getId(int size, float sigma, float deltaSigma, float amount) const
{
    return KeyWriter().add(size).add(sigma).add(deltaSigma).add(amount).take();
}

std::string DemosaicCache::getId(float sigma) const
{
    return KeyWriter().add(sigma).take();
}

// Eight bytes, just like the key for (a, b), and the two can coincide; they are never compared
// because each kind has its own list.
std::string DemosaicCache::getId(int count, float sigma) const
{
    return KeyWriter().add(count).add(sigma).take();
}

std::string DemosaicCache::getId(float sigma, bool sixteenBit) const
{
    return KeyWriter().add(sigma).add(static_cast<std::uint32_t>(sixteenBit)).take();
}

std::string DemosaicCache::getId(float a, float b) const
{
    return KeyWriter().add(a).add(b).take();
}

std::string DemosaicCache::getId(pixel::ColorSpaceGamma source, pixel::ColorSpaceGamma destination,
                                 float maxCode, int bytesPerSample) const
{
    return KeyWriter().add(source).add(destination).add(maxCode).add(bytesPerSample).take();
}

std::string DemosaicCache::getId(pixel::ColorSpaceGamut source, pixel::ColorSpaceGamut destination,
                                 float maxCode) const
{
    return KeyWriter().add(source).add(destination).add(maxCode).take();
}

// Takes five points as x, y pairs, clamps y to 0..1 and makes x strictly increasing. Equal x
// values are nudged apart: 0.5, 0.5, 0.5, 0.6, 1 becomes 0.5, 0.50001, 0.50002, 0.6, 1.
void DemosaicCache::ClampCurve(float* curve)
{
    for (int i = 0; i < 5; ++i)
        curve[2 * i + 1] = std::min(std::max(curve[2 * i + 1], 0.0f), 1.0f);
    float* x[5] = {&curve[0], &curve[2], &curve[4], &curve[6], &curve[8]};
    for (int i = 0; i < 4; ++i) {
        // If x runs backwards anywhere, the whole curve, y values included, is replaced by the
        // straight line through (0, 0), (0.25, 0.25) and so on to (1, 1). Equal neighbours pass
        // this test and are separated below.
        if (*x[i] > *x[i + 1]) {
            for (int p = 0; p < 5; ++p)
                curve[2 * p] = curve[2 * p + 1] = 0.25f * static_cast<float>(p);
            return;
        }
    }
    // The bounds leave each point room for its neighbours at steps of 0.00001: the first may go no
    // higher than 0.99996, so that four more points still fit up to 1.0.
    const float low[5] = {0.0f, 0.00001f, 0.00002f, 0.00003f, 0.00004f};
    const float high[5] = {0.99996f, 0.99997f, 0.99998f, 0.99999f, 1.0f};
    bool changed = true;
    // Clamping and spacing can each disturb the other, so the passes repeat until one changes
    // nothing; bounds and order then hold together.
    while (changed) {
        changed = false;
        for (int i = 0; i < 5; ++i) {
            const float clamped = std::min(std::max(*x[i], low[i]), high[i]);
            changed |= clamped != *x[i];
            *x[i] = clamped;
        }
        for (int i = 0; i < 4; ++i) {
            if (*x[i] >= *x[i + 1]) {
                *x[i + 1] = *x[i] + 0.00001f;
                changed = true;
            }
        }
    }
}

// Logs every step-th value, perLine to a line, each line labelled with the index of its first
// value. With count 10, step 3 and perLine 2 it logs values 0 and 3 under [0], then 6 and 9 under
// [6]. A count of 0 or less logs nothing.
void DemosaicCache::logFloatArray(float* values, int count, char* name, int step, int perLine)
{
    // Both corrections are needed for the loops to end: with a step of 0, or no values on a line,
    // index would never advance.
    if (step <= 0)
        step = 1;
    if (perLine < 1)
        perLine = 1;
    char suffix[32] = "";
    if (step > 1)
        std::snprintf(suffix, sizeof suffix, "step:%d", step);
    for (int index = 0; index < count;) {
        const int first = index;
        std::string line;
        for (int n = 0; n < perLine && index < count; ++n, index += step) {
            char value[64];
            std::snprintf(value, sizeof value, "%f", values[index]);
            if (!line.empty())
                line += ", ";
            line += value;
        }
        Logger::Instance().log(11 | Logger::SectionColorTables, "GetMatrixAndLUT   %s[%d]%s: %s", name, first,
                               suffix, line.c_str());
    }
}

void DemosaicCache::saveFloatArray(float*, int, char*) {}

// Reads ten floats without a count, so values must point to at least that many. The stream's
// default format applies, with six significant digits and no trailing zeros: 0.25f and 1.0f come
// out as "0.25, 1".
std::string DemosaicCache::get10Floats(float* values)
{
    std::ostringstream text;
    for (int i = 0; i < 10; ++i) {
        if (i)
            text << ", ";
        text << values[i];
    }
    return text.str();
}

} // namespace ZarnImageProcessing
