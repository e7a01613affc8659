#pragma once

#include "ui/bins/MetadataTableDialog.h"

#include <QList>
#include <QPersistentModelIndex>

class BinMetadataMultiClipTableModel;
class QAbstractItemModel;
class QComboBox;

// Shows, filters, edits, copies and exports the metadata of one or several bin clips; deleted when closed.
class BinMetadataWindow : public MetadataTableDialog
{
    Q_OBJECT
public:
    explicit BinMetadataWindow(bool restricted, QWidget* parent = nullptr);

    BinMetadataMultiClipTableModel* model() const { return m_model; }
    QComboBox* clipChooser() const { return m_chooser; }

public slots:
    void show(QAbstractItemModel* sourceModel, QList<QPersistentModelIndex> const& clips);
    void filterRows();
    void onClipChanged(int entry);
    void exportMetadata();

private:
    void build(QAbstractItemModel* sourceModel);

    BinMetadataMultiClipTableModel* m_model;
    QComboBox* m_chooser = nullptr;
    QList<QPersistentModelIndex> m_clips;
};
