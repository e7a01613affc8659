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
        std::vector<float> band(size_t(kBandRows) * size_t(w) * 3);
        for (size_t b = begin; b < end; ++b) {
            const int y0 = int(b) * kBandRows;
            const int y1 = std::min(h, y0 + kBandRows);
            demosaic.developRows(y0, y1, band.data());
            // Colour and pack row by row, while the row is still in cache.
            for (int y = y0; y < y1; ++y) {
                float* row = band.data() + size_t(y - y0) * size_t(w) * 3;
                pipeline.processRow(row, size_t(w));
                PixelPacker::packRow(out, y, row);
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
