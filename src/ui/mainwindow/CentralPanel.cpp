/*
 * Stacks the viewer page and the camera page, and moves the viewer's picture widget between the
 * panel and a frameless window on another display. A move is driven by the monitor action, the
 * preferred screen index or a change in the connected screens, and the action and stored index are
 * corrected when a display disappears. The picture widget has to leave the frameless window before
 * that window is deleted, since a Qt parent deletes its children. A new camera connection does not
 * switch pages at once: it gives the viewer a placeholder and waits for the viewer to report a
 * finished frame.
 */
#include "ui/mainwindow/CentralPanel.h"

#include "ui/tether/CameraControlWidget.h"
#include "ui/tether/CameraController.h"
#include "ui/tether/PreviewWidget.h"
#include "ui/tether/TopBar.h"
#include "core/Logger.h"
#include "core/TovaSettings.h"
#include "prefs/ZarnTovaGeneralSettings.h"
#include "prefs/ZarnTovaPreferences.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "timeline/TimeLine_Core.h"
#include "ui/mainwindow/SecondMonitorEventFilter.h"
#include "viewer/render/SceneMetalWidget.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A stack asks for the least room of its widest page, shown or not: the hidden camera page made the window
// wider than a laptop's screen. This one asks for the shown page's.
class ShownPageStack : public QStackedWidget
{
public:
    ShownPageStack()
    {
        // Layouts keep size hints until told otherwise. Without this call the panel would go on
        // using the minimum size of the page that was left.
        connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    }
    QSize minimumSizeHint() const override
    {
        // A minimum set explicitly on the page is not part of its hint, so the larger value wins
        // in each direction: a hint of 300x200 with a minimum of 400x100 gives 400x200. An empty
        // stack has no current page and falls back to the base class.
        QWidget const* const shown = currentWidget();
        return shown != nullptr ? shown->minimumSizeHint().expandedTo(shown->minimumSize())
                                : QStackedWidget::minimumSizeHint();
    }
};

} // namespace

CentralPanel::CentralPanel(VideoWindow* viewer, QWidget* displayWidget, QAction* monitorAction,
                           CameraController* cameraController, K7QStreamServer::StreamServer* streamServer,
                           PreviewWidget* preview, TovaMainWindow* mainWindow, QWidget* parent)
    : QWidget(parent),
      m_viewer(viewer),
      m_displayWidget(displayWidget),
      m_monitorAction(monitorAction),
      m_cameraController(cameraController),
      m_mainWindow(mainWindow),
      m_videoPanel(new QSplitter(Qt::Vertical)),
      m_pages(new ShownPageStack),
      m_eventFilter(new SecondMonitorEventFilter(viewer, monitorAction, this))
{
    m_videoPanel->addWidget(viewer);
    // The order of the two addWidget calls on the stack fixes the page numbers, 0 for the viewer
    // and 1 for the camera, which the slots below use as literals.
    m_pages->addWidget(m_videoPanel);

    auto* cameraPage = new QWidget;
    auto* cameraLayout = new QVBoxLayout(cameraPage);
    cameraLayout->setContentsMargins(0, 0, 0, 0);
    auto* topBar = new TopBar(cameraPage);
    auto* controls = new CameraControlWidget(CameraControlWidget::MainWindowMode, cameraController, streamServer,
                                             preview, cameraPage);
    cameraLayout->addWidget(topBar);
    if (preview)
        cameraLayout->addWidget(preview);
    cameraLayout->addWidget(controls);
    topBar->connectTo(controls, preview);
    // Told on the stream server's thread.
    connect(controls, &CameraControlWidget::takeEndedEarly, this, &CentralPanel::takeEndedEarly,
            Qt::QueuedConnection);
    m_pages->addWidget(cameraPage);

    // The queued connection runs the slot from the panel's own event loop, not inside the
    // controller's call. The text form of signal and slot is matched at run time, so renaming
    // either one still compiles but breaks the link.
    if (cameraController)
        connect(cameraController, SIGNAL(connected(bool)), this, SLOT(onCameraConnectionChanged(bool)),
                Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::screenAdded, this, &CentralPanel::onScreensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, &CentralPanel::onScreensChanged);
    connect(qApp, SIGNAL(aboutToQuit()), this, SLOT(onAppClosing()));
    connect(viewer, SIGNAL(frameDisplayedFinished()), this, SLOT(changeStackPlayerView()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pages);
}

CentralPanel::~CentralPanel()
{
    {
        // Must be written before restoreVideoInPanel, which clears m_secondMonitorWindow;
        // afterwards the stored value would be false in every case.
        TovaSettings store;
        store.beginGroup(QStringLiteral("window"));
        store.beginGroup(QStringLiteral("video_player"));
        store.setValue(QStringLiteral("on_second_monitor"), m_secondMonitorWindow != nullptr);
        store.endGroup();
        store.endGroup();
    }
    // The picture widget is the frame's child: it goes back to the viewer, which still owns it.
    restoreVideoInPanel();
}

void CentralPanel::connectTo(ZarnTovaPreferences* preferences)
{
    m_preferences = preferences;
    if (preferences)
        connect(preferences, SIGNAL(secondMonitorIndexChanged(int)), this, SLOT(onSecondMonitorIndexChanged(int)));
}

// Goes by the action, not by the window: a checked but disabled action counts as off.
bool CentralPanel::videoOnSecondMonitor() const
{
    return m_monitorAction && m_monitorAction->isEnabled() && m_monitorAction->isChecked();
}

// Qt sends Polish before a widget is first shown. Until then savePlayState and restorePlayState do
// nothing, so moving the picture during start-up leaves the viewer's play state alone.
bool CentralPanel::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
        m_polished = true;
    return QWidget::event(event);
}

