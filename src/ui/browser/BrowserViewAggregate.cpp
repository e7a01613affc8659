/*
 * Builds the media widgets, ties their signals together and keeps one clip object per file as
 * clips travel to the viewer. The constructor joins the widgets to each other, and the connectTo
 * overloads then join them to the viewer, timeline, actions and export side. Clips opened from the
 * file browser or the system are first swapped for the object a bin or the viewer already has,
 * then recorded and relayed. Two weak records hold this state: clips opened outside a project, and
 * clips viewed by path. The bin panel and the file browser consult them through lookups set in the
 * constructor.
 */
#include "ui/browser/BrowserViewAggregate.h"

#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/K7QClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "core/MetaTypeNames.h"
#include "export/catcher/ExportJobCatcher.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/BinBrowserWidget.h"
#include "ui/bins/BinContextMenu.h"
#include "ui/bins/BinFilmstripView.h"
#include "ui/bins/BinSidebar.h"
#include "ui/bins/BinSparseTreeView.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BinTreeSortModel.h"
#include "ui/browser/FileBrowserFilmstripView.h"
#include "ui/browser/FileBrowserSidebar.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/project/ZarnTovaProject.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>

#include <algorithm>
#include <iterator>

namespace {

// The key of m_viewedClips, so storing and looking up must both go through it. A relative path is
// resolved against the current directory and then tidied: with /media as that directory,
// "card/../a.k7q" becomes "/media/a.k7q". The tidying works on the text, so two links to one file
// stay two keys.
QString absoluteClipPath(QString const& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether a clip is outside every project: only a raw clip keeps the flag of its own.
bool standsAlone(BrowserViewAggregate::ClipPtr const& clip)
{
    // The cast gives null for a clip of another kind and for an empty pointer, and both then count
    // as standing alone. Callers that need a real clip test the pointer before asking.
    auto const* const raw = dynamic_cast<TOVA::K7QClip const*>(clip.get());
    return !raw || raw->getStandAloneClip();
}

} // namespace

// The file browser is handed in and may be null, so its ties are guarded; the other widgets are
// made here without a parent and can be tied unconditionally. Each view is tied before its model
// is announced, since a signal emitted earlier would not reach it.
BrowserViewAggregate::BrowserViewAggregate(boost::shared_ptr<ZarnTovaProject> const& project,
                                           ZarnTovaProjectFactory* factory, QObject*,
                                           QList<QString>* workspaceNames, CameraController* cameraController,
                                           FileBrowserWidget* fileBrowserWidget,
                                           K7QStreamServer::StreamServer* streamServer, TovaMainWindow* mainWindow,
                                           QObject* parent, K7QStreamServer::CameraBrowser::InterfaceLister interfaces)
    : QObject(parent), m_mainWindow(mainWindow),
      m_fileBrowserSidebar(new FileBrowserSidebar(cameraController, streamServer, nullptr, std::move(interfaces))),
      m_fileBrowserWidget(fileBrowserWidget),
      m_binBrowserWidget(new BinBrowserWidget(project, factory, mainWindow, workspaceNames)),
      m_fileBrowserFilmstripView(nullptr), m_binFilmstripView(nullptr), m_binSparseTreeView(nullptr),
      m_binSidebar(nullptr), m_cameraController(cameraController)
{
    FileBrowserSidebar* const sidebar = m_fileBrowserSidebar;
    BinBrowserWidget* const bins = m_binBrowserWidget;
    FileBrowserWidget* const files = m_fileBrowserWidget;
    // Slots run in the order they were connected, so the request for browser focus goes out before
    // the file browser changes directory.
    connect(sidebar, &FileBrowserSidebar::folderSelected, this, &BrowserViewAggregate::onFolderSelectedInSidebar);
    connect(sidebar, &FileBrowserSidebar::openFilesInBinRequested, bins, &BinBrowserWidget::addClipsToNewBin);
    if (files) {
        connect(sidebar, &FileBrowserSidebar::folderSelected, files, &FileBrowserWidget::setDirectory);
        connect(files, &FileBrowserWidget::openFolderRequested, sidebar, &FileBrowserSidebar::setRootPath);
        connect(sidebar, &FileBrowserSidebar::clearBrowserWindowRequested, files,
                &FileBrowserWidget::clearBrowserWindow);
        connect(files, &FileBrowserWidget::openProjectRequested, this, &BrowserViewAggregate::openProjectRequested);
        connect(files, &FileBrowserWidget::openImportSourceRequested, this,
                &BrowserViewAggregate::openImportSourceRequested);
        connect(files, &FileBrowserWidget::openInTimelineRequested, this,
                &BrowserViewAggregate::copyToTimelineRequested);
        connect(files, &FileBrowserWidget::openInCurrentBinRequested, bins,
                qOverload<LazyClipList const&>(&BinBrowserWidget::addClipsToActiveBin));
    }
    // When the bin panel takes in a file by path, it can ask here for the clip already open in the
    // viewer. An answer also strikes the clip off the record, so the same object is not handed to
    // a second bin.
    bins->setOpenClipLookup([this](QString const& path) { return takeOpenOutsideProject(path); });
    // Unlike the bin's lookup, this one takes nothing off the records and loads nothing, so
    // browser rows can ask as often as they like.
    if (files)
        files->setOneClipLookup([this](QString const& path) { return oneClipShown(path); });
    connect(bins, &BinBrowserWidget::copyToTimelineRequested, this, &BrowserViewAggregate::copyToTimelineRequested);
    connect(bins, &BinBrowserWidget::attachAudioOnSelectedClip, this,
            &BrowserViewAggregate::attachAudioOnSelectedClip);
    // Tied ahead of the relay on the next line, so the clips of the previous project are dropped
    // before listeners of newProjectOpened react.
    connect(bins, &BinBrowserWidget::newProjectOpened, this, &BrowserViewAggregate::onProjectShown);
    connect(bins, &BinBrowserWidget::newProjectOpened, this, &BrowserViewAggregate::newProjectOpened);

    m_fileBrowserFilmstripView = new FileBrowserFilmstripView;
    if (files) {
        connect(files, &FileBrowserWidget::activeModelChanged, m_fileBrowserFilmstripView,
                &FileBrowserFilmstripView::setActiveModel);
        connect(m_fileBrowserFilmstripView, &FileBrowserFilmstripView::folderSelected, files,
                &FileBrowserWidget::setDirectory);
        // The file browser may have had its model before the tie above existed; announcing it
        // again gives the filmstrip that model now instead of at the next change.
        files->emitActiveModelChanged();
    }

    m_binFilmstripView = new BinFilmstripView;
    connect(bins, &BinBrowserWidget::activeModelChanged, m_binFilmstripView, &BinFilmstripView::setActiveModel);

    m_binSparseTreeView = new BinSparseTreeView;
    BinSparseTreeView* const tree = m_binSparseTreeView;
    connect(bins, &BinBrowserWidget::activeModelChanged, tree, &BinSparseTreeView::setActiveModel);
    // The tree is the hub for bin changes: a pick in it sets the root of both the bin panel and
    // the filmstrip, while requests from those two go to the tree's setModelRoot.
    connect(tree, &BinSparseTreeView::binSelected, bins, &BinBrowserWidget::setRootInActiveBin);
    connect(tree, &BinSparseTreeView::binSelected, m_binFilmstripView, &BinFilmstripView::setModelRoot);
    connect(bins, &BinBrowserWidget::changeBinRequested, tree, &BinSparseTreeView::setModelRoot);
    connect(m_binFilmstripView, &BinFilmstripView::openBinRequested, tree, &BinSparseTreeView::setModelRoot);
    connect(tree, &BinSparseTreeView::renameRequested, bins, &BinBrowserWidget::renameItem);

    m_binSidebar = new BinSidebar(tree);
    // Comes after the filmstrip and the tree are tied, so that both receive the model the bin
    // panel already shows.
    bins->emitActiveModelChanged();

    // The file browser is left out because it was passed in, not made here. The guarded pointers
    // turn null when a panel deletes a widget first, which the destructor relies on.
    m_made << m_fileBrowserSidebar << m_binBrowserWidget << m_fileBrowserFilmstripView << m_binFilmstripView
           << m_binSparseTreeView << m_binSidebar;
}

// A widget with a parent is left to that parent. While the sidebar is the tree's parent, the loop
// passes over the tree and the sidebar's own deletion takes it along; a tree without a parent is
// deleted at its own turn.
BrowserViewAggregate::~BrowserViewAggregate()
{
    // The sidebar holds the tree: it goes first, and the tree with it when the sidebar still holds it.
    for (QPointer<QWidget> const& widget : m_made)
        if (widget && !widget->parent())
            delete widget.data();
}

// Call it once: Qt does not merge repeated connections, so a second call, even with other
// arguments, would double the ties between the widgets held here and each relay would fire twice.
// The outside objects are known only as QObject, so their ties go by signature text, which is
// checked when the program runs, not when it is built.
void BrowserViewAggregate::connectTo(QObject* viewerPanel, QObject* viewer, QObject* timeline, QObject* addSource)
{
    BinBrowserWidget* const bins = m_binBrowserWidget;
    // The viewer and the timeline spell their arguments by these names; the ties below compare the types
    // they name, so each name must be known first.
    registerMetaTypeNames<QList<boost::shared_ptr<TOVA::Clip>>>(
        {"QList<boost::shared_ptr<TOVA::Clip>>", "QList<Clipptr_t>", "ClipptrList"});
    registerMetaTypeNames<LazyClipList>({"QList<boost::shared_ptr<TOVA::LazyClip>>", "LazyClipList"});
    registerMetaTypeNames<SequencePtr>({"boost::shared_ptr<TIMELINE::TimeLine_Core>", "SequencePtr"});
    if (viewer) {
        connect(viewer, SIGNAL(nextClipClicked()), this, SIGNAL(gotoNextClipRequested()));
        connect(viewer, SIGNAL(prevClipClicked()), this, SIGNAL(gotoPrevClipRequested()));
    }
    if (viewerPanel) {
        // The slot takes no arguments, so the panel learns that clips are being opened but not
        // which. Being tied before the relay below, it hears this before the clips are passed on.
        connect(bins, SIGNAL(openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>>)), viewerPanel,
                SLOT(onClipOpenRequested()));
        if (m_fileBrowserWidget)
            connect(m_fileBrowserWidget, SIGNAL(openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>>)),
                    viewerPanel, SLOT(onClipOpenRequested()));
    }
    connect(bins, &BinBrowserWidget::openClipsInViewerRequested, this, &BrowserViewAggregate::onClipListFromBin);
    if (viewer)
        connect(viewer, SIGNAL(addClipsToBinRequested(QList<Clipptr_t>)), bins,
                SLOT(addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>)));
    // Both sides of this tie have overloads or feed one: qOverload picks the relay that carries
    // clips, and the sidebar's tie below picks the one that carries paths.
    connect(bins, &BinBrowserWidget::generateQTWrappersRequested, this,
            qOverload<ClipList const&>(&BrowserViewAggregate::generateQTWrappers));
    connect(m_fileBrowserSidebar, &FileBrowserSidebar::generateQTWrappersRequested, this,
            qOverload<QStringList const&>(&BrowserViewAggregate::generateQTWrappers));
    if (m_fileBrowserWidget)
        connect(m_fileBrowserWidget, &FileBrowserWidget::openClipsInViewerRequested, this,
                &BrowserViewAggregate::onClipListFromBrowser);
    if (timeline)
        connect(this, SIGNAL(copyToTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>>)), timeline,
                SLOT(appendClipsAndNotify(LazyClipList)));
    connect(m_fileBrowserFilmstripView, &FileBrowserFilmstripView::openClipsInViewerRequested, this,
            &BrowserViewAggregate::onClipListFromBrowser);
    connect(m_binFilmstripView, &BinFilmstripView::openClipsInViewerRequested, this,
            &BrowserViewAggregate::onClipListFromBin);
    // The timeline is tied ahead of onOpenSequence, so it is asked to open the sequence before the
    // mode and focus requests go out. The bin panel's ties below keep the same order.
    if (timeline)
        connect(m_binFilmstripView,
                SIGNAL(openSequenceRequested(QModelIndex, boost::shared_ptr<TIMELINE::TimeLine_Core>)), timeline,
                SLOT(openSequence(QModelIndex, SequencePtr)));
    connect(m_binFilmstripView, &BinFilmstripView::openSequenceRequested, this,
            &BrowserViewAggregate::onOpenSequence);
    if (timeline) {
        connect(bins, SIGNAL(openSequenceRequested(QModelIndex, boost::shared_ptr<TIMELINE::TimeLine_Core>)),
                timeline, SLOT(openSequence(QModelIndex, SequencePtr)));
    }
    connect(bins, &BinBrowserWidget::openSequenceRequested, this, &BrowserViewAggregate::onOpenSequence);
    if (timeline) {
        connect(bins, SIGNAL(sequencesRemoved()), timeline, SLOT(onSequencesDeleted()));
        connect(bins, SIGNAL(sequencesRemovedFrom(QAbstractItemModel*)), timeline,
                SLOT(onSequencesDeletedFrom(QAbstractItemModel*)));
        connect(timeline, SIGNAL(sequenceRenamed(QModelIndex)), bins, SLOT(onSequenceRenamed(QModelIndex)));
        connect(bins,
                SIGNAL(addClipsToTrackRequested(boost::shared_ptr<TIMELINE::Track>,
                                                QList<boost::shared_ptr<TOVA::LazyClip>>)),
                timeline,
                SLOT(appendClipReferences(boost::shared_ptr<TIMELINE::Track>, LazyClipList)));
        connect(bins,
                SIGNAL(removeClipsFromTrackRequested(boost::shared_ptr<TIMELINE::Track>,
                                                     QList<boost::shared_ptr<TOVA::LazyClip>>)),
                timeline,
                SLOT(removeClips(boost::shared_ptr<TIMELINE::Track>, LazyClipList)));
    }
    // Clips from this sender enter through the slot of this class, which passes them to the active
    // bin.
    if (addSource)
        connect(addSource, SIGNAL(addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>)), this,
                SLOT(addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>>)));
    // Only the application object that hands over the system's files has the signal.
    QCoreApplication* const application = QCoreApplication::instance();
    // indexOfSignal gives -1 for an application object without the signal, and the tie is then
    // skipped instead of failing with a warning at run time.
    if (application && application->metaObject()->indexOfSignal("openFileRequested(QString)") >= 0)
        connect(application, SIGNAL(openFileRequested(QString)), this, SLOT(onOpenFileRequested(QString)));
    // The signal comes back to this object, so a file handed over by the system takes the same
    // route to the viewer as one opened in the file browser, while other listeners can still hear
    // it.
    connect(this, &BrowserViewAggregate::openClipRequested, this, &BrowserViewAggregate::onClipFromSystemShell);
}

