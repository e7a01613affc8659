#pragma once

#include "frames/Frame.h"
#include "frames/FrameRequest.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <boost/shared_ptr.hpp>

class AudioSyncTool;
class BatchJob;
class BrowserViewAggregate;
class ClipSettingsPanel;
class EffectsMasterView;
class ExportViewAggregate;
class MarkerThumbnailView;
class MarkerWidget;
class QMimeData;
class StillFilmstripView;
class VideoWindow;
class timeline_win;
enum ModeSettings : int;

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The bottom area of the main window: it hosts the grading panel's bottom container and routes what the
// viewer plays: clips pushed from the bin or the browser become a throw-away timeline kept as the saved
// clip frame, the timeline window's sequence is the third source, and scrubbing, position and next or
// previous clip follow whichever source is active. GUI thread only.
class BottomPanel : public QWidget
{
    Q_OBJECT
public:
    using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;
    using BatchJobPtr = boost::shared_ptr<BatchJob>;

    // Kind of the last push, for next or previous clip while the viewer does not show the sequence.
    enum ClipSourceKind
    {
        NoClipSource = 0,
        BinClipSource = 1,
        BrowserClipSource = 2,
        OtherClipSource = 3,
    };

    BottomPanel(ExportViewAggregate* exportView, BrowserViewAggregate* browserView, timeline_win* timeline,
                VideoWindow* viewer, AudioSyncTool* audioSync, MarkerThumbnailView* markerThumbnails,
                MarkerWidget* markers, StillFilmstripView* stills, EffectsMasterView* effects,
                ClipSettingsPanel* gradingPanel, bool unused, QWidget* parent = nullptr);
    ~BottomPanel() override;

    void pushClipsToViewer(ClipList const& clips, int kind);
    void pushTimelineToViewer(TIMELINE::frame_t const& frame, int kind);
    void gotoNextTimelineClip();
    void gotoPrevTimelineClip();
    void gotoNextProjectClip();
    void gotoPrevProjectClip();
    void gotoNextStillsClip();
    void gotoPrevStillsClip();

    void onFrameChangedForTimeline(TIMELINE::frame_t const& frame);
    void onTimelineScrubbedToFrame(unsigned long frame);
    void onTimelineScrubbingStarted();
    void onTimelineScrubbingStartedFrom(unsigned long frame);
    void onTimelineScrubbingFinished();
    void onTimelineActiveSequenceChanged(TIMELINE::frame_t const& frame);
    void onClipsAddedToBinByUser(QList<boost::shared_ptr<TOVA::LazyClip>> const&) {}
    void onClipsAddedToTimelineByUser(ClipList const& clips);

    int clipSourceKind() const;
    TIMELINE::frame_t savedClipFrame() const;
    int workspaceMode() const { return m_mode; }
    BatchJobPtr lastBatchJob() const { return m_lastBatchJob; }
    // "Stills", "Markers", "Export", "Status", the second and fourth with their counts.
    QStringList captions() const { return m_captions; }

public slots:
    void setModeBottomPanel(ModeSettings const& mode);
    void setFocusOnBrowser();
    void setFocusOnBin();
    void setFocusOnBTimeline();
    void setFocusOnTimeline();
    void setFocusOnExport() {}
    void setFocusOnStills() {}
    void setFocusOnMarkers() {}
    void setFocusOnAudio() {}
    void pushBinClipsToViewer(QList<boost::shared_ptr<TOVA::Clip>> clips);
    void pushBrowserClipsToViewer(QList<boost::shared_ptr<TOVA::Clip>> clips);
    void onClipsDroppedOnViewer(QList<boost::shared_ptr<TOVA::Clip>> clips, QMimeData const* mimeData);
    void gotoNextClip();
    void gotoPrevClip();
    void onMarkerCountChanged(int count);
    void onErrorCountChanged(int count);
    void onExportCountChanged(int) {}
    void loadTimelineSource(int source);
    void setBatchJobPtr(BatchJobPtr job);
    void saveClipTimeline() {}
    void loadClipTimeline();
    void clearSavedTimelines();

private:
    struct Private;

    void setSavedClipFrame(TIMELINE::frame_t const& frame);
    bool viewerShowsSequence() const;

    ExportViewAggregate* m_exportView;
    BrowserViewAggregate* m_browserView;
    timeline_win* m_timeline;
    VideoWindow* m_viewer;
    StillFilmstripView* m_stills;
    int m_mode = 0;
    BatchJobPtr m_lastBatchJob;
    QStringList m_captions{QStringLiteral("Stills"), QStringLiteral("Markers"), QStringLiteral("Export"),
                           QStringLiteral("Status")};
    boost::shared_ptr<TIMELINE::TimeLine_Core> m_clipTimeline;
    boost::shared_ptr<Private> m_private;
};
