// The ProRes encoder library: one process-wide encoder handle, colour tags set as properties, frames encoded
// from 16-bit ARGB ("b64a"), 10-bit RGB ("r210", big-endian words) or 10-bit 4:2:2 ("v210").
#pragma once

#include <cstdint>

using PRCodecType = std::uint32_t;
using PRPixelFormat = std::uint32_t;
struct PREncoder;
using PREncoderRef = PREncoder*;
using PRThreadStartupCallback = void (*)(void* userData);

constexpr std::uint32_t PRFourCC(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16 |
           std::uint32_t(std::uint8_t(c)) << 8 | std::uint32_t(std::uint8_t(d));
}

constexpr PRPixelFormat kPRFormat_b64a = PRFourCC('b', '6', '4', 'a');
constexpr PRPixelFormat kPRFormat_r210 = PRFourCC('r', '2', '1', '0');
constexpr PRPixelFormat kPRFormat_v210 = PRFourCC('v', '2', '1', '0');

// Colour properties, each a 32-bit code point of ITU-T H.273.
constexpr std::uint32_t kPRPropertyColorPrimaries = PRFourCC('f', 'c', 'o', 'l');
constexpr std::uint32_t kPRPropertyTransferFunction = PRFourCC('f', 'x', 'f', 'r');
constexpr std::uint32_t kPRPropertyColorMatrix = PRFourCC('f', 'm', 'a', 't');

enum PRResult : int
{
    kPRNoErr = 0,
    kPRParamErr = -1,
    kPRUnknownCodecErr = -2,
    kPRUnsupportedFormatErr = -3,
    kPRBufferTooSmallErr = -4,
    kPREncodeErr = -5,
    // The caller's check said to stop before the frame was done: nothing is written.
    kPRCancelledErr = -6
};

// Asked between the steps of a frame (each band of rows converted, the compression): true stops it.
using PRCancelCheck = bool (*)(void const* data);

struct PRCodecHeader
{
    PRCodecType codec;
    std::uint32_t reserved;
    std::uint8_t alpha;
};

struct PRSourceFrame
{
    void const* baseAddr;
    std::int32_t rowBytes;
    PRPixelFormat format;
    std::int32_t width;
    std::int32_t height;
};

PREncoderRef PROpenEncoder(int threads, PRThreadStartupCallback startup);
void PRCloseEncoder(PREncoderRef encoder);
int PRSetEncoderProperty(PREncoderRef encoder, std::uint32_t property, std::uint32_t size, void const* value);
// The largest frame the codec writes at this size; `withAlpha` gets the bound with an alpha channel.
int PRGetCompressedFrameSize(PRCodecType codec, int alpha, int width, int height, int* withAlpha);
int PREncodeFrame(PREncoderRef encoder, PRCodecHeader const* header, PRSourceFrame const* source,
                  void* destination, int destinationSize, int* written, bool progressive);
// PREncodeFrame that gives up with kPRCancelledErr once `cancelled(data)` says so.
int PREncodeFrameCancellable(PREncoderRef encoder, PRCodecHeader const* header, PRSourceFrame const* source,
                             void* destination, int destinationSize, int* written, bool progressive,
                             PRCancelCheck cancelled, void const* data);