// Either action may be null and is then left out; the other is still tied.
void BrowserViewAggregate::connectTo(QAction* newBin, QAction* newSequence)
{
    if (newBin)
        connect(newBin, &QAction::triggered, m_binBrowserWidget, &BinBrowserWidget::newBinInActiveBin);
    if (newSequence)
        connect(newSequence, &QAction::triggered, m_binBrowserWidget, &BinBrowserWidget::newSequenceInActiveBin);
}

void BrowserViewAggregate::connectTo(ExportJobCatcher* catcher)
{
    if (!catcher)
        return;
    connect(m_binBrowserWidget, &BinBrowserWidget::changeOlpf, catcher, &ExportJobCatcher::exportJobs);
    if (m_fileBrowserWidget)
        connect(m_fileBrowserWidget, &FileBrowserWidget::changeOlpf, catcher, &ExportJobCatcher::exportJobs);
}

// The bin panel is itself the provider. The conversion to that base needs the panel's full type,
// which the header only declares by name.
ZarnTovaProjectProvider* BrowserViewAggregate::getProjectProvider() const
{
    return m_binBrowserWidget;
}

// This and the queries after it ask the bin panel anew at each call; no copy of the bin's contents
// is kept here that could go stale.
BrowserViewAggregate::ClipList BrowserViewAggregate::getCurrentBinClips() const
{
    return m_binBrowserWidget->getCurrentBinClips();
}

