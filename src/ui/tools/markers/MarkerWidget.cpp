/*
 * Connects one marker model to a table and a thumbnail grid, each behind its own sort and filter
 * proxy, and turns clicks, buttons and menu actions into changes of markers. Indexes that come
 * from a view belong to its proxy and are mapped to the model before a marker is looked up;
 * selections cross between the views by the same route. setClipList and setClipViewer feed the
 * model, with one clip standing in for the channel copies of an audio clip. enableButtons
 * publishes the button states and also sorts both proxies, so it closes most paths that change
 * something.
 */
#include "ui/tools/markers/MarkerWidget.h"

#include "clip/Clip.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/AudioClip.h"
#include "core/PointerSlots.h"
#include "ui/tools/markers/MarkerButtons.h"
#include "ui/tools/markers/MarkerCommands.h"
#include "ui/tools/markers/MarkerEditDialog.h"
#include "ui/tools/markers/MarkerListModel.h"
#include "ui/tools/markers/MarkerListView.h"
#include "ui/tools/markers/MarkerProxyModels.h"
#include "ui/tools/markers/MarkerThumbnailView.h"
#include "ui/tools/markers/MarkerWidgetView.h"
#include "ui/widgets/TovaFrameSource.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int BlackClipType = 1;

// Every index in order, invalid results included.
template <class Map> QList<QModelIndex> mapEach(QList<QModelIndex> const& indexes, Map map)
{
    QList<QModelIndex> mapped;
    for (QModelIndex const& index : indexes)
        mapped << map(index);
    return mapped;
}

// The clip whose markers a clip shows: a viewer's channel copy of an audio clip shows that clip's.
TOVA::Clip const* markerOwner(Clipptr_t const& clip)
{
    return TOVA::AudioClip::markerOwner(clip);
}

// The channel copies of one audio clip would each list its markers: the first of them stands for all.
Clipptr_t standIn(ClipptrList const& clips, Clipptr_t const& clip)
{
    if (!clip)
        return clip;
    // Owners are compared, not clips, so two channel copies match though they are different
    // objects. With copies A1 and A2 in the list, in that order, a call with A2 gives A1.
    TOVA::Clip const* const owner = markerOwner(clip);
    for (Clipptr_t const& entry : clips)
        if (entry && markerOwner(entry) == owner)
            return entry;
    // No entry shares the owner, so the clip stands for itself.
    return clip;
}

// One pass with the owners seen so far: a long edit list gives the panel thousands of clips. The same pass
// finds `shown`'s stand-in among them (as standIn does), or leaves `shown`.
ClipptrList distinctByMarkers(ClipptrList const& clips, Clipptr_t& shown)
{
    ClipptrList distinct;
    PointerSlots<TOVA::Clip> owners{size_t(clips.size())};
    TOVA::Clip const* const shownOwner = shown ? markerOwner(shown) : nullptr;
    Clipptr_t found;
    for (Clipptr_t const& clip : clips) {
        // Empty entries are kept, repeated ones too, and never reach markerOwner.
        if (!clip) {
            distinct << clip;
            continue;
        }
        TOVA::Clip const* const owner = markerOwner(clip);
        // The size is read before the insert: a slot equal to it means the owner is new. With two
        // owners held, a new one gets slot 2, while a repeated one gets 0 or 1 and its clip is
        // skipped.
        int const known = int(owners.size());
        if (owners.insert(owner) == known) {
            distinct << clip;
            if (owner == shownOwner && !found)
                found = clip;
        }
    }
    if (found)
        shown = found;
    return distinct;
}

} // namespace

