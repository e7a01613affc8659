/*
 * Shows the stills of a list of clips: a report from the viewer fills one of two bins with the
 * clips' stills and installs it as the model's root, and a sorting proxy stands between model and
 * view. The view's selection and current index are proxy indexes and must be mapped to the source
 * before they go to the model. Selecting a still asks for it to be opened in the viewer, and
 * clearing the selection asks for the timeline again. Links to the clips' still stores last until
 * the next refill, which drops them first.
 */
#include "ui/stills/StillFilmstripView.h"

#include "clip/ClipLabel.h"
#include "clip/ClipStillStore.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/StillClip.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/LookMimeData.h"
#include "core/PooledWork.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinDuplicateFinder.h"
#include "ui/bins/model/BinSortByDialog.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BrowserActions.h"
#include "ui/bins/model/ChooseBrowserMetadataFieldDialog.h"
#include "ui/stills/StillFilmstripItemDelegate.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/TovaInputDialog.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QSortFilterProxyModel>

#include <boost/make_shared.hpp>

#include <utility>

#include <unordered_set>

namespace {

using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

// Goes by the clip's dynamic type; a null pointer gives false.
bool isStill(boost::shared_ptr<TOVA::Clip> const& clip)
{
    return dynamic_cast<TOVA::StillClip*>(clip.get()) != nullptr;
}

// Hands the command to the application; when there is none, nobody else will take it, so it is
// deleted here.
void execute(QUndoCommand* command)
{
    if (Application* const app = Application::get()) {
        app->executeCommand(command);
        return;
    }
    Logger::Instance().log(4, "No Application available");
    delete command;
}

} // namespace

StillFilmstripView::StillFilmstripView(ThumbnailRenderQueue* queue,
                                       boost::shared_ptr<ZarnTovaGeneralSettings> const& settings,
                                       QWidget* parent)
    : BrowserThumbnailView(parent), m_queue(queue), m_model(new BinTreeModel(queue, false, this)),
      m_proxy(new QSortFilterProxyModel(this)), m_connections(boost::make_shared<BoostConnectionList>()),
      m_viewerStillsBin(boost::make_shared<TOVA::BinClip>(QStringLiteral("StillsBin"))),
      m_sequenceStillsBin(boost::make_shared<TOVA::BinClip>(QStringLiteral("StillsBin"))),
      m_settings(settings)
{
    m_proxy->setSourceModel(m_model);
    // With dynamic sorting, a still added later moves to its place by Clip In instead of staying
    // at the end; sortBy() can pick another column.
    m_proxy->setDynamicSortFilter(true);
    m_proxy->sort(m_model->columnIndexByName(QStringLiteral("Clip In")), Qt::AscendingOrder);

    setSpacing(20);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setItemDelegate(new StillFilmstripItemDelegate(this));
    setModel(m_proxy);
    setDragEnabled(false);
    m_model->setMimeTypes({QString::fromLatin1(LookMimeData::kMimeType)});
    // The condition covers both tests, so missing settings give 3, just as a stored version of 0
    // does.
    m_colorVersion = m_settings && m_settings->getNewProjectsColorVersion() != 0 ? 2 : 3;
    m_model->setColorVersion(m_colorVersion);
    viewport()->setAcceptDrops(true);
    // The view filters its own events, so eventFilter() sees shortcut events before the view's
    // normal handling does.
    installEventFilter(this);
    setDragDropMode(QAbstractItemView::DropOnly);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setModel() creates the selection model, so this has to come after it; another setModel()
    // call would leave the connection on the old selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &StillFilmstripView::onSelectionChanged);
    // An empty grid size switches grid layout off, so items are placed by their own size and the
    // spacing.
    setGridSize(QSize());

    m_labelMenu = TovaWidgetFactory::newMenu(QStringLiteral("Label"), this);
    for (int label = 0; label <= 5; ++label) {
        QAction* const action = m_labelMenu->addAction(ClipLabel::toString(ClipLabel::LabelType(label)));
        // The slot has no argument for the label and reads it back from the sending action's data;
        // the rating menu works the same way.
        action->setData(label);
        connect(action, &QAction::triggered, this, &StillFilmstripView::onLabelSelected);
    }
    m_ratingMenu = TovaWidgetFactory::newMenu(QStringLiteral("Rating"), this);
    for (int rating = 0; rating <= 5; ++rating) {
        // Rating 3 reads "***"; rating 0 would leave an empty text, hence the word.
        QString const text = rating == 0 ? QStringLiteral("None") : QString(rating, QLatin1Char('*'));
        QAction* const action = m_ratingMenu->addAction(text);
        action->setData(rating);
        connect(action, &QAction::triggered, this, &StillFilmstripView::onRatingSelected);
    }
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &StillFilmstripView::onRowsRemoved);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &StillFilmstripView::onRowsInserted);
    setFocusPolicy(Qt::StrongFocus);
}

