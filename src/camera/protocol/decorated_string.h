#pragma once
// Decorated strings (texts with named entities such as "&deg;") and the library's Base64.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void decorated_string_decode2(const char* src, char* dst, size_t size, int mode);
void decorated_string_decode(const char* src, char* dst, size_t size);
void decorated_string_decode1(const char* src, char* dst, size_t size);
void decorated_string_1_to_2(const char* src, char* dst, size_t size);
void decorated_string_create(char* dst, size_t size, int value, int divider, int precision, const char* prefix,
                             const char* suffix);
// Room decorated_string_1_to_2 needs for a text, its NUL included.
size_t decorated_string_1_to_2_size(const char* src);

int base64_encode(const unsigned char* src, size_t len, char* dst, size_t dst_size);
long base64_decode(const char* src, unsigned char* dst, size_t dst_size);

#ifdef __cplusplus
}
#endif
