#include "ui/tether/CameraFileItems.h"

#include "core/Logger.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QVariant>

namespace CameraFileItems {

bool readInfo(const QVariant& flagsValue, const QVariant& pathValue, const QVariant& nameValue, QString* path,
              QString* name, int* flags, const char* permissionError)
{
    if (flags) {
        bool ok = false;
        *flags = flagsValue.toInt(&ok);
        if (!ok) {
            Logger::Instance().log(8, "%s", permissionError);
            *flags = 0;
            if (path)
                path->clear();
            if (name)
                name->clear();
            return false;
        }
    }
    if (path)
        *path = pathValue.toString();
    if (name)
        *name = nameValue.toString();
    return true;
}

QString directoryPathAt(const QStandardItemModel* model, const QModelIndex& index)
{
    const QStandardItem* item = model->item(index.row(), 0);
    QString path;
    int flags = 0;
    if (!item || !readInfo(item->data(CameraFileFlagsRole), item->data(CameraFilePathRole), QVariant(), &path,
                           nullptr, &flags, "ERROR: Unable to get permission info for standard item"))
        return QString();
    return (flags & 1) ? path : QString();
}

QList<int> selectedRows(const QItemSelectionModel* selection)
{
    QList<int> rows;
    for (const QModelIndex& index : selection->selectedIndexes())
        if (!rows.contains(index.row()))
            rows.append(index.row());
    return rows;
}

void selectSameRows(QItemSelectionModel* own, const QItemSelectionModel* other)
{
    if (!own || !other)
        return;
    QList<int> const rows = selectedRows(other);
    own->clearSelection();
    const QAbstractItemModel* model = own->model();
    for (int r = 0; r < model->rowCount(); ++r)
        if (rows.contains(r))
            own->select(model->index(r, 0), QItemSelectionModel::Select);
}

} // namespace CameraFileItems