StillFilmstripView::~StillFilmstripView() = default;

void StillFilmstripView::connectTo(QObject* viewer)
{
    if (!viewer)
        return;
    // By signature, as the viewer names them; a viewer without one of them just lacks that link.
    QMetaObject const* const meta = viewer->metaObject();
    // The index lookups match only the normalized spelling, without the spaces, and return -1 when
    // nothing matches.
    auto has = [meta](char const* signature, bool signal) {
        QByteArray const normalized = QMetaObject::normalizedSignature(signature);
        return (signal ? meta->indexOfSignal(normalized) : meta->indexOfSlot(normalized)) >= 0;
    };
    if (has("addStillRequested(Clipptr_t,nframe_t)", true))
        connect(viewer, SIGNAL(addStillRequested(Clipptr_t, nframe_t)), this,
                SLOT(addStill(Clipptr_t, nframe_t)));
    if (has("saveSnapshot(Clipptr_t,long)", false))
        connect(this, SIGNAL(exportSnapshotRequested(Clipptr_t, long)), viewer,
                SLOT(saveSnapshot(Clipptr_t, long)));
    if (has("saveSnapshot(QList<Clipptr_t>,OpenInMode)", false))
        connect(this, SIGNAL(exportSnapshotRequested(QList<Clipptr_t>, OpenInMode)), viewer,
                SLOT(saveSnapshot(QList<Clipptr_t>, OpenInMode)));
    if (has("sigDisplayChangedAudioSyncToolList(TimelinePtr,Clipptr_t,QList<Clipptr_t>,int64_t,int64_t)",
            true))
        connect(viewer,
                SIGNAL(sigDisplayChangedAudioSyncToolList(TimelinePtr, Clipptr_t, QList<Clipptr_t>, int64_t,
                                                          int64_t)),
                this, SLOT(onClipListChanged(TimelinePtr, Clipptr_t, QList<Clipptr_t>, int64_t, int64_t)));
}

int StillFilmstripView::rowCount() const
{
    return m_model->rowCount(QModelIndex());
}

