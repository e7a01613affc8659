#include "apps/k7q-launcher/K7QLauncherAppDelegate.h"

#include "platform/os/FileHandover.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

#include <syslog.h>

char const* const plxExecutable = "PellixPro";
char const* const playerExecutable = "ZarnPlayer";

namespace {

void logLine(QString const& text)
{
    QByteArray const line = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    syslog(LOG_NOTICE, "%s", line.constData());
}

} // namespace

K7QLauncherAppDelegate::K7QLauncherAppDelegate(QObject* parent) : QObject(parent)
{
    QTimer::singleShot(kTimeoutMilliseconds, this, &K7QLauncherAppDelegate::onTimeout);
}

void K7QLauncherAppDelegate::onTimeout()
{
    QCoreApplication::quit();
}

bool K7QLauncherAppDelegate::openFile(QString const& typed)
{
    using zarn::os::DeliveryResult;
    logLine(QStringLiteral("Got file open notification"));
    // The receiving program runs in a folder of its own: a name relative to ours would mean nothing there.
    QString const path = typed.isEmpty() ? typed : QFileInfo(typed).absoluteFilePath();
    // Whether a program runs is what its hand-over channel answers: a program of that name elsewhere
    // (another session, another user) cannot take the file.
    QString const plx = QString::fromLatin1(plxExecutable);
    QString const player = QString::fromLatin1(playerExecutable);
    bool opened = false;
    DeliveryResult const toPlx = zarn::os::deliverFileToRunningProgram(plx, path);
    if (toPlx != DeliveryResult::NotListening) {
        logLine(QStringLiteral("Opening %1 in PLX").arg(path));
        // A main program that runs but refuses the file is not replaced by the player.
        opened = toPlx == DeliveryResult::Delivered;
    } else {
        logLine(QStringLiteral("Opening %1 in ZARN PLAYER").arg(path));
        DeliveryResult const toPlayer = zarn::os::deliverFileToRunningProgram(player, path);
        if (toPlayer == DeliveryResult::NotListening)
            opened = zarn::os::startProgramWithFile(player, path) == zarn::os::HandoverResult::Started;
        else
            opened = toPlayer == DeliveryResult::Delivered;
    }
    if (!opened)
        logLine(QStringLiteral("Failed to open application"));
    QCoreApplication::quit();
    return opened;
}
