#include "k7q/FrameDeveloper.h"

#include "k7q/WorkerPool.h"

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

DecodeStatus FrameDeveloper::develop(DevelopJob& job, WorkerPool* pool, ColourLutCache& cache)
{
    if ((!job.mosaic.samples && !job.mosaic.normalised) || job.mosaic.width <= 0 || job.mosaic.height <= 0)
        return DecodeStatus::InvalidParameter;
    outputSize(job.decodeMode, job.mosaic.width, job.mosaic.height, job.out.width, job.out.height);
    if (const DecodeStatus st = PixelPacker::check(job.out); st != DecodeStatus::Ok)
        return st;
    const Demosaic demosaic(job.mosaic, methodOf(job.decodeMode, job.settings.detail),
                            reductionOf(job.decodeMode));
    const OutputEncoding enc = PixelPacker::encodingOf(job.out.pixelType);
    const ColourPipeline pipeline(job.settings, job.sensor, job.matchGains, cache.get(job.settings, enc));
    const int w = demosaic.outputWidth();
    const int h = demosaic.outputHeight();
    const size_t bands = size_t((h + kBandRows - 1) / kBandRows);
    const OutputBuffer& out = job.out;
    auto runBands = [&](size_t begin, size_t end) {
        // Each band is demosaicked into three planes, then coloured and packed row by row while the row
        // is still in cache. The buffers are the worker's own and kept: a chunk is one band, and
        // allocating (and clearing) them per band cost as much as the demosaic.
        const size_t plane = size_t(kBandRows) * size_t(w);
        thread_local std::vector<float> band;
        thread_local std::vector<float> row;
        if (band.size() < 3 * plane)
            band.resize(3 * plane);
        if (row.size() < size_t(w) * 3)
            row.resize(size_t(w) * 3);
        float* const planes[3] = {band.data(), band.data() + plane, band.data() + 2 * plane};
        for (size_t b = begin; b < end; ++b) {
            const int y0 = int(b) * kBandRows;
            const int y1 = std::min(h, y0 + kBandRows);
            demosaic.developRowsPlanar(y0, y1, planes, size_t(w));
            for (int y = y0; y < y1; ++y) {
                const size_t offset = size_t(y - y0) * size_t(w);
                pipeline.processPlanarRow({{planes[0] + offset, planes[1] + offset, planes[2] + offset}},
                                          row.data(), size_t(w));
                PixelPacker::packRow(out, y, row.data());
            }
        }
    };
    if (pool)
        pool->parallelFor(bands, 1, runBands);
    else
        runBands(0, bands);
    return DecodeStatus::Ok;
}

} // namespace k7q
