#pragma once
// The content of one camera folder as a table of names and permissions, with its own copy of the items.
#include <QTableView>

class CameraFilesPathSource;
class QItemSelectionModel;
class QStandardItem;
class QStandardItemModel;

class CameraFileBrowserTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CameraFileBrowserTableView(QWidget* parent);

    void removeItems() const;
    void updateModelFromStandardItem(const QStandardItem* item);
    void selectItemsFromIconViewSelectionModel(const QItemSelectionModel* selection);

signals:
    void directoryActivated(const QString& fullPath);
    void dropEventFromPathSourceOccurred(const CameraFilesPathSource* source);

public slots:
    void onActivated(const QModelIndex& index);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QStandardItemModel* m_model = nullptr;
};
