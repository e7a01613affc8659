#pragma once

#include "ui/tools/framing/FramingTypes.h"

// The clips that a paste of a look memory reaches: those of the view that holds the keyboard focus, else the
// viewer's clip. The main window's AppClipSource implements it.
class LookClipSource
{
public:
    enum Source
    {
        NoSource = -1,
        Bin = 0,
        Timeline = 1,
        Stills = 2,
        Viewer = 3,
    };

    virtual ~LookClipSource() = default;
    // The viewer's entry is a list of one, null when the viewer shows nothing. A null source is accepted.
    virtual ClipptrList getClipsFromFocusedView(Source* source) const = 0;
};
