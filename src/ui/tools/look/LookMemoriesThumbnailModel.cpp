/*
 * Keeps a picture for each look memory and serves the memories to views as a one-column table. A
 * look stored in the bank fires lookStored, which lands in generateThumbnail; the slot's handler
 * then renders a copy of the current clip through the queue, and setThumbnail signals back so that
 * the tile is redrawn. Clearing comes in through lookCleared and drops the handler. Drops and the
 * store, load and clear calls go to the bank, not to the tiles. Bank, queue and clip must all be
 * set before a store can yield a picture.
 */
#include "ui/tools/look/LookMemoriesThumbnailModel.h"

#include "clip/Clip.h"
#include "clip/kinds/LazyClip.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/LookMimeData.h"
#include "ui/browser/model/BrowserThumbnailRenderJob.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/widgets/ThumbnailRenderQueue.h"

#include <QIcon>
#include <QPainter>

#include <boost/make_shared.hpp>

namespace {

// The view sets the same 100 by 50 as its icon size, so the two must change together.
constexpr int TileWidth = 100;
constexpr int TileHeight = 50;

} // namespace

// --- Handler -----------------------------------------------------------------------------------------

LookMemoriesThumbnailHandler::LookMemoriesThumbnailHandler(int slot, ThumbnailRenderQueue* queue,
                                                           QObject* parent)
    : QObject(parent), m_slot(slot), m_queue(queue), m_thumbnail(TileWidth, TileHeight)
{
    m_thumbnail.fill(Qt::black);
}

LookMemoriesThumbnailHandler::~LookMemoriesThumbnailHandler()
{
    // A job still waiting would deliver to a handler that is gone, so it leaves the queue here.
    cancelExistingRenderJob();
}

void LookMemoriesThumbnailHandler::startRenderJob(Clipptr_t const& clip, ClipLookPresetPtr const& preset,
                                                  nframe_t frame)
{
    Logger::Instance().log(11, "Starting render job for look memory %d", m_slot);
    m_thumbnail = QPixmap(TileWidth, TileHeight);
    if (!clip)
        return;
    // The poster frame and the look are set on a copy, not on the clip the viewer is showing.
    Clipptr_t const copy = clip->copy(true, false);
    if (!copy)
        return;
    copy->setPosterFrame(long(frame));
    if (preset) {
        if (ClipLookSettingsPtr const look = copy->getLookSettings())
            preset->applyTo(look, clip->getVmkPath(QString()));
    }
    // A second store can arrive while the first render is pending. The old job has to go before
    // m_job is overwritten, because removeJob needs its pointer.
    cancelExistingRenderJob();
    auto const lazy = boost::make_shared<TOVA::LazyClip>(copy, copy->getColorVersion(), __FILE__, __LINE__);
    m_job = BrowserThumbnailRenderJob::create(lazy);
    connect(m_job.get(), SIGNAL(thumbnailCreated(const QImage&)), this, SLOT(setThumbnail(const QImage&)));
    if (m_queue)
        m_queue->addJob(m_job);
}

void LookMemoriesThumbnailHandler::cancelExistingRenderJob()
{
    if (!m_job)
        return;
    if (m_queue)
        m_queue->removeJob(m_job);
    m_job.reset();
}

void LookMemoriesThumbnailHandler::setThumbnail(const QImage& image)
{
    // A null image changes nothing: the tile keeps its pixmap and nobody is signalled.
    if (image.isNull())
        return;
    m_job.reset();
    Logger::Instance().log(11, "Setting thumbnail image for look memory %d", m_slot);
    QImage const scaled = image.scaledToWidth(TileWidth, Qt::FastTransformation);
    QPixmap tile(TileWidth, TileHeight);
    tile.fill(Qt::black);
    {
        // The inner scope ends the painter before the pixmap it draws on is copied into
        // m_thumbnail.
        QPainter painter(&tile);
        // Centres the picture on the tile. A 100 by 40 image lands at (0, 5), with 5 black rows
        // above and below; a 100 by 56 image lands at (0, -3) and loses 3 rows at each edge.
        painter.drawImage(QPoint(49 - (scaled.width() - 1) / 2, 24 - (scaled.height() - 1) / 2), scaled);
    }
    m_thumbnail = tile;
    thumbnailUpdated(m_slot);
}

