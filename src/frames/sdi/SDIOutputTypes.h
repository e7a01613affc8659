#pragma once
// The enumerations the whole SDI output shares, with the labels the preferences page shows.
#include <cstdint>

namespace ZarnSDI {

enum PixelType : int32_t
{
    PixelRgb10Bit = 0,
    PixelRgb8Bit = 1,
    PixelYuv422_10Bit = 2,
    PixelYuv422_8Bit = 3,
};

enum OutputFormat : int32_t
{
    Format720p50 = 0,
    Format720p5994,
    Format720p60,
    Format1080p2398,
    Format1080p24,
    Format1080p25,
    Format1080p2997,
    Format1080p30,
    Format1080p50,
    Format1080p5994,
    Format1080p60,
    Format2KHD15,
    Format2KHD2398,
    Format2KHD24,
    Format2KHD25,
    Format2K15,
    Format2K2398,
    Format2K24,
    Format2K25,
    Format4xHD2398,
    Format4xHD24,
    Format4xHD25,
    Format4xHD50,
    Format4xHD5994,
    Format4xHD60,
    Format4K2398,
    Format4K24,
    Format4K25,
    Format8K2398,
    Format8K24,
    Format8K25,
    Format8K50,
    Format8K5994,
    Format8K60,
    Format8KDCI2398,
    Format8KDCI24,
    Format8KDCI25,
    Format8KDCI30,
    Format8KDCI50,
    Format8KDCI60,
    FormatUnknown,
};

enum VideoOutHdrEotf : int32_t
{
    EotfTraditionalSdr = 0,
    EotfTraditionalHdr = 1,
    EotfSt2084 = 2,
    EotfHlg = 3,
};

enum VideoOutHdrPrimaries : int32_t
{
    PrimariesBt2020 = 0,
    PrimariesDciP3D65 = 1,
};

inline constexpr int kPixelTypeCount = 4;
// Lists of formats run over the values before FormatUnknown.
inline constexpr int kOutputFormatCount = FormatUnknown;
inline constexpr int kHdrEotfCount = 4;
inline constexpr int kHdrPrimariesCount = 2;

// Indexed by value; the 8K formats have empty labels and are offered by name nowhere.
extern char const* const pixelTypeDescriptionStrings[kPixelTypeCount];
extern char const* const formatDescriptionStrings[kOutputFormatCount];
extern char const* const hdrEotfDescriptionStrings[kHdrEotfCount];
extern char const* const hdrPrimariesDescriptionStrings[kHdrPrimariesCount];

} // namespace ZarnSDI
