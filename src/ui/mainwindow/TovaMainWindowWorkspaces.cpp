// The six workspace modes of the main window: the switch, the per-mode defaults, the layout resets and
// the still picture that hides the re-layout.
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/Logger.h"
#include "prefs/reader/PreferenceReader.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/mainwindow/CentralPanel.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/tools/scopes/ScopesTool.h"
#include "ui/widgets/DockPanel.h"

#include <QAction>
#include <QPainter>
#include <QSplashScreen>
#include <QTabBar>

namespace {

struct ModeLayout
{
    char const* screenName;
    int left, right, top, bottom;
};

// The mode number is the row index: mode 3, Stills Color, starts with left 500, right 400, top 200
// and bottom 325.
ModeLayout const ModeLayouts[] = {
    {"Motion Edit", 750, 400, 200, 350},    {"Motion Export", 1200, 600, 200, 500},
    {"Stills Import", 1200, 400, 200, 500}, {"Stills Color", 500, 400, 200, 325},
    {"Stills Export", 1200, 600, 200, 500}, {"Transcode", 1200, 600, 200, 550},
};
// A further mode needs a row in both tables, a higher count here and its number in the list of
// `resetLayoutAllModes`.
constexpr int ModeCount = 6;

// One column per mode of the defaults written into a fresh workspace group.
struct ModeDefaults
{
    bool bottomRightAsCorner;
    bool leftCollapsed;
    bool topCollapsed;
    bool bottomCollapsed;
    int leftPanelTabState;
    bool writesSidebarWidth;
};

// Same row order as `ModeLayouts`, with values matched to fields by position. Row 0, for example,
// starts with only the bottom dock collapsed.
ModeDefaults const Defaults[] = {
    {false, false, false, true, 2, false},  {false, false, false, false, 2, false},
    {false, false, true, false, 1, true},   {false, true, true, false, 2, true},
    {false, false, false, false, 2, false}, {true, false, false, false, 2, false},
};

// `activate` emits `triggered` as a user's choice would. A checked action is left alone, so its
// workspace is not entered twice.
void activateUnlessChecked(QAction* action)
{
    if (action != nullptr && !action->isChecked())
        action->activate(QAction::Trigger);
}

} // namespace

void TovaMainWindow::doModeTabChange(int mode)
{
    // Callers give 0 to 5; anything else would index past the tables.
    if (mode < 0 || mode >= ModeCount)
        return;
    if (previousMode != -1) {
        // A timer still running from a quick earlier switch would otherwise fire in the middle of
        // this one.
        transitionScreenshotTimer.stop();
        showTransitionScreenshot();
    }
    // Has to come before `modeSettings` changes, or the old mode's layout would be stored in the
    // new mode's group.
    saveSettings(settings, workspaceName(modeSettings));

    modeSettings = ModeSettings(mode);
    if (centralPanel != nullptr)
        centralPanel->onAppModeChanged(mode);

    loadSettings(settings, workspaceName(mode));
    show();
    loadAfterShowSettings(settings, workspaceName(mode));

    Logger::Instance().screenView(ModeLayouts[mode].screenName);
    topDock()->setVisible(mode == ModeMotion);
    leftDock()->setVisible(mode != ModeStillsColor);

    if (plxMenuBar != nullptr && plxMenuBar->videoOnSecondMonitorAction->isChecked()) {
        if (mode == ModeMotion) {
            // `toggleCollapsed` flips the state, so without this check a collapsed dock would
            // open.
            if (!topDock()->isCollapsed())
                topDock()->toggleCollapsed();
            if (secondMonitorPlaceholder != nullptr)
                secondMonitorPlaceholder->hide();
            if (detachedTopTab != nullptr)
                detachedTopTab->show();
        } else {
            if (secondMonitorPlaceholder != nullptr)
                secondMonitorPlaceholder->show();
            if (detachedTopTab != nullptr)
                detachedTopTab->hide();
        }
    }

    bool startingSizes = false;
    if (mode < firstShowPending.size()) {
        // Both flags must be set for the starting sizes to apply, and both are cleared at once.
        // After a reset, the first entry to mode 3 takes 500, 400, 200, 325; the next restores the
        // stored splitters.
        startingSizes = firstShowPending[mode] && defaultsPending[mode];
        defaultsPending[mode] = false;
        firstShowPending[mode] = false;
    }

    emit setWorkingModeSig(modeSettings);
    // The sizes go to the splitters once the panels have taken the mode: the previous mode's viewer
    // controls would squeeze them. A mode that takes its starting sizes has no stored layout to restore.
    if (startingSizes) {
        ModeLayout const& sizes = ModeLayouts[mode];
        setInitialSizes(sizes.left, sizes.right, sizes.top, sizes.bottom);
    } else {
        restoreSplittersOnceLaidOut(settings, workspaceName(mode));
    }
    transitionScreenshotTimer.start();
    // Set before the tab moves: `setCurrentIndex` emits `currentChanged`, and `modeTabChanged`
    // would start a nested switch if `previousMode` still held the old mode.
    previousMode = mode;
    modeTabBar()->setCurrentIndex(mode);
}

// Both values have to match. At the start `previousMode` is -1, so the tab of the preset mode
// still gets its first full switch.
void TovaMainWindow::modeTabChanged(int index)
{
    // The switch moves the tab bar to its own mode at its end: that is no second switch.
    if (index == previousMode && index == int(modeSettings))
        return;
    doModeTabChange(index);
}

