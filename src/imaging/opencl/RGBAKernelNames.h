#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

// Names of the built-in kernels that move a packed three-sample frame into a float RGBA image and back,
// after the program pieces of the colour conversion they are built with; the last name is the kernel's.
// T is unsigned char, unsigned short or Imath::half; only the 8-bit forms have a BGR variant.
namespace Effect::pixel_convert {

template <typename T>
std::vector<std::string> RGBtoRGBA_kernel_name(OpenCL::CLStore& store, bool bgr, std::uint32_t conversion,
                                               bool typed, bool typedOut, bool noScale);

template <typename T>
std::vector<std::string> RGBfromRGBA_kernel_name(OpenCL::CLStore& store, bool bgr, std::uint32_t conversion,
                                                 bool noScale);

// The input conversion that writes the channel maximum minus each sample.
template <typename T>
std::vector<std::string> RGBtoInvertedRGBA_kernel_name(OpenCL::CLStore& store, bool bgr,
                                                       std::uint32_t conversion, bool noScale);

} // namespace Effect::pixel_convert