// The proxies, the model and the view are children of this widget, so Qt deletes them with it. The
// initialisers run in the order of the members in the header, not in the order written here.
MarkerWidget::MarkerWidget(QWidget* parent)
    : QWidget(parent), m_listProxy(new QSFProxyModelList(this)),
      m_thumbnailProxy(new QSFProxyModelThumbnail(this)), m_model(new MarkerListModel(this)),
      m_view(new MarkerWidgetView(this)),
      m_thumbnailSortColumn(MarkerListModel::getTimelineFrameNumberColumn())
{
    m_listProxy->setSourceModel(m_model);
    m_thumbnailProxy->setSourceModel(m_model);
    m_view->setModel(m_listProxy, m_thumbnailProxy);

    // Requests from the grid go to the Thumbnail slots, which read the grid's selection. The
    // buttons made below go to the List slots, which read the table's.
    connect(m_view, &MarkerWidgetView::deleteRequestedThumbnail, this,
            &MarkerWidget::removeSelectedMarkersThumbnail);
    connect(m_view, &MarkerWidgetView::deleteRequestedList, this, &MarkerWidget::removeSelectedMarkersList);
    connect(m_view, &MarkerWidgetView::openRequested, this, &MarkerWidget::openSelectedMarker);
    connect(m_view, &MarkerWidgetView::ratingRequested, this, &MarkerWidget::rateSelectedMarkers);
    connect(m_view, &MarkerWidgetView::snapshotMarkersRequestedThumbnail, this,
            &MarkerWidget::stillSnapshotMarkersThumbnail);
    connect(m_view, &MarkerWidgetView::exportSnapshotMarkersRequestedThumbnail, this,
            &MarkerWidget::exportSnapshotMarkersThumbnail);
    connect(m_view, &MarkerWidgetView::addMarkerRequested, this, &MarkerWidget::addMarkerInPlayer);
    connect(m_view, &MarkerWidgetView::removeSelectedMarkersRequested, this,
            &MarkerWidget::removeSelectedMarkersThumbnail);
    connect(m_view, &MarkerWidgetView::selectionChangedList, this, &MarkerWidget::onSelectionChangedList);
    connect(m_view, &MarkerWidgetView::clickedMarkerList, this, &MarkerWidget::openMarkerList);
    connect(m_view, &MarkerWidgetView::doubleClickedMarkerList, this, &MarkerWidget::editMarkerList);
    connect(m_view, &MarkerWidgetView::selectionChangedThumbnail, this,
            &MarkerWidget::onSelectionChangedThumbnail);
    connect(m_view, &MarkerWidgetView::clickedMarkerThumbnail, this, &MarkerWidget::openMarkerThumbnail);
    connect(m_view, &MarkerWidgetView::doubleClickedMarkerThumbnail, this,
            &MarkerWidget::editMarkerThumbnail);

    // The helper is a local and ends with the constructor. The pointers are copied out of it, and
    // the layouts below make this widget the parent of the buttons.
    MarkerButtons const buttons(this);
    m_addButton = buttons.add;
    m_removeButton = buttons.remove;
    m_editButton = buttons.edit;
    m_exportButton = buttons.exportSnapshots;
    m_stillsButton = buttons.makeStills;
    m_resetButton = buttons.reset;

    // The buttons listen to this widget's own signals instead of being set directly, so buttons
    // kept elsewhere can follow the same states.
    connect(this, &MarkerWidget::enableAddButtonList, m_addButton, &QWidget::setEnabled);
    connect(m_addButton, &QPushButton::clicked, this, &MarkerWidget::addMarkerInPlayerSlot);
    connect(this, &MarkerWidget::enableRemoveButtonList, m_removeButton, &QWidget::setEnabled);
    connect(m_removeButton, &QPushButton::clicked, this, &MarkerWidget::removeSelectedMarkersList);
    connect(this, &MarkerWidget::enableEditButtonList, m_editButton, &QWidget::setEnabled);
    connect(m_editButton, &QPushButton::clicked, this, &MarkerWidget::editSelectedMarkersList);
    connect(this, &MarkerWidget::enableExportButtonList, m_exportButton, &QWidget::setEnabled);
    connect(m_exportButton, &QPushButton::clicked, this, &MarkerWidget::exportSnapshotMarkersList);
    connect(this, &MarkerWidget::enableSnapshotButtonList, m_stillsButton, &QWidget::setEnabled);
    connect(m_stillsButton, &QPushButton::clicked, this, &MarkerWidget::stillSnapshotMarkersList);
    connect(this, &MarkerWidget::enableResetK7QMarkersButton, m_resetButton, &QWidget::setEnabled);
    connect(m_resetButton, &QPushButton::clicked, this, &MarkerWidget::resetK7QMarkers);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addSpacing(10);
    row->addWidget(m_addButton);
    row->addSpacing(5);
    row->addWidget(m_removeButton);
    row->addSpacing(5);
    row->addWidget(m_editButton);
    row->addSpacing(5);
    row->addStretch(1);
    row->addWidget(m_resetButton);
    row->addSpacing(5);
    row->addWidget(m_exportButton);
    row->addSpacing(5);
    row->addWidget(m_stillsButton);
    row->addSpacing(5);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 0, 0, 0);
    layout->addWidget(m_view);
    layout->addLayout(row);

    // Must stay last: it emits to the connections made above and uses m_resetButton directly. With
    // no viewer clip yet, adding and reloading start disabled.
    enableButtons();
}

