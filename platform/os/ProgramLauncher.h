#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

// Launching a companion application and following it until it quits. An application bundle is a
// folder "Name.app" whose program is "Name.app/Contents/MacOS/Name"; a plain executable file is run
// as it is.
namespace zarn::os {

// Status codes of the launch calls; 0 is success.
enum LaunchStatus : int
{
    LaunchOk = 0,
    LaunchBadParameter = -50,
    LaunchPathNotFound = -43,
    LaunchFailed = -10810,
    LaunchNoExecutable = -10814,
    ProcessNotFound = -600,
};

class LaunchedProcess;

// Identifies a launched application. Copies share the process; when the last copy goes while the
// program still runs, the program is stopped.
struct ProcessSerialNumber
{
    std::shared_ptr<LaunchedProcess> process;
};

// A path that exists on disk, absolute.
struct FileReference
{
    QString path;
};

// Fills the reference from a UTF-8 path; LaunchPathNotFound when nothing exists there.
int pathMakeRef(char const* utf8Path, FileReference& reference);

// The program a bundle or executable path runs; empty when there is none.
QString bundleExecutable(QString const& path);

// Starts the bundle's program with the arguments and hands back its serial number, which is required:
// it owns the running program.
int openBundle(FileReference const& bundle, QStringList const& arguments, ProcessSerialNumber* serialNumber);

// The system process id of a launched program; ProcessNotFound once it has quit (or was never
// started).
int getProcessPID(ProcessSerialNumber const& serialNumber, std::int64_t& pid);

// Raising another program's window is the window manager's business here; answers whether the
// program still runs.
int setFrontProcess(ProcessSerialNumber const& serialNumber);

// Asks the program to quit, and kills it when it has not gone after the grace time.
void terminateProcess(ProcessSerialNumber const& serialNumber, int graceMilliseconds);

// Starts a program that outlives the caller (the hand-over of a file to a program of ours); LaunchOk when it
// started, LaunchNoExecutable when the path holds no program.
int launchDetached(QString const& program, QStringList const& arguments);

} // namespace zarn::os
