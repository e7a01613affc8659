#pragma once

#include "ui/widgets/TovaDialog.h"

#include <QList>
#include <QPersistentModelIndex>

class BinMetadataFilterModel;
class BinMetadataMultiClipTableModel;
class BinMetadataTableView;
class QAbstractItemModel;
class QComboBox;
class QLineEdit;

// Shows, filters, edits, copies and exports the metadata of one or several bin clips; deleted when closed.
class BinMetadataWindow : public TovaDialog
{
    Q_OBJECT
public:
    explicit BinMetadataWindow(bool restricted, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(500, 700); }
    void updateRowVisibility();
    void copyToClipboard(bool withNames);
    // Escape closes the window and is handled; other keys are not.
    bool handleKey(int key);

    BinMetadataMultiClipTableModel* model() const { return m_model; }
    BinMetadataFilterModel* filterModel() const { return m_filter; }
    BinMetadataTableView* view() const { return m_view; }
    QComboBox* clipChooser() const { return m_chooser; }
    QLineEdit* searchField() const { return m_search; }

public slots:
    void show(QAbstractItemModel* sourceModel, QList<QPersistentModelIndex> const& clips);
    void filterRows();
    void onClipChanged(int entry);
    void exportMetadata();
    void copyToClipboard() { copyToClipboard(false); }
    void copyToClipboardWithHeaders() { copyToClipboard(true); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build(QAbstractItemModel* sourceModel);

    BinMetadataMultiClipTableModel* m_model;
    BinMetadataFilterModel* m_filter = nullptr;
    BinMetadataTableView* m_view = nullptr;
    QComboBox* m_chooser = nullptr;
    QLineEdit* m_search = nullptr;
    QList<QPersistentModelIndex> m_clips;
};
