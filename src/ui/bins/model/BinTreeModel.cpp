/*
 * Serves a tree of bins, sequences and clips to Qt views, with each index carrying a raw pointer
 * to an item that its bin's contents own. What a view paints comes from facts and pictures that
 * can arrive late: data() answers what is there, a pool thread or a thumbnail handler fetches the
 * rest, and arrivals are gathered into batches that end in dataChanged. User edits are wrapped in
 * undo commands, which come back through the internal... methods so that Qt's begin and end
 * signals enclose each change of rows. A polled watch folder feeds finished clip folders into the
 * same path. The item maps and the signals are handled on the model's own thread; pool jobs hold
 * weak pointers and post their results back to it.
 */
#include "ui/bins/model/BinTreeModel.h"

#include "clip/ClipFactory.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMimeData.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/Clip3d.h"
#include "clip/kinds/FolderClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "core/Logger.h"
#include "core/LookMimeData.h"
#include "core/PooledWork.h"
#include "core/ZarnUuid.h"
#include "project/ProjectSettings.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "ui/bins/model/BinMetadataCommands.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModelCommands.h"
#include "ui/browser/model/BrowserClipThumbnailHandler.h"
#include "ui/browser/model/BrowserFileFetcher.h"
#include "ui/browser/model/BrowserIconMetadata.h"
#include "ui/widgets/NoMemoryNotice.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <QUndoCommand>
#include <QUrl>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// A new clip folder is looked at this often, and imported once its files stood still this many times over.
constexpr int ClipFolderSettleMs = 500;
// With polls at 500 ms, the first one records the files at 0 checks, the second counts 1 and the
// third counts 2, so a copy that is complete is tried about 1.5 seconds after the timer starts.
constexpr int ClipFolderStableChecks = 2;
// Still opening cut short once its files stood still this many times over (half a minute, past what a copy
// over a slow link pauses), a clip is a recording cut short for good (power lost, card pulled), not a copy
// under way: it comes in with its damage warning.
constexpr int ClipFolderDamagedStableChecks = 60;

// Gives null both for a null node and for a node that is no bin, so callers need one test before
// they use the contents.
BinTreeModel::BinClipPtr binOfNode(TOVA::LazyClip* node)
{
    return node && node->isBinClip() ? node->toBinClip() : BinTreeModel::BinClipPtr();
}

} // namespace

// The two callbacks tie the helpers to the model: an item whose handler is dropped goes to
// releaseDroppedClip(), and a batch of arrived pictures goes to announceThumbnails().
BinTreeModel::BinTreeModel(ThumbnailRenderQueue* queue, bool showRootItem, QObject* parent)
    : QAbstractItemModel(parent), m_nonRestrictedColumns(new BinTableColumns(false)),
      m_restrictedColumns(new BinTableColumns(true)), m_superRoot(new TOVA::BinClip(QStringLiteral("SuperProject"))),
      m_lazySuperRoot(new TOVA::LazyClip(m_superRoot, 0)), m_thumbnailQueue(queue), m_showRootItem(showRootItem),
      m_thumbnailHandlers([this](LazyClipPtr const& item) { releaseDroppedClip(item); }),
      m_arrivals([this](ThumbnailArrivals::Items const& items) { announceThumbnails(items); }),
      m_factsPool(new QThreadPool(this)), m_clipFolderDamagedChecks(ClipFolderDamagedStableChecks)
{
    // Fact loads, tooltip texts and clip releases share these two threads; further jobs wait in
    // the pool's queue.
    m_factsPool->setMaxThreadCount(2);
    m_columns = m_nonRestrictedColumns;
    // The formats a view accepts for a drop. dropMimeData() goes on to tell looks and clips by the
    // class of the data object, and takes anything else as file URLs.
    m_mimeTypes = QStringList{QStringLiteral("application/tova/browser/cliplist"),
                              QStringLiteral("application/tova/bin/cliplist"),
                              QStringLiteral("application/tova/timeline/cliplist"), QStringLiteral("text/uri-list"),
                              QStringLiteral("application/tova/look")};
    // FontRole gives this font to the first column of an item whose clip is not loaded.
    m_unloadedFont.setItalic(true);
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &BinTreeModel::onWatcherDirectoryChanged);
    m_clipFolderTimer.setInterval(ClipFolderSettleMs);
    connect(&m_clipFolderTimer, &QTimer::timeout, this, &BinTreeModel::checkPendingClipFolders);
    // Where this directory does not exist, setWatchFolder() leaves the model without a watch
    // folder.
    setWatchFolder(QDir::toNativeSeparators(QDir::homePath()) + QDir::separator() + QStringLiteral("PLXWatch"));
}

// The pool is a child of the model, so left to itself it would be waited for in the QObject
// destructor, when the members its jobs reach through the model are already gone.
BinTreeModel::~BinTreeModel()
{
    // Loads still running would post into a model being torn down.
    m_factsPool->waitForDone();
}

// Takes ownership of the command in both cases: it is handed to the application, or deleted when
// there is none. True means handed over, not that the command changed anything; callers who need
// to know that read the command's ranFlag().
bool BinTreeModel::execute(QUndoCommand* command)
{
    Application* const application = Application::get();
    if (!application) {
        Logger::Instance().log(4, "No Application available");
        delete command;
        return false;
    }
    application->executeCommand(command);
    return true;
}

// The index holds the item's bare address and does not keep it alive, so it is good only as long
// as the bin still holds the item at that row.
QModelIndex BinTreeModel::index(int row, int column, QModelIndex const& parent) const
{
    // Checks the row and column against rowCount() and columnCount(), so that getContentAt() is
    // not asked for a row outside the bin.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    BinClipPtr const bin = binOfNode(getItem(parent));
    LazyClipPtr const entry = bin ? bin->getContentAt(row) : LazyClipPtr();
    return entry ? createIndex(row, column, entry.get()) : QModelIndex();
}

// Relies on the parent pointer set whenever an item is put into a bin. Top level items have the
// super root as parent, which has no index of its own, so they answer an invalid one.
QModelIndex BinTreeModel::parent(QModelIndex const& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return QModelIndex();
    auto* node = static_cast<TOVA::LazyClip*>(child.internalPointer());
    LazyClipPtr const up = node->getParent();
    if (!up || up == m_lazySuperRoot)
        return QModelIndex();
    // The parent's row is found by looking it up in the bin above it: for a clip in a bin that is
    // third in the root, `up` is that bin, `grand` the root's contents, and the row is 2.
    BinClipPtr const grand = binOfNode(up->getParent().get());
    if (!grand)
        return QModelIndex();
    return createIndex(grand->indexOfClip(up), 0, up.get());
}

int BinTreeModel::rowCount(QModelIndex const& parent) const
{
    // Children hang below the first column alone, as Qt's tree views expect; parent() makes its
    // indexes with column 0 to match.
    if (parent.column() > 0)
        return 0;
    TOVA::LazyClip* node = parent.isValid() ? static_cast<TOVA::LazyClip*>(parent.internalPointer())
                                            : m_lazySuperRoot.get();
    BinClipPtr const bin = binOfNode(node);
    return bin ? bin->getContentCount() : 0;
}

int BinTreeModel::columnCount(QModelIndex const&) const
{
    return m_columns->size();
}

