/*
 * Presents the markers of a list of clips as table rows, in clip order, and turns marker edits
 * into commands. A new clip list is spliced into the old one where possible, telling the views
 * only what left and what came, and otherwise resets the model. Marker changes inside a clip
 * arrive through its markersChanged signal and are told the same way. m_shown holds, for each
 * clip, the markers the views were last told of, and m_rows the flat list made from it. Every end
 * call must find m_rows already matching the announced step, which is why the rows are held while
 * steps are told.
 */
#include "ui/tools/markers/MarkerListModel.h"

#include "clip/Clip.h"
#include "clip/ClipStillStore.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/AudioClip.h"
#include "core/PointerSlots.h"
#include "ui/tools/markers/MarkerCommands.h"
#include "ui/tools/markers/MarkerThumbnailHandler.h"

#include <QBrush>
#include <QIcon>
#include <QPointer>
#include <QThread>
#include <QUndoCommand>

#include <boost/make_shared.hpp>

#include <algorithm>

namespace {
constexpr int ColumnCount = 7;
constexpr int ThumbnailCoalesceMs = 100;
} // namespace

MarkerListModel::MarkerListModel(QObject* parent)
    : QAbstractTableModel(parent), m_placeholder(256, 128), m_thumbnailTimer(new QTimer(this)),
      m_rowsExpiry(new QTimer(this)), m_leavingTimer(new QTimer(this))
{
    // A zero interval fires once control is back in the event loop: the rows are built once, serve
    // the reads of that turn, and are then dropped so that the next read asks the clips again.
    m_rowsExpiry->setSingleShot(true);
    m_rowsExpiry->setInterval(0);
    connect(m_rowsExpiry, &QTimer::timeout, this, [this] { forgetRows(); });
    m_leavingTimer->setInterval(0);
    connect(m_leavingTimer, &QTimer::timeout, this, [this] {
        // About 50 ms of a turn at most, for clips of a long cut.
        std::size_t const batch = 512;
        // Shrinking from the end drops at most 512 references a turn: 1200 clips go as 512, 512
        // and 176. The turn that empties the list also frees its storage and stops the timer.
        m_leaving.resize(m_leaving.size() - std::min(batch, m_leaving.size()));
        if (m_leaving.empty()) {
            m_leaving.shrink_to_fit();
            m_leavingTimer->stop();
        }
    });
    FramingTypes::registerMetaTypes();
    m_placeholder.fill(Qt::black);
    m_thumbnailTimer->setSingleShot(true);
    m_thumbnailTimer->setInterval(ThumbnailCoalesceMs);
    connect(m_thumbnailTimer, &QTimer::timeout, this, &MarkerListModel::updateThumbnails);
}

MarkerListModel::~MarkerListModel()
{
    // The clips may outlive the model, and the connected lambdas use its bare pointer, so the
    // connections must be cut before it goes.
    for (auto& entry : m_followed)
        entry.second.connection.disconnect();
}

void MarkerListModel::setViewerClip(Clipptr_t const& clip)
{
    if (clip != m_viewerClip)
        m_viewerClip = clip;
}

void MarkerListModel::setClipList(ClipptrList const& clips)
{
    // The splice either does the whole change, announcements included, or returns false before it
    // has told the views anything.
    if (spliceClipList(clips))
        return;
    // What the reset lets go (a project opened in place of the one shown) goes over the turns after it.
    std::vector<Clipptr_t> leaving;
    // Extra references taken before the containers below are overwritten, so that none of those
    // assignments is the last release of a clip.
    leaving.reserve(std::size_t(m_clips.size() + m_previousOffsets.size()) + m_followed.size());
    for (Clipptr_t const& clip : m_clips)
        if (clip)
            leaving.push_back(clip);
    for (auto it = m_previousOffsets.keyBegin(); it != m_previousOffsets.keyEnd(); ++it)
        leaving.push_back(*it);
    for (auto const& entry : m_followed)
        leaving.push_back(entry.second.held);
    beginResetModel();
    // A reset tells every row anew: the offsets before it, which may name the clips of a timeline closed
    // since, are not kept for the next splice.
    m_previousOffsets = m_offsets;
    m_clips = clips;
    // Without this, rows() would hand back the held rows of the old list. The call below then
    // fills m_rows and m_shown from the new clips while the reset is still open.
    forgetRows();
    m_shown.clear();
    rows();
    m_thumbnails.clear();
    m_pendingThumbnails.clear();
    connectToClips();
    endResetModel();
    releaseInTurns(std::move(leaving));
}

