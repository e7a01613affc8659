/*
 * Declares the widget that stands between a bin's models and the code that hosts it. Calls and
 * slots come in from BinBrowserWidget and the toolbar, and requests go back out as Qt signals,
 * apart from two boost signals. The project, the models, the root index and the selection model
 * are shared state that the getters hand out, so the host can pass them on to other panels.
 * Several slots are thin wrappers that fix the arguments of one shared method, such as the eye,
 * duospan and view switching slots.
 */
#pragma once

#include "ui/bins/BinView.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QWidget>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

class BinContextMenu;
class BinIconView;
struct BinPersistedData;
class BinTreeModel;
class BinTreeSortModel;
class BinTreeView;
class BoostConnectionList;
class ClipLookPreset;
class ExportJobDescription;
// The fixed underlying type lets the enum be used here without its enumerators; the full
// definition has to name int as well, or the two declarations clash.
enum ModeSettings : int;
class QAbstractItemView;
class QItemSelection;
class QItemSelectionModel;
class QMenu;
class QStackedWidget;
class QTimer;
class QUndoCommand;
class TovaMainWindow;
class ZarnTovaProject;

namespace TIMELINE {
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The panel of one open bin: its rows in an icon and a list view over the bin's sort model, sharing one
// selection; its context menu; the status text; next and previous clip; the workspace mode. Opening a bin,
// a sequence or clips is asked for by signals that the bin panel relays.
class BinBrowser : public QWidget
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;
    using LazyClipList = QList<LazyClipPtr>;
    using ClipList = QList<boost::shared_ptr<TOVA::Clip>>;

    // A signal with a result: emitting it gives a boost::optional<bool> with the last slot's
    // answer, empty when no slot is connected, so the emitting code has to unwrap it.
    boost::signals2::signal<bool(boost::shared_ptr<ClipLookPreset> const&)> lookPresetDropped;
    // A boost connection does not end by itself when a receiving QObject is destroyed: a slot that
    // captures its widget needs that widget to outlive the browser, or an explicit disconnect.
    boost::signals2::signal<void(LazyClipList const&)> clipsAddedToBinByUser;

    // BinBrowserWidget::createBin passes an empty project, null models and an invalid root when it
    // has neither a project nor a factory to make one, so the constructor has to cope with these.
    BinBrowser(TovaMainWindow* mainWindow, QMenu* persistentMenu,
               boost::shared_ptr<ZarnTovaProject> const& project, BinTreeModel* model,
               BinTreeSortModel* sortModel, QModelIndex const& root, QWidget* parent = nullptr);
    ~BinBrowser() override;

    // Null when the browser was built without a project; the toolbar and BinBrowserWidget test for
    // that before they use it.
    BinTreeModel* getModel() const { return m_model; }
    BinTreeSortModel* getSortModel() const { return m_sortModel; }
    QItemSelectionModel* getSelectionModel() const { return m_selectionModel; }
    BinContextMenu* getContextMenu() const { return m_contextMenu; }
    QMenu* getPersistentContextMenu() const { return m_persistentMenu; }
    // Returns a plain index made from the persistent one. Use it at once and don't store it: it is
    // not updated when rows are inserted, moved or removed.
    QModelIndex getRootIndex() const { return m_rootIndex; }
    boost::shared_ptr<ZarnTovaProject> getProject() const { return m_project; }
    int getColorVersion() const;
    // The toolbar compares this with "icon" and "list" to check its buttons, and
    // BinBrowserWidget::saveSettings stores it as the view type. Another spelling would leave both
    // buttons unchecked and end up in the layout file.
    QString getCurrentViewTypeName() const;
    // The restricted and the full column set are separate lists; saveSettings in BinBrowserWidget
    // asks for both and stores them under different keys.
    QStringList getVisibleColumns(bool restricted) const;
    BinView* currentView() const;
    QAbstractItemView* currentItemView() const;
    BinIconView* iconView() const { return m_iconView; }
    BinTreeView* listView() const { return m_listView; }

    // All clips under the bin, with the clips its sequences use unless `withSequenceClips` is false.
    LazyClipList getLazyClips(bool withSequenceClips = true) const;
    LazyClipList getSortedClips() const;
    ClipList getClips() const;
    LazyClipList getSelectedLazyClips() const;
    ClipList getSelectedClips() const;
    bool rootIndexMatches(QModelIndex const& index) const;

