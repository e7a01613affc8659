/*
 * Lists the contents of one folder in an icon view and a table view that share a model, a sort
 * model and a selection. A new path runs through setDirectoryInternal to startScan, which hands it
 * to the scanner; batches come back as signals and are taken only while they belong to the scan
 * last asked for, and the end of a scan removes the rows it did not find. Folder changes started
 * by the user leave as openFolderRequested, and the receiver is expected to answer with
 * setDirectory. The history methods rely on that answer coming while the signal is being emitted.
 */
#include "ui/browser/FileBrowser.h"

#include "clip/Clip.h"
#include "clip/ClipPath.h"
#include "clip/kinds/ImportSourceClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/ProjectClip.h"
#include "clip/scan/FileFetcherThread.h"
#include "core/MediaHelpers.h"
#include "export/jobs/ExportJobDescription.h"
#include "sidecar/VmkSaver.h"
#include "ui/bins/OLPFDialog.h"
#include "ui/bins/model/BrowserActions.h"
#include "ui/browser/FileBrowserCameraDrops.h"
#include "ui/browser/FileBrowserContextMenu.h"
#include "ui/browser/FileBrowserIconView.h"
#include "ui/browser/FileBrowserSortTableModel.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/FileBrowserTableModel.h"
#include "ui/browser/FileBrowserTableView.h"
#include "ui/browser/MetadataWindow.h"
#include "ui/browser/model/BrowserIconMetadata.h"
#include "ui/browser/model/BrowserUiSettings.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"
#include "ui/widgets/model/LazyClipGuiLoader.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <boost/make_shared.hpp>

namespace {

// One check box of the "Show" menu. The flags are separate bits, so the checked ones can be joined
// into one filter value: "Folders" (4) and "2D Clips" (1) give 5.
struct ShowEntry
{
    char const* text;
    int flag;
    void (FileBrowser::*slot)(bool);
};

// The "Show" menu in menu order.
ShowEntry const showEntries[] = {
    {"Folders", 4, &FileBrowser::showFolders},
    {"2D Clips", 1, &FileBrowser::show2dFiles},
    {"TIFF/DPX", 512, &FileBrowser::showStillSequences},
    {"3D Clips", 2, &FileBrowser::show3dFiles},
    {"Still Clips", 256, &FileBrowser::showStillFiles},
    {"Audio Clips", 128, &FileBrowser::showWavFiles},
    {"Projects", 32, &FileBrowser::showProjects},
    {"XML/EDL/ALE", 64, &FileBrowser::showImportSources},
    {"Show All files", 2048, &FileBrowser::showAllFiles},
};
// Positions in showEntries, and so in showBoxes, which is filled from that table. The two orders
// must match: Show3d is 3 and "3D Clips" is the fourth entry. An entry added to one alone makes
// the setters tick the wrong box.
enum ShowIndex
{
    ShowFolders,
    Show2d,
    ShowStillSequences,
    Show3d,
    ShowStills,
    ShowAudio,
    ShowProjects,
    ShowImportSources,
    ShowAll,
};

// Watcher events come in bursts while files are copied in; one rescan serves a burst.
constexpr int WatcherSettleMs = 500;

// Ignores case, unlike the tests for the ".folder" and ".file" suffixes.
bool endsWithStill(QString const& path)
{
    return path.endsWith(QLatin1String(".still"), Qt::CaseInsensitive);
}

} // namespace

struct FileBrowser::Private
{
    QStackedWidget* stack = nullptr;
    FileBrowserIconView* iconView = nullptr;
    FileBrowserTableView* tableView = nullptr;
    FileBrowserTableModel* model = nullptr;
    FileBrowserSortTableModel* sortModel = nullptr;
    QItemSelectionModel* selectionModel = nullptr;
    FileFetcherThread* scanner = nullptr;
    // The folder last given to setDirectoryInternal; the rescans of refresh and of the watcher
    // timer read it.
    QString currentDirectory;
    FileBrowserContextMenu* contextMenu = nullptr;
    // The menu belongs to the caller; the guarded pointer turns null if it is deleted first.
    QPointer<QMenu> persistentContextMenu;
    QList<QWidgetAction*> showActions;
    // The last entry is the folder being shown, so going back takes at least two entries.
    QStringList backHistory;
    QStringList forwardHistory;
    // True while a folder is opened by the browser's own navigation; setDirectory then keeps the
    // forward history.
    bool navigating = false;
    TovaMenu* showMenu = nullptr;
    TovaMenu* scanDepthMenu = nullptr;
    QList<QCheckBox*> showBoxes;
    QFileSystemWatcher watcher;
    QTimer watcherTimer;
    // A row of the sorted and filtered list, not of the source model.
    int rowToRestore = 0;
    bool restoreRow = false;
    std::shared_ptr<PluginManager> pluginManager;
    // The request of the last scan asked for, and of the scan whose results are arriving.
    int requestedScan = -1;
    // Starts at a value different from requestedScan, so no batch is accepted before a scan has
    // been requested and has reported its start.
    int arrivingScan = -2;
    // Listing keys, not plain paths: a folder "/media/a" is held as "/media/a.folder".
    QSet<QString> foundInScan;
};

