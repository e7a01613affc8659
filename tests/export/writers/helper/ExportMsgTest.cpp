// Messages over a real loopback connection: their sizes on the wire, payloads that lie about their
// lengths, peers that close or reset halfway, and types the library does not know.
#include "HelperTestPeer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>

#include <cstdio>
#include <thread>
#include <vector>

using namespace helpertest;

namespace {

class ExportMsgTest : public ::testing::Test
{
protected:
    ExportMsgTest()
    {
        sock_server_init(&server);
        std::uint16_t port = 0;
        EXPECT_EQ(sock_server_listen(&server, "127.0.0.1", &port), 0);
        peer = std::make_unique<Peer>(port);
        EXPECT_TRUE(peer->connected);
        EXPECT_EQ(sock_server_accept_nb(&server, 5000), 0);
    }
    ~ExportMsgTest() override
    {
        ::close(server.connection);
        ::close(server.listening);
        sock_server_uninit(&server);
    }

    // The bytes the peer sees for one message the server sends.
    std::string wire(export_msg& msg, std::size_t expect)
    {
        EXPECT_EQ(export_send_msg(&server, &msg), 0);
        export_free_msg(&msg);
        std::string got(expect, '\0');
        EXPECT_EQ(sock_recv_all(peer->env.connection, got.data(), expect), 0);
        return got;
    }

    sock_environment server{};
    std::unique_ptr<Peer> peer;
};

} // namespace

TEST_F(ExportMsgTest, EachTypeHasItsWireSizeAndComesBackWhole)
{
    export_msg m;
    ASSERT_EQ(export_create_msg_stop(&m), 0);
    EXPECT_EQ(wire(m, 5), header(2, 0));
    ASSERT_EQ(export_create_msg_recv(&m), 0);
    EXPECT_EQ(wire(m, 5), header(4, 0));
    ASSERT_EQ(export_create_msg_abort(&m), 0);
    EXPECT_EQ(wire(m, 5), header(8, 0));
    ASSERT_EQ(export_create_msg_init(&m, "abc", 3, "defgh", 5), 0);
    EXPECT_EQ(m.length, 16u);
    EXPECT_EQ(wire(m, 21), header(1, 16) + u32(3) + "abc" + u32(5) + "defgh");
    ASSERT_EQ(export_create_msg_frame_recv(&m, 0x01020304), 0);
    EXPECT_EQ(wire(m, 9), header(5, 4) + "\x04\x03\x02\x01");

    // Every kind the helper sends, read back by the application's receiver.
    std::vector<export_msg> sent(7);
    export_create_msg_ready(&sent[0], 1, 2, 3, 4, "xyz", 3);
    export_create_msg_processing_complete(&sent[1], 7, 8);
    export_create_msg_buffer_complete(&sent[2], 9, 10);
    export_create_msg_cancel(&sent[3], 11);
    export_create_msg_error(&sent[4], 12);
    export_create_msg_data(&sent[5], "/out/a.mov", 10);
    export_create_msg_init(&sent[6], "", 0, "p", 1);
    for (auto& s : sent)
        ASSERT_EQ(peer->send(s), 0);
    export_msg r;
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(r.length, 23u);
    EXPECT_EQ((std::vector<std::uint32_t>{r.payload.ready.value1, r.payload.ready.value2,
                                          r.payload.ready.value3, r.payload.ready.value4}),
              (std::vector<std::uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.payload.ready.buffer), r.payload.ready.length), "xyz");
    export_free_msg(&r);
    EXPECT_EQ(r.payload.ready.buffer, nullptr);
    export_free_msg(&r); // twice is harmless
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(r.type, 6);
    EXPECT_EQ(r.payload.pcom.first, 7u);
    EXPECT_EQ(r.payload.pcom.second, 8u);
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(r.type, 7);
    EXPECT_EQ(r.payload.bcom.second, 10u);
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(r.payload.cancel.code, 11u);
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(r.type, 10);
    EXPECT_EQ(r.payload.cancel.code, 12u);
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.payload.data.buffer), r.payload.data.length),
              "/out/a.mov");
    export_free_msg(&r);
    ASSERT_EQ(export_recv_msg(&server, &r), 1);
    EXPECT_EQ(r.payload.init.length1, 0u);
    EXPECT_EQ(r.payload.init.length2, 1u);
    EXPECT_EQ(r.payload.init.buffer2[0], 'p');
    export_free_msg(&r);
}

