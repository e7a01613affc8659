/*
 * Declares the widget that offers the browsing interface and also supplies submenus to the context
 * menu: it implements FileBrowserContextMenuProvider, through which FileBrowserContextMenu calls
 * back while a menu is being filled. Callers drive it by plain methods and slots and hear back
 * through signals that carry paths, clip lists or flags. Most state sits in Private behind one
 * pointer, so that state can change without recompiling the files that include this header. Clips
 * travel as boost::shared_ptr, so a receiver that stores one also keeps it alive.
 */
#pragma once

#include "look/OutputTransformSettings.h"
#include "ui/browser/FileBrowserContextMenuProvider.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <memory>

class ExportJobDescription;
class FileBrowserContextMenu;
class FileBrowserSortTableModel;
class FileBrowserTableModel;
class FileBrowserView;
class PluginManager;
class QAction;
class QItemSelectionModel;
class ThumbnailRenderQueue;

namespace TOVA {
// Declarations are enough here because both types appear only inside boost::shared_ptr, which
// accepts an incomplete type. Code that dereferences a clip has to include the clip's own header.
class Clip;
class LazyClip;
} // namespace TOVA

// One file-browser tab: shows one folder at a time through a background scanner, in an icon and a table
// view over one model, with back and forward history, the "Show" kind filter, the scan depth, stepping
// through the items, and the context menu's actions. It reports upwards only by signals.
class FileBrowser : public QWidget, public FileBrowserContextMenuProvider
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
    using LazyClipList = QList<LazyClipPtr>;
    using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;

    FileBrowser(ThumbnailRenderQueue* queue, std::shared_ptr<PluginManager> pluginManager,
                QWidget* parent = nullptr);
    // Has to be defined where Private is complete, because destroying the unique_ptr deletes a
    // Private. Defaulting it in this header would not compile for the files that include it.
    ~FileBrowser() override;

    FileBrowserView* view() const;
    FileBrowserView* viewAt(int index) const;
    QWidget* widgetAt(int index) const;
    FileBrowserTableModel* getModel() const;
    FileBrowserSortTableModel* getSortModel() const;
    QItemSelectionModel* getSelectionModel() const;
    FileBrowserContextMenu* getContextMenu() const;
    QString getCurrentViewName() const;
    QString getCurrentDirectory() const;
    QStringList backHistory() const;
    QStringList forwardHistory() const;

    // Called by FileBrowserContextMenu::addTail with a freshly made, empty submenu. That submenu
    // belongs to the menu being filled, so entries are added to it here and the pointer should not
    // be kept after that menu is gone.
    void populateSortByMenu(QMenu* menu) override;
    QMenu* getShowMenu() override;
    // The context menu adds the result as a submenu and leaves the entry out when it is null.
    // QMenu::addMenu does not take ownership of a menu passed to it, so the returned menu stays
    // with this side and must outlive the popup that shows it.
    QMenu* getScanDepthMenu() override;

    void calculateFilter();
    // Index 0 is the icon view and 1 the table, as switchToIconView and switchToListView below
    // rely on. Reordering the views means changing those two slots as well.
    void switchToView(int index);
    void setViewByName(QString const& name);
    void setVisibleTableColumns(QStringList const& names);
    void selectNextClip() { selectAdjacent(1); }
    void selectPrevClip() { selectAdjacent(-1); }
    void clearWindow();
    void setPersistentContextMenu(QMenu* menu);
    // The camera files panel; its drop slots are called by name (the tether module is not linked here).
    void addFileRequestConnection(QObject* cameraFiles);
    bool removeStill(QString const& stillPath, QStringList& errors);
    bool removeVmkStill(QString const& sidecarPath, QString const& stillId);
    LazyClipList getSelectedLazyClips() const;
    ClipList getSelectedClips() const;

    // The kinds in this group recur as show... slots and as visibility signals further down, all
    // taking one bool. A new kind needs its member in all three groups to be reachable in the same
    // ways.
    void setShowFolders(bool show);
    void setShow2dFiles(bool show);
    void setShow3dFiles(bool show);
    void setShowStillFiles(bool show);
    void setShowWavFiles(bool show);
    void setShowProjects(bool show);
    void setShowImportSources(bool show);
    void setShowStillSequences(bool show);
    void setShowAllFiles(bool show);
    void setScanDepth(int depth);

    // Still sequences are read by our own code on this platform, so the encoder plug-in that gates them
    // elsewhere is always there.
    static bool stillSequencePluginPresent() { return true; }

