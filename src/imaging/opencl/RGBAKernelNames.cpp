/*
 * Composes the names by which the built-in packed RGB kernels are found, one string piece per
 * option. Each public function picks the channel order, appends the direction and scaling part,
 * and passes the base to withKernel, which puts the colour conversion's pieces in front and the
 * sample type at the end. Conversion steps may be added to the store on the way, so a call can
 * change it.
 */
#include "imaging/opencl/RGBAKernelNames.h"

#include "imaging/core/ColorSpace.h"
#include "imaging/opencl/PixelConvert.h"

#include <Imath/half.h>

#include <cstring>

namespace Effect::pixel_convert {

namespace {

// Other sample types drop the flag silently, so a bgr request for 16-bit samples yields the RGB
// name.
template <typename T> bool bgrFamily(bool bgr)
{
    return bgr && std::strcmp(pixel::type_suffix<T>(), "unsigned_char") == 0;
}

// For unsigned char with bgr set, conversion 0 and plain scaled input, the result is
// no_colorspace_conversion followed by BGRtoRGBA_kernel_unsigned_char.
template <typename T>
std::vector<std::string> withKernel(OpenCL::CLStore& store, std::uint32_t conversion, const std::string& base)
{
    std::vector<std::string> names = conversion_kernel_name(store, conversion);
    names.push_back(base + "_" + pixel::type_suffix<T>());
    return names;
}

} // namespace

template <typename T>
std::vector<std::string> RGBtoRGBA_kernel_name(OpenCL::CLStore& store, bool bgr, std::uint32_t conversion,
                                               bool typed, bool typedOut, bool noScale)
{
    std::string base = bgrFamily<T>(bgr) ? "BGR" : "RGB";
    // typedOut counts only for typed input and noScale only for untyped, so a typed request with
    // noScale set gets the same name as one without.
    if (typed)
        base += typedOut ? "TtoRGBAT_kernel" : "TtoRGBA_kernel";
    else
        base += noScale ? "toRGBA_noScale_kernel" : "toRGBA_kernel";
    return withKernel<T>(store, conversion, base);
}

template <typename T>
std::vector<std::string> RGBfromRGBA_kernel_name(OpenCL::CLStore& store, bool bgr, std::uint32_t conversion,
                                                 bool noScale)
{
    std::string base = bgrFamily<T>(bgr) ? "BGR" : "RGB";
    base += noScale ? "fromRGBA_noScale_kernel" : "fromRGBA_kernel";
    return withKernel<T>(store, conversion, base);
}

template <typename T>
std::vector<std::string> RGBtoInvertedRGBA_kernel_name(OpenCL::CLStore& store, bool bgr,
                                                       std::uint32_t conversion, bool noScale)
{
    std::string base = bgrFamily<T>(bgr) ? "BGR" : "RGB";
    base += noScale ? "toInvertedRGBA_noScale_kernel" : "toInvertedRGBA_kernel";
    return withKernel<T>(store, conversion, base);
}

// The template bodies live in this source file, so a sample type used elsewhere needs its
// instantiation here or the link fails.
#define PELLIX_RGBA_NAMES(T)                                                                                 \
    template std::vector<std::string> RGBtoRGBA_kernel_name<T>(OpenCL::CLStore&, bool, std::uint32_t, bool,  \
                                                               bool, bool);                                  \
    template std::vector<std::string> RGBfromRGBA_kernel_name<T>(OpenCL::CLStore&, bool, std::uint32_t,      \
                                                                 bool);                                      \
    template std::vector<std::string> RGBtoInvertedRGBA_kernel_name<T>(OpenCL::CLStore&, bool,               \
                                                                       std::uint32_t, bool);
PELLIX_RGBA_NAMES(unsigned char)
PELLIX_RGBA_NAMES(unsigned short)
PELLIX_RGBA_NAMES(Imath::half)
#undef PELLIX_RGBA_NAMES

} // namespace Effect::pixel_convert
