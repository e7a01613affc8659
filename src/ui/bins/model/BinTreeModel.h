#pragma once

#include "clip/kinds/LazyClip.h"
#include "ui/browser/model/ThumbnailArrivals.h"
#include "ui/browser/model/ThumbnailHandlerCache.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QTimer>

#include <map>
#include <set>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

class BinTableColumns;
class BrowserClipThumbnailHandler;
class QFileSystemWatcher;
class QThreadPool;
class QUndoCommand;
class ClipLookPreset;
class ThumbnailRenderQueue;

namespace TOVA {
class BinClip;
class Clip;
class SequenceClip;
} // namespace TOVA

// The item model over a tree of lazy clips: a project's bins with their clips, sequences and stills. With
// the root row, the top level is the root bin alone; without it (the stills strip), the root's entries.
// Every change of a bin's contents is an undo command; the commands call back the internal… operations.
class BinTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;
    typedef QList<LazyClipPtr> LazyClipList;
    typedef boost::shared_ptr<TOVA::BinClip> BinClipPtr;

    boost::signals2::signal<bool(boost::shared_ptr<ClipLookPreset>)> lookDropped;
    boost::signals2::signal<void(LazyClipList)> clipsAdded;

    BinTreeModel(ThumbnailRenderQueue* queue, bool showRootItem, QObject* parent = nullptr);
    ~BinTreeModel() override;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    // One undo command per edit; false when no application ran it.
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override { return m_mimeTypes; }
    void setMimeTypes(QStringList const& types) { m_mimeTypes = types; }
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    bool dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int column,
                      QModelIndex const& parent) override;

    // Thumbnails: the pictures of one turn of the event loop are announced on the next; a scrub repaints at once.
    void updateThumbnail(QModelIndex const& index) { onThumbnailChanged(index); }
    void scrubThumbnail(QModelIndex const& index, long frameDelta);
    // The watched folder into whose clip folders cameras and copy tools put raw clips.
    void setWatchFolder(QString const& path);
    QString watchFolder() const;
    // How many times the new clip folders of the watch folder were looked at: tests wait on it.
    int clipFolderPolls() const;
    // How many still polls a clip folder that opens cut short waits before it comes in as damaged; tests
    // shorten it.
    void setClipFolderDamagedPolls(int polls);

    // Roots. Each install resets the model and adds one more transcode bin, whose index is returned.
    QModelIndex setRoot(BinClipPtr const& root);
    QModelIndex setLazyRoot(LazyClipPtr const& root);
    BinClipPtr getSuperRoot() const { return m_superRoot; }
    LazyClipPtr getLazySuperRoot() const { return m_lazySuperRoot; }
    BinClipPtr getRoot() const { return m_root; }
    LazyClipPtr getLazyRoot() const { return m_lazyRoot; }
    QModelIndex getRootIndex() const;
    QModelIndex addTranscodeBin();
    void stabilizePostOpen() {}

    // Lookups; only the kind casts load clips.
    TOVA::LazyClip* getItem(QModelIndex const& index) const;
    LazyClipPtr getItemPtr(QModelIndex const& index) const;
    LazyClipPtr getClip(QModelIndex const& index) const { return getItemPtr(index); }
    BinClipPtr getBinItem(QModelIndex const& index) const;
    boost::shared_ptr<TOVA::SequenceClip> getSequenceItem(QModelIndex const& index) const;
    // Without the clips sequences use when `withSequenceClips` is false: the bin's own clips.
    LazyClipList getClips(QModelIndex const& index, bool skipTranscodeBins,
                          bool withSequenceClips = true) const;
    static LazyClipList getClips(BinClipPtr const& bin, bool skipTranscodeBins,
                                 bool withSequenceClips = true);
    LazyClipPtr getClipById(QString const& id, LazyClipPtr const& start = LazyClipPtr()) const;
    boost::shared_ptr<TOVA::SequenceClip> getSequenceClipById(QString const& id,
                                                              LazyClipPtr const& start = LazyClipPtr()) const;
    QModelIndex getIndexById(QString const& id, QModelIndex const& parent = QModelIndex()) const;
    bool isClean() const { return m_clean; }
    int getColorVersion() const { return m_colorVersion; }
    boost::shared_ptr<BinTableColumns> getColumns() const { return m_columns; }
    boost::shared_ptr<BinTableColumns> getColumnsRestricted() const { return m_restrictedColumns; }
    boost::shared_ptr<BinTableColumns> getColumnsNonRestricted() const { return m_nonRestrictedColumns; }
    // Emits no model signal: a caller that switches resets its views.
    void setRestrictedColumnsList(bool restricted);
    int columnIndexByName(QString const& name) const;
    ThumbnailRenderQueue* getThumbnailRenderQueue() const { return m_thumbnailQueue; }
    // The item's thumbnail handler, or none; never makes one.
    BrowserClipThumbnailHandler* findHandler(TOVA::LazyClip const* item) const;
    // How many items keep their thumbnail handler once shown; beyond it, the items shown longest ago let
    // theirs go and read their picture back from the thumbnail cache when shown again.
    void setKeptThumbnails(int count) { m_thumbnailHandlers.setKept(count); }
    int keptThumbnails() const { return m_thumbnailHandlers.kept(); }
    // The disk cache the items' thumbnails are looked up and saved in, with its workers.
    BrowserThumbnailCache* thumbnailCache() const { return m_thumbnailHandlers.diskCache(); }
    // True for a display cell whose column needs the item's clip while that is not loaded: asking for its
    // text would load the clip on the asking thread.
    bool displayWaitsForClip(QModelIndex const& index) const;
    // The model's own threads, on which clips load for their facts and tooltips and let go once scrolled away.
    QThreadPool* backgroundPool() const { return m_factsPool; }

    // User edits: each one undo command through the application.
    void addClips(LazyClipList const& clips, QModelIndex const& parent);
    void removeClips(QModelIndexList const& indexes);
    void addStillClips(QMap<boost::shared_ptr<TOVA::Clip>, LazyClipList> const& stills);
    void removeStillClips(QMap<QModelIndex, boost::shared_ptr<TOVA::Clip>> const& stills);
    QModelIndex addEmptyBin(QString const& name, QModelIndex const& parent);
    QModelIndex addEmptySequence(QString const& name, QModelIndex const& parent, bool undoable);
    QModelIndex addFilledBin(QString const& commandText, QString const& binName, LazyClipList const& clips,
                             QModelIndex const& parent);
    int getNextBinNumber();
    int getNextSequenceNumber();
    void setClean(bool clean);
    void setColorVersion(int value);
    void requestExpandNodes(QModelIndex const& index);

    // Folder clips become the clips found in their folder; project clips and empty entries are dropped.
    static LazyClipList preprocessClips(LazyClipList const& clips);

    // For the undo commands only: exactly what is named, no command, no selection, no clipsAdded.
    // A project keeps each item under its id: a sequence or 3D pair arriving with an id the tree or the
    // arrivals already hold (edit lists exported from one edit carry its uuid, a pair its left eye's) takes
    // a new id.
    void renewTakenIds(LazyClipList const& clips);
    void internalAppendRows(QModelIndex const& parent, BinClipPtr const& bin, LazyClipList const& clips);
    void internalInsertRow(QModelIndex const& parent, int row, BinClipPtr const& bin, LazyClipPtr const& clip);
    void internalRemoveRow(QModelIndex const& parent, int row, BinClipPtr const& bin, LazyClipPtr const& clip);
    bool internalMoveRows(BinClipPtr const& sourceBin, int sourceRow, BinClipPtr const& targetBin,
                          LazyClipPtr const& targetNode, int targetRow, LazyClipPtr const& clip);
    void internalSetData(QModelIndex const& index, LazyClipPtr const& clip, QVariant const& value, int role);
    QString internalDataName(QModelIndex const& index) const;
    QModelIndex internalCreateIndex(QModelIndex const& index) const;
    void internalDataChanged(QModelIndex const& first, QModelIndex const& last);
    void internalBeginBigChange() { emit aboutToPerformBigChange(); }
    void internalEndBigChange() { emit bigChangePerformed(); }
    void internalBeginRemoveRow(int row, QModelIndex const& parent) { beginRemoveRows(parent, row, row); }
    void internalEndRemoveRow() { endRemoveRows(); }
    void internalBeginInsertRows(QModelIndex const& parent, int first, int last)
    {
        beginInsertRows(parent, first, last);
    }
    void internalEndInsertRows() { endInsertRows(); }
    void internalBeginMoveRows(QModelIndex const& sourceParent, int first, int last,
                               QModelIndex const& targetParent, int targetRow);
    void internalEndMoveRows();
    void internalBeginResetModel() { beginResetModel(); }
    void internalEndResetModel() { endResetModel(); }
    void internalBeginChangeLayout() { emit layoutAboutToBeChanged(); }
    void internalEndChangeLayout() { emit layoutChanged(); }

