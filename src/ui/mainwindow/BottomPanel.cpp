/*
 * Wires the viewer, the timeline window, the bin and file browsers and the export list together,
 * and decides what the viewer plays. Pushed clips are wrapped in a new timeline, stored as the
 * saved clip frame with their kind, and then the viewer's source is switched. The viewer's
 * timelineSourceChanged signal leads to loadTimelineSource, which hands over the saved frame or
 * the timeline window's frame, so the saved frame has to be stored before the switch. In the other
 * direction, displayed frames go to the timeline window, whose scrubbing reaches the viewer while
 * that shows the sequence.
 */
#include "ui/mainwindow/BottomPanel.h"

#include "clip/AutoSaveVmkManager.h"
#include "core/BoostConnectionList.h"
#include "export/jobs/BatchJob.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/export/batch/BatchListToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/stills/StillFilmstripView.h"
#include "ui/timeline/timeline_win.h"
#include "ui/viewer/ModeSettings.h"
#include "ui/viewer/VideoWindow.h"
#include "viewer/render/SceneMetalWidget.h"

#include <QHBoxLayout>
#include <QMimeData>
#include <QVBoxLayout>

#include <boost/make_shared.hpp>

struct BottomPanel::Private
{
    // Set by each push and left alone when the viewer switches to the sequence, so that back on
    // the clips, next and previous still step through the list they came from.
    int clipSourceKind = NoClipSource;
    // One slot serves both the bin and the browser source: a browser push replaces what a bin push
    // stored, and either source then shows the browser's clips.
    TIMELINE::frame_t savedClipFrame;
    BoostConnectionList connections;
};

namespace {

boost::shared_ptr<TIMELINE::TimeLine_Core> emptyTimeline()
{
    return boost::make_shared<TIMELINE::TimeLine_Core>(true);
}

} // namespace

// The viewer must not be null: it is used unchecked here and in the methods below. The export
// view, browser view, timeline window, stills strip and grading panel may be null, and their uses
// test for it. The unnamed parameters are ignored.
BottomPanel::BottomPanel(ExportViewAggregate* exportView, BrowserViewAggregate* browserView,
                         timeline_win* timeline, VideoWindow* viewer, AudioSyncTool*, MarkerThumbnailView*,
                         MarkerWidget*, StillFilmstripView* stills, EffectsMasterView*,
                         ClipSettingsPanel* gradingPanel, bool, QWidget* parent)
    : QWidget(parent),
      m_exportView(exportView),
      m_browserView(browserView),
      m_timeline(timeline),
      m_viewer(viewer),
      m_stills(stills),
      m_private(boost::make_shared<Private>())
{
    // Unlike the Qt connections further down, a Boost signal does not drop a lambda when a QObject
    // dies. These lambdas capture this, so their connections are collected in Private and must not
    // outlive the panel.
    BoostConnectionList& connections = m_private->connections;
    connections.add(viewer->sigFrameDisplayed.connect(
        [this](TIMELINE::frame_t const& frame) { onFrameChangedForTimeline(frame); }));
    if (timeline) {
        connections.add(
            timeline->timelineScrubbedToFrame.connect([this](unsigned long f) { onTimelineScrubbedToFrame(f); }));
        connections.add(timeline->timelineScrubbingStarted.connect([this] { onTimelineScrubbingStarted(); }));
        connections.add(timeline->timelineScrubbingStartedFrom.connect(
            [this](unsigned long f) { onTimelineScrubbingStartedFrom(f); }));
        connections.add(timeline->timelineScrubbingFinished.connect([this] { onTimelineScrubbingFinished(); }));
        connections.add(timeline->activeSequenceChanged.connect(
            [this](TIMELINE::frame_t const& frame) { onTimelineActiveSequenceChanged(frame); }));
    }
    if (browserView && browserView->getBinBrowserWidget()) {
        connections.add(browserView->getBinBrowserWidget()->clipsAddedToBinByUser.connect(
            [this](QList<boost::shared_ptr<TOVA::LazyClip>> const& clips) { onClipsAddedToBinByUser(clips); }));
    }
    if (timeline) {
        connections.add(timeline->clipsAddedToTimelineByUser.connect(
            [this](ClipList const& clips) { onClipsAddedToTimelineByUser(clips); }));
    }
    if (browserView) {
        connect(browserView, &BrowserViewAggregate::timelineFocusRequested, this, &BottomPanel::setFocusOnTimeline);
        connect(browserView, &BrowserViewAggregate::gotoNextClipRequested, this, &BottomPanel::gotoNextClip);
        connect(browserView, &BrowserViewAggregate::gotoPrevClipRequested, this, &BottomPanel::gotoPrevClip);
        connect(browserView, &BrowserViewAggregate::openBinClipsInViewerRequested, this,
                &BottomPanel::pushBinClipsToViewer);
        connect(browserView, &BrowserViewAggregate::openBrowserClipsInViewerRequested, this,
                &BottomPanel::pushBrowserClipsToViewer);
    }
    connect(viewer, &VideoWindow::clipsDropped, this, &BottomPanel::onClipsDroppedOnViewer);
    connect(viewer, &VideoWindow::clipRefreshed, this, &BottomPanel::pushBinClipsToViewer);
    // The damaged clip is passed on by its path, so that the file browser can update its entry.
    // Passing this as the context object makes Qt drop the lambda together with the panel.
    connect(viewer, &VideoWindow::clipFoundDamaged, this, [this](VideoWindow::Clipptr_t clip) {
        if (clip && m_browserView && m_browserView->getFileBrowserWidget())
            m_browserView->getFileBrowserWidget()->clipStateChanged(clip->path());
    });
    connect(viewer, &VideoWindow::timelineSourceChanged, this, &BottomPanel::loadTimelineSource);
    if (exportView && exportView->getBatchMonitorWidget())
        connect(exportView->getBatchMonitorWidget(), &BatchListToolWidget::jobCountChanged, this,
                &BottomPanel::onExportCountChanged);

    // The viewer and the saved slot start with the same placeholder, so a switch to the bin or
    // browser source before the first push finds a timeline to show.
    TIMELINE::frame_t const start(VideoWindow::placeholderTimeline(), 0);
    viewer->setSource(start);
    m_private->clipSourceKind = NoClipSource;
    setSavedClipFrame(start);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    if (gradingPanel && gradingPanel->getBottomPanel())
        row->addWidget(gradingPanel->getBottomPanel());
}