// Runs for each visible cell on each paint, so the roles asked for while painting avoid loading
// clips where they can. The switch settles most roles; the thumbnail roles fall through to the
// handler below it.
QVariant BinTreeModel::data(QModelIndex const& index, int role) const
{
    // Views also ask for roles the model has nothing for, such as size hints and alignment; those
    // end here before an item is looked up. A new role has to be added to this set as well as to
    // the code below.
    static QSet<int> const answered = {Qt::DisplayRole,     Qt::DecorationRole, Qt::EditRole,       Qt::ToolTipRole,
                                       Qt::FontRole,        Qt::BackgroundRole, Qt::CheckStateRole, Qt::UserRole + 1,
                                       Qt::UserRole + 2,    Qt::UserRole + 3,   Qt::UserRole + 4,   Qt::UserRole + 9};
    if (!index.isValid() || !answered.contains(role))
        return QVariant();
    LazyClipPtr const item = getItemPtr(index);
    if (!item) {
        Logger::Instance().log(4, "BinTreeModel::data() - No clip at index");
        return QVariant();
    }
    // Passed on at each request, so that a version set by setColorVersion() reaches items that
    // were in the tree before it.
    item->setColorVersion(m_colorVersion);
    item->setStandAloneClip(false);
    // The star marks unsaved changes and belongs to the display text alone: EditRole goes on to
    // the column, so an editor does not start with the star in the name.
    if (role == Qt::DisplayRole && index.column() == 0 && item == m_lazyRoot)
        return m_clean ? item->getName() : item->getName() + QStringLiteral(" *");

    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Here a missing clip is loaded on the calling thread, since the column cannot answer
        // without it. displayWaitsForClip() makes the same test without the load, for callers that
        // must not wait.
        if (!column || (column->requiresClip() && !item->isClipLoaded() && !item->getClip()))
            return QVariant();
        return column->data(*item, role);
    case Qt::CheckStateRole:
        // Never loads: a check box column of an unloaded clip stays empty until the clip is there.
        if (!column || column->entryType() != 3 || (column->requiresClip() && !item->isClipLoaded()))
            return QVariant();
        return column->data(*item, role);
    case Qt::DecorationRole:
        return index.column() == 0 ? decoration(item, index) : QVariant();
    case Qt::ToolTipRole: {
        // A clip let go answers the text made of it while loaded; one never loaded is loaded for it off this
        // thread, and the text is announced when it is there.
        if (!item->isClipLoaded()) {
            QString const stored = item->shownFacts().toolTip;
            if (!stored.isEmpty())
                return stored;
            makeToolTip(item, index);
            return QVariant();
        }
        // The clip is loaded by now, so the text can be made at once; toolTipOf() also stores it
        // for the time after the clip is let go.
        QString const text = toolTipOf(item);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::FontRole:
        return index.column() == 0 && !item->isClipLoaded() ? QVariant(m_unloadedFont) : QVariant();
    // Painted for every item shown: read from the facts the item keeps, never by loading its clip here.
    case Qt::BackgroundRole: {
        // On the first paint the facts may be unknown: the cell stays without a label colour, a
        // load starts, and the announcement that follows brings the view back here.
        TOVA::LazyClip::ShownFacts const facts = shownFacts(item);
        return facts.label >= 0 ? QVariant(ClipLabel::toColor(ClipLabel::LabelType(facts.label))) : QVariant();
    }
    // Answered for paths ending in .still alone, and loads the clip on this thread. With getIn()
    // 86 and the name Dawn the text is 86, a line break, Dawn and another line break.
    case Qt::UserRole + 2: {
        if (!item->getPath().endsWith(QLatin1String(".still")))
            return QVariant();
        boost::shared_ptr<TOVA::Clip> const clip = item->getClip();
        if (!clip)
            return QVariant();
        return QString::number(clip->getIn()) + QLatin1Char('\n') + clip->name() + QLatin1Char('\n');
    }
    // An unknown rating gives an empty value rather than 0, so that a view can tell not yet read
    // from unrated.
    case Qt::UserRole + 3: {
        TOVA::LazyClip::ShownFacts const facts = shownFacts(item);
        return facts.known ? QVariant(facts.rating) : QVariant();
    }
    default:
        break;
    }
    // An item that let its handler go (or never had one) answers the facts stored for it.
    BrowserClipThumbnailHandler* const thumbnails = handler(item.get());
    // Without a handler, UserRole + 1 and UserRole + 9 are answered from the metadata stored for
    // the path, while UserRole + 4, the marker count, stays empty.
    if (!thumbnails) {
        QString const path = item->getPath();
        QString const stored = role == Qt::UserRole + 1   ? BrowserIconMetadata::getIconMetadata(path)
                               : role == Qt::UserRole + 9 ? BrowserIconMetadata::getDuration(path)
                                                          : QString();
        return stored.isEmpty() ? QVariant() : QVariant(stored);
    }
    if (role == Qt::UserRole + 1)
        return thumbnails->getIconMetadata();
    if (role == Qt::UserRole + 4)
        return QVariant::fromValue(uint(thumbnails->getStillMarkersCount()));
    // Only UserRole + 9 gets this far, as the other answered roles have returned above.
    return thumbnails->getDuration();
}

// Tells whether asking for the cell's text would load a clip, without loading it. The index is
// enough for the test: the column says whether it needs the clip, the item whether it has one.
bool BinTreeModel::displayWaitsForClip(QModelIndex const& index) const
{
    if (!index.isValid())
        return false;
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(index.column());
    TOVA::LazyClip const* const item = getItem(index);
    return column && item && column->requiresClip() && !item->isClipLoaded();
}

// Three outcomes: no clip gives an empty text, a clip that failed to open gives its error text,
// and a loaded one gives its metadata. Only the metadata is stored with the item.
QString BinTreeModel::toolTipOf(LazyClipPtr const& item)
{
    boost::shared_ptr<TOVA::Clip> const clip = item->getClip();
    if (!clip)
        return QString();
    if (!clip->is_loaded())
        return BrowserClipThumbnailHandler::getErrorText(clip);
    QString const text = BrowserClipThumbnailHandler::getMetadataText(clip);
    item->storeToolTip(text);
    return text;
}

// Called from the const data(), which answers empty meanwhile. The job makes the text off this
// thread, then onToolTipMade() clears the entry and announces the text.
void BinTreeModel::makeToolTip(LazyClipPtr const& item, QModelIndex const& index) const
{
    // One per item at a time; where the item is now is found again when its text comes.
    if (m_toolTipIndexes.contains(item.get()))
        return;
    // A persistent index follows the item when rows are inserted, removed or moved while the text
    // is being made, and turns invalid when its row goes.
    m_toolTipIndexes.insert(item.get(), QPersistentModelIndex(index));
    QPointer<BinTreeModel> const self(const_cast<BinTreeModel*>(this));
    boost::weak_ptr<TOVA::LazyClip> const weak = item;
    // The address serves purely as the key of the entry, so that the entry can be removed even
    // when the item has been destroyed by then; it is not dereferenced.
    TOVA::LazyClip const* const key = item.get();
    m_factsPool->start([self, weak, key] {
        // False stands for work broken off for lack of memory, which is reported on the model's
        // thread and not from the pool.
        bool const whole = PooledWork::ranWhole([&weak] {
            if (LazyClipPtr const making = weak.lock()) {
                // Kept by the item, so that the text stays when a trim lets the clip go again.
                boost::shared_ptr<TOVA::Clip> const clip = making->getClip();
                if (clip && clip->is_loaded())
                    making->storeToolTip(BrowserClipThumbnailHandler::getMetadataText(clip));
            }
        });
        if (!self)
            return;
        // The index map and dataChanged belong to the model's thread, so the job queues the rest
        // there instead of doing it itself.
        QMetaObject::invokeMethod(
            self.data(),
            [self, weak, key, whole] {
                if (!self)
                    return;
                self->onToolTipMade(weak, key);
                if (!whole)
                    self->tellNoMemoryOnce();
            },
            Qt::QueuedConnection);
    });
}

void BinTreeModel::onToolTipMade(boost::weak_ptr<TOVA::LazyClip> const& weak, TOVA::LazyClip const* key)
{
    // Taken out before the early returns, or an item that produced no text could not be asked for
    // again.
    QPersistentModelIndex const at = m_toolTipIndexes.take(key);
    LazyClipPtr const item = weak.lock();
    if (!item || !at.isValid())
        return;
    // An item the factory made no clip for has no text to announce; the next hover asks again.
    if (item->isClipLoaded() || !item->shownFacts().toolTip.isEmpty()) {
        QModelIndex const shown = at;
        emit dataChanged(shown, shown, {Qt::ToolTipRole});
    }
    // Hovered where no picture is kept for it: the clip goes again, as a trim would let it go.
    if (!findHandler(item.get()))
        releaseDroppedClip(item);
}

// Never waits: it returns what the item knows now, and unknown facts start a load whose result is
// announced later. Callers have to check `known`, or a field whose default shows that nothing is
// there.
TOVA::LazyClip::ShownFacts BinTreeModel::shownFacts(LazyClipPtr const& item) const
{
    TOVA::LazyClip::ShownFacts const facts = item->shownFacts();
    if (!facts.known)
        loadFacts(item);
    return facts;
}