MarkerWidget::~MarkerWidget() = default;

// The source is kept as a plain pointer and read by later calls, so it has to live as long as they
// can come. With a null source there is no seeking, and setClipList stores no timeline offsets.
void MarkerWidget::connectTo(TovaFrameNumberSource* source, ThumbnailRenderQueue* queue)
{
    m_source = source;
    m_model->setThumbnailRenderQueue(queue);
}

QWidget* MarkerWidget::getThumbnailView() const
{
    return m_view->thumbnailView();
}

// False without a viewer clip or with one of the black type. addMarker, addMarkerInPlayer and
// resetK7QMarkers test it themselves, so they do nothing in that state even when called without a
// button.
bool MarkerWidget::addingAllowed() const
{
    Clipptr_t const clip = m_model->getViewerClip();
    return clip && clip->getClipType() != BlackClipType;
}

// Publishes the states of the table's and the grid's buttons from the two selections, then sorts
// both proxies again. Code that changes markers or the sort order relies on this call for the new
// order to show.
void MarkerWidget::enableButtons()
{
    bool const adding = addingAllowed();
    QItemSelectionModel* const list = m_view->selectionModelList();
    QItemSelectionModel* const thumbnails = m_view->selectionModelThumbnail();
    // A view may have no selection model; that counts as nothing selected.
    bool const listSelected = list && list->hasSelection();
    bool const thumbnailsSelected = thumbnails && thumbnails->hasSelection();
    emit enableAddButtonList(adding);
    emit enableRemoveButtonList(listSelected);
    emit enableEditButtonList(listSelected);
    emit enableExportButtonList(listSelected);
    emit enableAddButtonThumbnail(adding);
    emit enableRemoveButtonThumbnail(thumbnailsSelected);
    emit enableEditButtonThumbnail(thumbnailsSelected);
    emit enableExportButtonThumbnail(thumbnailsSelected);
    emit enableSnapshotButtonList(listSelected);
    emit enableSnapshotButtonThumbnail(thumbnailsSelected);

    QString tip = tr("No Markers in K7Q");
    bool resettable = false;
    if (Clipptr_t const clip = m_model->getViewerClip()) {
        // With 12 such markers the tip reads "Reload 12 markers from K7Q" and the button is
        // enabled. With 0, or without a viewer clip, the first text stays and the button is off.
        std::size_t const count = clip->getK7qStillMarkerCount();
        if (count > 0) {
            tip = QStringLiteral("Reload ") + QString::number(count) + QStringLiteral(" markers from K7Q");
            resettable = true;
        }
    }
    m_resetButton->setToolTip(tip);
    emit setMarkerButtonToolTip(tip);
    emit enableResetK7QMarkersButton(resettable);

    // The table's view holds its own sort column and order. The grid is a QListView without a
    // header, so its order is kept in this widget.
    m_listProxy->sort(m_view->getSortColumnList(), m_view->getSortOrderList());
    m_thumbnailProxy->sort(m_thumbnailSortColumn, m_thumbnailSortOrder);
}

void MarkerWidget::setMarkerThumbnailSortOrder(int column, Qt::SortOrder order)
{
    m_thumbnailSortColumn = column;
    m_thumbnailSortOrder = order;
    // The new order is only stored so far; enableButtons then sorts by the two members.
    refilterThumbnails();
    enableButtons();
}

// Selection signals are cut while the filter runs. Rows that drop out of the proxy also leave the
// selection, and onSelectionChangedList would carry that half-finished state over to the grid.
void MarkerWidget::refilterList()
{
    m_view->disconnectListSelection();
    m_listProxy->refreshFilter();
    m_view->connectListSelection();
}

