// Action events posted to the main window by control surfaces and keys, and the window slots that only
// hand a request on to a panel.
#include "ui/mainwindow/TovaMainWindow.h"

#include "core/PLXActionEvent.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "ui/export/panel/ExportToolWidget.h"
#include "ui/export/panel/ExportViewAggregate.h"
#include "ui/tools/look/LookMemoryBank.h"
#include "ui/widgets/ErrorLogEvent.h"
#include "ui/widgets/TovaErrorDialog.h"
#include "ui/widgets/TovaMessageBox.h"
#include "ui/widgets/TovaPushButton.h"
#include "ui/viewer/VideoWindow.h"

#include <QAction>

namespace {

// The look slot (0 to 3) of a copy or paste action id, or -1.
int lookSlotOf(int type, bool paste)
{
    using H = PLXActionEventHandler;
    int const copies[] = {H::PLXActionEvent_Grade0_Copy, H::PLXActionEvent_Grade1_Copy,
                          H::PLXActionEvent_Grade2_Copy, H::PLXActionEvent_Grade3_Copy};
    int const pastes[] = {H::PLXActionEvent_Grade0_Paste, H::PLXActionEvent_Grade1_Paste,
                          H::PLXActionEvent_Grade2_Paste, H::PLXActionEvent_Grade3_Paste};
    int const* ids = paste ? pastes : copies;
    for (int slot = 0; slot < 4; ++slot) {
        if (ids[slot] != 0 && ids[slot] == type)
            return slot;
    }
    return -1;
}

// An id that was never registered is 0, the type of no real event.
bool isRegistered(int id, QEvent::Type type)
{
    return id != 0 && int(type) == id;
}

} // namespace

bool TovaMainWindow::event(QEvent* event)
{
    using H = PLXActionEventHandler;
    using ZarnUiDevice::UserInterfaceDeviceHandler;
    QEvent::Type const type = event->type();

    if (H::isMyEvent(type)) {
        auto* action = static_cast<PLXActionEvent*>(event);
        if (int const slot = lookSlotOf(type, false); slot >= 0) {
            if (lookMemoryBank != nullptr)
                lookMemoryBank->storeLook(slot);
        } else if (int const pasteSlot = lookSlotOf(type, true); pasteSlot >= 0) {
            // A key's press pastes; its release is the same key, not a second paste.
            if (lookMemoryBank != nullptr && action->pressed)
                lookMemoryBank->loadLook(pasteSlot);
        } else if (isRegistered(H::PLXActionEvent_Log_Error, type) ||
                   isRegistered(H::PLXActionEvent_Log_Warning, type)) {
            // A plain action event may carry a log id too: only a real log event has a message.
            if (auto* log = dynamic_cast<ErrorLogEvent*>(event))
                showLogErrorDialog(log->getMessage());
        }
        emit plxActionEventOccurred(action);
        return true;
    }
    struct Notice
    {
        int id;
        char const* text;
    };
    Notice const notices[] = {
        {UserInterfaceDeviceHandler::MCColorErrorQEventId,
         "The Euphonix MC Color Panel is sending invalid values.  Please start the Euphonix MC Color device "
         "before running PELLIX."},
        {UserInterfaceDeviceHandler::MCColorInitErrorQEventId,
         "The Euphonix MC Color Panel interface software is frozen.  Please restart your machine."},
    };
    for (Notice const& notice : notices) {
        if (isRegistered(notice.id, type)) {
            TovaMessageBox(QString::fromLatin1(notice.text), QStringLiteral("Notification"), this).exec();
            return true;
        }
    }
    return QMainWindow::event(event);
}

void TovaMainWindow::showLogErrorDialog(QString const& text)
{
    if (errorDialog != nullptr)
        errorDialog->postMessage(text);
}

void TovaMainWindow::changeStatusPanelIcon(StatusPanelModel::Type type)
{
    if (type == StatusPanelModel::Error)
        statusButton()->setStatusIconRed();
    else if (type == StatusPanelModel::Warning)
        statusButton()->setStatusIconYellow();
}

void TovaMainWindow::menuActionMapperInvoked(QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    if (action != nullptr && action->isEnabled())
        action->activate(QAction::Trigger);
}

void TovaMainWindow::binExportStarted(BatchJobPtr)
{
    if (exportView != nullptr && exportView->getExportToolWidget() != nullptr)
        exportView->getExportToolWidget()->binExportStarted();
}

void TovaMainWindow::handleClearCacheRequested(Clipptr_t clip)
{
    if (videoWindow != nullptr)
        videoWindow->refresh(clip);
}

void TovaMainWindow::disableVideoCaching()
{
    if (videoWindow != nullptr)
        videoWindow->disableCache();
}
