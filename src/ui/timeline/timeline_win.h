#pragma once

#include "project/TovaSequenceSource.h"
#include "ui/timeline/TimelineToolDropDown.h"
#include "ui/timeline/TimelineTypes.h"
#include "ui/widgets/TovaExportSource.h"
#include "ui/widgets/TovaFrameSource.h"

#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

class BoostConnectionList;
class ClipLookPreset;
class QAbstractItemModel;
class QAction;
class QMenu;
class ThumbnailRenderQueue;
class TimelineGuiSettings;
class TimelineMasterView;
class TimelineTabWidget;
class TimelineToolbar;
class TimelineView;
class ZarnTovaApplicationActions;

namespace TOVA {
class LazyClip;
} // namespace TOVA

namespace TIMELINE {
class Track;
} // namespace TIMELINE

// The timeline panel: every open sequence in a tab of its own, with the tools, zoom sliders and edit
// actions all tabs share. It relays the current view's notifications and is the export, frame and
// sequence source of the current sequence.
class timeline_win : public QWidget,
                     public TovaExportSource,
                     public TovaFrameSource,
                     public TovaSequenceSource
{
    Q_OBJECT
public:
    using SequenceList = QList<SequencePtr>;
    using LazyClipList = QList<boost::shared_ptr<TOVA::LazyClip>>;

    boost::signals2::signal<void(unsigned long)> timelineScrubbedToFrame;
    boost::signals2::signal<void()> timelineScrubbingStarted;
    boost::signals2::signal<void(unsigned long)> timelineScrubbingStartedFrom;
    boost::signals2::signal<void()> timelineScrubbingFinished;
    boost::signals2::signal<void(TIMELINE::frame_t)> activeSequenceChanged;
    boost::signals2::signal<bool(boost::shared_ptr<ClipLookPreset> const&),
                            boost::signals2::optional_last_value<bool>>
        lookDroppedOnTimeline;
    boost::signals2::signal<void(QList<boost::shared_ptr<TOVA::Clip>> const&)> clipsAddedToTimelineByUser;

    timeline_win(boost::shared_ptr<TimelineGuiSettings> const& settings, ThumbnailRenderQueue* queue,
                 QWidget* parent = nullptr);
    ~timeline_win() override;

    SequencePtr getTimeLine() const override;
    SequenceList getSequences() const override;
    int getItemCountToExport(bool selectedOnly) const override;
    bool hasSoundToExport() const override;
    TIMELINE::frame_t getFrame() override;
    void setFrame(TIMELINE::frame_t const& frame) override;
    void openSequence(QModelIndex const& index, SequencePtr const& sequence, int timelineVersion) override;

    TimelineToolbar* createToolbar() const;
    void addToolActionsToMenu(QMenu* menu);
    void addToolActionsToAppActions(ZarnTovaApplicationActions* actions);
    bool isSnappingEnabled() const;
    void useTool(int id);
    TimelineMasterView* currentView() const;
    void closeAllTabs();
    TimelineTabWidget* tabWidget() const { return m_tabs; }
    QList<QAction*> editActions() const;
    QSlider* widthSlider() const { return m_widthSlider; }
    QSlider* heightSlider() const { return m_heightSlider; }
    QMenu* tabContextMenu() const { return m_tabMenu; }

signals:
    void addClipToBin(Clipptr_t const& clip);
    void addMarkerRequested(int rating);
    void sequenceRenamed(QModelIndex const& index);
    void timelineClicked();

public slots:
    void openSequence(QModelIndex const& index, SequencePtr const& sequence);
    void setTimeLine(QModelIndex const& index, SequencePtr const& sequence);
    void splitAtScrubber();
    void clipToStart();
    void clipToEnd();
    void scaleTrackHeight(int percent);
    void appendSpacerSlug();
    void appendClipsAndNotify(LazyClipList const& clips);
    void deleteSelected();
    void rippleDeleteSelected();
    void refresh();
    void fitTimelineInWindow();
    void zoomInOnScrubber();
    void zoomOutOnScrubber();
    void appendClipReferences(boost::shared_ptr<TIMELINE::Track> const& track, LazyClipList const& clips);
    void removeClips(boost::shared_ptr<TIMELINE::Track> const& track, LazyClipList const& clips);
    void addVideoTrackToActiveTimeline();
    void addAudioTrackToActiveTimeline();
    void setSnappingEnabled(bool enabled);
    void removeTab(int index);
    void contextTabRename();
    void onSequenceRenamed(SequencePtr const& sequence);
    void onSequencesDeleted();
    void onSequencesDeletedFrom(QAbstractItemModel* model);
    void onSequencesDeleted(SequenceList const& sequences);
    void onTabChanged(int index);
    void onToolChanged(int id);
    void onZoomSliderMoved(int value);
    void onZoomSliderReleased();
    void onZoomSliderHeightMoved(int value);
    void onZoomSliderHeightReleased();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window holds the keyboard after a click on its view: a key the view's focused item takes (an
    // edge handle's nudge) is asked of the view before the window's shortcuts.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TimelineMasterView* addTab(SequencePtr const& sequence);
    int getIndexOf(SequencePtr const& sequence) const;
    TimelineView* currentTimelineView() const;
    void removeMasterView(TimelineMasterView* view);
    // The snapping action is checked exactly when the display settings have snapping on.
    void showSnappingState();

    TimelineTabWidget* m_tabs = nullptr;
    QList<TimelineMasterView*> m_views;
    boost::shared_ptr<TimelineGuiSettings> m_settings;
    // The bin item each open sequence came from. Weak: a sequence whose tab is closed and whose bin item is
    // gone must go too, with every clip it holds.
    struct BinOrigin
    {
        QPersistentModelIndex index;
        boost::weak_ptr<TIMELINE::TimeLine_Core> sequence;
    };
    std::vector<BinOrigin> m_binOrigins;
    void setBinOrigin(QModelIndex const& index, SequencePtr const& sequence);
    // Forgets the origins of sequences no tab shows any more.
    void dropClosedOrigins();
    ThumbnailRenderQueue* m_queue;
    // Without a parent until a toolbar takes them; watched, so the window frees them only then.
    QPointer<TimelineToolDropDown> m_tools;
    QPointer<QSlider> m_widthSlider;
    QPointer<QSlider> m_heightSlider;
    QMenu* m_tabMenu;
    boost::shared_ptr<BoostConnectionList> m_connections;
    int m_timelineVersion = 2;
    QAction* m_rippleDelete;
    QAction* m_addVideoTrack;
    QAction* m_addAudioTrack;
    QAction* m_zoomIn;
    QAction* m_zoomOut;
    QAction* m_snapping;
};
