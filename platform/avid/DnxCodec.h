// The DNx codec library: VC-3 frames (DNxHD by compression ID, DNxHR by profile) from 16-bit RGB ("RB6I",
// host order), 16-bit A R G B with 10 significant bits (DNxHR 444 only), 10-bit 4:2:2 ("v210") or 8-bit
// 4:2:2 in U Y V Y order ("422I").
#pragma once

#include <cstdint>

struct DNXEncoder;
using DNXEncoderRef = DNXEncoder*;

enum DNXResult : int
{
    kDNXNoErr = 0,
    kDNXParamErr = -1,
    kDNXUnknownCompressionErr = -2,
    kDNXUnsupportedFormatErr = -3,
    kDNXBufferTooSmallErr = -4,
    kDNXEncodeErr = -5,
    kDNXNotInitializedErr = -6,
    // The system had no memory, or no room for a thread, for the codec.
    kDNXOutOfMemoryErr = -7
};

// Uncompressed component types.
constexpr std::uint32_t kDNXComponent_RGB16 = 4;
constexpr std::uint32_t kDNXComponent_ARGB16 = 5;
constexpr std::uint32_t kDNXComponent_YCbCr8 = 1;
constexpr std::uint32_t kDNXComponent_YCbCr10_v210 = 1024;

#pragma pack(push, 1)
struct DNXCompressedParams
{
    std::uint64_t structSize = sizeof(DNXCompressedParams);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t compressionID = 0;
    std::uint32_t progressive = 0;
    std::uint32_t colorFormat = 0;
    std::uint32_t samplingFormat = 0;
    std::uint32_t bitDepth = 0;
    std::uint8_t reserved[28] = {};
};

struct DNXUncompressedParams
{
    std::uint64_t structSize = sizeof(DNXUncompressedParams);
    std::uint32_t componentType = 0;
    std::uint32_t fieldCount = 0;
    std::uint32_t colorFormat = 0;
    std::uint32_t componentOrder = 0;
    std::uint32_t blackPoint = 0; // 10-bit black of the input: 0, or 64 for video-range RGB
                                  // (RGB is coded full range)
    std::uint32_t frameLayout = 0;
    std::uint32_t rowPadding = 0;
    std::uint32_t rowBytes = 0; // 0: the packed row of the component type
    std::uint8_t reserved[10] = {};
};

struct DNXEncodeOperationParams
{
    std::uint64_t structSize = sizeof(DNXEncodeOperationParams);
    std::uint32_t threads = 1;
};
#pragma pack(pop)

static_assert(sizeof(DNXCompressedParams) == 64);
static_assert(sizeof(DNXUncompressedParams) == 50);
static_assert(sizeof(DNXEncodeOperationParams) == 12);

// The library counts its users: every Initialize is matched by a Finalize.
int DNX_Initialize();
void DNX_Finalize();
int DNX_CreateEncoder(DNXCompressedParams const* compressed, DNXUncompressedParams const* uncompressed,
                      DNXEncodeOperationParams const* operation, DNXEncoderRef* encoder);
int DNX_DeleteEncoder(DNXEncoderRef encoder);
void DNX_GetVersion(int* major, int* minor, int* patch, int* build, char* release);
// The largest frame the compression ID writes at the record's size; 0 for an unknown ID.
std::uint32_t DNX_GetCompressedBufferSize(DNXCompressedParams const* compressed);
int DNX_EncodeFrame(DNXEncoderRef encoder, void const* input, void* output, std::uint32_t inputSize,
                    std::uint32_t outputSize, std::uint32_t* written);
// The result's text into a buffer of at least 256 bytes.
void DNX_GetErrorString(int result, char* text);