FileBrowser::FileBrowser(ThumbnailRenderQueue* queue, std::shared_ptr<PluginManager> pluginManager,
                         QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->pluginManager = std::move(pluginManager);

    d->scanner = new FileFetcherThread(this);
    // The batches carry no request number. They are counted to the scan whose start was reported
    // last, so this must be handled before its first batch.
    connect(d->scanner, &FileFetcherThread::scanStarted, this, [this](int request) {
        d->arrivingScan = request;
        d->foundInScan.clear();
    });
    // What the scan finds, by the model's listing keys, so that its end can take away what it did not.
    auto const found = [this](QStringList const& paths, QLatin1String suffix) {
        for (QString const& path : paths)
            d->foundInScan.insert(path + suffix);
    };
    connect(d->scanner, &FileFetcherThread::filesFetched, this, [this, found](QStringList const& paths) {
        if (!currentScanAccepted())
            return;
        // Clips are listed under their bare path, so their key has no suffix.
        found(paths, QLatin1String());
        addClips(paths);
    });
    connect(d->scanner, &FileFetcherThread::foldersFetched, this, [this, found](QStringList const& paths) {
        if (!currentScanAccepted())
            return;
        found(paths, QLatin1String(".folder"));
        addFolders(paths);
    });
    connect(d->scanner, &FileFetcherThread::otherFilesFetched, this, [this, found](QStringList const& paths) {
        if (!currentScanAccepted())
            return;
        found(paths, QLatin1String(".file"));
        addOtherFiles(paths);
    });
    connect(d->scanner, &FileFetcherThread::unreadableFilesFetched, this,
            [this, found](QStringList const& paths) {
                if (!currentScanAccepted())
                    return;
                // Unreadable files share the suffix of other files; with a different one here, the
                // end of the scan would remove their rows again.
                found(paths, QLatin1String(".file"));
                d->model->addUnreadableFiles(paths);
            });
    connect(d->scanner, &FileFetcherThread::finishedFetching, this, [this] {
        // The end of an outdated scan must not get through: its set of keys is not that of the
        // requested scan, and rows would be removed by the wrong measure.
        if (!currentScanAccepted())
            return;
        // A rescan of the folder shown adds what came; what was deleted from it goes here.
        d->model->removeRowsNotFound(d->foundInScan);
        d->foundInScan.clear();
        emit endedFolderLoading();
    });
    connect(this, &FileBrowser::beganFolderLoading, this, &FileBrowser::onBeganFolderLoading);
    connect(this, &FileBrowser::endedFolderLoading, this, &FileBrowser::onEndedFolderLoading);

    d->scanDepthMenu = TovaWidgetFactory::newMenu(QStringLiteral("Scan Depth"), this);
    auto* const depths = new QActionGroup(d->scanDepthMenu);
    depths->setExclusive(true);
    int const depth = BrowserUiSettings::Instance().scanDepth();
    for (int entry = 1; entry <= 9; ++entry) {
        QAction* const action = d->scanDepthMenu->addAction(QString::number(entry));
        action->setCheckable(true);
        action->setData(entry);
        // A stored depth outside 1 to 9 leaves every entry unchecked. Checking here does not emit
        // triggered, so building the menu starts no scan.
        action->setChecked(entry == depth);
        depths->addAction(action);
    }
    connect(d->scanDepthMenu, &QMenu::triggered, this, &FileBrowser::onScanDepthSelected);

    d->showMenu = TovaWidgetFactory::newMenu(QStringLiteral("Show"), this);
    for (ShowEntry const& entry : showEntries) {
        auto* const box = new QCheckBox(QString::fromLatin1(entry.text));
        auto* const action = new QWidgetAction(d->showMenu);
        action->setDefaultWidget(box);
        action->setProperty("flag", entry.flag);
        connect(box, &QCheckBox::toggled, this, entry.slot);
        d->showBoxes.append(box);
        // showActions and showBoxes grow together; calculateFilter reads the flag from one and the
        // tick from the other at the same position.
        d->showActions.append(action);
        d->showMenu->addAction(action);
    }

    // Made before the views, since both take it in their constructors.
    d->contextMenu = new FileBrowserContextMenu(this, this);
    FileBrowserContextMenu* const menu = d->contextMenu;
    connect(menu, &FileBrowserContextMenu::metadataWindowRequested, this, &FileBrowser::contextShowMetadata);
    connect(menu, &FileBrowserContextMenu::showInFolderRequested, this, &FileBrowser::contextShowInFolder);
    connect(menu, &FileBrowserContextMenu::openInPlayerRequested, this, &FileBrowser::contextOpenInPlayer);
    connect(menu, &FileBrowserContextMenu::openInTimelineRequested, this,
            &FileBrowser::contextOpenInTimeline);
    connect(menu, &FileBrowserContextMenu::openInCurrentBinRequested, this,
            &FileBrowser::contextOpenInCurrentBin);
    connect(menu, &FileBrowserContextMenu::deleteRequested, this, &FileBrowser::contextDelete);
    connect(menu, &FileBrowserContextMenu::refreshRequested, this, &FileBrowser::contextRefresh);
    connect(menu, &FileBrowserContextMenu::selectNoneRequested, this, &FileBrowser::contextSelectNone);
    connect(menu, &FileBrowserContextMenu::selectAllRequested, this, &FileBrowser::contextSelectAll);
    connect(menu, &FileBrowserContextMenu::showVmkInFolderRequested, this,
            &FileBrowser::contextShowVmkInFolder);
    connect(menu, &FileBrowserContextMenu::openProjectRequested, this, &FileBrowser::contextOpenProject);
    connect(menu, &FileBrowserContextMenu::expandCameraStillRequested, this,
            &FileBrowser::contextExpandCameraStills);
    connect(menu, &FileBrowserContextMenu::collapseCameraStillRequested, this,
            &FileBrowser::contextCollapseCameraStills);
    connect(menu, &FileBrowserContextMenu::changeOlpfRequested, this, &FileBrowser::contextChangeOlpf);

    d->model = new FileBrowserTableModel(queue, this);
    d->sortModel = new FileBrowserSortTableModel(this);
    d->sortModel->setSourceModel(d->model);

    d->iconView = new FileBrowserIconView(d->model, d->sortModel, menu);
    d->tableView = new FileBrowserTableView(d->model, d->sortModel, menu);
    connect(d->iconView, &FileBrowserIconView::clipDoubleClicked, this, &FileBrowser::onClipEntered);
    connect(d->tableView, &FileBrowserTableView::clipDoubleClicked, this, &FileBrowser::onClipEntered);
    // Only the table reports counts. It works on the same sort model and selection as the icon
    // view, so its numbers serve both.
    connect(d->tableView, &FileBrowserTableView::itemCountChanged, this, &FileBrowser::onItemCountChanged);
    connect(d->tableView, &FileBrowserTableView::tableColumnVisiblityChanged, this,
            &FileBrowser::tableColumnVisiblityChanged);

    connect(d->model, &FileBrowserTableModel::expandCameraStillsRequested, this,
            &FileBrowser::contextExpandCameraStills);
    connect(this, &FileBrowser::standAloneClipsColorVersionSettingChanged, d->model,
            &FileBrowserTableModel::onStandAloneClipsColorVersionSettingChanged);

    // With one selection model for both views, the selection and the current row survive a switch
    // of view, and clearing or reading it needs no regard for which view is shown.
    d->iconView->setSelectionModel(d->tableView->selectionModel());
    d->selectionModel = d->tableView->selectionModel();

    d->stack = new QStackedWidget(this);
    // The order fixes the indexes: 0 is the icon view and 1 the table. viewAt, getCurrentViewName
    // and setViewByName depend on it.
    d->stack->addWidget(d->iconView);
    d->stack->addWidget(d->tableView);
    // The stack starts on index 0, where switchToView would return early, so the first view is
    // told here that it is shown.
    d->iconView->onSwitchedTo();
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->stack);

    // Starting a running timer begins its wait anew: events at 0, 200 and 400 ms lead to one
    // rescan at about 900 ms.
    d->watcherTimer.setSingleShot(true);
    d->watcherTimer.setInterval(WatcherSettleMs);
    // Passing the folder already shown takes the second branch of setDirectoryInternal, so a
    // watcher rescan adds no history entry.
    connect(&d->watcherTimer, &QTimer::timeout, this, [this] { setDirectoryInternal(d->currentDirectory); });
    connect(&d->watcher, &QFileSystemWatcher::directoryChanged, this,
            &FileBrowser::onWatcherDirectoryChanged);
    connect(&d->watcher, &QFileSystemWatcher::fileChanged, this, &FileBrowser::onWatcherDirectoryChanged);
}

