/*
 * Serves a test's HTTP client from within the same process. The constructor listens and starts one
 * thread that accepts; each connection gets its own thread that reads requests, stores them and
 * replies, and the test copies the stored ones out through requests(). m_mutex guards the request
 * list and the client descriptors, which are shared between threads. The destructor stops the
 * accept loop first, then wakes and joins the connection threads.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 that answers every request with 200 and records the requests.
class LocalHttpServer
{
public:
    struct Request
    {
        std::string head;
        std::string body;
    };

    LocalHttpServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // Port 0 was bound, so the kernel picked a free one; it is read back here.
        socklen_t length = sizeof(address);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listen, 16);
        m_thread = std::thread([this] { serve(); });
    }

    ~LocalHttpServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        // Shutting the listening socket down wakes accept(), and after this join no thread adds to
        // m_clients or m_connections.
        m_thread.join();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int fd : m_clients)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : m_connections)
            t.join();
        // Closed only after the joins: a descriptor freed earlier could be reused while a handler
        // still reads from it.
        for (int fd : m_clients)
            ::close(fd);
    }

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/collect"; }

    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void serve()
    {
        while (!m_stop) {
            int const client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_clients.push_back(client);
            }
            m_connections.emplace_back([this, client] { handle(client); });
        }
    }

    void handle(int client)
    {
        std::string buffer;
        char chunk[4096];
        while (true) {
            std::size_t const end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                std::string const head = buffer.substr(0, end);
                std::size_t length = 0;
                std::size_t const at = head.find("Content-Length: ");
                if (at != std::string::npos)
                    length = std::stoul(head.substr(at + 16));
                // With a head of 100 bytes and a Content-Length of 20 this needs 124 bytes, 4 of
                // them for the blank line; until then it reads on.
                if (buffer.size() >= end + 4 + length) {
                    {
                        // Recorded before the reply goes out, so a client that has its answer
                        // finds its request in requests().
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_requests.push_back({head, buffer.substr(end + 4, length)});
                    }
                    buffer.erase(0, end + 4 + length);
                    static char const reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
                    ::send(client, reply, sizeof(reply) - 1, MSG_NOSIGNAL);
                    // The next request may already be in the buffer, so look there before blocking
                    // in recv().
                    continue;
                }
            }
            ssize_t const n = ::recv(client, chunk, sizeof(chunk), 0);
            if (n <= 0)
                break;
            buffer.append(chunk, std::size_t(n));
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<int> m_clients;
};
