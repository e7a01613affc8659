#include "ui/bins/model/BinTreeSortModel.h"

BinTreeSortModel::BinTreeSortModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
}
