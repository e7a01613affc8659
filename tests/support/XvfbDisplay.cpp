#include "support/XvfbDisplay.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pellix::test {

XvfbDisplay::XvfbDisplay(std::string const& screen, std::string const& secondScreen)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    std::string const fd = std::to_string(fds[1]);
    // -br: a black root window, so whatever a test shows stands out from it. -noreset: the server stays as
    // it is when its last client leaves; by default it resets, and a client that connects while it does
    // (a window manager a moment behind a probe) fails to open the display.
    std::vector<char const*> args{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str()};
    if (!secondScreen.empty())
        args.insert(args.end(), {"-screen", "1", secondScreen.c_str()});
    args.insert(args.end(), {"-nolisten", "tcp", "-br", "-noreset", nullptr});
    if (::posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(args.data()), environ) != 0) {
        m_pid = 0;
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    ::close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char number[32] = {};
    if (::poll(&ready, 1, 20000) == 1) {
        ssize_t const got = ::read(fds[0], number, sizeof number - 1);
        if (got > 0) {
            // Formatted, then moved in: GCC 12 warns falsely on short string assignments at -O3.
            char display[40];
            std::snprintf(display, sizeof display, ":%.*s", int(std::strcspn(number, "\n")), number);
            std::string value(display);
            m_display = std::move(value);
        }
    }
    ::close(fds[0]);
}

XvfbDisplay::~XvfbDisplay()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

} // namespace pellix::test
