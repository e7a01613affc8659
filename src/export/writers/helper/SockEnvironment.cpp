/*
 * Wraps the POSIX socket calls so that failures come back as small integer codes, usually after a
 * line on stderr, and builds a small server on top of them. The environment is zeroed first; a
 * listen function then stores the listening descriptor and a domain, 1 for TCP or 2 for a Unix
 * socket path. The accept functions choose their branch by that domain and store the connection,
 * which the send and receive loops can then use. Uninit comes last, because it wipes the path and
 * descriptors.
 */
#include "export/writers/helper/SockEnvironment.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

char const* const kPrefix = "zarnexport";

// Takes a va_list because a variadic function cannot pass its arguments on to another one
// directly. Text beyond 10239 characters is cut off.
void vreport(char const* format, va_list args)
{
    char text[10240];
    std::vsnprintf(text, sizeof text, format, args);
    report(kPrefix, text);
}

} // namespace

void report(char const* prefix, char const* text)
{
    // The text is passed as an argument and not as the format, so percent signs in it are printed
    // as they are.
    std::fprintf(stderr, "%s: %s\n", prefix, text);
}

void report_error(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
}

void report_message(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
}

// Prints unconditionally, in the same form as report_message.
void debug_message(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
}

// Ends the process with status 128 through std::exit, so static destructors and atexit handlers
// still run, but the callers' local objects are not destroyed.
void error_and_exit(char const* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report(kPrefix, text);
    std::exit(128);
}

// Leaves domain at 0, which the accept functions reject as unknown until a listen call has
// succeeded.
int sock_init(sock_environment* env)
{
    std::memset(env, 0, sizeof *env);
    return 0;
}

// Only forgets the descriptors; it does not close them, so the caller must do that beforehand.
int sock_uninit(sock_environment* env)
{
    std::memset(env, 0, sizeof *env);
    return 0;
}

int sock_socket(int family, int type, int protocol, int* fd)
{
    int const s = ::socket(family, type, protocol);
    if (s < 0) {
        report_error("socket %s", std::strerror(errno));
        return -1;
    }
    *fd = s;
    return 0;
}

int sock_bind(int fd, sockaddr const* address, socklen_t length)
{
    if (::bind(fd, address, length) != 0) {
        report_error("bind %s", std::strerror(errno));
        return -1;
    }
    return 0;
}

int sock_listen(int fd, int backlog)
{
    if (::listen(fd, backlog) != 0) {
        report_error("listen %s", std::strerror(errno));
        return -1;
    }
    return 0;
}

// Waits for a connection if the descriptor is blocking. The output is written only on success.
int sock_accept(int fd, sockaddr* address, socklen_t* length, int* connection)
{
    int const c = ::accept(fd, address, length);
    if (c < 0) {
        report_error("accept %s", std::strerror(errno));
        return -1;
    }
    *connection = c;
    return 0;
}

// Common network failures get positive codes 1 to 4 so that the caller can tell them apart; other
// errors give -1.
int sock_connect(int fd, sockaddr const* address, socklen_t length)
{
    if (::connect(fd, address, length) == 0)
        return 0;
    // errno is saved first because the reporting below may change it before the switch looks at
    // it.
    int const error = errno;
    report_error("connect %s", std::strerror(error));
    switch (error) {
    case ETIMEDOUT:
        return 1;
    case ECONNREFUSED:
        return 2;
    case EHOSTUNREACH:
        return 3;
    case ENETUNREACH:
        return 4;
    default:
        return -1;
    }
}

long sock_send(int fd, void const* bytes, std::size_t length)
{
    // MSG_NOSIGNAL turns a write to a closed peer into an ordinary error; without it SIGPIPE would
    // end the process by default.
    ssize_t const sent = ::send(fd, bytes, length, MSG_NOSIGNAL);
    if (sent < 0) {
        report_error("send %s", std::strerror(errno));
        return -1;
    }
    return long(sent);
}

