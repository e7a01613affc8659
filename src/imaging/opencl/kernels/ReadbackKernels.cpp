/*
 * Generates the OpenCL C programs that turn frames into packed output layouts, one list entry per
 * conversion name. The conversions from 16-bit RGB and RGBA are assembled as text from shared
 * helpers, a line that loads r, g and b, and a line that writes them. The byte reorders and the
 * Y'CbCr conversions are complete texts that hold several kernels each. In every entry the name is
 * also the name of a kernel function in its text. Each kernel returns early for work items outside
 * its range, so a global size rounded up past the frame does no harm.
 */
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
#define PIXEL_INDEX                                                                                           \
    const int x = get_global_id(0), y = get_global_id(1);                                                     \
    if (x >= width || y >= height)                                                                            \
        return;                                                                                               \
    const size_t p = (size_t)y * width + x;
)CL";

// How a 16-bit source pixel is read: RGB, or RGBA with its first three words (for the 8-bit outputs)
// or its last three (alpha first, for the others), as the CPU converters read them.
const char* readRgb16 = "PIXEL_INDEX const ushort r = in[3 * p], g = in[3 * p + 1], b = in[3 * p + 2];";
// Words 0, 1 and 2 of each four-word pixel become r, g and b, and word 3 is not read: pixel p = 2
// takes in[8], in[9] and in[10]. Like the other read texts it opens with PIXEL_INDEX, which
// declares p and returns for items outside the frame, so it has to stand before any write.
const char* readRgbaLeading = "PIXEL_INDEX const ushort r = in[4 * p], g = in[4 * p + 1], b = in[4 * p + 2];";
// Word 0 is skipped as alpha: pixel p = 2 takes in[9], in[10] and in[11]. The source alpha is
// dropped here, and outputs with an alpha channel write a constant full value instead.
const char* readRgbaTrailing =
    "PIXEL_INDEX const ushort r = in[4 * p + 1], g = in[4 * p + 2], b = in[4 * p + 3];";

// One output layout, pasted as text into the generated kernels. Its statements rely on names
// declared elsewhere in the same kernel: p, r, g and b from the read text and out from the
// signature.
struct Write
{
    // Completes the kernel name after "_To_", so changing it renames both the list entry and the
    // kernel function. It is also compared with "RGBA16" to leave out one pair.
    const char* suffix;
    // Selects which three words of an RGBA source are read; it has no effect on RGB16 sources. The
    // narrowing itself is done by c8 in the body.
    bool eightBit;
    // OpenCL C statements for one pixel. out is a byte pointer, so offsets are in bytes unless the
    // body casts it to ushort, in which case the words keep the device's byte order.
    const char* body;
};

// Rows are tightly packed, as every offset comes from p alone. c8 truncates, so 32768 scales to
// about 127.5 and is stored as 127, while 65535 gives 255. c10 turns 65535 into 1023, so white
// packs to 0xFFFFFFFC as DPXB10, with the two low bits clear, and to 0x3FFFFFFF as R210, with the
// two high bits clear. The store_be helpers write single bytes, which makes the result independent
// of the device's endianness.
const Write writes[] = {
    {"BGR8", true, "out[3 * p] = c8(b); out[3 * p + 1] = c8(g); out[3 * p + 2] = c8(r);"},
    {"RGB8", true, "out[3 * p] = c8(r); out[3 * p + 1] = c8(g); out[3 * p + 2] = c8(b);"},
    {"BGRA8", true,
     "out[4 * p] = c8(b); out[4 * p + 1] = c8(g); out[4 * p + 2] = c8(r); out[4 * p + 3] = 255;"},
    {"RGB16", false,
     "global ushort* o = (global ushort*)out; o[3 * p] = r; o[3 * p + 1] = g; o[3 * p + 2] = b;"},
    {"RGBA16", false,
     "global ushort* o = (global ushort*)out; o[4 * p] = 65535; o[4 * p + 1] = r; "
     "o[4 * p + 2] = g; o[4 * p + 3] = b;"},
    {"RGBA16_Swapped", false,
     "store_be16(out + 8 * p, 65535); store_be16(out + 8 * p + 2, r); "
     "store_be16(out + 8 * p + 4, g); store_be16(out + 8 * p + 6, b);"},
    {"DPXB10", false, "store_be32(out + 4 * p, (c10(r) << 22) | (c10(g) << 12) | (c10(b) << 2));"},
    {"R210", false, "store_be32(out + 4 * p, (c10(r) << 20) | (c10(g) << 10) | c10(b));"},
};

// The 8-bit and packed sources: byte reorders and the DPX to r210 shift.
const char* byteReadbacks = R"CL(
#define PIXEL_INDEX                                                                                           \
    const int x = get_global_id(0), y = get_global_id(1);                                                     \
    if (x >= width || y >= height)                                                                            \
        return;                                                                                               \
    const size_t p = (size_t)y * width + x;
