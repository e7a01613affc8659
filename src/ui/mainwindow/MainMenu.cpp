/*
 * Builds the menu tree once in the constructor, then adjusts it as modes change and menus open.
 * The init methods create the menus and their actions, and initMenus connects them only
 * afterwards, because the connections need the finished actions. setModeMenuBar later enables,
 * hides and re-keys items for the current mode. Full-screen video is a round trip: the action
 * disables itself, the main window does the switch, and its reply enables the action again. A
 * separate path turns the tree into JSON through two functions that call each other.
 */
#include "ui/mainwindow/MainMenu.h"

#include "core/Application.h"
#include "core/Logger.h"
#include "core/ZarnApplication.h"
#include "prefs/ZarnVersion.h"
#include "ui/app/ZarnReportSaver.h"
#include "ui/app/ZarnReportShowLogsFolder.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "ui/widgets/ManualOpener.h"
#include "ui/widgets/NoMemoryNotice.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QUndoGroup>

#include <algorithm>
#include <new>

namespace {

// Name of the dynamic property that holds such a key as portable text. The Timeline menu uses it
// for Backspace and the Help menu for H.
char const* const FakeShortcut = "fake_shortcut";

// Keys of the actions in an open menu that widgets serve directly: shown while the menu is open, and no
// shortcut otherwise, so that the key reaches the widget.
void showFakeShortcuts(QMenu* menu, bool show)
{
    for (QAction* action : menu->actions()) {
        // Actions without the property are passed over, so ordinary shortcuts in the same menu are
        // neither set nor cleared.
        QString const key = action->property(FakeShortcut).toString();
        if (key.isEmpty())
            continue;
        action->setShortcut(show ? QKeySequence(key, QKeySequence::PortableText) : QKeySequence());
    }
}

// Declared ahead because dumpAction and dumpMenu call each other, once for each level of submenu.
QJsonArray dumpMenu(QMenu const* menu);

// Writes mostly what departs from a plain item: "enabled" and "visible" appear only when false,
// and "checked" only for checkable actions. The first Copy Look item gives text "Memory &1",
// shortcut "Alt+1", application true and data 0.
QJsonObject dumpAction(QAction const* action)
{
    QJsonObject item;
    if (action->isSeparator()) {
        item.insert(QStringLiteral("separator"), true);
        return item;
    }
    item.insert(QStringLiteral("text"), action->text());
    // Portable text keeps the key names independent of the platform and language. An action with
    // several shortcuts reports the first one.
    QString const shortcut = action->shortcut().toString(QKeySequence::PortableText);
    if (!shortcut.isEmpty())
        item.insert(QStringLiteral("shortcut"), shortcut);
    if (action->shortcutContext() == Qt::ApplicationShortcut)
        item.insert(QStringLiteral("application"), true);
    QString const fake = action->property(FakeShortcut).toString();
    if (!fake.isEmpty())
        item.insert(QStringLiteral("fake_shortcut"), fake);
    if (action->isCheckable())
        item.insert(QStringLiteral("checked"), action->isChecked());
    if (!action->isEnabled())
        item.insert(QStringLiteral("enabled"), false);
    if (!action->isVisible())
        item.insert(QStringLiteral("visible"), false);
    // Tests for validity, not for a non-zero value, so that the first memory, whose data is 0, is
    // still written.
    if (action->data().isValid())
        item.insert(QStringLiteral("data"), action->data().toInt());
    if (action->menu() != nullptr)
        item.insert(QStringLiteral("menu"), dumpMenu(action->menu()));
    return item;
}

QJsonArray dumpMenu(QMenu const* menu)
{
    QJsonArray items;
    for (QAction const* action : menu->actions())
        items.append(dumpAction(action));
    return items;
}

bool inModes(int mode, std::initializer_list<int> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

} // namespace

PLXMenuBar::PLXMenuBar(boost::shared_ptr<PluginManager> const& pluginManager,
                       ZarnTovaPreferencesDialogLauncher* preferencesLauncher,
                       boost::shared_ptr<ZarnWebSiteHandler> const& webSiteHandler, QWidget* mainWindow)
    : QMenuBar(nullptr),
      pluginManager(pluginManager),
      preferencesLauncher(preferencesLauncher),
      webSiteHandler(webSiteHandler),
      mainWindow(mainWindow)
{
    // In the window on every desktop: a global menu would take Alt+F and Alt+W away from the window.
    setNativeMenuBar(false);
    initMenus();
}

// Submenus are left out of the list because they have owners: the recent projects and shallow
// export menus belong to the main window, the two look menus to the Edit menu. The workspace
// action group goes with its menu.
PLXMenuBar::~PLXMenuBar()
{
    // Top-level menus have no parent.
    for (QMenu* menu : {fileMenu, editMenu, viewMenu, projectMenu, timelineMenu, workspaceMenu, windowMenu,
                        helpMenu})
        delete menu;
}

QAction* PLXMenuBar::makeAction(QMenu* menu, QString const& text, QString const& shortcut)
{
    // The main window owns the action when there is one, so deleting the menu does not delete the
    // action. An empty shortcut text leaves the action without a key.
    auto* action = new QAction(text, mainWindow != nullptr ? static_cast<QObject*>(mainWindow) : this);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    menu->addAction(action);
    return action;
}

void PLXMenuBar::initMenus()
{
    initFileMenu();
    initEditMenu();
    initViewMenu();
    initProjectAndTimelineMenus();
    initWorkspaceMenu();
    initWindowMenu();
    initHelpMenu();

    // The main window is known here as a plain QWidget, so its signals and slots are connected by
    // name. These names are checked at run time: renaming a slot there still compiles, but the
    // connection then fails with a warning.
    connect(quitAction, SIGNAL(triggered()), mainWindow, SLOT(close()));
    connect(this, SIGNAL(toggleFullScreenVideoSig(bool)), mainWindow, SLOT(toggleFullscreenVideo(bool)));
    connect(fullscreenVideoAction, &QAction::toggled, this, &PLXMenuBar::disableFullScreenVideoAction);
    // The signal's argument becomes the enabled state, so the main window has to send true for the
    // action to be usable again.
    connect(mainWindow, SIGNAL(doneToggleFullscreenVideo(bool)), fullscreenVideoAction, SLOT(setEnabled(bool)));
    // toggle() flips the check mark whatever it is, so this signal turns the video off only while
    // the action is checked. The change then takes the same route as a click by the user.
    connect(mainWindow, SIGNAL(disableFullscreenVideo()), fullscreenVideoAction, SLOT(toggle()));
    connect(toggleFullScreenModeAction, SIGNAL(triggered()), mainWindow, SLOT(toggleFullscreenMode()));
    connect(timelineMenu, &QMenu::aboutToShow, this, &PLXMenuBar::onTimelineMenuAboutToShow);
    connect(timelineMenu, &QMenu::aboutToHide, this, &PLXMenuBar::onTimelineMenuAboutToHide);
    connect(manualAction, &QAction::triggered, this, &PLXMenuBar::launchPLXManualPdf);
    connect(helpMenu, &QMenu::aboutToShow, this, &PLXMenuBar::onHelpMenuAboutToShow);
    connect(helpMenu, &QMenu::aboutToHide, this, &PLXMenuBar::onHelpMenuAboutToHide);
}

void PLXMenuBar::initFileMenu()
{
    fileMenu = new QMenu(tr("&File"));
    addMenu(fileMenu);
    // makeAction appends to the menu, so the order of these calls is the order of the items on
    // screen.
    newProjectAction = makeAction(fileMenu, tr("&New Project"), QStringLiteral("Ctrl+Shift+N"));
    openClipAction = makeAction(fileMenu, tr("Open &Clip..."));
    openFolderAction = makeAction(fileMenu, tr("Open Folder..."));
    openProjectAction = makeAction(fileMenu, tr("&Open Project..."), QStringLiteral("Ctrl+O"));
    recentProjectsMenu = new QMenu(tr("Open &Recent Project"), mainWindow);
    fileMenu->addMenu(recentProjectsMenu);
    fileMenu->addSeparator();
    saveProjectAction = makeAction(fileMenu, tr("&Save Project"), QStringLiteral("Ctrl+S"));
    saveProjectAsAction = makeAction(fileMenu, tr("Save Project &As..."));
    restoreProjectAction = makeAction(fileMenu, tr("Restore Project..."));
    fileMenu->addSeparator();
    closeProjectAction = makeAction(fileMenu, tr("&Close Project"), QStringLiteral("Shift+Ctrl+C"));
    fileMenu->addSeparator();
    saveLookHalcyneAction = makeAction(fileMenu, tr("Save Current Look for Halcyne..."));
    saveLookSolvaneMerrowinAction = makeAction(fileMenu, tr("Save Current Look for Solvane/Merrowin..."));
    fileMenu->addSeparator();
    lutCreatorAction = makeAction(fileMenu, tr("QLM2 LUT Creator"));
    fileMenu->addSeparator();
    importAction = makeAction(fileMenu, tr("Import..."), QStringLiteral("Ctrl+I"));
    shallowExportMenu = new QMenu(tr("Export (shallow)"), mainWindow);
    fileMenu->addMenu(shallowExportMenu);
    exportEdlAction = makeAction(shallowExportMenu, tr("EDL (CMX 3600)"));
    exportXmlAction = makeAction(shallowExportMenu, tr("FCP XML"));
    exportFcpxXmlAction = makeAction(shallowExportMenu, tr("FCP-X XML"));
    sendXmlToPremiereAction = makeAction(shallowExportMenu, tr("Send FCP XML to Pr"));
    exportAction = makeAction(fileMenu, tr("&Export..."), QStringLiteral("Ctrl+E"));
    // Ctrl+E belongs to whichever export item the workspace shows; until the first workspace, to Export.
    exportStillsAction = makeAction(fileMenu, tr("&Export Stills..."));
    fileMenu->addSeparator();
    quitAction = makeAction(fileMenu, tr("&Quit"));
    // The desktop's Quit key; a platform without one (offscreen, as on Windows) still gets the Linux key.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(QStringLiteral("Ctrl+Q"), QKeySequence::PortableText);
    quitAction->setShortcuts(quitKeys);
    // Only where menus are native does the role move the item.
    quitAction->setMenuRole(QAction::QuitRole);
}

void PLXMenuBar::initEditMenu()
{
    editMenu = new QMenu(tr("&Edit"));
    addMenu(editMenu);
    Application* const application = Application::get();
    QUndoGroup* group = application != nullptr ? application->getUndoGroup() : nullptr;
    // A fresh group has no undo stack, so the actions made from it stay disabled, yet undoAction
    // and redoAction are never null for the code that uses them.
    if (group == nullptr) {
        Logger::Instance().log(Logger::LevelWarning, "PLXMenuBar: no undo group, the undo items stay disabled");
        group = fallbackUndoGroup = new QUndoGroup(this);
    }
    QObject* const actionParent = mainWindow != nullptr ? static_cast<QObject*>(mainWindow) : this;
    // Actions made by the group follow it by themselves: their text and enabled state change with
    // the active stack.
    undoAction = group->createUndoAction(actionParent, QString());
    undoAction->setShortcuts(QKeySequence::Undo);
    redoAction = group->createRedoAction(actionParent, QString());
    redoAction->setShortcuts(QKeySequence::Redo);
    // A step that finds no memory takes itself back whole (a batch over many clips does) and stays where it
    // was on the stack: the window says so and goes on.
    auto const guarded = [group](QAction* action, void (QUndoGroup::*run)(), char const* slot,
                                 char const* what) {
        // The group's own connection has to go first, or one click would undo two steps. If it
        // cannot be removed, the action keeps it and works without the memory notice.
        if (!QObject::disconnect(action, SIGNAL(triggered()), group, slot))
            return;
        // The exception is caught inside the lambda because Qt does not support exceptions that
        // leave a slot. Using the group as context drops the connection when the group is
        // destroyed.
        QObject::connect(action, &QAction::triggered, group, [group, run, what] {
            // Read before the step runs, because after a successful undo undoText() already names
            // the next step. A step without a name leaves a trailing space, which trimmed()
            // removes.
            QString const text = QString::fromLatin1(what) + QLatin1Char(' ') +
                                 (run == &QUndoGroup::undo ? group->undoText() : group->redoText());
            try {
                (group->*run)();
            } catch (std::bad_alloc const&) {
                tellNoMemory(text.trimmed());
            }
        });
    };
    guarded(undoAction, &QUndoGroup::undo, SLOT(undo()), "undo");
    guarded(redoAction, &QUndoGroup::redo, SLOT(redo()), "redo");
    editMenu->addAction(undoAction);
    editMenu->addAction(redoAction);
    editMenu->addSeparator();
    copyLookMenu = editMenu->addMenu(tr("&Copy Look"));
    pasteLookMenu = editMenu->addMenu(tr("&Paste Look"));
    // Memory 3 gets Alt+3 for copy, Ctrl+3 for paste and data 2. The data is the zero-based slot
    // and equals the action's index in copyLookActions and pasteLookActions.
    for (int k = 1; k <= 6; ++k) {
        QAction* copy = makeAction(copyLookMenu, tr("Memory &%1").arg(k), QStringLiteral("Alt+%1").arg(k));
        QAction* paste = makeAction(pasteLookMenu, tr("Memory &%1").arg(k), QStringLiteral("Ctrl+%1").arg(k));
        for (QAction* action : {copy, paste}) {
            action->setData(k - 1);
            // Application-wide context lets the keys work while another window of the program is
            // active.
            action->setShortcutContext(Qt::ApplicationShortcut);
        }
        copyLookActions.append(copy);
        pasteLookActions.append(paste);
    }
    editMenu->addSeparator();
    // Without a launcher preferencesAction stays null, so code that uses this public pointer must
    // test it.
    if (preferencesLauncher != nullptr) {
        preferencesAction = preferencesLauncher->createAction(mainWindow);
        preferencesAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+,"), QKeySequence::PortableText));
        editMenu->addAction(preferencesAction);
    } else {
        Logger::Instance().log(Logger::LevelWarning, "PLXMenuBar: no preferences launcher, no Preferences item");
    }
}

void PLXMenuBar::initViewMenu()
{
    viewMenu = new QMenu(tr("&View"));
    addMenu(viewMenu);
    fullscreenVideoAction = makeAction(viewMenu, tr("&Fullscreen Video"));
    fullscreenVideoAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+F"), QKeySequence::PortableText));
    fullscreenVideoAction->setShortcutContext(Qt::ApplicationShortcut);
    fullscreenVideoAction->setCheckable(true);
    toggleFullScreenModeAction = makeAction(viewMenu, tr("&Toggle Full Screen Mode"));
    toggleFullScreenModeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F"), QKeySequence::PortableText));
    videoOnSecondMonitorAction = makeAction(viewMenu, tr("Video on Second &Monitor"));
    videoOnSecondMonitorAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Right"), QKeySequence::PortableText));
    videoOnSecondMonitorAction->setCheckable(true);
    // The screens are counted once, while the menu is built: one screen greys the item out, two
    // leave it enabled.
    if (QGuiApplication::screens().size() <= 1)
        videoOnSecondMonitorAction->setEnabled(false);
    // Separates these items from the ones addApplicationViewActions appends. Until then QMenu does
    // not draw it, since separators at the end of a menu are collapsed by default.
    viewMenu->addSeparator();
}

// Call it once, after construction. The menu shows the actions but does not take ownership, so the
// caller must keep them alive as long as the bar uses them.
void PLXMenuBar::addApplicationViewActions(QAction* toggleSidePanels, QAction* toggleAllPanels,
                                           QAction* fitTimeline)
{
    toggleSidePanelsAction = toggleSidePanels;
    toggleAllPanelsAction = toggleAllPanels;
    fitTimelineAction = fitTimeline;
    viewMenu->addAction(toggleSidePanelsAction);
    viewMenu->addAction(toggleAllPanelsAction);
    viewMenu->addSeparator();
    viewMenu->addAction(fitTimelineAction);
}

void PLXMenuBar::initProjectAndTimelineMenus()
{
    projectMenu = new QMenu(tr("&Project"));
    addMenu(projectMenu);
    newBinAction = makeAction(projectMenu, tr("New &Bin"), QStringLiteral("Ctrl+B"));
    newSequenceAction = makeAction(projectMenu, tr("New &Sequence"), QStringLiteral("Ctrl+N"));

    timelineMenu = new QMenu(tr("&Timeline"));
    addMenu(timelineMenu);
    deleteSlugsAction = makeAction(timelineMenu, tr("&Delete Slug(s)"));
    // Stored as portable text because showFakeShortcuts parses it back in the same format.
    deleteSlugsAction->setProperty(FakeShortcut, QKeySequence(Qt::Key_Backspace).toString(QKeySequence::PortableText));
}

void PLXMenuBar::initWorkspaceMenu()
{
    workspaceMenu = new QMenu(tr("&Workspace"));
    addMenu(workspaceMenu);
    // Makes the three workspace items behave like radio buttons: checking one unchecks the other
    // two.
    workspaceActionGroup = new QActionGroup(workspaceMenu);
    workspaceActionGroup->setExclusive(true);
    motionWorkspaceAction = makeAction(workspaceMenu, tr("Motion Workspace"));
    stillsWorkspaceAction = makeAction(workspaceMenu, tr("Stills Workspace"));
    transcodeWorkspaceAction = makeAction(workspaceMenu, tr("Transcode Workspace"));
    for (QAction* action : {motionWorkspaceAction, stillsWorkspaceAction, transcodeWorkspaceAction}) {
        action->setCheckable(true);
        workspaceActionGroup->addAction(action);
    }
    // Happens before anyone outside can connect to the action, so the initial check starts no
    // workspace switch.
    motionWorkspaceAction->setChecked(true);
}

void PLXMenuBar::initWindowMenu()
{
    windowMenu = new QMenu(tr("&Window"));
    addMenu(windowMenu);
    resetPanelsCurrentModeAction = makeAction(windowMenu, tr("Reset panels in current mode"));
    resetPanelsAllModesAction = makeAction(windowMenu, tr("Reset panels in all modes across all workspaces"));
    windowMenu->addSeparator();
    scopesAction = makeAction(windowMenu, tr("Scopes (cycle)"));
    statusAction = makeAction(windowMenu, tr("Status"));
    viewerAction = makeAction(windowMenu, tr("Viewer"));
    viewerAction->setCheckable(true);
    viewerAction->setChecked(true);
    consoleAction = makeAction(windowMenu, tr("Console"));
    consoleAction->setCheckable(true);
    windowMenu->addSeparator();
}

void PLXMenuBar::initHelpMenu()
{
    helpMenu = new QMenu(tr("&Help"));
    addMenu(helpMenu);
    quickHelpAction = makeAction(helpMenu, tr("Quick Help"));
    quickHelpAction->setProperty(FakeShortcut, QKeySequence(Qt::Key_H).toString(QKeySequence::PortableText));
    helpMenu->addSeparator();
    manualAction = makeAction(helpMenu, tr("PELLIX Manual"));
    helpMenu->addSeparator();
    // With feed type 0 the item is not created and checkForUpdatesAction stays null, so users of
    // it must test the pointer.
    if (ZarnVersion::getFeedType() != 0) {
        checkForUpdatesAction = makeAction(helpMenu, tr("Check for updates..."));
        checkForUpdatesAction->setMenuRole(QAction::ApplicationSpecificRole);
    }
    // Both helpers are owned by the bar and must exist before the calls below, which ask them for
    // their actions.
    showLogsFolder = new ZarnReportShowLogsFolder(this);
    reportSaver = new ZarnReportSaver(ZarnReportSaver::Pro, this);
    showLogFileAction = showLogsFolder->createShowLogsFolderAction(mainWindow);
    saveReportAction = reportSaver->createSaveReportAction(mainWindow);
    saveSystemInformationAction = reportSaver->createSaveSystemInformationAction(mainWindow);
    helpMenu->addAction(showLogFileAction);
    helpMenu->addAction(saveReportAction);
    helpMenu->addAction(saveSystemInformationAction);
}

QJsonArray PLXMenuBar::dumpMenuTree() const
{
    QJsonArray menus;
    // Each entry of the bar is the action of a top-level menu, so dumpAction finds its menu and
    // descends from there.
    for (QAction const* action : actions())
        menus.append(dumpAction(action));
    return menus;
}

void PLXMenuBar::launchPLXManualPdf()
{
    openManualFrom(ZarnApplication::appResourcesPath(), this);
}

void PLXMenuBar::setModeMenuBar(ModeSettings const& mode)
{
    // A mode outside 0 to 5 leaves the menus exactly as they were.
    int const m = int(mode);
    if (m < 0 || m > 5)
        return;
    windowMenu->setEnabled(true);
    windowMenu->menuAction()->setEnabled(true);
    scopesAction->setEnabled(m == 0);
    // Looks can be copied in modes 0, 1, 3 and 5, while the sequence, timeline and shallow export
    // items need 0, 1 or 5. Mode 3 therefore has the look menus but no New Sequence.
    bool const looks = inModes(m, {0, 1, 3, 5});
    copyLookMenu->setEnabled(looks);
    pasteLookMenu->setEnabled(looks);
    projectMenu->setEnabled(true);
    projectMenu->menuAction()->setEnabled(true);
    newBinAction->setEnabled(true);
    bool const motion = inModes(m, {0, 1, 5});
    newSequenceAction->setEnabled(motion);
    // Null until addApplicationViewActions has run, and a mode may be set before that.
    if (fitTimelineAction != nullptr)
        fitTimelineAction->setEnabled(motion);
    shallowExportMenu->setEnabled(motion);
    bool const stills = inModes(m, {2, 3, 4});
    // Modes 0 and 1 show Export, modes 2, 3 and 4 show Export Stills, and mode 5 shows neither.
    exportAction->setVisible(inModes(m, {0, 1}));
    exportStillsAction->setVisible(stills);
    QKeySequence const exportKey(QStringLiteral("Ctrl+E"), QKeySequence::PortableText);
    // Ctrl+E moves along with the visible item, so the two actions do not both keep it: Qt treats
    // a key shared by two active actions as ambiguous and triggers neither. In mode 5 Export holds
    // the key but is hidden, and a hidden action does not respond to its shortcut.
    exportAction->setShortcut(stills ? QKeySequence() : exportKey);
    exportStillsAction->setShortcut(stills ? exportKey : QKeySequence());
}

void PLXMenuBar::onTimelineMenuAboutToShow()
{
    showFakeShortcuts(timelineMenu, true);
}

void PLXMenuBar::onTimelineMenuAboutToHide()
{
    showFakeShortcuts(timelineMenu, false);
}

void PLXMenuBar::onHelpMenuAboutToShow()
{
    showFakeShortcuts(helpMenu, true);
}

void PLXMenuBar::onHelpMenuAboutToHide()
{
    showFakeShortcuts(helpMenu, false);
}

// Does not open or hide the menu: it enables or greys out both the menu and its entry in the bar.
void PLXMenuBar::showTimelineMenu(bool show)
{
    timelineMenu->setEnabled(show);
    timelineMenu->menuAction()->setEnabled(show);
}

// The action is disabled before the signal is emitted because the main window may finish the
// switch and reply within the emit. In the opposite order its reply would be overwritten and the
// action would stay disabled.
void PLXMenuBar::disableFullScreenVideoAction(bool on)
{
    // Re-enabled by the main window once the switch is done, so a second toggle cannot start another.
    fullscreenVideoAction->setEnabled(false);
    emit toggleFullScreenVideoSig(on);
}
