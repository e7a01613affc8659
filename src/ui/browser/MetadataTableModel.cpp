#include "ui/browser/MetadataTableModel.h"

#include "clip/Clip.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/LazyClip.h"
#include "ui/bins/model/BinMetadataCommands.h"
#include "ui/bins/model/BinTableColumns.h"

MetadataTableModel::MetadataTableModel(QObject* parent, bool restricted)
    : MetadataColumnsTableModel(restricted, parent)
{
}

QString MetadataTableModel::multipleValueString()
{
    return QStringLiteral("<multiple values>");
}

void MetadataTableModel::setClip(LazyClipPtr const& clip)
{
    m_resetting = true;
    beginResetModel();
    m_clip = clip;
    endResetModel();
    m_resetting = false;
}

QVariant MetadataTableModel::data(QModelIndex const& index, int role) const
{
    if (!isAnsweredRole(role))
        return QVariant();
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (!column)
        return QVariant();
    if (index.column() == 0)
        return column->name();
    return m_clip ? column->data(*m_clip, role) : QVariant();
}

bool MetadataTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (index.column() == 0 || !column || !m_clip)
        return false;
    if (m_resetting || m_uiUpdate) {
        // A write while editors load: straight to the clip, without a change report of its metadata.
        boost::shared_ptr<TOVA::Clip> const loaded = m_clip->getClip();
        if (!loaded || !loaded->is_loaded())
            return false;
        ClipZarnInfo* const info = loaded->getZarnInfo();
        if (info)
            info->disableChangedSignal();
        column->setData(*m_clip, value, role);
        if (info)
            info->enableChangedSignal();
        emit dataChanged(index, index);
        return true;
    }
    BinMetadataCommands::SetDataCommand::execute(column, m_clip, value, role, index, this);
    return true;
}

Qt::ItemFlags MetadataTableModel::flags(QModelIndex const& index) const
{
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (!column)
        return Qt::NoItemFlags;
    if (!m_clip)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return column->flags();
}

MultiClipTableModel::MultiClipTableModel(QObject* parent, bool restricted)
    : MetadataTableModel(parent, restricted)
{
}

void MultiClipTableModel::setClip(LazyClipPtr const& clip)
{
    m_clips.clear();
    MetadataTableModel::setClip(clip);
}

void MultiClipTableModel::setClip(QList<LazyClipPtr> const& clips)
{
    if (clips == m_clips)
        return;
    beginResetModel();
    m_clips = clips;
    endResetModel();
}

QVariant MultiClipTableModel::data(QModelIndex const& index, int role) const
{
    if (m_clips.isEmpty() || index.column() == 0)
        return MetadataTableModel::data(index, role);
    if (!isAnsweredRole(role))
        return QVariant();
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (!column)
        return QVariant();
    return commonValue(*column, m_clips, role);
}

bool MultiClipTableModel::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (index.column() == 0 || value.toString() == multipleValueString())
        return false;
    boost::shared_ptr<BrowserTableColumn> const column = getRow(index);
    if (!column)
        return false;
    if (m_clips.isEmpty())
        return MetadataTableModel::setData(index, value, role);
    return writeAcross(*this, m_clips, *column, index, value, role);
}

bool MultiClipTableModel::writeAcross(QAbstractItemModel& model, QList<LazyClipPtr>& clips,
                                      BrowserTableColumn& column, QModelIndex const& index,
                                      QVariant const& value, int role)
{
    QList<LazyClipPtr> const held = clips;
    if (!writeEach(column, held, value, role)) {
        clips = held;
        return false;
    }
    emit model.dataChanged(index, index);
    return true;
}

QVariant MultiClipTableModel::commonValue(BrowserTableColumn& column, QList<LazyClipPtr> const& clips,
                                          int role)
{
    QVariant first;
    for (int i = 0; i < clips.size(); ++i) {
        QVariant const value = clips[i] ? column.data(*clips[i], role) : QVariant();
        if (i == 0)
            first = value;
        else if (value != first)
            return multipleValueString();
    }
    return first;
}

bool MultiClipTableModel::writeEach(BrowserTableColumn& column, QList<LazyClipPtr> const& clips,
                                    QVariant const& value, int role)
{
    for (LazyClipPtr const& clip : clips)
        if (!clip || !column.setData(*clip, value, role))
            return false;
    return true;
}