// The same for the grid. The disconnect and connect calls must stay paired, or the grid's
// selection no longer reaches the table.
void MarkerWidget::refilterThumbnails()
{
    m_view->disconnectThumbnailSelection();
    m_thumbnailProxy->refreshFilter();
    m_view->connectThumbnailSelection();
}

void MarkerWidget::setClipViewer(Clipptr_t const& shown)
{
    Clipptr_t const clip = standIn(m_model->getClipList(), shown);
    if (clip == m_model->getViewerClip())
        return;
    m_model->setViewerClip(clip);
    // The proxy holds a viewer clip of its own, apart from the model's. Both are set before the
    // filter runs again.
    m_listProxy->setViewerClip(clip);
    refilterList();
    enableButtons();
}

// Runs in a fixed order: viewer clip, offsets, clip list, filters, selection, buttons. The clip
// list is replaced only when its content differs, which spares the views a reset on calls that
// bring the same clips.
void MarkerWidget::setClipList(Clipptr_t const& shown, ClipptrList const& all)
{
    Clipptr_t viewerClip = shown;
    ClipptrList const clips = distinctByMarkers(all, viewerClip);
    // Read before the model is overwritten, because the choice to refilter the table compares
    // against it.
    Clipptr_t const previous = m_model->getViewerClip();
    m_model->setViewerClip(viewerClip);
    m_listProxy->setViewerClip(viewerClip);

    // The offsets come before the list: its reset sorts the views by timeline frame, which reads them.
    QMap<Clipptr_t, int> offsets;
    if (m_source) {
        // Shared, not copied, where no entry is empty (as an edit's list has none).
        ClipptrList present = clips;
        if (std::any_of(clips.begin(), clips.end(), [](Clipptr_t const& clip) { return !clip; })) {
            present.clear();
            for (Clipptr_t const& clip : clips)
                if (clip)
                    present << clip;
        }
        // Offsets are matched by position in `present`, not in `clips`. With clips A, empty, B the
        // second offset belongs to B. If fewer offsets come back than were asked for, the
        // remaining clips get no entry.
        QList<int64_t> const found = m_source->getClipTimelineOffsets(present);
        for (int i = 0; i < present.size() && i < found.size(); ++i)
            offsets.insert(present.at(i), int(found.at(i)));
    }
    // Compared before the new map replaces the old one; afterwards the two would be equal.
    bool const moved = offsets != m_model->getClipTimelineOffsetMap();
    m_model->setClipTimelineOffsetMap(offsets);

    ClipptrList const current = m_model->getClipList();
    // The lists are compared by content, not by order: A, B against B, A is no replacement, while
    // A, C or a different length is.
    bool replace = clips.size() != current.size();
    if (!replace) {
        // The slots hold bare pointers; `current` shares the clips and keeps them alive while
        // these are used.
        PointerSlots<TOVA::Clip> held{size_t(current.size())};
        for (Clipptr_t const& clip : current)
            held.insert(clip.get());
        for (int i = 0; !replace && i < clips.size(); ++i)
            replace = !held.contains(clips.at(i).get());
    }
    if (replace) {
        m_model->setClipList(clips);
    } else if (moved) {
        // Same clips, moved on the timeline: their timeline frames changed without a signal of the model.
        m_view->disconnectListSelection();
        m_listProxy->invalidate();
        m_view->connectListSelection();
        m_view->disconnectThumbnailSelection();
        m_thumbnailProxy->invalidate();
        m_view->connectThumbnailSelection();
    }

    // The table is filtered again only for a new viewer clip, the grid on every call.
    if (viewerClip != previous)
        refilterList();
    refilterThumbnails();
    QItemSelectionModel* const thumbnails = m_view->selectionModelThumbnail();
    // No selection signals came through during the refilter, so the grid's selection is copied to
    // the table by hand. The indexes go from the grid's proxy to the model and on to the table's
    // proxy.
    if (thumbnails)
        m_view->selectListItems(mapFromSourceList(mapToSourceThumbnail(thumbnails->selectedIndexes())));
    enableButtons();
}