// A report that matches the stored one only updates the frame numbers. One with a still in the
// viewer is repeated for the still's original clip, after which the still's row is made current.
// Anything else refills the strip through showStillsOf().
void StillFilmstripView::onClipListChanged(TimelinePtr const& timeline, Clipptr_t const& viewerClip,
                                           QList<Clipptr_t> const& clipList, int64_t clipFrameNum,
                                           int64_t tlFrameNum)
{
    m_clipFrame = clipFrameNum;
    bool unchanged =
        viewerClip == m_viewerClip && timeline == m_timeline && clipList.size() == m_clipList.size();
    // Asked at every frame shown: a long timeline's list is compared in one pass, not clip by clip.
    if (unchanged && clipList != m_clipList) {
        // The sizes are equal here but the lists are not. Looking the clips up in a set ignores
        // their order, so [B, A] after [A, B] counts as unchanged.
        std::unordered_set<TOVA::Clip const*> const held = [this] {
            std::unordered_set<TOVA::Clip const*> clips;
            clips.reserve(size_t(m_clipList.size()));
            for (Clipptr_t const& clip : m_clipList)
                clips.insert(clip.get());
            return clips;
        }();
        for (int i = 0; unchanged && i < clipList.size(); ++i)
            unchanged = held.count(clipList[i].get()) != 0;
    }
    if (unchanged) {
        m_timelineFrame = tlFrameNum;
        return;
    }
    if (viewerClip && isStill(viewerClip)) {
        // When the still is the whole list, the strip stays as it is, so a still opened alone
        // doesn't replace the stills it was chosen from.
        if (clipList.size() == 1 && clipList.first() == viewerClip)
            return;
        // isStill() has just proved the type, so the static cast holds. The inner call stores the
        // original as the viewer clip; when the same still is reported again, this branch runs
        // again and the inner call finds nothing changed.
        Clipptr_t const original = static_cast<TOVA::StillClip*>(viewerClip.get())->getOriginalClip();
        onClipListChanged(timeline, original, clipList, clipFrameNum, tlFrameNum);
        for (int row = 0; row < rowCount(); ++row) {
            LazyClipPtr const lazy = m_model->getClip(m_model->index(row, 0));
            if (lazy && lazy->getClip() == viewerClip) {
                // The row was found in the source model, but the view works on the proxy. Setting
                // the current index also selects the row, which runs onSelectionChanged() if the
                // selection changes.
                setCurrentIndex(m_proxy->mapFromSource(m_model->index(row, 0)));
                break;
            }
        }
        return;
    }

    if (PooledWork::ranWhole([&] { showStillsOf(timeline, viewerClip, clipList, tlFrameNum); })) {
        // A refill that succeeds arms the notice again, so a later run of failures is told once
        // more.
        m_noMemorySaid = false;
        return;
    }
    // A list that finds no memory leaves an empty strip and is shown whole at its next report; a run of such
    // reports during playback is said once.
    m_connections->removeAll();
    // showStillsOf() may have stored the new clips before it failed. Clearing them makes the same
    // non-empty list differ from the stored one at its next report, so it isn't dismissed as
    // unchanged.
    m_viewerClip.reset();
    m_clipList.clear();
    m_timeline.reset();
    PooledWork::ranWhole([this] {
        for (auto const& root : {m_viewerStillsBin, m_sequenceStillsBin})
            root->removeAllClips();
        m_model->setRoot(m_sequenceStillsBin);
        setRootIndex(m_proxy->mapFromSource(QModelIndex()));
        emit countChanged(rowCount());
        // exchange() returns the old flag while setting it, so only the first failure of a run
        // queues the message. The queued call shows it once control is back in the event loop, not
        // in the middle of this report.
        if (!std::exchange(m_noMemorySaid, true))
            QMetaObject::invokeMethod(
                this, [] { tellNoMemory(QStringLiteral("show the stills of the clips")); },
                Qt::QueuedConnection);
    });
}

void StillFilmstripView::showStillsOf(TimelinePtr const& timeline, Clipptr_t const& viewerClip,
                                      QList<Clipptr_t> const& clipList, int64_t tlFrameNum)
{
    // The old stores' links go first, so that none of their signals can reach the model while the
    // bin is emptied and refilled.
    m_connections->removeAll();
    m_viewerClip = viewerClip;
    // Always taken: empty lists all share one block, so a test for shared data would keep the old clips.
    m_clipList = clipList;
    m_timeline = timeline;
    m_timelineFrame = tlFrameNum;
    // A report without a timeline comes from no viewer-built timeline: the sequence's stills bin.
    boost::shared_ptr<TOVA::BinClip> const root =
        timeline && timeline->isViewerTimeline() ? m_viewerStillsBin : m_sequenceStillsBin;
    root->removeAllClips();
    bool anyStore = false;
    for (Clipptr_t const& clip : m_clipList) {
        if (!clip)
            continue;
        boost::shared_ptr<TOVA::ClipStillStore> const store = clip->getStillStore();
        if (!store)
            continue;
        anyStore = true;
        root->appendClips(store->getLazyStills());
        // A root not made yet has no settings of its own.
        if (LazyClipPtr const stillRoot = store->heldStillRoot()) {
            // This runs once per store, so with several clips a later one's project settings
            // replace an earlier one's.
            if (auto const bin = stillRoot->toBinClip())
                root->setProjectSettings(bin->getProjectSettings());
        } else {
            root->setProjectSettings({});
        }
        // Kept in m_connections rather than left on the store, so that the next refill can cut the
        // links to clips no longer shown.
        m_connections->add(store->stillsAboutToBeReset.connect([this] { onStillsAboutToBeReset(); }));
        m_connections->add(store->stillsReset.connect([this] { onStillsReset(); }));
    }
    // Looks are taken only while some clip has a still store; an empty answer from lookDropped()
    // goes back to the model as false.
    if (anyStore)
        m_connections->add(m_model->lookDropped.connect(
            [this](ClipLookPresetPtr look) { return lookDropped(look).value_or(false); }));
    // Installing a root gives an empty one the model's transcode bin; the strip shows stills only.
    if (m_model->setRoot(root).isValid() && root->getContentCount() == 1 &&
        !root->getContentAt(0)->isStillClip()) {
        // The bin is emptied directly, not through the model, so the change is wrapped in a reset
        // to make the views drop their indexes to the removed entry.
        m_model->internalBeginResetModel();
        root->removeAllClips();
        m_model->internalEndResetModel();
    }
    // An invalid source index maps to an invalid proxy index, which stands for the top level.
    setRootIndex(m_proxy->mapFromSource(QModelIndex()));
    emit countChanged(rowCount());
}