signals:
    void turnOffSortingRequested();
    void turnOnSortingRequested();
    void aboutToPerformBigChange();
    void bigChangePerformed();
    void expandRequested(QModelIndex const& index);
    // A sequence the user had taken out is in the bin again (Redo of its New Sequence): its timeline opens.
    void sequenceBroughtBack(QModelIndex const& index);

public slots:
    void onExpanded(QModelIndex const& index);
    void onCollapsed(QModelIndex const& index);
    void onThumbnailChanged(QModelIndex const& index);
    void onThumbnailChangedSync(QModelIndex const& index);
    void updateThumbnails();
    void onWatcherDirectoryChanged(QString const& path);

private:
    // Runs the command through the application; false (and the command dropped) when there is none.
    static bool execute(QUndoCommand* command);
    // The project counter of bins (true) or sequences plus one, stored back; 1 without project settings.
    int nextCounter(bool bins);
    // Column 0 of the index's row, under the same parent.
    static QModelIndex firstColumn(QModelIndex const& index);
    QVariant decoration(LazyClipPtr const& item, QModelIndex const& index) const;
    BrowserClipThumbnailHandler* handler(TOVA::LazyClip* item) const;
    // The facts an item keeps for its paint; unknown ones are loaded off this thread and announced.
    TOVA::LazyClip::ShownFacts shownFacts(LazyClipPtr const& item) const;
    void loadFacts(LazyClipPtr const& item) const;
    // `whole` false: the load found no memory and was ended.
    void onFactsLoaded(boost::weak_ptr<TOVA::LazyClip> const& item, bool whole);
    // The tooltip of the item's clip, loading it; kept by the item.
    static QString toolTipOf(LazyClipPtr const& item);
    // The tooltip of an item whose clip is not loaded, made on the model's own threads and announced as a
    // change of the index's tooltip.
    void makeToolTip(LazyClipPtr const& item, QModelIndex const& index) const;
    void onToolTipMade(boost::weak_ptr<TOVA::LazyClip> const& item, TOVA::LazyClip const* key);
    // An item whose handler was let go lets its clip go too, when that loses nothing, off this thread.
    void releaseDroppedClip(LazyClipPtr const& item);
    // Says that work on the model's threads found no memory and was ended; one box at a time.
    void tellNoMemoryOnce();
    static QStringList clipFolders(QString const& path);
    // The raw files of a clip folder with their sizes and times: equal twice over the settle interval,
    // nothing is being written into it.
    static QString clipFolderSignature(QString const& folder);
    // Looks at every new clip folder of the watch folder; imports those whose files are complete.
    void checkPendingClipFolders();
    // Imports the folder's clips when each raw file opens whole, or with those cut short when `takeDamaged`;
    // false while one is still cut short, or when none opens.
    bool importClipFolder(QString const& name, bool takeDamaged);
    void announceThumbnails(ThumbnailArrivals::Items const& items);

    boost::shared_ptr<BinTableColumns> m_columns;
    boost::shared_ptr<BinTableColumns> m_nonRestrictedColumns;
    boost::shared_ptr<BinTableColumns> m_restrictedColumns;
    BinClipPtr m_superRoot;
    LazyClipPtr m_lazySuperRoot;
    BinClipPtr m_root;
    LazyClipPtr m_lazyRoot;
    ThumbnailRenderQueue* m_thumbnailQueue;
    bool m_clean = true;
    bool const m_showRootItem;
    int m_colorVersion = 0;
    bool m_moveIsReset = false;
    QStringList m_mimeTypes;
    QFont m_unloadedFont;
    mutable ThumbnailHandlerCache m_thumbnailHandlers;
    ThumbnailArrivals m_arrivals;
    // Where the items whose pictures came were, as their reports said.
    QHash<TOVA::LazyClip const*, QPersistentModelIndex> m_arrivalIndexes;
    QThreadPool* m_factsPool;
    // The items whose facts are being loaded, or whose clip did not load.
    mutable std::map<TOVA::LazyClip const*, boost::weak_ptr<TOVA::LazyClip>> m_factsLoading;
    // The items whose tooltip is being made, with where they were asked for.
    mutable QHash<TOVA::LazyClip const*, QPersistentModelIndex> m_toolTipIndexes;
    bool m_tellingNoMemory = false;
    QFileSystemWatcher* m_watcher;
    QString m_watchFolder;
    std::set<QString> m_knownClipFolders;
    // New clip folders not imported yet: a write into a file sends no notice, so their files are looked at
    // on a timer until they stop changing and open whole.
    struct PendingClipFolder
    {
        QString signature;
        int stableChecks = 0;
        // The signature last tried and found cut short: tried again only once the files change, or once they
        // have stood still long enough to come in damaged.
        QString tried;
        // The signature last tried that way without a clip coming in: tried again only once the files change.
        QString triedSettled;
    };
    std::map<QString, PendingClipFolder> m_pendingClipFolders;
    QTimer m_clipFolderTimer;
    int m_clipFolderPolls = 0;
    int m_clipFolderDamagedChecks;
};