// Only stored; stepMarker measures from it at its next call.
void MarkerWidget::updateTlFrameNum(int const& frame)
{
    m_timelineFrame = frame;
}

// The index must belong to the list proxy, as Qt does not accept an index of another model here.
// An invalid index stays invalid.
QModelIndex MarkerWidget::mapToSourceList(QModelIndex const& index) const
{
    return m_listProxy->mapToSource(index);
}

QList<QModelIndex> MarkerWidget::mapToSourceList(QList<QModelIndex> const& indexes) const
{
    return mapEach(indexes, [this](QModelIndex const& index) { return mapToSourceList(index); });
}

QModelIndex MarkerWidget::mapToSourceThumbnail(QModelIndex const& index) const
{
    return m_thumbnailProxy->mapToSource(index);
}

QList<QModelIndex> MarkerWidget::mapToSourceThumbnail(QList<QModelIndex> const& indexes) const
{
    return mapEach(indexes, [this](QModelIndex const& index) { return mapToSourceThumbnail(index); });
}

// Gives an invalid index for a marker that the table's filter hides.
QModelIndex MarkerWidget::mapFromSourceList(QModelIndex const& index) const
{
    return m_listProxy->mapFromSource(index);
}

QList<QModelIndex> MarkerWidget::mapFromSourceList(QList<QModelIndex> const& indexes) const
{
    return mapEach(indexes, [this](QModelIndex const& index) { return mapFromSourceList(index); });
}

QModelIndex MarkerWidget::mapFromSourceThumbnail(QModelIndex const& index) const
{
    return m_thumbnailProxy->mapFromSource(index);
}

QList<QModelIndex> MarkerWidget::mapFromSourceThumbnail(QList<QModelIndex> const& indexes) const
{
    return mapEach(indexes, [this](QModelIndex const& index) { return mapFromSourceThumbnail(index); });
}

// selectedRows(0) gives one index per row, where selectedIndexes would give one per cell and
// repeat a marker. It counts only rows selected in full, which is why stepMarker selects across
// all columns.
QList<QModelIndex> MarkerWidget::selectedModelRows(Side side) const
{
    if (side == Side::List) {
        QItemSelectionModel* const s = m_view->selectionModelList();
        return s ? mapToSourceList(s->selectedRows(0)) : QList<QModelIndex>();
    }
    QItemSelectionModel* const s = m_view->selectionModelThumbnail();
    return s ? mapToSourceThumbnail(s->selectedRows(0)) : QList<QModelIndex>();
}

// With nothing selected, the action covers every row the view shows after filtering, in view
// order. Stills and exports use this; removing and rating use selectedModelRows, so without a
// selection they touch nothing.
QList<QModelIndex> MarkerWidget::actionModelRows(Side side) const
{
    QList<QModelIndex> rows = selectedModelRows(side);
    if (!rows.isEmpty())
        return rows;
    // The two proxy types differ, so one is cast to the common base to give the conditional a
    // single type.
    QSortFilterProxyModel* const proxy =
        side == Side::List ? static_cast<QSortFilterProxyModel*>(m_listProxy) : m_thumbnailProxy;
    for (int row = 0; row < proxy->rowCount(); ++row)
        rows << proxy->mapToSource(proxy->index(row, 0));
    return rows;
}

void MarkerWidget::openMarker(QModelIndex const& viewIndex, Side side)
{
    // The click may be in any column, but the frame is read from the timeline frame column of the
    // same row.
    QModelIndex const frameIndex =
        viewIndex.sibling(viewIndex.row(), MarkerListModel::getTimelineFrameNumberColumn());
    QModelIndex const modelIndex =
        side == Side::List ? mapToSourceList(frameIndex) : mapToSourceThumbnail(frameIndex);
    boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(modelIndex);
    if (!marker || !marker->isThumbnailVisible())
        return;
    // toLongLong gives 0 for a cell without a number.
    qint64 const frame = m_model->data(modelIndex).toLongLong();
    if (!m_source)
        return;
    // The lower limit depends on the view: a table row at frame 0 does not move the playhead, a
    // thumbnail at frame 0 does. Negative frames are refused for both.
    if (side == Side::List ? frame > 0 : frame >= 0)
        m_source->setSequenceFrameNumber(frame);
}

