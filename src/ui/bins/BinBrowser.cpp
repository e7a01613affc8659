/*
 * Shows one bin of the project's clip tree as a list or as icons, and carries out the commands of
 * its context menu. Two models are in play: m_model holds the source tree and m_sortModel the rows
 * as sorted and filtered for display. m_rootIndex is a source index and has to be mapped before it
 * is given to a view. Both views share one selection model, from which commands read source rows,
 * then items, then loaded clips. Undoable commands pass through execute, while opening bins,
 * sequences and clips is left to the listeners of the signals.
 */
#include "ui/bins/BinBrowser.h"

#include "clip/Clip.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/AdobeInterop.h"
#include "core/Application.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "export/jobs/OLPFFixer.h"
#include "project/RelinkItemFactory.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "ui/audio/AudioMatchCommands.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinIconView.h"
#include "ui/bins/BinMetadataWindow.h"
#include "ui/bins/BinTreeView.h"
#include "ui/bins/FrameRateDialog.h"
#include "ui/bins/Make3dClipDialog.h"
#include "ui/bins/OLPFDialog.h"
#include "ui/bins/model/BinDuplicateFinder.h"
#include "ui/bins/model/BinPersistedData.h"
#include "ui/bins/model/BinSortByDialog.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/bins/model/BrowserActions.h"
#include "ui/bins/model/ChooseBrowserMetadataFieldDialog.h"
#include "ui/bins/model/CopyAudioMetadata.h"
#include "ui/bins/model/CopyAudioMetadataDialog.h"
#include "ui/bins/model/Make3dClipsFromFilenames.h"
#include "ui/bins/model/RevertClipsCommand.h"
#include "ui/project/ZarnTovaProject.h"
#include "ui/stills/Dialog.h"
#include "ui/tools/relink/ClipRelinkingTool.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/ViewerClipSource.h"
#include "ui/widgets/model/Clip3dCommands.h"
#include "ui/widgets/model/InOutPointCommands.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"
#include "ui/viewer/ModeSettings.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>

#include <boost/make_shared.hpp>