void StillFilmstripView::addStills(QMap<Clipptr_t, LazyClipList> const& stills)
{
    m_model->addStillClips(stills);
}

// The still is created by the clip's own store and then added through the model. A clip that is
// not in the current list, or has no store, is ignored.
void StillFilmstripView::addStill(Clipptr_t const& clip, nframe_t frameNumber)
{
    for (Clipptr_t const& entry : m_clipList) {
        if (entry != clip || !entry)
            continue;
        boost::shared_ptr<TOVA::ClipStillStore> const store = entry->getStillStore();
        if (!store)
            continue;
        QMap<Clipptr_t, LazyClipList> map;
        map.insert(entry, {store->createStill(entry, frameNumber)});
        addStills(map);
    }
}

// Asks the stores rather than the model, so the stills come in clip list order, whatever the strip
// is sorted by.
StillFilmstripView::ClipptrList StillFilmstripView::getAllStills() const
{
    ClipptrList stills;
    for (Clipptr_t const& clip : m_clipList)
        if (clip)
            if (boost::shared_ptr<TOVA::ClipStillStore> const store = clip->getStillStore())
                stills.append(store->getStills());
    return stills;
}

// Gives one index per fully selected row, mapped to the source model, ready for calls on m_model.
QModelIndexList StillFilmstripView::selectedSourceRows() const
{
    QModelIndexList rows;
    for (QModelIndex const& index : selectionModel()->selectedRows(0))
        rows << m_proxy->mapToSource(index);
    return rows;
}

// No selection means all stills, so export and send then act on the whole strip. A selection whose
// clips can't be had gives an empty list, not all of them.
StillFilmstripView::ClipptrList StillFilmstripView::getSelectedStills() const
{
    QModelIndexList const rows = selectedSourceRows();
    if (rows.isEmpty())
        return getAllStills();
    ClipptrList stills;
    for (QModelIndex const& index : rows)
        if (LazyClipPtr const lazy = m_model->getItemPtr(index))
            if (Clipptr_t const clip = lazy->getClip())
                stills << clip;
    return stills;
}

// With nothing selected, both settings give the full count, because getSelectedStills() falls back
// to all stills.
int StillFilmstripView::getItemCountToExport(bool selectedOnly) const
{
    return selectedOnly ? getSelectedStills().size() : getAllStills().size();
}

void StillFilmstripView::onSelectionChanged(QItemSelection const&, QItemSelection const&)
{
    // Reads the whole selection, since the signal's arguments hold only what changed; of several
    // selected stills, the first is opened.
    QModelIndexList const selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        emit openTimelineInViewerRequested(m_timeline, m_timelineFrame);
    } else {
        QModelIndex const source = m_proxy->mapToSource(selected.first());
        if (source.isValid()) {
            LazyClipPtr const lazy = m_model->getClip(source);
            if (lazy && lazy->isStillClip()) {
                ClipptrList const clips = LazyClipGuiLoader::loadClips({lazy});
                if (!clips.isEmpty())
                    emit openClipsInViewerRequested(clips);
            }
        }
    }
    // Focus is taken after the viewer has been asked to open something, so that the rating, rename
    // and delete keys keep going to the strip.
    setFocus(Qt::OtherFocusReason);
}

