#pragma once

#include "look/OutputTransformSettings.h"
#include "ui/browser/model/ThumbnailArrivals.h"
#include "ui/browser/model/ThumbnailHandlerCache.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include <functional>

class BrowserClipThumbnailHandler;
class QAbstractProxyModel;
class FileBrowserTableColumns;
class ThumbnailRenderQueue;

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// The rows of one file-browser tab, one lazy clip each: clips, camera stills, folders and other files as
// the scanner finds them. It answers the columns and the icon delegate's roles, makes one thumbnail
// handler per row on its first decoration request, loads clips in the background only for the columns
// that need them, and drags rows out as in-memory clip lists. GUI thread.
class FileBrowserTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

    // The numbering the browser's icon delegate and the bin model share.
    enum Role
    {
        IconMetadataRole = Qt::UserRole + 1,
        RatingRole = Qt::UserRole + 3,
        StillMarkersCountRole = Qt::UserRole + 4,
        IsCameraStillRole = Qt::UserRole + 5,
        IsFirstExpandedStillRole = Qt::UserRole + 6,
        IsLastExpandedStillRole = Qt::UserRole + 7,
        StillCountTextRole = Qt::UserRole + 8,
        DurationRole = Qt::UserRole + 9,
        IsFileBrowserItemRole = Qt::UserRole + 10,
        // The Duration column's sort key: seconds, negative while unknown.
        DurationSecondsRole = Qt::UserRole + 11,
    };

    static constexpr char const* DragFormat = "application/tova/browser/cliplist";

    explicit FileBrowserTableModel(ThumbnailRenderQueue* queue, QObject* parent = nullptr);
    ~FileBrowserTableModel() override;

    void addClip(QString const& path);
    void addClips(QStringList const& paths);
    void addFolders(QStringList const& paths);
    void addOtherFiles(QStringList const& paths);
    // Rows for entries that cannot be opened, by the shown form of their names; each tells why.
    void addUnreadableFiles(QStringList const& shownPaths);
    void addExpandedStillClips(QStringList const& stillPaths, LazyClipPtr const& expanded);
    void setClips(QStringList const& paths);
    void removeAllClips();
    void removeClip(LazyClipPtr const& clip);
    // Takes away the rows a whole scan of the folder did not find (by their listing keys: a clip's path, a
    // folder's path and ".folder", another file's path and ".file") and whose entry is gone from the disk;
    // a scan itself only adds what it finds.
    void removeRowsNotFound(QSet<QString> const& found);

    // Answers the clip a bin or the viewer holds for a file, without loading it, or none: a row made for
    // that file draws that clip's look instead of reading a second copy from disk.
    using OneClipLookup = std::function<boost::shared_ptr<TOVA::Clip>(QString const& path)>;
    void setOneClipLookup(OneClipLookup lookup) { m_oneClipLookup = std::move(lookup); }
    // The rows of the clip's file hold that very clip from now on, so their thumbnails follow its look.
    void shareClip(boost::shared_ptr<TOVA::Clip> const& clip);
    // The rows holding the clip read their file again: the project that graded it has gone.
    void unshareClip(boost::shared_ptr<TOVA::Clip> const& clip);
    bool isSharedRow(TOVA::LazyClip const* row) const { return m_sharedRows.contains(row); }

    QList<LazyClipPtr> getClips() const { return m_rows; }
    // The rows of the clip at `path` are painted again: what is known of it changed (a damaged frame
    // found while it plays), and the row's mark and tip follow at once.
    void clipStateChanged(QString const& path);
    QString getClipPath(int row) const;
    LazyClipPtr getLazyClip(int row) const;
    // Loads the clip on the calling thread.
    boost::shared_ptr<TOVA::Clip> getClip(int row) const;
    LazyClipPtr getClip(QModelIndex const& index) const;
    boost::shared_ptr<FileBrowserTableColumns> getColumns() const { return m_columns; }
    // The first row holding this very lazy clip, or -1.
    int rowOf(TOVA::LazyClip const* clip) const;
    // For indexes of a view over a proxy of this model: the lazy clips of their distinct rows in the order
    // the rows first occur, the path of one index's row, and a refresh of every row.
    QList<LazyClipPtr> clipsOfViewIndexes(QModelIndexList const& indexes,
                                          QAbstractProxyModel const* proxy) const;
    QString pathOfViewIndex(QModelIndex const& index, QAbstractProxyModel const* proxy) const;
    void refreshViewIndexes(QModelIndexList const& indexes, QAbstractProxyModel const* proxy);

    void refreshClip(QModelIndex const& index);
    void scrubThumbnail(QModelIndex const& index, int frameOffset);
    void setThumbnailsEnabled(bool enabled) { m_thumbnailsEnabled = enabled; }
    bool thumbnailsEnabled() const { return m_thumbnailsEnabled; }
    int colorVersion() const { return m_colorVersion; }
    // The row's handler, or none; never makes one.
    BrowserClipThumbnailHandler* findHandler(TOVA::LazyClip const* clip) const;
    // How many rows keep their thumbnail and clip once they have been shown; beyond it, the rows shown
    // longest ago let both go and fetch them again (from the thumbnail cache) when shown once more.
    static constexpr int DefaultKeptThumbnails = ThumbnailHandlerCache::DefaultKept;
    void setKeptThumbnails(int count) { m_handlers.setKept(count); }
    int keptThumbnails() const { return m_handlers.kept(); }
    // The disk cache the rows' thumbnails are looked up and saved in, with its workers.
    BrowserThumbnailCache* thumbnailCache() const { return m_handlers.diskCache(); }

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(QModelIndexList const& indexes) const override;
    bool canFetchMore(QModelIndex const&) const override { return false; }
    void fetchMore(QModelIndex const&) override {}
    // The model's own threads, on which the clips of cells that need one load.
    QThreadPool* backgroundPool() const { return m_pool; }