// The map is keyed by the item's address and holds a weak pointer to it. An entry means that a
// load is under way, or that the clip did not load and is not to be tried again.
void BinTreeModel::loadFacts(LazyClipPtr const& item) const
{
    // One load per item at a time, on the model's own threads: the cache lookups and renders keep theirs.
    auto const [entry, added] = m_factsLoading.emplace(item.get(), item);
    if (!added) {
        // An expired entry belongs to a destroyed item whose address a new item now has. The slot
        // is taken over; without this test the new item would be mistaken for one already asked
        // for and would never get its facts.
        if (!entry->second.expired())
            return;
        entry->second = item;
    }
    QPointer<BinTreeModel> const self(const_cast<BinTreeModel*>(this));
    boost::weak_ptr<TOVA::LazyClip> const weak = item;
    m_factsPool->start([self, weak] {
        bool const whole = PooledWork::ranWhole([&weak] {
            // The clip itself is not used here: loading it leaves the facts with the item, where
            // onFactsLoaded() looks for them.
            if (LazyClipPtr const loading = weak.lock())
                loading->getClip();
        });
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, weak, whole] {
                if (self)
                    self->onFactsLoaded(weak, whole);
            },
            Qt::QueuedConnection);
    });
}

// Back on the model's thread, four endings are told apart: the item is gone, memory ran out, the
// clip did not load, or its facts are there.
void BinTreeModel::onFactsLoaded(boost::weak_ptr<TOVA::LazyClip> const& weak, bool whole)
{
    // A destroyed item leaves its entry in the map; loadFacts() recognises it as expired should
    // the address come up again.
    LazyClipPtr const item = weak.lock();
    if (!item)
        return;
    if (!whole) {
        // Not a clip that does not load: the item is asked for again when next shown.
        m_factsLoading.erase(item.get());
        tellNoMemoryOnce();
        return;
    }
    // A clip that does not load is not asked for again: its item shows no label or rating.
    if (!item->shownFacts().known)
        return;
    // Erased only once the facts are known. The entry left behind by the return above is what
    // keeps loadFacts() from trying a clip that does not load on each paint, until setLazyRoot()
    // empties the map.
    m_factsLoading.erase(item.get());
    if (!findHandler(item.get())) {
        // Scrolled away before its facts came: the clip goes again, as a trim would let it go.
        releaseDroppedClip(item);
        return;
    }
    // Joins the batches of arrived pictures, so that a page of loaded facts becomes a few change
    // signals instead of one for each item.
    m_arrivals.arrived(item);
}

// Reached when the handler store drops an item, and when facts or a tooltip came for an item that
// has no handler. The item stays in the tree and loads its clip again when it is needed.
void BinTreeModel::releaseDroppedClip(LazyClipPtr const& item)
{
    // Only raw clips, which hold the most; a bin or sequence node is its contents.
    if (!item->isK7qClip() || item->isStillClip() || !item->isClipLoaded())
        return;
    // Storing a clip's state and closing it take about a millisecond each: a page of them would hold this
    // thread, so they run on the model's own threads.
    boost::weak_ptr<TOVA::LazyClip> const weak = item;
    QPointer<BinTreeModel> const self(this);
    m_factsPool->start([self, weak] {
        LazyClipPtr const going = weak.lock();
        if (!going)
            return;
        // One that finds no memory keeps its clip, as one with a rating does.
        bool const whole = PooledWork::ranWhole([&going] {
            // The callback decides while the clip is still there: false keeps it, true lets it go.
            // A clip with rating 0 and label None goes, one with rating 3 stays whatever its
            // label.
            going->releaseClipKeepingState([&going](boost::shared_ptr<TOVA::Clip> const& clip) {
                // A clip with a rating or a label stays: those are what users mark the clips they work on
                // with.
                boost::shared_ptr<ClipLabel> const label = clip->getLabel();
                if (clip->getRating() != 0 || (label && label->getType() != ClipLabel::None))
                    return false;
                // Shown again without its clip, the item's tooltip is the one made of it now.
                going->storeToolTip(clip->is_loaded() ? BrowserClipThumbnailHandler::getMetadataText(clip)
                                                      : QString());
                return true;
            });
        });
        // Only a failure needs the model again; a clip let go changes nothing that has to be
        // announced.
        if (!whole && self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->tellNoMemoryOnce();
                },
                Qt::QueuedConnection);
    });
}

// If the event loop runs while the notice is up, the queued calls of other failed jobs arrive in
// the meantime and return at the flag.
void BinTreeModel::tellNoMemoryOnce()
{
    // A page of items that find no memory together is said once.
    if (m_tellingNoMemory)
        return;
    m_tellingNoMemory = true;
    // Resets the flag on each way out, an exception included, so that a later shortage is reported
    // again.
    auto const told = qScopeGuard([this] { m_tellingNoMemory = false; });
    tellNoMemory(QStringLiteral("read the clips of the bin"));
}

BrowserClipThumbnailHandler* BinTreeModel::handler(TOVA::LazyClip* item) const
{
    return findHandler(item);
}

// Null for an item that was never painted, and for one whose handler has been trimmed away since;
// callers fall back to stored facts or to the index they kept.
BrowserClipThumbnailHandler* BinTreeModel::findHandler(TOVA::LazyClip const* item) const
{
    return m_thumbnailHandlers.find(item);
}

// The handler is made the first time an item's picture is asked for, so items never scrolled into
// view cost none. data() is const, hence the const_cast for the connections.
QVariant BinTreeModel::decoration(LazyClipPtr const& item, QModelIndex const& index) const
{
    BrowserClipThumbnailHandler* thumbnails = handler(item.get());
    if (!thumbnails) {
        boost::shared_ptr<BrowserClipThumbnailHandler> const made(
            new BrowserClipThumbnailHandler(item, index, m_thumbnailQueue, true,
                                            m_thumbnailHandlers.diskCache()));
        auto* self = const_cast<BinTreeModel*>(this);
        // Connected before the picture is first asked for below, so that no change of it goes
        // unheard. thumbnailChanged is gathered into batches, thumbnailChangedSync is announced at
        // once.
        connect(made.get(), QOverload<QModelIndex const&>::of(&BrowserClipThumbnailHandler::thumbnailChanged), self,
                &BinTreeModel::onThumbnailChanged);
        connect(made.get(), QOverload<QModelIndex const&>::of(&BrowserClipThumbnailHandler::thumbnailChangedSync),
                self, &BinTreeModel::onThumbnailChangedSync);
        m_thumbnailHandlers.insert(item.get(), made);
        thumbnails = made.get();
    }
    // Until its picture arrives an item shows the black placeholder, one for all of them.
    static QPixmap const placeholder = [] {
        QPixmap black(256, 128);
        black.fill(Qt::black);
        return black;
    }();
    QPixmap picture = thumbnails->getShownThumbnail();
    m_thumbnailHandlers.shown(item.get());
    if (picture.isNull())
        picture = placeholder;
    QIcon icon;
    icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    icon.addPixmap(picture, QIcon::Active, QIcon::Off);
    // Where an icon has no pixmap for the Selected mode, Qt derives a tinted one from the Normal
    // pixmap. A bin gets its own, so its picture keeps its colours while selected.
    if (item->isBinClip())
        icon.addPixmap(picture, QIcon::Selected, QIcon::Off);
    return icon;
}

QVariant BinTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    boost::shared_ptr<BrowserTableColumn> const column = section >= 0 ? m_columns->get(section) : nullptr;
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !column)
        return QVariant();
    return column->name();
}

// The column decides for ordinary cells; the model adds what depends on the place in the tree.
Qt::ItemFlags BinTreeModel::flags(QModelIndex const& index) const
{
    // The empty area of a view has an invalid index. It takes drops, which dropMimeData() then
    // sends to the first top level item.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // The first top level item can be selected and dropped on, but neither dragged nor renamed.
    // The `this->` is needed because the parameter hides the method of the same name.
    if (index == this->index(0, 0))
        return Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(index.column());
    if (!column)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = column->flags();
    TOVA::LazyClip* const item = getItem(index);
    // A bin takes drops once its clip is loaded; asking whether it is does not load it.
    if (item && item->isBinClip() && item->isClipLoaded())
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

// Writes nothing itself: the change is wrapped in a command so that it can be undone. True tells
// the view that the command was handed over, not that the column took the value.
bool BinTreeModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!index.isValid())
        return false;
    LazyClipPtr const item = getItemPtr(index);
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(index.column());
    if (!item || !column)
        return false;
    auto* command = new BinMetadataCommands::SetDataCommand(column, item, value, role, index);
    // The command announces the changed cells through the model, as views listen to the model
    // alone.
    connect(command, &BinMetadataCommands::SetDataCommand::dataChanged, this,
            [this](QModelIndex const& first, QModelIndex const& last) { emit dataChanged(first, last); });
    return execute(command);
}