// Steps in the order shown and wraps at both ends: with 5 stills, a step of 1 from row 4 gives 5,
// which is out of range and becomes 0, and a step of -1 from row 0 becomes 4. Without a current
// row it starts from the first selected one, or else from row 0.
void StillFilmstripView::selectAdjacent(int step)
{
    if (rowCount() == 0)
        return;
    QModelIndex start = currentIndex();
    if (!start.isValid()) {
        QModelIndexList const rows = selectionModel()->selectedRows(0);
        start = rows.isEmpty() ? model()->index(0, 0, rootIndex()) : rows.first();
    }
    int const count = model()->rowCount(rootIndex());
    int row = start.row() + step;
    if (row < 0 || row >= count)
        row = step >= 0 ? 0 : count - 1;
    setCurrentIndex(model()->index(row, 0, rootIndex()));
}

void StillFilmstripView::selectNextClip()
{
    selectAdjacent(1);
    setFocus(Qt::OtherFocusReason);
}

void StillFilmstripView::selectPrevClip()
{
    selectAdjacent(-1);
    setFocus(Qt::OtherFocusReason);
}

// Items get a box twice as wide as high: a height of 100 gives 200 x 100.
void StillFilmstripView::zoom(int height)
{
    setIconSize(QSize(2 * height, height));
}

// Emits one signal per still, with the still's In as the frame, where sendToAnotherApp() passes
// the whole list in a single signal. connectTo() links these two overloads separately.
void StillFilmstripView::exportSnapshotSelected()
{
    for (Clipptr_t const& still : getSelectedStills())
        emit exportSnapshotRequested(still, still->getIn());
}

void StillFilmstripView::sendToAnotherApp(OpenInMode mode)
{
    emit exportSnapshotRequested(getSelectedStills(), mode);
}

void StillFilmstripView::sendToPhotoshop()
{
    sendToAnotherApp(OpenInPhotoshop);
}

void StillFilmstripView::sendToLightroom()
{
    sendToAnotherApp(OpenInLightroom);
}

// The stores of all listed clips are told, whichever clip the removed rows belonged to.
void StillFilmstripView::onRowsRemoved(QModelIndex const&, int, int)
{
    emit countChanged(rowCount());
    for (Clipptr_t const& clip : m_clipList)
        if (clip)
            if (boost::shared_ptr<TOVA::ClipStillStore> const store = clip->getStillStore())
                store->stillsRemoved();
}

void StillFilmstripView::onRowsInserted(QModelIndex const&, int, int)
{
    emit countChanged(rowCount());
}

// Opens a model reset before the store changes its stills, so nothing keeps indexes to the old
// ones. onStillsReset() has to follow to close it.
void StillFilmstripView::onStillsAboutToBeReset()
{
    m_model->internalBeginResetModel();
}

void StillFilmstripView::onStillsReset()
{
    m_model->internalEndResetModel();
    // A model reset sends neither rowsInserted nor rowsRemoved, so the new count is announced
    // here.
    emit countChanged(rowCount());
}

// Works only when triggered by an action: in a direct call sender() is null and nothing happens.
void StillFilmstripView::onLabelSelected()
{
    if (auto* const action = qobject_cast<QAction*>(sender()))
        setLabel(action->data().toInt());
}

void StillFilmstripView::onRatingSelected()
{
    if (auto* const action = qobject_cast<QAction*>(sender()))
        setRating(action->data().toInt());
}

// Unlike getSelectedStills(), an empty selection gives an empty list here, so a label or rating
// can't spread to the whole strip. The lazy clips are gathered first and loaded in one call.
StillFilmstripView::ClipptrList StillFilmstripView::loadSelectedClips() const
{
    QList<LazyClipPtr> lazy;
    for (QModelIndex const& index : selectedSourceRows())
        if (LazyClipPtr const clip = m_model->getClip(index))
            lazy << clip;
    if (lazy.isEmpty())
        return {};
    return LazyClipGuiLoader::loadClips(lazy);
}

