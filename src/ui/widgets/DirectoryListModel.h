#pragma once

#include <QStringListModel>

// A list of folders whose rows can be dragged to reorder them but not edited in place.
class DirectoryListModel : public QStringListModel
{
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
};