// Order matters here: the views need the mapped root, the shared selection model comes from the
// list view, and loadData at the end switches pages and sets columns, so both views must be in the
// stack by then.
BinBrowser::BinBrowser(TovaMainWindow* mainWindow, QMenu* persistentMenu,
                       boost::shared_ptr<ZarnTovaProject> const& project, BinTreeModel* model,
                       BinTreeSortModel* sortModel, QModelIndex const& root, QWidget* parent)
    : QWidget(parent), m_mainWindow(mainWindow), m_project(project), m_model(model), m_sortModel(sortModel),
      m_rootIndex(root), m_contextMenu(new BinContextMenu(this)), m_persistentMenu(persistentMenu),
      m_connections(boost::make_shared<BoostConnectionList>())
{
    BinContextMenu* const menu = m_contextMenu;
    connect(menu, &BinContextMenu::deleteRequested, this, &BinBrowser::contextDelete);
    connect(menu, &BinContextMenu::ratingRequested, this, &BinBrowser::contextRating);
    connect(menu, &BinContextMenu::labelRequested, this, &BinBrowser::contextLabel);
    connect(menu, &BinContextMenu::renameRequested, this, &BinBrowser::contextRename);
    connect(menu, &BinContextMenu::newBinRequested, this, &BinBrowser::contextNewBin);
    connect(menu, &BinContextMenu::newSequenceRequested, this, &BinBrowser::contextNewSequence);
    connect(menu, &BinContextMenu::selectAllRequested, this, &BinBrowser::contextSelectAll);
    connect(menu, &BinContextMenu::selectNoneRequested, this, &BinBrowser::contextSelectNone);
    connect(menu, &BinContextMenu::clearInOutPointsRequested, this, &BinBrowser::contextClearInOutPoints);
    connect(menu, &BinContextMenu::openInPlayerRequested, this, &BinBrowser::contextOpenInPlayer);
    connect(menu, &BinContextMenu::copyToTimelineRequested, this, &BinBrowser::contextCopyToTimeline);
    connect(menu, &BinContextMenu::openTimelineRequested, this, &BinBrowser::contextOpenTimeline);
    connect(menu, &BinContextMenu::showInFolderRequested, this, &BinBrowser::contextShowInFolder);
    connect(menu, &BinContextMenu::showVmkInFolderRequested, this, &BinBrowser::contextShowVmkInFolder);
    connect(menu, &BinContextMenu::saveToVmkRequested, this, &BinBrowser::contextSaveToVmk);
    connect(menu, &BinContextMenu::reloadVmkRequested, this, &BinBrowser::contextReloadVmk);
    connect(menu, &BinContextMenu::duplicateRequested, this, &BinBrowser::contextDuplicate);
    connect(menu, &BinContextMenu::make3dRequested, this, &BinBrowser::contextMake3d);
    connect(menu, &BinContextMenu::make3dFromFilenamesRequested, this,
            &BinBrowser::contextMake3dFromFilenames);
    connect(menu, &BinContextMenu::setActiveEyeLeftRequested, this, &BinBrowser::contextSetActiveEyeLeft);
    connect(menu, &BinContextMenu::setActiveEyeRightRequested, this, &BinBrowser::contextSetActiveEyeRight);
    connect(menu, &BinContextMenu::attachAudioRequested, this, &BinBrowser::contextAttachAudio);
    connect(menu, &BinContextMenu::copyAudioMetadataRequested, this, &BinBrowser::contextCopyAudioMetadata);
    connect(menu, &BinContextMenu::clearAttachedAudioRequested, this, &BinBrowser::contextClearAttachedAudio);
    connect(menu, &BinContextMenu::sortByRequested, this, &BinBrowser::contextSortBy);
    connect(menu, &BinContextMenu::findDuplicatesRequested, this, &BinBrowser::contextFindDuplicates);
    connect(menu, &BinContextMenu::metadataWindowRequested, this, &BinBrowser::contextShowMetadata);
    connect(menu, &BinContextMenu::stillSequenceEditorRequested, this,
            &BinBrowser::contextShowStillSequenceEditor);
    connect(menu, &BinContextMenu::reconnectRequested, this, &BinBrowser::contextReconnect);
    if (m_model)
        connect(m_model, &BinTreeModel::sequenceBroughtBack, this, [this](QModelIndex const& index) {
            if (boost::shared_ptr<TOVA::SequenceClip> const sequence = m_model->getSequenceItem(index))
                emit sequenceDoubleClicked(index, sequence->getSequence());
        });
    connect(menu, &BinContextMenu::openInAfterEffectsRequested, this, &BinBrowser::contextOpenInAfterEffects);
    connect(menu, &BinContextMenu::openInPremiereRequested, this, &BinBrowser::contextOpenInPremiere);
    connect(menu, &BinContextMenu::openInLightroomRequested, this, &BinBrowser::contextOpenInLightroom);
    connect(menu, &BinContextMenu::openInPhotoshopRequested, this, &BinBrowser::contextOpenInPhotoshop);
    connect(menu, &BinContextMenu::generateQTWrappersRequested, this, &BinBrowser::contextGenerateQTWrappers);
    connect(menu, &BinContextMenu::changeFrameRateRequested, this, &BinBrowser::contextChangeFrameRate);
    connect(menu, &BinContextMenu::changeOlpfRequested, this, &BinBrowser::contextChangeOlpf);
    connect(menu, &BinContextMenu::duospanNoneRequested, this, &BinBrowser::contextDuospanNone);
    connect(menu, &BinContextMenu::duospan0123Requested, this, &BinBrowser::contextDuospan0123);
    connect(menu, &BinContextMenu::duospan1032Requested, this, &BinBrowser::contextDuospan1032);
    connect(menu, &BinContextMenu::duospan1234Requested, this, &BinBrowser::contextDuospan1234);
    connect(menu, &BinContextMenu::duospan2143Requested, this, &BinBrowser::contextDuospan2143);
    if (m_persistentMenu)
        connect(m_persistentMenu, &QMenu::aboutToShow, this, &BinBrowser::onAboutToShowPersistentContextMenu);

    // The sort model has to know the root before the next line maps it, since the mapping goes
    // through that model.
    m_sortModel->setRootIndex(root);
    QModelIndex const shown = m_sortModel->mapFromSource(root);
    // The views are made inside their stack: moving a styled view into it would lay out all its rows again.
    m_viewStack = new QStackedWidget(this);
    m_listView = new BinTreeView(m_model, m_sortModel, m_contextMenu, m_viewStack);
    m_iconView = new BinIconView(m_model, m_sortModel, m_contextMenu, m_viewStack);
    // Styled for the bin's contents before its rows are shown, for the same reason.
    bool const empty = m_sortModel->rowCount(shown) == 0;
    m_listView->showImportBackground(empty);
    m_iconView->showImportBackground(empty);
    m_listView->setRootIndex(shown);
    m_iconView->setRootIndex(shown);
    // Shared so that a switch between list and icons keeps the selection. Calling setModel on
    // either view later would give it a selection model of its own again and break this.
    m_iconView->setSelectionModel(m_listView->selectionModel());
    m_selectionModel = m_listView->selectionModel();

    connect(m_model, &BinTreeModel::turnOffSortingRequested, this, &BinBrowser::turnOffSorting);
    connect(m_model, &BinTreeModel::turnOnSortingRequested, this, &BinBrowser::turnOnSorting);
    connect(m_listView, &BinTreeView::renameRequested, this, &BinBrowser::rename);
    connect(m_listView, &BinTreeView::deleteRequested, this, &BinBrowser::contextDelete);
    connect(m_listView, &BinTreeView::ratingRequested, this, &BinBrowser::contextRating);
    connect(m_listView, &QAbstractItemView::doubleClicked, this, &BinBrowser::onDoubleClicked);
    connect(m_iconView, &BinIconView::renameRequested, this, &BinBrowser::rename);
    connect(m_iconView, &BinIconView::deleteRequested, this, &BinBrowser::contextDelete);
    connect(m_iconView, &BinIconView::ratingRequested, this, &BinBrowser::contextRating);
    connect(m_iconView, &QAbstractItemView::doubleClicked, this, &BinBrowser::onDoubleClicked);
    connect(m_model, &BinTreeModel::aboutToPerformBigChange, m_listView,
            &BinTreeView::onAboutToPerformBigChange);
    connect(m_model, &BinTreeModel::bigChangePerformed, m_listView, &BinTreeView::onBigChangePerformed);
    // The background methods also exist with a parameter, so qOverload<> picks the ones without,
    // which match these signals.
    connect(this, &BinBrowser::binIsNotEmpty, m_listView, qOverload<>(&BinTreeView::hideImportBackground));
    connect(this, &BinBrowser::binIsEmpty, m_listView, qOverload<>(&BinTreeView::showImportBackground));
    connect(this, &BinBrowser::binIsNotEmpty, m_iconView, qOverload<>(&BinIconView::hideImportBackground));
    connect(this, &BinBrowser::binIsEmpty, m_iconView, qOverload<>(&BinIconView::showImportBackground));
    // Insertions and removals are taken from the sort model, so a filter that hides or shows rows
    // counts as a change as well; moves are taken from the source model.
    connect(m_sortModel, &QAbstractItemModel::rowsInserted, this, &BinBrowser::onRowsChanged);
    connect(m_sortModel, &QAbstractItemModel::rowsRemoved, this, &BinBrowser::onRowsChanged);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &BinBrowser::onRowsChanged);
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this, &BinBrowser::onSelectionChanged);

    // The order fixes the page numbers: icons are page 0 and the list is page 1, and the code that
    // turns pages into names and back relies on it.
    m_viewStack->addWidget(m_iconView);
    m_viewStack->addWidget(m_listView);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewStack);

    connectToRootItem();
    loadData();
    updateStatusText();
}

BinBrowser::~BinBrowser() = default;

