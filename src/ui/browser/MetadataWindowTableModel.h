#pragma once

#include "ui/browser/MetadataColumnsTableModel.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class BinTableColumns;
class BrowserTableColumn;
namespace TOVA {
class LazyClip;
}

// The metadata window's rows over one clip; edits go straight to the clip, never through undo.
class MetadataWindowTableModel : public MetadataColumnsTableModel
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

    MetadataWindowTableModel(bool restricted, QObject* parent = nullptr);

    LazyClipPtr clip() const { return m_clip; }

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

protected:
    void replaceClip(LazyClipPtr const& clip) { m_clip = clip; }

private:
    LazyClipPtr m_clip;
};

// The same over several clips: a value they share, else "<multiple values>"; an empty list is one clip.
class MetadataWindowMultiClipTableModel : public MetadataWindowTableModel
{
    Q_OBJECT
public:
    using MetadataWindowTableModel::MetadataWindowTableModel;

    void setClip(LazyClipPtr const& clip);
    void setClip(QList<LazyClipPtr> const& clips);
    QList<LazyClipPtr> clips() const { return m_clips; }

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    QList<LazyClipPtr> m_clips;
};
