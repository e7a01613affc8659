/*
 * Starts programs in two ways: followed, through openBundle, or detached, through launchDetached.
 * Both resolve the path with bundleExecutable first. A followed program lives in a LaunchedProcess
 * shared by the copies of its serial number; getProcessPID, setFrontProcess and terminateProcess
 * work through that object, and its destructor stops the program. A detached one leaves no handle
 * behind.
 */
#include "platform/os/ProgramLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace zarn::os {

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopGraceMs = 2000;

} // namespace

class LaunchedProcess
{
public:
    // The program writes straight to our own standard output and error, so no pipe has to be
    // drained.
    LaunchedProcess() { m_process.setProcessChannelMode(QProcess::ForwardedChannels); }

    // May block for twice the grace time, 4000 ms here: once after the polite request, once after
    // the kill.
    ~LaunchedProcess() { stop(kStopGraceMs); }

    LaunchedProcess(LaunchedProcess const&) = delete;
    LaunchedProcess& operator=(LaunchedProcess const&) = delete;

    bool start(QString const& program, QStringList const& arguments)
    {
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(kStartTimeoutMs))
            return false;
        // The program then reads end of file on its standard input instead of waiting for data.
        m_process.closeWriteChannel();
        return true;
    }

    bool running()
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        // Polls the child's exit without needing an event loop.
        m_process.waitForFinished(0);
        return m_process.state() != QProcess::NotRunning;
    }

    std::int64_t pid() const { return m_process.processId(); }

    void stop(int graceMilliseconds)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(graceMilliseconds)) {
            m_process.kill();
            m_process.waitForFinished(graceMilliseconds);
        }
    }

private:
    QProcess m_process;
};

int pathMakeRef(char const* utf8Path, FileReference& reference)
{
    if (!utf8Path || !*utf8Path)
        return LaunchPathNotFound;
    QFileInfo const info(QString::fromUtf8(utf8Path));
    if (!info.exists())
        return LaunchPathNotFound;
    reference.path = info.absoluteFilePath();
    return LaunchOk;
}

// For "My.Tool.app" the complete base name is "My.Tool", so the program sought is
// "Contents/MacOS/My.Tool" inside it.
QString bundleExecutable(QString const& path)
{
    QFileInfo const info(path);
    if (info.isDir()) {
        QString const inner = QDir(info.absoluteFilePath())
                                  .filePath(QStringLiteral("Contents/MacOS/") + info.completeBaseName());
        QFileInfo const program(inner);
        return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
    }
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

int openBundle(FileReference const& bundle, QStringList const& arguments, ProcessSerialNumber* serialNumber)
{
    if (!serialNumber)
        return LaunchBadParameter;
    QString const program = bundleExecutable(bundle.path);
    if (program.isEmpty())
        return LaunchNoExecutable;
    // When the start fails, this only owner goes out of scope and its destructor stops a program
    // still starting.
    auto process = std::make_shared<LaunchedProcess>();
    if (!process->start(program, arguments))
        return LaunchFailed;
    // Set only on success. A process this serial number held before is released, and stopped if no
    // copy remains.
    serialNumber->process = std::move(process);
    return LaunchOk;
}

int getProcessPID(ProcessSerialNumber const& serialNumber, std::int64_t& pid)
{
    // running() polls first, so a program that has quit gives no stale id; pid is then left
    // unchanged.
    if (!serialNumber.process || !serialNumber.process->running())
        return ProcessNotFound;
    pid = serialNumber.process->pid();
    return LaunchOk;
}

int setFrontProcess(ProcessSerialNumber const& serialNumber)
{
    std::int64_t pid = 0;
    return getProcessPID(serialNumber, pid);
}

void terminateProcess(ProcessSerialNumber const& serialNumber, int graceMilliseconds)
{
    if (serialNumber.process)
        serialNumber.process->stop(graceMilliseconds);
}

int launchDetached(QString const& program, QStringList const& arguments)
{
    QString const executable = bundleExecutable(program);
    if (executable.isEmpty())
        return LaunchNoExecutable;
    // No LaunchedProcess is made, so no destructor here stops the program later.
    return QProcess::startDetached(executable, arguments) ? LaunchOk : LaunchFailed;
}

} // namespace zarn::os
