#pragma once
// A socket pair in place of the panel's hidraw node: the host end goes to the writer, the test plays the
// panel on the other. Sequenced packets keep each report whole, as hidraw does.
#include <QCoreApplication>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class PanelNode
{
public:
    PanelNode()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
            panel = fds[0];
            host = fds[1];
        }
    }
    ~PanelNode()
    {
        if (panel >= 0)
            ::close(panel);
    }
    PanelNode(PanelNode const&) = delete;
    PanelNode& operator=(PanelNode const&) = delete;

    // The writer takes the host end over.
    int takeHost()
    {
        int const fd = host;
        host = -1;
        return fd;
    }

    void sendReport(std::vector<unsigned char> const& report) const
    {
        ssize_t const sent = ::send(panel, report.data(), report.size(), 0);
        (void)sent;
    }
    // A 25-byte report with the given bytes set.
    static std::vector<unsigned char> report(std::vector<std::pair<int, unsigned char>> const& bytes,
                                             std::size_t size = 25)
    {
        std::vector<unsigned char> out(size, 0);
        for (auto const& [index, value] : bytes)
            out[std::size_t(index)] = value;
        return out;
    }
    // Every output report the writer has sent so far.
    std::vector<std::string> displayReports() const
    {
        std::vector<std::string> reports;
        char buffer[256];
        for (;;) {
            ssize_t const got = ::recv(panel, buffer, sizeof buffer, 0);
            if (got <= 0)
                return reports;
            reports.emplace_back(buffer, std::size_t(got));
        }
    }
    void closePanel()
    {
        ::close(panel);
        panel = -1;
    }

    // Runs the event loop until the condition holds, at most a second.
    static bool until(std::function<bool()> const& condition)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return true;
    }
    static void spin(int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }

    int panel = -1;
    int host = -1;
};
