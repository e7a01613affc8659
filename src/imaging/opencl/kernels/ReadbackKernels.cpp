#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

namespace {

// The conversions of the component base's read-back, byte for byte those of the CPU output converters:
// 16 to 8 bits in the same float steps, 10 bits as the top bits, packed words big-endian.
const char* rgb16Helpers = R"CL(
#pragma OPENCL FP_CONTRACT OFF
inline uchar c8(ushort v) { return (uchar)(int)((float)v / 65535.0f * 255.0f); }
inline uint c10(ushort v) { return v >> 6; }
inline void store_be16(global uchar* p, ushort v) { p[0] = v >> 8; p[1] = v; }
inline void store_be32(global uchar* p, uint v) { p[0] = v >> 24; p[1] = v >> 16; p[2] = v >> 8; p[3] = v; }
#define RGB16_PIXEL                                                                                           \
    const int x = get_global_id(0), y = get_global_id(1);                                                     \
    if (x >= width || y >= height)                                                                            \
        return;                                                                                               \
    const size_t p = (size_t)y * width + x;                                                                   \
    const ushort r = in[3 * p], g = in[3 * p + 1], b = in[3 * p + 2];
)CL";

struct Readback
{
    const char* name;
    const char* body;
};

const Readback rgb16Readbacks[] = {
    {"RGB16_To_BGR8", "{ RGB16_PIXEL out[3 * p] = c8(b); out[3 * p + 1] = c8(g); out[3 * p + 2] = c8(r); }"},
    {"RGB16_To_RGB8", "{ RGB16_PIXEL out[3 * p] = c8(r); out[3 * p + 1] = c8(g); out[3 * p + 2] = c8(b); }"},
    {"RGB16_To_BGRA8", "{ RGB16_PIXEL out[4 * p] = c8(b); out[4 * p + 1] = c8(g); out[4 * p + 2] = c8(r); "
                       "out[4 * p + 3] = 255; }"},
    {"RGB16_To_RGB16",
     "{ RGB16_PIXEL global ushort* o = (global ushort*)out; o[3 * p] = r; o[3 * p + 1] = g; "
     "o[3 * p + 2] = b; }"},
    {"RGB16_To_RGBA16",
     "{ RGB16_PIXEL global ushort* o = (global ushort*)out; o[4 * p] = 65535; o[4 * p + 1] = r; "
     "o[4 * p + 2] = g; o[4 * p + 3] = b; }"},
    {"RGB16_To_RGBA16_Swapped",
     "{ RGB16_PIXEL store_be16(out + 8 * p, 65535); store_be16(out + 8 * p + 2, r); "
     "store_be16(out + 8 * p + 4, g); store_be16(out + 8 * p + 6, b); }"},
    {"RGB16_To_DPXB10",
     "{ RGB16_PIXEL store_be32(out + 4 * p, (c10(r) << 22) | (c10(g) << 12) | (c10(b) << 2)); }"},
    {"RGB16_To_R210", "{ RGB16_PIXEL store_be32(out + 4 * p, (c10(r) << 20) | (c10(g) << 10) | c10(b)); }"},
};

const char* bgr8ToBgra8 = R"CL(
kernel void BGR8_To_BGRA8(global const uchar* in, global uchar* out, int width, int height)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t p = (size_t)y * width + x;
    out[4 * p] = in[3 * p];
    out[4 * p + 1] = in[3 * p + 1];
    out[4 * p + 2] = in[3 * p + 2];
    out[4 * p + 3] = 255;
}
)CL";

} // namespace

std::vector<BuiltinSource> readbackKernels()
{
    std::vector<BuiltinSource> out;
    for (const Readback& r : rgb16Readbacks)
        out.push_back({r.name, std::string(rgb16Helpers) + "kernel void " + r.name +
                                   "(global const ushort* in, global uchar* out, int width, int height)\n" +
                                   r.body + "\n"});
    out.push_back({"BGR8_To_BGRA8", bgr8ToBgra8});
    return out;
}

} // namespace OpenCL::kernels