// The index counts from 0 in the list of QGuiApplication::screens(), so the fallback 1, used
// without preferences, means the second screen.
int CentralPanel::secondMonitorIndex() const
{
    if (m_preferences && m_preferences->getGeneralSettings())
        return m_preferences->getGeneralSettings()->getSecondMonitorIndex();
    return 1;
}

void CentralPanel::resetSecondMonitorIndex()
{
    if (m_preferences && m_preferences->getGeneralSettings())
        m_preferences->getGeneralSettings()->updateSecondMonitorIndex(1);
    TovaSettings store;
    store.beginGroup(ZarnPreferences::generalGroup);
    store.setValue(ZarnPreferences::secondMonitorIndex, 1);
    store.endGroup();
    // Settings are normally written later; sync forces the write now, so that the status tested
    // next reflects it.
    store.sync();
    if (store.status() != QSettings::NoError)
        Logger::Instance().log(Logger::LevelSevere, "Could not write the preferences file %s",
                               store.fileName().toUtf8().constData());
}

void CentralPanel::savePlayState()
{
    if (m_polished)
        m_viewer->savePlayState();
}

void CentralPanel::restorePlayState()
{
    if (!m_polished)
        return;
    m_viewer->restorePlayState();
    if (m_viewer->view())
        m_viewer->view()->enableCache();
}

