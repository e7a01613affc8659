#pragma once
// Conversions between the SDI model's pixel types and formats and the NTV2 card's codes.
#include "frames/sdi/SDIOutputTypes.h"
#include "platform/sdi/ntv2/NTV2Enums.h"

#include <cstdint>
#include <exception>
#include <string>

namespace AJA {

class InvalidPixelTypeException : public std::exception
{
public:
    explicit InvalidPixelTypeException(std::string text) : mText(std::move(text)) {}
    char const* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

// Throw InvalidPixelTypeException for a pixel type above 3 or a frame-buffer format not in the table.
NTV2FrameBufferFormat zarnSdiPixelTypeToAJABufferformat(ZarnSDI::PixelType pixelType);
ZarnSDI::PixelType ajaBufferFormatToZarnSdiPixelType(NTV2FrameBufferFormat format);

// NTV2_FORMAT_UNKNOWN for the formats the cards cannot send.
NTV2VideoFormat zarnSdiVideoFormatToAJAVideoFormat(ZarnSDI::OutputFormat format, bool psf);
// FormatUnknown for a card format with no row.
ZarnSDI::OutputFormat ntv2VideoFormatToZarnSdiOutputFormat(NTV2VideoFormat format);
TimecodeFormat nvt2VideoFormatToTimecodeFormat(NTV2VideoFormat format);

// Bytes of one frame of the pixel type at the video format's picture size.
int32_t frameSizeForPixelType(ZarnSDI::PixelType pixelType, NTV2VideoFormat format);

} // namespace AJA
