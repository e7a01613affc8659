#pragma once
// The camera's folders as a tree, filled by the camera files panel from its model. Items carry the flags,
// full camera path and name of the panel's model items in column 0.
#include <QTreeWidget>

class CameraFilesPathSource;
class QStandardItem;

class CameraDirectoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CameraDirectoryTree(QWidget* parent);

    static bool getInfoForItem(const QTreeWidgetItem* item, QString* path, QString* name, int* flags);
    QString selectedDirectoryPath() const;
    void updateModelFromStandardItem(const QStandardItem* item);
    QTreeWidgetItem* itemForPath(const QString& path, const QTreeWidgetItem* start = nullptr) const;
    void removeItems(QTreeWidgetItem* item) const;
    void createChildItemFromStandardItem(QTreeWidgetItem* treeItem, const QStandardItem* modelItem);
    void updateConnectionStatus(bool connected);
    void selectItem(const QString& path);
    void selectItem(QTreeWidgetItem* item);
    void setItemExpanded(const QString& path);

signals:
    void directoryTreeItemSelected(const QString& fullPath);
    void dropEventFromPathSourceOccurred(const CameraFilesPathSource* source);

public slots:
    void onItemPressed(QTreeWidgetItem* item, int column);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static QTreeWidgetItem* newItem(const QString& text, int flags, const QString& path, const QString& name);
};