void MarkerWidget::openMarkerList(QModelIndex const& index)
{
    openMarker(index, Side::List);
}

void MarkerWidget::openMarkerThumbnail(QModelIndex const& index)
{
    openMarker(index, Side::Thumbnail);
}

// Goes by the grid's current index, not its selection, so just one marker opens when several are
// selected.
void MarkerWidget::openSelectedMarker()
{
    QItemSelectionModel* const s = m_view->selectionModelThumbnail();
    if (s && s->currentIndex().isValid())
        openMarkerThumbnail(s->currentIndex());
}

void MarkerWidget::rateSelectedMarkers(int rating)
{
    for (QModelIndex const& index : selectedModelRows(Side::Thumbnail)) {
        boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(index);
        if (!marker)
            continue;
        // The rating goes into a copy, and the command receives both the marker and the copy. The
        // marker still has its old values when the command is made. Each selected marker gets a
        // command of its own.
        boost::shared_ptr<K7QMarker> const values = marker->copy();
        values->setRating(rating);
        if (Clipptr_t const clip = m_model->getMarkerClip(marker))
            MarkerCommands::executeCommand(
                MarkerCommands::makeModifyCommand(m_model, marker, values, clip, nullptr));
    }
}

void MarkerWidget::editMarkerAt(QModelIndex const& modelIndex)
{
    boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(modelIndex);
    if (!marker)
        return;
    // The marker's own clip: in a sequence's list it is often not the one under the playhead.
    Clipptr_t const clip = m_model->getMarkerClip(marker);
    if (!clip)
        return;
    MarkerEditDialog dialog;
    // The marker's index is looked up after the dialog closes. A plain QModelIndex does not follow
    // changes of the model, so the one passed in may be out of date by then.
    if (dialog.exec(marker, clip, m_model))
        m_model->internalNotifyChanged(m_model->indexOfMarker(marker));
}

void MarkerWidget::editMarkerList(QModelIndex const& index)
{
    editMarkerAt(mapToSourceList(index));
}

void MarkerWidget::editMarkerThumbnail(QModelIndex const& index)
{
    editMarkerAt(mapToSourceThumbnail(index));
}

// Of several selected rows only the first one the selection model reports is edited.
void MarkerWidget::editFirstSelected(Side side)
{
    QList<QModelIndex> const rows = selectedModelRows(side);
    if (rows.isEmpty())
        return;
    boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(rows.first());
    Clipptr_t const clip = marker ? m_model->getMarkerClip(marker) : Clipptr_t();
    if (!clip)
        return;
    MarkerEditDialog dialog;
    if (dialog.exec(marker, clip, nullptr))
        m_model->internalNotifyChanged(rows.first());
}

void MarkerWidget::editSelectedMarkersList()
{
    editFirstSelected(Side::List);
}

void MarkerWidget::editSelectedMarkersThumbnail()
{
    editFirstSelected(Side::Thumbnail);
}

void MarkerWidget::removeSelectedMarkersList()
{
    // The rows go over in a single call. Removing them one by one from here would shift the rows
    // that the remaining indexes name.
    m_model->removeMarkers(selectedModelRows(Side::List));
    enableButtons();
}

void MarkerWidget::removeSelectedMarkersThumbnail()
{
    m_model->removeMarkers(selectedModelRows(Side::Thumbnail));
    enableButtons();
}

// Collects frames per clip so that a single signal carries them all: markers at 10 and 40 of clip
// A and at 5 of clip B give A with 10, 40 and B with 5. Markers without a clip are left out, and
// nothing is emitted if none remain.
void MarkerWidget::stillsFrom(Side side)
{
    QMap<Clipptr_t, QList<nframe_t>> stills;
    for (QModelIndex const& index : actionModelRows(side)) {
        boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(index);
        if (!marker)
            continue;
        if (Clipptr_t const clip = m_model->getMarkerClip(marker))
            stills[clip] << nframe_t(marker->getFrameNumber());
    }
    if (!stills.isEmpty())
        emit addStillsRequested(stills);
}

