/*
 * Lists the clips, folders and other files of the file browser as table rows, each row being one
 * lazy clip. Paths are checked against the rows already listed before most rows are added, and a
 * row's clip is loaded on a thread pool when a column first needs it; the result comes back as a
 * queued signal that refreshes the row. Thumbnails come from handlers made when a row's picture is
 * asked for, and their arrivals are gathered before the views are told. Handlers, shared rows and
 * listed paths are all keyed by the address of the row's lazy clip, so whatever takes out or
 * replaces a row must clear them together.
 */
#include "ui/browser/FileBrowserTableModel.h"

#include "clip/Clip.h"
#include "clip/ClipMimeData.h"
#include "clip/ClipPath.h"
#include "clip/kinds/GenericFileClip.h"
#include "clip/kinds/LazyClip.h"
#include "ui/browser/FileBrowserTableColumns.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserIconMetadata.h"
#include "ui/widgets/NoMemoryNotice.h"
#include "ui/widgets/model/LazyClipBackgroundLoader.h"

#include <QAbstractProxyModel>
#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <algorithm>

#include <boost/make_shared.hpp>

namespace {

// The background of the row of a clip that opened damaged.
QColor const DamagedRowColour(120, 32, 32);

using LazyClipPtr = FileBrowserTableModel::LazyClipPtr;

// Makes one lazy clip per path in the order given, and rows appear in that same order.
QList<LazyClipPtr> newClips(QStringList const& paths, int colorVersion, char const* file, int line)
{
    QList<LazyClipPtr> clips;
    clips.reserve(paths.size());
    for (QString const& path : paths)
        clips.append(boost::make_shared<TOVA::LazyClip>(path, colorVersion, file, line));
    return clips;
}

// The single row of a raw clip that holds camera stills; empty when the cache says it holds none.
QString cameraStillForm(QString const& path)
{
    if (!BrowserIconMetadata::getStillMetadata(path))
        return {};
    unsigned const frames = BrowserIconMetadata::getFrameCount(path);
    // Without a frame count there is no still range: the clip stays a clip row.
    if (frames == 0)
        return {};
    // Frames count from 0, so a clip of 48 frames ends at frame 47. The test for 0 above also
    // keeps the unsigned subtraction from wrapping round.
    return TOVA::ClipPath::makeStillPath(path, QStringLiteral("0"), QStringLiteral("0"),
                                         QString::number(frames - 1));
}

unsigned inFrameOf(LazyClipPtr const& clip)
{
    return TOVA::ClipPath::getStillPathStartFrame(clip->getPath()).toUInt();
}

// Makes two spellings of one file comparable: "/a/b/../c.mov" becomes "/a/c.mov". Symbolic links
// are not followed, so a file reached through a link still counts as a different path.
QString absolutePathOf(QString const& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The first of several equal paths keeps its place: a, b, a gives a, b.
QStringList withoutDuplicates(QStringList const& paths)
{
    QStringList unique;
    QSet<QString> seen;
    for (QString const& path : paths) {
        if (!seen.contains(path)) {
            seen.insert(path);
            unique.append(path);
        }
    }
    return unique;
}

} // namespace

// The handler store and the arrivals collector call back into this object: the first when it drops
// a row's handler, the second when gathered thumbnails are due to be announced.
FileBrowserTableModel::FileBrowserTableModel(ThumbnailRenderQueue* queue, QObject* parent)
    : QAbstractTableModel(parent), m_handlers([this](LazyClipPtr const& row) { releaseDroppedClip(row); }),
      m_columns(boost::make_shared<FileBrowserTableColumns>()), m_queue(queue), m_pool(new QThreadPool(this)),
      m_arrivals([this](ThumbnailArrivals::Items const& items) { announceThumbnails(items); }),
      m_placeholder(256, 128)
{
    // Columns not named here, Project Time Base and Camera Audio Channels, exist but start
    // switched off.
    static QSet<QString> const shown{QStringLiteral("Filename"), QStringLiteral("Frames"),
                                     QStringLiteral("Path"),     QStringLiteral("Resolution"),
                                     QStringLiteral("Format"),   QStringLiteral("Duration")};
    for (auto const& column : m_columns->getAll())
        column->setEnabled(shown.contains(column->name()));
    m_columns->get(0)->setEnabled(true);
    m_placeholder.fill(Qt::black);
}

// The pool is a child object, which the base class would delete only after the members here are
// gone, so the wait has to be made at this point.
FileBrowserTableModel::~FileBrowserTableModel()
{
    // Loads still running would signal into a model being torn down.
    m_pool->waitForDone();
    releaseGroups(m_rows);
}

void FileBrowserTableModel::releaseGroups(QList<LazyClipPtr> const& rows)
{
    // The members of a camera-still group hold each other; a row that leaves lets go of its group.
    for (LazyClipPtr const& row : rows)
        row->clearCameraStillGroup();
}

void FileBrowserTableModel::addClip(QString const& path)
{
    addClips(QStringList{path});
}

// A camera still is listed under the path of the clip it was taken from. A later scan brings that
// clip's path, not the still's, and must find it already present.
QString FileBrowserTableModel::listedPathOf(LazyClipPtr const& row)
{
    QString const path = row->getPath();
    return TOVA::ClipPath::isCameraStill(path) ? TOVA::ClipPath::getStillPathK7qPath(path) : path;
}

// Counts rows per path because several can share one: three expanded stills of one clip give a
// count of 3, and the path is free again only when the last has left. The path is also stored per
// row, so that unlistRow takes back exactly what was counted here.
void FileBrowserTableModel::listRow(LazyClipPtr const& row)
{
    QString const path = listedPathOf(row);
    m_listedPathOfRow.insert(row.get(), path);
    ++m_listedPaths[path];
}

// Does nothing for a row that was never listed. The row's own entry is erased last, because it
// holds the path needed to find the count.
void FileBrowserTableModel::unlistRow(TOVA::LazyClip const* row)
{
    auto const found = m_listedPathOfRow.find(row);
    if (found == m_listedPathOfRow.end())
        return;
    auto const count = m_listedPaths.find(found.value());
    if (count != m_listedPaths.end() && --count.value() <= 0)
        m_listedPaths.erase(count);
    m_listedPathOfRow.erase(found);
}

// Drops repeated paths and those that already have a row. With a suffix the comparison is made on
// the joined text, so "/media/day1" with ".folder" is looked up as "/media/day1.folder", but the
// paths returned carry no suffix. An empty model needs only the repeats dropped.
QStringList FileBrowserTableModel::unlistedPaths(QStringList const& paths, QString const& suffix) const
{
    QStringList remaining = withoutDuplicates(paths);
    if (m_rows.isEmpty())
        return remaining;
    // Kept as rows come and go: made afresh for every batch of a scan, it cost the whole list per batch.
    QHash<QString, int> const& listed = m_listedPaths;
    QStringList kept;
    for (QString const& path : remaining) {
        if (!suffix.isEmpty()) {
            if (!listed.contains(path + suffix))
                kept.append(path);
            continue;
        }
        QString const still = cameraStillForm(path);
        if (!listed.contains(path) && (still.isEmpty() || !listed.contains(still)))
            kept.append(path);
    }
    return kept;
}

// Each row is listed between the begin and end calls, so the path counts agree with m_rows once
// views hear of the rows. Ten rows plus three new ones announces 10 to 12; an empty list must
// return early, since its last index would lie before its first.
void FileBrowserTableModel::appendRows(QList<LazyClipPtr> const& rows)
{
    if (rows.isEmpty())
        return;
    int const first = m_rows.size();
    beginInsertRows(QModelIndex(), first, first + rows.size() - 1);
    m_rows.append(rows);
    for (LazyClipPtr const& row : rows)
        listRow(row);
    endInsertRows();
}

// Each new path becomes one of three kinds of row: a single still row if it holds camera stills, a
// shared row if the lookup knows an open clip for it, or otherwise a lazy clip of its own.
void FileBrowserTableModel::addClips(QStringList const& paths)
{
    if (paths.isEmpty())
        return;
    QStringList const remaining = unlistedPaths(paths, QString());
    if (remaining.isEmpty())
        return;
    QList<LazyClipPtr> rows;
    QList<LazyClipPtr> toExpand;
    for (LazyClipPtr const& clip : newClips(remaining, m_colorVersion, __FILE__, __LINE__)) {
        QString const path = clip->getPath();
        QString const still = cameraStillForm(path);
        // The lookup is optional and is not asked for a camera still, whose row stands for a frame
        // range and not for the clip as a whole.
        boost::shared_ptr<TOVA::Clip> const one =
            still.isEmpty() && m_oneClipLookup ? m_oneClipLookup(path) : nullptr;
        LazyClipPtr const row =
            one               ? sharedRow(one)
            : still.isEmpty() ? clip
                              : boost::make_shared<TOVA::LazyClip>(still, m_colorVersion, __FILE__, __LINE__);
        rows.append(row);
        if (BrowserIconMetadata::getExpandedCameraStill(path))
            toExpand.append(row);
    }
    // The rows go in before any expansion is requested, so a slot that answers by adding the other
    // stills finds the row already in the model.
    appendRows(rows);
    for (LazyClipPtr const& row : toExpand)
        emit expandCameraStillsRequested(row);
}

// The row is remembered as shared by its address. Whatever removes the row must take the address
// out of m_sharedRows as well, or a later row created at the same address would pass for a shared
// one.
FileBrowserTableModel::LazyClipPtr FileBrowserTableModel::sharedRow(boost::shared_ptr<TOVA::Clip> const& clip)
{
    LazyClipPtr const row = boost::make_shared<TOVA::LazyClip>(clip, m_colorVersion, __FILE__, __LINE__);
    m_sharedRows.insert(row.get());
    return row;
}

// Swaps every row of this file for one holding the clip given, so the browser shows the same clip
// as its other users. Camera stills and expanded stills keep their rows, and a row that already
// holds this clip is left alone. The loop runs to the end because the same file can be listed
// under differently spelled paths.
void FileBrowserTableModel::shareClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    if (!clip || clip->path().isEmpty())
        return;
    QString const wanted = absolutePathOf(clip->path());
    // The name first: a clip opened in a large folder compares the whole path of one row only.
    QString const name = QFileInfo(wanted).fileName();
    for (int row = 0; row < m_rows.size(); ++row) {
        LazyClipPtr const old = m_rows.at(row);
        if (!old || old->isStillClip_Camera() || old->isExpandedStill())
            continue;
        QString const path = old->getPath();
        // For "a.mov", a row "/x/ba.mov" passes the cheap first test and is turned away by the
        // full comparison.
        if (!path.endsWith(name) || absolutePathOf(path) != wanted)
            continue;
        if (isSharedRow(old.get()) && old->isClipLoaded() && old->getClip() == clip)
            continue;
        replaceRow(row, sharedRow(clip));
    }
}