BrowserViewAggregate::ClipList BrowserViewAggregate::getCurrentBinSelectedClips() const
{
    return m_binBrowserWidget->getCurrentBinSelectedClips();
}

BrowserViewAggregate::ClipList BrowserViewAggregate::getCurrentBinStillClips() const
{
    return m_binBrowserWidget->getCurrentBinStillClips();
}

BrowserViewAggregate::LazyClipList BrowserViewAggregate::getCurrentBinLazyClips() const
{
    return m_binBrowserWidget->getCurrentBinLazyClips();
}

BrowserViewAggregate::LazyClipList BrowserViewAggregate::getCurrentBinClipsOutsideSequences() const
{
    return m_binBrowserWidget->getCurrentBinClipsOutsideSequences();
}

BrowserViewAggregate::LazyClipList BrowserViewAggregate::getCurrentBinSelectedLazyClips() const
{
    return m_binBrowserWidget->getCurrentBinSelectedLazyClips();
}

void BrowserViewAggregate::addClipsToActiveBin(QStringList const& paths)
{
    m_binBrowserWidget->addClipsToActiveBin(paths);
}

void BrowserViewAggregate::addClipsToActiveBin(ClipList const& clips)
{
    m_binBrowserWidget->addClipsToActiveBin(clips);
}

