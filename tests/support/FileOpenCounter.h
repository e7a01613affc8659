#pragma once
// Counts the times one file is opened, by this process or any other (a program the test starts), through
// the kernel's file events: no seam in the code under test. An open is queued before open() returns. Closes
// are watched too: the kernel folds an event into an identical one still unread just before it.

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace pellix::test {

class FileOpenCounter
{
public:
    explicit FileOpenCounter(std::string const& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          m_watch(m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN | IN_CLOSE))
    {
    }
    ~FileOpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpenCounter(FileOpenCounter const&) = delete;
    FileOpenCounter& operator=(FileOpenCounter const&) = delete;

    bool watching() const { return m_watch >= 0; }

    // The opens since the counter was made.
    int opens()
    {
        alignas(inotify_event) char buffer[4096];
        while (m_fd >= 0) {
            ssize_t const got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (char* at = buffer; at < buffer + got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(at);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    int m_watch;
    int m_opens = 0;
};

// The bytes this process has read through system calls so far (any file, any thread).
inline long long bytesReadByProcess()
{
    FILE* io = std::fopen("/proc/self/io", "r");
    if (!io)
        return -1;
    long long bytes = -1;
    char key[32];
    long long value = 0;
    while (std::fscanf(io, "%31s %lld", key, &value) == 2)
        if (std::string(key) == "rchar:")
            bytes = value;
    std::fclose(io);
    return bytes;
}

} // namespace pellix::test