FileBrowser::~FileBrowser()
{
    // The scanner's thread ends before the model it feeds goes.
    d->scanner->stopAndWait();
}

// The view on top of the stack, or null if the stack has no valid index; callers test for that.
FileBrowserView* FileBrowser::view() const
{
    return viewAt(d->stack->currentIndex());
}

FileBrowserView* FileBrowser::viewAt(int index) const
{
    switch (index) {
    case 0:
        return d->iconView;
    case 1:
        return d->tableView;
    default:
        return nullptr;
    }
}

QWidget* FileBrowser::widgetAt(int index) const
{
    return d->stack->widget(index);
}

FileBrowserTableModel* FileBrowser::getModel() const
{
    return d->model;
}

FileBrowserSortTableModel* FileBrowser::getSortModel() const
{
    return d->sortModel;
}

QItemSelectionModel* FileBrowser::getSelectionModel() const
{
    return d->selectionModel;
}

FileBrowserContextMenu* FileBrowser::getContextMenu() const
{
    return d->contextMenu;
}

// Gives the same names that setViewByName takes, so a stored name can be handed back later.
QString FileBrowser::getCurrentViewName() const
{
    switch (d->stack->currentIndex()) {
    case 0:
        return QStringLiteral("icon");
    case 1:
        return QStringLiteral("list");
    default:
        return {};
    }
}

QString FileBrowser::getCurrentDirectory() const
{
    return d->currentDirectory;
}

QStringList FileBrowser::backHistory() const
{
    return d->backHistory;
}

QStringList FileBrowser::forwardHistory() const
{
    return d->forwardHistory;
}

QMenu* FileBrowser::getShowMenu()
{
    return d->showMenu;
}

QMenu* FileBrowser::getScanDepthMenu()
{
    return d->scanDepthMenu;
}

// If scan 8 is requested while results of scan 7 still come in, those are dropped until the start
// of scan 8 is reported.
bool FileBrowser::currentScanAccepted() const
{
    return d->arrivingScan == d->requestedScan;
}

// Choosing a folder afresh makes the forward history meaningless, so it is dropped. goBack,
// goForward and changeDirectory set the flag first to keep it.
void FileBrowser::setDirectory(QString const& path)
{
    if (!d->navigating) {
        d->forwardHistory.clear();
        emit enableForwardButton(false);
    }
    setDirectoryInternal(path);
}

void FileBrowser::setDirectoryInternal(QString const& path)
{
    if (path != d->currentDirectory) {
        // Every change of path is appended, also one coming from goBack or goForward, which have
        // taken the entry out beforehand.
        d->backHistory.append(path);
        emit enableBackButton(d->backHistory.size() > 1);
        emit beganFolderLoading();
        d->currentDirectory = path;
        d->iconView->setDirectory(path);
        d->tableView->setDirectory(path);
    } else {
        // The folder is the one already shown: neither history nor the views' directory changes.
        // New rows are added to those present, and the end of the scan removes what is gone.
        emit enableBackButton(d->backHistory.size() > 1);
        emit beganFolderLoading();
    }
    startScan(path);
}