// Gives each shared row of this clip a fresh lazy clip for the same path, which loads its own clip
// when next asked. A null clip ends the loop at once.
void FileBrowserTableModel::unshareClip(boost::shared_ptr<TOVA::Clip> const& clip)
{
    for (int row = 0; clip && row < m_rows.size(); ++row) {
        LazyClipPtr const old = m_rows.at(row);
        if (old && isSharedRow(old.get()) && old->isClipLoaded() && old->getClip() == clip)
            replaceRow(
                row, boost::make_shared<TOVA::LazyClip>(old->getPath(), m_colorVersion, __FILE__, __LINE__));
    }
}

// The local pointer keeps the old row alive while its address is used to clear the tables. The old
// handler goes too, since it belongs to the old lazy clip; the next request for a picture makes a
// new one. The number of rows stays the same, so dataChanged is enough.
void FileBrowserTableModel::replaceRow(int row, LazyClipPtr const& replacement)
{
    LazyClipPtr const old = m_rows.at(row);
    unlistRow(old.get());
    m_handlers.remove(old.get());
    m_sharedRows.remove(old.get());
    m_rows[row] = replacement;
    listRow(replacement);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Calls make for each path at once, on the calling thread, so the rows have their clips from the
// start. A path is recognised as listed next time only if the row's getPath gives the path plus
// suffix.
void FileBrowserTableModel::addLoadedRows(
    QStringList const& paths, QString const& suffix,
    std::function<boost::shared_ptr<TOVA::Clip>(QString const&)> const& make)
{
    if (paths.isEmpty())
        return;
    QStringList const remaining = unlistedPaths(paths, suffix);
    if (remaining.isEmpty())
        return;
    int const first = m_rows.size();
    beginInsertRows(QModelIndex(), first, first + remaining.size() - 1);
    for (QString const& path : remaining) {
        m_rows.append(boost::make_shared<TOVA::LazyClip>(make(path), m_colorVersion, __FILE__, __LINE__));
        listRow(m_rows.last());
    }
    endInsertRows();
}

// The suffix becomes part of the row's path, which is how removeRowsNotFound later knows to strip
// it before looking on disk. No clip is made here.
void FileBrowserTableModel::addLazyRows(QStringList const& paths, QString const& suffix)
{
    if (paths.isEmpty())
        return;
    QStringList const remaining = unlistedPaths(paths, suffix);
    if (remaining.isEmpty())
        return;
    QList<LazyClipPtr> rows;
    rows.reserve(remaining.size());
    for (QString const& path : remaining)
        rows.append(boost::make_shared<TOVA::LazyClip>(path + suffix, m_colorVersion, __FILE__, __LINE__));
    appendRows(rows);
}

// The row makes its clip when first asked: a folder's clip costs a tenth of a millisecond, and a scan
// that lists a thousand clip folders would hold the window for all of them at once.
void FileBrowserTableModel::clipStateChanged(QString const& path)
{
    // Goes on past the first match, as more than one row may have this path. Only the two roles
    // that depend on the clip's state are named, so views need not fetch text and thumbnails
    // again.
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row] && m_rows[row]->getPath() == path)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1),
                             {Qt::BackgroundRole, Qt::ToolTipRole});
    }
}