// Binds the handlers that belong to the shown bin. Two of the three sit on the model and not on
// the bin's item, so calling this again without emptying m_connections first would run them twice
// for one drop or one added batch.
void BinBrowser::connectToRootItem()
{
    LazyClipPtr const item = m_model->getItemPtr(m_rootIndex);
    if (!item)
        return;
    m_connections->add(item->nameChanged.connect([this] { emit renamed(this, getRootIndex()); }));
    m_connections->add(m_model->lookDropped.connect([this](boost::shared_ptr<ClipLookPreset> preset) {
        // A drop for which lookPresetDropped gives no answer is reported to the model as not
        // handled.
        return lookPresetDropped(preset).value_or(false);
    }));
    m_connections->add(
        m_model->clipsAdded.connect([this](LazyClipList clips) { clipsAddedToBinByUser(clips); }));
}

int BinBrowser::getColorVersion() const
{
    return m_model->getColorVersion();
}

QString BinBrowser::getCurrentViewTypeName() const
{
    // The names are the ones saved in the project's view settings, so setCurrentViewTypeFromName
    // has to accept the same two. An empty stack has index -1 and gives an empty name.
    switch (m_viewStack->currentIndex()) {
    case 0:
        return QStringLiteral("icon");
    case 1:
        return QStringLiteral("list");
    default:
        return QString();
    }
}

QStringList BinBrowser::getVisibleColumns(bool restricted) const
{
    return m_listView->getVisibleColumns(restricted);
}

BinView* BinBrowser::currentView() const
{
    if (m_viewStack->currentWidget() == m_iconView)
        return m_iconView;
    return m_listView;
}

QAbstractItemView* BinBrowser::currentItemView() const
{
    return qobject_cast<QAbstractItemView*>(m_viewStack->currentWidget());
}

BinBrowser::LazyClipList BinBrowser::getLazyClips(bool withSequenceClips) const
{
    return m_model->getClips(m_rootIndex, m_mode != ModeTranscode, withSequenceClips);
}

// Unlike getLazyClips, which asks the source model, this gives the clips in the order the sort
// model shows them.
BinBrowser::LazyClipList BinBrowser::getSortedClips() const
{
    return m_sortModel->getSortedClips(m_sortModel->mapFromSource(m_rootIndex));
}

BinBrowser::ClipList BinBrowser::getClips() const
{
    ClipList clips;
    // An item that is null still adds a null clip, so positions agree with getSortedClips; callers
    // have to expect null entries.
    for (LazyClipPtr const& item : getSortedClips())
        clips << (item ? item->getClip() : boost::shared_ptr<TOVA::Clip>());
    return clips;
}

// Several selected rows can lead to the same item; it is kept once, at its first place, so that a
// command does not treat it twice.
BinBrowser::LazyClipList BinBrowser::getSelectedLazyClips() const
{
    LazyClipList items;
    for (QModelIndex const& row : m_sortModel->getSelectedSourceRows(m_selectionModel)) {
        if (!row.isValid())
            continue;
        LazyClipPtr const item = m_model->getItemPtr(row);
        if (item && !items.contains(item))
            items << item;
    }
    return items;
}

// Flattens the selection for commands that work on plain clips. Bins are replaced by the clips
// inside them and sequences are dropped: a selection of clip A, a bin with B and C, and a sequence
// gives A, B and C. Whatever remains is then loaded.
BinBrowser::ClipList BinBrowser::getSelectedClips() const
{
    LazyClipList expanded;
    for (LazyClipPtr const& item : getSelectedLazyClips()) {
        if (item->isSequenceClip())
            continue;
        if (item->isBinClip()) {
            if (boost::shared_ptr<TOVA::BinClip> const bin = item->toBinClip())
                expanded << BinTreeModel::getClips(bin, true);
            continue;
        }
        expanded << item;
    }
    return LazyClipGuiLoader::loadClips(expanded);
}

// Unlike getSelectedClips, gives bins and sequences to the loader as they are, without opening up
// the bins.
BinBrowser::ClipList BinBrowser::loadedSelection() const
{
    return LazyClipGuiLoader::loadClips(getSelectedLazyClips());
}

// Compares the parts of the index except the column, so an index from another column of the same
// row also counts as the root.
bool BinBrowser::rootIndexMatches(QModelIndex const& index) const
{
    QModelIndex const root = m_rootIndex;
    return index.row() == root.row() && index.parent() == root.parent() &&
           index.internalPointer() == root.internalPointer() && index.model() == root.model();
}

void BinBrowser::resetRootIndex(QModelIndex const& index)
{
    m_rootIndex = index;
    // As in the constructor, the sort model gets the new root before it is asked to map it.
    m_sortModel->setRootIndex(index);
    QModelIndex const shown = m_sortModel->mapFromSource(index);
    m_listView->setRootIndex(shown);
    m_iconView->setRootIndex(shown);
    if (m_model->getItemPtr(index)) {
        // Drops the handlers of the bin left behind; without this they would pile up with each bin
        // visited.
        m_connections->removeAll();
        connectToRootItem();
    }
    updateStatusText();
}

void BinBrowser::addClips(LazyClipList const& clips)
{
    m_model->addClips(clips, m_rootIndex);
}

void BinBrowser::addClipsAndOpen(LazyClipList const& clips)
{
    addClips(clips);
    openSequencesAt(m_rootIndex);
}

// Walks the tree from the top down: first the item's own sequence, then its child rows, so
// sequences in nested bins are opened too, in source order. A sequence item that yields no
// sequence is passed over.
void BinBrowser::openSequencesAt(QModelIndex const& index)
{
    LazyClipPtr const item = m_model->getItemPtr(index);
    if (item && item->isSequenceClip())
        if (boost::shared_ptr<TOVA::SequenceClip> const sequence = item->toSequenceClip())
            emit sequenceDoubleClicked(index, sequence->getSequence());
    for (int row = 0; row < m_model->rowCount(index); ++row)
        openSequencesAt(m_model->index(row, 0, index));
}

