#pragma once
// The camera address line and the Connect/Disconnect button of the tether window. The display follows
// the controller's connection reports, not the button.
#include <QFrame>

class CameraController;
class QLabel;
class QLineEdit;
class QPushButton;

class ConnectionWidget : public QFrame
{
    Q_OBJECT
public:
    ConnectionWidget(CameraController* controller, QWidget* parent, Qt::WindowFlags flags);

    // What the connection is doing or why it failed, in words.
    const QLabel* statusLabel() const { return m_status; }

public slots:
    void setCameraIp(const QString& addr);
    void setCameraIpAndConnect(const QString& addr);

private slots:
    void onConnectPressed();
    void onCameraIPChanged(const QString& addr);
    void onBusyCursor(bool enable);
    void onConnectionStateChanged(bool isConnected);
    void onConnectTryFailed(int attempt, int attempts, const QString& address, const QString& reason);
    void onConnectFailed(const QString& address, const QString& reason);
    void onCameraLost(const QString& address);

private:
    // Clicks Connect as a press shown for 100 ms.
    void clickConnectByAnimation();
    void showStatus(const QString& text, bool failure);
    QString shownAddress() const;

    CameraController* m_controller;
    QLineEdit* m_address = nullptr;
    QPushButton* m_connect = nullptr;
    QLabel* m_status = nullptr;
    bool isConnected = false;
    bool connecting = false; // a connect procedure runs: the button stops it
    bool stopRequested = false;
};
