/*
 * Listens on a loopback port in one thread and serves each accepted connection in a thread of its
 * own, one request per connection. A worker reads the request, records it and copies the matching
 * reply under mutex_, then sends with the lock released. Routes may be added or replaced while the
 * server runs; a reply already being sent keeps its copy. The destructor sets stop_ and wakes the
 * timed waits, so delayed and stalled replies end early and the threads can be joined.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace pellix::test {

namespace {

// A connection that sends nothing for this long is dropped, so a test can never hang on one.
constexpr int readTimeoutMs = 5000;

std::string reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// send() may take only part of the data, so the rest is offered again. MSG_NOSIGNAL turns a peer
// that has gone into a false result; without it SIGPIPE could end the test process.
bool sendAll(int fd, std::string const& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t const n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

std::string pathOf(std::string const& target)
{
    return target.substr(0, target.find('?'));
}

} // namespace

HttpTestServer::HttpTestServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, so servers running side by side do not clash;
    // getsockname then tells which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(listenFd_, 16) != 0
        || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listenFd_ >= 0)
            ::close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, once the socket listens and port_ is set, so the throw above leaves
    // no thread to join.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer()
{
    {
        // stop_ is atomic, yet it changes under the mutex: otherwise a waiter could test it, miss
        // the notify and sleep for its whole timeout.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    // The acceptor goes first because it adds to workers_; once it has ended, the list can be
    // walked without the lock.
    acceptor_.join();
    for (auto& worker : workers_)
        worker.join();
    ::close(listenFd_);
}

void HttpTestServer::route(std::string const& path, Reply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(reply);
}

void HttpTestServer::route(std::string const& path, int status, std::string body)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    route(path, std::move(reply));
}

void HttpTestServer::redirect(std::string const& path, std::string const& location, int status)
{
    Reply reply;
    reply.status = status;
    reply.headers.emplace_back("Location", location);
    route(path, std::move(reply));
}

std::string HttpTestServer::url(std::string const& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int HttpTestServer::hits(std::string const& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int count = 0;
    // Requests for "/a" and "/a?x=1" both count as hits of "/a".
    for (auto const& request : requests_)
        count += pathOf(request.target) == path ? 1 : 0;
    return count;
}

bool HttpTestServer::waitStopped(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // True when the server stops within the time, false when the time runs out; 0 ms just tests
    // the flag.
    return stopped_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void HttpTestServer::acceptLoop()
{
    while (!stop_) {
        pollfd pfd{listenFd_, POLLIN, 0};
        // The short poll brings the loop back to stop_ about every 50 ms; a blocking accept would
        // keep the destructor waiting.
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        int const fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void HttpTestServer::serve(int fd)
{
    std::string data;
    std::size_t headEnd = std::string::npos;
    char buffer[4096];
    auto readMore = [&] {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, readTimeoutMs) <= 0)
            return false;
        ssize_t const n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0)
            return false;
        data.append(buffer, std::size_t(n));
        return true;
    };
    // A peer that closes or falls silent before the blank line gets no reply and is not recorded.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos)
        if (!readMore())
            return;
    Request request;
    std::string const head = data.substr(0, headEnd);
    std::size_t const firstSpace = head.find(' ');
    std::size_t const secondSpace = head.find(' ', firstSpace + 1);
    request.method = head.substr(0, firstSpace);
    request.target = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::size_t contentLength = 0;
    std::size_t const lengthAt = head.find("Content-Length:");
    if (lengthAt != std::string::npos)
        contentLength = std::stoul(head.substr(lengthAt + 15));
    // Part of the body may have come with the head. When the peer stops early, the request is
    // still recorded and answered with the body received so far.
    while (data.size() < headEnd + 4 + contentLength)
        if (!readMore())
            break;
    request.body = data.substr(headEnd + 4);

    Reply reply;
    {
        // Recording comes before sending, so a client that has its reply also finds its request in
        // requests() and hits().
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        auto const found = routes_.find(pathOf(request.target));
        if (found != routes_.end()) {
            reply = found->second;
        } else {
            reply.status = 404;
            reply.body = "not found";
        }
    }

    std::string body = reply.body;
    // The announced length covers body and pieces together: "ab" with the pieces "cd" and "ef"
    // gives 6, though they leave in three sends.
    for (auto const& piece : reply.pieces)
        body += piece;
    if (reply.raw) {
        sendAll(fd, body);
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    for (auto const& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    if (!reply.stall && !reply.endless)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // An empty body is kept out of this loop, since `sent` would never grow.
    if (reply.endless && !body.empty()) {
        if (!sendAll(fd, out))
            return;
        for (std::size_t sent = 0; sent < (std::size_t(1) << 30) && !stop_; sent += body.size())
            if (!sendAll(fd, body))
                return;
        return;
    }
    if (reply.stall) {
        sendAll(fd, out);
        waitStopped(60000);
        return;
    }
    if (reply.pieces.empty()) {
        sendAll(fd, out + body);
        return;
    }
    if (!sendAll(fd, out + reply.body))
        return;
    for (auto const& piece : reply.pieces) {
        // The wait comes before each piece, and a stop during it drops the rest. Three pieces at
        // 100 ms put the last one about 300 ms after the head.
        if (waitStopped(reply.pieceDelayMs) || !sendAll(fd, piece))
            return;
    }
}

} // namespace pellix::test
