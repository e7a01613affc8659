// One frame from mosaic to packed output: demosaic at the mode's reduction, the colour pipeline and the
// packer, in bands of rows spread over the worker pool.
#pragma once

#include "k7q/ColourPipeline.h"
#include "k7q/Demosaic.h"
#include "k7q/PixelPacker.h"
#include "k7q/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace k7q {

class WorkerPool;

namespace mode {
constexpr uint32_t DFRP = fourcc("DFRP");
constexpr uint32_t DRCR = fourcc("DRCR");
constexpr uint32_t DHRP = fourcc("DHRP");
constexpr uint32_t DHRG = fourcc("DHRG");
constexpr uint32_t DQRG = fourcc("DQRG");
constexpr uint32_t DERG = fourcc("DERG");
constexpr uint32_t DSRG = fourcc("DSRG");
} // namespace mode

struct DevelopJob
{
    MosaicView mosaic; // masks already applied
    SensorModel sensor;
    DevelopSettings settings;
    Vec3 matchGains{1, 1, 1};
    uint32_t decodeMode = mode::DFRP;
    OutputBuffer out; // width and height are set from the mosaic and the mode
};

// A mosaic that arrives in bands of rows, each filled on its own (the R1 slices of a block): fill(b)
// writes mosaic rows [b * rows, (b + 1) * rows) into the job's mosaic and answers false when it fails.
struct MosaicBands
{
    size_t count = 0;
    int rows = 0;
    std::function<bool(size_t band)> fill;
};

class FrameDeveloper
{
public:
    // Reduction (power of two) of a decode mode; unknown modes decode as DFRP.
    static int reductionOf(uint32_t decodeMode);
    static DemosaicMethod methodOf(uint32_t decodeMode, int detail);
    // Output size of a mode for a frame of width x height.
    static void outputSize(uint32_t decodeMode, int width, int height, int& outWidth, int& outHeight);

    // Checks the output buffer, then develops. `pool` may be null (runs on the caller's thread).
    static DecodeStatus develop(DevelopJob& job, WorkerPool* pool, ColourLutCache& cache);
    // The same development, fused with filling the mosaic: in one pass over the pool, each band of output
    // rows is developed as soon as the mosaic rows it reads are in, by the worker that filled the last of
    // them, while those rows are still in its cache. Corrupt when a fill failed (the output is then
    // incomplete).
    static DecodeStatus developBands(DevelopJob& job, const MosaicBands& source, WorkerPool* pool,
                                     ColourLutCache& cache);
};

} // namespace k7q
