#pragma once

#include <QFileSystemModel>

// A file system model whose drags offer only a link, never a copy or move of the user's files.
class LinkOnlyFileSystemModel : public QFileSystemModel
{
    Q_OBJECT
public:
    using QFileSystemModel::QFileSystemModel;
    Qt::DropActions supportedDragActions() const override { return Qt::LinkAction; }
};
