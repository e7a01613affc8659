#pragma once

#include <cstddef>

// The overlay's built-in faces, compiled in from resources/fonts.
namespace Blit::BuiltinFonts {

extern const unsigned char andaleMono[];
extern const std::size_t andaleMonoSize;
extern const unsigned char ocrA[];
extern const std::size_t ocrASize;
extern const unsigned char dejaVuSansMono[];
extern const std::size_t dejaVuSansMonoSize;

} // namespace Blit::BuiltinFonts