// Moves the watch to the path and requests a scan. Only the folder itself is watched, so with a
// scan depth of 3 a change inside a subfolder's own listing need not start a rescan.
void FileBrowser::startScan(QString const& path)
{
    QStringList const watched = d->watcher.directories() + d->watcher.files();
    // Qt prints a warning when removePaths is given an empty list.
    if (!watched.isEmpty())
        d->watcher.removePaths(watched);
    if (QFileInfo::exists(path))
        d->watcher.addPath(path);
    bool const stillSequences = stillSequencePluginPresent() && m_fetchStillSequences;
    // The number returned replaces the previous one, and from then on currentScanAccepted refuses
    // what older scans still deliver.
    d->requestedScan = d->scanner->fetch(path, BrowserUiSettings::Instance().scanDepth(), true, true,
                                         stillSequences, d->showBoxes.at(ShowAll)->isChecked());
    // Sent for every scan, including refreshes of the same folder, so receivers cannot take it as
    // proof of a new path.
    emit directoryChanged(path);
}

// Scans the current folder again without touching the history. Unlike a watcher rescan it also
// gives both views their directory again.
void FileBrowser::refresh()
{
    // The old value is put back at the end rather than false, since a refresh can run inside a
    // navigation that still needs the flag.
    bool const navigating = d->navigating;
    d->navigating = true;
    emit enableBackButton(d->backHistory.size() > 1);
    emit beganFolderLoading();
    d->iconView->setDirectory(d->currentDirectory);
    d->tableView->setDirectory(d->currentDirectory);
    startScan(d->currentDirectory);
    d->navigating = navigating;
}

// With history A, B, C and C shown, C moves to the forward list and B is requested. The receiver's
// setDirectory appends B again, which leaves A, B.
void FileBrowser::goBack()
{
    if (d->backHistory.size() <= 1)
        return;
    d->forwardHistory.append(d->backHistory.takeLast());
    emit enableForwardButton(true);
    // Taken out as well, because setDirectoryInternal will append it; left in place it would be
    // there twice.
    QString const previous = d->backHistory.takeLast();
    d->navigating = true;
    // The flag holds only during this emit. A receiver that called setDirectory later would clear
    // the forward history just built.
    emit openFolderRequested(previous);
    d->navigating = false;
}

void FileBrowser::goForward()
{
    if (d->forwardHistory.isEmpty())
        return;
    // The last entry is the nearest one: after going back from C to B and then to A the list is C,
    // B, and B is opened first.
    QString const next = d->forwardHistory.takeLast();
    d->navigating = true;
    emit openFolderRequested(next);
    d->navigating = false;
    // Set after the folder is opened, by what is left in the list.
    emit enableForwardButton(!d->forwardHistory.isEmpty());
}

void FileBrowser::zoom(int zoom)
{
    d->iconView->zoom(zoom);
}

// Rebuilds the whole filter from the boxes, so the order in which they are toggled does not
// matter. With only "Folders" and "2D Clips" checked the flags are 5, and the filter counts as
// applied because the 3D, still and audio boxes are off.
void FileBrowser::calculateFilter()
{
    int flags = 0;
    bool applied = false;
    for (int entry = 0; entry < d->showActions.size(); ++entry) {
        int const flag = d->showActions.at(entry)->property("flag").toInt();
        bool const checked = d->showBoxes.at(entry)->isChecked();
        if (checked)
            flags |= flag;
        else if (flag == 1 || flag == 2 || flag == 256 || flag == 128)
            applied = true;
    }
    emit showFilterAppliedSig(applied);
    d->sortModel->setFilterFlags(flags);
}

// Like the other show slots, reads all boxes anew through calculateFilter and uses its argument
// only for the signal, which goes out after the filter is in place.
void FileBrowser::showFolders(bool show)
{
    calculateFilter();
    emit folderVisibilityChanged(show);
}

void FileBrowser::show2dFiles(bool show)
{
    calculateFilter();
    emit fileVisibilityChanged2d(show);
}

void FileBrowser::show3dFiles(bool show)
{
    calculateFilter();
    emit fileVisibilityChanged3d(show);
}

void FileBrowser::showStillFiles(bool show)
{
    calculateFilter();
    emit fileVisibilityChangedStill(show);
}

void FileBrowser::showWavFiles(bool show)
{
    calculateFilter();
    emit fileVisibilityChangedWav(show);
}

void FileBrowser::showProjects(bool show)
{
    calculateFilter();
    emit projectVisibilityChanged(show);
}

void FileBrowser::showImportSources(bool show)
{
    calculateFilter();
    emit importSourceVisibilityChanged(show);
}

// Changes the filter only. Whether the scanner looks for sequences at all is settled in startScan.
void FileBrowser::showStillSequences(bool show)
{
    calculateFilter();
    emit fileVisibilityChangedStillSequences(show);
}

void FileBrowser::showAllFiles(bool show)
{
    calculateFilter();
    emit showAllFilesChanged(show);
    // The scanner lists other files only when this box is checked.
    refresh();
}

void FileBrowser::setShowBox(int entry, bool show)
{
    // The slot runs through the box's toggled signal, and so only on a change: clearing a box that
    // is already clear neither filters nor emits.
    d->showBoxes.at(entry)->setChecked(show);
}

void FileBrowser::setShowFolders(bool show)
{
    setShowBox(ShowFolders, show);
}

void FileBrowser::setShow2dFiles(bool show)
{
    setShowBox(Show2d, show);
}

void FileBrowser::setShow3dFiles(bool show)
{
    setShowBox(Show3d, show);
}

void FileBrowser::setShowStillFiles(bool show)
{
    setShowBox(ShowStills, show);
}

void FileBrowser::setShowWavFiles(bool show)
{
    setShowBox(ShowAudio, show);
}

void FileBrowser::setShowProjects(bool show)
{
    setShowBox(ShowProjects, show);
}

