/*
 * Connects to the Tangent hub over a local TCP socket and turns its packets into registry actions
 * or replies. The constructor makes the connection and starts one thread to run the asio loop.
 * There handleDataReceived collects bytes, handleData gets one frame at a time, and the packet's
 * performAction dispatches an action or queues a reply with writePacket. The socket and its
 * buffers have no lock, so they belong to that thread while it runs.
 */
#include "surfaces/tangent_hub/TUBEDevice.h"

#include "core/Logger.h"
#include "core/PooledWork.h"
#include "core/ThreadName.h"
#include "core/ZarnApplication.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/tangent_hub/TUBEReactor.h"

#include <QDir>

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <istream>
#include <thread>

namespace TangentTUBE {

namespace {

Logger& log()
{
    return Logger::Instance();
}

// Gives nullptr for an id without a case. handleData passes the result to a %s, so a packet type
// that parseFrame can deliver needs a case here.
char const* messageLine(uint32_t id)
{
    switch (id) {
    case InitiateComms::Id:
        return "Got InitiateComms packet";
    case ParameterChange::Id:
        return "Got ParameterChange packet";
    case ParameterReset::Id:
        return "Got ParameterReset packet";
    case ParameterValueRequest::Id:
        return "Got ParameterValueRequest packet";
    case MenuChange::Id:
        return "Got MenuChange packet";
    case MenuReset::Id:
        return "Got MenuReset packet";
    case MenuStringRequest::Id:
        return "Got MenuStringRequest packet";
    case ActionOn::Id:
        return "Got ActionOn packet";
    case ModeChange::Id:
        return "Got ModeChange packet";
    case Transport::Id:
        return "Got Transport packet";
    case ActionOff::Id:
        return "Got ActionOff packet";
    default:
        return nullptr;
    }
}

} // namespace

// ---- reactions ----

void InitiateComms::performAction(TUBEReactor& reactor)
{
    // The hub's opening packet is answered with the definition, the mode and the text, in that
    // order. writePacket queues them, so this does not wait for them to be sent.
    log().log(Logger::LevelVerbose, "Responding with ApplicationDefinition");
    QString const resources = QDir(ZarnApplication::appResourcesPath()).absolutePath();
    reactor.writePacket(ApplicationDefinition("Pellix Pro", resources.toUtf8().toStdString(), std::string()));
    reactor.writePacket(ModeValue(0x1000000));
    DisplayText text;
    text.addTextLine(" Pellix Pro ", true);
    reactor.writePacket(text);
}

void ParameterChange::performAction(TUBEReactor&)
{
    auto& registry = PLXActionEventHandler::Instance();
    log().log(
        Logger::LevelVerbose, "Changing ID %d (%s) by %.3f", int(m_parameter),
        PLXActionEventHandler::GetActionEventNameFromID(QEvent::Type(m_parameter)).toLocal8Bit().constData(),
        double(m_increment));
    // The registry drops an id it does not hold.
    registry.dispatchAnalogEvent(int(m_parameter), double(m_increment));
}

void ParameterReset::performAction(TUBEReactor&)
{
    PLXActionEventHandler::Instance().dispatchResetEvent(int(m_id));
}

void ActionOn::performAction(TUBEReactor&)
{
    log().log(Logger::LevelVerbose, "Performing action ID: %d", int(m_id));
    PLXActionEventHandler::Instance().dispatchButtonEvent(int(m_id), true);
}

void ActionOff::performAction(TUBEReactor&)
{
    PLXActionEventHandler::Instance().dispatchButtonEvent(int(m_id), false);
}

void ModeChange::performAction(TUBEReactor& reactor)
{
    log().log(Logger::LevelVerbose, "Setting HUB Mode to: 0x%.7x", unsigned(m_id));
    reactor.writePacket(ModeValue(m_id));
}

void Transport::performAction(TUBEReactor&)
{
    PLXActionEventHandler::Instance().dispatchAnalogEvent(PLXActionEventHandler::PLXActionEvent_Player_Jog,
                                                          double(m_jog));
}

// ---- reactor ----

TUBEReactor::TUBEReactor(boost::asio::io_context& context, TUBEDevice* device)
    : m_device(device), m_socket(context)
{
}

void TUBEReactor::connect()
{
    using boost::asio::ip::tcp;
    tcp::endpoint const endpoint(boost::asio::ip::make_address_v4("127.0.0.1"), HubPort);
    boost::system::error_code error;
    // Runs before the loop starts and blocks until the connect succeeds or fails. If the socket is
    // already open, error is still clear and the connect is tried directly.
    if (!m_socket.is_open())
        m_socket.open(tcp::v4(), error);
    if (!error)
        m_socket.connect(endpoint, error);
    if (error) {
        log().log(Logger::LevelWarning, "Error connecting to Tangent HUB");
        boost::system::error_code ignored;
        m_socket.close(ignored);
        return;
    }
    log().log(Logger::LevelInfo, "Connected to Tangent HUB");
    m_connected = true;
    // This first read is the work that keeps the loop alive; with nothing pending, context.run()
    // would return at once.
    startRead();
}

void TUBEReactor::disconnect()
{
    // Closing cancels a pending read or write, whose handler then gets an error. The read handler
    // starts no new read on an error, which lets the loop end. A repeated call is harmless.
    boost::system::error_code ignored;
    m_socket.close(ignored);
    m_connected = false;
}

void TUBEReactor::startRead()
{
    m_socket.async_read_some(boost::asio::buffer(m_buffer),
                             [this](boost::system::error_code const& error, std::size_t bytes) {
                                 handleDataReceived(error, bytes);
                             });
}

void TUBEReactor::handleDataReceived(boost::system::error_code const& error, std::size_t bytes)
{
    log().log(Logger::LevelVerbose, "Got %llu bytes from HUB:", (unsigned long long)bytes);
    if (error) {
        log().log(Logger::LevelError, "Error retrieving data from Tangent HUB");
        return;
    }
    // A read can bring part of a frame or several frames. If a 20-byte frame comes as 8 and then
    // 12 bytes, the first call finds no whole frame and reads on, and the second hands over all
    // 20.
    m_pending.append(m_buffer.data(), bytes);
    log().log(Logger::LevelVerbose, "buffer size: %llu", (unsigned long long)m_pending.pending());
    char const* frame = nullptr;
    std::size_t size = 0;
    while (m_pending.nextFrame(frame, size)) {
        membuf buffer(frame, size);
        std::istream in(&buffer);
        m_device->handleData(in);
    }
    if (m_pending.broken()) {
        // A length beyond any real frame: the peer cannot be trusted to be in step any more.
        log().log(Logger::LevelError, "Error retrieving data from Tangent HUB");
        return;
    }
    startRead();
}

void TUBEReactor::writePacket(RequestPacket const& request)
{
    // The front of the queue is the frame being written, so a size of 1 after the push means no
    // write was under way. Later frames wait their turn, because async_write may send a frame in
    // pieces and two writes at once could mix their bytes.
    m_outgoing.push_back(encodeFrame(request));
    if (m_outgoing.size() == 1)
        startWrite();
}

void TUBEReactor::startWrite()
{
    // async_write does not copy the bytes, so the frame must stay in the queue until the
    // completion handler pops it.
    std::string const& head = m_outgoing.front();
    boost::asio::async_write(m_socket, boost::asio::buffer(head),
                             [this](boost::system::error_code const& error, std::size_t bytes) {
                                 handleWriteCompleted(error, bytes);
                             });
}

void TUBEReactor::handleWriteCompleted(boost::system::error_code const& error, std::size_t bytes)
{
    log().log(Logger::LevelVerbose, "Sent %llu bytes to HUB", (unsigned long long)bytes);
    if (error)
        log().log(Logger::LevelError, "Error writing to Tangent HUB");
    else
        log().log(Logger::LevelVerbose, "Write to Tangent HUB completed");
    // The frame is dropped after an error too and the next one is still tried. On a closed socket
    // the queue therefore runs empty, one error per frame, and the loop can end.
    m_outgoing.pop_front();
    if (!m_outgoing.empty())
        startWrite();
}

// ---- device ----

struct TUBEDevice::Connection
{
    explicit Connection(TUBEDevice* device) : reactor(context, device) {}

