/*
 * Connects a loopback socket on construction and lets a test talk over it in two ways. Whole
 * messages go through send and recv, which share the descriptor kept in env. Hand-built bytes from
 * header and u32 go through sendRaw, so a test can also send broken or partial messages. Check
 * connected first, because the constructor does not throw when the connection fails.
 */
#pragma once
// The helper's end of a connection for the protocol suites: connects to 127.0.0.1 and speaks the messages.

#include "export/writers/helper/ExportMsg.h"
#include "export/writers/helper/SockEnvironment.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace helpertest {

// A connected client socket, closed when it goes.
class Peer
{
public:
    explicit Peer(std::uint16_t port)
    {
        env.connection = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = sock_connect(env.connection, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~Peer() { close(); }
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;

    void close()
    {
        if (env.connection >= 0)
            ::close(env.connection);
        // Makes a second close harmless, such as the destructor's after reset.
        env.connection = -1;
    }
    // Closes with a reset instead of an orderly end.
    void reset()
    {
        // Lingering for zero seconds turns the close into a reset, so it must be set first.
        linger const hard{1, 0};
        ::setsockopt(env.connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close();
    }
    bool sendRaw(std::string const& bytes)
    {
        return sock_send_all(env.connection, bytes.data(), bytes.size()) == 0;
    }
    int send(export_msg& msg)
    {
        int const result = export_send_msg(&env, &msg);
        // Frees the message on failure too, so callers must not reuse its contents.
        export_free_msg(&msg);
        return result;
    }
    int recv(export_msg& msg) { return export_recv_msg(&env, &msg); }

    sock_environment env{};
    bool connected = false;
};

inline std::string header(std::uint8_t type, std::uint32_t length)
{
    std::string h(5, '\0');
    h[0] = char(type);
    // Low byte first: a length of 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        h[1 + i] = char(length >> (8 * i));
    return h;
}

inline std::string u32(std::uint32_t v)
{
    return header(0, v).substr(1);
}

} // namespace helpertest
