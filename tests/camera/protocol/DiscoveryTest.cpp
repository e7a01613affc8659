/*
 * Checks the library's list of discovered cameras in two ways: with simulated cameras over
 * loopback UDP, and with packets handed straight to mvn_discovery_process_data. In the first, the
 * library calls UdpBrowser::send with its query, the simulators answer the browser's socket, and
 * receive passes each datagram back to the library. The discovery functions take no handle, so
 * both tests work on the same shared state and finish with mvn_discovery_end to leave it empty for
 * the next one.
 */
#include "CameraPackets.h"
#include "camera/protocol/mvn_api.h"
#include "tools/camera-sim/CameraSimDiscovery.h"
#include "support/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// The defaulted comparison covers all five fields, so comparing two vectors of these checks the
// contents and the order of the list together.
struct Found
{
    std::string id, pin, name, address;
    int interface;
    bool operator==(const Found&) const = default;
};

std::vector<Found> foundList()
{
    std::vector<Found> out;
    mvn_discovery_cam_info_t* list = mvn_discovery_get_list();
    // Each node is copied into strings of its own, so the result outlives the list freed below.
    for (const mvn_discovery_cam_info_t* n = list; n; n = n->next)
        out.push_back({n->camera_info.id, n->camera_info.pin, n->camera_info.name, n->address,
                       n->camera_info.interface});
    mvn_discovery_free_list(list);
    return out;
}

// The address goes to the library as given and may be null, which one case below uses.
void reply(const std::string& id, const std::vector<std::string>& tokens, const char* address, bool good = true)
{
    std::string const packet = cameraPacket("C", "CAMINFO", tokens, good, id);
    mvn_discovery_process_data(packet.data(), packet.size(), address);
}

// The browser's side: one UDP socket on 127.0.0.1 that sends the library's query to every camera port.
class UdpBrowser
{
public:
    UdpBrowser()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The zeroed structure leaves the port at 0, so the system picks a free one and test runs
        // do not collide.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~UdpBrowser() { ::close(m_fd); }

    std::vector<uint16_t> ports;
    std::vector<std::string> queries;