void TovaMainWindow::setModeMotionEdit()
{
    // If the action has already brought the window to this tab, the call below changes nothing and
    // emits nothing.
    activateUnlessChecked(motionWorkspaceAction());
    modeTabBar()->setCurrentIndex(ModeMotion);
}

void TovaMainWindow::setModeMotionExport()
{
    activateUnlessChecked(motionWorkspaceAction());
    modeTabBar()->setCurrentIndex(ModeMotionExport);
}

void TovaMainWindow::setModeStillsExport()
{
    activateUnlessChecked(stillsWorkspaceAction());
    modeTabBar()->setCurrentIndex(ModeStillsExport);
}

void TovaMainWindow::onNewProjectOpened()
{
    // Saves and reloads the same mode's group and emits the mode signal again; the tab stays put,
    // so no further switch follows.
    doModeTabChange(modeSettings);
}

void TovaMainWindow::showTimelinePanel()
{
    if (!clipSettingsPanel)
        return;
    ZarnWorkspace::DockPanel* dock = nullptr;
    // The panel answers with the side it sits on. For any other answer `dock` stays null and no
    // dock is opened.
    switch (clipSettingsPanel->showTimelinePanel()) {
    case AccordionSidePanel::Left:
        dock = leftDock();
        break;
    case AccordionSidePanel::Right:
        dock = rightDock();
        break;
    case AccordionSidePanel::Bottom:
        dock = bottomDock();
        break;
    default:
        break;
    }
    if (dock && dock->isCollapsed())
        dock->setCollapsed(false);
}

void TovaMainWindow::setBottomLeftAsCornerTop(bool corner)
{
    showTransitionScreenshot();
    setBottomLeftAsCorner(corner);
    closeTransitionScreenshot();
}

void TovaMainWindow::setBottomRightAsCornerTop(bool corner)
{
    showTransitionScreenshot();
    setBottomRightAsCorner(corner);
    closeTransitionScreenshot();
}

void TovaMainWindow::showTransitionScreenshot()
{
    QPixmap picture = grab(rect());
    // The waveform is painted in only when the top dock is open and visible; otherwise it would
    // cover other parts of the picture.
    if (!topDock()->isCollapsed() && topDock()->isVisible() && scopesTool != nullptr) {
        // The waveform view does not appear in a grab: paint its last image by hand.
        if (QImage const* waveform = scopesTool->getWaveformViewImage(); waveform && !waveform->isNull()) {
            QRect const where(scopesTool->getWaveformViewXPos(), scopesTool->getWaveformViewYPos(),
                              scopesTool->getWaveformViewSize().width(),
                              scopesTool->getWaveformViewSize().height());
            QPainter painter(&picture);
            painter.fillRect(where, Qt::black);
            painter.drawImage(where.topLeft(),
                              waveform->scaled(where.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    transitionScreenshot->setPixmap(picture);
    // `geometry()` leaves out the window frame, as the grab of `rect()` does, so picture and
    // window contents coincide.
    transitionScreenshot->setGeometry(geometry());
    transitionScreenshot->show();
}

void TovaMainWindow::closeTransitionScreenshot()
{
    if (transitionScreenshot != nullptr)
        transitionScreenshot->hide();
}

void TovaMainWindow::resetLayoutCurrentMode()
{
    resetLayouts({int(modeSettings)});
}

void TovaMainWindow::resetLayoutAllModes()
{
    resetLayouts({0, 1, 2, 3, 4, 5});
}

// Modes must lie in 0 to 5, as they index the pending flags. Modes other than the current one keep
// their flags until they are next entered.
void TovaMainWindow::resetLayouts(QList<int> const& modes)
{
    for (int mode : modes) {
        settings.beginGroup(workspaceName(mode));
        // An empty key removes everything in the open group, so this must stay between
        // `beginGroup` and `endGroup`.
        settings.remove(QString());
        settings.endGroup();
        firstShowPending[mode] = true;
        defaultsPending[mode] = true;
    }
    setDefaultModeSettings();
    // Saving is off while the current mode is entered again: the layout on the screen must not be
    // written over the fresh defaults.
    resettingLayout = true;
    doModeTabChange(modeSettings);
    resettingLayout = false;
}

// Writes defaults for pending modes only and leaves the flags set; `doModeTabChange` clears them.
void TovaMainWindow::setDefaultModeSettings()
{
    // Read before a mode's group is opened, since the same key also exists inside the groups. It
    // gives 0 if nothing is stored.
    int const sidebarWidth =
        PreferenceReader(settings).readInt(QStringLiteral("left_panel_sidebar_width"), 0);
    for (int mode = 0; mode < ModeCount; ++mode) {
        if (!defaultsPending[mode])
            continue;
        ModeDefaults const& d = Defaults[mode];
        settings.beginGroup(workspaceName(mode));
        settings.setValue(QStringLiteral("bottom_left_as_corner"), false);
        settings.setValue(QStringLiteral("bottom_right_as_corner"), d.bottomRightAsCorner);
        settings.setValue(QStringLiteral("left_collapsed"), d.leftCollapsed);
        settings.setValue(QStringLiteral("right_collapsed"), false);
        settings.setValue(QStringLiteral("top_collapsed"), d.topCollapsed);
        settings.setValue(QStringLiteral("bottom_collapsed"), d.bottomCollapsed);
        settings.setValue(QStringLiteral("left_panel_expanded"), false);
        settings.setValue(QStringLiteral("left_panel_tab_state"), d.leftPanelTabState);
        if (d.writesSidebarWidth)
            settings.setValue(QStringLiteral("left_panel_sidebar_width"), sidebarWidth);
        settings.endGroup();
    }
}