void FileBrowserTableModel::addFolders(QStringList const& paths)
{
    addLazyRows(paths, QStringLiteral(".folder"));
}

void FileBrowserTableModel::addOtherFiles(QStringList const& paths)
{
    addLazyRows(paths, QStringLiteral(".file"));
}

void FileBrowserTableModel::addUnreadableFiles(QStringList const& shownPaths)
{
    // The clip is made now and not on first request because it has to carry the reason text, which
    // a lazy clip made from a path alone could not supply.
    addLoadedRows(shownPaths, QStringLiteral(".file"), [](QString const& path) {
        return TOVA::GenericFileClip::unreadable(
            path, QStringLiteral("The name is not valid UTF-8, so this entry cannot be opened."));
    });
}

// Ties the expanded row and the new stills into one group that every member knows in full. If row
// E starts without a group and gains stills A and B, all three hold E, A, B, from which
// stillGroupData works out "1/3" and the first and last member. The still paths are appended as
// given, without a check against the listed rows.
void FileBrowserTableModel::addExpandedStillClips(QStringList const& stillPaths, LazyClipPtr const& expanded)
{
    if (stillPaths.isEmpty() || !expanded)
        return;
    QList<LazyClipPtr> const stills = newClips(stillPaths, m_colorVersion, __FILE__, __LINE__);
    if (stills.isEmpty())
        return;
    expanded->setIsExpandedStill(true);
    expanded->appendCameraStillToGroup(expanded);
    expanded->appendCameraStillToGroup(stills);
    QList<LazyClipPtr> const group = expanded->getCameraStillGroup();
    for (LazyClipPtr const& still : stills) {
        still->setIsExpandedStill(true);
        still->appendCameraStillToGroup(group);
    }
    appendRows(stills);
}