public slots:
    void setDirectory(QString const& path);
    void setDirectoryInternal(QString const& path);
    void refresh();
    void goBack();
    void goForward();
    void zoom(int zoom);
    void switchToIconView() { switchToView(0); }
    void switchToListView() { switchToView(1); }
    void showFolders(bool show);
    void show2dFiles(bool show);
    void show3dFiles(bool show);
    void showStillFiles(bool show);
    void showWavFiles(bool show);
    void showProjects(bool show);
    void showImportSources(bool show);
    void showAllFiles(bool show);
    void showStillSequences(bool show);
    // Only stores the flag. It starts no scan, so a listing that is already on screen does not
    // change through this call alone.
    void setFetchStillSequences(bool fetch) { m_fetchStillSequences = fetch; }
    void addClip(QString const& path);
    void addClips(QStringList const& paths);
    void addFolders(QStringList const& paths);
    void addOtherFiles(QStringList const& paths);
    QString getEnclosingFolder() const;
    void onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);
    void contextShowInFolder();
    void contextShowVmkInFolder();
    void contextOpenInPlayer();
    void contextOpenInTimeline();
    void contextOpenInCurrentBin();
    void contextOpenProject();
    void contextRefresh();
    void contextSelectAll();
    void contextSelectNone();
    void contextShowMetadata();
    void contextDelete();
    // The clip type is written out in full instead of as LazyClipPtr because moc records parameter
    // types as text. A connection made with SIGNAL and SLOT strings matches on that text, so the
    // alias would not match the full name.
    void contextExpandCameraStills(boost::shared_ptr<TOVA::LazyClip> const& clip);
    void contextCollapseCameraStills(boost::shared_ptr<TOVA::LazyClip> const& clip);
    void contextChangeOlpf();
    void onItemCountChanged(int selected, int total);
    void onAboutToShowPersistentContextMenu();
    void onScanDepthSelected(QAction* action);
    void onBeganFolderLoading();
    void onEndedFolderLoading();
    void sortBy();
    void sortAscending();
    void sortDescending();
    void turnOnSorting();
    void turnOffSorting();
    void onClipEntered(QString const& path);
    void changeDirectory(QString const& path);
    void scrollToPreviousView();
    void onWatcherDirectoryChanged(QString const& path);

signals:
    void beganFolderLoading();
    void endedFolderLoading();
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void setStatusText(QString const& text);
    void viewTypeChanged(QString const& name);
    void folderVisibilityChanged(bool shown);
    void fileVisibilityChanged2d(bool shown);
    void fileVisibilityChanged3d(bool shown);
    void fileVisibilityChangedStill(bool shown);
    void fileVisibilityChangedWav(bool shown);
    void fileVisibilityChangedStillSequences(bool shown);
    void projectVisibilityChanged(bool shown);
    void importSourceVisibilityChanged(bool shown);
    void tableColumnVisiblityChanged(QStringList const& names);
    void showAllFilesChanged(bool shown);
    void openFolderRequested(QString const& path);
    void openProjectRequested(QString const& path);
    void openImportSourceRequested(QString const& path);
    // A direct connection passes the list by reference, while a queued one copies it, which needs
    // the list type to be known to Qt's metatype system.
    void openInTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void openInCurrentBinRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void directoryChanged(QString const& path);
    void enableForwardButton(bool enabled);
    void enableBackButton(bool enabled);
    void showFilterAppliedSig(bool applied);
    void changeOlpf(boost::shared_ptr<ExportJobDescription> job);
    void standAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);

private:
    struct Private;

    // The step is +1 for the next clip and -1 for the previous one; the two inline callers above
    // pass no other value.
    void selectAdjacent(int step);
    void startScan(QString const& path);
    void restoreRow();
    void setShowBox(int entry, bool show);
    bool currentScanAccepted() const;

    // Destroyed before the QWidget base class deletes the child widgets. Nothing that a child
    // triggers during that late stage may still reach into d.
    std::unique_ptr<Private> d;
    int m_colorVersion = 3;
    bool m_fetchStillSequences = true;
};
