#pragma once

#include "imaging/core/ColorSpace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OpenCL {
class CLStore;
} // namespace OpenCL

namespace Effect::pixel_convert {

// The program names a colour-converting kernel is built from, before the kernel's own source: for code 0
// "no_colorspace_conversion"; otherwise "gamma_conversions", "gamut_conversions" and the generated step.
// Empty when the step cannot be generated for the code's colour spaces.
std::vector<std::string> conversion_kernel_name(OpenCL::CLStore& store, std::uint32_t code);

// The name of the generated colour-space step (adding its text to the store when absent); empty, with a
// logged error, for a pair the built-in conversions do not cover.
std::string add_conversion_kernel(OpenCL::CLStore& store, const pixel::ColorSpace& src,
                                  const pixel::ColorSpace& dst);

// The text of the step, or empty when the pair is not covered.
std::string conversion_kernel_source(const pixel::ColorSpace& src, const pixel::ColorSpace& dst);

} // namespace Effect::pixel_convert