TEST_F(ExportMsgTest, PayloadsShorterThanTheirInnerLengthsFailWithoutReadingOn)
{
    struct Case
    {
        char const* what;
        std::string bytes;
    };
    for (Case const& c : {
             Case{"data of 20 in 10", header(11, 10) + u32(20) + "abcdef"},
             Case{"init whose second text runs over", header(1, 12) + u32(1) + "a" + u32(9) + "bcd"},
             Case{"init without its second length", header(1, 6) + u32(2) + "ab"},
             Case{"ready without its values", header(3, 8) + u32(1) + u32(2)},
             Case{"error without its code", header(10, 2) + "ab"},
             Case{"buffer complete with one number", header(7, 4) + u32(1)},
         }) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(peer->sendRaw(c.bytes + header(4, 0)));
        export_msg r;
        EXPECT_EQ(export_recv_msg(&server, &r), -4);
        export_free_msg(&r);
        // The next message starts right after the short payload.
        ASSERT_EQ(export_recv_msg(&server, &r), 1);
        EXPECT_EQ(r.type, 4);
    }
}

TEST_F(ExportMsgTest, UnknownTypesPassWithAnEmptyRecord)
{
    for (std::uint8_t type : {0, 12, 200}) {
        ASSERT_TRUE(peer->sendRaw(header(type, 3) + "xyz"));
        export_msg r;
        ASSERT_EQ(export_recv_msg(&server, &r), 1) << int(type);
        EXPECT_EQ(r.type, type);
        EXPECT_EQ(r.length, 3u);
        EXPECT_EQ(r.payload.data.buffer, nullptr);
    }
}

TEST_F(ExportMsgTest, AHugeAnnouncedPayloadIsRefusedBeforeAnythingIsAllocated)
{
    ASSERT_TRUE(peer->sendRaw(header(11, 0xFFFFFFFFu)));
    export_msg r;
    EXPECT_EQ(export_recv_msg(&server, &r), -2);
}

TEST_F(ExportMsgTest, APeerClosingBetweenHeaderAndPayloadIsAClose)
{
    ASSERT_TRUE(peer->sendRaw(header(11, 14) + u32(10) + "abc"));
    peer->close();
    export_msg r;
    EXPECT_EQ(export_recv_msg(&server, &r), 1000);
    EXPECT_EQ(export_recv_msg(&server, &r), 1000);
    EXPECT_EQ(server.reset, 0);
}

TEST_F(ExportMsgTest, AfterAResetSendsAreSkippedAndStillSucceed)
{
    ASSERT_TRUE(peer->sendRaw(header(11, 9)));
    peer->reset();
    export_msg r;
    int const got = export_recv_msg(&server, &r);
    EXPECT_TRUE(got == -1 || got == -3) << got;
    EXPECT_EQ(server.reset, 1);
    export_msg stop;
    export_create_msg_stop(&stop);
    // Without the skip, writing to the reset connection would fail with -2.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(export_send_msg(&server, &stop), 0);
}