void BrowserViewAggregate::addClipsToActiveBin(LazyClipList const& clips)
{
    m_binBrowserWidget->addClipsToActiveBin(clips);
}

void BrowserViewAggregate::addClipsToActiveBinAndOpen(LazyClipList const& clips)
{
    m_binBrowserWidget->addClipsToActiveBinAndOpen(clips);
}

void BrowserViewAggregate::openNewBinWithFiles(QString const& binName, QStringList const& files,
                                               QString const& undoText)
{
    m_binBrowserWidget->openNewBinWithFiles(binName, files, undoText);
}

// The sequence is wrapped in a clip first, because the bin takes clips. When the factory gives
// none, nothing is added and no error is reported.
void BrowserViewAggregate::addSequenceToActiveBin(SequencePtr const& sequence)
{
    if (ClipPtr const clip = ClipFactory::sequenceClip(sequence))
        m_binBrowserWidget->addClipsToActiveBin(ClipList{clip});
}

// Here the sequence itself goes to the bin panel, without the wrapping done in
// addSequenceToActiveBin.
void BrowserViewAggregate::addSequenceToActiveBinAndOpen(SequencePtr const& sequence)
{
    m_binBrowserWidget->openNewSequence(sequence);
}

// Only the file browser may be absent. The tree and the bin panel are used unchecked, so both must
// still exist when the mode changes.
void BrowserViewAggregate::setModeBrowserView(ModeSettings const& mode)
{
    if (m_fileBrowserWidget)
        m_fileBrowserWidget->setModeFileBrowserWidget(mode);
    m_binSparseTreeView->setModeBinSparseTreeView(mode);
    m_binBrowserWidget->setModeBinBrowserWidget(mode);
}

