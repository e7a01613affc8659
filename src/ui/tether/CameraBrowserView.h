#pragma once
// The list of the cameras on the network: discovery runs when the view is built and on "Refresh"; a click
// or a double click hands the camera's address on.
#include "camera/stream/CameraBrowser.h"

#include <QFrame>

#include <memory>
#include <mutex>
#include <vector>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

class CameraBrowserView : public QFrame
{
    Q_OBJECT
public:
    CameraBrowserView(QWidget* parent, Qt::WindowFlags flags,
                      K7QStreamServer::CameraBrowser::InterfaceLister interfaces =
                          &K7QStreamServer::CameraBrowser::systemInterfaces);
    ~CameraBrowserView() override;

    // Discovery thread.
    void onCameraListUpdated(const std::vector<K7QStreamServer::CamInfo>& list);

signals:
    void onCameraClicked(const QString& ipAddress);
    void onCameraDoubleClicked(const QString& ipAddress);
    void camerasUpdatedSignal();

public slots:
    void onConnectionStateChanged(bool isConnected);

private slots:
    void onCamerasUpdated();
    void onRefreshButtonClicked();
    void onTableItemClicked(QTableWidgetItem* item);
    void onTableItemDoubleClicked(QTableWidgetItem* item);

private:
    void setupUi();
    // The address of the camera shown in the item's row, or empty.
    QString addressOf(QTableWidgetItem* item);

    std::unique_ptr<K7QStreamServer::CameraBrowser> m_browser;
    std::mutex m_listMutex;
    std::vector<K7QStreamServer::CamInfo> m_cameras;
    QTableWidget* m_table = nullptr;
    QPushButton* m_refresh = nullptr;
};