TEST(SockEnvironment, ListenOnPortZeroReportsTheChosenPort)
{
    sock_environment env;
    sock_server_init(&env);
    std::uint16_t port = 0;
    ASSERT_EQ(sock_server_listen(&env, "127.0.0.1", &port), 0);
    EXPECT_NE(port, 0);
    EXPECT_EQ(env.port, port);
    EXPECT_EQ(env.domain, 1);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ASSERT_EQ(::getsockname(env.listening, reinterpret_cast<sockaddr*>(&bound), &length), 0);
    EXPECT_EQ(ntohs(bound.sin_port), port);
    EXPECT_EQ(bound.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    std::uint16_t other = 0;
    sock_environment bad;
    sock_server_init(&bad);
    EXPECT_EQ(sock_server_listen(&bad, "not.an.address", &other), -3);
    ::close(env.listening);
    sock_server_uninit(&env);
    EXPECT_EQ(env.listening, 0);
    EXPECT_EQ(env.port, 0);
}

TEST(SockEnvironment, AcceptTimesOutOrGivesABlockingConnection)
{
    sock_environment env;
    sock_server_init(&env);
    std::uint16_t port = 0;
    ASSERT_EQ(sock_server_listen(&env, "127.0.0.1", &port), 0);
    EXPECT_EQ(sock_server_accept_nb(&env, 200), 1);
    EXPECT_TRUE(::fcntl(env.listening, F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(env.connection, 0);

    Peer peer(port);
    ASSERT_TRUE(peer.connected);
    ASSERT_EQ(sock_server_accept_nb(&env, 2000), 0);
    EXPECT_FALSE(::fcntl(env.connection, F_GETFL) & O_NONBLOCK);
    // Half the bytes, then the peer goes: the receive reports the close.
    ASSERT_TRUE(peer.sendRaw("abcd"));
    peer.close();
    char buffer[8];
    EXPECT_EQ(sock_recv_all(env.connection, buffer, 8), 1000);
    EXPECT_EQ(sock_shutdown(env.connection, SHUT_RDWR), 0);
    EXPECT_EQ(sock_shutdown(env.connection, SHUT_RDWR), 0);
    ::close(env.connection);
    ::close(env.listening);
}

// The start-up raises the descriptor limit, so listening sockets above 1023 are common.
TEST(SockEnvironment, AcceptWorksOnDescriptorsAboveTheSelectLimit)
{
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 2100)
        GTEST_SKIP() << "descriptor limit " << limit.rlim_max;
    rlimit raised = limit;
    raised.rlim_cur = 2100;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);
    sock_environment env;
    sock_server_init(&env);
    std::uint16_t port = 0;
    ASSERT_EQ(sock_server_listen(&env, "127.0.0.1", &port), 0);
    int const high = ::fcntl(env.listening, F_DUPFD, 2000);
    ASSERT_GE(high, 2000);
    ::close(env.listening);
    env.listening = high;
    Peer peer(port);
    ASSERT_TRUE(peer.connected);
    EXPECT_EQ(sock_server_accept_nb(&env, 2000), 0);
    ::close(env.connection);
    ::close(env.listening);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

TEST(SockEnvironment, UnixDomainServerBindsAcceptsAndRemovesItsPath)
{
    std::string const path = "/tmp/zarnexport-test-" + std::to_string(::getpid());
    sock_environment env;
    sock_server_init(&env);
    ASSERT_EQ(sock_server_listen(&env, path.c_str()), 0);
    EXPECT_EQ(env.domain, 2);
    EXPECT_EQ(sock_server_accept_nb(&env, 100), 1);
    int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::strcpy(to.sun_path, path.c_str());
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    EXPECT_EQ(sock_server_accept_nb(&env, 2000), 0);
    ::close(client);
    ::close(env.connection);
    ::close(env.listening);
    EXPECT_EQ(::access(path.c_str(), F_OK), 0);
    sock_server_uninit(&env);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    sock_environment tooLong;
    sock_server_init(&tooLong);
    EXPECT_EQ(sock_server_listen(&tooLong, ("/tmp/" + std::string(120, 'x')).c_str()), -4);
}

TEST(SockEnvironment, LongMessagesAreCutNotOverflowed)
{
    std::fflush(stderr);
    int const saved = ::dup(2);
    FILE* capture = std::tmpfile();
    ::dup2(::fileno(capture), 2);
    std::string const longText(20000, 'x');
    report_error("%s", longText.c_str());
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(capture);
    std::string got(30000, '\0');
    got.resize(std::fread(got.data(), 1, got.size(), capture));
    std::fclose(capture);
    EXPECT_EQ(got, "zarnexport: " + std::string(10239, 'x') + "\n");
}
