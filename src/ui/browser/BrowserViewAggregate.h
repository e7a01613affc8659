#pragma once

#include "camera/stream/CameraBrowser.h"
#include "ui/browser/model/ClipSelectionInterface.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class BinBrowserWidget;
class BinFilmstripView;
class BinSidebar;
class BinSparseTreeView;
class CameraController;
class FileBrowserFilmstripView;
class FileBrowserSidebar;
class ExportJobCatcher;
class FileBrowserWidget;
enum ModeSettings : int;
class QAction;
class TovaMainWindow;
class ZarnTovaProject;
class ZarnTovaProjectFactory;
class ZarnTovaProjectProvider;

namespace K7QStreamServer {
class StreamServer;
}
namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

// The media side of the main window: it makes the bin panel, the filmstrips, the bins tree and sidebar
// and the file browser's sidebar, wires them to each other and to the file browser it is given, and
// relays their requests. The main window's panels place the widgets.
class BrowserViewAggregate : public QObject, public ClipSelectionInterface
{
    Q_OBJECT
public:
    using ClipPtr = boost::shared_ptr<TOVA::Clip>;
    using ClipList = QList<ClipPtr>;
    using LazyClipList = QList<boost::shared_ptr<TOVA::LazyClip>>;
    using SequencePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;

    // The plug-in manager is accepted and not used. The sidebar's camera discovery asks on the interfaces
    // given.
    BrowserViewAggregate(boost::shared_ptr<ZarnTovaProject> const& project, ZarnTovaProjectFactory* factory,
                         QObject* pluginManager, QList<QString>* workspaceNames, CameraController* cameraController,
                         FileBrowserWidget* fileBrowserWidget, K7QStreamServer::StreamServer* streamServer,
                         TovaMainWindow* mainWindow, QObject* parent = nullptr,
                         K7QStreamServer::CameraBrowser::InterfaceLister interfaces =
                             &K7QStreamServer::CameraBrowser::systemInterfaces);
    ~BrowserViewAggregate() override;

    // Connections by signature to the viewer panel, the viewer, the timeline window and a further sender
    // of clips for the bin; a missing one is left out.
    void connectTo(QObject* viewerPanel, QObject* viewer, QObject* timelineWindow, QObject* addSource);
    void connectTo(QAction* newBin, QAction* newSequence);
    // The low-pass filter changes of the bin panel and the file browser become the catcher's jobs.
    void connectTo(ExportJobCatcher* catcher);

    ZarnTovaProjectProvider* getProjectProvider() const;
    FileBrowserSidebar* getFileBrowserSidebar() const { return m_fileBrowserSidebar; }
    FileBrowserWidget* getFileBrowserWidget() const { return m_fileBrowserWidget; }
    BinBrowserWidget* getBinBrowserWidget() const { return m_binBrowserWidget; }
    BinFilmstripView* getBinFilmstripView() const { return m_binFilmstripView; }
    FileBrowserFilmstripView* getFileBrowserFilmstripView() const { return m_fileBrowserFilmstripView; }
    BinSparseTreeView* getBinSparseTreeView() const { return m_binSparseTreeView; }
    BinSidebar* getBinSidebar() const { return m_binSidebar; }

    ClipList getCurrentBinClips() const;
    ClipList getCurrentBinSelectedClips() const;
    ClipList getCurrentBinStillClips() const;
    LazyClipList getCurrentBinLazyClips() const override;
    LazyClipList getCurrentBinClipsOutsideSequences() const override;
    LazyClipList getCurrentBinSelectedLazyClips() const override;

signals:
    void copyToTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void openClipRequested(boost::shared_ptr<TOVA::Clip> clip);
    void openProjectRequested(QString path);
    void openImportSourceRequested(QString path);
    void openBinClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> clips);
    void openBrowserClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> clips);
    void attachAudioOnSelectedClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void gotoNextClipRequested();
    void gotoPrevClipRequested();
    void browserFocusRequested();
    void binFocusRequested();
    void timelineFocusRequested();
    void setModeMotionEdit();
    void generateQTWrappers(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void generateQTWrappers(QStringList const& paths);
    void newProjectOpened();

public slots:
    void addClipsToActiveBin(QStringList const& paths);
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const& clips) override;
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    // Spelled with the aliases: the importer ties to these by their text.
    void addClipsToActiveBinAndOpen(LazyClipList const& clips);
    void openNewBinWithFiles(QString const& binName, QStringList const& files, QString const& undoText) override;
    void addSequenceToActiveBin(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence);
    void addSequenceToActiveBinAndOpen(SequencePtr const& sequence);
    void setModeBrowserView(ModeSettings const& mode);
    // Only a raw clip file is taken; anything else the system hands over is ignored.
    void onOpenFileRequested(QString const& path);
    void onFolderSelectedInSidebar(QString const&) { emit browserFocusRequested(); }
    void onBinSelectedInSidebar(QString const&, QModelIndex const&) { emit binFocusRequested(); }
    void onClipFromSystemShell(boost::shared_ptr<TOVA::Clip> clip);
    void onClipListFromBrowser(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void onClipListFromBin(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void onOpenSequence(QModelIndex const& index, boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence);

private:
    TovaMainWindow* m_mainWindow;
    FileBrowserSidebar* m_fileBrowserSidebar;
    FileBrowserWidget* m_fileBrowserWidget;
    BinBrowserWidget* m_binBrowserWidget;
    FileBrowserFilmstripView* m_fileBrowserFilmstripView;
    BinFilmstripView* m_binFilmstripView;
    BinSparseTreeView* m_binSparseTreeView;
    BinSidebar* m_binSidebar;
    CameraController* m_cameraController;
    // What it made, deleted with it when no panel took it.
    QList<QPointer<QWidget>> m_made;
    // Clips opened in the viewer from outside a project (the file browser, the system), while anything
    // holds them: a bin that takes in the same file by path takes the clip itself.
    QList<boost::weak_ptr<TOVA::Clip>> m_openOutsideProject;
    void rememberOpenOutsideProject(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    boost::shared_ptr<TOVA::Clip> takeOpenOutsideProject(QString const& path);
    // Every clip the viewer was given, by its file, while anything holds it: the file browser's rows of
    // that file draw it, so its thumbnail follows a grade made in the viewer or through a bin.
    QHash<QString, boost::weak_ptr<TOVA::Clip>> m_viewedClips;
    void rememberViewed(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    // Another project is shown: the browser's rows let the clips of the one that went go.
    void onProjectShown();
    // The one clip of a file for the viewer: the shown project's (loaded now), else one the viewer had
    // from outside a project; none when the file has no clip yet.
    boost::shared_ptr<TOVA::Clip> oneClipToOpen(QString const& path) const;
    // The same without loading, for a browser row: only a file the viewer had.
    boost::shared_ptr<TOVA::Clip> oneClipShown(QString const& path) const;
};
