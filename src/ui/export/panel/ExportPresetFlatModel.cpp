/*
 * Flattens a preset tree into a one-column list by walking it depth first and numbering the items
 * that cannot have children. Two maps hold the result, list row to tree index and back, and
 * remap() rebuilds both whenever the tree reports changed data or a changed layout. Lookups, texts
 * and flags then go through those maps to the tree model, which is not owned here.
 */
#include "ui/export/panel/ExportPresetFlatModel.h"

#include "ui/presets/PresetTreeModel.h"

ExportPresetFlatModel::ExportPresetFlatModel(QObject* parent) : QAbstractItemModel(parent) {}

void ExportPresetFlatModel::setModel(PresetTreeModel* model)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    beginResetModel();
    m_rows.clear();
    m_flatRows.clear();
    m_source = model;
    remap();
    endResetModel();
}

void ExportPresetFlatModel::remap()
{
    m_rows.clear();
    m_flatRows.clear();
    if (m_source) {
        int counter = 0;
        walk(QModelIndex(), counter);
        // Dropped before it is made again, because remap() runs on every change and a second
        // connection would run the slot twice per signal.
        disconnect(m_source, &QAbstractItemModel::dataChanged, this, &ExportPresetFlatModel::slotDataChanged);
        disconnect(m_source, &QAbstractItemModel::layoutChanged, this, &ExportPresetFlatModel::slotLayoutChanged);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &ExportPresetFlatModel::slotDataChanged);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &ExportPresetFlatModel::slotLayoutChanged);
    }
    emit layoutChanged();
}

// The counter is shared by all recursion levels, so the numbers run on across folders: a folder
// holding A and B, followed by a preset C, gives A 0, B 1 and C 2.
void ExportPresetFlatModel::walk(QModelIndex const& parent, int& counter)
{
    for (int row = 0; row < m_source->rowCount(parent); ++row) {
        QModelIndex const item = m_source->index(row, 0, parent);
        if (!m_source->canHaveChildren(item)) {
            m_rows.insert(counter, QPersistentModelIndex(item));
            m_flatRows.insert(QPersistentModelIndex(item), counter);
            ++counter;
        }
        walk(item, counter);
    }
}

void ExportPresetFlatModel::slotDataChanged(QModelIndex const&, QModelIndex const&)
{
    remap();
}

void ExportPresetFlatModel::slotLayoutChanged()
{
    remap();
}

QModelIndex ExportPresetFlatModel::modelIndex(int row) const
{
    return m_rows.value(row);
}

int ExportPresetFlatModel::proxyIndex(QModelIndex const& treeIndex) const
{
    if (!treeIndex.isValid())
        return -1;
    // Only column 0 is in the map, so an index from another column is first moved to its row's
    // first cell.
    return m_flatRows.value(QPersistentModelIndex(treeIndex.sibling(treeIndex.row(), 0)), 0);
}

QModelIndex ExportPresetFlatModel::index(int row, int column, QModelIndex const& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex ExportPresetFlatModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int ExportPresetFlatModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ExportPresetFlatModel::columnCount(QModelIndex const&) const
{
    return 1;
}

bool ExportPresetFlatModel::hasChildren(QModelIndex const&) const
{
    return false;
}

QVariant ExportPresetFlatModel::data(QModelIndex const& index, int role) const
{
    if (!m_source || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    QModelIndex const item = modelIndex(index.row());
    if (!index.isValid() || !item.isValid())
        return QVariant();
    return m_source->data(item, Qt::DisplayRole);
}

Qt::ItemFlags ExportPresetFlatModel::flags(QModelIndex const& index) const
{
    if (!m_source)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = m_source->flags(modelIndex(index.row()));
    // Selectable, editable and enabled are set whatever the tree says; the drop and check flags
    // go, and others such as drag pass through.
    flags &= ~(Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable | Qt::ItemIsEditable |
               Qt::ItemIsEnabled);
    return flags | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}
