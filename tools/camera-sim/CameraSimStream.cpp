#include "tools/camera-sim/CameraSimStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

namespace {

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

void putLe(uint8_t* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

CameraSimStream::CameraSimStream(int serverPort, const std::string& address)
{
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(uint16_t(serverPort));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
        throw std::runtime_error("cannot open the test camera's socket on " + address);
}

CameraSimStream::~CameraSimStream()
{
    if (fd >= 0)
        ::close(fd);
}

void CameraSimStream::send(const Packet& packet)
{
    (void)::send(fd, packet.data(), packet.size(), 0);
}

std::optional<CameraSimStream::Reply> CameraSimStream::reply(int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return std::nullopt;
    uint8_t buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n != 12 || std::memcmp(buffer, "ZRNF\0\0\0", 7) != 0)
        return Reply{0xFF, 0};
    return Reply{buffer[7], uint32_t(buffer[8]) << 24 | uint32_t(buffer[9]) << 16 |
                                uint32_t(buffer[10]) << 8 | buffer[11]};
}

std::vector<CameraSimStream::Reply> CameraSimStream::replies(int quietMs)
{
    std::vector<Reply> out;
    while (auto r = reply(quietMs))
        out.push_back(*r);
    return out;
}

uint32_t CameraSimStream::serialOf(const Packet& p)
{
    return uint32_t(p[8]) << 24 | uint32_t(p[9]) << 16 | uint32_t(p[10]) << 8 | p[11];
}

bool CameraSimStream::sendReliably(const std::vector<Packet>& packets, const std::vector<Packet>* resendFrom,
                                   const std::function<bool()>& giveUp)
{
    // The wait for each answer, in short steps so that a give-up is heard at once.
    const auto answer = [&]() -> std::optional<Reply> {
        for (int waited = 0; waited < 2000; waited += 20) {
            if (giveUp && giveUp())
                return std::nullopt;
            if (auto r = reply(20))
                return r;
        }
        return std::nullopt;
    };
    std::map<uint32_t, Packet> source;
    if (resendFrom)
        for (const auto& p : *resendFrom)
            source[serialOf(p)] = p;
    std::vector<Packet> queue(packets.rbegin(), packets.rend());
    // Bounded, so a server that keeps asking for the same packets fails the test instead of hanging it.
    for (size_t budget = 20 * packets.size() + 100; !queue.empty(); --budget) {
        if (budget == 0)
            return false;
        Packet p = queue.back();
        queue.pop_back();
        p[5] |= 1;
        send(p);
        const uint32_t serial = serialOf(p);
        if (!resendFrom && p[7] == 1)
            source[serial] = p;
        for (;;) {
            const auto r = answer();
            if (!r)
                return false;
            if ((r->kind == 2 || r->kind == 8) && r->serial == serial)
                break;
            if (r->kind == 4 || r->kind == 5) {
                // Send again from the serial after the one named, then go on.
                queue.push_back(source.count(serial) ? source[serial] : p);
                for (uint32_t s = serial; s-- > r->serial + 1;)
                    if (source.count(s))
                        queue.push_back(source[s]);
                break;
            }
        }
    }
    return true;
}

bool CameraSimStream::sendWindowed(const std::vector<Packet>& packets, size_t window)
{
    std::map<uint32_t, size_t> index;
    for (size_t i = 0; i < packets.size(); ++i)
        index[serialOf(packets[i])] = i;
    size_t next = 0;
    // A window whose answer does not come is sent again, as a camera does: on a busy host the server's
    // answer, or the window's last packet, can be late or lost. Only a server silent through every try
    // has stopped answering.
    constexpr int kSilentTries = 15;
    int silent = 0;
    for (size_t budget = 20 * packets.size() + 100; next < packets.size(); --budget) {
        if (budget == 0)
            return false;
        const size_t end = std::min(packets.size(), next + std::max<size_t>(window, 1));
        const Packet* held = nullptr;
        for (size_t i = next; i < end; ++i) {
            Packet p = packets[i];
            const bool last = i + 1 == end;
            if (last)
                p[5] |= 1;
            const uint32_t s = serialOf(p);
            if (!last && faults.drop.erase(s))
                continue;
            if (!last && faults.reorder.erase(s)) {
                held = &packets[i];
                continue;
            }
            send(p);
            if (held) {
                send(*held);
                held = nullptr;
            }
        }
        const uint32_t last = serialOf(packets[end - 1]);
        for (;;) {
            const auto r = reply();
            if (!r) {
                if (++silent >= kSilentTries)
                    return false;
                break;
            }
            silent = 0;
            if ((r->kind == 2 || r->kind == 8) && r->serial == last) {
                next = end;
                break;
            }
            if (r->kind == 4 || r->kind == 5) {
                const auto from = index.find(r->serial + 1);
                if (from != index.end() && from->second < end) {
                    // Later answers to the same gap are stale once it is sent again.
                    replies(5);
                    next = from->second;
                    break;
                }
            }
        }
    }
    return true;
}

CameraSimStream::Packet CameraSimStream::dataPacket(uint32_t serial, bool ack,
                                                    const std::vector<uint8_t>& payload)
{
    Packet p(kPacketSize, 0);
    std::memcpy(p.data(), "ZRNF", 4);
    p[5] = ack ? 1 : 0;
    p[7] = 1;
    putBe32(p.data() + 8, serial);
    std::copy_n(payload.begin(), std::min(payload.size(), size_t(1024)), p.begin() + 12);
    return p;
}

CameraSimStream::Packet CameraSimStream::fileStart(int type, int64_t size, int64_t fragment,
                                                   const std::string& name, uint32_t serial)
{
    Packet p(kPacketSize, 0);
    std::memcpy(p.data(), "ZRNF", 4);
    p[7] = 0;
    putBe32(p.data() + 8, serial);
    p[12] = uint8_t(type);
    putLe(p.data() + 17, uint64_t(size), 8);
    putLe(p.data() + 25, uint64_t(size), 8);
    putLe(p.data() + 34, uint64_t(fragment), 8);
    std::copy_n(name.begin(), std::min(name.size(), size_t(990)), p.begin() + 42);
    return p;
}

std::vector<CameraSimStream::Packet> CameraSimStream::fileFragments(const std::vector<uint8_t>& bytes,
                                                                    int64_t fragment)
{
    std::vector<Packet> out;
    uint32_t serial = 0;
    for (size_t start = 0; start < bytes.size(); start += size_t(fragment)) {
        const size_t end = std::min(bytes.size(), start + size_t(fragment));
        const uint32_t crc = uint32_t(crc32(0, bytes.data() + start, uInt(end - start)));
        size_t at = start;
        bool first = true;
        while (at < end || first) {
            std::vector<uint8_t> payload(1024, 0);
            size_t room = 1024;
            uint8_t* dst = payload.data();
            if (first) {
                std::memcpy(dst, "KFTH", 4);
                putLe(dst + 4, crc, 4);
                dst += 8;
                room -= 8;
                first = false;
            }
            const size_t n = std::min(room, end - at);
            std::memcpy(dst, bytes.data() + at, n);
            at += n;
            out.push_back(dataPacket(serial++, false, payload));
        }
    }
    return out;
}
