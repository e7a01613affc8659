/*
 * Creates the application's keyboard actions from a static table and keeps them in one list for
 * the shortcut settings. For each row, connectTo() picks the widgets that carry the action and the
 * object whose slot it triggers, then leaves the creation to addAction(). The table's last rows
 * also go to the menu bar. Actions made elsewhere can join the same list through the other
 * addAction(), and the shortcut group is built from that list.
 */
#include "ui/widgets/model/ZarnTovaApplicationActions.h"

#include "core/Logger.h"
#include "prefs/KeyboardShortcutSettings.h"
#include "ui/widgets/ItemViewKeyFilter.h"

#include <QAction>
#include <QMenuBar>

namespace {

// One action as plain data. The row is turned into a QAction in connectTo(), where the codes below
// are resolved to the widgets and objects passed in.
struct ActionRow
{
    char const* name;
    char const* text;
    // Written in Qt's portable form, such as "Shift+Tab", and parsed as such whatever the platform
    // or language.
    char const* shortcut;
    bool autoRepeat;
    char widgets; // 'V' viewer and right panel, 'M' main window, 'T' timeline window, 0 none
    int receiver; // index into the receivers of connectTo, -1 none
    // A SLOT() string, looked up by name at run time. A misspelt one still compiles; Qt then only
    // prints a warning and the action does nothing.
    char const* slot;
};

// These values index the receivers array in connectTo(), so both must keep the same order.
enum Receiver
{
    Viewer,
    Markers,
    AudioSync,
    QuickHelp,
    Main,
    Timeline
};

// The order matters at the end: connectTo() hands the last three rows to the menu bar by position,
// so a new row belongs above them. List order is also the order in which the actions are recorded.
ActionRow const Rows[] = {
    {"player.play", "Play-Stop Toggle", "Space", false, 'V', Viewer, SLOT(togglePlay())},
    {"player.stop", "Shuttle Stop", "K", false, 'V', Viewer, SLOT(stop())},
    {"player.play_backward_incremental", "Shuttle Left", "J", false, 'V', Viewer, SLOT(playBackwardIncremental())},
    {"player.play_forward_incremental", "Shuttle Right", "L", false, 'V', Viewer, SLOT(playForwardIncremental())},
    {"player.set_in_point", "Set In Point", "I", false, 'V', Viewer, SLOT(onClipInClicked())},
    {"player.set_out_point", "Set Out Point", "O", false, 'V', Viewer, SLOT(onClipOutClicked())},
    {"player.reset_in_point", "Reset In Point", "Alt+I", false, 'V', Viewer, SLOT(onClipInAltClicked())},
    {"player.reset_out_point", "Reset Out Point", "Alt+O", false, 'V', Viewer, SLOT(onClipOutAltClicked())},
    {"player.frame_backward", "Back One Frame", "Left", true, 'V', Viewer, SLOT(frameBackward())},
    {"player.frame_forward", "Forward One Frame", "Right", true, 'V', Viewer, SLOT(frameForward())},
    {"player.prev_clip", "Previous Clip", "Up", true, 'V', Viewer, SLOT(goto_prev_clip())},
    {"player.next_clip", "Next Clip", "Down", true, 'V', Viewer, SLOT(goto_next_clip())},
    {"player.video_out_toggle", "Toggle Video Out", "V", false, 'V', Viewer, SLOT(onVideoOutShortcutKey())},
    {"player.active_eye_toggle", "Toggle L/R", "T", false, 'V', Viewer, SLOT(toggleActiveEyes())},
    {"player.pick_white_balance", "Pick White Balance", "B", false, 'V', Viewer, SLOT(startWhiteBalancePicking())},
    {"player.set_marker", "Add Marker", "M", false, 'V', Viewer, SLOT(addMarkerRequestedSlot())},
    {"player.still_snapshot", "Still Snapshot", "E", false, 'V', Viewer, SLOT(onStillSnapshotClicked())},
    {"player.k7q_snapshot", "K7Q Snapshot", "D", false, 'V', Viewer, SLOT(_on_k7q_snapshot_clicked())},
    {"player.snapshot", "Snapshot", "C", false, 'V', Viewer, SLOT(_on_camera_clicked())},
    {"player.nextMarker", "Next Marker", "]", true, 'M', Markers, SLOT(nextMarker())},
    {"player.previousMarker", "Previous Marker", "[", true, 'M', Markers, SLOT(previousMarker())},
    {"audio.syncOffsetFrameRight", "Audio Sync Offset 1 Frame Right", "Alt+Right", true, 'M', AudioSync,
     SLOT(audioSyncOffsetFrameRight())},
    {"audio.syncOffsetFrameLeft", "Audio Sync Offset 1 Frame Left", "Alt+Left", true, 'M', AudioSync,
     SLOT(audioSyncOffsetFrameLeft())},
    // The viewer's key filter finds these two by their texts and acts on press and release.
    {"player.clipLookMetadata", "Clip Look Metadata (Hold Key)", ";", false, 0, -1, nullptr},
    {"player.clipLookDefault", "Clip Look Default (Hold Key)", "'", false, 0, -1, nullptr},
    {"app.show_quick_help", "Quick Help", "H", false, 'M', QuickHelp, SLOT(launch())},
    {"window.toggle_side_panels", "Toggle Side Panels", "Tab", false, 'M', Main, SLOT(toggleSidePanels())},
    {"window.toggle_all_panels", "Toggle All Panels", "Shift+Tab", false, 'M', Main, SLOT(toggleAllPanels())},
    {"timeline.fit_timeline_to_window", "Fit Timeline to Window", "Shift+Z", false, 'T', Timeline,
     SLOT(fitTimelineInWindow())},
};

// Lets a caller name widgets that may be absent; a null one is left out, and the list may end up
// empty.
QList<QWidget*> nonNull(std::initializer_list<QWidget*> widgets)
{
    QList<QWidget*> list;
    for (QWidget* widget : widgets)
        if (widget != nullptr)
            list.append(widget);
    return list;
}

} // namespace

