#pragma once

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <boost/shared_ptr.hpp>

class BinTableColumns;

// One clip of a bin tree model as rows of (field name, value): row i is column i of this model's own
// column table, written back through the source model's cell of the field with the same name.
class BinMetadataTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit BinMetadataTableModel(bool restricted, QObject* parent = nullptr);

    virtual void setClipIndex(QPersistentModelIndex const& index);
    boost::shared_ptr<BinTableColumns> getRows() const { return m_rows; }
    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const { return m_source; }
    QModelIndex mapFromSource(QModelIndex const& sourceIndex) const;
    QModelIndex mapToSource(QModelIndex const& index) const;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& child) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

public slots:
    void onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight);

protected:
    // The source cell of a row's field for one clip; invalid when the row has no column.
    QModelIndex fieldCell(int row, QPersistentModelIndex const& clip) const;
    QPersistentModelIndex const& clipIndex() const { return m_clipIndex; }

private:
    boost::shared_ptr<BinTableColumns> m_rows;
    QPersistentModelIndex m_clipIndex;
    QPointer<QAbstractItemModel> m_source;
    QMetaObject::Connection m_sourceConnection;
};

// The same rows over several clips: a value the clips share, else "<multiple values>"; an edit goes to each.
class BinMetadataMultiClipTableModel : public BinMetadataTableModel
{
    Q_OBJECT
public:
    using BinMetadataTableModel::BinMetadataTableModel;

    static QString multipleValuesText() { return QStringLiteral("<multiple values>"); }

    void setClipIndex(QPersistentModelIndex const& index) override;
    void setClipIndexes(QList<QPersistentModelIndex> const& indexes);
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

private:
    QList<QPersistentModelIndex> m_clipIndexes;
};
