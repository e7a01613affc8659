/*
 * Runs one camera search at a time on a thread of its own: a UDP socket carries the discovery
 * library's queries to the broadcast address of each listed interface and hands the replies back
 * to the library. The receive, the timers and the first query are set up before the thread starts;
 * from then on the handlers run on that thread and share socket, timers and counters without a
 * lock. A quiet pass leads to the next query, and the last pass or the longest-run timer announces
 * the list and closes everything, so that the thread runs out of work and ends.
 */
#include "camera/stream/CameraBrowser.h"

#include "camera/protocol/mvn_api.h"
#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ThreadName.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace K7QStreamServer {

namespace {

constexpr unsigned short kDiscoveryPort = 1112;
// A pass is this much quiet, not a fixed slot: a query and each reply start it anew. A reply 250
// ms after the query moves the end of the pass from 300 ms to 550 ms.
constexpr auto kPass = std::chrono::milliseconds(300);
// Replies push each pass back; a run still ends after this long.
constexpr auto kLongestRun = std::chrono::seconds(5);

void broadcastDataToCamerasCallback(const char* data, size_t length, void* user);

} // namespace

class CameraBrowserImpl
{
public:
    CameraBrowserImpl(CameraBrowser& browser, CameraBrowser::InterfaceLister lister)
        : m_browser(browser), m_lister(std::move(lister))
    {
    }

    void run();
    void stop();
    void doRun();
    void sendQuery(const char* data, size_t length);
    void handleReceive(const boost::system::error_code& error, size_t bytes);
    void handleTimerExpired(const boost::system::error_code& error);
    void handleLongestRun(const boost::system::error_code& error);
    void handleSend(const boost::system::error_code&, size_t) {}
    void startReceive();
    void finish();
    void closeSocket();

    CameraBrowser& m_browser;
    CameraBrowser::InterfaceLister m_lister;
    int m_expiryCount = 0;
    // A fresh IO service for each run, so that nothing of an earlier run runs in the next.
    std::unique_ptr<boost::asio::io_context> m_io;
    // Filled by the receive under way and read in handleReceive. The next startReceive hands it
    // out again, so it has to be read before that call, as does m_buffer.
    boost::asio::ip::udp::endpoint m_sender;
    std::shared_ptr<boost::asio::ip::udp::socket> m_socket;
    std::unique_ptr<boost::asio::steady_timer> m_timer;
    std::unique_ptr<boost::asio::steady_timer> m_longestRun;
    std::thread m_thread;
    std::array<char, 4096> m_buffer{};
    std::atomic<bool> m_inProgress{false};
    std::atomic<bool> m_stopRequested{false};
    // Needs no atomic: run resets it before the thread exists, and after that only handlers on the
    // discovery thread use it.
    bool m_finished = false;
    std::mutex m_controlMutex; // start and stop
};

namespace {

void broadcastDataToCamerasCallback(const char* data, size_t length, void* user)
{
    static_cast<CameraBrowserImpl*>(user)->sendQuery(data, length);
}

} // namespace

