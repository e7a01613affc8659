/*
 * Attaches gdb to a running process to list its threads' stacks, and counts in such a listing the
 * threads that have the OpenCL CPU driver's library on their stack. Failures come back as text in
 * parentheses.
 */
#include "support/ThreadStacks.h"

#include <QProcess>
#include <QStandardPaths>

namespace pellix::test {

QString threadStacks(qint64 pid)
{
    if (pid <= 0)
        return QStringLiteral("(no process)");
    QString const gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return QStringLiteral("(gdb is not installed)");
    QProcess process;
    // Puts gdb's own complaints, such as a refused attach, into the returned text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gdb, {"-batch", "-nx", "-p", QString::number(pid), "-ex", "thread apply all bt 40"});
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("(gdb did not finish in 60 s)\n") + QString::fromLocal8Bit(process.readAll());
    }
    return QString::fromLocal8Bit(process.readAll());
}

int openClCpuDriverThreads(QString const& stacks)
{
    int count = 0;
    // Each piece is one thread's stack, so a thread counts once however many of its frames name
    // the library.
    for (QString const& thread : stacks.split(QStringLiteral("\nThread ")))
        if (thread.contains(QStringLiteral("libpocl-devices-pthread")))
            ++count;
    return count;
}

} // namespace pellix::test
