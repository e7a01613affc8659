#include "imaging/opencl/kernels/KernelTexts.h"

namespace OpenCL::kernels {

namespace {

// One work item per output pixel over a 1D range that may run past the frame.
const char* flipBody = R"CL(
kernel void KERNEL_NAME(global const ELEMENT* in, int width, int height, int channels, global ELEMENT* out)
{
    const size_t i = get_global_id(0);
    const size_t n = (size_t)width * height;
    if (i >= n)
        return;
    const int x = i % width, y = i / width;
    const int sx = FLIP_X ? width - 1 - x : x;
    const int sy = FLIP_Y ? height - 1 - y : y;
    const size_t from = ((size_t)sy * width + sx) * channels;
    const size_t to = i * channels;
    for (int c = 0; c < channels; ++c)
        out[to + c] = in[from + c];
}
)CL";

// Each group counts into local bins, then adds them to the frame's; the range is fixed, so the items
// stride over all pixels. The bins are cleared by the host before the run.
const char* histogram = R"CL(
kernel void histogram_kernel_unsigned_char(global const uchar* in, global uint* bins, int pixels)
{
    local uint counts[768];
    for (int b = get_local_id(0); b < 768; b += get_local_size(0))
        counts[b] = 0;
    barrier(CLK_LOCAL_MEM_FENCE);
    for (size_t p = get_global_id(0); p < (size_t)pixels; p += get_global_size(0)) {
        const size_t i = p * 3;
        atomic_inc(&counts[in[i + 2]]);
        atomic_inc(&counts[256 + in[i + 1]]);
        atomic_inc(&counts[512 + in[i]]);
    }
    barrier(CLK_LOCAL_MEM_FENCE);
    for (int b = get_local_id(0); b < 768; b += get_local_size(0))
        if (counts[b])
            atomic_add(&bins[b], counts[b]);
}
)CL";

} // namespace

std::vector<BuiltinSource> geometryKernels()
{
    std::vector<BuiltinSource> out;
    struct Direction
    {
        const char* name;
        int x, y;
    };
    // Halves are copied as their bits.
    const std::pair<const char*, const char*> elements[] = {
        {"unsigned_char", "uchar"}, {"unsigned_short", "ushort"}, {"half", "ushort"}, {"float", "float"}};
    for (const Direction& d :
         {Direction{"both", 1, 1}, Direction{"horizontal", 1, 0}, Direction{"vertical", 0, 1}})
        for (const auto& [suffix, element] : elements) {
            const std::string name = std::string("flip_") + d.name + "_" + suffix;
            out.push_back({name, std::string("#define KERNEL_NAME ") + name + "\n#define ELEMENT " + element +
                                     "\n#define FLIP_X " + std::to_string(d.x) + "\n#define FLIP_Y " +
                                     std::to_string(d.y) + "\n" + flipBody});
        }
    out.push_back({"histogram_kernel_unsigned_char", histogram});
    return out;
}

} // namespace OpenCL::kernels
