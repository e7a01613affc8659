#pragma once

#include "ui/widgets/FlexibleItemDelegate.h"

#include <QTableView>

// Text only: the marker table draws no decoration and no check box.
class MarkerListItemDelegate : public FlexibleItemDelegate
{
    Q_OBJECT
public:
    explicit MarkerListItemDelegate(QObject* parent = nullptr);
};

// The marker table: whole rows, sorted by clip frame at first, the rating as stars.
class MarkerListView : public QTableView
{
    Q_OBJECT
public:
    explicit MarkerListView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    int getSortColumn() const;
    Qt::SortOrder getSortOrder() const;
};
