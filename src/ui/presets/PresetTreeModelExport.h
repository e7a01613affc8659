/*
 * Declares the export variant of the preset tree model, whose added columns are filled from a
 * persister. loadData reads the node's file into the persister and passes the values on to the
 * node, while refreshData first saves the persister to that file and then updates the node.
 */
#pragma once

#include "ui/presets/PresetTreeModel.h"

// The export presets' tree: four more columns with the format, resolution, frame rate and output folder.
class PresetTreeModelExport : public PresetTreeModel
{
    Q_OBJECT
public:
    explicit PresetTreeModelExport(QString const& kind, QObject* parent = nullptr);

    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QModelIndex addNewData(PresetFileDataPersister* persister, QModelIndex const& parent,
                           QString const& name) override;
    bool loadData(PresetFileDataPersister* persister, QModelIndex const& index) override;
    bool refreshData(PresetFileDataPersister* persister, QModelIndex const& index) override;

signals:
    void expandedFolder(QModelIndex const& index);

public slots:
    void onExpanded(QModelIndex const& index) override;
};