// An index outside the list is logged and the picture stays where it is. With two screens, 0 and 1
// are accepted and 2 is refused. It may also be called while the picture is already on another
// display: a new window is then built and the old one deleted.
void CentralPanel::moveVideoToDisplay(int index)
{
    QList<QScreen*> const screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size()) {
        Logger::Instance().log(Logger::LevelCaution, "Screen %d does not exist. Please change your settings.",
                               index);
        return;
    }
    m_viewer->updateGeometry();
    QFrame* const previous = m_secondMonitorWindow;
    QScreen* const screen = screens.at(index);
    QRect const geometry = screen->geometry();

    m_secondMonitorWindow = new QFrame(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // Placed by geometry alone, a window on another X screen lands on screen 0: pick the screen first.
    m_secondMonitorWindow->createWinId();
    m_secondMonitorWindow->windowHandle()->setScreen(screen);
    if (m_viewer->view()) {
        // When the picture goes from one display to another the filter is already installed. Qt
        // then moves it to the front instead of adding it twice, so one removeEventFilter is
        // enough later.
        m_viewer->view()->installEventFilter(m_eventFilter);
        moveSceneToScreen(m_secondMonitorWindow);
    }
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_displayWidget);
    // Setting the layout is what makes the picture widget a child of the new window. The old
    // window may be deleted only after this, or it would take the widget with it.
    m_secondMonitorWindow->setLayout(layout);
    delete previous;
    m_secondMonitorWindow->move(geometry.topLeft());
    // QRect::right() is left + width - 1, hence the + 1: a screen 1920 wide starting at x = 1920
    // has right 3839, and 3839 - 1920 + 1 gives 1920.
    m_secondMonitorWindow->resize(geometry.right() - geometry.left() + 1, geometry.bottom() - geometry.top() + 1);
    m_secondMonitorWindow->show();
    // Showing a new top-level window can take the activation, so it is handed back to the main
    // window to keep the keyboard there.
    window()->activateWindow();
}

// The viewer must have a view; both callers test that first. A host without a native window, or
// one on the same screen, needs no move.
void CentralPanel::moveSceneToScreen(QWidget* host)
{
    // A native child window cannot follow its container to another X screen: it is recreated on the
    // host's screen as a top-level and put under the host's window before the container moves.
    QWindow* const scene = m_viewer->view();
    QWindow* const target = host->windowHandle();
    if (!target || scene->screen() == target->screen())
        return;
    // Qt refuses to set the screen of a child window, so the scene has to be detached before
    // setScreen can have an effect.
    scene->setParent(nullptr);
    scene->setScreen(target->screen());
    scene->setParent(target);
}

// Without a second window this returns at once, so it can be called repeatedly, as the destructor
// does after an earlier restore.
void CentralPanel::restoreVideoInPanel()
{
    if (!m_secondMonitorWindow)
        return;
    m_displayWidget->setWindowFlags(Qt::Widget);
    if (m_viewer->view()) {
        m_viewer->view()->removeEventFilter(m_eventFilter);
        moveSceneToScreen(m_viewer->window());
    }
    // The cast also gives null when the viewer has no layout; the widget then becomes a plain
    // child. Otherwise it goes back in as the second item, with stretch 1.
    if (auto* layout = qobject_cast<QBoxLayout*>(m_viewer->layout()))
        layout->insertWidget(1, m_displayWidget, 1);
    else
        m_displayWidget->setParent(m_viewer);
    // Changing a widget's window flags or parent hides it, so it has to be shown again explicitly.
    m_displayWidget->show();
    m_viewer->updateGeometry();
    delete m_secondMonitorWindow;
    m_secondMonitorWindow = nullptr;
}

void CentralPanel::setMonitorActionChecked(bool checked)
{
    if (m_monitorAction)
        m_monitorAction->setChecked(checked);
}

void CentralPanel::onMonitorButtonToggled(bool on)
{
    // The play state is saved before the picture changes windows and restored once it has arrived,
    // in both directions.
    savePlayState();
    if (on) {
        int const index = secondMonitorIndex();
        Logger::Instance().log(Logger::LevelInfo, "Trying to move video to display: %d", index);
        moveVideoToDisplay(index);
    } else {
        restoreVideoInPanel();
    }
    restorePlayState();
    emit secondMonitorToggled(on);
}

void CentralPanel::onSecondMonitorIndexChanged(int)
{
    if (!videoOnSecondMonitor())
        return;
    moveVideoToDisplay(secondMonitorIndex());
}

void CentralPanel::onScreensChanged()
{
    onScreenCountChanged(QGuiApplication::screens().size());
}

