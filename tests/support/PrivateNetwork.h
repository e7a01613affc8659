// Whether a case that binds a fixed UDP port of the cameras can run: the test program runs in a network
// namespace of its own where the system grants one (PELLIX_TEST_PRIVATE_NETWORK in its ENVIRONMENT);
// elsewhere a port another program holds makes the case skip, saying why.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellix::test {

// Empty when the case can run; otherwise why it is skipped.
inline std::string heldPortSkipReason(unsigned short udpPort)
{
    char const* const state = std::getenv("PELLIX_TEST_PRIVATE_NETWORK");
    if (state && std::string(state) == "entered")
        return {};
    int const sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(udpPort);
    bool const free = ::bind(sock, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0;
    ::close(sock);
    if (free)
        return {};
    char const* const refused = std::getenv("PELLIX_TEST_NO_PRIVATE_NETWORK");
    return "UDP port " + std::to_string(udpPort) +
           " is held by another process and no private network namespace could be made here (" +
           (refused ? refused : "none was asked for") + ")";
}

} // namespace pellix::test
