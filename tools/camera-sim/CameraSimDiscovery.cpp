#include "CameraSimDiscovery.h"

#include "CameraSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CameraSimDiscovery::CameraSimDiscovery(CameraSimDiscoveryScenario scenario) : m_scenario(std::move(scenario)) {}

CameraSimDiscovery::~CameraSimDiscovery()
{
    stop();
}

bool CameraSimDiscovery::start()
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (m_fd < 0)
        return false;
    int const on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_scenario.port);
    socklen_t length = sizeof address;
    if (::inet_pton(AF_INET, m_scenario.listenAddress.c_str(), &address.sin_addr) != 1 ||
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    if (!m_scenario.replyFrom.empty()) {
        m_replyFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (m_replyFd < 0 || ::inet_pton(AF_INET, m_scenario.replyFrom.c_str(), &from.sin_addr) != 1 ||
            ::bind(m_replyFd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            stop();
            return false;
        }
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

void CameraSimDiscovery::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_replyFd >= 0)
        ::close(m_replyFd);
    m_replyFd = -1;
}

void CameraSimDiscovery::run()
{
    char buffer[9000];
    while (!m_stop) {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0)
            continue;
        std::string const query(buffer, size_t(n));
        if (query.find(":G:CAMINFO:") == std::string::npos)
            continue;
        ++m_queries;
        std::string answer = CameraSimulator::writePacket(
            "C", "CAMINFO",
            {m_scenario.pin, m_scenario.name, m_scenario.type, "0", std::to_string(m_scenario.interface)},
            !m_scenario.badChecksum, m_scenario.id);
        ::sendto(m_replyFd >= 0 ? m_replyFd : m_fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
    }
}