void StillFilmstripView::setLabel(int label)
{
    ClipptrList const clips = loadSelectedClips();
    if (clips.isEmpty())
        return;
    execute(BrowserActions::labelClipsCommand(clips, label, nullptr));
    // The selected rows are read again rather than kept from before the command, as plain model
    // indexes need not stay valid when the model changes.
    for (QModelIndex const& index : selectedSourceRows())
        m_model->updateThumbnail(index);
}

void StillFilmstripView::setRating(int rating)
{
    ClipptrList const clips = loadSelectedClips();
    if (clips.isEmpty())
        return;
    execute(BrowserActions::rateClipsCommand(clips, rating, nullptr));
    for (QModelIndex const& index : selectedSourceRows())
        m_model->updateThumbnail(index);
}

// Pairs each selected source row with the clip whose store holds its still, which is found by
// asking the stores in list order. Rows whose still no store holds are left alone.
void StillFilmstripView::deleteSelected()
{
    QMap<QModelIndex, Clipptr_t> stills;
    for (QModelIndex const& index : selectedSourceRows()) {
        LazyClipPtr const still = m_model->getItemPtr(index);
        for (Clipptr_t const& clip : m_clipList) {
            boost::shared_ptr<TOVA::ClipStillStore> const store = clip ? clip->getStillStore() : nullptr;
            if (store && store->containsStill(still)) {
                stills.insert(index, clip);
                break;
            }
        }
    }
    // Removal waits until all pairs are collected, so no index shifts while the loop still needs
    // it.
    if (!stills.isEmpty())
        m_model->removeStillClips(stills);
}

void StillFilmstripView::renameSelected()
{
    QModelIndexList const selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    QModelIndex const source = m_proxy->mapToSource(selected.first());
    if (!source.isValid())
        return;
    LazyClipPtr const lazy = m_model->getClip(source);
    if (!lazy || !lazy->isStillClip())
        return;
    // The prompt shows the still's In frame, so a still that yields no clip can't be renamed.
    Clipptr_t const still = lazy->getClip();
    if (!still)
        return;
    bool accepted = false;
    QString const text = TovaInputDialog::getText(
        this, QStringLiteral("Rename Still"), QStringLiteral("Still at Frame %1").arg(still->getIn()),
        QLineEdit::Normal, m_model->data(source, Qt::DisplayRole).toString(), &accepted);
    // A cancelled dialog and an empty text both keep the old name.
    if (accepted && !text.isEmpty())
        m_model->setData(source, text, Qt::EditRole);
}

// The dialog opens on the current column and order. Only the proxy is sorted, so source rows stay
// where they are.
void StillFilmstripView::sortBy()
{
    BinSortByDialog dialog(m_proxy->sortColumn(), m_proxy->sortOrder(), m_model->getColumns()->getAll(),
                           this);
    if (dialog.exec() == QDialog::Accepted)
        m_proxy->sort(dialog.getSortColumn(), dialog.getSortOrder());
}

void StillFilmstripView::findDuplicates()
{
    ChooseBrowserMetadataFieldDialog dialog(
        m_model->getColumns()->getAll(),
        QStringLiteral(
            "Choose a metadata field.\nStills with the same value for the field will be selected."));
    dialog.setWindowTitle(QStringLiteral("Find Duplicates"));
    if (dialog.exec() != QDialog::Accepted || dialog.getSelectedColumnIndex() < 0)
        return;
    auto* const finder =
        new BinDuplicateFinder(m_model, dialog.getSelectedColumnIndex(), QModelIndex(), this);
    // Connected before start(), so that a result can't arrive with no one listening.
    connect(finder, &BinDuplicateFinder::duplicatesFound, this, &StillFilmstripView::selectDuplicates);
    finder->start();
}

// The finder searches the source model, so its indexes are mapped to the proxy before they are
// selected. The result replaces the earlier selection, and an empty one clears it and still
// reports 0 stills.
void StillFilmstripView::selectDuplicates(QList<QModelIndex> const& indexes, QString const& fieldName)
{
    QItemSelection selection;
    for (QModelIndex const& index : indexes) {
        QModelIndex const shown = m_proxy->mapFromSource(index);
        selection.select(shown, shown);
    }
    Logger::Instance().log(11, "Selecting %d indexes", int(selection.indexes().size()));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    TovaWidgetFactory::showMessageBox(
        QStringLiteral(
            "Found %1 still(s) with a duplicate '%2' metadata field.\nThey're now selected in the view.")
            .arg(indexes.size())
            .arg(fieldName),
        QStringLiteral("Finished Finding Duplicates"));
}