// send may take only part of the data, so the loop continues with the rest: if 6 of 10 bytes go
// out, the next call starts at offset 6 with 4 left. After a failure the caller cannot tell how
// much was sent.
int sock_send_all(int fd, void const* bytes, std::size_t length)
{
    auto const* at = static_cast<char const*>(bytes);
    while (length > 0) {
        long const sent = sock_send(fd, at, length);
        if (sent < 0)
            return -1;
        at += sent;
        length -= std::size_t(sent);
    }
    return 0;
}

long sock_sendto(int fd, void const* bytes, std::size_t length, int flags, sockaddr const* address,
                 socklen_t addressLength)
{
    ssize_t const sent = ::sendto(fd, bytes, length, flags | MSG_NOSIGNAL, address, addressLength);
    if (sent < 0) {
        report_error("sendto %s", std::strerror(errno));
        return -1;
    }
    return long(sent);
}

// Returns the number of bytes, 0, -1 for an error or -2 for a reset by the peer. A 0 stands for an
// orderly close and also for a nonblocking socket with nothing to read.
long sock_recv(int fd, void* buffer, std::size_t size)
{
    ssize_t got;
    do {
        // A signal that interrupts the wait is no failure, so the call is simply repeated.
        got = ::recv(fd, buffer, size, 0);
    } while (got < 0 && errno == EINTR);
    if (got >= 0)
        return long(got);
    int const error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK)
        return 0;
    report_error("recv errno %d, %s", error, std::strerror(error));
    return error == ECONNRESET ? -2 : -1;
}

// Reads exactly length bytes or reports why not: 1000 when a read gives 0, even after some bytes
// have arrived, or the negative code of sock_recv. The descriptor should be blocking, since an
// empty nonblocking one would also yield 1000. A length of zero succeeds without touching the
// socket.
int sock_recv_all(int fd, void* buffer, std::size_t length)
{
    auto* at = static_cast<char*>(buffer);
    while (length > 0) {
        long const got = sock_recv(fd, at, length);
        if (got < 0)
            return int(got);
        if (got == 0)
            return 1000;
        at += got;
        length -= std::size_t(got);
    }
    return 0;
}

// Unlike sock_recv, it neither repeats after a signal nor turns an empty nonblocking socket into
// 0; both give -1.
long sock_recvfrom(int fd, void* buffer, std::size_t size, int flags, sockaddr* address, socklen_t* length)
{
    ssize_t const got = ::recvfrom(fd, buffer, size, flags, address, length);
    if (got < 0) {
        int const error = errno;
        report_error("recvfrom %s", std::strerror(error));
        return error == ECONNRESET ? -2 : -1;
    }
    return long(got);
}

// A timeout is a success with ready set to 0. The sets and possibly the timeout are changed by the
// call, so they must be filled again before the next one.
int sock_select(int count, fd_set* read, fd_set* write, fd_set* error, timeval* timeout, int* ready)
{
    int const n = ::select(count, read, write, error, timeout);
    if (n < 0) {
        report_error("select %s", std::strerror(errno));
        // An fd_set holds only descriptors below FD_SETSIZE, so both numbers are logged to show
        // whether that limit was reached.
        debug_message("select descriptor: %d fdsetsize: %d", count, FD_SETSIZE);
        return -1;
    }
    *ready = n;
    return 0;
}

int sock_setsockopt(int fd, int level, int option, void const* value, socklen_t length)
{
    if (::setsockopt(fd, level, option, value, length) != 0) {
        report_error("setsockopt %s", std::strerror(errno));
        return -1;
    }
    return 0;
}

int sock_getsockname(int fd, sockaddr* address, socklen_t* length)
{
    if (::getsockname(fd, address, length) != 0) {
        report_error("getsockname %s", std::strerror(errno));
        return -1;
    }
    return 0;
}

