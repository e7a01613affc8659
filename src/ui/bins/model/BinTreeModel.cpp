#include "ui/bins/model/BinTreeModel.h"

#include "clip/ClipFactory.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "clip/kinds/SequenceClip.h"
#include "clip/kinds/TranscodeBinClip.h"

namespace {

QString const transcodeBinName = QStringLiteral("Transcodes");

} // namespace

BinTreeModel::BinTreeModel(ThumbnailRenderQueue* queue, bool restrictedColumns, QObject* parent)
    : QAbstractItemModel(parent), m_queue(queue), m_restrictedColumns(restrictedColumns)
{
}

BinTreeModel::~BinTreeModel() = default;

TOVA::LazyClip* BinTreeModel::node(QModelIndex const& index) const
{
    return index.isValid() ? static_cast<TOVA::LazyClip*>(index.internalPointer()) : nullptr;
}

boost::shared_ptr<TOVA::BinClip> BinTreeModel::binOf(TOVA::LazyClip* item) const
{
    // Kind tests read the path only, so leaf clips are never loaded here.
    if (!item || !(item->isBinClip() || item->isTranscodeBinClip()))
        return boost::shared_ptr<TOVA::BinClip>();
    if (item->isTranscodeBinClip())
        return item->toTranscodeBinClip();
    return item->toBinClip();
}

QModelIndex BinTreeModel::index(int row, int column, QModelIndex const& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 && m_root ? createIndex(0, 0, m_root.get()) : QModelIndex();
    auto const bin = binOf(node(parent));
    if (!bin || row >= bin->getContentCount())
        return QModelIndex();
    return createIndex(row, 0, bin->getContentAt(row).get());
}

QModelIndex BinTreeModel::parent(QModelIndex const& child) const
{
    TOVA::LazyClip* item = node(child);
    if (!item || item == m_root.get())
        return QModelIndex();
    return indexOfNode(item->getParent());
}

QModelIndex BinTreeModel::indexOfNode(LazyClipPtr const& item) const
{
    if (!item)
        return QModelIndex();
    if (item == m_root)
        return createIndex(0, 0, m_root.get());
    LazyClipPtr const up = item->getParent();
    auto const bin = binOf(up.get());
    if (!bin)
        return QModelIndex();
    int const row = bin->indexOfClip(item);
    return row < 0 ? QModelIndex() : createIndex(row, 0, item.get());
}

int BinTreeModel::rowCount(QModelIndex const& parent) const
{
    if (!parent.isValid())
        return m_root ? 1 : 0;
    auto const bin = binOf(node(parent));
    return bin ? bin->getContentCount() : 0;
}

int BinTreeModel::columnCount(QModelIndex const&) const
{
    return 1;
}

QVariant BinTreeModel::data(QModelIndex const& index, int role) const
{
    TOVA::LazyClip* item = node(index);
    if (!item || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    QString name = item->getName();
    // The root row shows unsaved changes.
    if (item == m_root.get() && !m_clean && role == Qt::DisplayRole)
        name += QLatin1Char('*');
    return name;
}

Qt::ItemFlags BinTreeModel::flags(QModelIndex const& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

boost::shared_ptr<TOVA::BinClip> BinTreeModel::getRoot() const
{
    return binOf(m_root.get());
}

void BinTreeModel::setLazyRoot(LazyClipPtr const& root)
{
    beginResetModel();
    m_root = root;
    endResetModel();
    addTranscodeBin();
}

void BinTreeModel::setRoot(boost::shared_ptr<TOVA::BinClip> const& root)
{
    setLazyRoot(root ? LazyClipPtr(new TOVA::LazyClip(root, m_colorVersion)) : LazyClipPtr());
}

QModelIndex BinTreeModel::addTranscodeBin()
{
    auto const root = getRoot();
    if (!root)
        return QModelIndex();
    QModelIndex const rootRow = rootIndex();
    for (int row = 0; row < root->getContentCount(); ++row) {
        if (root->getContentAt(row)->isTranscodeBinClip())
            return index(row, 0, rootRow);
    }
    LazyClipPtr const bin(
        new TOVA::LazyClip(ClipFactory::transcodeBinClip(transcodeBinName), m_colorVersion));
    insertItem(rootRow, root->getContentCount(), bin);
    return index(root->getContentCount() - 1, 0, rootRow);
}

QModelIndex BinTreeModel::rootIndex() const
{
    return index(0, 0);
}

QModelIndex BinTreeModel::getIndexById(QString const& id, QModelIndex const& parent) const
{
    QModelIndex const start = parent.isValid() ? parent : rootIndex();
    if (!start.isValid())
        return QModelIndex();
    if (!parent.isValid() && node(start)->getId() == id)
        return start;
    for (int row = 0; row < rowCount(start); ++row) {
        QModelIndex const child = index(row, 0, start);
        if (node(child)->getId() == id)
            return child;
        QModelIndex const below = getIndexById(id, child);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

BinTreeModel::LazyClipPtr BinTreeModel::getItem(QModelIndex const& index) const
{
    TOVA::LazyClip* item = node(index);
    if (!item)
        return LazyClipPtr();
    if (item == m_root.get())
        return m_root;
    auto const bin = binOf(item->getParent().get());
    if (!bin)
        return LazyClipPtr();
    return bin->getContentAt(index.row());
}

boost::shared_ptr<TOVA::SequenceClip> BinTreeModel::getSequenceItem(QModelIndex const& index) const
{
    LazyClipPtr const item = getItem(index);
    if (!item || !item->isSequenceClip())
        return boost::shared_ptr<TOVA::SequenceClip>();
    return item->toSequenceClip();
}

bool BinTreeModel::insertItem(QModelIndex const& binIndex, int row, LazyClipPtr const& item)
{
    LazyClipPtr const binNode = getItem(binIndex);
    auto const bin = binOf(binNode.get());
    if (!bin || !item || row < 0 || row > bin->getContentCount())
        return false;
    beginInsertRows(binIndex, row, row);
    bin->insertClip(row, item);
    item->setParent(binNode);
    endInsertRows();
    return true;
}

bool BinTreeModel::removeItem(QModelIndex const& itemIndex)
{
    QModelIndex const binIndex = itemIndex.parent();
    auto const bin = binOf(node(binIndex));
    if (!bin || itemIndex.row() >= bin->getContentCount())
        return false;
    beginRemoveRows(binIndex, itemIndex.row(), itemIndex.row());
    bin->removeClipAt(itemIndex.row());
    endRemoveRows();
    return true;
}

void BinTreeModel::setClean(bool clean)
{
    m_clean = clean;
    QModelIndex const root = rootIndex();
    if (root.isValid())
        emit dataChanged(root, root);
}
