#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace pellix::test {

// A program run with its home folder on a read-only file system: a read-only tmpfs mounted over the home
// in a user and mount namespace of its own, as a locked-down desktop or a full recovery mount leaves it.
// The program's XDG folders all lie below that home; its runtime folder stays writable outside it.
class ReadOnlyHome
{
public:
    struct Result
    {
        bool finished = false;
        int exitCode = -1;
        QProcess::ExitStatus exitStatus = QProcess::CrashExit;
        QByteArray standardError;
    };

    ReadOnlyHome()
    {
        QDir().mkpath(home());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Why the system cannot run such a program here; empty when it can.
    static QString unavailableReason()
    {
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mount -t tmpfs -o ro tmpfs \"$0\""), QDir::tempPath()});
        if (!probe.waitForFinished(600000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            return QStringLiteral("no private mount namespace here: ") +
                   QString::fromLocal8Bit(probe.readAll());
        return QString();
    }

    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }

    // Runs the program to its end on the offscreen platform, with `extra` added to this process's
    // environment.
    Result run(QString const& program, QStringList const& arguments,
               QProcessEnvironment const& extra = QProcessEnvironment(), int timeoutMs = 120000) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (QString const& name : extra.keys())
            environment.insert(name, extra.value(name));
        QProcess process;
        process.setProcessEnvironment(environment);
        QStringList command{QStringLiteral("-rm"),
                            QStringLiteral("sh"),
                            QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs -o ro tmpfs \"$0\" && exec \"$@\""),
                            home(),
                            program};
        command << arguments;
        process.start(QStringLiteral("unshare"), command);
        Result result;
        if (!process.waitForStarted(60000))
            return result;
        result.finished = process.waitForFinished(timeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished(600000);
        }
        result.exitCode = process.exitCode();
        result.exitStatus = process.exitStatus();
        result.standardError = process.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace pellix::test
