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
void decorated_string_create_fps_label(char* dst, size_t size, int form, int value);
void decorated_string_create_int_time_label(char* dst, size_t size, int form, int angle_mode, int int_time, int angle,
                                            int fp_mode, int fp_count, int ae);
void decorated_string_create_zarn_gamma(char* dst, size_t size, int form, int value);
void decorated_string_create_zarn_color(char* dst, size_t size, int form, int value);
void decorated_string_create_main_output_preset(char* dst, size_t size, int form, int value);
void decorated_string_create_display_preset(char* dst, size_t size, int form, int value);
void decorated_string_create_output_transform(char* dst, size_t size, int form, int value);
void decorated_string_create_iso(char* dst, size_t size, int form, int iso, int nd_pull, int nd_value);
void decorated_string_create_ostrel(char* dst, size_t size, int form, int value);
void decorated_string_create_file_format(char* dst, size_t size, int form, int value);
void decorated_string_create_focal_length(char* dst, size_t size, int form, int value);
void decorated_string_create_color_temperature(char* dst, size_t size, int form, int value);
void decorated_string_create_temperature(char* dst, size_t size, int form, int value);
void decorated_string_create_fan_speed(char* dst, size_t size, int form, int value);
void decorated_string_create_gyro_angle(char* dst, size_t size, int form, int value);
void decorated_string_create_aperture(char* dst, size_t size, int form, int value, int ae);
void decorated_string_create_power(char* dst, size_t size, int form, int* level, int display_mode, int value,
                                   int runtime);
void decorated_string_create_power_runtime(char* dst, size_t size, int form, int* level, int value);
void decorated_string_create_power_percent(char* dst, size_t size, int form, int* level, int value);
void decorated_string_create_power_voltage(char* dst, size_t size, int form, int* level, int value);
void decorated_string_create_focus_dist(char* dst, size_t size, int form, int imperial, int near_cm, int far_cm);
void format_imperial_dist(char out[20], int centimetres);
void decorated_string_create_media(char* dst, size_t size, int form, int* level, int record_mode, int display_mode,
                                   int percent, int time);
void decorated_string_abbreviate(char* text);

// Room decorated_string_1_to_2 needs for a text, its NUL included.
size_t decorated_string_1_to_2_size(const char* src);

int base64_encode(const unsigned char* src, size_t len, char* dst, size_t dst_size);
long base64_decode(const char* src, unsigned char* dst, size_t dst_size);

#ifdef __cplusplus
}
#endif