void FileBrowser::setShowImportSources(bool show)
{
    setShowBox(ShowImportSources, show);
}

void FileBrowser::setShowStillSequences(bool show)
{
    setShowBox(ShowStillSequences, show);
}

// A change here also starts a rescan, since it ends in showAllFiles.
void FileBrowser::setShowAllFiles(bool show)
{
    setShowBox(ShowAll, show);
}

// Stores the depth for the next scan, but neither rescans nor moves the tick in the depth menu. A
// choice made in that menu goes through onScanDepthSelected, which does rescan.
void FileBrowser::setScanDepth(int depth)
{
    BrowserUiSettings::Instance().setScanDepth(depth);
}

void FileBrowser::onScanDepthSelected(QAction* action)
{
    if (!action)
        return;
    BrowserUiSettings::Instance().setScanDepth(action->data().toInt());
    refresh();
}

void FileBrowser::addClip(QString const& path)
{
    d->model->addClip(path);
}

void FileBrowser::addClips(QStringList const& paths)
{
    d->model->addClips(paths);
}

void FileBrowser::addFolders(QStringList const& paths)
{
    d->model->addFolders(paths);
}

void FileBrowser::addOtherFiles(QStringList const& paths)
{
    d->model->addOtherFiles(paths);
}

QString FileBrowser::getEnclosingFolder() const
{
    // The path is normalised first to drop a trailing slash: "/media/card/" must give "/media",
    // while absolutePath() on the raw text would give "/media/card".
    return QFileInfo(QDir::cleanPath(d->currentDirectory)).absolutePath();
}

void FileBrowser::onStandAloneClipsColorVersionSettingChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    // The number is kept for the clips made in onClipEntered: 0 for no override, 2 for legacy, 3
    // for any other value. The model hears of the change through the signal.
    m_colorVersion = value == OutputTransformSettings::NoColorVersionOverride       ? 0
                     : value == OutputTransformSettings::LegacyColorVersionOverride ? 2
                                                                                    : 3;
    emit standAloneClipsColorVersionSettingChanged(value);
}

// Hands out copies instead of the clips held by the view. contextDelete and contextShowInFolder
// read the view's own list.
FileBrowser::LazyClipList FileBrowser::getSelectedLazyClips() const
{
    LazyClipList copies;
    if (FileBrowserView const* const shown = view()) {
        for (LazyClipPtr const& clip : shown->getSelectedClips())
            copies.append(clip->copy(false, false));
    }
    return copies;
}

// Leaves out clips that are sequences and loads the rest. With nothing left the loader is not
// called.
FileBrowser::ClipList FileBrowser::getSelectedClips() const
{
    LazyClipList loadable;
    for (LazyClipPtr const& clip : getSelectedLazyClips()) {
        if (!clip->toSequenceClip())
            loadable.append(clip);
    }
    return loadable.isEmpty() ? ClipList() : LazyClipGuiLoader::loadClips(loadable);
}

void FileBrowser::contextShowInFolder()
{
    if (FileBrowserView const* const shown = view())
        BrowserActions::showInFolder(shown->getSelectedClips());
}

void FileBrowser::contextShowVmkInFolder()
{
    BrowserActions::showVmkInFolder(getSelectedLazyClips());
}

void FileBrowser::contextOpenInPlayer()
{
    LazyClipList const selected = getSelectedLazyClips();
    if (selected.isEmpty())
        return;
    ClipList const loaded = LazyClipGuiLoader::loadClips(selected);
    // Clips that could not be loaded leave the list empty, and the viewer is then not asked to
    // open.
    if (!loaded.isEmpty())
        emit openClipsInViewerRequested(loaded);
}

void FileBrowser::contextOpenInTimeline()
{
    emit openInTimelineRequested(getSelectedLazyClips());
}

void FileBrowser::contextOpenInCurrentBin()
{
    emit openInCurrentBinRequested(getSelectedLazyClips());
}

void FileBrowser::contextOpenProject()
{
    // Acts on the clip under the right click, not on the selection.
    if (LazyClipPtr const clip = d->contextMenu->getRightClickedClip())
        emit openProjectRequested(clip->getPath());
}

// Refreshes the selected clips in the shown view; the folder is not scanned again, which is the
// job of refresh().
void FileBrowser::contextRefresh()
{
    if (FileBrowserView* const shown = view())
        shown->refreshSelectedClips();
}

void FileBrowser::contextSelectAll()
{
    // Going through the icon view is enough even when the table is shown, because the selection is
    // shared.
    d->iconView->selectAllClips();
}

void FileBrowser::contextSelectNone()
{
    d->selectionModel->clearSelection();
}

void FileBrowser::contextShowMetadata()
{
    if (FileBrowserView* const shown = view())
        shown->refreshSelectedClips();
    LazyClipList const selected = getSelectedLazyClips();
    // The loaded clips are only tested for being there; the window is given the lazy clips.
    if (selected.isEmpty() || LazyClipGuiLoader::loadClips(selected).isEmpty())
        return;
    // Only a selection of exactly one still gets the still form of the window; two stills get the
    // general one.
    bool const oneStill = selected.size() == 1 && selected.front() && selected.front()->isStillClip();
    QWidget* const owner = d->iconView ? d->iconView->window() : nullptr;
    // Deletes itself when closed.
    auto* const window = new MetadataWindow(oneStill, owner);
    window->showClips(selected);
    window->raise();
    window->activateWindow();
}

