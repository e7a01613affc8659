#include "support/XvfbDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pellix::test {

namespace {

constexpr int kFirstDisplay = 1000;
constexpr int kDisplays = 9000;

bool exists(std::string const& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Formatted, not concatenated: GCC 12 warns falsely on short string concatenations at -O3.
std::string formatted(char const* format, int number)
{
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return std::string(text);
}

std::string lockPath(int number)
{
    return formatted("/tmp/.pellix-X%d-lock", number);
}

// Takes the lock file of a display number no server uses: none of ours holds it (a lock whose process is
// gone is taken over) and neither a socket file nor an X lock file of that number exists.
bool reserve(int number)
{
    std::string const lock = lockPath(number);
    if (exists(formatted("/tmp/.X11-unix/X%d", number)) || exists(formatted("/tmp/.X%d-lock", number)))
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int const fd = ::open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            std::string const pid = formatted("%d\n", int(::getpid()));
            bool const written = ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
            ::close(fd);
            if (written)
                return true;
            ::unlink(lock.c_str());
            return false;
        }
        if (errno != EEXIST)
            return false;
        char text[32] = {};
        int const held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
        if (held < 0)
            continue;
        ssize_t const got = ::read(held, text, sizeof text - 1);
        ::close(held);
        pid_t const owner = got > 0 ? pid_t(std::atoi(text)) : 0;
        if (owner <= 0 || (::kill(owner, 0) == 0 || errno != ESRCH))
            return false;
        ::unlink(lock.c_str());
    }
    return false;
}

} // namespace

// Xvfb's own choice of a display (-displayfd alone) looks for a name free among its network's abstract
// sockets; one started in a network namespace of its own sees none of the others', so it took a running
// server's number and replaced that server's socket file, and a client in such a network (which can only
// reach the file) landed on the wrong server and lost it when that one ended. Each server here gets a
// number reserved by a lock file of ours, with no socket file of that number about.
XvfbDisplay::XvfbDisplay(std::string const& screen, std::string const& secondScreen)
{
    unsigned const seed = unsigned(::getpid()) * 7919u;
    for (int tried = 0; tried < 64 && m_pid == 0; ++tried) {
        int const number = kFirstDisplay + int((seed + unsigned(tried) * 104729u) % unsigned(kDisplays));
        if (!reserve(number))
            continue;
        if (start(number, screen, secondScreen))
            return;
        ::unlink(lockPath(number).c_str());
    }
}

bool XvfbDisplay::start(int number, std::string const& screen, std::string const& secondScreen)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::string const fd = std::to_string(fds[1]);
    std::string const name = formatted(":%d", number);
    // -br: a black root window, so whatever a test shows stands out from it. -noreset: the server stays as
    // it is when its last client leaves; by default it resets, and a client that connects while it does
    // (a window manager a moment behind a probe) fails to open the display. -displayfd tells when it is up.
    std::vector<char const*> args{"Xvfb",    name.c_str(), "-displayfd",  fd.c_str(),
                                  "-screen", "0",          screen.c_str()};
    if (!secondScreen.empty())
        args.insert(args.end(), {"-screen", "1", secondScreen.c_str()});
    args.insert(args.end(), {"-nolisten", "tcp", "-br", "-noreset", nullptr});
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "Xvfb", nullptr, nullptr, const_cast<char**>(args.data()), environ) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char answer[32] = {};
    bool up = false;
    if (::poll(&ready, 1, 60000) == 1)
        up = ::read(fds[0], answer, sizeof answer - 1) > 0 && std::atoi(answer) == number;
    ::close(fds[0]);
    if (!up) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    m_pid = pid;
    m_number = number;
    m_display = name;
    return true;
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        ::unlink(lockPath(m_number).c_str());
    }
}

} // namespace pellix::test
