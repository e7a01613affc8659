/*
 * Tries the file manager service through a dbus-send child process and falls back to xdg-open on
 * the containing folder. A missing path, a missing dbus-send or an unreachable bus is settled
 * before showInFolder returns; otherwise the outcome arrives in one of two signal handlers, which
 * need a running event loop. Both fallbacks end in openFolder, which calls `failed` when xdg-open
 * cannot be started either.
 */
#include "core/ShowInFolder.h"

#include "core/DetachedProcess.h"
#include "core/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ShowInFolder {

namespace {

using Failed = std::function<void(QString const&)>;

// Looks only for signs of a bus, the address variable or the socket in the runtime folder, and
// does not connect. A stale address therefore passes here and shows up later as a failed
// dbus-send.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    QString const runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void openFolder(QFileInfo const& info, Failed const& failed)
{
    // The folder that holds the item is opened, so here the item itself is not selected.
    QString const xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Arguments go to the program as they are, never through a shell.
    if (!xdgOpen.isEmpty() && DetachedProcess::start(xdgOpen, {info.absolutePath()}))
        return;
    Logger::Instance().log(11, "File manager failed to select file %s",
                           info.absoluteFilePath().toLocal8Bit().constData());
    if (failed)
        failed(QStringLiteral("No file manager can show it here: the desktop offers no file manager service "
                              "and xdg-open is not installed. The file is %1")
                   .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
}

} // namespace

void showInFolder(QString const& path, Failed failed)
{
    QByteArray const local = path.toLocal8Bit();
    Logger::Instance().log(11, "ShowInFolder: %s", local.constData());
    QFileInfo const info(path);
    // exists() follows links, so a link whose target is gone is reported as not existing.
    if (path.isEmpty() || !info.exists()) {
        Logger::Instance().log(11, "File manager failed to select file %s", local.constData());
        if (failed)
            failed(path.isEmpty() ? QStringLiteral("No file was named.")
                                  : QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    QString const dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty() || !sessionBusReachable()) {
        openFolder(info, failed);
        return;
    }
    // Asked with a reply, so that a bus without a file manager falls back to xdg-open instead of showing
    // nothing; the answer comes through the event loop, the window's thread does not wait for it.
    QString const uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    // Has no parent, so it outlives this call; whichever handler below settles the request must
    // delete it. The handlers hold copies of info and failed, because the caller's are gone by
    // then.
    auto* const ask = new QProcess;
    ask->setProgram(dbusSend);
    ask->setArguments({"--session", "--print-reply", "--reply-timeout=5000",
                       "--dest=org.freedesktop.FileManager1", "--type=method_call",
                       "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                       "array:string:" + uri, "string:"});
    QObject::connect(ask, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), ask,
                     [ask, info, failed](int code, QProcess::ExitStatus status) {
                         ask->deleteLater();
                         if (status != QProcess::NormalExit || code != 0)
                             openFolder(info, failed);
                     });
    // A program that never started emits no finished(), so that case is handled here. Other
    // errors, such as a crash, are left to the handler above; acting on them in both would open
    // the folder twice.
    QObject::connect(ask, &QProcess::errorOccurred, ask, [ask, info, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        ask->deleteLater();
        openFolder(info, failed);
    });
    ask->start();
}

} // namespace ShowInFolder