kernel void BGR8_To_BGRA8(global const uchar* in, global uchar* out, int width, int height)
{
    PIXEL_INDEX
    out[4 * p] = in[3 * p]; out[4 * p + 1] = in[3 * p + 1]; out[4 * p + 2] = in[3 * p + 2]; out[4 * p + 3] = 255;
}
kernel void BGRA8_To_BGR8(global const uchar* in, global uchar* out, int width, int height)
{
    PIXEL_INDEX
    out[3 * p] = in[4 * p]; out[3 * p + 1] = in[4 * p + 1]; out[3 * p + 2] = in[4 * p + 2];
}
kernel void BGRA8_To_RGB8(global const uchar* in, global uchar* out, int width, int height)
{
    PIXEL_INDEX
    out[3 * p] = in[4 * p + 2]; out[3 * p + 1] = in[4 * p + 1]; out[3 * p + 2] = in[4 * p];
}
kernel void DPXB10_To_R210(global const uchar* in, global uchar* out, int width, int height)
{
    PIXEL_INDEX
    const uint w = ((uint)in[4 * p] << 24 | (uint)in[4 * p + 1] << 16 | (uint)in[4 * p + 2] << 8 | in[4 * p + 3]) >> 2;
    out[4 * p] = w >> 24; out[4 * p + 1] = w >> 16; out[4 * p + 2] = w >> 8; out[4 * p + 3] = w;
}
)CL";

// BT.709 video range into 16-bit Y'CbCr 4:4:4, rounding as the CPU converter: the sum plus its offset is
// rounded half up and clamped, in single precision with the integer split exact.
const char* yuvKernels = R"CL(
#pragma OPENCL FP_CONTRACT OFF
inline ushort to_sample(float f, int offset)
{
    int i = (int)f;
    if ((float)i > f)
        i -= 1;
    const float frac = f - (float)i;
    const int k = i + offset;
    const int rounded = k + (frac >= 0.5f ? 1 : 0);
    const int clamped = k >= 65535 ? 65535 : rounded;
    const bool positive = k > 0 || (k == 0 && frac > 0.0f);
    return positive ? (ushort)clamped : 0;
}
kernel void RGB16_To_YUV444(global const ushort* in, global ushort* out, int width, int height)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t p = (size_t)y * width + x;
    const float r = in[3 * p], g = in[3 * p + 1], b = in[3 * p + 2];
    const float yy = (0.61423135f * g + 0.18258432f * r) + 0.062007844f * b;
    const float cb = (-0.33857256f * g + -0.100643136f * r) + 0.4392157f * b;
    const float cr = (-0.3989412f * g + 0.4392157f * r) + -0.04027451f * b;
    out[3 * p] = to_sample(yy, 4096);
    out[3 * p + 1] = to_sample(cb, 32768);
    out[3 * p + 2] = to_sample(cr, 32768);
}
kernel void YUV444_16Bit_Interleaved_To_UYUV422_8Bit_Interleaved(global const ushort* ycc, global uchar* out,
                                                                 int pixels)
{
    const int k = get_global_id(0);
    if (k == 0 && (pixels & 1))
        out[4 * (pixels / 2)] = out[4 * (pixels / 2) + 1] = 0;
    if (k >= pixels / 2)
        return;
    global const ushort* p = ycc + 6 * k;
    out[4 * k] = p[1] >> 8;
    out[4 * k + 1] = p[0] >> 8;
    out[4 * k + 2] = p[2] >> 8;
    out[4 * k + 3] = p[3] >> 8;
}
inline void store_le32(global uchar* p, uint v) { p[0] = v; p[1] = v >> 8; p[2] = v >> 16; p[3] = v >> 24; }
kernel void YUV444_16Bit_Interleaved_To_v210422_10Bit_Interleaved(global const ushort* ycc, global uchar* out,
                                                                  int width, int height, int rowBytes)
{
    const int block = get_global_id(0), y = get_global_id(1);
    if (block >= rowBytes / 16 || y >= height)
        return;
    global const ushort* row = ycc + 3 * (size_t)width * y;
    global uchar* o = out + (size_t)rowBytes * y + 16 * block;
    const int x0 = 6 * block;
#define F(x, c) ((x) < width ? (uint)(row[3 * (x) + (c)] >> 6) : 0u)
    store_le32(o, F(x0, 1) | F(x0, 0) << 10 | F(x0, 2) << 20);
    store_le32(o + 4, F(x0 + 1, 0) | F(x0 + 2, 1) << 10 | F(x0 + 2, 0) << 20);
    store_le32(o + 8, F(x0 + 2, 2) | F(x0 + 3, 0) << 10 | F(x0 + 4, 1) << 20);
    store_le32(o + 12, F(x0 + 4, 0) | F(x0 + 4, 2) << 10 | F(x0 + 5, 0) << 20);
#undef F
}
// One 2 x 2 block per work item; the items of the last block column and row also take an odd last column
// or row of luma, and the first item clears the bytes past the planes.
kernel void YUV444_16Bit_Interleaved_To_y420_8Bit_Planar(global const ushort* ycc, global uchar* out, int width,
                                                         int height, int pixels)
{
    const int i = get_global_id(0), j = get_global_id(1);
    const int cw = width / 2, ch = height / 2;
    if (i >= cw || j >= ch)
        return;
    const int x1 = i == cw - 1 ? width : 2 * i + 2;
    const int y1 = j == ch - 1 ? height : 2 * j + 2;
    for (int y = 2 * j; y < y1; ++y)
        for (int x = 2 * i; x < x1; ++x)
            out[(size_t)y * width + x] = ycc[3 * ((size_t)y * width + x)] >> 8;
    global const ushort* a = ycc + 3 * ((size_t)(2 * j) * width + 2 * i);
    global const ushort* c = a + 3 * (size_t)width;
    const uint cb = (uint)a[1] + a[4] + c[1] + c[4];
    const uint cr = (uint)a[2] + a[5] + c[2] + c[5];
    global uchar* u = out + pixels;
    u[j * cw + i] = cb >> 10;
    u[cw * ch + j * cw + i] = cr >> 10;
    if (i == 0 && j == 0) {
        const size_t used = (size_t)pixels + 2 * (size_t)cw * ch;
        const size_t total = (size_t)(3 * width / 2) * height;
        for (size_t b = used; b < total; ++b)
            out[b] = 0;
    }
}
)CL";

} // namespace

