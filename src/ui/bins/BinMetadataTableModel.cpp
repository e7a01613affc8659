/*
 * Turns a clip's row in the source model on its side, so that each field becomes a row with a name
 * cell and a value cell. fieldCell() is the hinge: it finds the source cell for a row and a clip,
 * and reading names, writing values and asking for flags go through it. The multi-clip model keeps
 * a list of clips besides the base's single index; while that list is empty it falls back on the
 * base for values, edits and flags. Clips are held as persistent indexes, which turn invalid when
 * their rows are removed.
 */
#include "ui/bins/BinMetadataTableModel.h"

#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/bins/model/BinTreeModel.h"
#include "ui/bins/model/BrowserTableColumn.h"

BinMetadataTableModel::BinMetadataTableModel(bool restricted, QObject* parent)
    : QAbstractItemModel(parent), m_rows(new BinTableColumns(restricted))
{
    // Every column of this private table starts enabled, so a filter on isEnabled() hides nothing
    // until a column is switched off.
    for (boost::shared_ptr<BrowserTableColumn> const& column : m_rows->getAll())
        if (column)
            column->setEnabled(true);
}

void BinMetadataTableModel::setClipIndex(QPersistentModelIndex const& index)
{
    // A full reset, because another clip changes every value and may change the row count, which
    // rowCount() takes partly from the source's columns for this clip.
    beginResetModel();
    m_clipIndex = index;
    endResetModel();
}

void BinMetadataTableModel::setSourceModel(QAbstractItemModel* model)
{
    beginResetModel();
    // Cut first, or changes in the previous source would still be reported as changes of this
    // table.
    disconnect(m_sourceConnection);
    m_source = model;
    if (model)
        m_sourceConnection = connect(model, &QAbstractItemModel::dataChanged, this,
                                     [this](QModelIndex const& first, QModelIndex const& last) {
                                         onDataChanged(first, last);
                                     });
    endResetModel();
}

QModelIndex BinMetadataTableModel::fieldCell(int row, QPersistentModelIndex const& clip) const
{
    boost::shared_ptr<BrowserTableColumn> const column = m_rows->get(row);
    if (!m_source || !column || !clip.isValid())
        return QModelIndex();
    // The restricted rows of a still follow their own order: the field is found by name.
    int sourceColumn = row;
    // The same position is tried first and kept if the header there has the field's name. If row 3
    // is "Rating" but source column 3 is headed otherwise, the column is looked up by name; a
    // source that is no BinTreeModel cannot be asked and gives -1, so no cell.
    if (m_source->headerData(row, Qt::Horizontal).toString() != column->name()) {
        auto const* bins = qobject_cast<BinTreeModel const*>(m_source.data());
        sourceColumn = bins ? bins->columnIndexByName(column->name()) : -1;
    }
    if (sourceColumn < 0)
        return QModelIndex();
    // Row and parent stay the clip's own; just the column is swapped for the field's.
    return m_source->index(clip.row(), sourceColumn, clip.parent());
}

QModelIndex BinMetadataTableModel::mapToSource(QModelIndex const& index) const
{
    return index.isValid() ? fieldCell(index.row(), m_clipIndex) : QModelIndex();
}

QModelIndex BinMetadataTableModel::mapFromSource(QModelIndex const& sourceIndex) const
{
    return sourceIndex.isValid() ? index(sourceIndex.column(), 1) : QModelIndex();
}

QModelIndex BinMetadataTableModel::index(int row, int column, QModelIndex const& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 2)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex BinMetadataTableModel::parent(QModelIndex const&) const
{
    return QModelIndex();
}

int BinMetadataTableModel::rowCount(QModelIndex const& parent) const
{
    if (parent.isValid() || !m_source)
        return 0;
    // A row needs a column in both tables: 12 own columns over a source with 10 make 10 rows.
    return std::min(m_rows->size(), m_source->columnCount(m_clipIndex));
}

int BinMetadataTableModel::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BinMetadataTableModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || !m_source)
        return QVariant();
    boost::shared_ptr<BrowserTableColumn> const column = m_rows->get(index.row());
    if (index.column() == 0)
        return column ? m_source->headerData(fieldCell(index.row(), m_clipIndex).column(), Qt::Horizontal, role)
                      : QVariant();
    // The value is worked out by the column from the clip object, not read from the source cell,
    // while the name above is the source's header text.
    auto const* bins = qobject_cast<BinTreeModel const*>(m_source.data());
    BinTreeModel::LazyClipPtr const clip = bins && m_clipIndex.isValid() ? bins->getClip(m_clipIndex) : nullptr;
    if (!column || !clip)
        return QVariant();
    return column->data(*clip, role);
}

