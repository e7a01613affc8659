// The hub device against our hub on 127.0.0.1:64246: the greeting, frames joined and split across reads,
// ids the hub should not send, answers to mode changes, and the end of the link from either side.
#include "surfaces/tangent_hub/TUBEDevice.h"

#include "TangentHubSimulator.h"
#include "core/ScopedLoggerState.h"
#include "core/WidgetApplication.h"
#include "core/ZarnApplication.h"
#include "surfaces/ActionEventReceiver.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/surfaces/DeviceConfigPage.h"
#include "ui/surfaces/DeviceConfigPageFactory.h"
#include "support/CapturingLogSink.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QThread>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using H = PLXActionEventHandler;
using S = TangentHubSimulator;
using namespace std::chrono_literals;

int const waitMs = 5000;

class TUBEDeviceTest : public ::testing::Test
{
protected:
    TUBEDeviceTest()
    {
        testapplication::shared<QApplication>("test_surfaces_tangent_hub");
        Logger::Instance().setLogLevel(Logger::LevelVerbose);
        Logger::Instance().addSink(m_log);
        H::Instance().setActionEventTarget(&m_receiver);
    }
    ~TUBEDeviceTest() override { H::Instance().setActionEventTarget(nullptr); }

    // Runs the event loop until the condition holds or the time is up.
    static bool until(std::function<bool()> const& condition, int timeoutMs = waitMs)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            QCoreApplication::sendPostedEvents();
            QThread::msleep(2);
        }
        return true;
    }
    bool logged(std::string const& text, int timeoutMs = waitMs)
    {
        return until([&] { return m_log->contains(text); }, timeoutMs);
    }
    // Lets the reactor handle what was sent; events it posts are delivered.
    void settle()
    {
        QThread::msleep(100);
        QCoreApplication::sendPostedEvents();
    }

    // A connected device that has greeted the hub and whose three answers have been read.
    std::unique_ptr<TangentTUBE::TUBEDevice> connect()
    {
        EXPECT_TRUE(m_hub.listen()) << "port 64246 is taken";
        auto device = std::make_unique<TangentTUBE::TUBEDevice>(3);
        EXPECT_TRUE(device->systemHasHubInstalled());
        EXPECT_TRUE(m_hub.waitForClient(waitMs));
        return device;
    }

    ScopedLoggerState m_loggerState;
    boost::shared_ptr<pellix::test::CapturingSink> m_log = boost::make_shared<pellix::test::CapturingSink>();
    ActionEventReceiver m_receiver;
    S m_hub;
};

TEST_F(TUBEDeviceTest, WithoutAHubOneAttemptIsMadeAndNoThreadStarts)
{
    TangentTUBE::TUBEDevice device(3);
    EXPECT_FALSE(device.systemHasHubInstalled());
    EXPECT_EQ(device.getName(), "Tangent TUBE");
    int attempts = 0;
    for (auto const& line : m_log->lines)
        attempts += line.second.find("Error connecting to Tangent HUB") != std::string::npos;
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(m_log->contains("TUBEReactor Starting"));

    std::unique_ptr<ZarnUiDevice::DeviceConfigPage> const page(ZarnUiDevice::newConfigurationPage(&device));
    auto const labels = page->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Configuration not available within Pellix Pro."));
    EXPECT_TRUE(labels[1]->openExternalLinks());
}

TEST_F(TUBEDeviceTest, TheGreetingIsAnsweredWithThreeFramesInOrder)
{
    auto const device = connect();
    ASSERT_TRUE(m_hub.send(S::frame({S::initiateComms(1, {{5, 1}, {5, 2}})})));

    std::string const resources = QDir(ZarnApplication::appResourcesPath()).absolutePath().toStdString();
    auto const definition = m_hub.readFrame(waitMs);
    ASSERT_TRUE(definition);
    EXPECT_EQ(*definition, S::u32(uint32_t(16 + 10 + resources.size())) + S::u32(0x81) + S::u32(10) + "Pellix Pro" +
                               S::u32(uint32_t(resources.size())) + resources + S::u32(0));
    EXPECT_EQ(m_hub.readFrame(waitMs), S::u32(8) + S::u32(0x85) + S::u32(0x1000000));
    EXPECT_EQ(m_hub.readFrame(waitMs), S::u32(8 + 8 + 12) + S::u32(0x86) + S::u32(1) + S::u32(12) + " Pellix Pro " +
                                           S::u32(1));
    EXPECT_FALSE(m_hub.readFrame(200)); // nothing more
}

