/*
 * Lists the cameras found on the network and connects or disconnects the controller's single
 * camera session from clicks and a context menu. Search results arrive by signal and rebuild the
 * rows. A connect or disconnect request is passed to the controller, then waitFor runs a local
 * event loop until the session's state changes or time runs out. Rows are held by pointer across
 * these waits, so a list that arrives meanwhile is parked and shown later. A leading "~" marks a
 * row whose request is pending, "*" the connected one.
 */
#include "ui/browser/BrowserSidebarCamerasWidget.h"

#include "camera/stream/Camera.h"
#include "camera/stream/StreamServer.h"
#include "ui/tether/CameraController.h"
#include "core/Logger.h"
#include "ui/widgets/TovaMenu.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaWidgetFactory.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// In the unit of m_clock, so one wait lasts about 7 seconds, or at most some 140 polls of 50 ms.
constexpr qint64 waitMicroseconds = 7000000;
constexpr int pollMilliseconds = 50;
// The address identifies a row: lookups and comparisons read this role. A row without one is a
// placeholder, which the click and menu handlers ignore.
constexpr int addressRole = Qt::UserRole + 3;
QString const searching = QStringLiteral("Searching...");
QString const noCameras = QStringLiteral("No Cameras Found");

// A null entry gives the same empty string as a placeholder, so callers need a single test for
// both.
std::string addressOf(QListWidgetItem const* entry)
{
    return entry ? entry->data(addressRole).toString().toStdString() : std::string();
}

} // namespace

BrowserSidebarCamerasWidget::BrowserSidebarCamerasWidget(
    CameraController* controller, K7QStreamServer::StreamServer* streamServer, QWidget* parent,
    K7QStreamServer::CameraBrowser::InterfaceLister interfaces)
    : ListWidgetWithoutScrollbars(parent), m_controller(controller), m_streamServer(streamServer),
      m_browser(std::make_unique<K7QStreamServer::CameraBrowser>(std::move(interfaces)))
{
    // The lambda shares ownership of the timer, which thus lives as long as the clock. Nanoseconds
    // are divided by 1000, so 1.5 s reads as 1500000.
    auto const started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return started->nsecsElapsed() / 1000; };
    // A queued signal copies its arguments through Qt's meta-type system, so the vector has to be
    // registered before a result can cross threads.
    qRegisterMetaType<std::vector<K7QStreamServer::CamInfo>>("std::vector<K7QStreamServer::CamInfo>");
    m_browser->cameraListUpdated.connect(
        [this](std::vector<K7QStreamServer::CamInfo> const& cameras) { onCameraBrowsingFinished(cameras); },
        boost::signals2::at_back);
    // With an automatic connection, a signal emitted on another thread is queued to the widget's
    // own thread, where the rows may be changed; on the same thread the slot runs directly.
    connect(this, &BrowserSidebarCamerasWidget::addCamerasToListSig, this,
            &BrowserSidebarCamerasWidget::addCamerasToList, Qt::AutoConnection);
    addPlaceholder(searching);
    connect(this, &QListWidget::itemClicked, this, &BrowserSidebarCamerasWidget::onItemClicked);
    connect(this, &QListWidget::itemDoubleClicked, this, &BrowserSidebarCamerasWidget::onItemDoubleClicked);
    qRegisterMetaType<std::string>("std::string");
    if (m_controller) {
        // Queued reports are delivered by an event loop, including the one in waitFor. They may
        // therefore arrive before or after the code that follows a wait, and the row marks must
        // come out right either way.
        connect(m_controller, &CameraController::cameraConnected, this,
                &BrowserSidebarCamerasWidget::onCameraConnectionStateChanged, Qt::QueuedConnection);
        connect(m_controller, &CameraController::connectFailed, this,
                &BrowserSidebarCamerasWidget::onConnectFailed, Qt::QueuedConnection);
    }
    // Started last, when the handlers are connected and the placeholder is in place, so that an
    // early result is neither missed nor overwritten.
    m_browser->start();
}