Qt::DropActions BinTreeModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Views pass one index for each selected cell, so a row of five selected columns names its item
// five times; the item is carried once.
QMimeData* BinTreeModel::mimeData(QModelIndexList const& indexes) const
{
    LazyClipList items;
    for (QModelIndex const& each : indexes) {
        LazyClipPtr const item = getItemPtr(each);
        if (item && !items.contains(item))
            items.append(item);
    }
    // With no data object Qt does not start a drag.
    if (items.isEmpty())
        return nullptr;
    auto* data = new ClipMimeData;
    // The empty payload is a mark: it tells dropMimeData() that the clips come from a bin. The
    // clips themselves travel as members of the data object, so they reach drop targets within
    // this process alone.
    data->setData(QStringLiteral("application/tova/bin/cliplist"), QByteArray());
    data->setClips(items);
    data->setIndexes(indexes);
    return data;
}

// Takes three kinds of data: a look, handed on through lookDropped(); clips, moved or copied into
// the target bin; and files or directories, wrapped as new items. The last two end in one undoable
// command.
bool BinTreeModel::dropMimeData(QMimeData const* data, Qt::DropAction action, int row, int,
                                QModelIndex const& parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    if (!data)
        return false;
    Logger& log = Logger::Instance();
    if (auto const* look = qobject_cast<LookMimeData const*>(data)) {
        boost::shared_ptr<ClipLookPreset> const preset = look->getLook();
        if (!preset) {
            log.log(4, "Attempt to drop an invalid look on the bin.");
            return false;
        }
        // No answer at all, an empty optional, counts as a failed drop just like false.
        boost::optional<bool> const taken = lookDropped(preset);
        if (!taken || !*taken) {
            log.log(4, "The attempt to drop a look on the bin failed.");
            return false;
        }
        return true;
    }
    // A drop on the empty area of the view lands in the first top level item.
    QModelIndex const target = parent.isValid() ? parent : index(0, 0);
    LazyClipPtr const targetItem = target.isValid() ? getItemPtr(target) : LazyClipPtr();
    if (!targetItem) {
        log.log(4, "BinTreeModel::dropMimeData() - No parent node");
        return false;
    }
    if (!targetItem->isBinClip() || !targetItem->toBinClip()) {
        log.log(4, "BinTreeModel::dropMimeData() - Parent node not a bin");
        return false;
    }
    LazyClipList dropped;
    QModelIndexList sources;
    if (auto const* clips = qobject_cast<ClipMimeData const*>(data)) {
        LazyClipList const carried = preprocessClips(clips->getClips());
        QModelIndexList const indexes = clips->getIndexes();
        for (int i = 0; i < carried.size(); ++i) {
            LazyClipPtr const clip = carried[i];
            if (!clip)
                continue;
            // Clips dragged within this model are moved as they are; those from elsewhere are
            // copied, so that the source keeps its own.
            if (i < indexes.size() && indexes[i].model() == this) {
                // An item already in the target bin has nowhere to go, and a bin dropped into
                // itself or into a bin below it would cut its whole branch off from the tree.
                if (clip->getParent() == targetItem || clip->isAncestorOf(targetItem))
                    continue;
                dropped.append(clip);
            } else {
                LazyClipPtr const copied = clip->copy(true, false);
                if (!copied)
                    continue;
                // A copy takes the model's colour version and is no longer a stand-alone clip, as
                // data() would set it on the first request.
                copied->setColorVersion(m_colorVersion);
                copied->setStandAloneClip(false);
                dropped.append(copied);
            }
        }
        sources = indexes;
    } else {
        if (!data->hasUrls()) {
            log.log(4, "BinTreeModel::dropMimeData() - bad mime data");
            return false;
        }
        for (QUrl const& url : data->urls()) {
            QString const path = url.toLocalFile();
            // A URL that names no local file gives an empty path and is passed over; the others in
            // the same drop still count.
            if (path.isEmpty())
                continue;
            // The suffix is tested before the directory, so a directory whose name carries a clip
            // suffix comes in as a clip and not as a bin.
            if (ClipFactory::validSuffix(path)) {
                dropped.append(LazyClipPtr(new TOVA::LazyClip(path, 0)));
            } else if (QFileInfo(path).isDir()) {
                // A plain directory becomes one bin of the same name, holding the files the
                // fetcher finds in it.
                boost::shared_ptr<TOVA::BinClip> const folderBin(new TOVA::BinClip(QFileInfo(path).fileName()));
                LazyClipPtr const lazyBin(new TOVA::LazyClip(folderBin, 0));
                for (QString const& file : BrowserFileFetcher::fetch(path)) {
                    LazyClipPtr const entry(new TOVA::LazyClip(file, 0));
                    folderBin->appendClip(entry);
                    // Both links are needed: the bin lists the entry, and the entry names its
                    // parent, by which getItemPtr() and parent() find their way back.
                    entry->setParent(lazyBin);
                }
                // A directory without usable files leaves no empty bin behind.
                if (folderBin->getContentCount() > 0)
                    dropped.append(lazyBin);
            }
        }
    }
    if (dropped.isEmpty())
        return false;
    BinTreeModelCommands::DropClipsCommand* const command =
        BinTreeModelCommands::makeDropClipsCommand(this, target, dropped, sources, row, nullptr);
    execute(command);
    // Clips dragged out of a bin are not announced as new; those from a browser, a timeline or the
    // file system are.
    if (!data->hasFormat(QStringLiteral("application/tova/bin/cliplist")))
        clipsAdded(dropped);
    return true;
}

// Handlers report the index they were made with. Its sibling in column 0 stands for the whole row,
// and an index without a model gives an invalid one.
QModelIndex BinTreeModel::firstColumn(QModelIndex const& index)
{
    QAbstractItemModel const* const model = index.model();
    if (!model)
        return QModelIndex();
    return model->index(index.row(), 0, model->parent(index));
}

// Sends no signal yet: it notes where the item is and leaves the announcement to the batch.
void BinTreeModel::onThumbnailChanged(QModelIndex const& index)
{
    QModelIndex const first = firstColumn(index);
    LazyClipPtr const item = first.isValid() ? getItemPtr(first) : LazyClipPtr();
    if (!item)
        return;
    // Persistent, so that rows inserted or removed before the batch goes out do not send the
    // announcement to another item's row.
    m_arrivalIndexes.insert(item.get(), QPersistentModelIndex(first));
    m_arrivals.arrived(item);
}

void BinTreeModel::updateThumbnails()
{
    m_arrivals.announce();
}

// Turns a batch of items into ranges of rows, bin by bin, and lets surplus handlers go in between.
void BinTreeModel::announceThumbnails(ThumbnailArrivals::Items const& items)
{
    // The rows of each bin whose items' pictures came, found before the trim lets handlers go.
    QHash<QModelIndex, QVector<int>> rowsByParent;
    // Emptied before the first signal goes out, so that pictures arriving while views react are
    // noted for the next batch and not lost with this one.
    QHash<TOVA::LazyClip const*, QPersistentModelIndex> const indexes = std::exchange(m_arrivalIndexes, {});
    for (TOVA::LazyClip const* item : items) {
        QModelIndex at = indexes.value(item);
        // Items that came through onFactsLoaded() have no noted index, so the one their handler
        // keeps is used. An item with neither is left out.
        if (!at.isValid()) {
            BrowserClipThumbnailHandler const* const thumbnails = findHandler(item);
            at = thumbnails ? thumbnails->modelIndex() : QModelIndex();
        }
        if (at.isValid())
            rowsByParent[at.parent()].append(at.row());
    }
    // Handlers kept past the bound while computing facts go once those have come.
    m_thumbnailHandlers.trim();
    // Every column of the item, as its facts came with the picture: the sort model moves only items whose
    // order changed, where switching its sorting off and on sorted and laid out the whole bin each batch.
    for (auto it = rowsByParent.cbegin(); it != rowsByParent.cend(); ++it) {
        QModelIndex const parent = it.key();
        int const last = columnCount(parent) - 1;
        // Here `end` is itself the last row of a run, not one past it, as dataChanged takes both
        // corners as included.
        ThumbnailArrivals::forEachRun(it.value(), [this, &parent, last](int first, int end) {
            emit dataChanged(index(first, 0, parent), index(end, last, parent));
        });
    }
}

