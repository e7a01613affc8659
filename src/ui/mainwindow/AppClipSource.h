#pragma once

#include "ui/tools/look/LookClipSource.h"

class BinBrowserWidget;
class BinFilmstripView;
class StillFilmstripView;
class VideoWindow;
class timeline_win;

// Which clips the user means right now: the selection of the view holding the keyboard focus (bins, then
// the timeline window, then the stills strip), else the viewer's clip. The views are not owned.
class AppClipSource : public LookClipSource
{
public:
    AppClipSource(BinBrowserWidget* bins, BinFilmstripView* binFilmstrip, timeline_win* timeline,
                  StillFilmstripView* stills, VideoWindow* viewer);

    // Never empty: with nothing from the focused view, one entry for the viewer's clip, null when it
    // shows none.
    ClipptrList getClipsFromFocusedView(Source* source) const override;

private:
    BinBrowserWidget* m_bins;
    BinFilmstripView* m_binFilmstrip;
    timeline_win* m_timeline;
    StillFilmstripView* m_stills;
    VideoWindow* m_viewer;
};