// Asks once, then handles each path of each selected clip by itself, so one failure does not stop
// the rest. Failures are gathered into a single message, and a single success is enough for a
// rescan.
void FileBrowser::contextDelete()
{
    FileBrowserView* const shown = view();
    if (!shown)
        return;
    LazyClipList const selected = shown->getSelectedClips();
    if (selected.isEmpty())
        return;
    QString text = QStringLiteral("Are you sure you want to move the selected items to the trash?");
    QString title = QStringLiteral("Move Files to Trash");
    // One still with an id longer than one character changes the wording for the whole selection.
    // What happens to each item is decided further down, path by path.
    for (LazyClipPtr const& clip : selected) {
        QString const path = clip->getPath();
        if (endsWithStill(path) && TOVA::ClipPath::getStillPathStillId(path).size() > 1) {
            text = QStringLiteral("Are you sure you want to remove the selected still from its VMK?");
            title = QStringLiteral("Remove still from VMK");
            break;
        }
    }
    TovaYesNoMessageBox question(text, title, this);
    if (question.exec() != QDialog::Accepted)
        return;
    // Cleared first, so that a deletion in which nothing succeeds leaves no request to restore a
    // row.
    d->restoreRow = false;
    // Read before anything is deleted, while the row still has its place in the list.
    QModelIndex const current = d->selectionModel->currentIndex();
    if (current.isValid())
        d->rowToRestore = current.row();
    QStringList errors;
    for (LazyClipPtr const& clip : selected) {
        for (QString const& path : clip->getPaths()) {
            if (endsWithStill(path)) {
                if (removeStill(path, errors))
                    d->restoreRow = true;
                // A still path is composed of a raw path, an id and frame numbers, so it must not
                // reach the code below, which takes the path as a file name.
                continue;
            }
            // Folder and other-file rows name their file with a suffix of the listing's own.
            QString file = path;
            // "/media/a.folder" becomes "/media/a", the name the file system knows.
            for (char const* suffix : {".folder", ".file"}) {
                if (file.endsWith(QLatin1String(suffix)))
                    file.chop(int(qstrlen(suffix)));
            }
            QString error;
            if (MediaHelpers::moveToTrash(file, error))
                d->restoreRow = true;
            else
                errors.append(QStringLiteral("%1: %2").arg(file, error));
        }
    }
    if (!errors.isEmpty()) {
        TovaMessageBox box(QStringLiteral("Unable to move the following files to the trash:\n%1")
                               .arg(errors.join(QLatin1Char('\n'))),
                           QStringLiteral("Delete Files Error"), this);
        box.exec();
    }
    if (d->restoreRow) {
        // Moves to the row above the deleted one: 5 becomes 4, while 0 stays. The row is selected
        // in onEndedFolderLoading, once the rescan has ended.
        if (d->rowToRestore > 0)
            --d->rowToRestore;
        refresh();
    }
}

// A still with an id other than "0" is an entry in a sidecar, and only that entry is removed; the
// raw file stays. Returns true if something was removed and otherwise adds to the errors, except
// for a path that is no still, which gives false without a message.
bool FileBrowser::removeStill(QString const& stillPath, QStringList& errors)
{
    if (!endsWithStill(stillPath))
        return false;
    QString const rawPath = TOVA::ClipPath::getStillPathK7qPath(stillPath);
    QString const stillId = TOVA::ClipPath::getStillPathStillId(stillPath);
    if (stillId != QLatin1String("0")) {
        // The sidecar the scanner listed the still from.
        QString const sidecar = TOVA::Clip::getVmkPathForClip(rawPath, TOVA::Clip::MasterVMKPath());
        if (!removeVmkStill(sidecar, stillId)) {
            errors.append(stillPath);
            return false;
        }
        return true;
    }
    // A camera still is the raw file itself.
    QString error;
    if (!MediaHelpers::moveToTrash(rawPath, error)) {
        errors.append(QStringLiteral("%1: %2").arg(rawPath, error));
        return false;
    }
    return true;
}

bool FileBrowser::removeVmkStill(QString const& sidecarPath, QString const& stillId)
{
    return VmkSaver().removeStill(sidecarPath, stillId);
}

// Splits a camera still that covers a range of frames into one row per frame. A range 0 to 3 turns
// the given clip into frame 0 and adds rows for 1, 2 and 3.
void FileBrowser::contextExpandCameraStills(LazyClipPtr const& clip)
{
    if (!clip)
        return;
    QString const path = clip->getPath();
    QString const rawPath = TOVA::ClipPath::getStillPathK7qPath(path);
    QString const id = TOVA::ClipPath::getStillPathStillId(path);
    qulonglong const start = TOVA::ClipPath::getStillPathStartFrame(path).toULongLong();
    qulonglong const end = TOVA::ClipPath::getStillPathEndFrame(path).toULongLong();
    // A single frame has nothing to split. Frame texts that are not numbers convert to 0, so a
    // path without a readable range ends here too.
    if (rawPath.isEmpty() || start == end)
        return;
    BrowserIconMetadata::cacheExpandedCameraStill(rawPath, true);
    // The existing row is kept and narrowed to frame 0, not replaced.
    clip->relink(TOVA::ClipPath::makeStillPath(rawPath, id, QStringLiteral("0"), QStringLiteral("0")));
    QStringList stills;
    for (qulonglong frame = start; frame <= end; ++frame) {
        // Frame 0 is the relinked clip itself; adding it would list it twice.
        if (frame != 0)
            stills.append(
                TOVA::ClipPath::makeStillPath(rawPath, id, QString::number(frame), QString::number(frame)));
    }
    d->model->addExpandedStillClips(stills, clip);
}

