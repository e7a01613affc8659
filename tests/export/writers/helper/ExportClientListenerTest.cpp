// The listener thread against scripted helpers on 127.0.0.1: what the job's waits and the client state
// see for each way a helper can behave, a stranger that connects first, and a job that gives up.
#include "HelperTestPeer.h"

#include "export/writers/helper/ExportClientListener.h"
#include "export/writers/helper/ExportClientState.h"
#include "support/QuietFork.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace helpertest;

namespace {

class ExportClientListenerTest : public ::testing::Test
{
protected:
    ExportClientListenerTest()
    {
        sock_server_init(&env);
        port = 0;
        EXPECT_EQ(sock_server_listen(&env, "127.0.0.1", &port), 0);
        data.timelineXml = "<timeline/>";
        data.presetXml = "<preset/>";
        listener = std::make_unique<export_client_listener>(&env, &state, &data);
        listener->start();
        EXPECT_TRUE(state.wait_for_listener_ready());
    }
    ~ExportClientListenerTest() override
    {
        state.set_abandoned();
        EXPECT_TRUE(listener->wait(15000));
        if (helper.joinable())
            helper.join();
        if (env.connection > 0)
            ::close(env.connection);
        if (env.listening > 0)
            ::close(env.listening);
        sock_server_uninit(&env);
    }

    // A helper that connects, checks the init message and then runs the script.
    void helperDoes(std::function<void(Peer&)> script)
    {
        helper = std::thread([this, script] {
            Peer peer(port);
            ASSERT_TRUE(peer.connected);
            export_msg init;
            ASSERT_EQ(peer.recv(init), 1);
            EXPECT_EQ(init.type, 1);
            EXPECT_EQ(
                std::string(reinterpret_cast<char*>(init.payload.init.buffer1), init.payload.init.length1),
                "<timeline/>");
            EXPECT_EQ(
                std::string(reinterpret_cast<char*>(init.payload.init.buffer2), init.payload.init.length2),
                "<preset/>");
            export_free_msg(&init);
            script(peer);
        });
    }

    static void send(Peer& peer, std::function<int(export_msg*)> make)
    {
        export_msg m;
        ASSERT_EQ(make(&m), 0);
        ASSERT_EQ(peer.send(m), 0);
    }

    sock_environment env{};
    std::uint16_t port = 0;
    export_client_state state;
    export_client_data data;
    std::unique_ptr<export_client_listener> listener;
    std::thread helper;
};

} // namespace

TEST_F(ExportClientListenerTest, AHelperThatReportsItsFileIsInitialisedStoppedAndNamesIt)
{
    QByteArray const path = QByteArray("/out/A001.mov").toBase64();
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        send(peer, [](export_msg* m) { return export_create_msg_frame_recv(m, 3); });
        send(peer, [](export_msg* m) { return export_create_msg_processing_complete(m, 1, 2); });
        send(peer, [](export_msg* m) { return export_create_msg_processing_complete(m, 3, 4); });
        send(peer, [](export_msg* m) { return export_create_msg_buffer_complete(m, 5, 6); });
        send(peer, [&](export_msg* m) {
            return export_create_msg_data(m, path.constData(), std::uint32_t(path.size()));
        });
        send(peer, export_create_msg_stop);
    });
    EXPECT_TRUE(state.wait_for_client_initialized());
    EXPECT_TRUE(state.wait_for_client_stopped());
    ASSERT_TRUE(listener->wait(5000));
    EXPECT_EQ(state.get_client_final_filepath(), path);
    std::uint32_t a = 0, b = 0;
    ASSERT_TRUE(state.client_processing_completed(&a, &b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(1u, 2u));
    ASSERT_TRUE(state.client_processing_completed(&a, &b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(3u, 4u));
    EXPECT_FALSE(state.client_processing_completed(&a, &b));
    ASSERT_TRUE(state.client_buffer_completed(&a, &b));
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(5u, 6u));
    EXPECT_FALSE(state.client_errored(&a));
    // The listener closed the listening socket after the accept.
    EXPECT_EQ(env.listening, -1);
    EXPECT_EQ(export_server_stop_client(&env), 0);
}

TEST_F(ExportClientListenerTest, AStopWithoutDataLeavesThePathEmptyAndLongDataIsCut)
{
    std::string const longPath(700, 'p');
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        send(peer, [&](export_msg* m) { return export_create_msg_data(m, longPath.data(), 700); });
        send(peer, export_create_msg_stop);
    });
    EXPECT_TRUE(state.wait_for_client_stopped());
    ASSERT_TRUE(listener->wait(5000));
    EXPECT_EQ(state.get_client_final_filepath(), QByteArray(512, 'p'));
}

TEST_F(ExportClientListenerTest, StopWithoutDataGivesNoPath)
{
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        send(peer, export_create_msg_stop);
    });
    EXPECT_TRUE(state.wait_for_client_initialized());
    EXPECT_TRUE(state.wait_for_client_stopped());
    EXPECT_TRUE(state.get_client_final_filepath().isEmpty());
}