BottomPanel::~BottomPanel() = default;

int BottomPanel::clipSourceKind() const
{
    return m_private->clipSourceKind;
}

TIMELINE::frame_t BottomPanel::savedClipFrame() const
{
    return m_private->savedClipFrame;
}

void BottomPanel::setSavedClipFrame(TIMELINE::frame_t const& frame)
{
    // Only the source and the frame numbers are taken; the frame kept its other fields.
    m_private->savedClipFrame.source = frame.source;
    m_private->savedClipFrame.frame = frame.frame;
    m_private->savedClipFrame.clipFrame = frame.clipFrame;
}

bool BottomPanel::viewerShowsSequence() const
{
    return m_viewer->getTimelineSource() == TimelineSourceSequence;
}

void BottomPanel::setModeBottomPanel(ModeSettings const& mode)
{
    // The label is turned on for the modes from ModeMotion to ModeTranscode, a test that relies on
    // the order of the enum values. Other modes leave the label as it is.
    m_mode = int(mode);
    if (m_mode >= ModeMotion && m_mode <= ModeTranscode)
        m_viewer->showTimelineSrcLabel(true);
}

void BottomPanel::setFocusOnBrowser()
{
    m_viewer->setTimelineSource(TimelineSourceBrowser);
}

void BottomPanel::setFocusOnBin()
{
    m_viewer->setTimelineSource(TimelineSourceBin);
}

void BottomPanel::setFocusOnBTimeline()
{
    m_viewer->setTimelineSource(TimelineSourceSequence);
}

void BottomPanel::setFocusOnTimeline()
{
    m_viewer->setTimelineSource(TimelineSourceSequence);
}

void BottomPanel::pushBinClipsToViewer(QList<boost::shared_ptr<TOVA::Clip>> clips)
{
    pushClipsToViewer(clips, BinClipSource);
}

void BottomPanel::pushBrowserClipsToViewer(QList<boost::shared_ptr<TOVA::Clip>> clips)
{
    pushClipsToViewer(clips, BrowserClipSource);
}