void FileBrowserTableModel::setClips(QStringList const& paths)
{
    removeAllClips();
    addClips(paths);
}

void FileBrowserTableModel::removeAllClips()
{
    beginResetModel();
    m_handlers.clear();
    m_arrivals.clear();
    // Must come before m_rows is cleared: the rows are needed to reach the groups, and members
    // that still held each other would never be freed.
    releaseGroups(m_rows);
    m_rows.clear();
    m_sharedRows.clear();
    m_listedPaths.clear();
    m_listedPathOfRow.clear();
    endResetModel();
}

// The pointer is used again after the row has left m_rows, so pass one held elsewhere, not a
// reference into that list. A null pointer or a clip that is not in the model changes nothing.
void FileBrowserTableModel::removeClip(LazyClipPtr const& clip)
{
    int const row = rowOf(clip.get());
    if (row < 0)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    unlistRow(clip.get());
    m_handlers.remove(clip.get());
    m_sharedRows.remove(clip.get());
    endRemoveRows();
    releaseGroups({clip});
}

void FileBrowserTableModel::removeRowsNotFound(QSet<QString> const& found)
{
    // For "/a/b.folder" this looks for "/a/b" first. If that is missing it tries the whole key,
    // which covers a real file whose own name ends in one of the suffixes.
    auto const onDisk = [](QString const& key) {
        for (QLatin1String const suffix : {QLatin1String(".folder"), QLatin1String(".file")})
            if (key.endsWith(suffix) && QFileInfo::exists(key.left(key.size() - suffix.size())))
                return true;
        return QFileInfo::exists(key);
    };
    QList<LazyClipPtr> gone;
    // The rows to drop are gathered first, because removeClip changes m_rows and would upset this
    // loop.
    for (LazyClipPtr const& row : m_rows) {
        // A still's or a 3D pair's pseudo path ("|" between its fields) is no entry of its own.
        QString const key = row ? row->getPath() : QString();
        // The disk is asked last, and only about rows the scan did not find, so an unchanged
        // folder costs no file access here.
        if (!key.isEmpty() && !key.contains(QLatin1Char('|')) && !found.contains(key) && !onDisk(key))
            gone.append(row);
    }
    for (LazyClipPtr const& row : gone)
        removeClip(row);
}

