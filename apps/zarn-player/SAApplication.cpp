/*
 * Turns a file-open event into the fileOpenEvent signal and reports it handled; other events go on
 * to QApplication.
 */
#include "apps/zarn-player/SAApplication.h"

#include <QFileOpenEvent>

SAApplication::SAApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool SAApplication::event(QEvent* event)
{
    if (event->type() == QEvent::FileOpen) {
        emit fileOpenEvent(static_cast<QFileOpenEvent*>(event)->file());
        return true;
    }
    return QApplication::event(event);
}