    // Set before the thread starts and not changed afterwards, so it needs no lock. It stays true
    // if the hub goes away later.
    bool hubFound = false;
    // The reactor's socket uses the context, so the context is declared first and destroyed after
    // it.
    boost::asio::io_context context;
    TUBEReactor reactor;
    // Must be joined before this struct is destroyed, since destroying a joinable std::thread
    // terminates the program.
    std::thread thread;
};

TUBEDevice::TUBEDevice(int deviceId)
    : UserInterfaceDevice(deviceId), m_connection(std::make_unique<Connection>(this))
{
    m_connection->reactor.connect();
    m_connection->hubFound = m_connection->reactor.isConnected();
    if (m_connection->hubFound)
        m_connection->thread = std::thread([this] { reactorThread(); });
}

TUBEDevice::~TUBEDevice()
{
    Connection& connection = *m_connection;
    if (connection.thread.joinable()) {
        // The socket belongs to the reactor thread while it runs; once it has run out of work the posted
        // close is never run and the socket is closed below.
        boost::asio::post(connection.context, [&connection] { connection.reactor.disconnect(); });
        connection.thread.join();
    }
    connection.reactor.disconnect();
}

bool TUBEDevice::systemHasHubInstalled() const
{
    return m_connection->hubFound;
}

void TUBEDevice::reactorThread()
{
    VOS::thread_setname("Tangent TUBEReactor");
    log().log(Logger::LevelInfo, "TUBEReactor Starting");
    // No work guard: the loop ends once no read or write is pending. A frame that finds no memory ends the
    // connection, as a read error from the hub does.
    if (!PooledWork::ranWhole([this] { m_connection->context.run(); })) {
        m_connection->reactor.disconnect();
        // Logging can run out of memory as well, so it gets its own guard, and the result is
        // ignored.
        PooledWork::ranWhole([] {
            log().log(Logger::LevelError, "Not enough memory for data from Tangent HUB: disconnected");
        });
    }
    log().log(Logger::LevelInfo, "TUBEReactor Finished");
}

void TUBEDevice::handleData(std::istream& frame)
{
    log().log(Logger::LevelVerbose, "Handling data retrieved from HUB");
    TUBEReactor& reactor = m_connection->reactor;
    // A known packet goes to the first callback, which logs it and then acts. An unknown id goes
    // to the second and is only logged, so it does not end the connection.
    parseFrame(
        frame,
        [&reactor](ResponsePacket& packet) {
            log().log(Logger::LevelVerbose, "%s", messageLine(packet.packetId()));
            packet.performAction(reactor);
        },
        [](uint32_t id) { log().log(Logger::LevelVerbose, "Unhandled recv packet ID: %d", int(id)); });
}

} // namespace TangentTUBE
