/*
 * Names the display modes as four-character codes and declares the lookups that turn a mode or
 * pixel format into sizes, rates and layouts. The codes sit in the global namespace, the lookups
 * in SdiSim. A mode gives width, height and rate; the row size then follows from that width
 * together with a pixel format, which the mode does not determine.
 */
#pragma once
// The display modes of the DeckLink card interface and what the simulated cards know of them.
#include "platform/sdi/decklink/DeckLinkTypes.h"
#include "platform/sdi/sim/SdiFrameRecord.h"

#include <optional>
#include <string>

// Has no row in the mode table, so looking it up gives an empty result.
inline constexpr DeckLinkDisplayMode DeckLinkModeUnknown = fourCC("iunk");
// Case matters in these codes: hp50 is 1280x720, Hp50 is 1920x1080.
inline constexpr DeckLinkDisplayMode DeckLinkMode720p50 = fourCC("hp50");
inline constexpr DeckLinkDisplayMode DeckLinkMode720p5994 = fourCC("hp59");
inline constexpr DeckLinkDisplayMode DeckLinkMode720p60 = fourCC("hp60");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p2398 = fourCC("23ps");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p24 = fourCC("24ps");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p25 = fourCC("Hp25");
// A code ending in 23, 29 or 59 stands for a rate over 1001; here 30000/1001, about 29.97 frames
// per second.
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p2997 = fourCC("Hp29");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p30 = fourCC("Hp30");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p50 = fourCC("Hp50");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p5994 = fourCC("Hp59");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080p60 = fourCC("Hp60");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080i50 = fourCC("Hi50");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080i5994 = fourCC("Hi59");
inline constexpr DeckLinkDisplayMode DeckLinkMode1080i60 = fourCC("Hi60");
// The 2d codes are 2048x1080, while the 2k codes below are 2048x1556.
inline constexpr DeckLinkDisplayMode DeckLinkMode2KDCI2398 = fourCC("2d23");
inline constexpr DeckLinkDisplayMode DeckLinkMode2KDCI24 = fourCC("2d24");
inline constexpr DeckLinkDisplayMode DeckLinkMode2KDCI25 = fourCC("2d25");
inline constexpr DeckLinkDisplayMode DeckLinkMode2K2398 = fourCC("2k23");
inline constexpr DeckLinkDisplayMode DeckLinkMode2K24 = fourCC("2k24");
inline constexpr DeckLinkDisplayMode DeckLinkMode2K25 = fourCC("2k25");
inline constexpr DeckLinkDisplayMode DeckLinkMode4K2398 = fourCC("4k23");
inline constexpr DeckLinkDisplayMode DeckLinkMode4K24 = fourCC("4k24");
inline constexpr DeckLinkDisplayMode DeckLinkMode4K25 = fourCC("4k25");
inline constexpr DeckLinkDisplayMode DeckLinkMode4K50 = fourCC("4k50");
inline constexpr DeckLinkDisplayMode DeckLinkMode4K5994 = fourCC("4k59");
inline constexpr DeckLinkDisplayMode DeckLinkMode4K60 = fourCC("4k60");
// The 4d codes are 4096 wide and the 4k codes 3840, at the same height of 2160; 8d and 8k differ
// likewise, 8192 against 7680.
inline constexpr DeckLinkDisplayMode DeckLinkMode4KDCI2398 = fourCC("4d23");
inline constexpr DeckLinkDisplayMode DeckLinkMode4KDCI24 = fourCC("4d24");
inline constexpr DeckLinkDisplayMode DeckLinkMode4KDCI25 = fourCC("4d25");
inline constexpr DeckLinkDisplayMode DeckLinkMode8K2398 = fourCC("8k23");
inline constexpr DeckLinkDisplayMode DeckLinkMode8K24 = fourCC("8k24");
inline constexpr DeckLinkDisplayMode DeckLinkMode8K25 = fourCC("8k25");
inline constexpr DeckLinkDisplayMode DeckLinkMode8K50 = fourCC("8k50");
inline constexpr DeckLinkDisplayMode DeckLinkMode8K5994 = fourCC("8k59");
inline constexpr DeckLinkDisplayMode DeckLinkMode8K60 = fourCC("8k60");
inline constexpr DeckLinkDisplayMode DeckLinkMode8KDCI2398 = fourCC("8d23");
inline constexpr DeckLinkDisplayMode DeckLinkMode8KDCI24 = fourCC("8d24");
inline constexpr DeckLinkDisplayMode DeckLinkMode8KDCI25 = fourCC("8d25");
inline constexpr DeckLinkDisplayMode DeckLinkMode8KDCI30 = fourCC("8d30");
inline constexpr DeckLinkDisplayMode DeckLinkMode8KDCI50 = fourCC("8d50");
inline constexpr DeckLinkDisplayMode DeckLinkMode8KDCI60 = fourCC("8d60");

namespace SdiSim {

// Nothing here tells interlaced from progressive: 1080i50 and 1080p25 agree in every field but
// mode, so code that cares has to compare the mode itself.
struct DeckLinkDisplayModeInfo
{
    DeckLinkDisplayMode mode;
    uint32_t width;
    uint32_t height;
    // Frames per second as an exact fraction, since 60000/1001 has no finite decimal form. A frame
    // lasts rateDenominator / rateNumerator seconds, 1001/60000 for 720p5994.
    uint32_t rateNumerator;
    uint32_t rateDenominator;
};

// The picture of a mode the cards know; none for iunk and unknown codes.
std::optional<DeckLinkDisplayModeInfo> deckLinkDisplayModeInfo(DeckLinkDisplayMode mode);
// PixelLayout::Unknown for a format outside the four handled ones, the same formats for which
// deckLinkRowBytes gives 0.
PixelLayout deckLinkPixelLayout(DeckLinkPixelFormat format);
// Bytes per row the card expects of a frame; 0 for an unknown pixel format.
uint32_t deckLinkRowBytes(DeckLinkPixelFormat format, uint32_t width);
// Makes a mode or pixel format code readable as text; the code is not checked against the known
// ones.
std::string fourCCString(uint32_t code);

} // namespace SdiSim
