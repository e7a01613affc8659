#pragma once

#include "ui/widgets/TovaMenu.h"

#include <QPointer>

class BinContextMenu;
class BinTreeModel;
class BinTreeSortModel;
class QItemSelectionModel;
class QSortFilterProxyModel;
enum ModeSettings : int;

// The project's bins alone, as a narrow tree: choosing one shows it in the active bin tab; bins are made,
// deleted, renamed, labelled and rated here through the model's undoable edits.
class BinSparseTreeView : public TovaTreeView
{
    Q_OBJECT
public:
    explicit BinSparseTreeView(QWidget* parent = nullptr);

    QSortFilterProxyModel* proxy() const { return m_proxy; }
    // The context menu for the current row; the caller runs and deletes it.
    QMenu* makeContextMenu();

signals:
    void binSelected(QModelIndex const& sourceIndex);
    void renameRequested(BinTreeModel* model, QModelIndex const& sourceIndex);

public slots:
    void setActiveModel(BinTreeModel* model, BinTreeSortModel* sortModel, QModelIndex const& root,
                        QItemSelectionModel* selection, BinContextMenu* menu);
    void setModelRoot(QModelIndex const& sourceIndex);
    void setModeBinSparseTreeView(ModeSettings const& mode);
    void onExpanded(QModelIndex const& index);
    void onCollapsed(QModelIndex const& index);
    void onExpandRequested(QModelIndex const& sourceIndex);
    void onCurrentChanged(QModelIndex const& current, QModelIndex const& previous);
    void onDoubleClicked(QModelIndex const&) { rename(); }
    void rename();
    void renameSelected() { rename(); }
    void deleteSelected();
    void addBin();
    void labelSelected();
    void rateSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QModelIndex currentSourceIndex() const;
    bool isBinBelowRoot(QModelIndex const& sourceIndex) const;
    void setColumnValue(char const* column, int value, char const* missing);

    QPointer<BinTreeModel> m_model;
    QSortFilterProxyModel* m_proxy;
    bool m_menuOpen = false;
    int m_mode = 0;
};
