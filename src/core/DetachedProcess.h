#pragma once

#include <QString>
#include <QStringList>

namespace DetachedProcess {

// Starts a program that runs on by itself, in a session apart and not a child of this process, with
// the arguments as they are (never through a shell's parsing). Nothing of this process runs between the
// fork and the exec, so a lock another thread holds at that moment cannot stop the start. False when the
// program is not found or cannot be started; the pid is the program's own.
bool start(QString const& program, QStringList const& arguments, QString const& workingDirectory = QString(),
           qint64* pid = nullptr);

} // namespace DetachedProcess
