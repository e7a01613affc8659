#pragma once

#include "ui/tools/framing/FramingTypes.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTimer>
#include <QVector>

#include <boost/shared_ptr.hpp>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class K7QMarker;
class MarkerThumbnailHandler;
class ThumbnailRenderQueue;

namespace TOVA {
class LazyClip;
} // namespace TOVA

// The markers of a list of clips, one row each in clip order, with their clip and timeline frames and a
// rendered picture of each marker's frame. The marker commands change a clip's own list and announce it
// with the clip's markersChanged; the model follows that signal of every listed clip, so an undo step shows
// here whichever list was current when it was made.
class MarkerListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using MarkerPtr = boost::shared_ptr<K7QMarker>;

    explicit MarkerListModel(QObject* parent = nullptr);
    ~MarkerListModel() override;

    Clipptr_t getViewerClip() const { return m_viewerClip; }
    void setViewerClip(Clipptr_t const& clip);
    // A list that an edit changed in one run of clips (taken out or put back), the rest kept in order,
    // removes and inserts that run's rows; any other list, also the same one, is a reset.
    void setClipList(ClipptrList const& clips);
    ClipptrList getClipList() const { return m_clips; }
    // Emits nothing: the owner sets the offsets before the list, or re-sorts its views after. A list that
    // splices tells as changed only the kept rows whose clip's offset differs from the one set before.
    void setClipTimelineOffsetMap(QMap<Clipptr_t, int> const& offsets)
    {
        m_previousOffsets = m_offsets;
        m_offsets = offsets;
    }
    QMap<Clipptr_t, int> const& getClipTimelineOffsetMap() const { return m_offsets; }
    Clipptr_t getMarkerClip(MarkerPtr const& marker) const;
    void setThumbnailRenderQueue(ThumbnailRenderQueue* queue) { m_queue = queue; }

    void addMarker(MarkerPtr const& marker);
    void removeMarkers(QList<QModelIndex> const& indexes);
    void resetK7QMarkers();

    MarkerPtr getMarkerAtIndex(QModelIndex const& index) const { return getMarkerAtRow(index.row()); }
    MarkerPtr getMarkerAtRow(int row) const;
    Clipptr_t getClipAtIndex(QModelIndex const& index) const { return getClipAtRow(index.row()); }
    Clipptr_t getClipAtRow(int row) const;
    MarkerPtr getMarkerAtFrame(long frame) const;
    QModelIndex indexOfMarker(MarkerPtr const& marker) const;
    QList<boost::shared_ptr<TOVA::LazyClip>> snapshotMarkers(QList<MarkerPtr> const& markers) const;

    static int getMarkerNameColumn() { return 0; }
    static int getTimelineFrameNumberColumn() { return 1; }
    static int getClipFrameNumberColumn() { return 2; }
    static int getRatingColumn() { return 3; }
    static int getTypesColumn() { return 4; }
    static int getCommentColumn() { return 5; }
    static int getClipnameColumn() { return 6; }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int rowCountGeneralMarkers(QModelIndex const& parent = QModelIndex()) const;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // Used by the marker tool.
    void internalNotifyChanged(QModelIndex const& index);

public slots:
    void onThumbnailChanged(QModelIndex const& index);
    void updateThumbnails();

private:
    struct Row
    {
        MarkerPtr marker;
        Clipptr_t clip;
    };
    // A reference into the held rows, or to an empty row: valid until the rows are next changed or dropped.
    Row const& rowAt(int row) const;
    // Every listed clip's markers in row order. A clip builds its marker list anew when asked, and the views
    // and proxies ask for each row many times within one turn of the event loop (a reset filters and sorts
    // every row), so the rows are kept until that turn ends; the model's own changes drop them at once.
    QVector<Row> const& rows() const;
    void forgetRows() const;
    bool listUsable() const { return !m_clips.isEmpty() && m_clips.first(); }
    // Follows the markers of every listed owner: owners already followed keep their connection, so that a
    // list that changed by an edit costs what changed, not a connection for every clip of a long sequence.
    void connectToClips();
    // The rows of one run of clips that `clips` takes out of or puts into the list, the others kept; false,
    // and nothing changed, for a list that differs otherwise.
    bool spliceClipList(ClipptrList const& clips);
    // The rows of the clips from..to, each clip's markers kept in `markers`; and rows put in at an offset.
    static QVector<Row> rowsOf(ClipptrList const& clips, int from, int to,
                               QVector<QList<MarkerPtr>>& markers);
    static void insertRowsAt(QVector<Row>& rows, int offset, QVector<Row> const& inserted);
    // The splice of the clips between the `head` kept at the start and the kept end (`gone` of them before,
    // `come` now) where the clips kept among them keep their order: false, and nothing changed, otherwise.
    bool spliceRuns(ClipptrList const& clips, int head, int gone, int come);
    // The rows of the clips whose markers `owner` keeps, moved from what was last shown to what the clips
    // hold now, announced as removed, inserted or changed rows.
    void followMarkers(TOVA::Clip const* owner);
    // The timeline frames of the kept rows whose clip moved since the offsets set before, told changed;
    // entries from..from+skipped of the clip list have no rows shown (a splice took them out).
    void tellMovedTimes(int from, int skipped);
    qint64 timelineFrame(Row const& row) const;
    MarkerThumbnailHandler* thumbnailFor(Row const& row, QModelIndex const& index) const;

    Clipptr_t m_viewerClip;
    ClipptrList m_clips;
    QMap<Clipptr_t, int> m_offsets;
    QMap<Clipptr_t, int> m_previousOffsets;
    mutable QMap<MarkerPtr, boost::shared_ptr<MarkerThumbnailHandler>> m_thumbnails;
    QPixmap m_placeholder;
    ThumbnailRenderQueue* m_queue = nullptr;
    QList<QPersistentModelIndex> m_pendingThumbnails;
    QTimer* m_thumbnailTimer;
    mutable QVector<Row> m_rows;
    mutable bool m_rowsHeld = false;
    QTimer* m_rowsExpiry;
    // Each entry's markers as the rows last showed them: what a change of the clip is told against.
    mutable QVector<QList<MarkerPtr>> m_shown;
    // Each followed owner, kept alive while it is followed so that its address names no other clip.
    struct Followed
    {
        Clipptr_t held;
        boost::signals2::connection connection;
        // How many listed clips name this owner.
        int uses = 0;
    };
    Followed follow(Clipptr_t const& clip, TOVA::Clip const* owner);
    // The owners of the clips a splice took out and put in, followed or let go by what changed.
    void followSplice(ClipptrList const& gone, ClipptrList const& come);
    std::unordered_map<TOVA::Clip const*, Followed> m_followed;
    // The clips a reset let go, dropped a batch a turn: a long cut's thousands at once hold the window.
    void releaseInTurns(std::vector<Clipptr_t>&& clips);
    std::vector<Clipptr_t> m_leaving;
    QTimer* m_leavingTimer;
};