// The caller owns the returned menu. QMenu::addMenu() doesn't take over an existing submenu, so
// deleting the result leaves the shared rating and label menus intact for the next one.
TovaMenu* StillFilmstripView::buildContextMenu() const
{
    TovaMenu* const menu = TovaWidgetFactory::newMenu();
    // The slots change the view, so connecting to them from this const method needs a non-const
    // receiver.
    auto* const self = const_cast<StillFilmstripView*>(this);
    if (!selectionModel()->selectedIndexes().isEmpty()) {
        connect(menu->addAction(QStringLiteral("Delete")), &QAction::triggered, self,
                &StillFilmstripView::deleteSelected);
        connect(menu->addAction(QStringLiteral("Rename...")), &QAction::triggered, self,
                &StillFilmstripView::renameSelected);
        menu->addSeparator();
        menu->addMenu(m_ratingMenu);
        menu->addMenu(m_labelMenu);
        menu->addSeparator();
    }
    connect(menu->addAction(QStringLiteral("Sort By...")), &QAction::triggered, self,
            &StillFilmstripView::sortBy);
    connect(menu->addAction(QStringLiteral("Find Duplicates...")), &QAction::triggered, self,
            &StillFilmstripView::findDuplicates);
    return menu;
}

// Builds the real menu and throws it away, so the texts depend on the selection just as the shown
// menu does; submenus appear by their titles.
QStringList StillFilmstripView::contextMenuTexts() const
{
    std::unique_ptr<TovaMenu> const menu(buildContextMenu());
    QStringList texts;
    for (QAction* const action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

void StillFilmstripView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menuOpen) {
        event->ignore();
        return;
    }
    // exec() runs its own event loop, in which another context menu event can arrive; the flag
    // turns that one away until this menu closes.
    m_menuOpen = true;
    std::unique_ptr<TovaMenu> const menu(buildContextMenu());
    menu->exec(event->globalPos());
    m_menuOpen = false;
}

// Returns whether the key belongs to the strip, not whether anything changed: a 3 with nothing
// selected rates nothing and still gives true. For the digits the rating is parsed from the text,
// so callers must pass the text that goes with the key.
bool StillFilmstripView::onKeyCode(int key, QString const& text)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_5) {
        setRating(text.toInt(nullptr, 10));
        return true;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        deleteSelected();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        renameSelected();
        return true;
    }
    return false;
}

bool StillFilmstripView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return BrowserThumbnailView::eventFilter(watched, event);
    // The key acts already at this stage, and accepting the event tells Qt that the view claims
    // it, so a shortcut elsewhere on the same key doesn't fire too.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* const key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        // Keys with a modifier, such as Ctrl+3, are left to the shortcuts.
        if (key->modifiers() == Qt::NoModifier)
            handled = onKeyCode(key->key(), key->text());
        if (handled)
            event->accept();
        setFocus(Qt::OtherFocusReason);
        return handled;
    }
    if (event->type() == QEvent::Shortcut) {
        auto* const shortcut = static_cast<QShortcutEvent*>(event);
        QKeySequence const& sequence = shortcut->key();
        // Only single-key sequences count. A modifier is part of the value in sequence[0], so
        // Ctrl+3 falls outside the digit range.
        if (sequence.count() == 1)
            return onKeyCode(sequence[0], sequence.toString(QKeySequence::PortableText));
        return false;
    }
    return BrowserThumbnailView::eventFilter(watched, event);
}

void StillFilmstripView::mousePressEvent(QMouseEvent* event)
{
    BrowserThumbnailView::mousePressEvent(event);
    // Comes after the base class has handled the press, since a selection change there may ask the
    // viewer to open a still.
    setFocus(Qt::OtherFocusReason);
}

void StillFilmstripView::wheelEvent(QWheelEvent* event)
{
    // Items run down and wrap into new columns to the right, and the vertical bar is off, so the
    // wheel has to drive the horizontal bar.
    QCoreApplication::sendEvent(horizontalScrollBar(), event);
}
