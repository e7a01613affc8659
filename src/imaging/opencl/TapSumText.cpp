/*
 * Writes the OpenCL C text of separable filter passes to a stream, piece by piece. addBlendPass
 * joins the pieces in a fixed order: head, local weight copy, range test, weighted sum, body,
 * transposed write. The range test opens a brace that the transposed write closes, so those two go
 * together. The sign of the unroll count decides throughout whether weights are literals in the
 * text or come from a mask buffer.
 */
#include "imaging/opencl/TapSumText.h"

#include "imaging/opencl/CLStore.h"

#include <algorithm>
#include <sstream>

namespace ZarnImageProcessing {

std::string TapSumText::floatText(float value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// A weight of 1 prints as "1", and "1f" is no valid literal. "0.25" and "1e-05" pass as they are,
// and the "n" in the search set keeps ".0" off "inf" and "nan".
std::string TapSumText::weightText(float value)
{
    std::string text = floatText(value);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

// With halfWidth 7 and unroll 3 the loop covers distances 1 to 6 and this gives 7; with halfWidth
// 6 it also gives 7, past the last tap, so no remainder is written.
int TapSumText::firstRemainderTap(int halfWidth, int unroll)
{
    if (unroll <= 0)
        return halfWidth + 1;
    return unroll * (halfWidth / unroll) + 1;
}

void TapSumText::appendHead(std::ostream& out, const std::string& name, const char* imageParams, int unroll,
                            const char* tail)
{
    out << " __kernel void " << name << " ( \n" << imageParams;
    if (unroll >= 0)
        out << "    __global const float  *mask, \n    __local float *lmask, \n";
    out << "    sampler_t sampler, \n    __private const int radius" << tail << ") \n{ \n \n";
}

void TapSumText::appendLocalMaskCopy(std::ostream& out, int halfWidth, bool firstItemOnly)
{
    if (firstItemOnly)
        out << "    if( get_local_id(0) == 0 && get_local_id(1) == 0 )\n{ \n";
    for (int i = 0; i <= halfWidth; ++i)
        out << "   lmask[" << i << "] = mask[" << halfWidth - i << "]; \n";
    if (firstItemOnly)
        out << "   } \n";
    // The barrier stands outside the single-item branch because all items of a group must reach it
    // before lmask is read.
    out << "   barrier(CLK_LOCAL_MEM_FENCE); \n";
}

// The destination is transposed, so x is tested against its height and y against its width.
void TapSumText::appendRangeTest(std::ostream& out, bool castOffsets)
{
    const char* off0 = castOffsets ? "(int)get_global_offset(0)" : "get_global_offset(0)";
    const char* off1 = castOffsets ? "(int)get_global_offset(1)" : "get_global_offset(1)";
    out << "   int x = get_global_id(0); \n   int y = get_global_id(1); \n   if ( (x-" << off0
        << " < get_image_height(dstImage)) && \n        (y-" << off1
        << " < get_image_width(dstImage)) ) \n   { \n";
}

void TapSumText::appendSum(std::ostream& out, const Sum& s)
{
    const std::string read = std::string("read_imagef(") + s.image + ", sampler, (int2) ";
    const int h = s.halfWidth;
    if (s.unroll < 0) {
        out << "       float4 " << s.variable << " = " << read << "(x, y)) * " << weightText(s.weights[h])
            << "f; \n";
        for (int i = 1; i <= h; ++i)
            out << "       " << s.variable << " += (" << read << "(x-" << i << ", y)) + \n"
                << s.fullUnrollIndent << read << "(x+" << i << ", y))) * " << weightText(s.weights[h - i])
                << "f; \n";
        return;
    }
    const int u = s.unroll;
    out << "       float4 " << s.variable << " = " << read << "(x, y)) * lmask[0]; \n";
    if (h >= u) {
        // The last step may start no later than h - u + 1, so that its furthest tap, i + u - 1,
        // stays within h: for h = 7 and u = 3, i takes 1 and 4.
        out << "       for (int i=1; i <= " << h - u + 1 << "; i += " << u << ") \n       { \n"
            << "           " << s.variable << " += (" << read << "(x-i, y)) + \n"
            << "                " << read << "(x+i, y))) * lmask[i]; \n";
        for (int j = 1; j < u; ++j)
            out << "           " << s.variable << " += (" << read << "(x-i-" << j << ", y)) + \n"
                << "               " << read << "(x+i+" << j << ", y))) * lmask[i+" << j << "]; \n";
        out << "       } \n";
    }
    for (int e = firstRemainderTap(h, u); e <= h; ++e)
        out << "       " << s.variable << " += (" << read << "(x-" << e << ", y)) + \n"
            << "                " << read << "(x+" << e << ", y))) * lmask[" << e << "];\n";
}

void TapSumText::appendTransposedWrite(std::ostream& out, const char* variable)
{
    out << "       write_imagef(dstImage, (int2)(y-get_global_offset(1), x-get_global_offset(0)), "
        << variable << "); \n   } \n} \n";
}

std::string TapSumText::addBlendPass(OpenCL::CLStore& store, const std::string& name, const BlendPass& pass)
{
    // A text already stored is kept even if this pass differs, so the name must carry whatever
    // changes the text.
    if (!store.get(name).empty())
        return name;
    const int h = pass.taps / 2;
    std::ostringstream text;
    appendHead(text, name,
               "    __read_only image2d_t srcImage, \n    __read_only image2d_t blurImage, \n"
               "    __write_only image2d_t dstImage, \n",
               pass.unroll, pass.tail);
    if (pass.unroll >= 0)
        appendLocalMaskCopy(text, h, pass.firstItemCopiesMask);
    appendRangeTest(text, pass.castOffsets);
    Sum sum;
    sum.variable = "wsum";
    sum.image = "blurImage";
    sum.unroll = pass.unroll;
    sum.halfWidth = h;
    sum.weights = pass.weights;
    appendSum(text, sum);
    text << pass.body;
    appendTransposedWrite(text, "result");
    store.add(name, text.str(), true);
    return name;
}

// Fully unrolled text contains the weights, hence sigma in its name; with a mask buffer one text
// serves different sigmas. Base "Blend", 9 taps and sigma 2.5 give "Blend9_s2x5_fullUnroll", since
// a kernel identifier cannot hold a '.'.
std::string TapSumText::passName(const char* base, int unroll, int taps, std::optional<float> sigma)
{
    std::ostringstream text;
    text << base << taps;
    if (unroll < 0) {
        if (sigma)
            text << "_s" << floatText(*sigma);
        text << "_fullUnroll";
    } else {
        text << "_unroll" << unroll;
    }
    std::string name = text.str();
    std::replace(name.begin(), name.end(), '.', 'x');
    return name;
}

} // namespace ZarnImageProcessing
