#include "apps/k7q-launcher/K7QLauncherAppDelegate.h"

#include "platform/os/FileHandover.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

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

QStringList getProcessList()
{
    QStringList names;
    QDir const proc(QStringLiteral("/proc"));
    for (QString const& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // Only this user's programs can take a file from us.
        struct stat owner {};
        if (::stat(QFile::encodeName(proc.filePath(entry)).constData(), &owner) != 0 || owner.st_uid != ::getuid())
            continue;
        // The process may have ended since the folder was listed.
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        QByteArray const name = comm.readAll().trimmed();
        if (!name.isEmpty())
            names << QString::fromUtf8(name);
    }
    return names;
}

bool isPlxRunning(QStringList const& processNames)
{
    QString const plx = QString::fromLatin1(plxExecutable);
    for (QString const& name : processNames) {
        if (name.contains(plx, Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool K7QLauncherAppDelegate::openFile(QString const& path)
{
    logLine(QStringLiteral("Got file open notification"));
    QStringList const processes = getProcessList();
    logLine(QStringLiteral("Running Processes: \n"));
    for (QString const& name : processes)
        logLine(name);

    QString program;
    if (isPlxRunning(processes)) {
        logLine(QStringLiteral("Opening %1 in PLX").arg(path));
        program = QString::fromLatin1(plxExecutable);
    } else {
        logLine(QStringLiteral("Opening %1 in ZARN PLAYER").arg(path));
        program = QString::fromLatin1(playerExecutable);
    }
    // No fallback from one program to the other.
    bool const opened = zarn::os::openFileWithProgram(program, path) != zarn::os::HandoverResult::Failed;
    if (!opened)
        logLine(QStringLiteral("Failed to open application"));
    QCoreApplication::quit();
    return opened;
}
