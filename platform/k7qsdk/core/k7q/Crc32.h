// The CRC-32 of gzip and zlib, carried on by folding 64 bytes at a time with carry-less multiplies where
// the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace k7q {

// The CRC of the bytes before `data` continued over `length` more; 0 starts a new one. The same values
// as zlib's crc32().
uint32_t crc32Update(uint32_t crc, const uint8_t* data, size_t length);

} // namespace k7q
