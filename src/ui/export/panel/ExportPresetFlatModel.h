#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QMap>
#include <QPersistentModelIndex>

class PresetTreeModel;

// The presets of a preset tree as one flat list, depth first, folders left out: what the export dialog's
// preset chooser shows. The owner calls setModel again after it changed the tree's rows.
class ExportPresetFlatModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ExportPresetFlatModel(QObject* parent = nullptr);

    void setModel(PresetTreeModel* model);
    PresetTreeModel* model() const { return m_source; }
    QModelIndex modelIndex(QModelIndex const& flatIndex) const { return modelIndex(flatIndex.row()); }
    QModelIndex modelIndex(int row) const;
    // -1 for an invalid index, the row of a listed preset, 0 for any other index.
    int proxyIndex(QModelIndex const& treeIndex) const;

    QModelIndex index(int row, int column, QModelIndex const& parent = QModelIndex()) const override;
    QModelIndex parent(QModelIndex const& index) const override;
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    bool hasChildren(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

public slots:
    void slotDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight);
    void slotLayoutChanged();

private:
    void remap();
    void walk(QModelIndex const& parent, int& counter);

    PresetTreeModel* m_source = nullptr;
    QMap<int, QPersistentModelIndex> m_rows;
    QHash<QPersistentModelIndex, int> m_flatRows;
};
