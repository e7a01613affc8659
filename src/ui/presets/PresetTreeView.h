#pragma once

#include <QTreeView>

class PresetTreeModel;

// The tree view beside a preset panel's buttons: items are dragged within it, Delete removes the current one,
// and the header's context menu shows or hides columns.
class PresetTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit PresetTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The preset tree below any proxy models between it and the view.
    PresetTreeModel* getModel() const;
    // A view index as an index of that tree.
    QModelIndex toModelIndex(QModelIndex const& index) const;

public slots:
    virtual void toggleColumn();
    virtual void showHeaderContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A checkable action per column, "Name" disabled, opened at the cursor.
    void showColumnMenu(QStringList const& names);
    void toggleColumnResizing(int lastResizedColumn);
};