void MarkerListModel::releaseInTurns(std::vector<Clipptr_t>&& clips)
{
    if (clips.empty())
        return;
    if (m_leaving.empty())
        m_leaving = std::move(clips);
    else
        m_leaving.insert(m_leaving.end(), clips.begin(), clips.end());
    if (!m_leavingTimer->isActive())
        m_leavingTimer->start();
}

// Takes each clip's marker list once and hands the same lists back through markers, so the rows
// and the m_shown entries made from them cannot differ. The clips from `from` up to, but not
// including, `to` must not be null.
QVector<MarkerListModel::Row> MarkerListModel::rowsOf(ClipptrList const& clips, int from, int to,
                                                      QVector<QList<MarkerPtr>>& markers)
{
    QVector<Row> rows;
    for (int i = from; i < to; ++i) {
        markers.push_back(clips.at(i)->getMarkers());
        for (MarkerPtr const& marker : qAsConst(markers.back()))
            rows.push_back({marker, clips.at(i)});
    }
    return rows;
}

// Rows A B C with X Y inserted at offset 1 become A X Y B C.
void MarkerListModel::insertRowsAt(QVector<Row>& rows, int offset, QVector<Row> const& inserted)
{
    // One joined copy, not an insert a row.
    QVector<Row> joined;
    joined.reserve(rows.size() + inserted.size());
    for (int k = 0; k < offset; ++k)
        joined.push_back(rows.at(k));
    for (Row const& row : inserted)
        joined.push_back(row);
    for (int k = offset; k < rows.size(); ++k)
        joined.push_back(rows.at(k));
    rows = std::move(joined);
}

// Treats the change as one stretch between an unchanged head and tail. From A B C D to A X D the
// head is 1 and the tail 1, so two clips go and one comes. False means nothing was told and the
// caller must reset.
bool MarkerListModel::spliceClipList(ClipptrList const& clips)
{
    // What the views were last shown, and what the edit kept of it at either end.
    if (m_shown.size() != m_clips.size() || !listUsable() || clips.isEmpty() || !clips.first())
        return false;
    int head = 0;
    while (head < m_clips.size() && head < clips.size() && m_clips.at(head) == clips.at(head))
        ++head;
    // The tail may use only what the head left, or a repeated clip would count twice: from A A to
    // A the head is 1, the tail 0, and one clip goes.
    int tail = 0;
    while (tail < m_clips.size() - head && tail < clips.size() - head &&
           m_clips.at(m_clips.size() - 1 - tail) == clips.at(clips.size() - 1 - tail))
        ++tail;
    int const gone = m_clips.size() - head - tail;
    int const come = clips.size() - head - tail;
    // An equal list, a list with neither end in common, or a null clip among those that come is
    // left to the reset.
    if ((gone == 0 && come == 0) || head + tail == 0 ||
        std::any_of(clips.begin() + head, clips.end() - tail, [](Clipptr_t const& clip) { return !clip; }))
        return false;
    // The stretch may still contain kept clips. If they can be told apart in a few runs only the
    // rest is announced; otherwise the whole stretch is replaced below.
    if (spliceRuns(clips, head, gone, come))
        return true;

    // Counted from m_shown, not from the clips' present markers, because the views number their
    // rows by what they were last told.
    int offset = 0;
    for (int i = 0; i < head; ++i)
        offset += m_shown.at(i).size();
    int removed = 0;
    for (int i = head; i < head + gone; ++i)
        removed += m_shown.at(i).size();
    // The rows without the clips taken out, copied once: the views read them while they are told.
    QVector<Row> staged;
    staged.reserve(m_rows.size() + 1);
    for (int i = 0; i < m_clips.size(); ++i)
        if ((i < head || i >= head + gone) && m_clips.at(i))
            for (MarkerPtr const& marker : m_shown.at(i))
                staged.push_back({marker, m_clips.at(i)});
    // Copied out now, since m_clips is replaced before followSplice needs these clips.
    ClipptrList const leaving = m_clips.mid(head, gone);
    if (removed > 0)
        beginRemoveRows(QModelIndex(), offset, offset + removed - 1);
    for (int i = head; i < head + gone; ++i)
        for (MarkerPtr const& marker : m_shown.at(i))
            m_thumbnails.remove(marker);
    // The clip list stays until the new one is taken whole: its copy is shared with the caller, and
    // taking clips out of it would copy all of a long sequence's. Until then the sizes differ, which the
    // following of a clip's markers waits for.
    m_shown.remove(head, gone);
    m_rows = staged;
    // endRemoveRows makes the views read the model. Without the hold, rows() would rebuild from
    // m_clips, which still lists the clips just taken out.
    m_rowsHeld = true;
    if (removed > 0)
        endRemoveRows();
    // Before the rows come in: the views place them among kept rows sorted by their new times.
    tellMovedTimes(head, gone);

    QVector<QList<MarkerPtr>> incoming;
    QVector<Row> const rowsIn = rowsOf(clips, head, head + come, incoming);
    if (!rowsIn.isEmpty()) {
        beginInsertRows(QModelIndex(), offset, offset + rowsIn.size() - 1);
        insertRowsAt(staged, offset, rowsIn);
    }
    m_clips = clips;
    for (int k = 0; k < incoming.size(); ++k)
        m_shown.insert(head + k, incoming.at(k));
    m_rows = staged;
    m_rowsHeld = true;
    if (!rowsIn.isEmpty())
        endInsertRows();
    followSplice(leaving, clips.mid(head, come));
    m_rowsExpiry->start();
    return true;
}

