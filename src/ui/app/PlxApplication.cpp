/*
 * Gives the program its application object: it passes on file-open and unmount requests as
 * signals, routes undo commands to the active stack and catches exceptions that escape event
 * handlers. Since Qt delivers events through notify(), a fault in a slot run from the event loop
 * ends up there, is logged and goes to tellFault(). Before the event loop runs, setStarting(true)
 * makes standard exceptions travel on to the caller instead.
 */
#include "ui/app/PlxApplication.h"

#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "platform/os/MacMediaMountManager.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QFileOpenEvent>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <new>

#include <malloc.h>

// Members are destroyed in reverse order, so the connections go before the mount manager they were
// made on.
class PlxApplication::Private
{
public:
    QString lastFileOpened;
    QUndoGroup* undoGroup = nullptr;
    boost::shared_ptr<MacMediaMountManager> mountManager;
    BoostConnectionList connections;
    bool starting = false;
    // True from the moment a box is scheduled until it is closed; faults in between are only
    // logged.
    bool tellingFault = false;
};

PlxApplication::PlxApplication(int& argc, char** argv)
    : QApplication(argc, argv), d(std::make_unique<Private>())
{
    collapseRepeatedMessages = true;
    d->undoGroup = new QUndoGroup(this);
    d->mountManager = boost::make_shared<MacMediaMountManager>();
    d->connections.add(d->mountManager->connect([this](QString const& path) { onMediaWillUnmount(path); }));
}

PlxApplication::~PlxApplication()
{
    // Reset while the QObject base still exists, because the mount callback captures this and
    // emits a signal.
    d.reset();
}

void PlxApplication::onMediaWillUnmount(QString const& devicePath)
{
    Logger::Instance().log(11, "Media about to be unmounted: %s", devicePath.toLocal8Bit().constData());
    emit mediaAboutToBeUnmounted(devicePath);
}

// Takes ownership of the command in either case: the stack keeps it, or it is deleted here. push()
// also runs the command's redo() at once.
void PlxApplication::executeCommand(QUndoCommand* command)
{
    if (command && d->undoGroup->activeStack()) {
        d->undoGroup->activeStack()->push(command);
        return;
    }
    Logger::Instance().log(4, "No active undo stack, ignoring command '%s'",
                           command ? command->text().toLocal8Bit().constData() : "null");
    // The caller handed the command over; nobody else will delete it.
    delete command;
}

QUndoGroup* PlxApplication::getUndoGroup() const
{
    return d->undoGroup;
}

void PlxApplication::openFile(QString const& path)
{
    Logger::Instance().log(8, "Application::openFile(%s)", path.toLocal8Bit().constData());
    emit openFileRequested(path);
}

// Set by file-open events only; a path given to openFile() is not stored here.
QString PlxApplication::lastFileOpened() const
{
    return d->lastFileOpened;
}

bool PlxApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        // Stored before the signal goes out, so a path that arrives before a listener is connected
        // can still be fetched with lastFileOpened().
        d->lastFileOpened = static_cast<QFileOpenEvent*>(event)->file();
        emit openFileRequested(d->lastFileOpened);
        return true;
    }
    return QApplication::event(event);
}

void PlxApplication::setStarting(bool starting)
{
    d->starting = starting;
}

bool PlxApplication::notify(QObject* receiver, QEvent* event)
{
    // The bad_alloc handler has to stand before the std::exception one, its base class, which
    // would otherwise take it.
    try {
        return QApplication::notify(receiver, event);
    } catch (std::bad_alloc const& e) {
        // What the failed handler let go goes back to the system first: the box needs pages of its own.
        malloc_trim(0);
        Logger::Instance().log(3, "Fatal std::exception from Slot caught by notify. %s", e.what());
        if (d->starting)
            throw;
        tellFault(QStringLiteral("there was not enough memory"));
    } catch (std::exception const& e) {
        Logger::Instance().log(3, "Fatal std::exception from Slot caught by notify. %s", e.what());
        if (d->starting)
            throw;
        tellFault(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Logger::Instance().log(3, "Fatal exception from Slot caught by notify");
        tellFault(QStringLiteral("an unknown error"));
    }
    // Reports the event as handled, so the event loop carries on after the fault.
    return true;
}

void PlxApplication::tellFault(QString const& why)
{
    // One box at a time, opened from the event loop rather than from inside the handler that failed, and
    // without a loop of its own: the session goes on while it stands.
    if (d->tellingFault)
        return;
    try {
        d->tellingFault = true;
        // With this as the context object, the call is dropped if the application object is
        // destroyed first.
        QTimer::singleShot(0, this, [this, why] {
            auto* const box = new TovaMessageBox(
                QStringLiteral("The last action stopped before it was finished: %1.\nIt may be left part "
                               "done; save the project under another name and check it.")
                    .arg(why),
                QStringLiteral("Error"));
            // Nobody holds the box after open() returns, so it deletes itself; its finished signal
            // lets the next fault be shown.
            box->setAttribute(Qt::WA_DeleteOnClose);
            connect(box, &QDialog::finished, this, [this] { d->tellingFault = false; });
            box->open();
        });
    } catch (std::bad_alloc const&) {
        // Not even the box fits: the log is what is said.
        d->tellingFault = false;
    }
}
