#include "core/DetachedProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace DetachedProcess {

namespace {

// The shell only starts the program in the background and reports its pid on descriptor 3, which the
// program itself does not inherit; the program and its arguments are the shell's positional parameters,
// so no text of theirs is parsed.
char const* const Launcher = "\"$0\" \"$@\" 3>&- & echo $! >&3";

QString resolved(QString const& program)
{
    if (program.contains(QLatin1Char('/')))
        return QFileInfo(program).isExecutable() && !QFileInfo(program).isDir() ? program : QString();
    return QStandardPaths::findExecutable(program);
}

class Pipe
{
public:
    // Both ends above descriptor 3, which the child's copy of the write end becomes.
    Pipe()
    {
        int made[2];
        if (::pipe2(made, O_CLOEXEC) != 0)
            return;
        for (int end = 0; end < 2; ++end) {
            fds[end] = ::fcntl(made[end], F_DUPFD_CLOEXEC, 10);
            ::close(made[end]);
        }
        if (fds[0] < 0 || fds[1] < 0) {
            closeEnd(0);
            closeEnd(1);
        }
    }
    ~Pipe()
    {
        closeEnd(0);
        closeEnd(1);
    }
    Pipe(Pipe const&) = delete;
    Pipe& operator=(Pipe const&) = delete;
    bool open() const { return fds[0] >= 0; }
    void closeEnd(int end)
    {
        if (fds[end] >= 0)
            ::close(fds[end]);
        fds[end] = -1;
    }
    int fds[2] = {-1, -1};
};

class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(SpawnSetup const&) = delete;
    SpawnSetup& operator=(SpawnSetup const&) = delete;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

bool start(QString const& program, QStringList const& arguments, QString const& workingDirectory, qint64* pid)
{
    if (pid)
        *pid = 0;
    QString const path = resolved(program);
    if (path.isEmpty())
        return false;
    QByteArray const folder = QFile::encodeName(workingDirectory);
    if (!workingDirectory.isEmpty() && !QFileInfo(workingDirectory).isDir())
        return false;

    // Everything the child needs is made here, before the spawn.
    std::vector<QByteArray> texts{"/bin/sh", "-c", Launcher, QFile::encodeName(path)};
    for (QString const& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    Pipe report;
    if (!report.open())
        return false;
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, report.fds[1], 3);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID);

    pid_t shell = -1;
    if (posix_spawn(&shell, "/bin/sh", &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;
    report.closeEnd(1);

    std::string text;
    char buffer[32];
    for (;;) {
        ssize_t const n = ::read(report.fds[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    int status = 0;
    pid_t waited = -1;
    do
        waited = ::waitpid(shell, &status, 0);
    while (waited < 0 && errno == EINTR);
    // Where children are reaped for us the shell's status is gone; its report then tells.
    bool const shellFailed = waited == shell && (!WIFEXITED(status) || WEXITSTATUS(status) != 0);
    long const started = std::strtol(text.c_str(), nullptr, 10);
    if (shellFailed || started <= 0)
        return false;
    if (pid)
        *pid = started;
    return true;
}

} // namespace DetachedProcess