// Unlike stillsFrom, this emits one signal per marker, in row order and without grouping by clip.
void MarkerWidget::exportsFrom(Side side)
{
    for (QModelIndex const& index : actionModelRows(side)) {
        boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(index);
        if (!marker)
            continue;
        if (Clipptr_t const clip = m_model->getMarkerClip(marker))
            emit exportSnapshotRequested(clip, nframe_t(marker->getFrameNumber()));
    }
}

void MarkerWidget::stillSnapshotMarkersList()
{
    stillsFrom(Side::List);
}

void MarkerWidget::exportSnapshotMarkersList()
{
    exportsFrom(Side::List);
}

void MarkerWidget::stillSnapshotMarkersThumbnail()
{
    stillsFrom(Side::Thumbnail);
}

void MarkerWidget::exportSnapshotMarkersThumbnail()
{
    exportsFrom(Side::Thumbnail);
}

// Goes to the marker nearest to the playhead in the given direction, judged by timeline frame
// because the grid may be sorted by another column. Past the last one it wraps around. With
// markers at 10, 50 and 90 and the playhead at 50, forward gives 90 and backward 10; from 90,
// forward wraps to 10.
void MarkerWidget::stepMarker(bool forward)
{
    int const rows = m_thumbnailProxy->rowCount();
    if (rows == 0 || m_thumbnailProxy->columnCount() == 0)
        return;
    QItemSelectionModel* const selection = m_view->selectionModelThumbnail();
    if (!selection)
        return;
    // Cleared before any row is read: the selection handler ends in enableButtons, which sorts the
    // grid's proxy, and row numbers taken earlier might then name other markers.
    selection->clearSelection();
    int candidate = -1;
    qint64 candidateDistance = 0;
    int fallback = -1;
    qint64 fallbackValue = 0;
    qint64 const c = m_timelineFrame;
    for (int i = 0; i < rows; ++i) {
        // Going backward visits the rows from the end. The strict comparisons keep the first row
        // met, so among equal frames forward takes the upper row and backward the lower.
        int const row = forward ? i : rows - 1 - i;
        QModelIndex const source = mapToSourceThumbnail(
            m_thumbnailProxy->index(row, MarkerListModel::getTimelineFrameNumberColumn()));
        qint64 const v = m_model->data(source).toLongLong();
        qint64 const distance = forward ? v - c : c - v;
        // A marker exactly at the playhead has distance 0 and is passed over; otherwise repeated
        // steps would stay on it.
        if (distance > 0 && (candidate < 0 || distance < candidateDistance)) {
            candidate = row;
            candidateDistance = distance;
        }
        // The wrap target: the lowest frame going forward, the highest going backward.
        if (fallback < 0 || (forward ? v < fallbackValue : v > fallbackValue)) {
            fallback = row;
            fallbackValue = v;
        }
    }
    // There is at least one row here, so the fallback is set and the target is a valid row.
    int const target = candidate >= 0 ? candidate : fallback;
    QModelIndex const first = m_thumbnailProxy->index(target, 0);
    QModelIndex const last = m_thumbnailProxy->index(target, m_thumbnailProxy->columnCount() - 1);
    selection->setCurrentIndex(first, QItemSelectionModel::SelectCurrent);
    // The whole row is selected, since selectedModelRows sees only rows selected in full.
    selection->select(QItemSelection(first, last), QItemSelectionModel::SelectCurrent);
    // The stored playhead position is not changed here. The next step starts from whatever
    // updateTlFrameNum has delivered by then.
    openMarkerThumbnail(first);
}

void MarkerWidget::nextMarker()
{
    stepMarker(true);
}

void MarkerWidget::previousMarker()
{
    stepMarker(false);
}

void MarkerWidget::addMarker(int rating)
{
    if (!addingAllowed())
        return;
    // This is a frame of the clip, not of the timeline; without a source it is 0.
    long const frame = m_source ? long(m_source->getClipFrameNumber()) : 0;
    // The number is padded to two digits: with 4 general markers the new one is "Marker 05", with
    // 99 it is "Marker 100".
    QString const name =
        QStringLiteral("Marker %1").arg(m_model->rowCountGeneralMarkers() + 1, 2, 10, QLatin1Char('0'));
    boost::shared_ptr<K7QMarker> const marker =
        MarkerFactory::makeMarker(frame, rating, name, QString(), QString());
    // The add buttons ask with -1 (no rating); the factory keeps a rating unclamped.
    marker->setRating(rating);
    m_model->addMarker(marker);
    enableButtons();
}

