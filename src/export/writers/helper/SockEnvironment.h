#pragma once
// The bottom of the export helper protocol, shared by the application and the helper program: one server
// endpoint with its single connection, thin socket wrappers that turn failures into result codes and print
// them on standard error, and the library's logging.

#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>

struct sock_environment
{
    int domain;           // 0 none, 1 TCP/IPv4, 2 UNIX-domain
    int listening;        // listening socket
    int connection;       // accepted connection; messages travel on it
    char socketPath[104]; // domain 2: the path bound
    std::uint16_t port;   // domain 1: the listening port, host order
    std::uint16_t reset;  // set when the peer reset the connection; sends are then skipped
};

// Logging: "%s: %s\n" on standard error, prefix "zarnexport"; texts longer than 10240 bytes are cut.
void report(char const* prefix, char const* text);
void report_error(char const* format, ...) __attribute__((format(printf, 1, 2)));
void report_message(char const* format, ...) __attribute__((format(printf, 1, 2)));
void debug_message(char const* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void error_and_exit(char const* format, ...) __attribute__((format(printf, 1, 2)));

int sock_init(sock_environment* env);
int sock_uninit(sock_environment* env);
int sock_socket(int family, int type, int protocol, int* fd);
int sock_bind(int fd, sockaddr const* address, socklen_t length);
int sock_listen(int fd, int backlog);
int sock_accept(int fd, sockaddr* address, socklen_t* length, int* connection);
// 0, or 1 timed out, 2 refused, 3 host unreachable, 4 network unreachable, -1 other.
int sock_connect(int fd, sockaddr const* address, socklen_t length);
long sock_send(int fd, void const* bytes, std::size_t length);
int sock_send_all(int fd, void const* bytes, std::size_t length);
long sock_sendto(int fd, void const* bytes, std::size_t length, int flags, sockaddr const* address,
                 socklen_t addressLength);
// Bytes received (0 when the peer closed or the call would block); -2 reset by the peer, -1 otherwise.
long sock_recv(int fd, void* buffer, std::size_t size);
// 0 after exactly length bytes; 1000 when a receive gives 0 bytes first; else sock_recv's code.
int sock_recv_all(int fd, void* buffer, std::size_t length);
long sock_recvfrom(int fd, void* buffer, std::size_t size, int flags, sockaddr* address, socklen_t* length);
int sock_select(int count, fd_set* read, fd_set* write, fd_set* error, timeval* timeout, int* ready);
int sock_setsockopt(int fd, int level, int option, void const* value, socklen_t length);
int sock_getsockname(int fd, sockaddr* address, socklen_t* length);
int sock_shutdown(int fd, int how);
int sock_close(int fd);
// -1 when the flags cannot be read, -2 when they cannot be set.
int sock_setnonblock(int fd, bool on);
in_addr_t sock_inet_addr(char const* dotted);
char const* sock_inet_ntoa(in_addr address);
// Accept with a time-out in milliseconds: 0 accepted, 1 timed out, -1 wait failure, -3 accept failure.
// Waits with poll, so descriptors of any number work.
int sock_accept_nb(int fd, sockaddr* address, socklen_t* length, int* connection, int timeoutMs);
// The owner of the IPv4 loopback peer of a connected socket, from the system's TCP socket table;
// 0 and the uid, or -1 when the peer is not found there.
int sock_peer_uid(int connection, uid_t* uid);

int sock_server_init(sock_environment* env);
int sock_server_uninit(sock_environment* env);
int sock_server_listen(sock_environment* env, char const* path);
// port 0 lets the system choose; the chosen port comes back through it.
int sock_server_listen(sock_environment* env, char const* address, std::uint16_t* port);
int sock_server_accept(sock_environment* env);
// 0 accepted (the connection blocking), 1 timed out, negative failure.
int sock_server_accept_nb(sock_environment* env, int timeoutMs);
int sock_server_accept_nb_tcpip(sock_environment* env, int timeoutMs);
int sock_server_accept_nb_uds(sock_environment* env, int timeoutMs);