TEST_F(ExportClientListenerTest, AnErrorRightAfterTheInitFailsTheWaitAtOnceAndStaysReported)
{
    helperDoes([&](Peer& peer) { send(peer, [](export_msg* m) { return export_create_msg_error(m, 7); }); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(state.wait_for_client_initialized());
    EXPECT_LT(clock.elapsed(), 9500) << "the wait ran to the ten seconds a helper gets to connect";
    std::uint32_t code = 0;
    EXPECT_TRUE(state.client_errored(&code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(state.client_errored(&code));
    EXPECT_FALSE(state.wait_for_client_stopped());
}

TEST_F(ExportClientListenerTest, ACancelAfterTheAcknowledgementIsSeenOnceAndEndsTheFlow)
{
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        send(peer, [](export_msg* m) { return export_create_msg_frame_recv(m, 9); });
        send(peer, [](export_msg* m) { return export_create_msg_cancel(m, 4); });
    });
    ASSERT_TRUE(listener->wait(5000));
    EXPECT_TRUE(state.client_stopped());
    std::uint32_t code = 0, frame = 0;
    EXPECT_FALSE(state.wait_for_client_frame_received(&frame));
    EXPECT_EQ(frame, 9u);
    EXPECT_TRUE(state.client_cancelled(&code));
    EXPECT_EQ(code, 4u);
    EXPECT_FALSE(state.client_cancelled(&code));
    // Seen once: the waits no longer fail on it, and the flow's end left the stop set.
    EXPECT_TRUE(state.wait_for_client_stopped());
}

// A close before any acknowledgement is no acknowledgement.
TEST_F(ExportClientListenerTest, AHelperThatHangsUpInsteadOfAcknowledgingFails)
{
    helperDoes([](Peer& peer) { peer.close(); });
    EXPECT_FALSE(state.wait_for_client_initialized());
    std::uint32_t code = 0;
    EXPECT_TRUE(state.client_errored(&code));
}

TEST_F(ExportClientListenerTest, AHelperThatVanishesMidFlowEndsItAsErrored)
{
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        peer.close();
    });
    ASSERT_TRUE(listener->wait(5000));
    EXPECT_FALSE(state.wait_for_client_stopped());
    EXPECT_TRUE(state.client_stopped());
    std::uint32_t code = 99;
    EXPECT_TRUE(state.client_errored(&code));
    EXPECT_EQ(code, 0u);
}

TEST_F(ExportClientListenerTest, AHelperThatNeverConnectsFailsAfterTenSeconds)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(state.wait_for_client_initialized());
    EXPECT_GE(clock.elapsed(), 9500);
    EXPECT_LT(clock.elapsed(), 120000) << "the wait did not end";
    std::uint32_t code = 0;
    EXPECT_TRUE(state.client_errored(&code));
    EXPECT_EQ(code, 1u);
}

TEST_F(ExportClientListenerTest, AJobThatGivesUpEndsItsWaitsAndTheListener)
{
    std::atomic<bool> abort{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        abort = true;
        state.set_abandoned();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(state.wait_for_client_initialized([&] { return abort.load(); }));
    EXPECT_LT(clock.elapsed(), 9500) << "the wait ran to the ten seconds a helper gets to connect";
    later.join();
    EXPECT_TRUE(listener->wait(2000));
}

// A helper that stopped before the job looked again has finished: an abort asked for meanwhile does not
// turn its movie into an aborted run.
TEST_F(ExportClientListenerTest, AHelperThatStoppedBeforeTheAbortWasSeenHasFinished)
{
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        send(peer, export_create_msg_stop);
    });
    ASSERT_TRUE(listener->wait(5000));
    EXPECT_TRUE(state.wait_for_client_initialized([] { return true; }));
    EXPECT_TRUE(state.wait_for_client_stopped([] { return true; }));
}

TEST_F(ExportClientListenerTest, AConnectionOfAnotherUserIsRefusedAndTheHelperStillGetsIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to switch to another user";
    pid_t const child = pellix::test::quietFork();
    if (child == 0) {
        if (::setuid(65534) != 0)
            ::_exit(2);
        Peer stranger(port);
        if (!stranger.connected)
            ::_exit(3);
        char byte;
        // Refused: the connection ends without any init message.
        ::_exit(::recv(stranger.env.connection, &byte, 1, 0) == 0 ? 0 : 4);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    helperDoes([&](Peer& peer) {
        send(peer, export_create_msg_recv);
        send(peer, export_create_msg_stop);
    });
    EXPECT_TRUE(state.wait_for_client_initialized());
    EXPECT_TRUE(state.wait_for_client_stopped());
}

TEST(ExportClientState, EveryWaiterOnSeveralThreadsSeesTheStopAndFramesArriveInOrder)
{
    export_client_state state;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] { released += state.wait_for_client_stopped() ? 1 : 0; });
    std::thread producer([&] {
        for (std::uint32_t i = 0; i < 200; ++i)
            state.set_client_buffer_completed(i, i * 2);
        state.set_client_frame_received(5, false);
    });
    producer.join();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(released.load(), 4);
    std::uint32_t a = 0, b = 0;
    for (std::uint32_t i = 0; i < 200; ++i) {
        ASSERT_TRUE(state.client_buffer_completed(&a, &b));
        EXPECT_EQ(a, i);
        EXPECT_EQ(b, i * 2);
    }
    EXPECT_FALSE(state.client_buffer_completed(&a, &b));
}
