// relaunch <program> <pid>: waits until the process with the id has ended, then starts the program.
#include "platform/os/UsageRequest.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <poll.h>

namespace {

bool processExists(pid_t pid)
{
    // Signal 0 delivers nothing and only checks the target. EPERM means the process is there but
    // belongs to another user, so it still counts as running.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

void waitForExit(pid_t pid)
{
    // The descriptor stands for the process itself, so a later reuse of the number can't prolong
    // the wait. The call fails on a kernel without it and also for a process already gone; the
    // loop below then settles both, ending at once in the second case.
    int const fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd pfd{fd, POLLIN, 0};
        // The descriptor turns readable when the process ends. Without a time limit only a signal
        // cuts the poll short, and then it starts again.
        while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(fd);
        return;
    }
    while (processExists(pid))
        ::usleep(100 * 1000);
}

// The updater runs a private copy of this tool from a folder of its own; that copy leaves nothing behind.
void removeOwnCopy()
{
    char self[PATH_MAX] = {};
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return;
    std::string const path(self, std::size_t(length));
    std::size_t const slash = path.rfind('/');
    std::string const folder = path.substr(0, slash);
    std::string const folderName = folder.substr(folder.rfind('/') + 1);
    // Searching from position 0 matches the prefix only at the start of the name, so a tool run
    // from any other folder stays. Linux keeps the unlinked file's contents until this process
    // lets go of it, so the run goes on.
    if (folderName.rfind("pellix-relaunch-", 0) != 0)
        return;
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (zarn::os::asksForUsage(argc, argv)) {
        std::printf("usage: relaunch <program> <pid>\n  starts the program once the process has ended\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: relaunch <program> <pid>\n");
        return 2;
    }
    char* end = nullptr;
    long const pid = std::strtol(argv[2], &end, 10);
    // "12x" stops at the x, an empty text gives 0, and a number too large for long comes back as
    // LONG_MAX, above INT_MAX: all are refused.
    if (!end || *end != '\0' || pid <= 0 || pid > INT_MAX) {
        std::fprintf(stderr, "relaunch: not a process id: %s\n", argv[2]);
        return 2;
    }
    removeOwnCopy();
    waitForExit(pid_t(pid));
    struct stat status{};
    // Looked at only after the wait, so the test sees the file as the ended process left it.
    if (::stat(argv[1], &status) != 0 || !S_ISREG(status.st_mode) || ::access(argv[1], X_OK) != 0) {
        std::fprintf(stderr, "relaunch: %s is not a program\n", argv[1]);
        return 1;
    }
    ::execl(argv[1], argv[1], static_cast<char*>(nullptr));
    // A successful execl never returns, so reaching this line means it failed and errno holds the
    // reason.
    std::fprintf(stderr, "relaunch: cannot start %s: %s\n", argv[1], std::strerror(errno));
    return 1;
}