signals:
    void expandCameraStillsRequested(boost::shared_ptr<TOVA::LazyClip> const& clip);

public slots:
    // The value names the lazy clip a background load was started for; its current row is announced.
    void clipChanged(QVariant const& value);
    // That load found no memory: said, and the row loads again when next asked.
    void onLoadFoundNoMemory(QVariant const& value);
    void onThumbnailChanged(boost::shared_ptr<TOVA::LazyClip> const& clip);
    void onThumbnailChangedSync(boost::shared_ptr<TOVA::LazyClip> const& clip);
    void updateThumbnails();
    void onStandAloneClipsColorVersionSettingChanged(OutputTransformSettings::OtsColorVersionOverride value);

private:
    BrowserClipThumbnailHandler* handlerFor(QModelIndex const& index, LazyClipPtr const& clip) const;
    void announceThumbnails(ThumbnailArrivals::Items const& items);
    QVariant displayData(QModelIndex const& index, LazyClipPtr const& clip) const;
    QVariant stillGroupData(LazyClipPtr const& clip, int role) const;
    // Drops the paths already listed, as such or as the raw clip inside a camera-still row.
    QStringList unlistedPaths(QStringList const& paths, QString const& suffix) const;
    // A row's path as the scan names it: a camera-still row by the raw clip inside.
    static QString listedPathOf(LazyClipPtr const& row);
    void listRow(LazyClipPtr const& row);
    void unlistRow(TOVA::LazyClip const* row);
    void appendRows(QList<LazyClipPtr> const& rows);
    static void releaseGroups(QList<LazyClipPtr> const& rows);
    // Folder and other-file rows, by the paths as listed; their clips are made when first asked.
    void addLazyRows(QStringList const& paths, QString const& suffix);
    // Rows that hold their clip from the start: one made by the path alone would not say why it is
    // unreadable.
    void addLoadedRows(QStringList const& paths, QString const& suffix,
                       std::function<boost::shared_ptr<TOVA::Clip>(QString const&)> const& make);
    // A row whose handler was let go lets its clip go too, unless it shares one held elsewhere.
    void releaseDroppedClip(LazyClipPtr const& row) const;
    LazyClipPtr sharedRow(boost::shared_ptr<TOVA::Clip> const& clip);
    void replaceRow(int row, LazyClipPtr const& replacement);

    QList<LazyClipPtr> m_rows;
    // The rows' listed paths with how many rows hold each (an expanded still group shares one).
    QHash<QString, int> m_listedPaths;
    QHash<TOVA::LazyClip const*, QString> m_listedPathOfRow;
    mutable ThumbnailHandlerCache m_handlers;
    OneClipLookup m_oneClipLookup;
    // Rows over a clip a bin or the viewer holds: never let go, since a reload would be a second copy.
    QSet<TOVA::LazyClip const*> m_sharedRows;
    boost::shared_ptr<FileBrowserTableColumns> m_columns;
    ThumbnailRenderQueue* m_queue;
    QThreadPool* m_pool;
    bool m_tellingNoMemory = false;
    ThumbnailArrivals m_arrivals;
    QPixmap m_placeholder;
    bool m_thumbnailsEnabled = false;
    int m_colorVersion = 3;
};
