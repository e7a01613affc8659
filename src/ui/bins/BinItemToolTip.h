#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVector>

class QAbstractItemModel;
class QAbstractItemView;

// Shows a bin item's tooltip that its model makes off the window's thread: a hover that finds no text yet
// waits for the model's change of that item's tooltip and shows it then, while the pointer is still on it.
class BinItemToolTip : public QObject
{
    Q_OBJECT
public:
    // Follows the view's viewport and whichever model the view has when a hover waits; owned by the view.
    explicit BinItemToolTip(QAbstractItemView* view);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // The item hovered whose text has not come yet; invalid when none waits.
    QModelIndex waiting() const { return m_waiting; }

private:
    void onDataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight, QVector<int> const& roles);

    QAbstractItemView* m_view;
    QPointer<QAbstractItemModel> m_model;
    QPersistentModelIndex m_waiting;
};
