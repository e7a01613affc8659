#pragma once
// A main window with the panels its modes, full-screen and action paths reach: a real viewer in a real
// centre panel, the scopes in the top panel and the application's menu bar, over a private preferences file.

#include "core/ScopedEnvironment.h"
#include "ui/app/PlxTestApplication.h"
#include "support/TempDir.h"
#include "timeline/SharedTimelineContext.h"

#include "camera/stream/StreamServer.h"
#include "clip/AutoSaveVmkManager.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "core/ZarnApplication.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/mainwindow/TopPanel.h"
#include "ui/mainwindow/TovaMainWindow.h"
#include "ui/tether/CameraController.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/DockPanel.h"
#include "ui/widgets/TovaErrorDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSplashScreen>
#include <QTest>
#include <QStackedWidget>

#include <memory>

// The window's members that its construction makes.
class TovaMainWindowTestAccess
{
public:
    static VideoWindow*& videoWindow(TovaMainWindow& w) { return w.videoWindow; }
    static PLXMenuBar*& menuBar(TovaMainWindow& w) { return w.plxMenuBar; }
    static CentralPanel*& centralPanel(TovaMainWindow& w) { return w.centralPanel; }
    static TopPanel*& topPanel(TovaMainWindow& w) { return w.topPanel; }
    static ScopesTool*& scopesTool(TovaMainWindow& w) { return w.scopesTool; }
    static LookMemoryBank*& lookMemoryBank(TovaMainWindow& w) { return w.lookMemoryBank; }
    static ColorCorrection* colorCorrection(TovaMainWindow& w) { return w.colorCorrection; }
    static CameraController* cameraController(TovaMainWindow& w) { return w.cameraController; }
    static timeline_win* timelineWindow(TovaMainWindow& w) { return w.timelineWindow; }
    static ZarnTovaApplicationActions* applicationActions(TovaMainWindow& w) { return w.applicationActions; }
    static TovaNonModalErrorDialog*& errorDialog(TovaMainWindow& w) { return w.errorDialog; }
    static ExportViewAggregate*& exportView(TovaMainWindow& w) { return w.exportView; }
    static QMap<int, bool>& defaultsPending(TovaMainWindow& w) { return w.defaultsPending; }
    static QSplashScreen* transitionScreenshot(TovaMainWindow& w) { return w.transitionScreenshot; }
    static QFrame* fullscreenVideoFrame(TovaMainWindow& w) { return w.fullscreenVideoFrame; }
    static QShortcut* fullscreenShortcut(TovaMainWindow& w) { return w.fullscreenShortcut; }
    static QWidget* secondMonitorPlaceholder(TovaMainWindow& w) { return w.secondMonitorPlaceholder; }
    static QWidget* detachedTopTab(TovaMainWindow& w) { return w.detachedTopTab; }
    static QTimer& settingsSaveTimer(TovaMainWindow& w) { return w.settingsSaveTimer; }
    // What the desktop's session manager asks before the session ends.
    static bool askBeforeSessionEnds(TovaMainWindow& w, bool mayAsk)
    {
        return w.askBeforeSessionEnds(mayAsk);
    }
};

namespace mainwindowtest {

using Access = TovaMainWindowTestAccess;

// The window as its constructor builds and wires it.
struct WiredWindow
{
    WiredWindow()
    {
        window = std::make_unique<TovaMainWindow>();
        TovaMainWindow& w = *window;
        viewer = Access::videoWindow(w);
        scopes = Access::scopesTool(w);
        top = Access::topPanel(w);
        central = Access::centralPanel(w);
        camera = Access::cameraController(w);
    }

    // The start-up: mode 0's layout is in place and shown before the first switch.
    void start() { window->init(); }
    // The start-up, then the window shown and the active one, as the user finds it; false when it never
    // became active.
    bool startShownActive()
    {
        start();
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    TovaMainWindow* operator->() const { return window.get(); }
    PLXMenuBar* menu() const { return Access::menuBar(*window); }

    std::unique_ptr<TovaMainWindow> window;
    VideoWindow* viewer = nullptr;
    ScopesTool* scopes = nullptr;
    TopPanel* top = nullptr;
    CentralPanel* central = nullptr;
    CameraController* camera = nullptr;
};

// Each case gets data and configuration folders of its own (the preferences file and the GPU guard files
// live there), and the stream server an ephemeral port.
class MainWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        plxApplication();
        pellix::test::startSharedTimelineContext();
    }
    void SetUp() override
    {
        environment.set("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("data")));
        environment.set("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.file("config")));
        TovaSettings::App_Preferences_Path = ZarnApplication::appPreferencesPath();
        QDir().mkpath(ZarnApplication::appPreferencesDir());
        TovaSettings settings;
        settings.setValue(QString(TovaMainWindow::StreamGroup) + "/" + TovaMainWindow::StreamUdpPortKey, 0);
    }
    void TearDown() override
    {
        // The sidecar autosave outlives the window: what the case left waiting is saved now, while the case's
        // folders are there, not by its countdown in the next case, whose window would be told of the
        // failure.
        if (AutoSaveVmkManager* const autoSave = AutoSaveVmkManager::Instance())
            autoSave->onQuit();
        Logger::Instance().shutdownAnalyticsNoSubmit();
    }

    pellix::test::TempDir dir;
    ScopedEnvironment environment;
};

} // namespace mainwindowtest
