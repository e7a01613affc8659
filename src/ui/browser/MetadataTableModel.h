#pragma once

#include "ui/browser/MetadataColumnsTableModel.h"

#include <QList>

#include <boost/shared_ptr.hpp>

class BinTableColumns;
class BrowserTableColumn;
namespace TOVA {
class LazyClip;
}

// The metadata panel's rows over one clip: row i is column i of the model's own column table, column 0 its
// name, column 1 its value. A user edit becomes an undo command; a write made while editors load goes
// straight to the clip.
class MetadataTableModel : public MetadataColumnsTableModel
{
    Q_OBJECT
public:
    using LazyClipPtr = boost::shared_ptr<TOVA::LazyClip>;

    MetadataTableModel(QObject* parent, bool restricted);

    virtual void setClip(LazyClipPtr const& clip);
    virtual void beginUiUpdate() { m_uiUpdate = true; }
    virtual void endUiUpdate() { m_uiUpdate = false; }

    LazyClipPtr clip() const { return m_clip; }

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    static QString multipleValueString();

private:
    LazyClipPtr m_clip;
    bool m_resetting = false;
    bool m_uiUpdate = false;
};

// The same rows over several clips: a value they share, else "<multiple values>"; a write goes to each
// clip in turn without undo command. An empty clip list is the single-clip form.
class MultiClipTableModel : public MetadataTableModel
{
    Q_OBJECT
public:
    MultiClipTableModel(QObject* parent, bool restricted);

    void setClip(LazyClipPtr const& clip) override;
    void setClip(QList<LazyClipPtr> const& clips);
    QList<LazyClipPtr> clips() const { return m_clips; }

    // The value all clips share, else the placeholder text.
    static QVariant commonValue(BrowserTableColumn& column, QList<LazyClipPtr> const& clips, int role);
    // Writes the clips in order up to the first that refuses; those written before keep the value.
    static bool writeEach(BrowserTableColumn& column, QList<LazyClipPtr> const& clips, QVariant const& value,
                          int role);
    // A multi-clip write of a model's cell: on a refusal the clip list is set back to the one the write
    // began with and the result is false; otherwise the model reports the cell changed.
    static bool writeAcross(QAbstractItemModel& model, QList<LazyClipPtr>& clips, BrowserTableColumn& column,
                            QModelIndex const& index, QVariant const& value, int role);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

private:
    QList<LazyClipPtr> m_clips;
};
