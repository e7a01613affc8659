#include "imaging/opencl/kernels/KernelTexts.h"

#include <tuple>

namespace OpenCL::kernels {

namespace {

// The main kernel of a colour-space conversion: it follows the conversion sources in one program and calls
// their convertColorspace on the normalised pixel, whose w carries the code maximum. The conversion steps
// truncate to codes as the CPU twin's tables do; the store reads that code back.
const char* cscBody = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* in, global ELEMENT* out, int width, int height, int inSamples,
                        int outSamples, float maxValue)
{
    const int x = get_global_id(0), y = get_global_id(1);
    if (x >= width || y >= height)
        return;
    const size_t i = (size_t)y * width + x;
    global const ELEMENT* s = in + i * inSamples;
    float4 p = (float4)(s[FIRST] / maxValue, s[1] / maxValue, s[THIRD] / maxValue, maxValue);
    CONVERT(&p);
    global ELEMENT* d = out + i * outSamples;
    d[FIRST] = (ELEMENT)rint(clamp(p.x * maxValue, 0.0f, maxValue));
    d[1] = (ELEMENT)rint(clamp(p.y * maxValue, 0.0f, maxValue));
    d[THIRD] = (ELEMENT)rint(clamp(p.z * maxValue, 0.0f, maxValue));
}
)CL";

} // namespace

std::vector<BuiltinSource> colourKernels()
{
    std::vector<BuiltinSource> out;
    const std::pair<const char*, const char*> elements[] = {{"unsigned_char", "uchar"},
                                                            {"unsigned_short", "ushort"}};
    // The RGB form takes the samples in memory order; the BGR form swaps the first and the third. A YCbCr
    // destination's step is named convertYCBCR.
    for (const auto& [order, first, third] : {std::tuple{"RGB", 0, 2}, std::tuple{"BGR", 2, 0}})
        for (const auto& [target, convert] :
             {std::pair{"", "convertColorspace"}, std::pair{"ToYCBCR", "convertYCBCR"}})
            for (const auto& [suffix, element] : elements) {
                const std::string name = std::string("cscBuffer") + order + target + "_kernel_" + suffix;
                out.push_back({name, "#define KERNEL_NAME " + name + "\n#define ELEMENT " + element +
                                         "\n#define FIRST " + std::to_string(first) + "\n#define THIRD " +
                                         std::to_string(third) + "\n#define CONVERT " + convert + "\n" +
                                         cscBody});
            }
    return out;
}

} // namespace OpenCL::kernels
