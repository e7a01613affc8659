// Asks a window whether it answers, as a window manager does: _NET_WM_PING sent to it every 20 ms from an
// X connection of its own, on its own thread, each answer noted. Works beside the window's own process or
// inside it (the pings then still travel through the X server and the window's event loop).
#pragma once

#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellix::bench {

// The from, to and end given to longestPingMs must come from this clock, which wall-clock changes
// do not move.
inline int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The worker thread alone touches the X connection; callers share only the two atomics and the
// ping list, which m_mutex guards.
class Pinger
{
public:
    struct Ping
    {
        int64_t sentNs = 0;
        int64_t answeredNs = -1;
    };

    Pinger(std::string display, uint32_t window) : m_display(std::move(display)), m_window(window)
    {
        // Started in the body because run() uses members declared after m_thread, which are not
        // yet constructed when the initialiser list reaches it.
        m_thread = std::thread([this] { run(); });
    }
    ~Pinger() { stop(); }
    Pinger(Pinger const&) = delete;
    Pinger& operator=(Pinger const&) = delete;
    // The destructor may call this a second time without harm, since a joined thread is no longer
    // joinable.
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }
    std::vector<Ping> pings() const
    {
        std::lock_guard lock(m_mutex);
        return m_pings;
    }
    // Stays true once the connection was made, even after it is lost or stop() returns.
    bool connected() const { return m_connected.load(); }

private:
    static xcb_atom_t atom(xcb_connection_t* c, char const* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t const a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    void run()
    {
        xcb_connection_t* c = xcb_connect(m_display.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_atom_t const protocols = atom(c, "WM_PROTOCOLS");
        xcb_atom_t const ping = atom(c, "_NET_WM_PING");
        // The answer goes to the root window, to its structure's listeners.
        uint32_t const mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        m_connected.store(true);
        int64_t next = monotonicNs();
        while (!m_stop.load()) {
            int64_t const now = monotonicNs();
            if (now >= next) {
                uint32_t stamp = 0;
                {
                    std::lock_guard lock(m_mutex);
                    m_pings.push_back({now, -1});
                    // The stamp is the ping's index plus one, so the first ping carries 1 and 0
                    // never names one.
                    stamp = uint32_t(m_pings.size());
                }
                xcb_client_message_event_t event{};
                event.response_type = XCB_CLIENT_MESSAGE;
                event.format = 32;
                event.window = m_window;
                event.type = protocols;
                event.data.data32[0] = ping;
                event.data.data32[1] = stamp;
                event.data.data32[2] = m_window;
                // With an empty event mask the server delivers the event to the client that
                // created the window.
                xcb_send_event(c, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<char const*>(&event));
                xcb_flush(c);
                // Keeps a fixed 20 ms beat but drops beats missed in a stall: due at 100 and sent
                // at 107 gives 120, while sent at 150 gives 170 instead of a burst.
                next += 20000000;
                if (next < now)
                    next = now + 20000000;
            }
            // The floor of 1 ms stops an overdue beat from giving a negative timeout, which poll
            // takes as endless, and 0.7 ms from rounding down to a busy 0.
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, int(std::max<int64_t>(1, (next - monotonicNs()) / 1000000)));
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                // The top bit marks events sent by another client, as these answers are, and is
                // masked off before comparing.
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    auto const* m = reinterpret_cast<xcb_client_message_event_t const*>(e);
                    if (m->type == protocols && m->data.data32[0] == ping && m->data.data32[2] == m_window) {
                        std::lock_guard lock(m_mutex);
                        uint32_t const stamp = m->data.data32[1];
                        // Stamps out of range are ignored and only the first answer counts: with 3
                        // pings out, stamp 3 fills index 2 and stamp 4 nothing.
                        if (stamp >= 1 && stamp <= m_pings.size() && m_pings[stamp - 1].answeredNs < 0)
                            m_pings[stamp - 1].answeredNs = monotonicNs();
                    }
                }
                std::free(e);
            }
            if (xcb_connection_has_error(c))
                break;
        }
        xcb_disconnect(c);
    }

    std::string m_display;
    uint32_t m_window;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_connected{false};
    mutable std::mutex m_mutex;
    std::vector<Ping> m_pings;
};

// The longest wait of a ping that was out at some time from `from` to `to` (one never answered waits
// until `end`).
inline double longestPingMs(std::vector<Pinger::Ping> const& pings, int64_t from, int64_t to, int64_t end)
{
    int64_t longest = 0;
    for (Pinger::Ping const& p : pings) {
        int64_t const answered = p.answeredNs < 0 ? end : p.answeredNs;
        // Example in ms, from 100 to 200 with end 500: sent 90 and answered 130 counts its full
        // 40, sent 190 and unanswered counts 310, sent 210 is skipped.
        if (answered < from || p.sentNs > to)
            continue;
        longest = std::max(longest, answered - p.sentNs);
    }
    return double(longest) * 1e-6;
}

} // namespace pellix::bench
