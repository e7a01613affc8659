#pragma once
// The camera address line and the Connect/Disconnect button of the tether window. The display follows
// the controller's connection reports, not the button.
#include <QFrame>

class CameraController;
class QLineEdit;
class QPushButton;

class ConnectionWidget : public QFrame
{
    Q_OBJECT
public:
    ConnectionWidget(CameraController* controller, QWidget* parent, Qt::WindowFlags flags);

public slots:
    void setCameraIp(const QString& addr);
    void setCameraIpAndConnect(const QString& addr);

private slots:
    void onConnectPressed();
    void onCameraIPChanged(const QString& addr);
    void onBusyCursor(bool enable);
    void onConnectionStateChanged(bool isConnected);

private:
    // Clicks Connect as a press shown for 100 ms.
    void clickConnectByAnimation();

    CameraController* m_controller;
    QLineEdit* m_address = nullptr;
    QPushButton* m_connect = nullptr;
    bool isConnected = false;
};