ZarnTovaApplicationActions::ZarnTovaApplicationActions(QObject* parent) : QObject(parent)
{
}

// Widgets and receivers may be null. The action is still created and recorded, so it stays in the
// shortcut group and the positions used for the menu bar don't shift; it just isn't attached or
// connected to what is absent.
void ZarnTovaApplicationActions::connectTo(QWidget* mainWindow, QWidget* viewer, QObject* quickHelpLauncher,
                                           QWidget* timelineWindow, QWidget* rightPanel, QWidget* markerWidget,
                                           QWidget* audioSyncTool, QMenuBar* menuBar)
{
    m_mainWindow = mainWindow;
    // The single keys below act on the whole window; a focused tree, list or table keeps them for itself.
    if (m_itemViewKeys == nullptr)
        m_itemViewKeys = new ItemViewKeyFilter(this);
    // In the order of the Receiver enum; Markers, with value 1, picks markerWidget.
    QObject* const receivers[] = {viewer, markerWidget, audioSyncTool, quickHelpLauncher, mainWindow,
                                  timelineWindow};
    QList<QAction*> made;
    for (ActionRow const& row : Rows) {
        QList<QWidget*> widgets;
        // A code of 0 matches no branch and leaves the list empty. An action on no widget isn't
        // triggered by its shortcut, which leaves those keys to the viewer's filter.
        if (row.widgets == 'V')
            widgets = nonNull({viewer, rightPanel});
        else if (row.widgets == 'M')
            widgets = nonNull({mainWindow});
        else if (row.widgets == 'T')
            widgets = nonNull({timelineWindow});
        // The test keeps -1 from being used as an index; the null receiver then makes addAction()
        // skip the connection.
        QObject* const receiver = row.receiver >= 0 ? receivers[row.receiver] : nullptr;
        made.append(addAction(QString::fromLatin1(row.name), QString::fromLatin1(row.text), widgets, receiver,
                              row.slot, QKeySequence(QString::fromLatin1(row.shortcut), QKeySequence::PortableText),
                              row.autoRepeat));
    }
    if (menuBar != nullptr) {
        // There is one action per row, so these are the two panel toggles and the timeline fit,
        // passed in table order.
        int const last = made.size();
        // Called by name, so the menu bar's own class isn't needed here. Qt matches the argument
        // types by their text, and the result is false if no such method can be invoked. The
        // direct call finishes before this one returns.
        if (!QMetaObject::invokeMethod(menuBar, "addApplicationViewActions", Qt::DirectConnection,
                                       Q_ARG(QAction*, made.at(last - 3)), Q_ARG(QAction*, made.at(last - 2)),
                                       Q_ARG(QAction*, made.at(last - 1))))
            Logger::Instance().log(Logger::LevelWarning, "ZarnTovaApplicationActions: the menu bar takes no View actions");
    }
}

QAction* ZarnTovaApplicationActions::addAction(QString const& name, QString const& text,
                                               QList<QWidget*> const& widgets, QObject* receiver,
                                               char const* slot, QKeySequence const& shortcut, bool autoRepeat)
{
    // The parent owns the action, so it lives as long as this object unless deleted earlier.
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // The shortcut works while a widget carrying the action belongs to the active window. A row
    // attached to both viewer and right panel therefore still works if the two sit in separate
    // windows.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setAutoRepeat(autoRepeat);
    for (QWidget* widget : widgets)
        if (widget != nullptr)
            widget->addAction(action);
    // Both are needed; a row without a receiver or slot leaves its action unconnected.
    if (receiver != nullptr && slot != nullptr)
        connect(action, SIGNAL(triggered()), receiver, slot);
    m_actions.append(action);
    return action;
}

// Records an action made elsewhere. Its text, shortcut, widgets and connections stay as they are;
// just the object name and auto-repeat are set. Null is ignored.
void ZarnTovaApplicationActions::addAction(QString const& name, QAction* action, bool autoRepeat)
{
    if (action == nullptr)
        return;
    action->setObjectName(name);
    action->setAutoRepeat(autoRepeat);
    m_actions.append(action);
}

// Each call makes a new group, filled with the actions recorded by both addAction() overloads. No
// pointer to it is kept here, so the caller takes charge of it.
KeyboardShortcutGroup* ZarnTovaApplicationActions::createApplicationShortcutGroup() const
{
    auto* group = new KeyboardShortcutGroup(QStringLiteral("application"));
    group->setActions(m_actions);
    return group;
}
