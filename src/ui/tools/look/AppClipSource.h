#pragma once

#include "ui/tools/framing/FramingTypes.h"

// The clips that a paste of a look memory reaches: those of the view that holds the keyboard focus, else the
// viewer's clip. The main window implements it.
class AppClipSource
{
public:
    enum Source
    {
        NoSource,
        Bin,
        Timeline,
        Stills,
        Viewer,
    };

    virtual ~AppClipSource() = default;
    // The viewer's entry is a list of one, null when the viewer shows nothing.
    virtual ClipptrList getClipsFromFocusedView(Source& source) const = 0;
};