// The mime type tells where the drag began, which later decides the list that next and previous
// clip walk. The bin format is tested first, so data carrying both formats counts as a bin drop;
// null data or neither format gives OtherClipSource.
void BottomPanel::onClipsDroppedOnViewer(QList<boost::shared_ptr<TOVA::Clip>> clips, QMimeData const* mimeData)
{
    int kind = OtherClipSource;
    if (mimeData && mimeData->hasFormat(QStringLiteral("application/tova/bin/cliplist")))
        kind = BinClipSource;
    else if (mimeData && mimeData->hasFormat(QStringLiteral("application/tova/browser/cliplist")))
        kind = BrowserClipSource;
    pushClipsToViewer(clips, kind);
}

void BottomPanel::pushClipsToViewer(ClipList const& clips, int kind)
{
    // A sidecar another program rewrote while its clip was not shown is what the clip shows.
    if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance())
        for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
            autoSave->readChangedSidecar(clip);
    // A new timeline is built for each push, so the one the viewer may still be showing is not
    // changed underneath it. An empty clip list is pushed too, as a timeline with nothing
    // appended.
    auto const timeline = emptyTimeline();
    timeline->AppendVideoAudioClips(clips);
    pushTimelineToViewer(TIMELINE::frame_t(timeline, 0), kind);
}

void BottomPanel::pushTimelineToViewer(TIMELINE::frame_t const& frame, int kind)
{
    // Kind and saved frame are stored first because the source switch below leads to
    // loadTimelineSource, which reads the saved frame. With the order reversed the viewer would
    // get the clips of the previous push.
    m_private->clipSourceKind = kind;
    setSavedClipFrame(frame);
    int const source = kind == BinClipSource       ? TimelineSourceBin
                       : kind == BrowserClipSource ? TimelineSourceBrowser
                                                   : TimelineSourceSequence;
    m_viewer->setTimelineSource(source);
}

// Bin and browser both load the saved clip frame; the sequence loads whatever frame the timeline
// window holds now. Any other value, or the sequence without a timeline window, leaves the
// viewer's source untouched.
void BottomPanel::loadTimelineSource(int source)
{
    if (source == TimelineSourceBin || source == TimelineSourceBrowser)
        m_viewer->setSource(m_private->savedClipFrame);
    else if (source == TimelineSourceSequence && m_timeline)
        m_viewer->setSource(m_timeline->getFrame());
}

// Displayed frames are passed on whatever the active source is, without the viewerShowsSequence
// test that the scrubbing handlers make.
void BottomPanel::onFrameChangedForTimeline(TIMELINE::frame_t const& frame)
{
    if (m_timeline)
        m_timeline->setFrame(frame);
}

void BottomPanel::onTimelineActiveSequenceChanged(TIMELINE::frame_t const& frame)
{
    // The sequence put on screen is the viewer's source from now on, as after a click into the timeline:
    // otherwise Next Clip, the timeline's scrubbing and the source label still follow the bin after a
    // project opens. The source change shows the timeline window's frame, the one announced.
    if (!viewerShowsSequence() && m_timeline && m_timeline->getFrame().source == frame.source) {
        // Returning here keeps the sequence from being set twice, as the switch already loads it
        // through loadTimelineSource. The direct setSource below serves the cases where the switch
        // would not do: the sequence is already the source, or the timeline window does not hold
        // the announced one.
        m_viewer->setTimelineSource(TimelineSourceSequence);
        return;
    }
    m_viewer->setSource(frame);
}

// Scrub positions count frames of the sequence. While the viewer shows a bin or browser clip they
// would land on unrelated frames of that clip, so this handler and the three that follow drop
// them.
void BottomPanel::onTimelineScrubbedToFrame(unsigned long frame)
{
    if (viewerShowsSequence())
        m_viewer->scrubToFrame(int64_t(frame));
}

void BottomPanel::onTimelineScrubbingStarted()
{
    if (viewerShowsSequence())
        m_viewer->onSliderClick();
}

void BottomPanel::onTimelineScrubbingStartedFrom(unsigned long frame)
{
    if (viewerShowsSequence())
        m_viewer->onSliderClickAt(long(frame));
}

void BottomPanel::onTimelineScrubbingFinished()
{
    if (viewerShowsSequence())
        m_viewer->onSliderReleased();
}