// Works in two halves: first it only checks and counts, so that a false return leaves the model
// untouched; then it announces each run of removed clips and each run of inserted ones separately.
bool MarkerListModel::spliceRuns(ClipptrList const& clips, int head, int gone, int come)
{
    // A sequence lists its tracks' clips one track after another: an edit of a slug and its sound changes
    // the list in a place for each track, and what lies between is most of a long sequence. Within it only
    // the clips that left or came are told, where the kept ones keep their order.
    constexpr int MostRuns = 16;
    PointerSlots<TOVA::Clip> before{size_t(gone)};
    PointerSlots<TOVA::Clip> after{size_t(come)};
    // Each clip has to get its own place in the stretch as its slot number. A null or a repeated
    // clip declines, because membership alone decides below what is kept.
    for (int i = head; i < head + gone; ++i)
        if (!m_clips.at(i) || before.insert(m_clips.at(i).get()) != i - head)
            return false;
    for (int i = head; i < head + come; ++i)
        if (after.insert(clips.at(i).get()) != i - head)
            return false;
    std::vector<TOVA::Clip const*> keptBefore;
    std::vector<TOVA::Clip const*> keptAfter;
    // Removed and inserted runs are counted together. From P A Q B R to P C Q D R the stretch is A
    // Q B against C Q D: Q is kept, two runs go and two come, which makes 4.
    int runs = 0;
    for (int i = head; i < head + gone; ++i) {
        if (after.contains(m_clips.at(i).get()))
            keptBefore.push_back(m_clips.at(i).get());
        else if (i == head || after.contains(m_clips.at(i - 1).get()))
            ++runs;
    }
    for (int i = head; i < head + come; ++i) {
        if (before.contains(clips.at(i).get()))
            keptAfter.push_back(clips.at(i).get());
        else if (i == head || before.contains(clips.at(i - 1).get()))
            ++runs;
    }
    // Kept clips that changed order among themselves cannot be told by taking out and putting in
    // only the others.
    if (keptBefore != keptAfter || runs > MostRuns)
        return false;

    // Row at which each clip starts, with the total at the end: marker counts of 2, 0 and 3 give
    // 0, 2, 2, 5, so the last clip owns rows 2 to 4.
    std::vector<int> starts(size_t(m_clips.size()) + 1, 0);
    for (int i = 0; i < m_clips.size(); ++i)
        starts[size_t(i) + 1] = starts[size_t(i)] + m_shown.at(i).size();
    QVector<Row> staged;
    staged.reserve(starts.back());
    for (int i = 0; i < m_clips.size(); ++i)
        for (MarkerPtr const& marker : m_shown.at(i))
            staged.push_back({marker, m_clips.at(i)});
    ClipptrList leaving;
    ClipptrList arriving;
    // Runs taken out from the last, so that the rows before each stay where they were counted.
    for (int end = head + gone; end > head;) {
        if (after.contains(m_clips.at(end - 1).get())) {
            --end;
            continue;
        }
        int first = end - 1;
        while (first > head && !after.contains(m_clips.at(first - 1).get()))
            --first;
        int const offset = starts[size_t(first)];
        int const removed = starts[size_t(end)] - offset;
        if (removed > 0)
            beginRemoveRows(QModelIndex(), offset, offset + removed - 1);
        for (int i = first; i < end; ++i) {
            leaving << m_clips.at(i);
            for (MarkerPtr const& marker : m_shown.at(i))
                m_thumbnails.remove(marker);
        }
        // Rows, m_shown and m_clips are cut together, so the two lists agree in size whenever a
        // view is told, unlike in the plain splice.
        staged.remove(offset, removed);
        m_shown.remove(first, end - first);
        m_clips.erase(m_clips.begin() + first, m_clips.begin() + end);
        m_rows = staged;
        m_rowsHeld = true;
        if (removed > 0)
            endRemoveRows();
        end = first;
    }
    // Before the rows come in: the views place them among kept rows sorted by their new times.
    tellMovedTimes(0, 0);
    // Runs put in from the first: the list before each is then the new one's.
    int offset = starts[size_t(head)];
    for (int i = head; i < head + come;) {
        if (before.contains(clips.at(i).get())) {
            // m_shown is read with the new list's index: everything before i already matches that
            // list, so entry i belongs to this kept clip.
            offset += m_shown.at(i).size();
            ++i;
            continue;
        }
        int last = i + 1;
        while (last < head + come && !before.contains(clips.at(last).get()))
            ++last;
        QVector<QList<MarkerPtr>> incoming;
        QVector<Row> const rowsIn = rowsOf(clips, i, last, incoming);
        if (!rowsIn.isEmpty()) {
            beginInsertRows(QModelIndex(), offset, offset + rowsIn.size() - 1);
            insertRowsAt(staged, offset, rowsIn);
        }
        for (int k = i; k < last; ++k) {
            arriving << clips.at(k);
            m_clips.insert(k, clips.at(k));
            m_shown.insert(k, incoming.at(k - i));
        }
        m_rows = staged;
        m_rowsHeld = true;
        if (!rowsIn.isEmpty())
            endInsertRows();
        offset += rowsIn.size();
        i = last;
    }
    // The contents are equal by now; the assignment goes back to sharing the caller's list.
    m_clips = clips;
    followSplice(leaving, arriving);
    m_rowsExpiry->start();
    return true;
}