bool BinMetadataTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    QModelIndex const cell = mapToSource(index);
    // An invalid cell ends the test early, so a missing source is not dereferenced. Nothing is
    // emitted here: the new value shows once the source reports its own dataChanged.
    return cell.isValid() && m_source->setData(cell, value, role);
}

QVariant BinMetadataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    return section == 0 ? tr("Name") : tr("Value");
}

Qt::ItemFlags BinMetadataTableModel::flags(QModelIndex const& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Names are enabled but neither selectable nor editable.
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    QModelIndex const cell = mapToSource(index);
    // The source decides whether a value can be edited.
    return cell.isValid() ? m_source->flags(cell) : Qt::NoItemFlags;
}

void BinMetadataTableModel::onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight)
{
    QModelIndex const first = index(topLeft.column(), 1);
    QModelIndex const last = index(bottomRight.column(), 1);
    if (first.isValid() && last.isValid())
        emit dataChanged(first, last);
}

void BinMetadataMultiClipTableModel::setClipIndex(QPersistentModelIndex const& index)
{
    // Emptied before the base resets, so that views reading again on the reset already get the
    // single clip's values.
    m_clipIndexes.clear();
    BinMetadataTableModel::setClipIndex(index);
}

void BinMetadataMultiClipTableModel::setClipIndexes(QList<QPersistentModelIndex> const& indexes)
{
    // One clip takes the single-clip path, which leaves the list empty. Several clips set the list
    // first and then call the base's setClipIndex() by its qualified name, since the override
    // would clear the list again.
    if (indexes.size() == 1) {
        setClipIndex(indexes.first());
        return;
    }
    beginResetModel();
    m_clipIndexes = indexes;
    endResetModel();
    // Rows and flags read the first clip.
    if (!indexes.isEmpty())
        BinMetadataTableModel::setClipIndex(indexes.first());
}

QVariant BinMetadataMultiClipTableModel::data(QModelIndex const& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole))
        return QVariant();
    boost::shared_ptr<BrowserTableColumn> const column = getRows()->get(index.row());
    if (!column)
        return QVariant();
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant() : QVariant(column->name());
    if (m_clipIndexes.isEmpty())
        return BinMetadataTableModel::data(index, role);
    // Compares every clip with the first valid one: ratings 3, 3 and 4 give the marker text at the
    // third, 3 and 3 give 3. If all clips are gone, the result is an empty value.
    QVariant reference;
    bool first = true;
    for (QPersistentModelIndex const& clip : m_clipIndexes) {
        // A clip that left the project while the window is open has no value to compare.
        if (!clip.isValid())
            continue;
        QModelIndex const cell = fieldCell(index.row(), clip);
        QVariant const value = cell.isValid() ? sourceModel()->data(cell, role) : QVariant();
        if (first)
            reference = value;
        else if (value != reference)
            return multipleValuesText();
        // Cleared after a valid clip only, so one that was skipped does not count as the
        // reference.
        first = false;
    }
    return reference;
}

bool BinMetadataMultiClipTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    // The marker text is refused because an editor opened on differing values and closed unchanged
    // would otherwise write it into every clip.
    if (!index.isValid() || index.column() == 0 || value.toString() == multipleValuesText() ||
        !getRows()->get(index.row()))
        return false;
    if (m_clipIndexes.isEmpty())
        return BinMetadataTableModel::setData(index, value, role);
    // Stays false when no clip of the list is valid any more, so the caller learns that nothing
    // was written.
    bool written = false;
    for (QPersistentModelIndex const& clip : m_clipIndexes) {
        // The clips still in the project all take the value, whatever left it.
        if (!clip.isValid())
            continue;
        QModelIndex const cell = fieldCell(index.row(), clip);
        if (!cell.isValid() || !sourceModel()->setData(cell, value, role))
            return false;
        written = true;
    }
    return written;
}

Qt::ItemFlags BinMetadataMultiClipTableModel::flags(QModelIndex const& index) const
{
    if (m_clipIndexes.isEmpty() || !index.isValid() || index.column() == 0)
        return BinMetadataTableModel::flags(index);
    // The first clip still in the project, once the first of the list has left it.
    for (QPersistentModelIndex const& clip : m_clipIndexes) {
        if (!clip.isValid())
            continue;
        // One clip answers for all: the others are not asked whether they can be edited.
        QModelIndex const cell = fieldCell(index.row(), clip);
        return cell.isValid() ? sourceModel()->flags(cell) : Qt::NoItemFlags;
    }
    return Qt::NoItemFlags;
}
