#pragma once

#include <QWidget>

class CameraController;
class PreviewWidget;
class QAction;
class QFrame;
class QSplitter;
class QStackedWidget;
class SecondMonitorEventFilter;
class TovaMainWindow;
class VideoWindow;
class ZarnTovaPreferences;

namespace K7QStreamServer {
class StreamServer;
}

// The centre of the main window: page 0 holds the viewer, page 1 the camera's top bar, live preview and
// control panel. It follows the camera connection and the workspace mode, and moves the viewer's picture
// to a frameless window on a second display and back. GUI thread only.
class CentralPanel : public QWidget
{
    Q_OBJECT
public:
    CentralPanel(VideoWindow* viewer, QWidget* displayWidget, QAction* monitorAction,
                 CameraController* cameraController, K7QStreamServer::StreamServer* streamServer,
                 PreviewWidget* preview, TovaMainWindow* mainWindow, QWidget* parent = nullptr);
    ~CentralPanel() override;

    void connectTo(ZarnTovaPreferences* preferences);
    bool videoOnSecondMonitor() const;
    QSplitter* videoPanel() const { return m_videoPanel; }
    QStackedWidget* pages() const { return m_pages; }
    // The frameless window on the second display, or none while the picture is in the panel.
    QFrame* secondMonitorWindow() const { return m_secondMonitorWindow; }

    void moveVideoToDisplay(int index);
    void restoreVideoInPanel();

    bool event(QEvent* event) override;

signals:
    void secondMonitorToggled(bool on);
    // A take of the camera panel that the stream server ended before its stop, in the server's words.
    void takeEndedEarly(QString const& text);

public slots:
    void onScreenCountChanged(int count);
    void onSecondMonitorIndexChanged(int index);
    void onCameraConnectionChanged(bool connected);
    void changeStackPlayerView();
    void onAppModeChanged(int mode);
    void onClipOpenRequested();
    void onShowTetherViewRequested();
    void onAppClosing();
    void onMonitorButtonToggled(bool on);

private:
    void onScreensChanged();
    void moveSceneToScreen(QWidget* host);
    int secondMonitorIndex() const;
    // Stores the index without announcing it and writes that one key to the preferences file.
    void resetSecondMonitorIndex();
    void savePlayState();
    void restorePlayState();
    void setMonitorActionChecked(bool checked);

    VideoWindow* m_viewer;
    QWidget* m_displayWidget;
    QAction* m_monitorAction;
    CameraController* m_cameraController;
    TovaMainWindow* m_mainWindow;
    ZarnTovaPreferences* m_preferences = nullptr;
    QSplitter* m_videoPanel;
    QStackedWidget* m_pages;
    QFrame* m_secondMonitorWindow = nullptr;
    SecondMonitorEventFilter* m_eventFilter;
    int m_mode = 0;
    bool m_polished = false;
    bool m_cameraViewPending = false;
};