// Compares addresses and never reads through the pointer, so it may be given the address of a row
// that has since been destroyed. The search is linear; null or unknown gives -1.
int FileBrowserTableModel::rowOf(TOVA::LazyClip const* clip) const
{
    if (!clip)
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).get() == clip)
            return row;
    }
    return -1;
}

// A selected row brings one index per column, so rows are gathered without repeats: eight indexes
// of one row give one clip. The clips follow the order of the indexes, and without a proxy the
// list is empty.
QList<LazyClipPtr> FileBrowserTableModel::clipsOfViewIndexes(QModelIndexList const& indexes,
                                                             QAbstractProxyModel const* proxy) const
{
    QList<int> rows;
    for (QModelIndex const& index : indexes) {
        QModelIndex const source = proxy ? proxy->mapToSource(index) : QModelIndex();
        if (source.isValid() && !rows.contains(source.row()))
            rows.append(source.row());
    }
    QList<LazyClipPtr> clips;
    for (int row : rows) {
        if (LazyClipPtr const clip = getLazyClip(row))
            clips.append(clip);
    }
    return clips;
}

QString FileBrowserTableModel::pathOfViewIndex(QModelIndex const& index,
                                               QAbstractProxyModel const* proxy) const
{
    if (!proxy || !index.isValid())
        return {};
    QModelIndex const source = proxy->mapToSource(index);
    return source.isValid() ? getClipPath(source.row()) : QString();
}

void FileBrowserTableModel::refreshViewIndexes(QModelIndexList const& indexes,
                                               QAbstractProxyModel const* proxy)
{
    for (QModelIndex const& index : indexes) {
        QModelIndex const source = proxy ? proxy->mapToSource(index) : QModelIndex();
        if (source.isValid())
            refreshClip(source);
    }
}

QString FileBrowserTableModel::getClipPath(int row) const
{
    LazyClipPtr const clip = getLazyClip(row);
    return clip ? clip->getPath() : QString();
}

// Accepts any number, so the -1 of rowOf can be passed straight in and gives null.
LazyClipPtr FileBrowserTableModel::getLazyClip(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : LazyClipPtr();
}

// Does not test isClipLoaded first, so a row not loaded yet may load on the calling thread.
boost::shared_ptr<TOVA::Clip> FileBrowserTableModel::getClip(int row) const
{
    LazyClipPtr const clip = getLazyClip(row);
    return clip ? clip->getClip() : boost::shared_ptr<TOVA::Clip>();
}

// An index of a proxy gives null; map it to this model first.
LazyClipPtr FileBrowserTableModel::getClip(QModelIndex const& index) const
{
    return index.isValid() && index.model() == this ? getLazyClip(index.row()) : LazyClipPtr();
}

BrowserClipThumbnailHandler* FileBrowserTableModel::findHandler(TOVA::LazyClip const* clip) const
{
    return m_handlers.find(clip);
}

// Returns the row's handler, making and connecting one if there is none. It is reached only
// through the decoration role, so rows whose picture is never asked for get no handler.
BrowserClipThumbnailHandler* FileBrowserTableModel::handlerFor(QModelIndex const& index,
                                                               LazyClipPtr const& clip) const
{
    if (BrowserClipThumbnailHandler* const found = findHandler(clip.get()))
        return found;
    // The data path is const, but the connections need a receiver that can be changed.
    auto* const self = const_cast<FileBrowserTableModel*>(this);
    boost::shared_ptr<BrowserClipThumbnailHandler> const made(new BrowserClipThumbnailHandler(
        clip, this->index(index.row(), 0), m_queue, false, m_handlers.diskCache()));
    connect(made.get(), QOverload<LazyClipPtr const&>::of(&BrowserClipThumbnailHandler::thumbnailChanged),
            self, &FileBrowserTableModel::onThumbnailChanged);
    connect(made.get(), QOverload<LazyClipPtr const&>::of(&BrowserClipThumbnailHandler::thumbnailChangedSync),
            self, &FileBrowserTableModel::onThumbnailChangedSync);
    m_handlers.insert(clip.get(), made);
    return made.get();
}

void FileBrowserTableModel::refreshClip(QModelIndex const& index)
{
    LazyClipPtr const clip = getClip(index);
    if (!clip)
        return;
    // A shared clip holds the look made in a bin or the viewer: it is drawn again, never read again.
    if (!isSharedRow(clip.get())) {
        clip->setVmkFile(QByteArray());
        clip->releaseClip();
    }
    // Comes after the release, so that anything reading the clip in response gets it anew and not
    // the old one.
    clip->pathChanged();
}

