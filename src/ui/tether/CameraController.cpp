/*
 * Drives one camera session and re-emits its busy, try and connection reports as signals, with the
 * user's own disconnect filtered out of the failure reports. connect() and disconnect() set
 * m_disconnectRequested before they call the session, and the report handlers read that flag to
 * decide whether an end counts as a failure or a loss. m_connected holds the last state reported,
 * which lets the destructor wait for the close.
 */
#include "ui/tether/CameraController.h"

#include "camera/stream/Camera.h"
#include "core/Logger.h"
#include "ui/tether/CameraControl.h"

#include <chrono>
#include <thread>

namespace {

constexpr int kControlPort = 1111;
// A session that never reports the close must not hold up the window that goes.
constexpr auto kCloseWait = std::chrono::seconds(5);

} // namespace

CameraController::CameraController(QObject* parent, const std::string& clientName,
                                   const std::string& clientVersion)
    : QObject(parent), camera(new K7QStreamServer::Camera(clientName, clientVersion, kControlPort))
{
    m_busyConnection = camera->busyChanged.connect([this](bool busy) { onBusyCursor(busy); });
    m_stateConnection =
        camera->connectionStateChanged.connect([this](bool up) { onConnectionStateChanged(up); });
    m_tryConnection =
        camera->connectTryFailed.connect([this](int attempt, int attempts, const std::string& why) {
            // The last failed try is left out here: with attempts = 3, tries 1 and 2 are emitted,
            // and the third shows up as connectFailed once busy ends.
            if (attempt < attempts && !m_disconnectRequested)
                emit connectTryFailed(attempt, attempts, QString::fromStdString(camera->cameraIP()),
                                      QString::fromStdString(why));
        });
}

CameraController::~CameraController()
{
    if (camera->isConnected()) {
        camera->disconnect();
        auto const deadline = std::chrono::steady_clock::now() + kCloseWait;
        // m_connected falls only through onConnectionStateChanged(), so the state connection must
        // stay in place until this loop ends.
        while (m_connected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Other holders may keep the session; it must not call back into a controller that is gone.
    m_busyConnection.disconnect();
    m_stateConnection.disconnect();
    m_tryConnection.disconnect();
}

void CameraController::setCameraIPAddress(const std::string& address)
{
    m_cameraAddress = address;
    // Goes through this class's disconnect(), so changing the address of an open session is not
    // reported as a lost camera.
    if (camera->isConnected())
        disconnect();
    camera->setCameraIP(address);
}

void CameraController::setHostIPAddress(const std::string& address)
{
    m_hostAddress = address;
    camera->setServerIP();
}

void CameraController::connect()
{
    m_disconnectRequested = false;
    camera->connect();
}

void CameraController::disconnect()
{
    m_disconnectRequested = true;
    camera->disconnect();
}

bool CameraController::isCameraConnected()
{
    return camera->isConnected();
}

void CameraController::enableAutoReconnect(bool on)
{
    camera->enableAutoReconnect(on);
}

IntControl* CameraController::newIntControl(const std::string& commandName, QObject* parent)
{
    return new IntControl(camera, commandName, parent);
}

UIntControl* CameraController::newUIntControl(const std::string& commandName, QObject* parent)
{
    return new UIntControl(camera, commandName, parent);
}

StringControl* CameraController::newStringControl(const std::string& commandName, QObject* parent)
{
    return new StringControl(camera, commandName, parent);
}

void CameraController::onBusyCursor(bool busy)
{
    emit busyCursor(busy);
    // Busy ending without a connection means the connect gave up, unless the user stopped it.
    if (!busy && !m_disconnectRequested && !camera->isConnected())
        emit connectFailed(QString::fromStdString(camera->cameraIP()),
                           QString::fromStdString(camera->connectFailure()));
}

void CameraController::onConnectionStateChanged(bool up)
{
    Logger::Instance().log(8, "Camera Connected: %s", up ? "true" : "false");
    if (up)
        camera->setServerIP();
    emit connected(up);
    emit cameraConnected(up, camera->cameraIP());
    // exchange() hands back the previous state, so a second "down" in a row finds false and emits
    // no further cameraLost.
    bool const wasUp = m_connected.exchange(up);
    if (wasUp && !up && !m_disconnectRequested)
        emit cameraLost(QString::fromStdString(camera->cameraIP()));
}