TEST_F(TUBEDeviceTest, FramesJoinedSplitOrCarryingSeveralMessagesAreHandledInOrder)
{
    auto const device = connect();
    int const play = H::PLXActionEvent_Player_Play;
    int const kelvin = H::PLXActionEvent_Color_Kelvin;

    // Two frames in one read.
    ASSERT_TRUE(m_hub.send(S::frame({S::idMessage(S::ActionOnId, uint32_t(play))}) +
                           S::frame({S::idMessage(S::ActionOnId, uint32_t(kelvin))})));
    ASSERT_TRUE(until([&] { return m_receiver.received.size() == 2; }));
    EXPECT_EQ(m_receiver.received[0].type, play);
    EXPECT_EQ(m_receiver.received[1].type, kelvin);
    EXPECT_TRUE(m_receiver.received[1].pressed);
    m_receiver.received.clear();

    // A frame split inside its body: nothing until the rest arrives.
    std::string const split = S::frame({S::idMessage(S::ActionOffId, uint32_t(play))});
    ASSERT_TRUE(m_hub.send(split.substr(0, 6)));
    settle();
    EXPECT_TRUE(m_receiver.received.empty());
    ASSERT_TRUE(m_hub.send(split.substr(6)));
    ASSERT_TRUE(until([&] { return m_receiver.received.size() == 1; }));
    EXPECT_FALSE(m_receiver.received[0].pressed);
    m_receiver.received.clear();

    // One frame, two messages; an unknown id drops only the rest of its own frame.
    ASSERT_TRUE(m_hub.send(S::frame({S::parameterChange(uint32_t(kelvin), 0.5f),
                                     S::idMessage(S::ActionOffId, uint32_t(kelvin))}) +
                           S::frame({S::u32(12), S::idMessage(S::ActionOnId, uint32_t(play))}) +
                           S::frame({S::transport(0, 5)})));
    ASSERT_TRUE(until([&] { return m_receiver.received.size() == 3; }));
    EXPECT_EQ(m_receiver.received[0].type, kelvin);
    EXPECT_EQ(m_receiver.received[0].analogValue, 0.5);
    EXPECT_EQ(m_receiver.received[1].type, kelvin);
    EXPECT_FALSE(m_receiver.received[1].pressed);
    EXPECT_EQ(m_receiver.received[2].type, H::PLXActionEvent_Player_Jog);
    EXPECT_EQ(m_receiver.received[2].analogValue, 0.0);
    EXPECT_TRUE(m_log->contains("Unhandled recv packet ID: 12"));
}

TEST_F(TUBEDeviceTest, ModeChangesAreAnsweredAndOnlyRegisteredIdsArePosted)
{
    auto const device = connect();
    ASSERT_TRUE(m_hub.send(S::frame({S::idMessage(S::ModeChangeId, 0x2000000)})));
    EXPECT_EQ(m_hub.readFrame(waitMs), S::u32(8) + S::u32(0x85) + S::u32(0x2000000));

    // A reset for an action without one, ids outside the registry and messages without a reaction.
    ASSERT_TRUE(m_hub.send(S::frame({S::idMessage(S::ParameterResetId, uint32_t(H::PLXActionEvent_Player_Play)),
                                     S::idMessage(S::ActionOnId, uint32_t(QEvent::Close)),
                                     S::idMessage(S::ActionOnId, 0xFFFFFFFFu), S::parameterChange(7, 1.0f),
                                     S::idMessage(0x04, 1), S::u32(0x05) + S::u32(1) + S::u32(2),
                                     S::idMessage(0x06, 1), S::idMessage(0x07, 1)})));
    // Then a reset that has a partner, so the posting above is known to be over.
    ASSERT_TRUE(m_hub.send(S::frame({S::idMessage(S::ParameterResetId, uint32_t(H::PLXActionEvent_Color_Kelvin))})));
    ASSERT_TRUE(until([&] { return !m_receiver.received.empty(); }));
    settle();
    ASSERT_EQ(m_receiver.received.size(), 1u);
    EXPECT_EQ(m_receiver.received[0].type, H::PLXActionEvent_Color_Kelvin_Reset);
    EXPECT_FALSE(m_hub.readFrame(100)); // nothing written back
}

TEST_F(TUBEDeviceTest, AnImpossibleLengthEndsReadingLikeAReadError)
{
    auto const device = connect();
    ASSERT_TRUE(m_hub.send(S::u32(0xFFFFFFFFu) + S::idMessage(S::ActionOnId, uint32_t(H::PLXActionEvent_Player_Play))));
    EXPECT_TRUE(logged("Error retrieving data from Tangent HUB"));
    EXPECT_TRUE(logged("TUBEReactor Finished"));
    m_hub.send(S::frame({S::idMessage(S::ActionOnId, uint32_t(H::PLXActionEvent_Player_Play))}));
    settle();
    EXPECT_TRUE(m_receiver.received.empty());
}

TEST_F(TUBEDeviceTest, WhenTheHubQuitsTheThreadEndsAndTheDeviceGoesPromptly)
{
    auto device = connect();
    m_hub.closeClient();
    EXPECT_TRUE(logged("Error retrieving data from Tangent HUB"));
    EXPECT_TRUE(logged("TUBEReactor Finished"));
    EXPECT_TRUE(device->systemHasHubInstalled()); // the outcome of the connect, never changed
    // A reactor thread left waiting would never end.
    auto const start = std::chrono::steady_clock::now();
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST_F(TUBEDeviceTest, DestroyingAConnectedDeviceClosesTheLinkAndJoinsItsThread)
{
    auto device = connect();
    EXPECT_TRUE(logged("TUBEReactor Starting"));
    auto const start = std::chrono::steady_clock::now();
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    EXPECT_TRUE(m_log->contains("TUBEReactor Finished"));
    EXPECT_TRUE(m_hub.waitForClientClose(waitMs));
}

} // namespace
