#include "k7q/FrameDeveloper.h"

#include "k7q/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace k7q {

namespace {
constexpr int kBandRows = 16;
}

int FrameDeveloper::reductionOf(uint32_t m)
{
    switch (m) {
    case mode::DHRP:
    case mode::DHRG:
        return 1;
    case mode::DQRG:
        return 2;
    case mode::DERG:
        return 3;
    case mode::DSRG:
        return 4;
    default:
        return 0;
    }
}

DemosaicMethod FrameDeveloper::methodOf(uint32_t m, int detail)
{
    if (m == mode::DHRG || m == mode::DQRG || m == mode::DERG || m == mode::DSRG)
        return DemosaicMethod::Superpixel;
    return detail >= 2 ? DemosaicMethod::GradientCorrected : DemosaicMethod::Bilinear;
}

void FrameDeveloper::outputSize(uint32_t m, int width, int height, int& outWidth, int& outHeight)
{
    const int r = reductionOf(m);
    outWidth = width >> r;
    outHeight = height >> r;
}

namespace {

// One frame's development in bands of output rows: each band is demosaicked into three planes, then
// coloured and packed row by row while the row is still in cache.
class BandDeveloper
{
public:
    BandDeveloper(const DevelopJob& job, ColourLutCache& cache)
        : demosaic_(job.mosaic, FrameDeveloper::methodOf(job.decodeMode, job.settings.detail),
                    FrameDeveloper::reductionOf(job.decodeMode)),
          pipeline_(job.settings, job.sensor, job.matchGains,
                    cache.get(job.settings, PixelPacker::encodingOf(job.out.pixelType))),
          out_(job.out)
    {
    }

    size_t bandCount() const { return size_t((demosaic_.outputHeight() + kBandRows - 1) / kBandRows); }

    // The mosaic rows [m0, m1) that band `band` reads.
    void mosaicRowsOf(size_t band, int& m0, int& m1) const
    {
        const int y0 = int(band) * kBandRows;
        demosaic_.mosaicRowsOf(y0, std::min(demosaic_.outputHeight(), y0 + kBandRows), m0, m1);
    }

    void run(size_t band) const
    {
        // Each row is coloured and packed as soon as it is demosaicked, while it is in cache.
        const int y0 = int(band) * kBandRows;
        demosaic_.developRowsEach(y0, y0 + kBandRows, [&](int y, const float* const planes[3]) {
            pipeline_.developPlanarRow({{planes[0], planes[1], planes[2]}}, out_, y);
        });
    }

private:
    Demosaic demosaic_;
    ColourPipeline pipeline_;
    const OutputBuffer& out_;
};

DecodeStatus prepare(DevelopJob& job)
{
    if ((!job.mosaic.samples && !job.mosaic.normalised) || job.mosaic.width <= 0 || job.mosaic.height <= 0)
        return DecodeStatus::InvalidParameter;
    FrameDeveloper::outputSize(job.decodeMode, job.mosaic.width, job.mosaic.height, job.out.width,
                               job.out.height);
    return PixelPacker::check(job.out);
}

void runOn(WorkerPool* pool, size_t count, const std::function<void(size_t)>& body)
{
    auto chunk = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            body(i);
    };
    if (pool)
        pool->parallelFor(count, 1, chunk);
    else
        chunk(0, count);
}

} // namespace

DecodeStatus FrameDeveloper::develop(DevelopJob& job, WorkerPool* pool, ColourLutCache& cache)
{
    if (const DecodeStatus st = prepare(job); st != DecodeStatus::Ok)
        return st;
    const BandDeveloper developer(job, cache);
    runOn(pool, developer.bandCount(), [&](size_t band) { developer.run(band); });
    return DecodeStatus::Ok;
}

DecodeStatus FrameDeveloper::developBands(DevelopJob& job, const MosaicBands& source, WorkerPool* pool,
                                          ColourLutCache& cache)
{
    if (source.count == 0 || source.rows <= 0 || !source.fill ||
        size_t(source.rows) * source.count < size_t(job.mosaic.height))
        return DecodeStatus::InvalidParameter;
    if (const DecodeStatus st = prepare(job); st != DecodeStatus::Ok)
        return st;
    const BandDeveloper developer(job, cache);
    const size_t bands = developer.bandCount();
    // waiting[b]: the mosaic bands output band b still waits for; the source bands each output band
    // reads, and the output bands each source band feeds, are runs of consecutive bands.
    std::vector<std::atomic<int>> waiting(bands);
    std::vector<size_t> firstFed(source.count, bands), lastFed(source.count, 0);
    for (size_t b = 0; b < bands; ++b) {
        int m0, m1;
        developer.mosaicRowsOf(b, m0, m1);
        const size_t s0 = size_t(m0 / source.rows);
        const size_t s1 = std::max(s0, size_t((m1 - 1) / source.rows));
        waiting[b].store(int(s1 - s0 + 1), std::memory_order_relaxed);
        for (size_t s = s0; s <= s1; ++s) {
            firstFed[s] = std::min(firstFed[s], b);
            lastFed[s] = std::max(lastFed[s], b);
        }
    }
    std::atomic<bool> failed{false};
    // The pool hands out source bands in order, so the pass runs down the frame; the acquire-release
    // count makes every fill an output band reads visible to the worker that develops it.
    runOn(pool, source.count, [&](size_t s) {
        if (!source.fill(s)) {
            failed.store(true, std::memory_order_relaxed);
            return;
        }
        for (size_t b = firstFed[s]; b <= lastFed[s] && b < bands; ++b)
            if (waiting[b].fetch_sub(1, std::memory_order_acq_rel) == 1 &&
                !failed.load(std::memory_order_relaxed))
                developer.run(b);
    });
    return failed.load() ? DecodeStatus::Corrupt : DecodeStatus::Ok;
}

} // namespace k7q
