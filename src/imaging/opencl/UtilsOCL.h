#pragma once

#include <CL/cl.h>

namespace Effect {

class Context;

// The OpenCL operations on image tiles of the tiled filters; they run on the OpenCL context and stream of
// the effect context (Effect::Utils holds the host-side helpers).
class UtilsOCL
{
public:
    static const char* const diffDstAndSrc_tile_kernel_name;
    static const char* const addSrcAndDst_tile_kernel_name;
    static const char* const diffDstAndSrc_tile_kernel_source;
    static const char* const addSrcAndDst_tile_kernel_source;

    // dst = clamp(srcA - srcB, min, max) per channel; 0 on success, 1 on failure.
    static int diffDstAndSrcOCL_Tile(const Context& ctx, cl_mem srcA, cl_mem srcB, cl_mem dst, int width,
                                     int height, float pixelMinValue, float pixelMaxValue);
    // dst = clamp(srcA + srcB, min, max) per channel.
    static int addSrcAndDstOCL_Tile(const Context& ctx, cl_mem srcA, cl_mem srcB, cl_mem dst, int width,
                                    int height, float pixelMinValue, float pixelMaxValue);
    // Copies the width x height region at the origin and waits for the queue.
    static int copySrcToDstOCL_Tile(const Context& ctx, cl_mem src, cl_mem dst, int width, int height);
};

} // namespace Effect