void BinBrowser::removeSelectedClips()
{
    m_model->removeClips(m_sortModel->getSelectedSourceRows(m_selectionModel));
}

void BinBrowser::addNewBin()
{
    contextNewBin();
}

void BinBrowser::addNewSequence()
{
    contextNewSequence();
}

// Returns true when it has opened the existing sequence, and contextNewSequence then makes no new
// one. All of this must hold: the project root is shown, it has a single entry apart from an empty
// transcode bin, that entry is a sequence the view does not list, and none of its tracks holds a
// slug.
bool BinBrowser::showUnlistedFirstSequence()
{
    // A fresh project holds one empty sequence (and the transcode bin) that a bin hiding sequences does not
    // list. Making another would show two at one press: that one is the new sequence the user asked for.
    if (m_rootIndex != m_model->getRootIndex())
        return false;
    QModelIndex only;
    for (int row = 0; row < m_model->rowCount(m_rootIndex); ++row) {
        QModelIndex const index = m_model->index(row, 0, m_rootIndex);
        LazyClipPtr const item = m_model->getItemPtr(index);
        if (item && item->isTranscodeBinClip() && m_model->rowCount(index) == 0)
            continue;
        // A second entry means the project is no longer fresh, whatever the entry is.
        if (only.isValid())
            return false;
        only = index;
    }
    boost::shared_ptr<TOVA::SequenceClip> const sequence = m_model->getSequenceItem(only);
    // An index that maps to a shown row is already listed, so the user can see that sequence and
    // wants another one.
    if (!sequence || !sequence->getSequence() || m_sortModel->mapFromSource(only).isValid())
        return false;
    // One slug on any track means the sequence is already in use.
    for (TIMELINE::TrackPtr const& track : sequence->getSequence()->getTracks())
        if (!track->getSlugs().isEmpty())
            return false;
    emit sequenceCreated();
    emit sequenceDoubleClicked(only, sequence->getSequence());
    return true;
}

void BinBrowser::openInViewer(LazyClipPtr const& item)
{
    ClipList const loaded = LazyClipGuiLoader::loadClips({item});
    // A clip that could not be loaded leaves the viewer as it is.
    if (!loaded.isEmpty())
        emit openClipsInViewerRequested(loaded);
}

// Moves the current row by step in the order shown and wraps at the ends: with 5 rows, +1 from row
// 4 goes to row 0, and -1 from row 0 goes to row 4. A longer step past the end also lands on the
// first or last row; the overshoot is not carried on.
void BinBrowser::selectAdjacent(int step)
{
    if (m_model->rowCount(m_rootIndex) == 0)
        return;
    QModelIndex const parent = m_sortModel->mapFromSource(m_rootIndex);
    // The starting point is the current row, else the first selected one, else the first row of
    // the bin.
    QModelIndex start = m_selectionModel->currentIndex();
    if (!start.isValid())
        start = m_selectionModel->selectedRows(0).value(0);
    if (!start.isValid())
        start = m_sortModel->index(0, 0, parent);
    QModelIndex target = m_sortModel->index(start.row() + step, 0, parent);
    if (!target.isValid())
        target = m_sortModel->index(step >= 0 ? 0 : m_sortModel->rowCount(parent) - 1, 0, parent);
    if (QAbstractItemView* const view = currentItemView())
        view->setCurrentIndex(target);
    QModelIndex const source = m_sortModel->mapToSource(target);
    if (!source.isValid())
        return;
    LazyClipPtr const item = m_model->getItemPtr(source);
    // Bins and sequences become the current row like other entries but are not opened in the
    // viewer.
    if (item && !item->isBinClip() && !item->isSequenceClip())
        openInViewer(item);
}

void BinBrowser::onDoubleClicked(QModelIndex const& index)
{
    // In an editable cell the double-click belongs to the cell's editor.
    if (!index.isValid() || (index.flags() & Qt::ItemIsEditable))
        return;
    // Views deal in sort-model indexes, while the signals below carry source indexes, like
    // m_rootIndex.
    QModelIndex const source = m_sortModel->mapToSource(index);
    if (!source.isValid())
        return;
    LazyClipPtr const item = m_model->getItemPtr(source);
    if (!item)
        return;
    if (item->isBinClip()) {
        emit binDoubleClicked(source);
    } else if (item->isSequenceClip()) {
        if (boost::shared_ptr<TOVA::SequenceClip> const sequence = item->toSequenceClip())
            emit sequenceDoubleClicked(source, sequence->getSequence());
    } else {
        openInViewer(item);
    }
}

// m_mode still holds the previous mode until the last line. That is how leaving transcode mode is
// noticed, which goes back to the project root; storing the new mode earlier would lose this.
void BinBrowser::setModeBinBrowser(ModeSettings const& mode)
{
    m_contextMenu->setModeBinContextMenu(mode);
    m_iconView->setModeBinIconView(mode);
    m_listView->setModeBinTreeView(mode);
    if (mode == ModeTranscode)
        activateTranscodeBin();
    else if (m_mode == ModeTranscode)
        emit binDoubleClicked(m_model->getRootIndex());
    m_mode = int(mode);
}

// Finds the bin by its displayed name among the direct children of the project root and opens the
// first match. Without a match nothing is sent and the shown bin stays.
void BinBrowser::activateTranscodeBin()
{
    QModelIndex const project = m_model->getRootIndex();
    for (int row = 0; row < m_model->rowCount(project); ++row) {
        QModelIndex const entry = m_model->index(row, 0, project);
        if (entry.data(Qt::DisplayRole).toString() == QLatin1String("TranscodeBin")) {
            emit binDoubleClicked(entry);
            return;
        }
    }
}

// The choice is stored in the settings of the project's root bin, not of the bin shown, so it is
// one setting for the project. The name is read after the page has changed, because it is derived
// from the current page.
void BinBrowser::switchToView(int page)
{
    if (page == m_viewStack->currentIndex())
        return;
    m_viewStack->setCurrentIndex(page);
    if (boost::shared_ptr<TOVA::BinClip> const root = m_model->getRoot())
        root->viewSettings().viewType = getCurrentViewTypeName();
}