void CameraBrowserImpl::run()
{
    std::lock_guard<std::mutex> guard(m_controlMutex);
    bool expected = false;
    // A start during a running search is ignored; it neither restarts the search nor queues
    // another one.
    if (!m_inProgress.compare_exchange_strong(expected, true))
        return;
    // The previous run's thread has cleared the flag as its last step.
    if (m_thread.joinable())
        m_thread.join();
    m_socket.reset();
    m_timer.reset();
    m_longestRun.reset();
    m_io = std::make_unique<boost::asio::io_context>();
    m_timer = std::make_unique<boost::asio::steady_timer>(*m_io);
    m_longestRun = std::make_unique<boost::asio::steady_timer>(*m_io);
    m_expiryCount = 0;
    m_finished = false;
    m_stopRequested = false;
    Logger::Instance().log(11, "This Endpoint Address: %s", "0.0.0.0");

    using boost::asio::ip::udp;
    auto socket = std::make_shared<udp::socket>(*m_io);
    boost::system::error_code error;
    socket->open(udp::v4(), error);
    if (!error) {
        // Has to come before bind, which is where it takes effect. Each failing exit from here on
        // clears m_inProgress itself, because no thread has been started to do it and later starts
        // would be turned away.
        socket->set_option(boost::asio::socket_base::reuse_address(true), error);
        if (error) {
            Logger::Instance().log(3, "Error setting reuse address flag: %s", error.message().c_str());
            m_inProgress = false;
            return;
        }
        socket->set_option(boost::asio::socket_base::broadcast(true), error);
        if (error) {
            Logger::Instance().log(3, "Error setting broadcast flag: %s", error.message().c_str());
            m_inProgress = false;
            return;
        }
        socket->bind(udp::endpoint(udp::v4(), kDiscoveryPort), error);
    }
    if (error) {
        Logger::Instance().log(8, "Unable to open socket for camera discovery: %s", error.message().c_str());
        m_inProgress = false;
        return;
    }
    m_socket = socket;
    // The receive and the timers are queued before the thread starts, because io_context::run
    // returns at once when it finds no work.
    startReceive();
    m_longestRun->expires_after(kLongestRun);
    m_longestRun->async_wait([this](const boost::system::error_code& e) { handleLongestRun(e); });
    // The first query leaves from this thread, before the discovery thread touches the socket.
    mvn_discovery_start(&broadcastDataToCamerasCallback, this);
    m_thread = std::thread([this] { doRun(); });
}

// Ends a search without announcing its cameras and returns once its thread is gone. It joins that
// thread, so it must not be called from it, which rules out listeners of cameraListUpdated. If the
// search has already ended by itself, the posted work never runs and the join returns at once.
void CameraBrowserImpl::stop()
{
    std::lock_guard<std::mutex> guard(m_controlMutex);
    if (!m_thread.joinable())
        return;
    m_stopRequested = true;
    std::shared_ptr<boost::asio::ip::udp::socket> const socket = m_socket;
    // Closing is posted because the discovery thread may be using the socket and timers, which are
    // not made for use by two threads at once. The pending waits then complete with an error, so
    // their handlers do not reach finish.
    boost::asio::post(*m_io, [this, socket] {
        boost::system::error_code ignored;
        if (socket)
            socket->close(ignored);
        m_timer->cancel();
        m_longestRun->cancel();
    });
    m_thread.join();
}

void CameraBrowserImpl::doRun()
{
    VOS::thread_setname("Camera Discovery Thread");
    Logger::Instance().log(11, "Camera Discovery Service Starting.");
    boost::system::error_code error;
    // A reply that finds no memory ends the search, as its longest run does; what was found stays.
    if (!PooledWork::ranWhole([&] { m_io->run(error); })) {
        boost::system::error_code ignored;
        if (m_socket)
            m_socket->close(ignored);
        m_timer->cancel();
        m_longestRun->cancel();
        PooledWork::ranWhole([] { Logger::Instance().log(3, "Camera discovery ended: not enough memory"); });
    }
    Logger::Instance().log(11, "Camera Discovery Service Ending.");
    mvn_discovery_end();
    // Stays the last step: run takes a cleared flag to mean that this thread can be joined and
    // m_io replaced.
    m_inProgress = false;
}

void CameraBrowserImpl::startReceive()
{
    std::shared_ptr<boost::asio::ip::udp::socket> const socket = m_socket;
    socket->async_receive_from(
        boost::asio::buffer(m_buffer), m_sender,
        [this, socket](const boost::system::error_code& e, size_t n) { handleReceive(e, n); });
}

void CameraBrowserImpl::sendQuery(const char* data, size_t length)
{
    // Armed before the interfaces are read, so that a pass with no usable interface still expires
    // and the search moves on to its end.
    m_timer->expires_after(kPass);
    m_timer->async_wait([this](const boost::system::error_code& e) { handleTimerExpired(e); });
    std::vector<CameraBrowser::Interface> interfaces;
    if (!m_socket || !m_lister || !m_lister(interfaces))
        return;
    for (const CameraBrowser::Interface& i : interfaces) {
        in_addr address{};
        in_addr mask{};
        if (inet_pton(AF_INET, i.address.c_str(), &address) != 1 ||
            inet_pton(AF_INET, i.netmask.c_str(), &mask) != 1)
            continue;
        in_addr broadcast{};
        broadcast.s_addr = address.s_addr | ~mask.s_addr;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &broadcast, text, sizeof text);
        Logger::Instance().log(11, "Broadcast Address: %s, %s, %s", i.address.c_str(), i.netmask.c_str(),
                               text);
        // The send completes after this call has returned, when data may no longer be valid. The
        // handler therefore owns a copy and keeps it until the send is done.
        auto bytes = std::make_shared<std::string>(data, length);
        boost::asio::ip::udp::endpoint const target(boost::asio::ip::make_address_v4(text), kDiscoveryPort);
        m_socket->async_send_to(
            boost::asio::buffer(*bytes), target,
            [this, bytes](const boost::system::error_code& e, size_t n) { handleSend(e, n); });
    }
}

