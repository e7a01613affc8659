#pragma once

#include "camera/stream/CameraBrowser.h"
#include "ui/bins/ListWidgetWithoutScrollbars.h"

#include <QByteArray>
#include <QMetaType>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CameraController;
namespace K7QStreamServer {
class StreamServer;
}

Q_DECLARE_METATYPE(std::vector<K7QStreamServer::CamInfo>)

// The Cameras section of the browser sidebar: the cameras discovery finds, marked "~" while a request runs
// and "*" for the connected one; a double click or the menu connects, disconnects or switches. Every
// folder the browser shows becomes the session's and the stream server's output folder. Outcomes are log
// lines and marks only.
class BrowserSidebarCamerasWidget : public ListWidgetWithoutScrollbars
{
    Q_OBJECT
public:
    // Microseconds of a steady clock; the waits for the session measure their 7 s against it.
    using Clock = std::function<qint64()>;

    BrowserSidebarCamerasWidget(CameraController* controller, K7QStreamServer::StreamServer* streamServer,
                                QWidget* parent = nullptr,
                                K7QStreamServer::CameraBrowser::InterfaceLister interfaces =
                                    &K7QStreamServer::CameraBrowser::systemInterfaces);
    ~BrowserSidebarCamerasWidget() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    QByteArray outputFolder() const { return m_outputFolder; }

    // The discovery callback, on the discovery thread.
    void onCameraBrowsingFinished(std::vector<K7QStreamServer::CamInfo> const& cameras);
    QListWidgetItem* createCameraItem(int index, QString const& text, QString const& pin,
                                      QString const& address, QString const& type, QString const& version);
    void updateCameraItemTextStateIndicator(QListWidgetItem* entry, bool connecting, bool connected);
    void updateCameraItemTextStateIndicator(std::string& address, bool connecting, bool connected);
    bool connectToCamera(QListWidgetItem* entry);
    bool disconnectFromCamera();
    bool connectToNewCamera(QListWidgetItem* entry);

signals:
    void showTetherView();
    void addCamerasToListSig(std::vector<K7QStreamServer::CamInfo> const& cameras);

public slots:
    void onBrowserDirectoryChanged(QString const& folder);
    void onRefreshCameras();
    void onCollapsed(bool collapsed);
    void onItemDoubleClicked(QListWidgetItem* entry);
    void onItemClicked(QListWidgetItem* entry);
    void onConnectToCamera();
    void onDisconnectFromCamera();
    void addCamerasToList(std::vector<K7QStreamServer::CamInfo> const& cameras);
    void onCameraConnectionStateChanged(bool connected, std::string address);
    // A connection this list asked for that failed: the user is told why.
    void onConnectFailed(QString const& address, QString const& reason);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool isSessionCamera(QListWidgetItem const* entry) const;
    bool sessionConnected() const;
    std::string sessionAddress() const;
    // Runs a local event loop without user input, 50 ms at a time, until done or 7 s passed.
    bool waitFor(std::function<bool()> const& done);
    void addPlaceholder(QString const& text);
    // A box that says it and waits for nothing.
    void tell(QString const& text, QString const& title);

    CameraController* m_controller;
    K7QStreamServer::StreamServer* m_streamServer;
    std::unique_ptr<K7QStreamServer::CameraBrowser> m_browser;
    QByteArray m_outputFolder;
    bool m_menuOpen = false;
    bool m_collapsed = false;
    Clock m_clock;
    int m_waiting = 0;
    // Set while a connection this list asked for has not come up or failed.
    bool m_connectAsked = false;
    // A discovery result that came during a wait; the entries in use stay until the wait ends.
    std::unique_ptr<std::vector<K7QStreamServer::CamInfo>> m_pendingCameras;
};
