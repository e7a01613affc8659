#include "ui/app/PlxApplication.h"

#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "platform/os/MacMediaMountManager.h"

#include <QFileOpenEvent>
#include <QUndoCommand>
#include <QUndoGroup>
#include <QUndoStack>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

class PlxApplication::Private
{
public:
    QString lastFileOpened;
    QUndoGroup* undoGroup = nullptr;
    boost::shared_ptr<MacMediaMountManager> mountManager;
    BoostConnectionList connections;
    bool starting = false;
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
    d.reset();
}

void PlxApplication::onMediaWillUnmount(QString const& devicePath)
{
    Logger::Instance().log(11, "Media about to be unmounted: %s", devicePath.toLocal8Bit().constData());
    emit mediaAboutToBeUnmounted(devicePath);
}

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

QString PlxApplication::lastFileOpened() const
{
    return d->lastFileOpened;
}

bool PlxApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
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
    try {
        return QApplication::notify(receiver, event);
    } catch (std::exception const& e) {
        Logger::Instance().log(3, "Fatal std::exception from Slot caught by notify. %s", e.what());
        if (d->starting)
            throw;
    } catch (...) {
        Logger::Instance().log(3, "Fatal exception from Slot caught by notify");
    }
    return true;
}