void CameraBrowserImpl::handleReceive(const boost::system::error_code& error, size_t bytes)
{
    // No new receive is started here, so an error ends listening for the rest of the run. Closing
    // the socket arrives here too, as an aborted receive.
    if (error) {
        Logger::Instance().log(11, "Timeout or error receiving data on port 1112: %s",
                               error.message().c_str());
        return;
    }
    if (m_finished)
        return;
    m_timer->expires_after(kPass); // cancels the pending wait, which then completes with an error
    m_timer->async_wait([this](const boost::system::error_code& e) { handleTimerExpired(e); });
    std::string const address =
        m_sender.address().is_v4() ? m_sender.address().to_v4().to_string() : std::string();
    mvn_discovery_process_data(m_buffer.data(), bytes, address.c_str());
    if (m_socket && m_socket->is_open())
        startReceive();
}

void CameraBrowserImpl::handleTimerExpired(const boost::system::error_code& error)
{
    if (error || m_finished)
        return;
    // Expiries 0 to 3 each ask for another query and expiry 4 finishes. With the query sent by run
    // that makes five.
    int const n = m_expiryCount++;
    if (n <= 3)
        mvn_discovery_step();
    else
        finish();
}

void CameraBrowserImpl::handleLongestRun(const boost::system::error_code& error)
{
    if (!error && !m_finished)
        finish();
}

void CameraBrowserImpl::finish()
{
    m_finished = true;
    Logger::Instance().log(11, "Finished Browsing for Cameras.");
    std::vector<CamInfo> cameras;
    mvn_discovery_cam_info_t* list = mvn_discovery_get_list();
    for (const mvn_discovery_cam_info_t* e = list; e; e = e->next) {
        // By the reply's fields: identifier, PIN, then its second and third arguments.
        cameras.push_back(
            {e->camera_info.id, e->camera_info.pin, e->camera_info.name, e->camera_info.type, e->address});
    }
    // A stop may come in while this handler is already running or queued ahead of the posted
    // close; the flag then still keeps the list from the listeners.
    if (!m_stopRequested)
        m_browser.cameraListUpdated(cameras);
    if (list)
        mvn_discovery_free_list(list);
    m_timer->cancel();
    m_longestRun->cancel();
    closeSocket();
}

void CameraBrowserImpl::closeSocket()
{
    boost::system::error_code ignored;
    if (m_socket)
        m_socket->close(ignored);
}

CameraBrowser::CameraBrowser() : CameraBrowser(&CameraBrowser::systemInterfaces) {}

CameraBrowser::CameraBrowser(InterfaceLister lister)
    : m_impl(std::make_unique<CameraBrowserImpl>(*this, std::move(lister)))
{
}

CameraBrowser::~CameraBrowser()
{
    // Listeners go first, so that a search finishing during the join no longer calls them. The
    // join in stop then has to end before m_impl is destroyed, because the handlers point into it.
    cameraListUpdated.disconnect_all_slots();
    m_impl->stop();
}

void CameraBrowser::start()
{
    m_impl->run();
}

void CameraBrowser::stop()
{
    m_impl->stop();
}

bool CameraBrowser::systemInterfaces(std::vector<Interface>& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs also lists interfaces without an address, whose ifa_addr is null, and has
        // entries for other address families.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask)
            continue;
        char address[INET_ADDRSTRLEN] = {};
        char mask[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, address,
                  sizeof address);
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr, mask,
                  sizeof mask);
        out.push_back({address, mask});
    }
    freeifaddrs(list);
    return true;
}

} // namespace K7QStreamServer