// The browser's callback holds a bare this, so the browser is stopped and destroyed before the
// rest of the widget goes.
BrowserSidebarCamerasWidget::~BrowserSidebarCamerasWidget()
{
    m_browser->stop();
    m_browser.reset();
}

// Runs on whichever thread the browser reports from, so it touches no row and just passes the list
// on through the signal.
void BrowserSidebarCamerasWidget::onCameraBrowsingFinished(
    std::vector<K7QStreamServer::CamInfo> const& cameras)
{
    emit addCamerasToListSig(cameras);
}

bool BrowserSidebarCamerasWidget::sessionConnected() const
{
    return m_controller && m_controller->camera && m_controller->camera->isConnected();
}

// The address the session is set to, whether or not it is connected; empty without a controller or
// camera.
std::string BrowserSidebarCamerasWidget::sessionAddress() const
{
    return m_controller && m_controller->camera ? m_controller->camera->cameraIP() : std::string();
}

// True also for a camera that is set but not connected, so callers that need a live link test
// sessionConnected() as well. Without the check for an empty address, placeholders would match a
// session that has none.
bool BrowserSidebarCamerasWidget::isSessionCamera(QListWidgetItem const* entry) const
{
    std::string const address = addressOf(entry);
    return !address.empty() && address == sessionAddress();
}

void BrowserSidebarCamerasWidget::addPlaceholder(QString const& text)
{
    createCameraItem(0, text, QString(), QString(), QString(), QString());
}

void BrowserSidebarCamerasWidget::addCamerasToList(std::vector<K7QStreamServer::CamInfo> const& cameras)
{
    // clear() deletes the rows, and a method waiting in waitFor still uses its row afterwards. The
    // list is therefore kept until the wait ends; a newer one replaces it.
    if (m_waiting > 0) {
        m_pendingCameras = std::make_unique<std::vector<K7QStreamServer::CamInfo>>(cameras);
        return;
    }
    clear();
    if (cameras.empty()) {
        addPlaceholder(noCameras);
        return;
    }
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        K7QStreamServer::CamInfo const& camera = cameras[i];
        Logger::Instance().log(8, "Found Camera at: %s", camera.ipAddress.c_str());
        QString text = QString::fromStdString(camera.id);
        // Cameras that share an identifier are told apart by their address.
        for (K7QStreamServer::CamInfo const& other : cameras) {
            // Once the address is appended, the text no longer equals the shared identifier, so a
            // third camera with that identifier does not append it again.
            if (other.ipAddress != camera.ipAddress && QString::fromStdString(other.id) == text)
                text += QLatin1Char(' ') + QString::fromStdString(camera.ipAddress);
        }
        createCameraItem(int(i), text, QString::fromStdString(camera.pin),
                         QString::fromStdString(camera.ipAddress), QString::fromStdString(camera.type),
                         QString::fromStdString(camera.version));
    }
}

QListWidgetItem* BrowserSidebarCamerasWidget::createCameraItem(int index, QString const& text,
                                                               QString const& pin, QString const& address,
                                                               QString const& type, QString const& version)
{
    auto* entry = new QListWidgetItem(text);
    entry->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    entry->setData(Qt::UserRole, index);
    // Keeps the text without a mark, since the visible text later gains and loses "~" or "*".
    entry->setData(Qt::UserRole + 1, text);
    entry->setData(Qt::UserRole + 2, pin);
    entry->setData(addressRole, address);
    entry->setData(Qt::UserRole + 4, type);
    entry->setData(Qt::UserRole + 5, version);
    entry->setToolTip(
        tr("ID: %1\nPin: %2\nIP Address: %3\nType: %4\nVersion: %5").arg(text, pin, address, type, version));
    // A row built while the session is already connected gets its "*" here, because the report of
    // that connection may have come before the row existed.
    bool const connected = text != searching && isSessionCamera(entry) && sessionConnected();
    updateCameraItemTextStateIndicator(entry, false, connected);
    // The list takes ownership of the row here and deletes it in clear().
    addItem(entry);
    return entry;
}

