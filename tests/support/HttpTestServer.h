// A small HTTP/1.1 server on 127.0.0.1 for network tests: each path answers with a canned reply, and every
// request is recorded. Replies can come in timed pieces, stall, or carry no HTTP status line at all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellix::test {

class HttpTestServer
{
public:
    struct Reply
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // When set, the body goes out in these pieces, each after pieceDelayMs.
        std::vector<std::string> pieces;
        int pieceDelayMs = 0;
        // Sends the head and then nothing until the server stops.
        bool stall = false;
        // Sends the head without a length and then the body again and again, until the peer goes, the
        // server stops or a gigabyte went out.
        bool endless = false;
        // Sends the body bytes alone, without a status line or headers.
        bool raw = false;
    };

    struct Request
    {
        std::string method;
        std::string target;
        std::string body;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(HttpTestServer const&) = delete;
    HttpTestServer& operator=(HttpTestServer const&) = delete;

    // Paths are matched without their query; an unknown path answers 404 "not found".
    void route(std::string const& path, Reply reply);
    void route(std::string const& path, int status, std::string body);
    // A redirect reply to the location.
    void redirect(std::string const& path, std::string const& location, int status = 302);

    std::uint16_t port() const { return port_; }
    std::string url(std::string const& path) const;
    std::vector<Request> requests() const;
    // The requests whose path (without query) equals the given one.
    int hits(std::string const& path) const;

private:
    void acceptLoop();
    void serve(int fd);
    bool waitStopped(int ms);

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::map<std::string, Reply> routes_;
    std::vector<Request> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

} // namespace pellix::test