int sock_shutdown(int fd, int how)
{
    // A socket that is no longer connected has nothing left to shut down, so ENOTCONN counts as
    // success.
    if (::shutdown(fd, how) != 0 && errno != ENOTCONN) {
        report_error("shutdown %s", std::strerror(errno));
        return -1;
    }
    return 0;
}

int sock_close(int fd)
{
    if (::close(fd) != 0) {
        report_error("close %s", std::strerror(errno));
        return -1;
    }
    return 0;
}

// Returns -1 when the flags cannot be read and -2 when they cannot be written.
int sock_setnonblock(int fd, bool on)
{
    int const flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        report_error("fcntl %s", std::strerror(errno));
        return -1;
    }
    if (bool(flags & O_NONBLOCK) == on)
        return 0;
    // Changes just the one bit, so the other status flags of the descriptor survive.
    if (::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0) {
        report_error("fcntl %s", std::strerror(errno));
        return -2;
    }
    return 0;
}

in_addr_t sock_inet_addr(char const* dotted)
{
    return ::inet_addr(dotted);
}

// The returned text lives in a buffer owned by the C library that a later call overwrites, so use
// or copy it at once.
char const* sock_inet_ntoa(in_addr address)
{
    return ::inet_ntoa(address);
}

// Waits at most timeoutMs for a connection; a negative value waits without limit. Returns 0 with
// the connection, 1 on timeout, -1 when poll fails, -3 when accept fails and -4 when poll reports
// an event other than readable. An interrupted wait starts again with the full timeout.
int sock_accept_nb(int fd, sockaddr* address, socklen_t* length, int* connection, int timeoutMs)
{
    pollfd wait{fd, POLLIN, 0};
    int n;
    do {
        n = ::poll(&wait, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        report_error("poll %s", std::strerror(errno));
        return -1;
    }
    if (n == 0)
        return 1;
    if (!(wait.revents & POLLIN))
        return -4;
    int const c = ::accept(fd, address, length);
    if (c < 0) {
        report_error("accept %s", std::strerror(errno));
        return -3;
    }
    *connection = c;
    return 0;
}

// Finds the user who owns the other end of an IPv4 connection by looking it up in the Linux table
// of TCP sockets. This works only when the peer runs on the same machine, as otherwise its end has
// no row there. Returns -1 when no row matches or the table cannot be read, and leaves uid
// untouched then.
int sock_peer_uid(int connection, uid_t* uid)
{
    sockaddr_in peer{}, local{};
    socklen_t peerLength = sizeof peer, localLength = sizeof local;
    // The family test rejects Unix and IPv6 connections, whose addresses do not have the
    // sockaddr_in layout.
    if (::getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
        ::getsockname(connection, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        peer.sin_family != AF_INET)
        return -1;
    // The peer's own row: its local end is our remote end and the other way round.
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line holds the column titles.
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream row(line);
        std::string slot, localText, remoteText, state, queues, timer, retransmits;
        unsigned long owner = 0;
        // The user id is the eighth column, so the seven before it are read only to get past them.
        // A row that does not fit is skipped.
        if (!(row >> slot >> localText >> remoteText >> state >> queues >> timer >> retransmits >> owner))
            continue;
        unsigned a = 0, ap = 0, b = 0, bp = 0;
        if (std::sscanf(localText.c_str(), "%8X:%4X", &a, &ap) != 2 ||
            std::sscanf(remoteText.c_str(), "%8X:%4X", &b, &bp) != 2)
            continue;
        // The table prints the address as the raw 32-bit value, so it is compared without
        // conversion, while the port is printed in host order and needs ntohs. Both ends must
        // match, because several connections can share one of them.
        if (a == peer.sin_addr.s_addr && ap == ntohs(peer.sin_port) && b == local.sin_addr.s_addr &&
            bp == ntohs(local.sin_port)) {
            *uid = uid_t(owner);
            return 0;
        }
    }
    return -1;
}

int sock_server_init(sock_environment* env)
{
    return sock_init(env);
}

int sock_server_uninit(sock_environment* env)
{
    // Must happen before sock_uninit, which wipes the path. A Unix socket's file stays on disk
    // after its descriptor is closed, so it is removed explicitly.
    if (env->domain == 2 && env->socketPath[0])
        ::unlink(env->socketPath);
    return sock_uninit(env);
}

// Listens on a Unix socket path. The environment is filled in only once all steps have succeeded,
// and the descriptor is closed on the failure paths. Returns -1, -4 or -6 for a failed socket,
// bind or listen; a null or overlong path also gives -4.
int sock_server_listen(sock_environment* env, char const* path)
{
    int fd = -1;
    if (sock_socket(AF_UNIX, SOCK_STREAM, 0, &fd) != 0) {
        report_error("export_socket");
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // With the terminating null this allows 104 bytes, which fits sun_path on Linux (108) as well
    // as on systems where it has 104. The check must come before the strcpy below.
    if (!path || std::strlen(path) > 103) {
        ::close(fd);
        report_error("export_bind");
        return -4;
    }
    ::unlink(path);
    std::strcpy(address.sun_path, path);
    if (sock_bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        report_error("export_bind");
        return -4;
    }
    if (sock_listen(fd, 5) != 0) {
        ::close(fd);
        report_error("export_listen %d", -6);
        return -6;
    }
    std::strcpy(env->socketPath, path);
    env->listening = fd;
    env->domain = 2;
    return 0;
}

// Listens on TCP. A null address means all interfaces, and a port of 0 lets the system choose one,
// which is written back through port. The codes -1 to -6 follow the order of the steps: socket,
// option, address, bind, port lookup, listen.
int sock_server_listen(sock_environment* env, char const* address, std::uint16_t* port)
{
    int fd = -1;
    if (sock_socket(AF_INET, SOCK_STREAM, 0, &fd) != 0) {
        report_error("export_socket");
        return -1;
    }
    // Lets the server bind its port again while old connections on it are still in TIME_WAIT.
    int const on = 1;
    if (sock_setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        ::close(fd);
        report_error("export_setsockopt");
        return -2;
    }
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(*port);
    if (address) {
        bound.sin_addr.s_addr = sock_inet_addr(address);
        if (bound.sin_addr.s_addr == INADDR_NONE) {
            ::close(fd);
            return -3;
        }
    } else {
        bound.sin_addr.s_addr = htonl(INADDR_ANY);
    }
    if (sock_bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0) {
        ::close(fd);
        report_error("export_bind");
        return -4;
    }
    // The chosen port is known only after bind, so it is read back here. A port given by the
    // caller is left as it is.
    if (*port == 0) {
        socklen_t length = sizeof bound;
        if (sock_getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
            ::close(fd);
            report_error("export_getsockname %d", -5);
            return -5;
        }
        *port = ntohs(bound.sin_port);
    }
    if (sock_listen(fd, 5) != 0) {
        ::close(fd);
        report_error("export_listen %d", -6);
        return -6;
    }
    env->port = *port;
    env->listening = fd;
    env->domain = 1;
    return 0;
}

namespace {

// Blocks until a client connects. env->connection is set only when the address lookup has
// succeeded too; otherwise the new connection is closed again.
int _sock_server_accept_tcpip(sock_environment* env)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int connection = -1;
    if (sock_accept(env->listening, reinterpret_cast<sockaddr*>(&peer), &length, &connection) != 0) {
        report_error("export_accept %d", -2);
        return -2;
    }
    sockaddr_in own{};
    length = sizeof own;
    if (sock_getsockname(env->listening, reinterpret_cast<sockaddr*>(&own), &length) != 0) {
        ::close(connection);
        report_error("export_getsockname %d", -4);
        return -4;
    }
    report_message("connection received on %s:%d", sock_inet_ntoa(own.sin_addr), int(env->port));
    env->connection = connection;
    return 0;
}

int _sock_server_accept_uds(sock_environment* env)
{
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    int connection = -1;
    if (sock_accept(env->listening, reinterpret_cast<sockaddr*>(&peer), &length, &connection) != 0) {
        report_error("export_accept");
        return -2;
    }
    report_message("connection received from %s", peer.sun_path);
    env->connection = connection;
    return 0;
}

} // namespace

// Needs an earlier successful listen call, as that sets the domain. Returns -1 for an unknown
// domain, otherwise the result of the chosen branch.
int sock_server_accept(sock_environment* env)
{
    switch (env->domain) {
    case 1:
        return _sock_server_accept_tcpip(env);
    case 2:
        return _sock_server_accept_uds(env);
    default:
        report_error("export_accept - unknown domain.");
        return -1;
    }
}

// A timeout returns 1 without a message, so a caller can poll in short steps without filling the
// log. The codes of sock_accept_nb are logged and merged into -7.
int sock_server_accept_nb_tcpip(sock_environment* env, int timeoutMs)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int connection = -1;
    int const result =
        sock_accept_nb(env->listening, reinterpret_cast<sockaddr*>(&peer), &length, &connection, timeoutMs);
    if (result == 1)
        return 1;
    if (result != 0) {
        report_error("export_accept %d", result);
        report_error("export_server_accept_nb %d", -2);
        return -7;
    }
    env->connection = connection;
    sockaddr_in own{};
    length = sizeof own;
    if (sock_getsockname(connection, reinterpret_cast<sockaddr*>(&own), &length) != 0) {
        report_error("export_getsockname %d", -4);
        report_error("export_server_accept_nb %d", -4);
        return -7;
    }
    debug_message("connection received from %s:%d", sock_inet_ntoa(own.sin_addr), int(ntohs(own.sin_port)));
    return 0;
}

