#pragma once

#include "ui/project/ZarnTovaProjectProvider.h"
#include "ui/browser/model/ClipSelectionInterface.h"
#include "ui/widgets/TovaExportSource.h"

#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>

class BinBrowser;
class BinBrowserToolBar;
class BinListPersistedData;
class BinContextMenu;
class BinTreeModel;
class BinTreeSortModel;
class ClipLookPreset;
class ExportJobDescription;
enum ModeSettings : int;
class QAbstractItemModel;
class QItemSelectionModel;
class QStackedWidget;
class TovaMainWindow;
class ZarnTovaProject;
class ZarnTovaProjectFactory;

namespace TIMELINE {
class TimeLine_Core;
class Track;
} // namespace TIMELINE

namespace TOVA {
class BinClip;
class Clip;
class LazyClip;
} // namespace TOVA

// The bin panel: the one shown project through a single bin browser, the bin toolbar, and the way clips,
// bins and sequences get into the shown project. It is the application's project provider and an export
// source; the browser's requests reach the main window through the signals it relays.
class BinBrowserWidget : public QFrame,
                         public ZarnTovaProjectProvider,
                         public TovaExportSource,
                         public ClipSelectionInterface
{
    Q_OBJECT
public:
    using ProjectPtr = boost::shared_ptr<ZarnTovaProject>;
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
    using LazyClipList = QList<LazyClipPtr>;
    using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;

    boost::signals2::signal<bool(boost::shared_ptr<ClipLookPreset> const&)> lookPresetDropped;
    boost::signals2::signal<void(LazyClipList const&)> clipsAddedToBinByUser;

    BinBrowserWidget(ProjectPtr const& project, ZarnTovaProjectFactory* factory, TovaMainWindow* mainWindow,
                     QList<QString>* names, QWidget* parent = nullptr);
    ~BinBrowserWidget() override;

    ProjectPtr getActiveProject() const override;
    void openProject(ProjectPtr const& project) override;
    bool closeActiveProject() override;
    ProjectPtr closeActiveProjectAndKeepOneOpen() override;
    ProjectPtr closeProjectAndKeepOneOpen(ProjectPtr const& project) override;

    int getItemCountToExport(bool selectedOnly) const override;

    int openProjectCount() const { return 1; }
    bool closeProject(ProjectPtr const& project);
    BinBrowserToolBar* getToolBar() const { return m_toolBar; }
    BinBrowser* getActiveBin() const { return m_activeBrowser; }
    ProjectPtr getBinsProject(BinBrowser const* browser) const;
    QString getBinsProjectName(BinBrowser const* browser) const;
    QString getActiveBinsProjectName() const { return getBinsProjectName(m_activeBrowser); }
    static int getModelsColorVersion(BinTreeModel const* model, QString const& projectName);
    int getBinsColorVersion(BinBrowser const* browser) const;
    int getActiveBinsColorVersion() const;
    ClipList getCurrentBinClips() const;
    ClipList getCurrentBinSelectedClips() const;
    LazyClipList getCurrentBinLazyClips() const override;
    LazyClipList getCurrentBinClipsOutsideSequences() const override;
    LazyClipList getCurrentBinSelectedLazyClips() const override;
    ClipList getCurrentBinStillClips() const;
    void emitActiveModelChanged();
    void selectNextClipInActiveBin();
    void selectPrevClipInActiveBin();
    // The shown project's signals the panel follows; also made for every project the factory makes.
    void connectToProject(ProjectPtr const& project);

    // Answers the clip of a file that is open outside the project (in the viewer or the file browser) and
    // hands it over, or none: a file added by path then joins the bin as that clip, with its look, not as a
    // second copy read from disk that the project would save instead of the one graded.
    using OpenClipLookup = std::function<boost::shared_ptr<TOVA::Clip>(QString const& path)>;
    void setOpenClipLookup(OpenClipLookup lookup) { m_openClipLookup = std::move(lookup); }
    // The shown project's entry for the file at `path`: the current bin's first (its sub-bins included),
    // else the first in the project; sequences and transcode bins are not searched. Never loads a clip.
    LazyClipPtr projectEntryOf(QString const& path) const;

    // The older bin list from the settings store, when no bin file replaced it; nothing takes it over.
    boost::shared_ptr<BinListPersistedData> loadBinsV1() const;
    void loadBins(boost::shared_ptr<BinListPersistedData> const&) {}

public slots:
    void addClipsToActiveBin(QStringList const& paths);
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void addClipsToActiveBin(QList<boost::shared_ptr<TOVA::Clip>> const& clips) override;
    void addClipsToActiveBinAndOpen(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void addClipsToNewBin(QString const& binName, QStringList const& paths);
    void openNewBinWithFiles(QString const& binName, QStringList const& paths, QString const& undoText) override;
    void openNewSequence(boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    void setRootInActiveBin(QModelIndex const& index);
    void openBin(QModelIndex const& index);
    void openBin(boost::shared_ptr<ZarnTovaProject> const& project, QModelIndex const& index);
    void onBinDoubleClicked(QModelIndex const& index) { emit changeBinRequested(index); }
    void newBinInActiveBin();
    void newSequenceInActiveBin();
    QModelIndex addBin(boost::shared_ptr<ZarnTovaProject> const& project, QString const& name);
    QWidget* createBin(boost::shared_ptr<ZarnTovaProject> const& project, QModelIndex const& root);
    void setModeBinBrowserWidget(ModeSettings const& mode);
    void removeAllClipsInBin();
    void zoomBins(int zoom);
    void onProjectRenamed(boost::shared_ptr<ZarnTovaProject> const& project, QString const& name);
    void onProjectCreated(boost::shared_ptr<ZarnTovaProject> const& project) { connectToProject(project); }
    void renameItem(BinTreeModel* model, QModelIndex const& index);
    void onSequenceRenamed(QModelIndex const& index);
    void loadSettings(boost::shared_ptr<TOVA::BinClip> const& bin);
    void saveSettings();
    void binHideImportBackground() { m_hideImportBackground = true; }

signals:
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void openSequenceRequested(QModelIndex const& index,
                               boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    void attachAudioOnSelectedClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void copyToTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void generateQTWrappersRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void changeOlpf(boost::shared_ptr<ExportJobDescription> job);
    void sequencesRemoved();
    void sequencesRemovedFrom(QAbstractItemModel* model);
    void activeModelChanged(BinTreeModel* model, BinTreeSortModel* sortModel, QModelIndex const& root,
                            QItemSelectionModel* selection, BinContextMenu* menu);
    void changeBinRequested(QModelIndex const& index);
    void newProjectOpened();
    void addClipsToTrackRequested(boost::shared_ptr<TIMELINE::Track> const& track,
                                  QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void removeClipsFromTrackRequested(boost::shared_ptr<TIMELINE::Track> const& track,
                                       QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);

private:
    LazyClipList wrapPaths(QStringList const& paths, int colorVersion) const;
    // The clip the lookup hands over for the file, as a project clip's node; none when it has none.
    LazyClipPtr takeOpenClip(QString const& path, int colorVersion) const;
    static QString layoutFilePath();

    TovaMainWindow* m_mainWindow;
    QStackedWidget* m_pages;
    BinBrowser* m_activeBrowser = nullptr;
    ZarnTovaProjectFactory* m_factory;
    BinBrowserToolBar* m_toolBar;
    bool m_hideImportBackground = false;
    OpenClipLookup m_openClipLookup;
};