// The ending is compared without regard to case, so "A001.K7Q" passes and "A001.mov" is dropped
// without a log entry.
void BrowserViewAggregate::onOpenFileRequested(QString const& path)
{
    if (!path.endsWith(QLatin1String(".k7q"), Qt::CaseInsensitive))
        return;
    // Absolute, so that the clip names the file that a folder opened later lists.
    QString const absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // For "/media/card/a.k7q" the sidebar gets "/media/card". This happens before the clip is
    // made, so the sidebar shows the folder even when the file cannot be opened.
    m_fileBrowserSidebar->setRootPath(QFileInfo(absolute).absolutePath());
    ClipPtr const clip = ClipFactory::clip(absolute, 0);
    if (!clip) {
        Logger::Instance().log(4, "BrowserViewAggregate: could not open %s", path.toLocal8Bit().constData());
        return;
    }
    // The clip reaches the viewer path through the tie made in connectTo; until that has run, no
    // slot of this class answers the signal.
    emit openClipRequested(clip);
}

void BrowserViewAggregate::onClipFromSystemShell(ClipPtr clip)
{
    onClipListFromBrowser(ClipList{clip});
}

// The list sent on keeps the length and order of the one received. Given A held by a bin, B viewed
// earlier on its own and C new, the viewer gets the bin's A, the earlier B and C as passed, and
// only C is recorded as outside the project.
void BrowserViewAggregate::onClipListFromBrowser(ClipList const& clips)
{
    // A file a bin already holds opens as the bin's clip, so the grade made in the viewer is the bin's.
    ClipList opened;
    ClipList outside;
    for (ClipPtr const& clip : clips) {
        // A null clip is not asked for its path. It stays in the list as null, and both recording
        // methods skip it.
        ClipPtr const one = clip ? oneClipToOpen(clip->path()) : nullptr;
        opened << (one ? one : clip);
        if (!one)
            outside << clip;
    }
    // Both records are written before the signal goes out, so a slot that adds the file to a bin
    // during the emit already finds the clip.
    rememberOpenOutsideProject(outside);
    rememberViewed(opened);
    emit openBrowserClipsInViewerRequested(opened);
}