    void resetRootIndex(QModelIndex const& index);
    void addClips(LazyClipList const& clips);
    // Adds through addClips and does nothing further itself.
    void addClipsAndNotify(LazyClipList const& clips) { addClips(clips); }
    void addClipsAndOpen(LazyClipList const& clips);
    void openSequencesAt(QModelIndex const& index);
    void removeSelectedClips();
    void addNewBin();
    void addNewSequence();
    // Next and previous differ only in the sign of the step, so both follow the same rules at the
    // ends of the list.
    void selectNextClip() { selectAdjacent(1); }
    void selectPrevClip() { selectAdjacent(-1); }
    void selectAdjacent(int step);
    void setModeBinBrowser(ModeSettings const& mode);
    void activateTranscodeBin();
    void switchToView(int page);
    void loadData();
    // A bin of the older bin list: its view type and its columns, as the restricted set or the full one.
    void loadFrom(bool restricted, BinPersistedData const& bin);
    void setCurrentViewTypeFromName(QString const& name);
    void updateStatusText();

signals:
    void binDoubleClicked(QModelIndex const& index);
    // The user made a new sequence in this bin.
    void sequenceCreated();
    void sequenceDoubleClicked(QModelIndex const& index,
                               boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline);
    void openClipsInViewerRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void copyToTimelineRequested(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips);
    void attachAudioOnSelectedClip(boost::shared_ptr<TOVA::Clip> const& clip);
    void generateQTWrappersRequested(QList<boost::shared_ptr<TOVA::Clip>> const& clips);
    void changeOlpf(boost::shared_ptr<ExportJobDescription> job);
    // A signal in spite of its name: nothing is stored here, and the toolbar's status label shows
    // the text it carries.
    void setStatusText(QString const& text);
    // Asks for a new name rather than setting one; BinBrowserWidget::renameItem answers it with a
    // dialog and writes the result to the model passed here.
    void renameRequested(BinTreeModel* model, QModelIndex const& index);
    void renamed(BinBrowser* browser, QModelIndex const& root);
    void binIsNotEmpty();
    void binIsEmpty();

public slots:
    // Each view has its own zoom slot because the toolbar remembers a separate value for each; its
    // slider delivers values from -50 to 75.
    void zoomIconView(int zoom);
    void zoomTreeView(int zoom);
    // These two slots fix the page numbers, 0 for icons and 1 for the list; a direct call of
    // switchToView has to use the same ones.
    void switchToIconView() { switchToView(0); }
    void switchToListView() { switchToView(1); }
    // Takes the flags of the toolbar's type menu, while filterMeta takes those of the rating and
    // label menu. The two sets of bits are unrelated and must not be mixed.
    void filter(int flags);
    void filterMeta(int flags);
    void hideImportBackground();
    void removeAllClipsInBin();

private slots:
    void contextDelete() { removeSelectedClips(); }
    void contextRating(int rating);
    void contextLabel(int label);
    void contextRename();
    void rename(QModelIndex const& index);
    void contextNewBin();
    void contextNewSequence();
    void contextSelectAll();
    void contextSelectNone();
    void contextOpenInPlayer();
    void contextCopyToTimeline();
    void contextOpenTimeline();
    void contextShowInFolder();
    void contextShowVmkInFolder();
    void contextSaveToVmk();
    void contextReloadVmk();
    void contextDuplicate();
    void contextMake3d();
    void contextMake3dFromFilenames();
    void contextSetActiveEyeLeft() { setLeftEyeActive(true); }
    void contextSetActiveEyeRight() { setLeftEyeActive(false); }
    void setLeftEyeActive(bool left);
    void contextAttachAudio();
    void contextCopyAudioMetadata();
    void contextClearAttachedAudio();
    void contextSortBy();
    void contextFindDuplicates();
    void selectDuplicates(QList<QModelIndex> const& indexes, QString const& fieldName);
    void contextShowMetadata();
    void contextShowStillSequenceEditor();
    void contextReconnect();
    void contextOpenInAfterEffects();
    void contextOpenInPremiere();
    void contextOpenInLightroom();
    void contextOpenInPhotoshop();
    void contextGenerateQTWrappers();
    void contextChangeFrameRate();
    void contextClearInOutPoints();
    void contextChangeOlpf();
    // The digits in the slot names go with the arguments. With two tracks, offset 0 gives 0123 and
    // offset 1 gives 1234; inverse swaps the digits within each pair, so 2143 is offset 1 with
    // inverse set.
    void contextDuospanNone() { setDuospan(1, 0, false); }
    void contextDuospan0123() { setDuospan(2, 0, false); }
    void contextDuospan1032() { setDuospan(2, 0, true); }
    void contextDuospan1234() { setDuospan(2, 1, false); }
    void contextDuospan2143() { setDuospan(2, 1, true); }
    void onAboutToShowPersistentContextMenu();
    void onDoubleClicked(QModelIndex const& index);
    // The changed ranges are ignored: a selection change and a row change both ask for the whole
    // status text afresh.
    void onSelectionChanged(QItemSelection const&, QItemSelection const&) { updateStatusText(); }
    void onRowsChanged() { updateStatusText(); }
    void doUpdateStatusText();
    void turnOnSorting();
    void turnOffSorting();

private:
    bool showUnlistedFirstSequence();
    void connectToRootItem();
    void applySingleRowRule();
    // The selected items loaded behind the loading dialog; failures are left out.
    ClipList loadedSelection() const;
    void openInViewer(LazyClipPtr const& item);
    // How the frames of a clip recorded with interleaved exposure tracks pair up; a direct change.
    void setDuospan(unsigned long tracks, long offset, bool inverse);
    // Hands the command to the application's undo stack.
    static void execute(QUndoCommand* command);

    TovaMainWindow* m_mainWindow;
    boost::shared_ptr<ZarnTovaProject> m_project;
    QStackedWidget* m_viewStack;
    BinTreeView* m_listView;
    BinIconView* m_iconView;
    BinTreeModel* m_model;
    BinTreeSortModel* m_sortModel;
    // Persistent, so that the model keeps it pointing at the same bin while rows around it come
    // and go; it turns invalid if the bin's own row is removed.
    QPersistentModelIndex m_rootIndex;
    QItemSelectionModel* m_selectionModel;
    BinContextMenu* m_contextMenu;
    // Not the browser's to delete: createBin in BinBrowserWidget makes it without a parent and has
    // it deleted with the page. The toolbar's task button opens the same menu.
    QMenu* m_persistentMenu;
    boost::shared_ptr<BoostConnectionList> m_connections;
    QTimer* m_statusTimer = nullptr;
    int m_mode = 0;
};
