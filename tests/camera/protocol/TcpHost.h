/*
 * Connects the library to a camera on the loopback interface and collects what it reports, so that
 * a test can wait for it. The reader thread passes received bytes to mvn_process_data, and the
 * static callbacks find their host through the user pointer, copy the report under m_mutex and
 * wake the waiters. The wait functions sleep on m_changed with a timeout and check what has been
 * stored, so a report that came before the call counts too. The connection must exist before the
 * reader uses it and must outlive the reader; m_ready and the order in the destructor see to that.
 */
#pragma once
#include "camera/protocol/host/mvn_hooks.h"
#include "camera/protocol/mvn_api.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small host: one TCP connection to the camera, a reader thread feeding mvn_process_data, and
// send_data writing to the socket.
class TcpHost
{
public:
    // With reports, the host also takes clip lists, histograms and menus.
    explicit TcpHost(uint16_t port, bool reports = false)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // A failed connect does not throw; the flag tells the test.
        connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Zeroed first, so callbacks that are not assigned below stay null.
        mvn_camera_connection_info_t info{};
        info.client_name = "Pellix test";
        info.send_data = {&TcpHost::send, this};
        info.callbacks[MVN_CB_CUR_INT] = {&TcpHost::onInt, this};
        info.callbacks[MVN_CB_KFTP_STATUS] = {&TcpHost::onTransfer, this};
        info.state_changed = {&TcpHost::onState, this};
        if (reports) {
            info.callbacks[MVN_CB_CUR_CLIP_LIST] = {&TcpHost::onClipList, this};
            info.callbacks[MVN_CB_CUR_HIST] = {&TcpHost::onHistogram, this};
            info.callbacks[MVN_CB_MENU] = {&TcpHost::onMenu, this};
        }
        // The reader starts first so that no reply to the creation's requests is missed.
        m_reader = std::thread([this] { read(); });
        mvn_mutex_lock(0);
        connection = mvn_create_camera_connection(&info);
        mvn_mutex_unlock(0);
        // Set after connection has been stored, so the reader cannot use the pointer too early.
        // Bytes that arrive before this stay in the socket's buffer and are read afterwards.
        m_ready = true;
    }
    ~TcpHost()
    {
        // The reader may be inside mvn_process_data, so it is joined before the connection is
        // deleted. An idle reader sees the flag within the 20 ms of its poll. The socket is closed
        // last, as send may use it until then.
        m_stop = true;
        m_reader.join();
        mvn_delete_camera_connection(connection);
        ::close(m_fd);
    }

    // Looks at the latest state only: one that came and went before the waiter woke is missed
    // here, but stateChanges still counts it.
    bool waitForState(int state, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_state == state; });
    }
    // True once the latest value received for the id equals the given one; an id with no report
    // yet does not match, not even for 0.
    bool waitForValue(uint32_t id, int32_t value, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
            auto it = m_values.find(id);
            return it != m_values.end() && it->second == value;
        });
    }
    // Counts every report of the state since the host was created, repeats included.
    int stateChanges(int state)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        int n = 0;
        for (int s : m_states)
            n += s == state;
        return n;
    }

    // A transfer report, its data copied: the library's buffer lives only during the call.
    struct TransferReport
    {
        std::string id;
        int result, kind, percent, paused;
        std::string data, file_text;
    };
    // Waits for the report that ends the transfer (result not 0) and returns all of its reports.
    std::vector<TransferReport> waitForTransferEnd(const std::string& id, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        auto ended = [&] {
            for (const TransferReport& r : m_transfers)
                if (r.id == id && r.result != 0)
                    return true;
            return false;
        };
        // The outcome of the wait is not returned: after a timeout the caller gets the reports so
        // far, none of them with a result other than 0.
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
        std::vector<TransferReport> mine;
        for (const TransferReport& r : m_transfers)
            if (r.id == id)
                mine.push_back(r);
        return mine;
    }

    // Waits until the predicate holds for what arrived; it runs under the host's lock.
    template <typename Predicate> bool waitUntil(int timeoutMs, Predicate done)
    {
        // The mutex is not recursive, so the predicate must read the public vectors directly and
        // not call the other wait functions or stateChanges.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(*this); });
    }

    bool connected = false;
    mvn_camera_connection_t* connection = nullptr;
    // Filled under the host's lock; read them inside waitUntil or after it returned.
    std::vector<std::pair<int, size_t>> clipLists; // status, number of clips
    std::vector<std::vector<int32_t>> histograms;  // channel 0
    std::vector<std::vector<std::string>> menus;   // the titles of the children shown