// These clips come from a bin, so they are recorded as viewed but not as open outside a project.
void BrowserViewAggregate::onClipListFromBin(ClipList const& clips)
{
    rememberViewed(clips);
    emit openBinClipsInViewerRequested(clips);
}

// Holds weak pointers, so an entry does not keep a clip alive. Clips without a path are skipped
// because the later lookup goes by path. Expired entries are cleared in takeOpenOutsideProject,
// not here.
void BrowserViewAggregate::rememberOpenOutsideProject(ClipList const& clips)
{
    for (ClipPtr const& clip : clips) {
        if (!clip || clip->path().isEmpty())
            continue;
        // Once only: a bin takes it once, and a second bin gets a clip of its own.
        bool const known =
            std::any_of(m_openOutsideProject.cbegin(), m_openOutsideProject.cend(),
                        [&clip](boost::weak_ptr<TOVA::Clip> const& held) { return held.lock() == clip; });
        if (!known)
            m_openOutsideProject << boost::weak_ptr<TOVA::Clip>(clip);
    }
}

void BrowserViewAggregate::rememberViewed(ClipList const& clips)
{
    // Entries whose clip is gone are dropped first, or their paths would pile up as files are
    // viewed. erase returns the next entry, so the iterator is advanced by one branch or the
    // other, not both.
    for (auto it = m_viewedClips.begin(); it != m_viewedClips.end();)
        it = it.value().expired() ? m_viewedClips.erase(it) : std::next(it);
    for (ClipPtr const& clip : clips) {
        if (!clip || clip->path().isEmpty())
            continue;
        // One entry per path: viewing another clip object of the same file replaces the earlier
        // one, and later lookups find the latest.
        m_viewedClips.insert(absoluteClipPath(clip->path()), clip);
        if (m_fileBrowserWidget)
            m_fileBrowserWidget->shareClip(clip);
    }
}