// from and skipped name the clips that m_clips still lists but m_shown has already dropped. The
// plain splice passes its removed stretch; spliceRuns has cut both lists and passes 0, 0. With
// from 2 and skipped 3, clip 5 finds its markers at entry 2 of m_shown.
void MarkerListModel::tellMovedTimes(int from, int skipped)
{
    // Both maps are ordered by clip: one walk finds the clips whose offset changed. A clip in one map
    // only reads 0 from the other.
    PointerSlots<TOVA::Clip> moved{size_t(m_offsets.size())};
    // With A at 0 and B at 100 before, and B at 124 and C at 50 after, B and C count as moved. A
    // does not, since a missing entry reads as 0.
    auto before = m_previousOffsets.cbegin();
    auto after = m_offsets.cbegin();
    while (before != m_previousOffsets.cend() || after != m_offsets.cend()) {
        if (after == m_offsets.cend() || (before != m_previousOffsets.cend() && before.key() < after.key())) {
            if (before.value() != 0)
                moved.insert(before.key().get());
            ++before;
        } else if (before == m_previousOffsets.cend() || after.key() < before.key()) {
            if (after.value() != 0)
                moved.insert(after.key().get());
            ++after;
        } else {
            if (before.value() != after.value())
                moved.insert(after.key().get());
            ++before;
            ++after;
        }
    }
    // Becomes the base of the next comparison even when no clip moved.
    m_previousOffsets = m_offsets;
    if (moved.empty())
        return;
    // One span from the first moved row to the last: the views check each told row against its
    // neighbours, which must then hold their new times too.
    int row = 0;
    int first = -1;
    int last = -1;
    for (int i = 0; i < m_clips.size(); ++i) {
        if (i >= from && i < from + skipped)
            continue;
        int const shown = m_shown.at(i < from ? i : i - skipped).size();
        if (shown > 0 && m_clips.at(i) && moved.contains(m_clips.at(i).get())) {
            if (first < 0)
                first = row;
            last = row + shown - 1;
        }
        row += shown;
    }
    int const column = getTimelineFrameNumberColumn();
    if (first >= 0)
        emit dataChanged(index(first, column), index(last, column), {Qt::DisplayRole});
}