private:
    void read()
    {
        char buffer[1024];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            // A timeout, an error or a host that is not ready leads back to the check of m_stop.
            if (::poll(&p, 1, 20) <= 0 || !m_ready)
                continue;
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // 0 means the camera closed the connection; the thread ends, and the join in the
            // destructor returns at once.
            if (n <= 0)
                return;
            mvn_process_data(connection, buffer, size_t(n));
        }
    }
    static int send(const char* bytes, size_t length, void* user)
    {
        auto* self = static_cast<TcpHost*>(user);
        // A partly sent message counts as a failure. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that would end the test program.
        return ::send(self->m_fd, bytes, length, MSG_NOSIGNAL) == ssize_t(length) ? 0 : -1;
    }
    static void onInt(const void* record, void* user)
    {
        auto* self = static_cast<TcpHost*>(user);
        auto* d = static_cast<const mvn_cur_int_cb_data_t*>(record);
        {
            std::lock_guard<std::mutex> guard(self->m_mutex);
            self->m_values[d->id] = d->cur_val;
        }
        self->m_changed.notify_all();
    }
    static void onTransfer(const void* record, void* user)
    {
        auto* self = static_cast<TcpHost*>(user);
        auto* d = static_cast<const mvn_cur_kftp_status_cb_data_t*>(record);
        {
            std::lock_guard<std::mutex> guard(self->m_mutex);
            std::string& pieces = self->m_pieces[d->id.text];
            // A retrieve's file comes in pieces; its end report carries what they made.
            if (d->piece) {
                // Pieces are only gathered: no report is stored and no waiter woken until the
                // transfer reports again without one.
                pieces.append(reinterpret_cast<const char*>(d->piece), size_t(d->piece_size));
                return;
            }
            TransferReport r{
                d->id.text, d->result, d->kind, d->percent, d->paused, {}, d->file_text ? d->file_text : ""};
            // Data in a successful end report goes first; any other end report gets the gathered
            // pieces, which may be empty. Progress reports, with result 0, carry no data.
            if (d->data && d->size > 0 && d->result == 1)
                r.data.assign(reinterpret_cast<const char*>(d->data), size_t(d->size));
            else if (d->result != 0)
                r.data = pieces;
            // Comes after the copy above, and lets a later transfer with the same id start from
            // nothing.
            if (d->result != 0)
                self->m_pieces.erase(d->id.text);
            self->m_transfers.push_back(r);
        }
        self->m_changed.notify_all();
    }
    // Shared by the callbacks below: the work runs under the lock, and the waiters are woken after
    // its release, so they do not wake only to block on it.
    template <typename Work> static void record(void* user, Work work)
    {
        auto* self = static_cast<TcpHost*>(user);
        {
            std::lock_guard<std::mutex> guard(self->m_mutex);
            work(*self);
        }
        self->m_changed.notify_all();
    }
    static void onClipList(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_cur_clip_list_cb_data_t*>(r);
        // The list is walked before the lock is taken; only its length is kept.
        size_t n = 0;
        for (const mvn_clip_node_t* c = d->clips; c; c = c->next)
            ++n;
        record(user, [&](TcpHost& h) { h.clipLists.emplace_back(d->clip_list_status, n); });
    }
    static void onHistogram(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_cur_hist_cb_data_t*>(r);
        // Copies the 128 values of channel 0, as the host keeps no pointer into the report.
        record(user, [&](TcpHost& h) { h.histograms.emplace_back(d->channel[0], d->channel[0] + 128); });
    }
    static void onMenu(const void* r, void* user)
    {
        auto* d = static_cast<const mvn_menu_cb_data_t*>(r);
        std::vector<std::string> titles;
        // A null title is stored as an empty string, since a std::string cannot be built from
        // null.
        for (const mvn_menu_item_list_t* l = d->children; l; l = l->next)
            titles.emplace_back(l->item->title ? l->item->title : "");
        record(user, [&](TcpHost& h) { h.menus.push_back(titles); });
    }
    static void onState(const mvn_state_data_t* s, void* user)
    {
        auto* self = static_cast<TcpHost*>(user);
        {
            std::lock_guard<std::mutex> guard(self->m_mutex);
            self->m_state = s->state;
            // The history is kept beside the latest state for stateChanges.
            self->m_states.push_back(s->state);
        }
        self->m_changed.notify_all();
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ready{false};
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Before the first report the state is -1.
    int m_state = -1;
    std::vector<int> m_states;
    // The latest value for each id; earlier ones are overwritten.
    std::map<uint32_t, int32_t> m_values;
    // Grows for the life of the host, so waiting for an id that has already ended returns at once
    // with its old reports.
    std::vector<TransferReport> m_transfers;
    std::map<std::string, std::string> m_pieces; // retrieve pieces by transfer id, until its end
};

