// One frame from mosaic to packed output: demosaic at the mode's reduction, the colour pipeline and the
// packer, in bands of rows spread over the worker pool.
#pragma once

#include "k7q/ColourPipeline.h"
#include "k7q/Demosaic.h"
#include "k7q/PixelPacker.h"
#include "k7q/Status.h"

#include <cstdint>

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
};

} // namespace k7q