// A name that is neither of the two leaves the page as it is.
void BinBrowser::setCurrentViewTypeFromName(QString const& name)
{
    if (name == QLatin1String("icon"))
        switchToView(0);
    else if (name == QLatin1String("list"))
        switchToView(1);
}

void BinBrowser::loadData()
{
    boost::shared_ptr<TOVA::BinClip> const root = m_model->getRoot();
    if (!root)
        return;
    setCurrentViewTypeFromName(root->getViewSettings().viewType);
    // The list keeps two column sets, the normal one and the restricted one, and both are restored
    // from the root bin.
    m_listView->setVisibleColumns(false, root->getViewSettings().tableColumns);
    m_listView->setVisibleColumns(true, root->getViewSettings().restrictedTableColumns);
}

void BinBrowser::loadFrom(bool restricted, BinPersistedData const& bin)
{
    setCurrentViewTypeFromName(bin.viewType);
    m_listView->setVisibleColumns(restricted, bin.tableColumns);
}

// Puts off the update until 150 ms have passed without another call: calls at 0 and 100 ms give
// one update at 250 ms. A burst of changes so costs one count of rows and selection. The timer is
// made at the first call.
void BinBrowser::updateStatusText()
{
    if (!m_statusTimer) {
        m_statusTimer = new QTimer(this);
        m_statusTimer->setSingleShot(true);
        m_statusTimer->setInterval(150);
        connect(m_statusTimer, &QTimer::timeout, this, &BinBrowser::doUpdateStatusText);
    }
    m_statusTimer->stop();
    m_statusTimer->start();
}

// Sends the text for the status line, such as "1 item", "3 items" or "2 of 7 selected", and tells
// the views whether the bin is empty so that they show or hide their import background. The count
// is that of the sort model, so filtered-out rows are not in it.
void BinBrowser::doUpdateStatusText()
{
    QModelIndex const shown = m_sortModel->mapFromSource(m_rootIndex);
    int const count = m_sortModel->rowCount(shown);
    // The selection is shared and outlives a change of bin: the bin just opened stays selected in its
    // parent. Only rows of the shown bin count.
    int selected = 0;
    if (m_selectionModel->hasSelection())
        for (QModelIndex const& row : m_selectionModel->selectedRows(0))
            if (row.parent() == shown)
                ++selected;
    if (count != 0)
        emit binIsNotEmpty();
    else
        emit binIsEmpty();
    if (selected <= 0)
        emit setStatusText(
            QStringLiteral("%1 item%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
    else
        emit setStatusText(QStringLiteral("%1 of %2 selected").arg(selected).arg(count));
    if (count == 1)
        applySingleRowRule();
}

// Runs when the bin shows exactly one row. It briefly selects that row to read its item, and when
// that is the bin's own item it asks for the bin to be opened. If the bin's item is the one the
// model gives for an invalid index, the project root is opened instead and the selection is not
// touched.
void BinBrowser::applySingleRowRule()
{
    // Read before anything is selected below; otherwise the selection made here would look like
    // the user's own.
    bool const hadSelection = m_selectionModel->hasSelection();
    if (m_model->getItemPtr(m_rootIndex) == m_model->getItemPtr(QModelIndex())) {
        emit binDoubleClicked(m_model->getRootIndex());
        return;
    }
    // The selection made here is not the user's, so onSelectionChanged must not react to it. From
    // here on the method has to reach the connect at its end: a return in between would leave the
    // browser deaf to later selections.
    disconnect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
               &BinBrowser::onSelectionChanged);
    currentView()->selectAllClips();
    LazyClipList const selected = getSelectedLazyClips();
    if (!selected.isEmpty() && selected.first() == m_model->getItemPtr(m_rootIndex))
        emit binDoubleClicked(m_rootIndex);
    // With no earlier selection the temporary one is removed again. Otherwise the row stays
    // selected, which is what a selection in a bin of one row amounts to.
    if (!hadSelection)
        m_selectionModel->clearSelection();
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this, &BinBrowser::onSelectionChanged);
}

void BinBrowser::onAboutToShowPersistentContextMenu()
{
    if (!m_persistentMenu)
        return;
    // This menu is not opened on a row, so an empty item stands in for the clicked one; the number
    // of selected rows is still passed.
    m_contextMenu->populateMenu(*m_persistentMenu, LazyClipPtr(),
                                int(m_selectionModel->selectedRows(0).size()));
    m_persistentMenu->addSeparator();
    QAction* const columns = m_persistentMenu->addAction(QStringLiteral("Edit Columns..."));
    connect(columns, &QAction::triggered, m_listView, &BinTreeView::editColumns);
}

void BinBrowser::zoomIconView(int zoom)
{
    m_iconView->zoom(zoom);
}

void BinBrowser::zoomTreeView(int zoom)
{
    m_listView->zoom(zoom);
}

void BinBrowser::filter(int flags)
{
    m_sortModel->setFilterFlags(flags);
}

void BinBrowser::filterMeta(int flags)
{
    m_sortModel->setFilterMetaFlags(flags);
}

void BinBrowser::hideImportBackground()
{
    m_iconView->hideImportBackground();
    m_listView->hideImportBackground();
}

// Works through the shared selection: the current view selects its clips and removeSelectedClips
// reads them back from there.
void BinBrowser::removeAllClipsInBin()
{
    currentView()->selectAllClips();
    removeSelectedClips();
}

// The model requests this and its counterpart by signal. While dynamic sorting is off, the sort
// model does not re-sort when source data change; switching it on brings the rows back into order.
void BinBrowser::turnOnSorting()
{
    m_sortModel->setDynamicSortFilter(true);
}

void BinBrowser::turnOffSorting()
{
    m_sortModel->setDynamicSortFilter(false);
}