// Not batched: scrubbing follows the pointer, so the new frame has to show at once. Only the
// picture's cell changes.
void BinTreeModel::onThumbnailChangedSync(QModelIndex const& index)
{
    QModelIndex const first = firstColumn(index);
    emit dataChanged(first, first);
}

// Moves relative to the frame shown last: at frame 100 a delta of -5 asks for frame 95. An item
// without a handler shows no picture yet, so there is nothing to scrub.
void BinTreeModel::scrubThumbnail(QModelIndex const& index, long frameDelta)
{
    LazyClipPtr const item = getItemPtr(index);
    if (!item)
        return;
    if (BrowserClipThumbnailHandler* const thumbnails = handler(item.get()))
        thumbnails->setThumbnailSync(thumbnails->getLastThumbnailFrameNumber() + frameDelta);
}

// Looks at the direct subdirectories alone. QDir matches the pattern without regard to case here,
// so a name ending in .vdf is found too.
QStringList BinTreeModel::clipFolders(QString const& path)
{
    QStringList names = QDir(path).entryList(QStringList{QStringLiteral("*.VDF")},
                                               QDir::Filters(QDir::Dirs | QDir::NoDotAndDotDot));
    std::sort(names.begin(), names.end());
    return names;
}

// Clip folders already there are noted as known and stay out of the bins; those that turn up later
// are imported. An empty path, or one that is no directory, ends the watching.
void BinTreeModel::setWatchFolder(QString const& path)
{
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    // Cleared before the checks, so that a path that cannot be watched leaves no watch folder set
    // instead of the previous one.
    m_watchFolder.clear();
    m_knownClipFolders.clear();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    if (m_watcher->addPath(path))
        m_watchFolder = path;
    QStringList const names = clipFolders(path);
    m_knownClipFolders.insert(names.begin(), names.end());
}

QString BinTreeModel::watchFolder() const
{
    return m_watchFolder;
}

// Imports nothing itself: a new clip folder is put on the pending list, and the timer decides when
// its files are complete.
void BinTreeModel::onWatcherDirectoryChanged(QString const&)
{
    // A change inside a clip folder being filled also lands here: the watch folder is scanned either way.
    QString const path = m_watchFolder;
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    for (QString const& name : clipFolders(path)) {
        if (m_knownClipFolders.count(name) || m_pendingClipFolders.count(name))
            continue;
        // The bare access creates the entry, with no signature seen yet.
        m_pendingClipFolders[name];
        // Copied the usual way (made, then filled): inotify reports the files only to a watcher of it.
        QString const folderPath = QDir(path).filePath(name);
        if (!m_watcher->directories().contains(folderPath))
            m_watcher->addPath(folderPath);
    }
    // The timer runs only while folders are pending; checkPendingClipFolders() stops it when the
    // list is empty.
    if (!m_pendingClipFolders.empty() && !m_clipFolderTimer.isActive())
        m_clipFolderTimer.start();
}

// One line for each clip file with its name, size and time of change, such as A.K7Q 4096 1000.
// Sorted by name, so that equal texts mean unchanged files; a folder without clip files gives an
// empty text.
QString BinTreeModel::clipFolderSignature(QString const& folder)
{
    QString signature;
    QDir const dir(folder);
    for (QFileInfo const& file :
         dir.entryInfoList(QStringList{QStringLiteral("*.K7Q")}, QDir::Files, QDir::Name))
        signature += QStringLiteral("%1 %2 %3\n")
                         .arg(file.fileName())
                         .arg(file.size())
                         .arg(file.lastModified().toMSecsSinceEpoch());
    return signature;
}

// Each poll either drops a pending folder that has vanished, restarts its count because its files
// changed, leaves it waiting, or tries the import.
void BinTreeModel::checkPendingClipFolders()
{
    ++m_clipFolderPolls;
    QString const path = m_watchFolder;
    for (auto it = m_pendingClipFolders.begin(); it != m_pendingClipFolders.end();) {
        QString const folderPath = QDir(path).filePath(it->first);
        if (path.isEmpty() || !QFileInfo(folderPath).isDir()) {
            it = m_pendingClipFolders.erase(it);
            continue;
        }
        PendingClipFolder& pending = it->second;
        QString const signature = clipFolderSignature(folderPath);
        // The first poll that finds files always ends here, as the stored signature is still
        // empty. One growing file is enough to set the count for the whole folder back to 0.
        if (signature != pending.signature) {
            pending.signature = signature;
            pending.stableChecks = 0;
            ++it;
            continue;
        }
        // The count stops at the limit, so a folder that stands still for hours stays settled and
        // the number does not grow without end.
        if (pending.stableChecks < m_clipFolderDamagedChecks)
            ++pending.stableChecks;
        // Unchanged over the interval: nothing writes into it now. Found cut short as it stands, it is tried
        // again once more when it has stood still long enough to be taken as damaged.
        bool const settled = pending.stableChecks >= m_clipFolderDamagedChecks;
        // One state of the files is tried at most twice: after 2 unchanged checks, and once more
        // when settled, by default after 60 checks or about 30 seconds. Without the two remembered
        // signatures, each poll would open the same clips again.
        if (signature.isEmpty() || pending.stableChecks < ClipFolderStableChecks ||
            signature == pending.triedSettled || (!settled && signature == pending.tried)) {
            ++it;
            continue;
        }
        // A failed try stores the signature it failed with; when the files change, the signature
        // differs and the folder gets its two tries anew.
        if (!importClipFolder(it->first, settled)) {
            (settled ? pending.triedSettled : pending.tried) = signature;
            ++it;
            continue;
        }
        // Known only once imported, so that the scan in onWatcherDirectoryChanged() does not take
        // the folder up again. It needs no watching of its own from then on.
        m_knownClipFolders.insert(it->first);
        if (m_watcher->directories().contains(folderPath))
            m_watcher->removePath(folderPath);
        it = m_pendingClipFolders.erase(it);
    }
    if (m_pendingClipFolders.empty())
        m_clipFolderTimer.stop();
}

int BinTreeModel::clipFolderPolls() const
{
    return m_clipFolderPolls;
}

// Never goes below the ordinary number of checks: asking for 1 gives 2, so a clip is not taken as
// damaged before its folder would be tried at all.
void BinTreeModel::setClipFolderDamagedPolls(int polls)
{
    m_clipFolderDamagedChecks = std::max(ClipFolderStableChecks, polls);
}

// All or nothing: one clip cut short makes it return before a single clip is added, so a later try
// cannot bring in the same clips twice. It also returns false when no file opens.
bool BinTreeModel::importClipFolder(QString const& name, bool takeDamaged)
{
    QDir const folder(QDir(m_watchFolder).filePath(name));
    // Links in the path are resolved, so a clip gets the same path however the watch folder was
    // reached.
    QString const canonical = folder.canonicalPath();
    LazyClipList clips;
    for (QString const& file :
         folder.entryList(QStringList{QStringLiteral("*.K7Q")}, QDir::Files, QDir::Unsorted)) {
        QString const clipPath = canonical + QLatin1Char('/') + file;
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(clipPath, m_colorVersion);
        // A file that never opens is not a clip: it is left out, as before.
        if (!clip || !clip->is_loaded())
            continue;
        // Opened from what is there so far: a copy may still be coming, so it waits until its files have
        // stood still long enough; then it is a damaged recording, and its warning goes with it into the bin.
        QString const warning = clip->getWarningText();
        if (!warning.isEmpty() && !takeDamaged) {
            Logger::Instance().log(4,
                                   "Watch folder: %s opens cut short (%s); waiting for the rest of it, or for its "
                                   "files to stand still",
                                   clipPath.toLocal8Bit().constData(), warning.toLocal8Bit().constData());
            return false;
        }
        if (!warning.isEmpty())
            Logger::Instance().log(4, "Watch folder: %s has stood still cut short; it comes in as damaged (%s)",
                                   clipPath.toLocal8Bit().constData(), warning.toLocal8Bit().constData());
        clips.append(LazyClipPtr(new TOVA::LazyClip(clip, 0)));
    }
    if (clips.isEmpty())
        return false;
    // Goes in through addClips(), and so as one command that can be undone, into the first top
    // level item.
    addClips(clips, index(0, 0));
    return true;
}

