/*
 * Tears the main window down in a fixed order, answers lookups about its workspace actions, names
 * and the viewer's clip, and asks about changed default shortcuts. The destructor frees by hand
 * the parts whose order matters, before the members and then Qt's child widgets go. Its longer
 * steps run through ShutDownStep under a name.
 */
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/ShutDownStep.h"

#include "camera/stream/StreamServer.h"
#include "ui/export/jobs/WidgetExportPathDialogs.h"
#include "ui/interchange/ExportBinSource.h"
#include "project/ProjectAutoSaveManager.h"
#include "ui/grading/panel/ClipSettingsPanel.h"
#include "ui/mainwindow/AppClipSource.h"
#include "ui/stills/StillFilmstripView.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "prefs/PluginManager.h"
#include "ui/prefs/ZarnTovaPreferencesDialogLauncher.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/browser/BrowserViewAggregate.h"
#include "ui/browser/FileBrowserWidget.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/timeline/timeline_win.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>
#include <QFrame>
#include <QSplashScreen>

// The body runs while the members and child widgets still exist, so the steps can use both.
// Widgets that may have been given a parent are deleted here only when they have none, since a
// parent deletes its own children. Pointers set to null after their delete cannot lead a later
// step to a freed object.
TovaMainWindow::~TovaMainWindow()
{
    // The surfaces' threads post to the window for as long as it is their target.
    PLXActionEventHandler::Instance().setActionEventTarget(nullptr);
    delete appClipSource;
    appClipSource = nullptr;
    // The grading panel goes before the docks that host its sides, so it never reaches a side Qt freed.
    ShutDownStep::run("the grading panel", [this] {
        delete clipSettingsPanel;
        clipSettingsPanel = nullptr;
    });
    ShutDownStep::run("the project auto-save", [this] { autoSaveManager.reset(); });
    // Panels hold the projects and the browser's threads: they go before the managers they use.
    ShutDownStep::run("the browser", [this] {
        delete browserView;
        browserView = nullptr;
        // The QPointer reads as null if the file browser already went with the browser view, so it
        // is not deleted twice.
        if (m_fileBrowser && !m_fileBrowser->parent())
            delete m_fileBrowser.data();
    });
    ShutDownStep::run("the timeline window", [this] {
        if (timelineWindow != nullptr && timelineWindow->parent() == nullptr)
            delete timelineWindow;
    });
    if (stillFilmstrip && !stillFilmstrip->parent())
        delete stillFilmstrip.data();
    ShutDownStep::run("the stream server", [this] {
        delete streamServer;
        streamServer = nullptr;
    });
    // Uninstalled only if the installed dialogs are this window's own, so that others stay in
    // place. The unique_ptr frees the object after this body, and the installed pointer must not
    // outlive it.
    if (ExportPathDialogs::current() == exportPathDialogs.get())
        ExportPathDialogs::install(nullptr);
    delete pluginUpdateQuestion;
    delete transitionScreenshot;
    if (fullscreenVideoFrame != nullptr && fullscreenVideoFrame->parent() == nullptr)
        delete fullscreenVideoFrame;
    // The manager is shared, so it is told to shut down rather than just released: another holder
    // could keep the object alive.
    if (pluginManager)
        ShutDownStep::run("the plug-ins", [this] { pluginManager->shutdown(); });
}

// Needs the menu bar to exist, as do the two accessors below.
QAction* TovaMainWindow::motionWorkspaceAction() const
{
    return plxMenuBar->motionWorkspaceAction;
}

QAction* TovaMainWindow::stillsWorkspaceAction() const
{
    return plxMenuBar->stillsWorkspaceAction;
}

QAction* TovaMainWindow::transcodeWorkspaceAction() const
{
    return plxMenuBar->transcodeWorkspaceAction;
}

boost::shared_ptr<TOVA::Clip> TovaMainWindow::getViewerCurrentClip() const
{
    return videoWindow != nullptr ? const_cast<VideoWindow*>(videoWindow)->getCurrentClip() : boost::shared_ptr<TOVA::Clip>();
}

// A mode outside the list, such as -1, gets the first name, so the list must not be empty when
// this is called.
QString TovaMainWindow::workspaceName(int mode) const
{
    return mode >= 0 && mode < workspaceNames.size() ? workspaceNames[mode] : workspaceNames.first();
}

void TovaMainWindow::askKeyboardShortcutQuestion(QList<QAction*> const& actions)
{
    static struct
    {
        char const* name;
        Qt::Key key;
    } const changedDefaults[] = {
        {"player.set_marker", Qt::Key_M},
        {"player.active_eye_toggle", Qt::Key_T},
        {"player.video_out_toggle", Qt::Key_V},
    };
    // The flag is read and later written relative to this group, so no path may leave before
    // endGroup.
    settings.beginGroup("keyboard_group");
    // A missing flag reads as false: the question comes up only where true was stored.
    if (settings.value("should_show_keyboard_shortuct_dialog_2", false).toBool()) {
        bool changed = false;
        for (QAction* action : actions) {
            // One listed action without its new key is enough. A player.set_marker on Ctrl+M does
            // not match a plain M and sets the flag, while null actions and names outside the
            // table leave it as it was.
            for (auto const& entry : changedDefaults)
                changed = changed || (action && action->objectName() == QLatin1String(entry.name) &&
                                      action->shortcut().matches(QKeySequence(entry.key)) == QKeySequence::NoMatch);
            if (changed)
                break;
        }
        if (changed) {
            TovaYesNoMessageBox question(
                tr("The default keyboard shortcuts have changed. Would you like to use the new defaults?"),
                tr("PELLIX Keyboard Shortcuts Changed"));
            if (question.exec() == 1) {
                // Yes resets the whole list passed in, not just the three actions of the table.
                for (QAction* action : actions)
                    KeyboardShortcutAction::resetToDefaultShortcuts(action);
            } else if (m_preferencesLauncher) {
                // Tab 10 is the Keyboard page; 11 would be the control devices.
                m_preferencesLauncher->showDialogAtIndex(KeyboardPreferencesTab);
            }
        }
    }
    settings.setValue("should_show_keyboard_shortuct_dialog_2", false);
    settings.endGroup();
}
