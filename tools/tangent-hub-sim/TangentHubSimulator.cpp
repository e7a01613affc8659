/*
 * Listens on the loopback address, accepts a client, and exchanges length-prefixed frames with it
 * over blocking sockets guarded by poll. The calls go in order: listen, waitForClient, then send
 * and readFrame, which both work on the accepted descriptor. A descriptor of -1 means closed, and
 * the calls that use one test for that. The static builders touch no socket: they make messages
 * out of big-endian 32-bit words, which frame joins behind their total length, ready for send.
 */
#include "TangentHubSimulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

TangentHubSimulator::TangentHubSimulator(uint16_t port) : m_port(port) {}

TangentHubSimulator::~TangentHubSimulator()
{
    stop();
}

bool TangentHubSimulator::listen()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    // Lets a restarted simulator bind the port again while connections of the previous run still
    // linger in TIME_WAIT.
    int const on = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 4) != 0) {
        // Puts the descriptor back to -1, so that waitForClient fails at once after a failed
        // listen.
        stop();
        return false;
    }
    return true;
}

bool TangentHubSimulator::waitForClient(int timeoutMs)
{
    pollfd fd{m_listener, POLLIN, 0};
    if (m_listener < 0 || ::poll(&fd, 1, timeoutMs) != 1)
        return false;
    m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_client >= 0;
}

bool TangentHubSimulator::send(std::string const& bytes)
{
    std::size_t done = 0;
    while (m_client >= 0 && done < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error return; otherwise SIGPIPE would end the process.
        ssize_t const sent = ::send(m_client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        done += std::size_t(sent);
    }
    return m_client >= 0;
}

bool TangentHubSimulator::readExactly(char* data, std::size_t size, int timeoutMs)
{
    // One deadline covers all the pieces: a client that trickles single bytes can't stretch the
    // wait, as each poll gets only the time left. A size of 0 succeeds without reading.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < size) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd fd{m_client, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) != 1)
            return false;
        ssize_t const got = ::recv(m_client, data + done, size - done, 0);
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

std::optional<std::string> TangentHubSimulator::readFrame(int timeoutMs)
{
    unsigned char head[4];
    if (m_client < 0 || !readExactly(reinterpret_cast<char*>(head), 4, timeoutMs))
        return std::nullopt;
    // Big-endian: 00 00 01 02 gives 258. The casts come before the shifts because a plain byte
    // would be promoted to signed int, which a shift by 24 can overflow.
    uint32_t const length = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) | (uint32_t(head[2]) << 8) | head[3];
    // Checked before the resize, so a garbled length can't ask for gigabytes; 1048576 itself still
    // passes. Head and body each get the full timeoutMs, so a call may take twice that.
    if (length > 1 << 20)
        return std::nullopt;
    std::string frame(reinterpret_cast<char*>(head), 4);
    frame.resize(4 + length);
    if (!readExactly(frame.data() + 4, length, timeoutMs))
        return std::nullopt;
    return frame;
}

bool TangentHubSimulator::waitForClientClose(int timeoutMs)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char byte;
    while (m_client >= 0) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        pollfd fd{m_client, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) != 1)
            return false;
        // Bytes that arrive before the close are read and dropped, so readFrame can't return them
        // later. A connection error counts as closed too.
        if (::recv(m_client, &byte, 1, 0) <= 0)
            return true;
    }
    return true;
}

void TangentHubSimulator::closeClient()
{
    if (m_client >= 0) {
        ::close(m_client);
        m_client = -1;
    }
}

void TangentHubSimulator::stop()
{
    closeClient();
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

std::string TangentHubSimulator::u32(uint32_t value)
{
    // The highest byte goes first: 0x01020304 becomes 01 02 03 04.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string TangentHubSimulator::frame(std::vector<std::string> const& messages)
{
    std::string body;
    for (std::string const& message : messages)
        body += message;
    // The length counts the messages without its own four bytes: one idMessage of 8 bytes makes a
    // frame of 12, starting 00 00 00 08.
    return u32(uint32_t(body.size())) + body;
}

std::string TangentHubSimulator::initiateComms(uint32_t revision,
                                               std::vector<std::pair<uint32_t, uint32_t>> const& panels)
{
    std::string message = u32(0x01) + u32(revision) + u32(uint32_t(panels.size()));
    for (auto const& [type, id] : panels)
        message += u32(type) + u32(id);
    return message;
}

std::string TangentHubSimulator::parameterChange(uint32_t id, float increment)
{
    uint32_t bits;
    // Copies the float's bit pattern instead of converting its value: 1.0 goes out as 3f 80 00 00.
    std::memcpy(&bits, &increment, sizeof bits);
    return u32(0x02) + u32(id) + u32(bits);
}

std::string TangentHubSimulator::idMessage(uint32_t messageId, uint32_t id)
{
    return u32(messageId) + u32(id);
}

std::string TangentHubSimulator::transport(int32_t jog, int32_t shuttle)
{
    // Negative values keep their two's complement bits, so a jog of -1 is sent as ff ff ff ff.
    return u32(0x0A) + u32(uint32_t(jog)) + u32(uint32_t(shuttle));
}