void CentralPanel::onScreenCountChanged(int count)
{
    // Read before anything changes, since disabling or unchecking the action makes
    // videoOnSecondMonitor return false.
    bool const on = videoOnSecondMonitor();
    int const index = secondMonitorIndex();
    // Only an index that names no screen is reset: the user's choice of a display that is still there
    // survives another display coming or going.
    bool const indexLost = index < 0 || index >= count;
    // With one screen left the stored index is kept although it names no screen: a user with index
    // 1 who unplugs the display and plugs it in again still has 1.
    if (count <= 1) {
        if (on) {
            savePlayState();
            restoreVideoInPanel();
            restorePlayState();
            emit secondMonitorToggled(false);
            setMonitorActionChecked(false);
        }
        if (m_monitorAction)
            m_monitorAction->setEnabled(false);
        return;
    }
    if (on) {
        QWindow* const handle = m_secondMonitorWindow ? m_secondMonitorWindow->windowHandle() : nullptr;
        bool const windowLost =
            !handle || !handle->screen() || !QGuiApplication::screens().contains(handle->screen());
        // The picture stays put while its screen exists and the index is valid. Going from three
        // screens to two with index 1 changes nothing if the window's screen remains; with index 2
        // the index is reset to 1 and the picture returns to the panel.
        if (!windowLost && !indexLost)
            return;
        if (indexLost)
            resetSecondMonitorIndex();
        savePlayState();
        restoreVideoInPanel();
        restorePlayState();
        emit secondMonitorToggled(false);
        setMonitorActionChecked(false);
        return;
    }
    if (m_monitorAction)
        m_monitorAction->setEnabled(true);
    if (indexLost)
        resetSecondMonitorIndex();
}

void CentralPanel::onCameraConnectionChanged(bool connected)
{
    if (!connected) {
        m_cameraViewPending = false;
        m_pages->setCurrentIndex(0);
        return;
    }
    // The flag is set before setSource, so a finished frame reported from inside that call is not
    // missed. Disconnecting clears it, which keeps a late frame from opening the camera page after
    // the camera has gone.
    m_cameraViewPending = true;
    m_viewer->setSource(TIMELINE::frame_t(VideoWindow::placeholderTimeline(), 0));
}

void CentralPanel::changeStackPlayerView()
{
    // The viewer reports finished frames during normal playback too; the flag limits the page
    // switch to the first one after a connection.
    if (!m_cameraViewPending)
        return;
    m_pages->setCurrentIndex(1);
    m_cameraViewPending = false;
}

void CentralPanel::onAppModeChanged(int mode)
{
    // Kept so that onClipOpenRequested can give the viewer its mode again when it leaves the
    // camera page.
    m_mode = mode;
    if (mode == 0 || mode == 2 || mode == 6) {
        bool const connected = m_cameraController && m_cameraController->isCameraConnected();
        m_pages->setCurrentIndex(connected ? 1 : 0);
    } else {
        m_pages->setCurrentIndex(0);
    }
}

void CentralPanel::onClipOpenRequested()
{
    if (m_pages->currentIndex() != 1)
        return;
    m_pages->setCurrentIndex(0);
    m_viewer->show();
    m_viewer->setModeVideoWindow(m_mode);
}

void CentralPanel::onShowTetherViewRequested()
{
    // Takes the same path as a new connection, so the viewer gets its placeholder before the page
    // changes. If the camera page is already up, nothing happens.
    if (m_pages->currentIndex() != 1)
        onCameraConnectionChanged(true);
}

void CentralPanel::onAppClosing()
{
    // The window is closed but not deleted, as it is not set to delete itself on close. The
    // pointer stays set, and the destructor still records that the picture was on the second
    // display.
    if (m_secondMonitorWindow)
        m_secondMonitorWindow->close();
    if (m_cameraController)
        m_cameraController->disconnect();
}
