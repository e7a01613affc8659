#include "ui/browser/MetadataWindowTableModel.h"

#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinTableColumns.h"
#include "ui/browser/MetadataTableModel.h"

MetadataWindowTableModel::MetadataWindowTableModel(bool restricted, QObject* parent)
    : MetadataColumnsTableModel(restricted, parent)
{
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
    return MultiClipTableModel::writeAcross(*this, m_clips, *column, index, value, role);
}

Qt::ItemFlags MetadataWindowMultiClipTableModel::flags(QModelIndex const& index) const
{
    if (m_clips.isEmpty() || index.column() == 0)
        return MetadataWindowTableModel::flags(index);
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    return column ? column->flags() : Qt::NoItemFlags;
}