void MarkerWidget::addMarkerInPlayerSlot()
{
    addMarkerInPlayer(-1);
}

// Has three outcomes at the playhead's frame. Without a marker there, one is added with the
// rating; with a marker and -1, its edit dialog opens; with a marker and another value, say 3,
// that marker is rated 3 at once.
void MarkerWidget::addMarkerInPlayer(int rating)
{
    if (!addingAllowed() || !m_source)
        return;
    boost::shared_ptr<K7QMarker> const marker =
        m_model->getMarkerAtFrame(long(m_source->getClipFrameNumber()));
    if (!marker) {
        addMarker(rating);
        return;
    }
    if (rating == -1) {
        MarkerEditDialog dialog;
        if (dialog.exec(marker, m_model->getViewerClip(), m_model))
            m_model->internalNotifyChanged(m_model->indexOfMarker(marker));
        return;
    }
    marker->setRating(rating);
    // No undo step, but the clip's sidecar and every list of the clip take the new rating.
    if (Clipptr_t const clip = m_model->getViewerClip())
        clip->markersChanged();
    m_model->internalNotifyChanged(m_model->indexOfMarker(marker));
}

void MarkerWidget::resetK7QMarkers()
{
    if (!addingAllowed())
        return;
    m_model->resetK7QMarkers();
    enableButtons();
}

void MarkerWidget::contextMenuEvent(QContextMenuEvent*)
{
    MarkerListView* const table = m_view->listView();
    QPoint const global = QCursor::pos();
    // indexAt expects viewport coordinates, so the global cursor position is converted first. The
    // result is mapped to the model right away.
    QModelIndex const index = mapToSourceList(table->indexAt(table->viewport()->mapFromGlobal(global)));
    TovaMenu* menu = TovaWidgetFactory::newMenu();
    if (index.isValid()) {
        QAction* edit = menu->addAction(tr("Edit..."), this, &MarkerWidget::contextEditMarker);
        // This is a row of the model, not of the table, and contextEditMarker rebuilds its index
        // from it on the model.
        edit->setData(index.row());
        menu->addSeparator();
    }
    // Away from a row the menu stays empty and is not shown.
    if (!menu->isEmpty())
        menu->exec(global);
    menu->deleteLater();
}

void MarkerWidget::contextEditMarker()
{
    auto* action = qobject_cast<QAction*>(sender());
    // The row comes from the action that sent the signal. In a direct call there is no sender, the
    // row becomes -1, the index is invalid and nothing happens.
    int const row = action ? action->data().toInt() : -1;
    QModelIndex const index = m_model->index(row, 0);
    if (!index.isValid() || !m_model->getMarkerAtIndex(index))
        return;
    boost::shared_ptr<K7QMarker> const marker = m_model->getMarkerAtIndex(index);
    Clipptr_t const clip = m_model->getMarkerClip(marker);
    if (!clip)
        return;
    MarkerEditDialog dialog;
    if (dialog.exec(marker, clip, m_model))
        m_model->internalNotifyChanged(index);
}

// The two arguments are not used. The table's complete selection is read again and handed to the
// grid, so earlier changes need not be tracked.
void MarkerWidget::onSelectionChangedList(QItemSelection, QItemSelection)
{
    if (QItemSelectionModel* const list = m_view->selectionModelList())
        m_view->selectThumbnailItems(mapFromSourceThumbnail(mapToSourceList(list->selectedIndexes())));
    enableButtons();
}

// The mirror of onSelectionChangedList. Markers hidden from the table arrive there as invalid
// indexes.
void MarkerWidget::onSelectionChangedThumbnail(QItemSelection, QItemSelection)
{
    if (QItemSelectionModel* const thumbnails = m_view->selectionModelThumbnail())
        m_view->selectListItems(mapFromSourceList(mapToSourceThumbnail(thumbnails->selectedIndexes())));
    enableButtons();
}
