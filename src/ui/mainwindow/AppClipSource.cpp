/*
 * Finds the clips a command should act on by looking at which view holds the keyboard focus. Bins,
 * timeline and stills give their selection; if that is empty or the focus is elsewhere, the
 * viewer's current clip steps in.
 */
#include "ui/mainwindow/AppClipSource.h"

#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinFilmstripView.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"
#include "ui/viewer/VideoWindow.h"

#include <QApplication>

namespace {

// A null view or no focus widget counts as not contained, so views that do not exist are passed
// over.
bool contains(QWidget const* view, QWidget const* focus)
{
    return view && focus && (view == focus || view->isAncestorOf(focus));
}

ClipptrList withoutEmpty(ClipptrList clips)
{
    clips.removeAll(Clipptr_t());
    return clips;
}

} // namespace

AppClipSource::AppClipSource(BinBrowserWidget* bins, BinFilmstripView* binFilmstrip, timeline_win* timeline,
                             StillFilmstripView* stills, VideoWindow* viewer)
    : m_bins(bins), m_binFilmstrip(binFilmstrip), m_timeline(timeline), m_stills(stills), m_viewer(viewer)
{
}

ClipptrList AppClipSource::getClipsFromFocusedView(Source* source) const
{
    QWidget const* const focus = QApplication::focusWidget();
    ClipptrList clips;
    Source found = NoSource;
    // The filmstrip counts as part of the bins, and the selection is read from the bin browser in
    // both cases.
    if (contains(m_bins, focus) || contains(m_binFilmstrip, focus)) {
        if (m_bins) {
            auto const lazy = m_bins->getCurrentBinSelectedLazyClips();
            if (!lazy.isEmpty())
                clips = withoutEmpty(LazyClipGuiLoader::loadClips(lazy));
        }
        found = Bin;
    } else if (contains(m_timeline, focus)) {
        if (auto const sequence = m_timeline->getTimeLine())
            clips = withoutEmpty(sequence->findSelectedClips());
        found = Timeline;
    } else if (contains(m_stills, focus)) {
        clips = withoutEmpty(m_stills->getSelectedStills());
        found = Stills;
    }
    if (clips.isEmpty()) {
        // The list then has exactly one element, which is a null pointer when there is no viewer,
        // so callers must test the element and not the size.
        clips = ClipptrList{m_viewer ? m_viewer->getCurrentClip() : Clipptr_t()};
        found = Viewer;
    }
    if (source)
        *source = found;
    return clips;
}