    static void send(const char* bytes, size_t length, void* user)
    {
        // A plain callback has no object of its own, so the browser comes back through the user
        // pointer given to mvn_discovery_start.
        auto* self = static_cast<UdpBrowser*>(user);
        // Recorded once per call, however many ports follow, so queries.size() counts queries and
        // not datagrams.
        self->queries.emplace_back(bytes, length);
        for (uint16_t port : self->ports) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(port);
            ::sendto(self->m_fd, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    }
    // Feeds every datagram that arrives within the time to the library with its sender's address.
    int receive(int expected, int timeoutMs)
    {
        int received = 0;
        auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (received < expected && std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            // Waiting in slices of at most 50 ms lets the loop check the deadline again, so it
            // overruns by about one slice at most.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[9000];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            // Errors and empty datagrams are skipped and do not count towards the expected number.
            if (n <= 0)
                continue;
            char address[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
            mvn_discovery_process_data(buffer, size_t(n), address);
            ++received;
        }
        return received;
    }

private:
    int m_fd = -1;
};

TEST(MvnDiscovery, TwoSimulatedCamerasOverUdpAreListedInOrder)
{
    // The cameras are created and queried with B ahead of A, so the expected A, B order cannot
    // come from the order of the queries. The fifth value is the interface that shows up in the
    // list, 1 for B and 2 for A.
    CameraSimDiscovery b({"B", "PIN2", "Second", "K7", 1, false, "127.0.0.1", 0, ""});
    CameraSimDiscovery a({"A", "PIN1", "First", "K7", 2, false, "127.0.0.1", 0, ""});
    CameraSimDiscovery broken({"C", "PIN3", "Broken", "K7", 1, true, "127.0.0.1", 0, ""});
    ASSERT_TRUE(b.start());
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(broken.start());
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    // The sink has to be in place before replies are processed, or the parser error expected below
    // would be missed.
    Logger::Instance().addSink(sink);

    UdpBrowser browser;
    browser.ports = {b.port(), broken.port(), a.port()};
    // The ports must be filled in first, because the query goes out during this call, as the next
    // check shows. The browser must also outlive the discovery, since mvn_discovery_step sends
    // through the same pointer.
    mvn_discovery_start(&UdpBrowser::send, &browser);
    ASSERT_EQ(browser.queries.size(), 1u);
    EXPECT_EQ(browser.queries[0], cameraPacket("G", "CAMINFO", {}, true, "API"));
    // Three datagrams arrive but only two cameras are listed: the reply of the third ends in the
    // parser error checked below.
    EXPECT_EQ(browser.receive(3, 5000), 3);
    EXPECT_EQ(foundList(), (std::vector<Found>{{"A", "PIN1", "First", "127.0.0.1", 2},
                                               {"B", "PIN2", "Second", "127.0.0.1", 1}}));
    EXPECT_TRUE(sink->contains("MVN parser error: -3"));

    // Asking again: the cameras answer again and keep their places.
    mvn_discovery_step();
    EXPECT_EQ(browser.receive(3, 5000), 3);
    EXPECT_EQ(foundList().size(), 2u);
    // One query came from the start and one from the step.
    EXPECT_EQ(a.queries(), 2);
    mvn_discovery_end();
    EXPECT_TRUE(foundList().empty());
}

TEST(MvnDiscovery, OneNodePerPinAndAddress)
{
    // With no send function nothing goes out, and the list is built only from the replies fed in
    // below.
    mvn_discovery_start(nullptr, nullptr);
    reply("B", {"P2", "Bee", "K7", "0", "1"}, "10.0.0.2");
    reply("A", {"P1", "Old name", "K7", "0", "1"}, "10.0.0.1");
    // Same id, pin and address as the reply before, so the node is updated and carries the new
    // name.
    reply("A", {"P1", "New name", "K7", "0", "1"}, "10.0.0.1");
    // Same id and pin from another address makes a second node.
    reply("A", {"P1", "Other port", "K7", "0", "1"}, "10.0.0.9");
    // Arrives after both P1 replies but is listed ahead of them, because within one id the lower
    // pin comes first.
    reply("A", {"P0", "Lower pin", "K7", "0", "1"}, "10.0.0.3");
    reply("Z", {"P9", "Nowhere", "K7", "0", "1"}, "0.0.0.0");
    // Without the fifth token the interface stays 0, and a null address is listed as an empty one.
    reply("D", {"P4", "Four tokens", "K7", "0"}, nullptr);
    // The id is cut to its first eight characters, so it is listed as CAMERAID.
    reply("CAMERAID_TOO_LONG", {"P5", "Long", "K7", "0", "3"}, "10.0.0.5");
    // This packet has the same shape but is a "G", not a "C", so P6 must not appear in the list.
    std::string const other = cameraPacket("G", "CAMINFO", {"P6", "A query", "K7", "0", "1"}, true, "E");
    mvn_discovery_process_data(other.data(), other.size(), "10.0.0.6");
    EXPECT_EQ(foundList(), (std::vector<Found>{{"A", "P0", "Lower pin", "10.0.0.3", 1},
                                               {"A", "P1", "New name", "10.0.0.1", 1},
                                               {"A", "P1", "Other port", "10.0.0.9", 1},
                                               {"B", "P2", "Bee", "10.0.0.2", 1},
                                               {"CAMERAID", "P5", "Long", "10.0.0.5", 3},
                                               {"D", "P4", "Four tokens", "", 0}}));
    // A reply split over several calls is joined.
    std::string const split = cameraPacket("C", "CAMINFO", {"P7", "Split", "K7", "0", "1"}, true, "F");
    // The first five bytes are only the start of a packet. Both calls give the same address, and
    // the node appears once the rest has arrived.
    mvn_discovery_process_data(split.data(), 5, "10.0.0.7");
    mvn_discovery_process_data(split.data() + 5, split.size() - 5, "10.0.0.7");
    // Id F sorts after D, the last id so far, so the new node is at the end.
    EXPECT_EQ(foundList().back().pin, "P7");
    mvn_discovery_end();
}

} // namespace
