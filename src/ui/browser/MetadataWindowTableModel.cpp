#include "ui/browser/MetadataWindowTableModel.h"

#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/browser/MetadataTableModel.h"

namespace {

bool isAnsweredRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::CheckStateRole;
}

} // namespace

MetadataWindowTableModel::MetadataWindowTableModel(bool restricted, QObject* parent)
    : QAbstractTableModel(parent), m_rows(new BinTableColumns(restricted))
{
}

MetadataWindowTableModel::~MetadataWindowTableModel() = default;

boost::shared_ptr<BrowserTableColumn> MetadataWindowTableModel::getRow(QModelIndex const& index) const
{
    return index.isValid() ? m_rows->get(index.row()) : nullptr;
}

int MetadataWindowTableModel::rowCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : m_rows->size();
}

int MetadataWindowTableModel::columnCount(QModelIndex const&) const
{
    return 2;
}

QVariant MetadataWindowTableModel::data(QModelIndex const& index, int role) const
{
    if (!isAnsweredRole(role))
        return QVariant();
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (!column)
        return QVariant();
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant() : QVariant(column->name());
    if (!m_clip || (role == Qt::CheckStateRole && column->entryType() != 3))
        return QVariant();
    return column->data(*m_clip, role);
}

bool MetadataWindowTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (index.column() == 0 || !column || !m_clip || !column->setData(*m_clip, value, role))
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant MetadataWindowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    return section == 0 ? tr("Name") : tr("Value");
}

Qt::ItemFlags MetadataWindowTableModel::flags(QModelIndex const& index) const
{
    if (index.column() == 0)
        return Qt::ItemIsEnabled;
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    return column && m_clip ? column->flags() : Qt::NoItemFlags;
}

void MetadataWindowMultiClipTableModel::setClip(LazyClipPtr const& clip)
{
    m_clips.clear();
    beginResetModel();
    replaceClip(clip);
    endResetModel();
}

void MetadataWindowMultiClipTableModel::setClip(QList<LazyClipPtr> const& clips)
{
    if (clips.size() == 1) {
        setClip(clips.first());
        return;
    }
    if (clips == m_clips)
        return;
    beginResetModel();
    m_clips = clips;
    endResetModel();
}

QVariant MetadataWindowMultiClipTableModel::data(QModelIndex const& index, int role) const
{
    if (m_clips.isEmpty() || index.column() == 0)
        return MetadataWindowTableModel::data(index, role);
    if (!isAnsweredRole(role))
        return QVariant();
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    return column ? MultiClipTableModel::commonValue(*column, m_clips, role) : QVariant();
}

bool MetadataWindowMultiClipTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (index.column() == 0 || value.toString() == MetadataTableModel::multipleValueString())
        return false;
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (!column)
        return false;
    if (m_clips.isEmpty())
        return MetadataWindowTableModel::setData(index, value, role);
    QList<LazyClipPtr> const held = m_clips;
    if (!MultiClipTableModel::writeEach(*column, held, value, role)) {
        m_clips = held;
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags MetadataWindowMultiClipTableModel::flags(QModelIndex const& index) const
{
    if (m_clips.isEmpty() || index.column() == 0)
        return MetadataWindowTableModel::flags(index);
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    return column ? column->flags() : Qt::NoItemFlags;
}