// Takes over the command: it goes to the application, or is deleted here when there is none, in
// which case its change never happens. Callers must not touch the pointer afterwards.
void BinBrowser::execute(QUndoCommand* command)
{
    if (Application* const application = Application::get()) {
        application->executeCommand(command);
        return;
    }
    Logger::Instance().log(4, "No Application available");
    delete command;
}

void BinBrowser::contextRating(int rating)
{
    ClipList const clips = loadedSelection();
    if (clips.isEmpty())
        return;
    execute(BrowserActions::rateClipsCommand(clips, rating, nullptr));
    // Comes after the command, so that the thumbnails are refreshed from the clips' new state.
    for (QModelIndex const& row : m_sortModel->getSelectedSourceRows(m_selectionModel))
        m_model->updateThumbnail(row);
}

void BinBrowser::contextLabel(int label)
{
    ClipList const clips = loadedSelection();
    if (clips.isEmpty())
        return;
    execute(BrowserActions::labelClipsCommand(clips, label, nullptr));
    for (QModelIndex const& row : m_sortModel->getSelectedSourceRows(m_selectionModel))
        m_model->updateThumbnail(row);
}

void BinBrowser::contextRename()
{
    rename(m_contextMenu->getRightClickedIndex());
}

// Only passes the request on together with the source model. A right-click away from any row
// leaves an invalid index, which is dropped here.
void BinBrowser::rename(QModelIndex const& index)
{
    if (index.isValid())
        emit renameRequested(m_model, index);
}

void BinBrowser::contextNewBin()
{
    m_model->addEmptyBin(QString(), m_rootIndex);
}

void BinBrowser::contextNewSequence()
{
    // The new sequence opens in the timeline, where the user works on it, and is listed in the bin even when
    // the bin hid sequences until now.
    if (showUnlistedFirstSequence())
        return;
    QModelIndex const made = m_model->addEmptySequence(QString(), m_rootIndex, true);
    boost::shared_ptr<TOVA::SequenceClip> const sequence = m_model->getSequenceItem(made);
    // Without a sequence neither signal is sent, so nothing tries to open one that was not made.
    if (!sequence)
        return;
    // Same order as in showUnlistedFirstSequence: listeners hear of the creation before they are
    // asked to open the sequence.
    emit sequenceCreated();
    emit sequenceDoubleClicked(made, sequence->getSequence());
}

void BinBrowser::contextSelectAll()
{
    currentView()->selectAllClips();
}

void BinBrowser::contextSelectNone()
{
    m_selectionModel->clearSelection();
}

void BinBrowser::contextOpenInPlayer()
{
    ClipList const clips = loadedSelection();
    if (!clips.isEmpty())
        emit openClipsInViewerRequested(clips);
}

void BinBrowser::contextCopyToTimeline()
{
    emit copyToTimelineRequested(getSelectedLazyClips());
}

// Sends one signal for each selected sequence, so several can be opened at once; other rows are
// passed over.
void BinBrowser::contextOpenTimeline()
{
    for (QModelIndex const& row : m_sortModel->getSelectedSourceRows(m_selectionModel)) {
        if (!row.isValid())
            continue;
        LazyClipPtr const item = m_model->getItemPtr(row);
        if (item && item->isSequenceClip())
            if (boost::shared_ptr<TOVA::SequenceClip> const sequence = item->toSequenceClip())
                emit sequenceDoubleClicked(row, sequence->getSequence());
    }
}

void BinBrowser::contextShowInFolder()
{
    BrowserActions::showInFolder(getSelectedLazyClips());
}

void BinBrowser::contextShowVmkInFolder()
{
    BrowserActions::showVmkInFolder(getSelectedLazyClips());
}

void BinBrowser::contextSaveToVmk()
{
    BrowserActions::saveVmk(getSelectedLazyClips());
}

void BinBrowser::contextReloadVmk()
{
    execute(new RevertClipsCommand(getSelectedLazyClips()));
}

// Copies the selected items into the shown bin, which need not be the one they came from. "A001"
// becomes "A001 Copy", and copying that again gives "A001 Copy Copy". An item that cannot be
// copied is left out, and the rest are added in one go.
void BinBrowser::contextDuplicate()
{
    LazyClipList copies;
    for (LazyClipPtr const& item : getSelectedLazyClips()) {
        LazyClipPtr const copy = item->copy(true, false);
        if (!copy)
            continue;
        copy->setName(item->getName() + QStringLiteral(" Copy"));
        // Gives the copy the color version the model uses at present, whatever the source item
        // carried.
        copy->setColorVersion(m_model->getColorVersion());
        copy->setStandAloneClip(false);
        copies << copy;
    }
    if (!copies.isEmpty())
        addClips(copies);
}