QModelIndex BinTreeModel::setRoot(BinClipPtr const& root)
{
    return setLazyRoot(root ? LazyClipPtr(new TOVA::LazyClip(root, m_colorVersion)) : LazyClipPtr());
}

// With the root item shown, the super root stays and holds the root as its single row. Without it
// the root takes the super root's place, and its contents become the top level.
QModelIndex BinTreeModel::setLazyRoot(LazyClipPtr const& root)
{
    beginResetModel();
    // These stores are keyed by item addresses, which items of the new tree may be given again, so
    // nothing of the old tree may stay in them.
    m_thumbnailHandlers.clear();
    m_arrivals.clear();
    m_arrivalIndexes.clear();
    m_factsLoading.clear();
    m_root = root ? root->toBinClip() : BinClipPtr();
    m_lazyRoot = root;
    if (m_showRootItem) {
        m_superRoot->removeAllClips();
        if (m_lazyRoot) {
            m_superRoot->appendClip(m_lazyRoot);
            m_lazyRoot->setParent(m_lazySuperRoot);
        }
    } else {
        // With a null root the super root becomes null too; binOfNode() takes that, and the model
        // then has no rows.
        m_superRoot = m_root;
        m_lazySuperRoot = m_lazyRoot;
    }
    endResetModel();
    // Has to follow endResetModel(), as it inserts a row with signals of its own, which may not be
    // nested in a reset. The index returned is that of the transcode bin, not of the root.
    return addTranscodeBin();
}

QModelIndex BinTreeModel::getRootIndex() const
{
    return index(0, 0);
}

// Lands in the first top level item, or in the super root when the model has no rows. It goes
// round the undo stack, so undo cannot take this bin away.
QModelIndex BinTreeModel::addTranscodeBin()
{
    QModelIndex const top = index(0, 0);
    LazyClipPtr const target = top.isValid() ? getItemPtr(top) : m_lazySuperRoot;
    BinClipPtr const bin = binOfNode(target.get());
    if (!bin)
        return QModelIndex();
    boost::shared_ptr<TOVA::Clip> const transcodes = ClipFactory::transcodeBinClip(QStringLiteral("TranscodeBin"));
    internalAppendRows(top, bin, {LazyClipPtr(new TOVA::LazyClip(transcodes, 0))});
    return index(rowCount(top) - 1, 0, top);
}

// An invalid index stands for the super root, as everywhere in Qt's models. The pointer is for a
// quick look; getItemPtr() gives one that keeps the item alive.
TOVA::LazyClip* BinTreeModel::getItem(QModelIndex const& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return m_lazySuperRoot.get();
    return static_cast<TOVA::LazyClip*>(index.internalPointer());
}

// A shared pointer made from the bare address would be a second owner, so the item is fetched
// again from its parent's contents by row. The index therefore has to be current: after a change
// of rows it would name a neighbour.
BinTreeModel::LazyClipPtr BinTreeModel::getItemPtr(QModelIndex const& index) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return m_lazySuperRoot;
    auto* node = static_cast<TOVA::LazyClip*>(index.internalPointer());
    if (!node)
        return LazyClipPtr();
    LazyClipPtr const up = node->getParent();
    // Stills have their source clips as parents, not the bin.
    if (up && m_root && m_root->name() == QLatin1String("StillsBin"))
        return m_root->getContentAt(index.row());
    BinClipPtr const bin = binOfNode(up.get());
    return bin ? bin->getContentAt(index.row()) : LazyClipPtr();
}

BinTreeModel::BinClipPtr BinTreeModel::getBinItem(QModelIndex const& index) const
{
    return binOfNode(getItemPtr(index).get());
}

boost::shared_ptr<TOVA::SequenceClip> BinTreeModel::getSequenceItem(QModelIndex const& index) const
{
    LazyClipPtr const item = getItemPtr(index);
    return item && item->isSequenceClip() ? item->toSequenceClip() : boost::shared_ptr<TOVA::SequenceClip>();
}

BinTreeModel::LazyClipList BinTreeModel::getClips(QModelIndex const& index, bool skipTranscodeBins,
                                                  bool withSequenceClips) const
{
    BinClipPtr const bin = getBinItem(index);
    return bin ? getClips(bin, skipTranscodeBins, withSequenceClips) : LazyClipList();
}

// Flattens the bin and those below it into one list, in the order of their contents. Bins
// themselves are not listed, and sequences are left out or replaced by the clips in them.
BinTreeModel::LazyClipList BinTreeModel::getClips(BinClipPtr const& bin, bool skipTranscodeBins,
                                                  bool withSequenceClips)
{
    LazyClipList clips;
    if (!bin)
        return clips;
    for (LazyClipPtr const& entry : bin->getContents()) {
        if (!entry || (skipTranscodeBins && entry->isTranscodeBinClip()))
            continue;
        if (BinClipPtr const sub = binOfNode(entry.get())) {
            // Below the first level transcode bins are skipped whatever the caller asked for; the
            // flag counts for the direct contents of the starting bin.
            clips += getClips(sub, true, withSequenceClips);
            continue;
        }
        if (entry->isSequenceClip()) {
            boost::shared_ptr<TOVA::SequenceClip> const sequence = entry->toSequenceClip();
            // The clips of a sequence have no items in the tree, so each gets a new wrapper
            // without a parent.
            if (withSequenceClips && sequence && sequence->getSequence())
                for (auto const& clip : sequence->getSequence()->getAllClips())
                    clips.append(LazyClipPtr(new TOVA::LazyClip(clip, 0)));
            continue;
        }
        clips.append(entry);
    }
    return clips;
}

// Searches depth first and returns the first match, which may be a bin. A null start means the
// root; the start's own id is not compared.
BinTreeModel::LazyClipPtr BinTreeModel::getClipById(QString const& id, LazyClipPtr const& start) const
{
    LazyClipPtr const from = start ? start : m_lazyRoot;
    BinClipPtr const bin = binOfNode(from.get());
    if (!bin)
        return LazyClipPtr();
    for (LazyClipPtr const& entry : bin->getContents()) {
        if (!entry)
            continue;
        if (entry->getId() == id)
            return entry;
        if (entry->isBinClip())
            if (LazyClipPtr const found = getClipById(id, entry))
                return found;
    }
    return LazyClipPtr();
}

boost::shared_ptr<TOVA::SequenceClip> BinTreeModel::getSequenceClipById(QString const& id,
                                                                        LazyClipPtr const& start) const
{
    LazyClipPtr const from = start ? start : m_lazyRoot;
    BinClipPtr const bin = binOfNode(from.get());
    if (!bin)
        return nullptr;
    for (LazyClipPtr const& entry : bin->getContents()) {
        if (!entry)
            continue;
        if (entry->isBinClip()) {
            // Within a sub-bin the first item with the id decides: where that is no sequence, the
            // search ends with null and later bins are not looked at.
            if (LazyClipPtr const found = getClipById(id, entry))
                return found->isSequenceClip() ? found->toSequenceClip() : nullptr;
        } else if (entry->isSequenceClip() && entry->getId() == id) {
            return entry->toSequenceClip();
        }
    }
    return nullptr;
}

