#include "ui/bins/model/QtModelPath.h"

namespace QtModelPath {

Path pathFromIndex(QModelIndex const& index)
{
    Path path;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        path.prepend(qMakePair(at.row(), at.column()));
    return path;
}

QModelIndex pathToIndex(Path const& path, QAbstractItemModel const* model)
{
    QModelIndex at;
    if (!model)
        return at;
    for (auto const& pair : path) {
        at = model->index(pair.first, pair.second, at);
        // Going on at the top level would lead to some other item.
        if (!at.isValid())
            return QModelIndex();
    }
    return at;
}

} // namespace QtModelPath
