/*
 * Plays the control surface's end of a line-based TCP link on the loopback address. listen opens
 * the port and waitForClient accepts the connection, so they run in that order before any message
 * can pass. event and confirm format one line each and push it out through send, while readLine
 * cuts the incoming bytes into lines with m_pending. A descriptor of -1 means closed, and the
 * calls that need one then fail.
 */
#include "EuConSurfaceSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

EuConSurfaceSimulator::EuConSurfaceSimulator(uint16_t port) : m_port(port) {}

EuConSurfaceSimulator::~EuConSurfaceSimulator()
{
    stop();
}

bool EuConSurfaceSimulator::listen()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // Without this a restart on a fixed port could fail while connections of an earlier run linger
    // in TIME_WAIT.
    int const on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 2) != 0) {
        stop();
        return false;
    }
    // For port 0 the kernel has picked the number only now, so it is read back into m_port.
    socklen_t size = sizeof address;
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    return true;
}

bool EuConSurfaceSimulator::waitForClient(int timeoutMs)
{
    pollfd fd{m_listener, POLLIN, 0};
    if (m_listener < 0 || ::poll(&fd, 1, timeoutMs) != 1)
        return false;
    m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_client >= 0;
}

bool EuConSurfaceSimulator::send(std::string const& line)
{
    // The kernel may take part of a line, so the rest is sent from done onward. MSG_NOSIGNAL turns
    // a closed peer into a false return instead of a SIGPIPE.
    std::size_t done = 0;
    while (m_client >= 0 && done < line.size()) {
        ssize_t const sent = ::send(m_client, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += std::size_t(sent);
    }
    return m_client >= 0;
}

bool EuConSurfaceSimulator::event(std::string const& processor, int type, unsigned control, unsigned member,
                                  unsigned primitive, unsigned value, int x, int y, unsigned position)
{
    return send("EVENT " + processor + "\t" + std::to_string(type) + "\t" + std::to_string(control) + "\t" +
                std::to_string(member) + "\t" + std::to_string(primitive) + "\t" + std::to_string(value) + "\t" +
                std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(position) + "\n");
}

bool EuConSurfaceSimulator::confirm(std::string const& processor, unsigned control, unsigned member,
                                    unsigned primitive, unsigned value)
{
    return send("CONFIRM " + processor + "\t" + std::to_string(control) + "\t" + std::to_string(member) + "\t" +
                std::to_string(primitive) + "\t" + std::to_string(value) + "\n");
}

std::optional<std::string> EuConSurfaceSimulator::readLine(int timeoutMs)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered lines go first: if one recv brings "A\nB\n", this call returns A and the next
        // returns B without touching the socket.
        if (auto const end = m_pending.find('\n'); end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd{m_client, POLLIN, 0};
        // A line still incomplete at the deadline stays in m_pending for the next call.
        if (m_client < 0 || left.count() <= 0 || ::poll(&fd, 1, int(left.count())) != 1)
            return std::nullopt;
        char buffer[4096];
        ssize_t const got = ::recv(m_client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return std::nullopt;
        m_pending.append(buffer, std::size_t(got));
    }
}

void EuConSurfaceSimulator::stop()
{
    if (m_client >= 0)
        ::close(m_client);
    if (m_listener >= 0)
        ::close(m_listener);
    // Resetting both lets the destructor call stop again without closing a descriptor twice.
    m_client = -1;
    m_listener = -1;
}
