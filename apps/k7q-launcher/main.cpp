#include "apps/k7q-launcher/K7QLauncherAppDelegate.h"

#include <QCoreApplication>
#include <QTimer>

#include <syslog.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    openlog("K7QLauncher", LOG_PID, LOG_USER);
    K7QLauncherAppDelegate delegate;
    // The first file already ends the launcher, as when the desktop hands several over at once.
    QStringList const files = app.arguments().mid(1);
    if (!files.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, file = files.first()] { delegate.openFile(file); });
    app.exec();
    closelog();
    return 0;
}