// Builds the followed map afresh from the whole list, with one connection for each marker owner.
// uses counts the listed clips that share it: three clips with one owner give one connection and a
// count of 3.
void MarkerListModel::connectToClips()
{
    std::unordered_map<TOVA::Clip const*, Followed> followed;
    followed.reserve(m_clips.size());
    for (Clipptr_t const& clip : m_clips) {
        TOVA::Clip const* const owner = TOVA::AudioClip::markerOwner(clip);
        if (!owner)
            continue;
        if (auto const listed = followed.find(owner); listed != followed.end()) {
            ++listed->second.uses;
            continue;
        }
        if (auto const kept = m_followed.find(owner); kept != m_followed.end()) {
            // The count starts over because this walk counts every listed clip. The entry leaves
            // m_followed, as whatever remains there is disconnected after the loop.
            kept->second.uses = 1;
            followed.emplace(owner, kept->second);
            m_followed.erase(kept);
            continue;
        }
        followed.emplace(owner, follow(clip, owner));
    }
    // The owners no longer listed.
    for (auto& entry : m_followed)
        entry.second.connection.disconnect();
    m_followed = std::move(followed);
}

void MarkerListModel::followSplice(ClipptrList const& gone, ClipptrList const& come)
{
    // Only what the edit changed: a walk of every listed clip holds the window after each edit of a long
    // sequence.
    for (Clipptr_t const& clip : come) {
        // Arrivals are counted before departures, so an owner whose one clip is exchanged for
        // another goes from 1 to 2 and back to 1 and keeps its connection.
        TOVA::Clip const* const owner = TOVA::AudioClip::markerOwner(clip);
        if (!owner)
            continue;
        if (auto const kept = m_followed.find(owner); kept != m_followed.end())
            ++kept->second.uses;
        else
            m_followed.emplace(owner, follow(clip, owner));
    }
    for (Clipptr_t const& clip : gone) {
        // Null owners are never put in the map, so a clip without one finds nothing and is passed
        // over.
        auto const kept = m_followed.find(TOVA::AudioClip::markerOwner(clip));
        if (kept == m_followed.end() || --kept->second.uses > 0)
            continue;
        kept->second.connection.disconnect();
        m_followed.erase(kept);
    }
}

// Starts a use count of 1 for the clip that asked. The held reference keeps the owner alive, so
// the bare pointer used as map key stays valid as long as the entry.
MarkerListModel::Followed MarkerListModel::follow(Clipptr_t const& clip, TOVA::Clip const* owner)
{
    // A channel copy hands its signal on to its owner, so the owner's alone tells of both.
    Clipptr_t const held =
        owner == clip.get() ? clip : boost::static_pointer_cast<TOVA::AudioClip>(clip)->editOwner();
    QPointer<MarkerListModel> const self(this);
    return Followed{held, held->markersChanged.connect([this, self, owner] {
                        // On the model's own thread the views are told at once, before the signal
                        // returns. From another thread the call is queued, and the model may be
                        // gone when it runs, hence the check of self.
                        if (QThread::currentThread() == thread()) {
                            followMarkers(owner);
                            return;
                        }
                        QMetaObject::invokeMethod(
                            this,
                            [self, owner] {
                                if (self)
                                    self->followMarkers(owner);
                            },
                            Qt::QueuedConnection);
                    }),
                    1};
}

