#pragma once
// The GUI side's owner of the one camera session. It turns the session's connection and busy reports,
// which arrive on the session's threads, into Qt signals and makes the parameter bindings.
#include <QMetaType>
#include <QObject>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include <atomic>
#include <string>

namespace K7QStreamServer {
class Camera;
}
class IntControl;
class UIntControl;
class StringControl;

Q_DECLARE_METATYPE(std::string)

class CameraController : public QObject
{
    Q_OBJECT
public:
    CameraController(QObject* parent, const std::string& clientName, const std::string& clientVersion);
    ~CameraController() override;

    boost::shared_ptr<K7QStreamServer::Camera> camera;

    void setCameraIPAddress(const std::string& address);
    void setHostIPAddress(const std::string& address);
    void connect();
    void disconnect();
    bool isCameraConnected();
    void enableAutoReconnect(bool on);

    IntControl* newIntControl(const std::string& commandName, QObject* parent);
    UIntControl* newUIntControl(const std::string& commandName, QObject* parent);
    StringControl* newStringControl(const std::string& commandName, QObject* parent);

signals:
    void busyCursor(bool busy);
    void connected(bool connected);
    void cameraConnected(bool connected, std::string address);
    // What the window says about a connection: a try that failed while more follow, a connect that gave
    // up, and a camera that went without being let go.
    void connectTryFailed(int attempt, int attempts, QString address, QString reason);
    void connectFailed(QString address, QString reason);
    void cameraLost(QString address);

private:
    void onBusyCursor(bool busy);
    void onConnectionStateChanged(bool connected);

    std::atomic<bool> m_connected{false};
    // The user let the camera go, or stopped the connect: no failure or loss to report.
    std::atomic<bool> m_disconnectRequested{false};
    boost::signals2::connection m_tryConnection;
    boost::signals2::connection m_busyConnection;
    boost::signals2::connection m_stateConnection;
    std::string m_cameraAddress;
    std::string m_hostAddress;
};