// Undoes the expansion, starting from any member of the group: rows with a frame other than 0 are
// removed and the frame 0 row gets the whole range back. With last frame 3, the rows 1, 2 and 3 go
// and 0 to 0 becomes 0 to 3.
void FileBrowser::contextCollapseCameraStills(LazyClipPtr const& clip)
{
    if (!clip)
        return;
    for (LazyClipPtr const& member : clip->getCameraStillGroup()) {
        QString const path = member->getPath();
        QString const rawPath = TOVA::ClipPath::getStillPathK7qPath(path);
        if (TOVA::ClipPath::getStillPathStartFrame(path).toULongLong() != 0 ||
            TOVA::ClipPath::getStillPathEndFrame(path).toULongLong() != 0) {
            d->model->removeClip(member);
            member->clearCameraStillGroup();
            continue;
        }
        // No member's path still holds the full range, so its end is taken from the loaded clip.
        // If that cannot be had, the end is 0 and the row keeps its single frame.
        boost::shared_ptr<TOVA::Clip> const loaded = member->getClip();
        long const last = loaded ? long(loaded->getLastFrame()) : 0;
        BrowserIconMetadata::cacheExpandedCameraStill(rawPath, false);
        member->relink(TOVA::ClipPath::makeStillPath(rawPath, TOVA::ClipPath::getStillPathStillId(path),
                                                     QStringLiteral("0"), QString::number(last)));
        member->clearCameraStillGroup();
        member->setIsExpandedStill(false);
    }
}

void FileBrowser::contextChangeOlpf()
{
    ClipList const clips = getSelectedClips();
    if (clips.isEmpty())
        return;
    // No job from the dialog means nothing is emitted.
    if (boost::shared_ptr<ExportJobDescription> const job = OLPFDialog::askForFixJob(clips, this))
        emit changeOlpf(job);
}

// Moves the current row by the step, wrapping at the ends, and opens what it lands on. Among five
// rows, a step of 1 from row 4 goes to row 0 and a step of -1 from row 0 goes to row 4.
void FileBrowser::selectAdjacent(int step)
{
    if (d->model->rowCount() == 0)
        return;
    QAbstractItemView* const shown = qobject_cast<QAbstractItemView*>(d->stack->currentWidget());
    int current = 0;
    QModelIndex const currentIndex = d->selectionModel->currentIndex();
    if (currentIndex.isValid()) {
        current = currentIndex.row();
    } else {
        // Without a current row the first selected one is the start, and failing that row 0, so a
        // step of 1 then lands on row 1.
        QModelIndexList const selected = d->selectionModel->selectedRows(0);
        if (!selected.isEmpty())
            current = selected.first().row();
    }
    QModelIndex target = d->sortModel->index(current + step, 0);
    // Stepping past an end goes to the opposite end row, whatever the size of the step. If the
    // filter hides every row this index is invalid too, and nothing is opened.
    if (!target.isValid())
        target = d->sortModel->index(step >= 0 ? 0 : d->sortModel->rowCount() - 1, 0);
    if (shown)
        shown->setCurrentIndex(target);
    // The view counts sorted and filtered rows, the model its own; without the mapping a different
    // clip would be opened.
    QModelIndex const source = d->sortModel->mapToSource(target);
    LazyClipPtr const clip = source.isValid() ? d->model->getLazyClip(source.row()) : nullptr;
    // A folder is only made current, so stepping through the list does not leave the directory.
    if (clip && !clip->isFolderClip())
        onClipEntered(clip->getPath());
}

// Decides by the path alone what opening means, testing folders, projects, import sources and
// other files in turn; whatever is left is loaded as a clip.
void FileBrowser::onClipEntered(QString const& path)
{
    if (path.endsWith(QLatin1String(".folder"))) {
        // 7 is the length of ".folder": "/media/a.folder" asks for "/media/a".
        emit openFolderRequested(path.chopped(7));
        return;
    }
    if (TOVA::ProjectClip::isProjectClipPath(path)) {
        emit openProjectRequested(path);
        return;
    }
    if (TOVA::ImportSourceClip::isImportSourceClipPath(path)) {
        emit openImportSourceRequested(path);
        return;
    }
    if (path.endsWith(QLatin1String(".file"))) {
        // Other files open nowhere; one whose name cannot be opened says why.
        for (boost::shared_ptr<TOVA::LazyClip> const& row : d->model->getClips()) {
            // getClip is called for the matching row only, so the search does not load the others.
            boost::shared_ptr<TOVA::Clip> const file = row->getPath() == path ? row->getClip() : nullptr;
            if (file && !file->is_loaded()) {
                TovaWidgetFactory::showMessageBox(
                    QStringLiteral("\"%1\" cannot be opened. %2").arg(file->name(), file->error_text()),
                    QStringLiteral("Unreadable Name"), this);
                break;
            }
        }
        return;
    }
    // A new clip is made instead of using the listed one, so it carries the colour version in
    // force now.
    auto const clip = boost::make_shared<TOVA::LazyClip>(path, m_colorVersion, __FILE__, __LINE__);
    ClipList const loaded = LazyClipGuiLoader::loadClips({clip});
    if (!loaded.isEmpty())
        emit openClipsInViewerRequested(loaded);
}

// Requests a folder with the navigation flag set, so the forward history stays, unlike after a
// double click on a folder.
void FileBrowser::changeDirectory(QString const& path)
{
    d->navigating = true;
    emit openFolderRequested(path);
    d->navigating = false;
}

void FileBrowser::onItemCountChanged(int selected, int total)
{
    // Gives "1 item", "0 items" or "12 items" without a selection, and "3 of 12 selected" with
    // one.
    if (selected <= 0)
        emit setStatusText(
            QStringLiteral("%1 item%2").arg(total).arg(total == 1 ? QString() : QStringLiteral("s")));
    else
        emit setStatusText(QStringLiteral("%1 of %2 selected").arg(selected).arg(total));
}

