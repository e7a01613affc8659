#pragma once

#include <QSortFilterProxyModel>

// The sorted and filtered view of a bin tree.
class BinTreeSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit BinTreeSortModel(QObject* parent = nullptr);
};
