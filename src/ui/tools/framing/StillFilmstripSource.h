#pragma once

#include "ui/tools/framing/FramingTypes.h"

// What the tools need of the stills strip: its stills, all of them or the selected ones.
class StillFilmstripSource
{
public:
    virtual ~StillFilmstripSource() = default;
    virtual ClipptrList getAllStills() const = 0;
    // All stills when nothing is selected.
    virtual ClipptrList getSelectedStills() const = 0;
};
