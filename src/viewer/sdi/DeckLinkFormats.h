#pragma once
// Conversions between the SDI model's pixel types and formats and the DeckLink card's codes, with the
// frame sizes of each display mode.
#include "frames/sdi/SDIOutputTypes.h"
#include "platform/sdi/decklink/DeckLinkTypes.h"

#include <cstdint>

namespace Blackmagic {

// A pixel type above 3 gives BGRA; an unknown code gives PixelRgb8Bit.
DeckLinkPixelFormat zarnSdiPixelTypeToBlackmagicPixelFormat(ZarnSDI::PixelType pixelType);
ZarnSDI::PixelType blackmagicPixelFormatToZarnSdiPixelType(DeckLinkPixelFormat format);
int bytesPerPixel(DeckLinkPixelFormat format);

// iunk for the formats the cards have no mode for; FormatUnknown for a mode with no row.
DeckLinkDisplayMode zarnSdiVideoFormatToBlackmagicDisplayMode(ZarnSDI::OutputFormat format);
ZarnSDI::OutputFormat blackmagicDisplayModeToZarnSdiOutputFormat(DeckLinkDisplayMode mode);

// 1920 by 1080 for every mode not in the table.
int32_t widthForDisplayMode(DeckLinkDisplayMode mode);
int32_t heightForDisplayMode(DeckLinkDisplayMode mode);
int32_t rowBytesForDisplayMode(DeckLinkDisplayMode mode, DeckLinkPixelFormat format);
int64_t pixelCountForDisplayMode(DeckLinkDisplayMode mode);

} // namespace Blackmagic
