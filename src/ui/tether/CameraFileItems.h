#pragma once
// The data every camera file item carries, in the panel's model, the folder tree and both file views, and
// what the views do alike with it.
#include <QList>
#include <QString>
#include <Qt>

class QAbstractItemModel;
class QItemSelectionModel;
class QModelIndex;
class QStandardItemModel;
class QVariant;

enum CameraFileItemRole
{
    CameraFileFlagsRole = Qt::UserRole + 1, // bit 0 directory, bit 1 readable, bit 2 writable
    CameraFilePathRole = Qt::UserRole + 2,  // the full camera path
    CameraFileNameRole = Qt::UserRole + 3,  // the name taken from the path
};

namespace CameraFileItems {

// Fills the wanted parts from an item's three values; false, with the flags 0 and the texts empty, when the
// flags are wanted and cannot be read, which is logged with `permissionError`.
bool readInfo(const QVariant& flagsValue, const QVariant& pathValue, const QVariant& nameValue, QString* path,
              QString* name, int* flags, const char* permissionError);
// The camera path of the folder in the index's row, empty when that row holds a file or nothing.
QString directoryPathAt(const QStandardItemModel* model, const QModelIndex& index);
// The rows that hold a selected index, in selection order, each once.
QList<int> selectedRows(const QItemSelectionModel* selection);
// Selects in `own` the first cell of every row selected in `other`, and nothing else.
void selectSameRows(QItemSelectionModel* own, const QItemSelectionModel* other);

} // namespace CameraFileItems