void FileBrowserTableModel::scrubThumbnail(QModelIndex const& index, int frameOffset)
{
    LazyClipPtr const clip = getClip(index);
    if (!clip)
        return;
    // The offset counts from the frame last shown: at frame 40, an offset of -5 asks for 35. A row
    // without a handler has no such frame and is left alone.
    if (BrowserClipThumbnailHandler* const handler = findHandler(clip.get()))
        handler->setThumbnailSync(handler->getLastThumbnailFrameNumber() + frameOffset);
}

int FileBrowserTableModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int FileBrowserTableModel::columnCount(QModelIndex const&) const
{
    return m_columns->size();
}

// Answers a cell in one of three ways: Format and Duration through their roles in data, other
// columns directly if they need no clip or the clip is there, and otherwise with nothing while a
// load runs. When the load ends, clipChanged makes the view ask again.
QVariant FileBrowserTableModel::displayData(QModelIndex const& index, LazyClipPtr const& clip) const
{
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(index.column());
    QString const name = column->name();
    if (name == QLatin1String("Format"))
        return data(index, IconMetadataRole);
    if (name == QLatin1String("Duration"))
        return data(index, DurationRole);
    if (!column->requiresClip() || clip->isClipLoaded())
        return column->data(*clip, Qt::DisplayRole);
    // Only the first caller gets true, so the several columns of one row start a single load
    // between them.
    if (clip->testAndSetLoaded()) {
        // The address travels with the signals as a plain number, so a late signal can be matched
        // to its row without keeping or touching the clip.
        auto* const loader = new LazyClipBackgroundLoader(clip, QVariant::fromValue(quintptr(clip.get())));
        // Queued, because the load runs on a pool thread while the rows may be touched only on the
        // model's own thread.
        connect(loader, &LazyClipBackgroundLoader::clipLoaded, this, &FileBrowserTableModel::clipChanged,
                Qt::QueuedConnection);
        connect(loader, &LazyClipBackgroundLoader::noMemory, this,
                &FileBrowserTableModel::onLoadFoundNoMemory, Qt::QueuedConnection);
        m_pool->start(loader);
    }
    return {};
}

// Answers the four camera-still roles. A still that is not expanded stands for its whole range and
// so counts as both first and last; a row that is no camera still is neither.
QVariant FileBrowserTableModel::stillGroupData(LazyClipPtr const& clip, int role) const
{
    bool const cameraStill = clip->isStillClip_Camera();
    if (role == IsCameraStillRole)
        return cameraStill;
    QString const path = clip->getPath();
    if (role == StillCountTextRole) {
        if (!cameraStill)
            return QString();
        // An expanded still starting at frame 2 in a group of five reads "3/5". An unexpanded one
        // covering frames 0 to 47 reads "48", the number of stills; the sum is done in signed 64
        // bits so that it cannot wrap.
        unsigned const in = inFrameOf(clip);
        if (clip->isExpandedStill())
            return QStringLiteral("%1/%2").arg(in + 1).arg(clip->getCameraStillGroup().size());
        unsigned const out = TOVA::ClipPath::getStillPathEndFrame(path).toUInt();
        return QString::number(qint64(out) - qint64(in) + 1);
    }
    if (!cameraStill)
        return false;
    if (!clip->isExpandedStill())
        return true;
    unsigned const in = inFrameOf(clip);
    // The clip is in its own group but never rules itself out, as it is neither before nor after
    // itself. With start frames 0, 1 and 2, only 0 is first and only 2 is last.
    for (LazyClipPtr const& member : clip->getCameraStillGroup()) {
        unsigned const other = inFrameOf(member);
        if (role == IsFirstExpandedStillRole ? other < in : other > in)
            return false;
    }
    return true;
}