// Reports a timeout on stderr, unlike the TCP variant, and returns -2 for other accept failures.
int sock_server_accept_nb_uds(sock_environment* env, int timeoutMs)
{
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    int connection = -1;
    int const result =
        sock_accept_nb(env->listening, reinterpret_cast<sockaddr*>(&peer), &length, &connection, timeoutMs);
    if (result == 1) {
        report_error("export accept timed out %d", result);
        return 1;
    }
    if (result != 0) {
        report_error("export_accept %d", result);
        report_error("export_server_accept_nb %d", -2);
        return -2;
    }
    report_message("connection received from %s", peer.sun_path);
    env->connection = connection;
    return 0;
}

// Accepts one connection within timeoutMs. Returns 0, 1 on timeout, -1 or -8 when the blocking
// mode cannot be changed, -6 for an unknown domain and -7 when accepting failed.
int sock_server_accept_nb(sock_environment* env, int timeoutMs)
{
    // A client may vanish between poll and accept; on a blocking socket accept would then wait
    // past the timeout. The listening socket stays nonblocking afterwards.
    if (sock_setnonblock(env->listening, true) != 0) {
        report_error("export_setnonblock %d", -1);
        return -1;
    }
    int result;
    switch (env->domain) {
    case 1:
        result = sock_server_accept_nb_tcpip(env, timeoutMs);
        break;
    case 2:
        result = sock_server_accept_nb_uds(env, timeoutMs);
        // Gives both domains the same failure code, so callers need not know which one is in use.
        if (result == -2)
            result = -7;
        break;
    default:
        report_error("export_accept - unknown domain.");
        return -6;
    }
    // The connection must be blocking, because sock_recv_all takes an empty nonblocking socket for
    // a closed peer. The test of result comes first, since env->connection holds a new descriptor
    // only after a successful accept.
    if (result == 0 && sock_setnonblock(env->connection, false) != 0) {
        report_error("export_setnonblock %d", -8);
        return -8;
    }
    return result;
}