void BrowserSidebarCamerasWidget::updateCameraItemTextStateIndicator(QListWidgetItem* entry, bool connecting,
                                                                     bool connected)
{
    if (!entry)
        return;
    QString text = entry->text();
    // The old mark is removed before a new one is set, so marks never pile up: "~Cam" becomes
    // "*Cam" when connected and "Cam" when both flags are false. If both are true, "~" wins.
    if (text.startsWith(QLatin1Char('~')) || text.startsWith(QLatin1Char('*')))
        text.remove(0, 1);
    if (connecting)
        text.prepend(QLatin1Char('~'));
    else if (connected)
        text.prepend(QLatin1Char('*'));
    entry->setText(text);
}

// For callers that know the address but hold no row, such as the session's reports. It goes
// through the present rows, so it still works after the list was rebuilt; an empty address is
// refused because it would match the placeholders.
void BrowserSidebarCamerasWidget::updateCameraItemTextStateIndicator(std::string& address, bool connecting,
                                                                     bool connected)
{
    if (address.empty())
        return;
    for (int row = 0; row < count(); ++row)
        if (addressOf(item(row)) == address)
            updateCameraItemTextStateIndicator(item(row), connecting, connected);
}

// Returns true once done() holds and false when the time is up. Events are handled while it waits,
// so state read before the call may have changed after it.
bool BrowserSidebarCamerasWidget::waitFor(std::function<bool()> const& done)
{
    qint64 const deadline = m_clock() + waitMicroseconds;
    // A count, so that a wait begun inside another's loop does not release the parked list before
    // the outer one ends.
    ++m_waiting;
    bool reached = false;
    for (;;) {
        // Tested before the clock, so a condition that already holds returns without running a
        // loop, and a change during the last poll still counts as success.
        if (done()) {
            reached = true;
            break;
        }
        if (m_clock() > deadline)
            break;
        // A local loop that takes no user input: the window keeps painting and the session's reports
        // arrive, but no click can start another request meanwhile.
        QEventLoop loop;
        QTimer::singleShot(pollMilliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The parked list is shown from a zero timer, not directly, because the caller still uses its
    // row after this returns. If the caller starts a second wait first, as connectToNewCamera
    // does, the timer fires inside it and addCamerasToList parks the list again.
    if (--m_waiting == 0 && m_pendingCameras) {
        std::unique_ptr<std::vector<K7QStreamServer::CamInfo>> const pending = std::move(m_pendingCameras);
        QTimer::singleShot(0, this, [this, cameras = *pending] { addCamerasToList(cameras); });
    }
    return reached;
}

// Marks the row "~", hands the request to the controller and waits. On success the "*" comes from
// onCameraConnectionStateChanged; on false the callers take the "~" off.
bool BrowserSidebarCamerasWidget::connectToCamera(QListWidgetItem* entry)
{
    if (!m_controller)
        return false;
    updateCameraItemTextStateIndicator(entry, true, false);
    std::string const address = addressOf(entry);
    Logger::Instance().log(11, "BrowserSidebarCamerasWidget::connectToCamera: Connecting to %s",
                           address.c_str());
    // Set before the request goes out, so that a failure reported during the wait below is
    // recognised as the answer to it.
    m_connectAsked = true;
    // The address has to be in place before connect(), which is given none. From here on the
    // session may count as belonging to the new camera.
    m_controller->setCameraIPAddress(address);
    m_controller->connect();
    return waitFor([this] { return sessionConnected(); });
}

void BrowserSidebarCamerasWidget::onConnectFailed(QString const& address, QString const& reason)
{
    // Retries the session makes on its own after a lost link say so in their own way; a late report of
    // another attempt (a camera switched from, one connected since) is not this one's.
    std::string named = address.toStdString();
    if (!m_connectAsked || named != sessionAddress() || sessionConnected())
        return;
    // Cleared so that one request shows at most one message. The wait in connectToCamera does not
    // look at this flag and runs on until its time is up.
    m_connectAsked = false;
    updateCameraItemTextStateIndicator(named, false, false);
    tell(tr("Could not connect to the camera at %1: %2. Check the camera's network and that no other computer "
            "holds its connection, then double-click it to try again.")
             .arg(address, reason.isEmpty() ? tr("it did not answer") : reason),
         tr("Camera Not Connected"));
}

void BrowserSidebarCamerasWidget::tell(QString const& text, QString const& title)
{
    // Shown beside the window, never over its work: a box that waited for an answer would hold the
    // connection's next steps.
    TovaMessageBox* const box = TovaWidgetFactory::newMessageBox(text, title, this);
    // No pointer to the box is kept, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// Having no connection counts as success, so callers may ask without testing first; false means
// the session was still connected when the time ran out.
bool BrowserSidebarCamerasWidget::disconnectFromCamera()
{
    if (!sessionConnected())
        return true;
    Logger::Instance().log(11, "BrowserSidebarCamerasWidget::disconnect: Disconnecting from %s",
                           sessionAddress().c_str());
    m_controller->disconnect();
    return waitFor([this] { return !sessionConnected(); });
}

// Switches cameras in two waits, disconnecting first, since there is one session for both. If the
// first wait fails, the old camera stays connected and the new one is not tried; if the second
// fails, neither is connected.
bool BrowserSidebarCamerasWidget::connectToNewCamera(QListWidgetItem* entry)
{
    // Copied now because connectToCamera gives the session the new address, after which the old
    // one could no longer be asked for.
    std::string oldAddress = sessionAddress();
    std::string const newAddress = addressOf(entry);
    updateCameraItemTextStateIndicator(entry, true, false);
    updateCameraItemTextStateIndicator(oldAddress, true, false);
    Logger::Instance().log(
        11, "BrowserSidebarCamerasWidget::connectToNewCamera: Disconnecting from %s and connecting to %s",
        oldAddress.c_str(), newAddress.c_str());
    if (!disconnectFromCamera()) {
        // The session did not let go, so the old camera gets its "*" back and the new one loses
        // its "~".
        updateCameraItemTextStateIndicator(oldAddress, false, true);
        updateCameraItemTextStateIndicator(entry, false, false);
        Logger::Instance().log(1, "Error disconnecting from camera %s.  Aborting connection to camera %s.",
                               oldAddress.c_str(), newAddress.c_str());
        Logger::Instance().log(
            11,
            "BrowserSidebarCamerasWidget::connectToNewCamera: Error disconnecting from camera "
            "%s.  Aborting connection to camera %s.",
            oldAddress.c_str(), newAddress.c_str());
        return false;
    }
    Logger::Instance().log(11,
                           "BrowserSidebarCamerasWidget::connectToNewCamera: Disconnected from camera %s.",
                           oldAddress.c_str());
    // The session may report the disconnect only after it took the new address, so the old camera's
    // entries would keep their "~" for ever.
    updateCameraItemTextStateIndicator(oldAddress, false, false);
    if (connectToCamera(entry)) {
        Logger::Instance().log(
            11, "BrowserSidebarCamerasWidget::connectToNewCamera: Disconnected from %s and connected to %s",
            oldAddress.c_str(), newAddress.c_str());
        return true;
    }
    updateCameraItemTextStateIndicator(entry, false, false);
    Logger::Instance().log(1, "Error connecting to camera %s.  Disconnected from camera %s.",
                           newAddress.c_str(), oldAddress.c_str());
    Logger::Instance().log(11,
                           "BrowserSidebarCamerasWidget::connectToNewCamera: Error connecting to camera %s.  "
                           "Disconnected from camera %s.",
                           newAddress.c_str(), oldAddress.c_str());
    return false;
}

void BrowserSidebarCamerasWidget::onItemClicked(QListWidgetItem* entry)
{
    std::string const address = addressOf(entry);
    if (address.empty())
        return;
    Logger::Instance().log(11, "BrowserSidebarCamerasWidget::onItemClicked: Camera %s was clicked on.",
                           address.c_str());
    // isSessionCamera() is true only when the controller has a camera, so the pointer can be used
    // here. A live connection is not required for the signal.
    if (isSessionCamera(entry) && m_controller && m_controller->camera->isTetherSupported())
        emit showTetherView();
}

// Toggles the connection: another camera than the connected one starts a switch, the connected one
// is disconnected, and with no connection the clicked one is connected.
void BrowserSidebarCamerasWidget::onItemDoubleClicked(QListWidgetItem* entry)
{
    std::string const address = addressOf(entry);
    if (address.empty() || !m_controller)
        return;
    Logger::Instance().log(11, "BrowserSidebarCamerasWidget::onItemClicked: Camera %s was double clicked on.",
                           address.c_str());
    updateCameraItemTextStateIndicator(entry, true, false);
    if (!isSessionCamera(entry) && sessionConnected()) {
        connectToNewCamera(entry);
    } else if (sessionConnected()) {
        // After a successful disconnect the "~" stays until the session's report reaches
        // onCameraConnectionStateChanged.
        if (disconnectFromCamera()) {
            Logger::Instance().log(11,
                                   "BrowserSidebarCamerasWidget::onItemClicked: Disconnected from camera %s.",
                                   address.c_str());
        } else {
            updateCameraItemTextStateIndicator(entry, false, true);
            Logger::Instance().log(1, "Error disconnecting from camera %s.", address.c_str());
            Logger::Instance().log(
                11, "BrowserSidebarCamerasWidget::onItemClicked: Error disconnecting from camera %s.",
                address.c_str());
        }
    } else if (connectToCamera(entry)) {
        Logger::Instance().log(11, "BrowserSidebarCamerasWidget::onItemClicked: Connected to camera %s.",
                               address.c_str());
    } else {
        updateCameraItemTextStateIndicator(entry, false, false);
        Logger::Instance().log(1, "Error connecting to camera %s.", address.c_str());
        Logger::Instance().log(11,
                               "BrowserSidebarCamerasWidget::onItemClicked: Error connecting to camera %s.",
                               address.c_str());
    }
}

// Works on the current row. Unlike a double-click, it does not leave the session's connected
// camera disconnected but drops the link and connects again.
void BrowserSidebarCamerasWidget::onConnectToCamera()
{
    QListWidgetItem* const entry = currentItem();
    std::string const address = addressOf(entry);
    if (address.empty() || !m_controller)
        return;
    Logger::Instance().log(11, "BrowserSidebarCamerasWidget::onConnectToCamera: Connecting to camera %s.",
                           address.c_str());
    updateCameraItemTextStateIndicator(entry, true, false);
    if (!isSessionCamera(entry) && sessionConnected()) {
        connectToNewCamera(entry);
        return;
    }
    // Reached with a live connection only for the session's own camera, as another camera has
    // returned above. If the link cannot be dropped, the row gets its "*" back and no new connect
    // is sent.
    if (sessionConnected() && !disconnectFromCamera()) {
        updateCameraItemTextStateIndicator(entry, false, true);
        Logger::Instance().log(1, "Error disconnecting from camera %s, while toggling the connection.",
                               address.c_str());
        Logger::Instance().log(
            11,
            "BrowserSidebarCamerasWidget::onConnectToCamera: Error disconnecting from camera "
            "%s, while toggling the connection.",
            address.c_str());
        return;
    }
    if (connectToCamera(entry)) {
        Logger::Instance().log(11, "BrowserSidebarCamerasWidget::onConnectToCamera: Connected to camera %s.",
                               address.c_str());
    } else {
        updateCameraItemTextStateIndicator(entry, false, false);
        Logger::Instance().log(1, "Error connecting to camera %s, while toggling the connection.",
                               address.c_str());
        Logger::Instance().log(
            11, "BrowserSidebarCamerasWidget::onConnectToCamera: Error connecting to camera %s.",
            address.c_str());
    }
}

void BrowserSidebarCamerasWidget::onDisconnectFromCamera()
{
    QListWidgetItem* const entry = currentItem();
    std::string const address = addressOf(entry);
    if (address.empty() || !m_controller)
        return;
    Logger::Instance().log(
        11, "BrowserSidebarCamerasWidget::onDisconnectFromCamera: Disconnecting from camera %s.",
        address.c_str());
    // Only the camera that holds the live connection can be disconnected; for another row the
    // request is logged and dropped before a mark is set.
    if (!isSessionCamera(entry) || !sessionConnected()) {
        Logger::Instance().log(
            11, "BrowserSidebarCamerasWidget::onDisconnectFromCamera: Camera %s was not connected.",
            address.c_str());
        return;
    }
    updateCameraItemTextStateIndicator(entry, true, false);
    if (disconnectFromCamera()) {
        Logger::Instance().log(
            11, "BrowserSidebarCamerasWidget::onDisconnectFromCamera: Disconnected from camera %s.",
            address.c_str());
    } else {
        updateCameraItemTextStateIndicator(entry, false, true);
        Logger::Instance().log(1, "Error disconnecting from camera %s.", address.c_str());
        Logger::Instance().log(
            11, "BrowserSidebarCamerasWidget::onDisconnectFromCamera: Error disconnecting from camera %s.",
            address.c_str());
    }
}

void BrowserSidebarCamerasWidget::onRefreshCameras()
{
    // The placeholder stands in until the restarted search reports and addCamerasToList replaces
    // it.
    clear();
    addPlaceholder(searching);
    m_browser->start();
}

void BrowserSidebarCamerasWidget::onCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
}

void BrowserSidebarCamerasWidget::onCameraConnectionStateChanged(bool connected, std::string address)
{
    Logger::Instance().log(
        11, "BrowserSidebarCamerasWidget::onCameraConnectionStateChanged: Camera %s is now %s.",
        address.c_str(), connected ? "connected" : "disconnected");
    // The request is answered, so a later failure report, such as one from the session's own
    // retries after a lost link, opens no message box.
    if (connected)
        m_connectAsked = false;
    // Found by address, since the rows may have been rebuilt after the request. With connected
    // false this also removes a "~" left by a disconnect.
    updateCameraItemTextStateIndicator(address, false, connected);
}

void BrowserSidebarCamerasWidget::onBrowserDirectoryChanged(QString const& folder)
{
    // The folder is passed on as UTF-8 bytes, the same path to the camera session and to the
    // stream server, whichever of them exist.
    m_outputFolder = folder.toUtf8();
    std::string const path = m_outputFolder.toStdString();
    if (m_controller && m_controller->camera)
        m_controller->camera->setOutputDirectory(path);
    if (m_streamServer)
        m_streamServer->setOutputPath(path);
}

void BrowserSidebarCamerasWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // exec() below runs its own event loop, in which another context-menu event could arrive; the
    // flag keeps a second menu from opening on top.
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    TovaMenu* menu = TovaWidgetFactory::newMenu();
    menu->addAction(tr("Refresh Camera List"), this, &BrowserSidebarCamerasWidget::onRefreshCameras);
    menu->addSeparator();
    QAction* const connectAction =
        menu->addAction(tr("Connect"), this, &BrowserSidebarCamerasWidget::onConnectToCamera);
    QAction* const disconnectAction =
        menu->addAction(tr("Disconnect"), this, &BrowserSidebarCamerasWidget::onDisconnectFromCamera);
    // Both start disabled and at most one is enabled. Over empty space or a placeholder the
    // address is empty, which leaves just the refresh usable.
    connectAction->setEnabled(false);
    disconnectAction->setEnabled(false);
    QListWidgetItem* const under = itemAt(event->pos());
    if (!addressOf(under).empty()) {
        if (isSessionCamera(under) && sessionConnected())
            disconnectAction->setEnabled(true);
        else
            connectAction->setEnabled(true);
    }
    menu->exec(event->globalPos());
    // Deleted from the event loop, after events still pending for the menu's actions have had
    // their turn.
    menu->deleteLater();
    m_menuOpen = false;
}

void BrowserSidebarCamerasWidget::showEvent(QShowEvent* event)
{
    ListWidgetWithoutScrollbars::showEvent(event);
}

void BrowserSidebarCamerasWidget::hideEvent(QHideEvent* event)
{
    ListWidgetWithoutScrollbars::hideEvent(event);
}