QVariant FileBrowserTableModel::data(QModelIndex const& index, int role) const
{
    // Turns away roles the model does not serve before any row is looked at. A new role must be
    // added both here and to the switch, or it will never be answered.
    static QSet<int> const answered{
        Qt::DisplayRole,         Qt::DecorationRole,    Qt::ToolTipRole,   Qt::BackgroundRole,
        IconMetadataRole,        StillMarkersCountRole, IsCameraStillRole, IsFirstExpandedStillRole,
        IsLastExpandedStillRole, StillCountTextRole,    DurationRole,      IsFileBrowserItemRole,
        DurationSecondsRole};
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !answered.contains(role))
        return {};
    if (index.row() >= m_rows.size() || !m_columns->get(index.column()))
        return {};
    LazyClipPtr const clip = m_rows.at(index.row());
    if (!clip)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayData(index, clip);
    case Qt::DecorationRole: {
        // The black placeholder stands in until the handler has a picture.
        QPixmap const thumbnail = handlerFor(index, clip)->getShownThumbnail();
        m_handlers.shown(clip.get());
        return QIcon(thumbnail.isNull() ? m_placeholder : thumbnail);
    }
    case Qt::ToolTipRole: {
        // Unlike the background role, this asks for the clip even if it is not loaded, since the
        // text, or the reason the clip failed to open, has to come from it.
        boost::shared_ptr<TOVA::Clip> const loaded = clip->getClip();
        if (!loaded)
            return {};
        return loaded->is_loaded() ? BrowserClipThumbnailHandler::getMetadataText(loaded)
                                   : BrowserClipThumbnailHandler::getErrorText(loaded);
    }
    case Qt::BackgroundRole: {
        // A damaged clip's row stands out; the row of a clip not loaded yet asks for no load.
        boost::shared_ptr<TOVA::Clip> const loaded = clip->isClipLoaded() ? clip->getClip() : nullptr;
        if (loaded && loaded->is_loaded() && !loaded->getWarningText().isEmpty())
            return QBrush(DamagedRowColour);
        return {};
    }
    // A row that let its handler go answers the facts stored for it.
    case IconMetadataRole: {
        // Uses findHandler and not handlerFor, so that reading or sorting by text does not create
        // a handler for every row.
        if (BrowserClipThumbnailHandler const* const handler = findHandler(clip.get()))
            return handler->getIconMetadata();
        QString const stored = BrowserIconMetadata::getIconMetadata(clip->getPath());
        return stored.isEmpty() ? QVariant() : QVariant(stored);
    }
    // A clip that is open answers as it reads now, as its Frames column does: the stored facts may be of a
    // file since replaced under the same name.
    case DurationRole: {
        // Sources are tried in order: the open clip, the handler, then the stored facts. A clip
        // that is held but failed to open falls through to the other two.
        if (boost::shared_ptr<TOVA::Clip> const loaded = clip->isClipLoaded() ? clip->getClip() : nullptr;
            loaded && loaded->is_loaded()) {
            QString const now = BrowserIconMetadata::durationOf(*loaded).duration;
            return now.isEmpty() ? QVariant() : QVariant(now);
        }
        if (BrowserClipThumbnailHandler const* const handler = findHandler(clip.get()))
            return handler->getDuration();
        QString const stored = BrowserIconMetadata::getDuration(clip->getPath());
        return stored.isEmpty() ? QVariant() : QVariant(stored);
    }
    // Tries the same sources in the same order as DurationRole, so that the number agrees with the
    // text shown.
    case DurationSecondsRole: {
        if (boost::shared_ptr<TOVA::Clip> const loaded = clip->isClipLoaded() ? clip->getClip() : nullptr;
            loaded && loaded->is_loaded())
            return BrowserIconMetadata::durationOf(*loaded).durationSeconds;
        BrowserClipThumbnailHandler const* const handler = findHandler(clip.get());
        return handler ? handler->getDurationSeconds()
                       : BrowserIconMetadata::getDurationSeconds(clip->getPath());
    }
    case StillMarkersCountRole: {
        // Has no stored fallback: a row without a handler gives no count.
        BrowserClipThumbnailHandler const* const handler = findHandler(clip.get());
        if (!handler || !(clip->isStillClip() || clip->isK7qClip()))
            return {};
        return unsigned(handler->getStillMarkersCount());
    }
    case IsCameraStillRole:
    case IsFirstExpandedStillRole:
    case IsLastExpandedStillRole:
    case StillCountTextRole:
        return stillGroupData(clip, role);
    case IsFileBrowserItemRole:
        return true;
    default:
        return {};
    }
}

Qt::ItemFlags FileBrowserTableModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags const plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The flags depend on the row alone; the columns' own flags are not consulted here.
    LazyClipPtr const clip = getLazyClip(index.row());
    // A project is opened, never dragged into a bin or timeline.
    if (clip && clip->isProjectClip())
        return plain;
    return plain | Qt::ItemIsDragEnabled;
}

QVariant FileBrowserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(section);
    return column ? QVariant(column->name()) : QVariant();
}

