#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// 0 when the pointer is not a buffer.
uint64_t bufferViewLength(const void* buffer);
// Fills the buffer's contents; 0 when it has none (private storage) or is not a buffer.
int bufferViewFill(const void* buffer, unsigned char value);

#ifdef __cplusplus
}
#endif
