#pragma once

// OpenCL C texts of the kernels that lay something over a frame in place: the film grain and the
// burn-in and watermark blits. The grain kernel follows a sample-type prelude (SAMPLE, LOAD, STORE).
namespace OpenCL::kernels {

// Grain faded out in the shadows and the highlights by two logistic roll-offs; brightening grain adds,
// darkening grain scales, so that black stays black. The order of operations is the CPU twin's.
inline constexpr const char* filmGrainOverlay = R"CL(
__kernel void @NAME@(__global const SAMPLE* src, __global const float* grain, __global SAMPLE* dst,
                     int width, int height, int samplesPerPixel, float shadowKnee, float highlightKnee,
                     float shadowSlope, float highlightSlope, float pixelMaxValue)
{
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t pixel = (size_t)y * (size_t)width + (size_t)x;
    const float P = pixelMaxValue;
    for (int c = 0; c < 3; ++c) {
        const size_t at = pixel * (size_t)samplesPerPixel + (size_t)c;
        const float v = LOAD(src, at);
        const float s = v / P;
        const float high = 1.0f - 1.0f / (1.0f + exp((highlightKnee - s) * highlightSlope));
        const float d = (grain[pixel * 3 + (size_t)c] - 0.5f) * (P / (1.0f + exp((shadowKnee - s) * shadowSlope))) * high;
        const float o = d > 0.0f ? v + d : v * (1.0f + d / (P / 2.0f));
        STORE(dst, at, @LIMIT@);
    }
}
)CL";

// The overlay image holds alpha, R, G, B (16-bit normalised) at overlay pixel (i, j); the frame pixel
// (x + i, y + j) is blended in place where it lies inside the frame.
inline constexpr const char* blitHead = R"CL(
#pragma OPENCL FP_CONTRACT OFF
__constant sampler_t overlaySampler = CLK_NORMALIZED_COORDS_FALSE | CLK_ADDRESS_CLAMP_TO_EDGE | CLK_FILTER_NEAREST;

__kernel void @NAME@(__global const @SAMPLE@* src, __global @SAMPLE@* dst, __read_only image2d_t overlay,
                     int x, int y, int width, int height)
{
    const int i = get_global_id(0);
    const int j = get_global_id(1);
    const int fx = x + i;
    const int fy = y + j;
    if (i >= get_image_width(overlay) || j >= get_image_height(overlay) || fx < 0 || fy < 0 || fx >= width ||
        fy >= height)
        return;
    const float4 o = rint(read_imagef(overlay, overlaySampler, (int2)(i, j)) * 65535.0f);
    const float c[3] = {o.y, o.z, o.w};
    const size_t p = ((size_t)fy * (size_t)width + (size_t)fx) * 3;
)CL";

// 16-bit frames: the overlay's samples as they are, truncated.
inline constexpr const char* blitRGB16Body = R"CL(    const float a = o.x / 65535.0f;
    for (int k = 0; k < 3; ++k)
        dst[p + k] = convert_ushort_sat(c[k] * a + convert_float(src[p + k]) * (1.0f - a));
}
)CL";

// Half frames: alpha and colours over the largest half value, as the CPU overlay does.
inline constexpr const char* blitHalfBody = R"CL(    const float a = o.x / 65504.0f;
    for (int k = 0; k < 3; ++k)
        vstore_half_rte((c[k] * a) / 65504.0f + vload_half(p + k, src) * (1.0f - a), p + k, dst);
}
)CL";

// 8-bit BGR frames: the overlay's samples scaled to 8 bits.
inline constexpr const char* blitBGR8Body = R"CL(    const float a = o.x / 65535.0f;
    for (int k = 0; k < 3; ++k)
        dst[p + 2 - k] = convert_uchar_sat((c[k] / 257.0f) * a + convert_float(src[p + 2 - k]) * (1.0f - a));
}
)CL";

} // namespace OpenCL::kernels