void BottomPanel::onClipsAddedToTimelineByUser(ClipList const&)
{
    // Goes on only when the viewer shows the sequence and the timeline window stands at frame 0.
    // With the position at frame 120, for example, adding clips leaves the picture alone, since
    // the reload below would jump back to 0.
    if (!viewerShowsSequence() || !m_timeline || m_timeline->getFrame().frame != 0)
        return;
    SCENE::SceneMetalWidget* const scene = m_viewer->view();
    if (!scene)
        return;
    // The sequence the viewer heads to: the one on screen may still be the tab just left, and asked for
    // again here it would stand for good in place of the current tab's.
    unsigned long frame = 0;
    // The call needs a frame variable, but its value is not used afterwards: the timeline is set
    // again at frame 0, the position tested above.
    auto const heading = scene->getHeadingTimeline(frame);
    if (heading)
        scene->setTimeline(heading, 0, true);
}

// The viewer's current source picks the branch. After a bin push the viewer is on the bin source,
// so this goes to gotoNextProjectClip, where kind 1 selects the next clip in the active bin.
void BottomPanel::gotoNextClip()
{
    if (viewerShowsSequence())
        gotoNextTimelineClip();
    else
        gotoNextProjectClip();
}

void BottomPanel::gotoPrevClip()
{
    if (viewerShowsSequence())
        gotoPrevTimelineClip();
    else
        gotoPrevProjectClip();
}

void BottomPanel::gotoNextTimelineClip()
{
    m_viewer->goto_next_clip_timeline();
}

void BottomPanel::gotoPrevTimelineClip()
{
    m_viewer->goto_prev_clip_timeline();
}

// Goes by the kind of the last push, not by the viewer's source. After a bin push followed by
// setFocusOnBrowser the viewer still gets the saved bin clips, and this still steps through the
// bin. The kinds NoClipSource and OtherClipSource have no list to step through, so nothing
// happens.
void BottomPanel::gotoNextProjectClip()
{
    if (!m_browserView)
        return;
    if (m_private->clipSourceKind == BrowserClipSource && m_browserView->getFileBrowserWidget())
        m_browserView->getFileBrowserWidget()->selectNextClipInActiveBrowser();
    else if (m_private->clipSourceKind == BinClipSource && m_browserView->getBinBrowserWidget())
        m_browserView->getBinBrowserWidget()->selectNextClipInActiveBin();
}

void BottomPanel::gotoPrevProjectClip()
{
    if (!m_browserView)
        return;
    if (m_private->clipSourceKind == BrowserClipSource && m_browserView->getFileBrowserWidget())
        m_browserView->getFileBrowserWidget()->selectPrevClipInActiveBrowser();
    else if (m_private->clipSourceKind == BinClipSource && m_browserView->getBinBrowserWidget())
        m_browserView->getBinBrowserWidget()->selectPrevClipInActiveBin();
}

void BottomPanel::gotoNextStillsClip()
{
    if (m_stills)
        m_stills->selectNextClip();
}

void BottomPanel::gotoPrevStillsClip()
{
    if (m_stills)
        m_stills->selectPrevClip();
}

void BottomPanel::onMarkerCountChanged(int count)
{
    // The index is the caption's place in the list set up in the header: 1 for markers, 3 for
    // status. A count of 5 gives "Markers (5)"; zero or less gives the bare word.
    m_captions[1] = count > 0 ? QStringLiteral("Markers (%1)").arg(count) : QStringLiteral("Markers");
}

void BottomPanel::onErrorCountChanged(int count)
{
    m_captions[3] = count > 0 ? QStringLiteral("Status (%1)").arg(count) : QStringLiteral("Status");
}

void BottomPanel::setBatchJobPtr(BatchJobPtr job)
{
    m_lastBatchJob = std::move(job);
}

void BottomPanel::loadClipTimeline()
{
    // Nothing fills the slot yet; an empty one must not become the viewer's source.
    if (m_clipTimeline)
        setSavedClipFrame(TIMELINE::frame_t(m_clipTimeline, 0));
}

void BottomPanel::clearSavedTimelines()
{
    // The saved slot and the timeline window share this one empty timeline. The kind of the last
    // push stays as it was, and the viewer is not given a new source here.
    TIMELINE::frame_t const start(emptyTimeline(), 0);
    setSavedClipFrame(start);
    if (m_timeline)
        m_timeline->setFrame(start);
}