// Compares, for every listed clip of this owner, the markers last shown with those it has now, and
// announces the difference. Clips that share the owner each have rows of their own, so the walk
// does not stop at the first match.
void MarkerListModel::followMarkers(TOVA::Clip const* owner)
{
    // What the views were last shown: the rows are staged from it through every announced step.
    if (m_shown.size() != m_clips.size())
        return;
    QVector<Row> staged;
    for (int i = 0; i < m_clips.size(); ++i)
        if (m_clips.at(i))
            for (MarkerPtr const& marker : m_shown.at(i))
                staged.push_back({marker, m_clips.at(i)});
    // Called between each begin and end, so that the views read exactly the step announced. Rows
    // rebuilt from the clips would already show the changes of later clips with the same owner.
    auto const hold = [this, &staged] {
        m_rows = staged;
        m_rowsHeld = true;
    };
    int offset = 0;
    for (int i = 0; i < m_clips.size(); ++i) {
        Clipptr_t const& clip = m_clips.at(i);
        if (!clip)
            continue;
        QList<MarkerPtr> const old = m_shown.at(i);
        if (TOVA::AudioClip::markerOwner(clip) != owner) {
            offset += old.size();
            continue;
        }
        QList<MarkerPtr> const now = clip->getMarkers();
        // Old a b c d against new a x d gives head 1 and tail 1: rows offset + 1 and offset + 2
        // go, and one row comes in at offset + 1.
        int head = 0;
        while (head < old.size() && head < now.size() && old.at(head) == now.at(head))
            ++head;
        int tail = 0;
        while (tail < old.size() - head && tail < now.size() - head &&
               old.at(old.size() - 1 - tail) == now.at(now.size() - 1 - tail))
            ++tail;
        int const removed = old.size() - head - tail;
        int const added = now.size() - head - tail;
        if (removed > 0) {
            beginRemoveRows(QModelIndex(), offset + head, offset + head + removed - 1);
            // A marker that only changed its place is removed and inserted again but keeps its
            // thumbnail.
            for (int k = head; k < head + removed; ++k)
                if (!now.contains(old.at(k)))
                    m_thumbnails.remove(old.at(k));
            staged.remove(offset + head, removed);
            hold();
            m_shown[i] = old.mid(0, head) + old.mid(head + removed);
            endRemoveRows();
        }
        if (added > 0) {
            beginInsertRows(QModelIndex(), offset + head, offset + head + added - 1);
            for (int k = 0; k < added; ++k)
                staged.insert(offset + head + k, Row{now.at(head + k), clip});
            hold();
            m_shown[i] = now;
            endInsertRows();
        }
        m_shown[i] = now;
        // The same markers in the same order: their values changed.
        if (removed == 0 && added == 0 && !now.isEmpty())
            emit dataChanged(index(offset, 0), index(offset + now.size() - 1, ColumnCount - 1), {});
        // Steps by the new count, since the staged rows before the next clip already have the
        // change in them.
        offset += now.size();
    }
    hold();
    m_rowsExpiry->start();
}

// Rebuilds m_rows and m_shown together when no rows are held and starts their expiry, so one turn
// of the event loop shares one build. The returned reference shows other contents after the next
// forgetRows or rebuild.
QVector<MarkerListModel::Row> const& MarkerListModel::rows() const
{
    if (!m_rowsHeld) {
        m_rows.clear();
        m_shown.resize(m_clips.size());
        for (int i = 0; i < m_clips.size(); ++i) {
            Clipptr_t const& clip = m_clips.at(i);
            // A null clip gets an empty list, which keeps m_shown in step with m_clips index by
            // index.
            m_shown[i] = clip ? clip->getMarkers() : QList<MarkerPtr>();
            for (MarkerPtr const& marker : m_shown.at(i))
                m_rows.push_back({marker, clip});
        }
        m_rowsHeld = true;
        m_rowsExpiry->start();
    }
    return m_rows;
}

// m_shown is left alone: it still says what the views were last told, and the next splice or
// marker change is measured against it.
void MarkerListModel::forgetRows() const
{
    m_rowsHeld = false;
    m_rows.clear();
}

MarkerListModel::Row const& MarkerListModel::rowAt(int row) const
{
    // Not a copy: the views and the sorting read a row's values many times per edit.
    static Row const none;
    QVector<Row> const& all = rows();
    // A row out of range, such as the -1 of an invalid index, gives the shared empty row, so
    // callers test its marker or clip for null.
    return row >= 0 && row < all.size() ? all.at(row) : none;
}

Clipptr_t MarkerListModel::getMarkerClip(MarkerPtr const& marker) const
{
    for (Clipptr_t const& clip : m_clips)
        if (clip && clip->getMarkers().contains(marker))
            return clip;
    return {};
}

void MarkerListModel::addMarker(MarkerPtr const& marker)
{
    if (m_viewerClip)
        MarkerCommands::executeCommand(
            MarkerCommands::makeAppendCommand(this, m_viewerClip, marker, nullptr));
}