void BinBrowser::contextMake3d()
{
    LazyClipList const items = getSelectedLazyClips();
    // A pair needs exactly two items. Their order in the selection decides which is handed to the
    // dialog as left and which as right.
    if (items.size() != 2)
        return;
    boost::shared_ptr<TOVA::Clip> const left = items.at(0)->getClip();
    boost::shared_ptr<TOVA::Clip> const right = items.at(1)->getClip();
    if (!left || !right)
        return;
    // Checked before the dialog opens, so the user is not asked to set up a pair that would be
    // refused.
    if (left->source_size() != right->source_size()) {
        TovaWidgetFactory::showMessageBox(QStringLiteral("Resolution mismatch between clips."),
                                          QStringLiteral("Error"), nullptr);
        return;
    }
    Make3dClipDialog dialog(left, right, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (boost::shared_ptr<TOVA::Clip> const made = dialog.create3dClip())
        addClips({LazyClipPtr(new TOVA::LazyClip(made, 0))});
}

void BinBrowser::contextMake3dFromFilenames()
{
    LazyClipList const items = getSelectedLazyClips();
    if (items.size() <= 1)
        return;
    LazyClipList made;
    // One selection can give several pairs; they are gathered and added to the bin with a single
    // call.
    for (boost::shared_ptr<TOVA::Clip> const& clip : Make3dClipsFromFilenames::get3dClips(items))
        made << LazyClipPtr(new TOVA::LazyClip(clip, 0));
    if (!made.isEmpty())
        addClips(made);
}

void BinBrowser::setLeftEyeActive(bool left)
{
    // Serves as the parent of one child command per 3D clip, so the whole selection is undone in
    // one step. Items that are not 3D clips add no child.
    auto* parent = new QUndoCommand(QStringLiteral("Set 3d Active Eye Left"));
    for (LazyClipPtr const& item : getSelectedLazyClips())
        if (item->is3dClip())
            if (boost::shared_ptr<TOVA::Clip3d> const pair = item->to3dClip())
                Clip3dCommands::makeSetLeftEyeActiveCommand(pair, left, parent);
    // With no children there is nothing to undo, so the parent is deleted and the undo stack gets
    // no empty entry. Once executed, the parent is no longer ours to delete.
    if (parent->childCount() > 0)
        execute(parent);
    else
        delete parent;
}

// Acts on the right-clicked row and not on the selection, since audio is attached to one clip.
void BinBrowser::contextAttachAudio()
{
    LazyClipPtr const item = m_model->getItemPtr(m_contextMenu->getRightClickedIndex());
    if (!item || !m_contextMenu->getRightClickedIndex().isValid())
        return;
    ClipList const loaded = LazyClipGuiLoader::loadClips({item});
    if (!loaded.isEmpty())
        emit attachAudioOnSelectedClip(loaded.front());
}

void BinBrowser::contextCopyAudioMetadata()
{
    CopyAudioMetadataDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    ClipList const clips = loadedSelection();
    if (clips.isEmpty()) {
        TovaWidgetFactory::showMessageBox(QStringLiteral("No clips available."),
                                          QStringLiteral("Error Copying Audio Metadata"), nullptr);
        return;
    }
    int const fields = dialog.getSelectedFields();
    // Only clips whose matched sound file carries the chosen fields change; the others must not be
    // counted as copied.
    int copied = 0;
    // Asks what would be copied without using the result, just to count. The command further down
    // receives all the clips; with 5 selected and 3 carrying the fields, the message reports 3
    // copied and 2 unchanged.
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
        if (!CopyAudioMetadata::fromAudio(clip, fields).isEmpty())
            ++copied;
    if (copied == 0) {
        TovaWidgetFactory::showMessageBox(
            QStringLiteral("Nothing was copied: none of the selected clips has matched external audio "
                           "carrying the chosen fields."),
            QStringLiteral("Error Copying Audio Metadata"), nullptr);
        return;
    }
    execute(BrowserActions::copyAudioMetadataCommand(clips, fields, nullptr));
    QString text = QStringLiteral("Copied audio metadata to clip metadata for %1 clips.").arg(copied);
    if (copied < clips.size())
        text += QStringLiteral("\n%1 clips without matched external audio carrying the chosen fields were left "
                               "unchanged.")
                    .arg(clips.size() - copied);
    TovaWidgetFactory::showMessageBox(text, QStringLiteral("Finished Copying Metadata"), nullptr);
}

void BinBrowser::contextClearAttachedAudio()
{
    ClipList const clips = loadedSelection();
    if (!clips.isEmpty())
        execute(AudioMatchCommands::makeClearAudioCommand(clips));
}

void BinBrowser::contextSortBy()
{
    BinSortByDialog dialog(m_sortModel->sortColumn(), m_sortModel->sortOrder(),
                           m_model->getColumns()->getAll());
    if (dialog.exec() == QDialog::Accepted)
        m_listView->header()->setSortIndicator(dialog.getSortColumn(), dialog.getSortOrder());
}

void BinBrowser::contextFindDuplicates()
{
    ChooseBrowserMetadataFieldDialog dialog(
        m_model->getColumns()->getAll(), QStringLiteral("Choose a metadata field.\nClips with the same value "
                                                        "for the field will be selected in the bin."));
    dialog.setWindowTitle(QStringLiteral("Find Duplicates"));
    if (dialog.exec() != QDialog::Accepted || dialog.getSelectedColumnIndex() < 0)
        return;
    // The search covers the shown bin and reports by signal. The connection is made before start,
    // so a result cannot come too early to be heard.
    auto* finder = new BinDuplicateFinder(m_model, dialog.getSelectedColumnIndex(), m_rootIndex, this);
    connect(finder, &BinDuplicateFinder::duplicatesFound, this, &BinBrowser::selectDuplicates);
    finder->start();
}

void BinBrowser::selectDuplicates(QList<QModelIndex> const& indexes, QString const& fieldName)
{
    QItemSelection selection;
    for (QModelIndex const& index : indexes) {
        QModelIndex const shown = m_sortModel->mapFromSource(index);
        // A duplicate that the filter hides maps to an invalid index, which QItemSelection
        // ignores.
        selection.select(shown, shown);
    }
    Logger::Instance().log(11, "Selecting %d indexes", int(selection.size()));
    // Replaces the earlier selection. The Rows flag widens the single cells to whole rows, which
    // selectedRows, used elsewhere to read the selection, requires.
    m_selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // QString::arg fills the lowest-numbered marker left, so a single arg fills %2 in the first
    // text, while the second text takes the count for %1 and then the name for %2.
    QString const text =
        indexes.isEmpty()
            ? QStringLiteral("No clips with a duplicate '%2' metadata field were found.").arg(fieldName)
            : QStringLiteral(
                  "Found %1 clip(s) with a duplicate '%2' metadata field.\nThey're now selected in the bin.")
                  .arg(indexes.size())
                  .arg(fieldName);
    TovaMessageBox box(text, QStringLiteral("Finished Finding Duplicates"), nullptr);
    box.exec();
}

void BinBrowser::contextShowMetadata()
{
    ClipList const clips = loadedSelection();
    QModelIndexList const rows = m_sortModel->getSelectedSourceRows(m_selectionModel);
    if (clips.isEmpty() || rows.isEmpty())
        return;
    // The window stays open while the bin can change. Persistent indexes follow their rows through
    // insertions and moves; plain ones are valid only until the next change of the model.
    QList<QPersistentModelIndex> kept;
    for (QModelIndex const& row : rows)
        kept << QPersistentModelIndex(row);
    // Still clips (kind 13) have a table of their own.
    bool const restricted = clips.size() == 1 && clips.front()->getClipType() == 13;
    auto* metadata = new BinMetadataWindow(restricted, window());
    metadata->show(m_model, kept);
}

void BinBrowser::contextShowStillSequenceEditor()
{
    ClipList const clips = loadedSelection();
    // A dialog that cannot show would never close, and so never be deleted.
    if (clips.isEmpty() || !dynamic_cast<TOVA::StillSequenceClip*>(clips.front().get()))
        return;
    // Can be null when no viewer is found; the editor then opens without one.
    ViewerClipSource* const viewer = ViewerClipSource::find(this);
    if (viewer)
        viewer->disableVideoCaching();
    auto* const dialog = new plx::still_sequence::Dialog(clips.front(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A reorder leaves the viewer's cached frames in the old order.
    if (auto* const receiver = dynamic_cast<QObject*>(viewer))
        connect(dialog, &plx::still_sequence::Dialog::sigFramesReordered, receiver,
                [viewer](boost::shared_ptr<TOVA::Clip> clip) { viewer->handleClearCacheRequested(clip); });
    dialog->populateAndShow();
}

void BinBrowser::contextReconnect()
{
    ZarnProject::RelinkItemList items;
    for (LazyClipPtr const& item : getSelectedLazyClips())
        if (!item->isBinClip() && !item->isSequenceClip())
            items << ZarnProject::RelinkItemFactory::makeLazyClipRelinkItems(item, true);
    ClipRelinkingTool tool;
    tool.onProjectLoadFileMap(items);
    // The new paths live in the bin, outside the undo stack: only a save keeps them.
    if (tool.writtenReferences() > 0 && m_project)
        m_project->markModified();
}

void BinBrowser::contextOpenInAfterEffects()
{
    AdobeInterop::openInAfterEffects(getSelectedLazyClips());
}

void BinBrowser::contextOpenInPremiere()
{
    AdobeInterop::openInPremiere(getSelectedLazyClips());
}

void BinBrowser::contextOpenInLightroom()
{
    AdobeInterop::openInLightroom(getSelectedLazyClips());
}

void BinBrowser::contextOpenInPhotoshop()
{
    AdobeInterop::openInPhotoshop(getSelectedLazyClips());
}

void BinBrowser::contextGenerateQTWrappers()
{
    emit generateQTWrappersRequested(getSelectedClips());
}

// Works on getSelectedClips, so choosing a bin changes the clips inside it. The dialog starts from
// the first clip's rate, and the rate chosen is set on all of them.
void BinBrowser::contextChangeFrameRate()
{
    ClipList const clips = getSelectedClips();
    if (clips.isEmpty())
        return;
    FrameRateDialog dialog(clips.front()->frame_rate_ex());
    if (dialog.exec() != QDialog::Accepted)
        return;
    TOVA::framerate_t rate;
    rate.numerator = dialog.numerator();
    rate.denominator = dialog.denominator();
    // The rate as a decimal next to the exact fraction: 24000 over 1001 gives about 23.976. A
    // denominator of 0 gets a tiny positive value in place of a division by zero.
    rate.fps = rate.denominator == 0 ? 0.0001 : double(rate.numerator) / double(rate.denominator);
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
        clip->set_frame_rate(rate);
    ViewerClipSource* const viewer = ViewerClipSource::find(this);
    boost::shared_ptr<TOVA::Clip> const shown = viewer ? viewer->getViewerCurrentClip() : nullptr;
    // Redraws the viewer only when the clip it shows is among those just changed.
    if (shown && clips.contains(shown))
        viewer->reshowViewerFrame();
}

void BinBrowser::contextClearInOutPoints()
{
    ClipList const clips = loadedSelection();
    if (clips.isEmpty())
        return;
    auto* const parent = new QUndoCommand(QStringLiteral("Clear In Out Points of %1 clip%2")
                                              .arg(clips.size())
                                              .arg(clips.size() == 1 ? QString() : QStringLiteral("s")));
    // Clips that are null or not loaded get no command. The others become children of one parent,
    // so a single undo restores all their points.
    for (boost::shared_ptr<TOVA::Clip> const& clip : clips)
        if (clip && clip->is_loaded())
            InOutPointCommands::makeClearInOutPointsCommand(clip, parent);
    if (parent->childCount() > 0)
        execute(parent);
    else
        delete parent;
}

void BinBrowser::contextChangeOlpf()
{
    ClipList const clips = getSelectedClips();
    if (clips.isEmpty())
        return;
    // No job means there is nothing to run; otherwise the job is passed on to the listener, and
    // this method changes no clip itself.
    if (ExportJobDescriptionPtr const job = OLPFDialog::askForFixJob(clips, this))
        emit changeOlpf(job);
}

// Sets the sub-clip track layout on the selected clips, including those inside selected bins.
// Clips of another kind, clips not loaded and those in HDR mode 2 are passed over without a
// message.
void BinBrowser::setDuospan(unsigned long tracks, long offset, bool inverse)
{
    for (boost::shared_ptr<TOVA::Clip> const& clip : getSelectedClips()) {
        auto const raw = boost::dynamic_pointer_cast<TOVA::K7QClip>(clip);
        if (!raw || !raw->is_loaded() || int(raw->getHdrMode()) == 2)
            continue;
        raw->setNumSubClipTracks(tracks);
        // Back to the first track, as an index chosen under the old number of tracks may not exist
        // under the new one.
        raw->setSubClipTrackIndex(0);
        raw->setSubClipTrackOffset(offset);
        raw->setSubClipTracksReversed(inverse);
        // Comes after the four setters, so whoever is notified reads the complete new layout and
        // not a half-changed one.
        raw->boundsChanged();
    }
}
