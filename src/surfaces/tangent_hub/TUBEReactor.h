#pragma once

#include "surfaces/tangent_hub/TUBEPackets.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <deque>
#include <string>

namespace TangentTUBE {

class TUBEDevice;

// The client side of the hub's local TCP link. After the connect every socket operation runs on the
// thread that runs the I/O context.
class TUBEReactor
{
public:
    static constexpr unsigned short HubPort = 64246;

    TUBEReactor(boost::asio::io_context& context, TUBEDevice* device);

    // Once, synchronously; on success the first read is pending.
    void connect();
    // Closes the socket, which ends the pending read.
    void disconnect();
    bool isConnected() const { return m_connected; }
    // Frames the request and queues it; frames go out whole, in the order written.
    void writePacket(RequestPacket const& request);

    void handleDataReceived(boost::system::error_code const& error, std::size_t bytes);
    void handleWriteCompleted(boost::system::error_code const& error, std::size_t bytes);

private:
    void startRead();
    void startWrite();

    TUBEDevice* m_device; // not owned
    boost::asio::ip::tcp::socket m_socket;
    bool m_connected = false;
    std::array<char, 1024> m_buffer{};
    FrameSplitter m_pending;
    std::deque<std::string> m_outgoing;
};

} // namespace TangentTUBE