void MarkerListModel::removeMarkers(QList<QModelIndex> const& indexes)
{
    if (!listUsable())
        return;
    // The indexes are turned into markers first, so that the commands are made from the markers
    // themselves and not from row numbers.
    QList<MarkerPtr> chosen;
    for (QModelIndex const& index : indexes)
        if (MarkerPtr marker = getMarkerAtIndex(index))
            chosen << marker;
    // The parent groups the removals into one command. A marker held by two listed clips gets a
    // child for each of them.
    auto* batch = new QUndoCommand(QStringLiteral("Remove Marker(s)"));
    for (Clipptr_t const& clip : m_clips) {
        if (!clip)
            continue;
        for (MarkerPtr const& marker : clip->getMarkers())
            if (chosen.contains(marker))
                MarkerCommands::makeRemoveCommand(this, clip, marker, batch);
    }
    // When nothing chosen is found in a clip no command is executed, and the batch is deleted
    // here.
    if (batch->childCount() > 0)
        MarkerCommands::executeCommand(batch);
    else
        delete batch;
}

void MarkerListModel::resetK7QMarkers()
{
    if (m_viewerClip)
        MarkerCommands::executeCommand(
            MarkerCommands::makeResetK7QMarkersCommand(this, m_viewerClip, nullptr));
}

MarkerListModel::MarkerPtr MarkerListModel::getMarkerAtRow(int row) const
{
    return rowAt(row).marker;
}

Clipptr_t MarkerListModel::getClipAtRow(int row) const
{
    return rowAt(row).clip;
}

// Looks only in the viewer clip and compares the clip's own frame numbers, not timeline frames.
// The first marker on the frame is returned.
MarkerListModel::MarkerPtr MarkerListModel::getMarkerAtFrame(long frame) const
{
    if (!m_viewerClip || !listUsable())
        return {};
    for (MarkerPtr const& marker : m_viewerClip->getMarkers())
        if (marker && marker->getFrameNumber() == frame)
            return marker;
    return {};
}

QModelIndex MarkerListModel::indexOfMarker(MarkerPtr const& marker) const
{
    // A single null clip in the list makes every lookup fail, even for markers of the other clips.
    if (std::any_of(m_clips.begin(), m_clips.end(), [](Clipptr_t const& clip) { return !clip; }))
        return {};
    QVector<Row> const& all = rows();
    auto const found =
        std::find_if(all.begin(), all.end(), [&marker](Row const& row) { return row.marker == marker; });
    return found == all.end() ? QModelIndex() : index(int(found - all.begin()), 0);
}

// The stills come in clip order and, within a clip, in the order of the markers passed in. A null
// clip or one without a store ends the walk, and the stills gathered so far are returned.
QList<boost::shared_ptr<TOVA::LazyClip>>
MarkerListModel::snapshotMarkers(QList<MarkerPtr> const& markers) const
{
    QList<boost::shared_ptr<TOVA::LazyClip>> stills;
    for (Clipptr_t const& clip : m_clips) {
        if (!clip)
            break;
        boost::shared_ptr<TOVA::ClipStillStore> const store = clip->getStillStore();
        if (!store)
            break;
        QList<MarkerPtr> const held = clip->getMarkers();
        for (MarkerPtr const& marker : markers)
            if (marker && held.contains(marker))
                stills << store->createStill(clip, marker->getFrameNumber());
    }
    return stills;
}

int MarkerListModel::rowCount(QModelIndex const& parent) const
{
    // A table row has no children, so any valid parent counts 0.
    return parent.isValid() ? 0 : rows().size();
}

int MarkerListModel::rowCountGeneralMarkers(QModelIndex const&) const
{
    QVector<Row> const& all = rows();
    return int(std::count_if(all.begin(), all.end(), [](Row const& row) {
        return row.marker && !row.marker->containsType(MarkerK7qStill);
    }));
}

int MarkerListModel::columnCount(QModelIndex const&) const
{
    return ColumnCount;
}

// A clip without an entry counts from 0. An offset of -48 and a marker at frame 10 give -38. The
// row must have a marker.
qint64 MarkerListModel::timelineFrame(Row const& row) const
{
    // Signed and 64-bit: a clip placed before the timeline start gives negative frames.
    return qint64(m_offsets.value(row.clip, 0)) + qint64(row.marker->getFrameNumber());
}

