/*
 * Declares a thumbnail strip fed by a viewer: slots take in clip lists, frame numbers and stills,
 * and signals pass opening and export requests outward. The raw pointers to a model and a proxy
 * are there for callers to read, while the clips and the timeline are held by shared pointers. Two
 * frame counts are kept side by side, one for the clip and one for the timeline, and they must not
 * be mixed up.
 */
#pragma once

#include "export/formats/OpenInMode.h"
#include "ui/browser/model/BrowserThumbnailView.h"
#include "ui/tools/framing/StillFilmstripSource.h"
#include "ui/widgets/TovaExportSource.h"

#include <QItemSelection>
#include <QList>
#include <QMap>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>

// These types appear below just as pointers or shared_ptr arguments, so a declaration is enough. A
// source file that dereferences one needs its full header.
class BinTreeModel;
class BoostConnectionList;
class ClipLookPreset;
class QSortFilterProxyModel;
class ThumbnailRenderQueue;
class TovaMenu;
class ZarnTovaGeneralSettings;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class BinClip;
class Clip;
class LazyClip;
} // namespace TOVA

// The strip of stills that follows the viewer: the stills of the clips the viewer shows, held in each
// clip's still store. Types are spelled as the viewer's signals spell them, so that connectTo can join
// them by signature.
class StillFilmstripView : public BrowserThumbnailView, public TovaExportSource, public StillFilmstripSource
{
    Q_OBJECT
public:
    using Clipptr_t = boost::shared_ptr<TOVA::Clip>;
    using ClipptrList = QList<Clipptr_t>;
    using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
    using LazyClipList = QList<boost::shared_ptr<TOVA::LazyClip>>;
    using nframe_t = std::int64_t;
    using ClipLookPresetPtr = boost::shared_ptr<ClipLookPreset>;

    // Both constants are built from bare numbers, so the compiler will not notice here if the
    // values in OpenInMode.h are renumbered.
    static constexpr OpenInMode OpenInPhotoshop = OpenInMode(2);
    static constexpr OpenInMode OpenInLightroom = OpenInMode(3);

    // A Boost signal and not a Qt one, so a listener can answer with a bool. With the default
    // combiner the call yields an optional: the last slot's answer, or nothing when no slot is
    // connected.
    boost::signals2::signal<bool(ClipLookPresetPtr)> lookDropped;

    StillFilmstripView(ThumbnailRenderQueue* queue,
                       boost::shared_ptr<ZarnTovaGeneralSettings> const& settings, QWidget* parent = nullptr);
    ~StillFilmstripView() override;

    // The argument is a plain QObject, so the compiler cannot check that the viewer has the
    // expected signals; a mismatch in a join by signature shows up at run time.
    void connectTo(QObject* viewer);
    // Counts within the clip; timelineFrame() gives the position on the timeline.
    nframe_t getFrameNumber() const { return m_clipFrame; }
    ClipptrList getAllStills() const override;
    ClipptrList getSelectedStills() const override;
    int getItemCountToExport(bool selectedOnly) const override;
    void onStillsAboutToBeReset();
    void onStillsReset();

    BinTreeModel* stillsModel() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    TovaMenu* labelMenu() const { return m_labelMenu; }
    TovaMenu* ratingMenu() const { return m_ratingMenu; }
    nframe_t timelineFrame() const { return m_timelineFrame; }
    // The entries of a context menu as it would open now.
    QStringList contextMenuTexts() const;

signals:
    void openClipsInViewerRequested(ClipptrList const& clips);
    void openTimelineInViewerRequested(TimelinePtr const& timeline, nframe_t frame);
    void countChanged(int count);
    // The two overloads share a name, so a connect by member pointer has to pick one, for instance
    // with qOverload.
    void exportSnapshotRequested(Clipptr_t const& clip, long frame);
    void exportSnapshotRequested(QList<Clipptr_t> const& clips, OpenInMode mode);

public slots:
    // A connect by signature compares the parameter types as text. int64_t and nframe_t may be the
    // same type to the compiler, yet swapping one for the other here would stop such a connect
    // from matching.
    void onClipListChanged(TimelinePtr const& timeline, Clipptr_t const& viewerClip,
                           QList<Clipptr_t> const& clipList, int64_t clipFrameNum, int64_t tlFrameNum);
    // The map orders its keys by shared_ptr comparison, so iterating it gives no meaningful order
    // of clips.
    void addStills(QMap<Clipptr_t, LazyClipList> const& stills);
    void addStill(Clipptr_t const& clip, nframe_t frameNumber);
    void selectNextClip();
    void selectPrevClip();
    void zoom(int height);
    void exportSnapshotSelected();
    void sendToAnotherApp(OpenInMode mode);
    void sendToPhotoshop();
    void sendToLightroom();
    void onSelectionChanged(QItemSelection const& selected, QItemSelection const& deselected);
    void onRowsRemoved(QModelIndex const& parent, int first, int last);
    void onRowsInserted(QModelIndex const& parent, int first, int last);
    void onLabelSelected();
    void onRatingSelected();
    void setLabel(int label);
    void setRating(int rating);
    void deleteSelected();
    void renameSelected();
    void sortBy();
    void findDuplicates();
    void selectDuplicates(QList<QModelIndex> const& indexes, QString const& fieldName);

protected:
    // Qt calls this for objects on which the strip was installed as a filter. Returning true keeps
    // the event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Rebuilds the strip from the clips a viewer reports.
    void showStillsOf(TimelinePtr const& timeline, Clipptr_t const& viewerClip,
                      QList<Clipptr_t> const& clipList, int64_t tlFrameNum);
    bool onKeyCode(int key, QString const& text);
    void selectAdjacent(int step);
    int rowCount() const;
    QModelIndexList selectedSourceRows() const;
    ClipptrList loadSelectedClips() const;
    TovaMenu* buildContextMenu() const;

    ThumbnailRenderQueue* m_queue;
    BinTreeModel* m_model;
    // Once a proxy sorts or filters, its row numbers differ from those of its source, so indexes
    // must pass through mapToSource or mapFromSource before they cross over.
    QSortFilterProxyModel* m_proxy;
    bool m_menuOpen = false;
    // Shared ownership: a clip stays alive while it is held here, even if the viewer has let go of
    // it.
    Clipptr_t m_viewerClip;
    ClipptrList m_clipList;
    // Set by a report that found no memory, until one is shown whole.
    bool m_noMemorySaid = false;
    boost::shared_ptr<BoostConnectionList> m_connections;
    // Both menus start out null, and the public getters return them without a check.
    TovaMenu* m_labelMenu = nullptr;
    TovaMenu* m_ratingMenu = nullptr;
    nframe_t m_clipFrame = 0;
    TimelinePtr m_timeline;
    nframe_t m_timelineFrame = 0;
    boost::shared_ptr<TOVA::BinClip> m_viewerStillsBin;
    boost::shared_ptr<TOVA::BinClip> m_sequenceStillsBin;
    boost::shared_ptr<ZarnTovaGeneralSettings> m_settings;
    int m_colorVersion = 3;
};
