#pragma once
// The tether program's one window: it owns the camera controller, the stream server and its pool, and lays
// out the top bar, the preview, the camera list, the connection widget and the camera control panel.

#include <QFrame>
#include <QString>

#include <list>
#include <string>

namespace ZarnImageProcessing {
class CpuMemoryPool;
}
namespace K7QStreamServer {
class StreamServer;
}
class CameraBrowserView;
class CameraControlWidget;
class CameraController;
class ConnectionWidget;
class PreviewWidget;
class QAction;
class TopBar;

class TetherWindow : public QFrame
{
    Q_OBJECT
public:
    explicit TetherWindow(ZarnImageProcessing::CpuMemoryPool* pool = nullptr, QWidget* parent = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());
    ~TetherWindow() override;

    static int registerMetaTypes();
    void setAutoConnectAddress(const QString& address);
    bool getAppendToActiveBin() const { return false; }
    std::list<std::string> getRecordedFileList() const;
    void saveSettings();

    CameraController* controller() const { return m_controller; }
    K7QStreamServer::StreamServer* streamServer() const { return m_server; }
    CameraControlWidget* controlPanel() const { return m_panel; }
    PreviewWidget* preview() const { return m_preview; }
    TopBar* topBar() const { return m_topBar; }
    ConnectionWidget* connectionWidget() const { return m_connection; }
    CameraBrowserView* cameraList() const { return m_cameraList; }
    QAction* autoPreviewAction() const { return m_autoPreview; }
    QAction* verboseLoggingAction() const { return m_verboseLogging; }
    ZarnImageProcessing::CpuMemoryPool* pool() const { return m_pool; }

signals:
    void windowClosed();

public slots:
    void onTetherGuide();
    void onEnableStreaming();
    void onVerboseLoggingTriggered(bool checked);
    void onAutoPreviewChanged(bool checked);
    void onAutoPreviewEnabledRemotely(bool enabled);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ZarnImageProcessing::CpuMemoryPool* m_pool;
    bool ownsPool = false;
    CameraController* m_controller = nullptr;
    K7QStreamServer::StreamServer* m_server = nullptr;
    CameraControlWidget* m_panel = nullptr;
    ConnectionWidget* m_connection = nullptr;
    CameraBrowserView* m_cameraList = nullptr;
    PreviewWidget* m_preview = nullptr;
    TopBar* m_topBar = nullptr;
    QAction* m_verboseLogging = nullptr;
    QAction* m_autoPreview = nullptr;
    // The window's height before its minimum last grew it while shown; -1 when that minimum did not.
    int m_heightBeforeGrowth = -1;
};
