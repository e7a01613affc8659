#pragma once
// The content of one camera folder as icons, with its own copy of the items.
#include <QListView>

class CameraFilesPathSource;
class QItemSelectionModel;
class QStandardItem;
class QStandardItemModel;

class CameraFileBrowserIconView : public QListView
{
    Q_OBJECT
public:
    explicit CameraFileBrowserIconView(QWidget* parent);

    void removeItems() const;
    void updateModelFromStandardItem(const QStandardItem* item);
    void selectItemsFromTableViewSelectionModel(const QItemSelectionModel* selection);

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
