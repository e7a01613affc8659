#pragma once

#include <cstdint>

// The records of the WAV chunks the reader understands. All integers are little-endian in the file.
namespace bwf {

enum FormatTag : uint16_t
{
    FormatPcm = 0x0001,
    FormatFloat = 0x0003,
    FormatMpeg = 0x0050,
    FormatExtensible = 0xFFFE,
};

// The 16-byte fixed part of "fmt ".
struct format_chunk
{
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
    uint32_t byte_rate = 0;
    uint16_t block_align = 0;
    uint16_t bits_per_sample = 0;
};

// What follows the fixed part of "fmt " with tag 0xFFFE (after its 2-byte size): the valid bits of each
// sample, the speaker positions, and the sub-format GUID, which says what the samples really are.
struct format_extension
{
    static constexpr uint16_t Size = 22;

    uint16_t valid_bits_per_sample = 0;
    uint32_t channel_mask = 0;
    uint8_t sub_format[16] = {};

    // The format tag the sub-format stands for: the GUIDs of the standard family carry it in their first
    // two bytes. 0 for a GUID outside that family.
    uint16_t subFormatTag() const
    {
        static constexpr uint8_t family[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        for (int i = 0; i < 14; ++i)
            if (sub_format[i + 2] != family[i])
                return 0;
        return static_cast<uint16_t>(sub_format[0] | (sub_format[1] << 8));
    }
};

// "fmt " with format tag 0x50: the fixed part followed by the MPEG-1 fields (40 bytes in all).
struct mpeg_format_chunk
{
    format_chunk format;
    uint16_t cb_size = 0;
    uint16_t head_layer = 0;
    uint32_t head_bit_rate = 0;
    uint16_t head_mode = 0;
    uint16_t head_mode_ext = 0;
    uint16_t head_emphasis = 0;
    uint16_t head_flags = 0;
    uint32_t pts_low = 0;
    uint32_t pts_high = 0;
};

// The 602-byte fixed part of "bext" (version 1 layout); the coding history after it is not kept.
struct broadcast_chunk
{
    static constexpr uint32_t FixedSize = 602;

    char description[256] = {};
    char originator[32] = {};
    char originator_reference[32] = {};
    char origination_date[10] = {};
    char origination_time[8] = {};
    uint32_t time_reference_low = 0;
    uint32_t time_reference_high = 0;
    uint16_t version = 0;
    uint8_t umid[64] = {};
    uint8_t reserved[190] = {};
};

// The 12 bytes of "mext" that are read.
struct mpeg_extension_chunk
{
    uint16_t sound_information = 0;
    uint16_t frame_size = 0;
    uint16_t ancillary_data_length = 0;
    uint16_t ancillary_data_def = 0;
    uint32_t reserved = 0;
};

} // namespace bwf
