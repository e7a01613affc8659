#pragma once

// OpenCL C texts of the tiled filters: the conversions between packed frames and float RGBA tiles, the
// built-in Gaussian row passes and the column passes that blur and blend. The per-type kernels follow a
// sample-type prelude (SAMPLE, LOAD, STORE, FULL_SCALE); the @-words are filled in by FilterKernels.cpp.
namespace OpenCL::kernels {

// Frame positions outside the frame mirror about the edge pixel without repeating it, as the CPU filters
// do, so that a tile's apron holds the same values as the CPU twin reads.
inline constexpr const char* mirrorIndex = R"CL(
#ifndef PELLIX_MIRROR_INDEX
#define PELLIX_MIRROR_INDEX
static int pellixMirrorIndex(int k, int n)
{
    if (k < 0)
        k = -k;
    if (k >= n)
        k = 2 * (n - 1) - k;
    return clamp(k, 0, n - 1);
}
#endif
)CL";

// Frame pixel (gx - borderX, gy - borderY) into tile pixel (gx - x0, gy - y0), in channel units.
inline constexpr const char* toRGBA = R"CL(
__kernel void @NAME@(__global const SAMPLE* src, __write_only image2d_t dst, int width, int height,
                     int borderX, int borderY@EXTRA_PARAM@)
{
    const int gx = get_global_id(0);
    const int gy = get_global_id(1);
    const int dx = gx - (int)get_global_offset(0);
    const int dy = gy - (int)get_global_offset(1);
    if (dx >= get_image_width(dst) || dy >= get_image_height(dst))
        return;
    const int fx = pellixMirrorIndex(gx - borderX, width);
    const int fy = pellixMirrorIndex(gy - borderY, height);
    const size_t i = ((size_t)fy * (size_t)width + (size_t)fx) * 3;
    float4 p = (float4)(LOAD(src, i + @R@), LOAD(src, i + 1), LOAD(src, i + @B@), 0.0f);
    convertColorspace(&p);
@INVERT@    write_imagef(dst, (int2)(dx, dy), p);
}
)CL";

// Tile pixel (gx - x0, gy - y0) back into frame pixel (gx, gy), rows of `width` pixels.
inline constexpr const char* fromRGBA = R"CL(
__kernel void @NAME@(__read_only image2d_t src, __global SAMPLE* dst, sampler_t sampler, int width,
                     int unused0, int unused1)
{
    const int gx = get_global_id(0);
    const int gy = get_global_id(1);
    const int sx = gx - (int)get_global_offset(0);
    const int sy = gy - (int)get_global_offset(1);
    if (sx >= get_image_width(src) || sy >= get_image_height(src) || gx >= width)
        return;
    const float4 p = read_imagef(src, sampler, (int2)(sx, sy));
    const size_t i = ((size_t)gy * (size_t)width + (size_t)gx) * 3;
    STORE(dst, i + @R@, p.x);
    STORE(dst, i + 1, p.y);
    STORE(dst, i + @B@, p.z);
}
)CL";

// The row pass of a blur: lmask[k] = mask[radius - k]; reads along x, written transposed.
inline constexpr const char* gaussianRow = R"CL(
__kernel void @NAME@(__read_only image2d_t srcImage, __write_only image2d_t dstImage,
                     __global const float* mask, __local float* lmask, sampler_t sampler, int radius)
{
    const int h = @RADIUS@;
    if (get_local_id(0) == 0 && get_local_id(1) == 0)
        for (int i = 0; i <= h; ++i)
            lmask[i] = mask[h - i];
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x - (int)get_global_offset(0) < get_image_height(dstImage) &&
        y - (int)get_global_offset(1) < get_image_width(dstImage)) {
        float4 result = read_imagef(srcImage, sampler, (int2)(x, y)) * lmask[0];
        for (int i = 1; i <= h; ++i)
            result += (read_imagef(srcImage, sampler, (int2)(x - i, y)) +
                       read_imagef(srcImage, sampler, (int2)(x + i, y))) * lmask[i];
        write_imagef(dstImage, (int2)(y - (int)get_global_offset(1), x - (int)get_global_offset(0)), result);
    }
}
)CL";

// The column pass: the row-blurred tile blurred again along its rows (the tile's columns), then blended
// with the tile's own sample s by one of the blends below (P = pixelMaxValue).
inline constexpr const char* blurAndBlendY = R"CL(
__kernel void @NAME@(__read_only image2d_t srcImage, __read_only image2d_t blurImage,
                     __write_only image2d_t dstImage, __global const float* mask, __local float* lmask,
                     sampler_t sampler, int radius, float @ARG7@, float @ARG8@, float pixelMaxValue)
{
    if (get_local_id(0) == 0 && get_local_id(1) == 0)
        for (int i = 0; i <= radius; ++i)
            lmask[i] = mask[radius - i];
    barrier(CLK_LOCAL_MEM_FENCE);
    const int x = get_global_id(0);
    const int y = get_global_id(1);
    if (x - (int)get_global_offset(0) < get_image_height(dstImage) &&
        y - (int)get_global_offset(1) < get_image_width(dstImage)) {
        float4 wsum = read_imagef(blurImage, sampler, (int2)(x, y)) * lmask[0];
        for (int i = 1; i <= radius; ++i)
            wsum += (read_imagef(blurImage, sampler, (int2)(x - i, y)) +
                     read_imagef(blurImage, sampler, (int2)(x + i, y))) * lmask[i];
        float4 s = read_imagef(srcImage, sampler, (int2)(y + (int)get_global_offset(0), x));
        const float P = pixelMaxValue;
        float4 result;
@BLEND@        write_imagef(dstImage, (int2)(y - (int)get_global_offset(1), x - (int)get_global_offset(0)), result);
    }
}
)CL";

// Clarity: soft overlay of the detail layer (s − blur, amount / 2, about 0.5) on the 0..1 scale.
inline constexpr const char* clarityBlend = R"CL(        s = s / P;
        const float4 v = (s - wsum / P) * halfAmount + 0.5f;
        const float4 o = select(2.0f * s * v, 1.0f - 2.0f * (1.0f - s) * (1.0f - v), isgreater(v, 0.5f));
        result = clamp(o * P, pixelMinValue, pixelMaxValue);
)CL";

// High pass: the tile holds inverted samples; mask = mid-way between the sample and the inverted blur.
inline constexpr const char* highPassBlend = R"CL(        s = P - s;
        const float4 m = 0.5f * s + 0.5f * wsum;
        result = select(clamp(P - 2.0f * (P - m) * (P - s) / P, 0.0f, P),
                        clamp(2.0f * s * m / P, 0.0f, P), isless(s, threshold));
)CL";

// Sharpen filter: overlay of the detail layer (s − blur + halfMax).
inline constexpr const char* filterSharpenBlend = R"CL(        const float4 m = s - wsum + halfMax;
        result = select(clamp(P - 2.0f * (P - m) * (P - s) / P, 0.0f, P),
                        clamp(2.0f * s * m / P, 0.0f, P), isless(s, threshold));
)CL";

} // namespace OpenCL::kernels
