#pragma once

#include "imaging/cpu/blit/BlitTypes.h"

#include <QString>

// The catalogue of the eight burn-in and watermark fonts: which number is which font, where a font's file
// is looked for, and whether it can be used here. Fonts 5, 6 and 8 are built in; the others are files of
// the system font folder that may be missing.
class ZarnImageBlitRegionDrawText
{
public:
    // The font numbers 1 to 8 of the catalogue.
    using DrawTextFont = Blit::BlitRegionFont;
    // On which frames a burn-in is drawn; the burn-in band reads the values.
    enum DrawTextOnFrames : int
    {
        EveryFrame = 0,
        FirstFrames = 1,
        FirstAndLastFrames = 2,
        LastFrames = 3
    };

    // The font's file name below the system font folder; empty for 6 and for numbers outside 1 to 8.
    static QString fontNameForNumber(int font);
    // The system font folder, a separator and the file name.
    static QString getFontPath(QString const& fileName);
    // True at once for the built-in fonts; otherwise whether the font's file exists.
    static bool isFontAvailable(int font);
    // False for an empty name; otherwise whether the file exists, which is logged.
    static bool isFontAvailable(QString const& fileName);
};