void FileBrowser::onBeganFolderLoading()
{
    int const depth = BrowserUiSettings::Instance().scanDepth();
    if (depth < 2)
        emit setStatusText(QStringLiteral("Scanning folder..."));
    else
        emit setStatusText(QStringLiteral("Scanning %1 folders deep...").arg(depth));
}

void FileBrowser::restoreRow()
{
    int const rows = d->sortModel->rowCount();
    // Fewer rows may be left than before: row 6 of a list that now has 4 becomes row 3. For an
    // empty list the result is -1, whose index is invalid, and nothing is selected.
    if (d->rowToRestore >= rows)
        d->rowToRestore = rows - 1;
    if (d->sortModel->index(d->rowToRestore, 0).isValid())
        d->tableView->selectRow(d->rowToRestore);
}

void FileBrowser::onEndedFolderLoading()
{
    d->tableView->updateStatusText();
    // Only a deletion sets the flag, and it is cleared after use; otherwise each later rescan
    // would move the user's selection.
    if (!d->restoreRow)
        return;
    restoreRow();
    d->restoreRow = false;
}

void FileBrowser::scrollToPreviousView()
{
    restoreRow();
}

void FileBrowser::onWatcherDirectoryChanged(QString const&)
{
    // The path is ignored, since the timer rescans the current folder in any case.
    d->watcherTimer.start();
}

void FileBrowser::switchToView(int index)
{
    if (index == d->stack->currentIndex() || !viewAt(index))
        return;
    // The view is told before it comes to the front. The signal must come after the switch,
    // because getCurrentViewName reads the index of the stack.
    viewAt(index)->onSwitchedTo();
    d->stack->setCurrentIndex(index);
    emit viewTypeChanged(getCurrentViewName());
}

void FileBrowser::setViewByName(QString const& name)
{
    if (name == QLatin1String("list"))
        switchToView(1);
    else if (name == QLatin1String("icon"))
        switchToView(0);
}

void FileBrowser::setVisibleTableColumns(QStringList const& names)
{
    d->tableView->setVisibleColumns(names);
}

// Empties the list only. Current folder, history and watcher stay, so a later watcher event fills
// it again.
void FileBrowser::clearWindow()
{
    d->model->removeAllClips();
}

// Appends the sort choices to the menu. The ticks show the state at this moment and are not
// updated later, so the menu has to be filled anew for each use.
void FileBrowser::populateSortByMenu(QMenu* menu)
{
    int const column = d->sortModel->sortColumn();
    QAction* const unsorted = menu->addAction(QStringLiteral("Unsorted"), this, &FileBrowser::sortBy);
    unsorted->setCheckable(true);
    unsorted->setChecked(column == -1);
    // -1 is the column number Qt uses for no sorting; the other entries carry their position in
    // the column list, and sortBy reads either one back.
    unsorted->setData(-1);
    QList<boost::shared_ptr<BrowserTableColumn>> const columns = d->model->getColumns()->getAll();
    for (int index = 0; index < columns.size(); ++index) {
        QAction* const entry = menu->addAction(columns.at(index)->name(), this, &FileBrowser::sortBy);
        entry->setCheckable(true);
        entry->setChecked(index == column);
        entry->setData(index);
    }
    menu->addSeparator();
    QAction* const ascending =
        menu->addAction(QStringLiteral("Ascending"), this, &FileBrowser::sortAscending);
    ascending->setCheckable(true);
    ascending->setChecked(d->sortModel->sortOrder() == Qt::AscendingOrder);
    QAction* const descending =
        menu->addAction(QStringLiteral("Descending"), this, &FileBrowser::sortDescending);
    descending->setCheckable(true);
    descending->setChecked(d->sortModel->sortOrder() == Qt::DescendingOrder);
}

void FileBrowser::sortBy()
{
    // The column comes from the action that sent the signal; a direct call has no sender and does
    // nothing.
    auto* const action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    // The sort is set through the table's header, also while the icon view is shown, so the arrow
    // in the header agrees with it. The order is passed on unchanged, just as sortAscending and
    // sortDescending pass on the column.
    d->tableView->horizontalHeader()->setSortIndicator(action->data().toInt(), d->sortModel->sortOrder());
}

void FileBrowser::sortAscending()
{
    d->tableView->horizontalHeader()->setSortIndicator(d->sortModel->sortColumn(), Qt::AscendingOrder);
}

void FileBrowser::sortDescending()
{
    d->tableView->horizontalHeader()->setSortIndicator(d->sortModel->sortColumn(), Qt::DescendingOrder);
}

void FileBrowser::turnOnSorting()
{
    d->sortModel->setDynamicSortFilter(true);
}

void FileBrowser::turnOffSorting()
{
    // While this is off, the sort model does not sort and filter again by itself when the source
    // data changes.
    d->sortModel->setDynamicSortFilter(false);
}

void FileBrowser::setPersistentContextMenu(QMenu* menu)
{
    d->persistentContextMenu = menu;
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, &FileBrowser::onAboutToShowPersistentContextMenu);
}

void FileBrowser::onAboutToShowPersistentContextMenu()
{
    // Runs at each opening, so the entries fit the selection of that moment.
    QMenu* const menu = d->persistentContextMenu;
    if (!menu)
        return;
    FileBrowserView const* const shown = view();
    d->contextMenu->populateMenu(menu, shown && !shown->getSelectedClips().isEmpty(), nullptr);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Edit Columns..."), d->tableView, &FileBrowserTableView::editColumns);
}

void FileBrowser::addFileRequestConnection(QObject* cameraFiles)
{
    // Both views are connected, since either may be the one shown.
    FileBrowserCameraDrops::connectToCameraFiles(d->iconView, cameraFiles);
    FileBrowserCameraDrops::connectToCameraFiles(d->tableView, cameraFiles);
}