// The same depth first search by rows, for callers who need a place in the model. Items that are
// no bins have no rows, which ends the recursion.
QModelIndex BinTreeModel::getIndexById(QString const& id, QModelIndex const& parent) const
{
    for (int row = 0; row < rowCount(parent); ++row) {
        QModelIndex const at = index(row, 0, parent);
        TOVA::LazyClip* node = getItem(at);
        if (node && node->getId() == id)
            return at;
        QModelIndex const below = getIndexById(id, at);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

void BinTreeModel::setRestrictedColumnsList(bool restricted)
{
    m_columns = restricted ? m_restrictedColumns : m_nonRestrictedColumns;
}

// The number is good for the catalogue in use alone: the same name can have another index in the
// restricted table, or -1 for none.
int BinTreeModel::columnIndexByName(QString const& name) const
{
    for (int i = 0; i < m_columns->size(); ++i)
        if (m_columns->get(i)->name() == name)
            return i;
    return -1;
}

// Makes a list fit for a bin, keeping its order: a folder item becomes one item for each file
// found in it, while project items and nulls are left out. A folder of three files, a project and
// a clip give four items.
BinTreeModel::LazyClipList BinTreeModel::preprocessClips(LazyClipList const& clips)
{
    LazyClipList kept;
    for (LazyClipPtr const& clip : clips) {
        if (!clip)
            continue;
        if (clip->isFolderClip()) {
            if (boost::shared_ptr<TOVA::FolderClip> const folder = clip->toFolderClip())
                for (QString const& path : BrowserFileFetcher::fetch(folder->getFolderPath()))
                    kept.append(LazyClipPtr(new TOVA::LazyClip(path, 0)));
            continue;
        }
        if (clip->isProjectClip())
            continue;
        kept.append(clip);
    }
    return kept;
}

// Gives sequences and 3D clips a fresh id when theirs is taken, in the tree or earlier in the same
// list. It has to run before the items go in. Of two arriving sequences with id A, the first keeps
// A and the second gets a new one.
void BinTreeModel::renewTakenIds(LazyClipList const& clips)
{
    QSet<QString> arriving;
    // The one clip behind an item: two items of one clip may share its id, two clips may not.
    auto const clipOf = [](LazyClipPtr const& entry) -> boost::shared_ptr<TOVA::Clip> {
        if (entry->isSequenceClip())
            return entry->toSequenceClip();
        return entry->to3dClip();
    };
    std::function<void(LazyClipList const&)> const walk = [&](LazyClipList const& entries) {
        for (LazyClipPtr const& entry : entries) {
            if (!entry)
                continue;
            if (BinClipPtr const bin = binOfNode(entry.get())) {
                walk(bin->getContents());
                continue;
            }
            // A 3D pair made from clips of the tree takes its left eye's id, which names that eye's sidecar
            // in a saved project as well: the pair needs one of its own to keep its own look.
            if (!entry->isSequenceClip() && !entry->is3dClip())
                continue;
            QString const id = entry->getId();
            // The tree is searched only for ids not yet met in this list. An item found as its own
            // holder, one that is already in the tree, keeps its id.
            LazyClipPtr const holder = arriving.contains(id) ? LazyClipPtr() : getClipById(id);
            if (arriving.contains(id) || (holder && holder != entry)) {
                boost::shared_ptr<TOVA::Clip> const clip = clipOf(entry);
                if (!clip)
                    continue;
                QString const renewed = ZarnUuid::generateUuid();
                Logger::Instance().log(8, "The %s \"%s\" came in with the id %s, already taken: it is %s",
                                       entry->isSequenceClip() ? "sequence" : "3D clip",
                                       clip->name().toUtf8().constData(), id.toUtf8().constData(),
                                       renewed.toUtf8().constData());
                // The id is held by the clip and by the item around it; both have to change, or a
                // search by id and the clip would disagree.
                clip->setId(renewed);
                entry->setId(renewed);
            }
            // Read again from the item, so that a renewed id counts as taken for the items that
            // follow.
            arriving.insert(entry->getId());
        }
    };
    walk(clips);
}

// The usual way into a bin: the list is cleaned, taken ids are renewed, and the clips go in as one
// command. A list with nothing left makes no command and so no empty undo step.
void BinTreeModel::addClips(LazyClipList const& clips, QModelIndex const& parent)
{
    LazyClipList const kept = preprocessClips(clips);
    if (kept.isEmpty())
        return;
    renewTakenIds(kept);
    BinTreeModelCommands::AddClipsCommand* command =
        BinTreeModelCommands::makeAddClipsCommand(this, parent, kept, nullptr);
    // Fetched first, as execute() takes the command over and may have deleted it on return; the
    // shared flag outlives it.
    std::shared_ptr<bool> const ran = command->ranFlag();
    // Announced only once the clips are in the tree.
    if (execute(command) && *ran)
        clipsAdded(kept);
}

void BinTreeModel::removeClips(QModelIndexList const& indexes)
{
    if (!indexes.isEmpty())
        execute(BinTreeModelCommands::makeRemoveClipsCommand(this, indexes, nullptr));
}

// One child command for each source clip under a common parent, so that a single undo takes back
// all the stills. The children belong to the parent command.
void BinTreeModel::addStillClips(QMap<boost::shared_ptr<TOVA::Clip>, LazyClipList> const& stills)
{
    if (stills.isEmpty())
        return;
    auto* parent = new QUndoCommand;
    LazyClipList all;
    QList<std::shared_ptr<bool>> ran;
    for (auto it = stills.cbegin(); it != stills.cend(); ++it) {
        LazyClipList const kept = preprocessClips(it.value());
        if (kept.isEmpty())
            continue;
        ran << BinTreeModelCommands::makeAddStillClipsCommand(this, m_root, it.key(), kept, parent)->ranFlag();
        all += kept;
    }
    parent->setText(BinTreeModelCommands::countText("Add", all.size(), "Still Clip"));
    // The children run together when the parent does, so the first one's flag speaks for all of
    // them.
    if (execute(parent) && !ran.isEmpty() && *ran.first())
        clipsAdded(all);
}

void BinTreeModel::removeStillClips(QMap<QModelIndex, boost::shared_ptr<TOVA::Clip>> const& stills)
{
    if (stills.isEmpty())
        return;
    // The parent command makes one undo step of the whole removal, under a text with the number of
    // stills.
    auto* parent = new QUndoCommand(BinTreeModelCommands::countText("Remove", stills.size(), "Still Clip"));
    for (auto it = stills.cbegin(); it != stills.cend(); ++it)
        BinTreeModelCommands::makeRemoveStillClipsCommand(this, it.key(), m_root, it.value(), parent);
    execute(parent);
}

int BinTreeModel::nextCounter(bool bins)
{
    boost::shared_ptr<ZarnProject::ProjectSettings> const settings =
        m_root ? m_root->getProjectSettings() : nullptr;
    if (!settings)
        return 1;
    // A reference, so the step is kept in the project's settings and numbering goes on from there:
    // a counter at 4 gives 5. Without settings the answer is 1 each time.
    int& counter = bins ? settings->binCounter : settings->sequenceCounter;
    return ++counter;
}

int BinTreeModel::getNextBinNumber()
{
    return nextCounter(true);
}

int BinTreeModel::getNextSequenceNumber()
{
    return nextCounter(false);
}

namespace {

// Pads to two digits and lets longer numbers grow: 3 gives Bin 03, 12 gives Bin 12 and 120 gives
// Bin 120.
QString numbered(char const* pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QModelIndex BinTreeModel::addEmptyBin(QString const& name, QModelIndex const& parent)
{
    BinClipPtr const bin = getBinItem(parent);
    if (!bin)
        return QModelIndex();
    // A number is drawn only when no name is given, so named bins leave no gaps in the numbering.
    QString const chosen = name.isEmpty() ? numbered("Bin %1", getNextBinNumber()) : name;
    LazyClipPtr const lazy(new TOVA::LazyClip(ClipFactory::binClip(chosen), 0));
    BinTreeModelCommands::AddClipsCommand* command =
        BinTreeModelCommands::makeAddClipsCommand(this, parent, {lazy}, nullptr);
    command->setText(QStringLiteral("New Bin"));
    execute(command);
    // Counts on the command having appended the bin as the last row of the parent.
    return index(bin->getContentCount() - 1, 0, parent);
}

QModelIndex BinTreeModel::addEmptySequence(QString const& name, QModelIndex const& parent, bool undoable)
{
    BinClipPtr const bin = getBinItem(parent);
    if (!bin) {
        Logger::Instance().log(4, "AddEmptySequence: No parent");
        return QModelIndex();
    }
    QString const chosen = name.isEmpty() ? numbered("Sequence %1", getNextSequenceNumber()) : name;
    // A named sequence clip comes with the project's default tracks, so a clip dropped on it lands.
    LazyClipPtr const lazy(new TOVA::LazyClip(boost::make_shared<TOVA::SequenceClip>(chosen), 0));
    BinTreeModelCommands::AddClipsCommand* command =
        BinTreeModelCommands::makeAddClipsCommand(this, parent, {lazy}, nullptr);
    command->setText(QStringLiteral("New Sequence"));
    if (undoable) {
        execute(command);
    } else {
        // Run directly and deleted, the command leaves no undo step; the sequence stays in the
        // tree, which holds it by a shared pointer.
        command->redo();
        delete command;
    }
    return index(bin->getContentCount() - 1, 0, parent);
}

// The bin is filled before it enters the tree, so views see one inserted row and a single undo
// removes the bin with its contents.
QModelIndex BinTreeModel::addFilledBin(QString const& commandText, QString const& binName, LazyClipList const& clips,
                                       QModelIndex const& parent)
{
    LazyClipList const kept = preprocessClips(clips);
    if (kept.isEmpty())
        return QModelIndex();
    renewTakenIds(kept);
    boost::shared_ptr<TOVA::BinClip> const bin(new TOVA::BinClip(binName));
    LazyClipPtr const lazy(new TOVA::LazyClip(bin, 0));
    for (LazyClipPtr const& clip : kept) {
        bin->appendClip(clip);
        clip->setParent(lazy);
    }
    BinTreeModelCommands::AddClipsCommand* command =
        BinTreeModelCommands::makeAddClipsCommand(this, parent, {lazy}, nullptr);
    command->setText(commandText);
    std::shared_ptr<bool> const ran = command->ranFlag();
    // What is announced is the clips inside, not the bin around them, and only once the command
    // has really run.
    if (execute(command) && *ran)
        clipsAdded(kept);
    QModelIndex const made = index(rowCount(parent) - 1, 0, parent);
    Logger::Instance().log(8, "New bin has index %s",
                 QStringLiteral("%1-%2-%3")
                     .arg(made.row())
                     .arg(quintptr(made.internalPointer()))
                     .arg(quintptr(made.model()))
                     .toLocal8Bit()
                     .constData());
    return made;
}

// The changed state shows as the star after the root's name, so the first item is repainted.
void BinTreeModel::setClean(bool clean)
{
    m_clean = clean;
    QModelIndex const top = index(0, 0);
    emit dataChanged(top, top);
}

// Logs only a real change, and stores an undefined value all the same. Items already in the tree
// take the version on their next data() request.
void BinTreeModel::setColorVersion(int value)
{
    if (value != m_colorVersion) {
        switch (value) {
        case 0:
            Logger::Instance().log(10, "BinTreeModel::setColorVersion() - INVALID:: Clips moved to the bin will now use their "
                             "original color version settings.");
            break;
        case 2:
            Logger::Instance().log(10, "BinTreeModel::setColorVersion() - Clips moved to the bin will now use legacy color "
                             "version settings.");
            break;
        case 3:
            Logger::Instance().log(10, "BinTreeModel::setColorVersion() - Clips moved to the bin will now use QLM2 color "
                             "version settings.");
            break;
        default:
            Logger::Instance().log(10, "BinTreeModel::setColorVersion() - Undefined color version %d.", value);
            break;
        }
    }
    m_colorVersion = value;
}

// Restores the open state saved in the bins, asking for the outer bin before those inside it. It
// goes down into closed bins too, so that they show their inner state once opened.
void BinTreeModel::requestExpandNodes(QModelIndex const& at)
{
    BinClipPtr const bin = getBinItem(at);
    if (!bin)
        return;
    if (bin->getViewSettings().expanded)
        emit expandRequested(at);
    for (int row = 0; row < rowCount(at); ++row)
        requestExpandNodes(index(row, 0, at));
}

// Saved in the bin itself, where requestExpandNodes() reads it when the tree is shown again.
void BinTreeModel::onExpanded(QModelIndex const& at)
{
    if (BinClipPtr const bin = getBinItem(at))
        bin->viewSettings().expanded = true;
}

void BinTreeModel::onCollapsed(QModelIndex const& at)
{
    if (BinClipPtr const bin = getBinItem(at))
        bin->viewSettings().expanded = false;
}

// `bin` has to be the bin at `parent`, as the row numbers come from the one and the contents go
// into the other. Three clips added to five rows are announced as rows 5 to 7.
void BinTreeModel::internalAppendRows(QModelIndex const& parent, BinClipPtr const& bin, LazyClipList const& clips)
{
    if (!bin || clips.isEmpty())
        return;
    int const first = rowCount(parent);
    beginInsertRows(parent, first, first + clips.size() - 1);
    bin->appendClips(clips);
    // Parents are set before endInsertRows(), because views ask for the new rows at that point and
    // getItemPtr() finds an item through its parent.
    LazyClipPtr const node = getItemPtr(parent);
    for (LazyClipPtr const& clip : clips)
        if (clip)
            clip->setParent(node);
    endInsertRows();
}

void BinTreeModel::internalInsertRow(QModelIndex const& parent, int row, BinClipPtr const& bin,
                                     LazyClipPtr const& clip)
{
    if (!bin || !clip)
        return;
    beginInsertRows(parent, row, row);
    bin->insertClip(row, clip);
    clip->setParent(getItemPtr(parent));
    endInsertRows();
}

// The row alone decides what goes; `clip` is only tested for null. The caller has to pass the row
// the item has now.
void BinTreeModel::internalRemoveRow(QModelIndex const& parent, int row, BinClipPtr const& bin,
                                     LazyClipPtr const& clip)
{
    if (!bin || !clip)
        return;
    beginRemoveRows(parent, row, row);
    bin->removeClipAt(row);
    endRemoveRows();
}

// Sends no signals, so it has to run between internalBeginMoveRows() and internalEndMoveRows().
// The target row counts after the removal: taking row 1 to just behind row 3 of the same bin means
// 3 here, but 4 for beginMoveRows().
bool BinTreeModel::internalMoveRows(BinClipPtr const& sourceBin, int sourceRow, BinClipPtr const& targetBin,
                                    LazyClipPtr const& targetNode, int targetRow, LazyClipPtr const& clip)
{
    if (!sourceBin || !targetBin || !clip)
        return false;
    sourceBin->removeClipAt(sourceRow);
    targetBin->insertClip(targetRow, clip);
    clip->setParent(targetNode);
    return true;
}

// Here the value is really written, and announced only if the column took it. The column is looked
// up in the catalogue in use at that moment.
void BinTreeModel::internalSetData(QModelIndex const& at, LazyClipPtr const& clip, QVariant const& value, int role)
{
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(at.column());
    if (!clip || !column)
        return;
    if (column->setData(*clip, value, role))
        emit dataChanged(at, at);
}

QString BinTreeModel::internalDataName(QModelIndex const& at) const
{
    boost::shared_ptr<BrowserTableColumn> const column = m_columns->get(at.column());
    return column ? column->name() : QStringLiteral("Data");
}

// createIndex() is protected in Qt, so commands come here to get an index that belongs to this
// model.
QModelIndex BinTreeModel::internalCreateIndex(QModelIndex const& at) const
{
    return createIndex(at.row(), at.column(), at.internalPointer());
}

void BinTreeModel::internalDataChanged(QModelIndex const& first, QModelIndex const& last)
{
    emit dataChanged(first, last);
}

// Its target row counts before the move, as Qt wants it. The flag remembers which pair of signals
// was opened, so that internalEndMoveRows() closes the same one.
void BinTreeModel::internalBeginMoveRows(QModelIndex const& sourceParent, int first, int last,
                                         QModelIndex const& targetParent, int targetRow)
{
    // A move Qt refuses (onto its own place, into itself) would leave endMoveRows unbalanced: reset instead.
    m_moveIsReset = !beginMoveRows(sourceParent, first, last, targetParent, targetRow);
    if (m_moveIsReset)
        beginResetModel();
}

void BinTreeModel::internalEndMoveRows()
{
    if (m_moveIsReset)
        endResetModel();
    else
        endMoveRows();
    m_moveIsReset = false;
}