// --- Model -------------------------------------------------------------------------------------------

LookMemoriesThumbnailModel::LookMemoriesThumbnailModel(QObject* parent)
    : QAbstractTableModel(parent), m_connections(boost::make_shared<BoostConnectionList>()),
      m_emptyTile(TileWidth, TileHeight), m_loadingTile(TileWidth, TileHeight)
{
    m_emptyTile.fill(Qt::black);
    m_loadingTile.fill(Qt::black);
    QPainter painter(&m_loadingTile);
    painter.setPen(QColor(102, 102, 102));
    painter.drawText(m_loadingTile.rect(), Qt::AlignCenter, QStringLiteral("Loading..."));
}

LookMemoriesThumbnailModel::~LookMemoriesThumbnailModel()
{
    // The connected lambdas hold a bare this, so they must be cut before the model goes; the bank
    // may live on.
    m_connections->removeAll();
}

void LookMemoriesThumbnailModel::setMemoryBank(LookMemoryBank* bank)
{
    // Rows are announced only when the table goes from none to some, for a bank of six as rows 0
    // to 5. This must run before m_bank changes, because rowCount reads it.
    bool const announce = rowCount() == 0 && bank && bank->size() > 0;
    if (announce)
        beginInsertRows(QModelIndex(), 0, bank->size() - 1);
    m_bank = bank;
    m_connections->removeAll();
    // Views may ask for data as soon as endInsertRows runs, while this list is still empty;
    // tilePixmap checks the bounds and answers with the empty tile.
    m_handlers.clear();
    if (announce)
        endInsertRows();
    if (!bank)
        return;
    m_connections->add(bank->lookStored.connect([this](int slot) { generateThumbnail(slot); }));
    m_connections->add(bank->lookCleared.connect([this](int slot) { clearThumbnail(slot); }));
    m_handlers.resize(std::size_t(bank->size()));
}

void LookMemoriesThumbnailModel::setClip(const Clipptr_t& clip, nframe_t frame)
{
    // Only noted for the next store: tiles already rendered keep their picture. The clip is held
    // weakly, so the model does not keep it alive.
    m_clip = clip;
    m_frame = frame;
}

void LookMemoriesThumbnailModel::storeAt(QModelIndex const& index)
{
    // An invalid index becomes -1, which the bank refuses as out of range.
    if (m_bank)
        m_bank->storeLook(index.isValid() ? index.row() : -1);
}

void LookMemoriesThumbnailModel::loadFrom(QModelIndex const& index)
{
    if (m_bank)
        m_bank->loadLook(index.isValid() ? index.row() : -1);
}

void LookMemoriesThumbnailModel::clearAt(QModelIndex const& index)
{
    if (m_bank && index.isValid())
        m_bank->clearLook(index.row());
}

void LookMemoriesThumbnailModel::generateThumbnail(int slot)
{
    // Locking gives a strong pointer for the whole call, or null if the clip is gone, in which
    // case the tile stays as it was.
    Clipptr_t const clip = m_clip.lock();
    if (!m_bank || !m_queue || !clip || slot < 0 || std::size_t(slot) >= m_handlers.size())
        return;
    boost::shared_ptr<LookMemoriesThumbnailHandler>& handler = m_handlers[std::size_t(slot)];
    if (!handler) {
        // Handlers are made on a slot's first store and reused by later ones. Each keeps the queue
        // it was built with, so the queue belongs in place before the first store.
        handler = boost::make_shared<LookMemoriesThumbnailHandler>(slot, m_queue);
        m_connections->add(
            handler->thumbnailUpdated.connect([this](int updated) { updateThumbnail(updated); }));
    }
    // The bank fills the slot before it fires lookStored, so lookAt already returns the new look.
    handler->startRenderJob(clip, m_bank->lookAt(slot), m_frame);
    updateThumbnail(slot);
}