// Builds the list afresh on each call: eight conversions from RGB16, seven from RGBA16, four byte
// reorders and four Y'CbCr kernels, 23 entries in all.
std::vector<BuiltinSource> readbackKernels()
{
    std::vector<BuiltinSource> out;
    // The second string is the number of words per pixel. It serves just to tell the two sources
    // apart; the stride itself is written into the read texts.
    const std::pair<const char*, const char*> sources[] = {{"RGB16", "3"}, {"RGBA16", "4"}};
    for (const auto& [source, samples] : sources)
        for (const Write& w : writes) {
            const bool rgba = samples[0] == '4';
            const char* read = !rgba ? readRgb16 : w.eightBit ? readRgbaLeading : readRgbaTrailing;
            // A generated kernel for this pair would replace the source's alpha with 65535. The
            // RGBA16 row of the table still serves RGB16 sources, where it adds that alpha.
            if (rgba && std::string(w.suffix) == "RGBA16")
                continue; // read back as it is
            // The same string goes into the entry and into the kernel's signature, which keeps the
            // two equal, as in "RGBA16_To_BGR8".
            const std::string name = std::string(source) + "_To_" + w.suffix;
            // The helpers come first because the read text expands PIXEL_INDEX and the body calls
            // c8, c10 or the store functions.
            out.push_back(
                {name, std::string(rgb16Helpers) + "kernel void " + name +
                           "(global const ushort* in, global uchar* out, int width, int height)\n{ " + read +
                           " " + w.body + " }\n"});
        }
    // Each name gets the whole shared text, so a program built from one entry contains all four
    // kernels. The names must match the functions in the text exactly, since nothing here derives
    // one from the other.
    for (const char* name : {"BGR8_To_BGRA8", "BGRA8_To_BGR8", "BGRA8_To_RGB8", "DPXB10_To_R210"})
        out.push_back({name, byteReadbacks});
    // These kernels differ in their work ranges: RGB16_To_YUV444 runs per pixel, UYUV per pair of
    // pixels in one dimension, v210 per 16-byte block of six pixels, and y420 per 2 x 2 block.
    // Black becomes 4096, 32768, 32768, which the 8-bit outputs shift to 16, 128, 128. UYUV takes
    // chroma from the first pixel of a pair, whereas y420 averages four: 4 * 32768 >> 10 is 128.
    // With 5 pixels, UYUV writes two pairs and its first item clears bytes 8 and 9. In v210,
    // samples past the width are packed as zero.
    for (const char* name : {"RGB16_To_YUV444", "YUV444_16Bit_Interleaved_To_UYUV422_8Bit_Interleaved",
                             "YUV444_16Bit_Interleaved_To_v210422_10Bit_Interleaved",
                             "YUV444_16Bit_Interleaved_To_y420_8Bit_Planar"})
        out.push_back({name, yuvKernels});
    return out;
}

} // namespace OpenCL::kernels