void BrowserViewAggregate::onProjectShown()
{
    // Leaves only living clips that stand alone; those of a project and expired ones go. With a
    // standalone A, a project clip B and an expired C, A stays, B is unshared and erased, and C is
    // just erased.
    for (auto it = m_viewedClips.begin(); it != m_viewedClips.end();) {
        // The local pointer keeps the clip alive until unshareClip has returned, even if the
        // browser held the last other reference.
        ClipPtr const clip = it.value().lock();
        if (clip && standsAlone(clip)) {
            ++it;
            continue;
        }
        if (clip && m_fileBrowserWidget)
            m_fileBrowserWidget->unshareClip(clip);
        it = m_viewedClips.erase(it);
    }
}

// The project's entry comes first, so a grade lands on the bin's clip even if a standalone one was
// viewed before. If there is no entry, or it yields no clip, the viewed record is tried.
BrowserViewAggregate::ClipPtr BrowserViewAggregate::oneClipToOpen(QString const& path) const
{
    if (path.isEmpty())
        return {};
    if (boost::shared_ptr<TOVA::LazyClip> const entry = m_binBrowserWidget->projectEntryOf(path))
        if (ClipPtr const clip = entry->getClip())
            return clip;
    // A path not in the hash gives an empty weak pointer, whose lock is null, so no separate test
    // for presence is needed.
    ClipPtr const viewed = m_viewedClips.value(absoluteClipPath(path)).lock();
    // A viewed clip that belongs to a project is refused here: the shown project has just failed
    // to supply one for this path, so the record may be of a project that has gone.
    return viewed && standsAlone(viewed) ? viewed : nullptr;
}

BrowserViewAggregate::ClipPtr BrowserViewAggregate::oneClipShown(QString const& path) const
{
    // Rows ask for file after file, so the empty record is tested before any work on the path.
    if (m_viewedClips.isEmpty() || path.isEmpty())
        return {};
    // A file not viewed ends here with null, even if a bin holds it; the project is asked only
    // about files the viewer had.
    ClipPtr const viewed = m_viewedClips.value(absoluteClipPath(path)).lock();
    if (!viewed || standsAlone(viewed))
        return viewed;
    // A bin's clip: the one the project holds now, if it holds it still and has it loaded.
    boost::shared_ptr<TOVA::LazyClip> const entry = m_binBrowserWidget->projectEntryOf(path);
    // The loaded test must come before getClip, which would otherwise load the clip just to draw a
    // row.
    return entry && entry->isClipLoaded() ? entry->getClip() : nullptr;
}

// Returns the first living clip of the file and removes its entry, or null when there is none.
// With an expired entry, A for /m/a, B for /m/b and a second clip for /m/a, asking for /m/a
// returns A and leaves B and the second clip.
BrowserViewAggregate::ClipPtr BrowserViewAggregate::takeOpenOutsideProject(QString const& path)
{
    QString const wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    ClipPtr found;
    for (auto it = m_openOutsideProject.begin(); it != m_openOutsideProject.end();) {
        ClipPtr const clip = it->lock();
        // A clip nothing holds any more is let go; one a bin took is no longer outside the project.
        if (!clip) {
            it = m_openOutsideProject.erase(it);
            continue;
        }
        // Once a clip is found the loop goes on only to clear expired entries; a further clip of
        // the same file stays for a later call.
        if (!found && QDir::cleanPath(QFileInfo(clip->path()).absoluteFilePath()) == wanted) {
            found = clip;
            it = m_openOutsideProject.erase(it);
            continue;
        }
        ++it;
    }
    return found;
}

// The arguments are unused because the timeline receives the sequence through its own tie. The
// mode is requested before the focus.
void BrowserViewAggregate::onOpenSequence(QModelIndex const&, SequencePtr const&)
{
    emit setModeMotionEdit();
    emit timelineFocusRequested();
}