void LookMemoriesThumbnailModel::clearThumbnail(int slot)
{
    if (slot < 0 || std::size_t(slot) >= m_handlers.size())
        return;
    // Dropping the handler also cancels its pending render, and tilePixmap falls back to the empty
    // tile.
    m_handlers[std::size_t(slot)].reset();
    updateThumbnail(slot);
}

void LookMemoriesThumbnailModel::updateThumbnail(int slot)
{
    Logger::Instance().log(11, "Updating look memory thumbnail at row %d", slot);
    QModelIndex const tile = index(slot, 0);
    emit dataChanged(tile, tile);
}

int LookMemoriesThumbnailModel::rowCount(QModelIndex const& parent) const
{
    // A tile has no children, so a valid parent has no rows.
    return parent.isValid() || !m_bank ? 0 : m_bank->size();
}

int LookMemoriesThumbnailModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QPixmap LookMemoriesThumbnailModel::tilePixmap(int slot) const
{
    if (slot < 0 || std::size_t(slot) >= m_handlers.size() || !m_handlers[std::size_t(slot)])
        return m_emptyTile;
    QPixmap const thumbnail = m_handlers[std::size_t(slot)]->getThumbnail();
    return thumbnail.isNull() ? m_loadingTile : thumbnail;
}

QVariant LookMemoriesThumbnailModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::ToolTipRole:
        // Alt and Ctrl are the keys the tiles answer to here.
        return QStringLiteral("Drag to the Viewer, Bin, Timeline, or Stills windows to paste a look.\n"
                              "Drag to the Look Preset window to save the look to disk.\n"
                              "Alt-click to copy a look from the Viewer.\n"
                              "Ctrl-click to load a look into the Viewer.\n");
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(QIcon(tilePixmap(index.row()))) : QVariant();
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(QString::number(index.row() + 1)) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags LookMemoriesThumbnailModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags const base = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
    // Only a filled memory can be dragged, while an empty one still takes drops.
    if (m_bank && m_bank->lookAt(index.row()))
        return base | Qt::ItemIsDragEnabled;
    return base;
}

QStringList LookMemoriesThumbnailModel::mimeTypes() const
{
    return {QString::fromLatin1(LookMimeData::kMimeType)};
}

Qt::DropActions LookMemoriesThumbnailModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

QMimeData* LookMemoriesThumbnailModel::mimeData(QModelIndexList const& indexes) const
{
    // Only the first index is dragged. A null return means there is nothing to drag; otherwise the
    // caller owns the new object, as Qt expects.
    if (indexes.isEmpty() || !indexes.first().isValid() || !m_bank)
        return nullptr;
    ClipLookPresetPtr const preset = m_bank->lookAt(indexes.first().row());
    if (!preset)
        return nullptr;
    auto* const mime = new LookMimeData;
    mime->setLook(preset);
    return mime;
}

bool LookMemoriesThumbnailModel::dropMimeData(QMimeData const* data, Qt::DropAction action, int, int,
                                              QModelIndex const& parent)
{
    if (action != Qt::CopyAction || !m_bank)
        return false;
    // Qt passes the tile dropped on as the parent, so row and column are not needed. A drop beside
    // the tiles has an invalid parent and is refused.
    int const target = parent.isValid() ? parent.row() : -1;
    if (target < 0) {
        Logger::Instance().log(4, "Attempt to drop on an invalid look memory item.");
        return false;
    }
    // The cast goes by the object's class, not its MIME type, so data that merely carries the
    // right type name is refused as well.
    auto const* const look = qobject_cast<LookMimeData const*>(data);
    if (!look) {
        Logger::Instance().log(4, "Attempt to drop a non-look on look memory item %d.", target);
        return false;
    }
    if (!look->getLook()) {
        Logger::Instance().log(4, "Attempt to drop a null look on look memory item %d.", target);
        return false;
    }
    m_bank->storeLook(target, look->getLook());
    return true;
}
