#pragma once

#include <QList>
#include <QModelIndex>
#include <QPair>

// A model index as (row, column) pairs from the top level down, so edits and saved selections can keep a
// position without keeping the index. The empty path is the invalid (root) index.
namespace QtModelPath {

using Path = QList<QPair<int, int>>;

Path pathFromIndex(QModelIndex const& index);
// Invalid when a pair no longer exists below the index the pairs before it lead to.
QModelIndex pathToIndex(Path const& path, QAbstractItemModel const* model);

} // namespace QtModelPath