// Makes one handler for each marker and returns that same one until its entry is removed. The
// poster frame is set on a copy, so the listed clip keeps its own.
MarkerThumbnailHandler* MarkerListModel::thumbnailFor(Row const& row, QModelIndex const& index) const
{
    auto found = m_thumbnails.find(row.marker);
    if (found != m_thumbnails.end())
        return found.value().get();
    Clipptr_t const copy = row.clip->copy(false, false);
    if (copy)
        copy->setPosterFrame(row.marker->getFrameNumber());
    auto handler = boost::make_shared<MarkerThumbnailHandler>(copy, index, m_queue);
    // data() is const and asks for thumbnails, while the slot that receives the news is not const.
    auto* self = const_cast<MarkerListModel*>(this);
    connect(handler.get(), &MarkerThumbnailHandler::thumbnailChanged, self,
            &MarkerListModel::onThumbnailChanged);
    m_thumbnails.insert(row.marker, handler);
    return handler.get();
}

QVariant MarkerListModel::data(QModelIndex const& index, int role) const
{
    Row const& row = rowAt(index.row());
    if (!row.marker)
        return {};
    K7QMarker& marker = *row.marker;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return marker.getName();
        case 1:
            return QVariant::fromValue<qlonglong>(timelineFrame(row));
        case 2:
            return QVariant::fromValue<qlonglong>(marker.getFrameNumber());
        case 3:
            return marker.getRating();
        case 4:
            return MarkerConversions::toDescriptiveStrings(marker.getTypes()).join(QLatin1Char(' '));
        case 5:
            return marker.getComment();
        case 6:
            return row.clip->name();
        default:
            return {};
        }
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        // A copy: making a handler copies the clip, which may change the rows.
        Row const held = row;
        QPixmap const picture = thumbnailFor(held, index)->getThumbnail();
        // The placeholder stands in while the picture is null; a later thumbnailChanged makes the
        // views ask again.
        return QIcon(picture.isNull() ? m_placeholder : picture);
    }
    case Qt::ToolTipRole: {
        QString tip = QStringLiteral("Clip: ") + row.clip->name();
        qint64 const frame = timelineFrame(row);
        // The tooltip leaves out a negative timeline frame, though column 1 still shows it.
        if (frame >= 0)
            tip += QStringLiteral("\nTimeline frame: ") + QString::number(frame);
        if (!marker.getComment().isEmpty())
            tip += QLatin1Char('\n') + marker.getComment();
        return tip;
    }
    case Qt::ForegroundRole:
        // An alpha of 77 out of 255 draws the text at about 30 per cent.
        if (!marker.isThumbnailVisible())
            return QBrush(QColor(165, 165, 165, 77));
        return {};
    default:
        return {};
    }
}

QVariant MarkerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return {};
    static char const* const titles[ColumnCount] = {"Name",  "TL Frame", "Clip Frame", "Rating",
                                                    "Types", "Comment",  "Clipname"};
    return section < ColumnCount ? QString::fromLatin1(titles[section]) : QString();
}

bool MarkerListModel::setData(QModelIndex const&, QVariant const&, int)
{
    return false;
}

Qt::ItemFlags MarkerListModel::flags(QModelIndex const& index) const
{
    if (index.column() < 0 || index.column() >= ColumnCount)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void MarkerListModel::internalNotifyChanged(QModelIndex const& index)
{
    if (!index.isValid())
        return;
    // The parameter hides the index() method, hence this->. An empty role list tells the views
    // that any role may have changed.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1), {});
}

void MarkerListModel::onThumbnailChanged(QModelIndex const& index)
{
    // Persistent, because rows may come and go during the wait: the index moves along with its row
    // and turns invalid if the row is removed.
    m_pendingThumbnails << QPersistentModelIndex(index);
    // Each arrival starts the 100 ms anew, so a burst of thumbnails ends in one update after the
    // last of them.
    m_thumbnailTimer->stop();
    m_thumbnailTimer->start();
}

void MarkerListModel::updateThumbnails()
{
    if (m_pendingThumbnails.isEmpty())
        return;
    // The bounds start crossed, so the first valid row sets both. Pending rows 7, 3 and 12 become
    // one span from 3 to 12, which also repaints the rows between them.
    int low = rowCount();
    int high = 0;
    bool any = false;
    for (QPersistentModelIndex const& pending : m_pendingThumbnails) {
        // The row was removed while it waited; its index now reads -1.
        if (pending.row() < 0)
            continue;
        any = true;
        high = std::max(high, pending.row());
        low = std::min(low, pending.row());
    }
    m_pendingThumbnails.clear();
    if (any)
        emit dataChanged(index(low, 0), index(high, 0), {});
}