QStringList FileBrowserTableModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FileBrowserTableModel::mimeData(QModelIndexList const& indexes) const
{
    QList<int> rows;
    for (QModelIndex const& index : indexes) {
        if (!rows.contains(index.row()))
            rows.append(index.row());
    }
    QList<LazyClipPtr> clips;
    for (int row : rows) {
        if (LazyClipPtr const clip = getLazyClip(row))
            clips.append(clip);
    }
    // The caller owns the result. It is made even when no row yields a clip, and then carries an
    // empty list.
    auto* const data = new ClipMimeData;
    // Holds no bytes: the presence of this format is itself the sign a drop target can test for.
    data->setData(QString::fromLatin1(DragFormat), QByteArray());
    data->setClips(clips);
    return data;
}

// Called by the handler store when it drops a row's handler, to free a clip that was opened only
// for the thumbnail. A clip the columns requested must stay: displayData would find it gone and,
// with the request still marked as made, start no new load, leaving the cells empty.
void FileBrowserTableModel::releaseDroppedClip(LazyClipPtr const& row) const
{
    if (isSharedRow(row.get()))
        return;
    // The clip goes too unless the columns asked for it (they load a row's clip once); a holder elsewhere
    // keeps its own.
    if (!row->loadRequested() && row->isClipLoaded() && !row->isFolderClip() && !row->isGenericFileClip())
        row->releaseClip();
}

void FileBrowserTableModel::clipChanged(QVariant const& value)
{
    // The row may have moved or gone since the load started.
    int const row = rowOf(reinterpret_cast<TOVA::LazyClip const*>(value.value<quintptr>()));
    if (row < 0)
        return;
    // Covers the whole row, since every column that needs the clip was empty until now.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void FileBrowserTableModel::onLoadFoundNoMemory(QVariant const& value)
{
    // The request is withdrawn before the check on the notice, so rows that fail while it is up
    // can also load again later.
    int const row = rowOf(reinterpret_cast<TOVA::LazyClip const*>(value.value<quintptr>()));
    // The row's cells stay empty until asked again, which loads again.
    if (row >= 0)
        getLazyClip(row)->withdrawLoadRequest();
    // A page of rows that find no memory together is said once.
    if (m_tellingNoMemory)
        return;
    // Set before the notice, because queued signals from other failed loads can arrive while it is
    // being shown. The guard clears it on every way out.
    m_tellingNoMemory = true;
    auto const told = qScopeGuard([this] { m_tellingNoMemory = false; });
    tellNoMemory(QStringLiteral("read the clips of the folder"));
}

// The request to expand can go out more than once for a clip, at each thumbnail change while it is
// recorded as expanded, so its receiver must cope with repeats. The picture itself is only noted
// here and announced later with others.
void FileBrowserTableModel::onThumbnailChanged(LazyClipPtr const& clip)
{
    if (!clip)
        return;
    QString const path = clip->getPath();
    if (TOVA::ClipPath::isCameraStill(path) &&
        BrowserIconMetadata::getExpandedCameraStill(TOVA::ClipPath::getStillPathK7qPath(path)))
        emit expandCameraStillsRequested(clip);
    m_arrivals.arrived(clip);
}

void FileBrowserTableModel::updateThumbnails()
{
    m_arrivals.announce();
}

void FileBrowserTableModel::announceThumbnails(ThumbnailArrivals::Items const& items)
{
    // One pass over the rows finds all arrivals, instead of one search per item, and leaves the
    // row numbers in rising order. Rows 3, 4, 5 and 9 are then announced as 3 to 5 and 9 to 9.
    QVector<int> rows;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (items.contains(m_rows.at(row).get()))
            rows.append(row);
    }
    // All columns: the facts that came with a picture may move a row sorted by duration, and the proxy moves
    // only rows whose order changed (switching its sorting off and on would sort and lay out every row).
    ThumbnailArrivals::forEachRun(rows, [this](int first, int last) {
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    });
}

// Announced at once and not gathered, so that the picture keeps up with scrubbing. Only the first
// column is named, the one the handler's index points to.
void FileBrowserTableModel::onThumbnailChangedSync(LazyClipPtr const& clip)
{
    int const row = rowOf(clip.get());
    if (row < 0)
        return;
    emit dataChanged(index(row, 0), index(row, 0));
}

// Applies to lazy clips made from now on; rows already in the model keep the version they were
// created with.
void FileBrowserTableModel::onStandAloneClipsColorVersionSettingChanged(
    OutputTransformSettings::OtsColorVersionOverride value)
{
    m_colorVersion = value == OutputTransformSettings::NoColorVersionOverride       ? 0
                     : value == OutputTransformSettings::LegacyColorVersionOverride ? 2
                                                                                    : 3;
}
