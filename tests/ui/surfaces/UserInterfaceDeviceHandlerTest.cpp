// The device handler as the main window drives it: nothing with the surfaces switched off; the EuCon device
// and then the hub device or, without a hub on 127.0.0.1:64246, the directly attached panel; the factory;
// and the table from device controls to actions.
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include "TangentHubSimulator.h"
#include "surfaces/eucon/EuConFixture.h"
#include "surfaces/tangent_hub/TUBEDevice.h"
#include "surfaces/UserInterfaceDevice.h"

#include <QObject>

namespace {

using ZarnUiDevice::UserInterfaceDeviceHandler;

class UserInterfaceDeviceHandlerTest : public EuConFixture
{
protected:
    // The handler is a singleton and would carry its devices into the next test. Shutting it down
    // here, before the members and the base class are destroyed, lets the devices go while
    // m_window and the EuCon fixture still exist.
    ~UserInterfaceDeviceHandlerTest() override { UserInterfaceDeviceHandler::Instance().shutdown(); }

    static std::vector<std::pair<int, std::string>> devices()
    {
        std::vector<std::pair<int, std::string>> result;
        for (auto* device : UserInterfaceDeviceHandler::Instance().devices())
            result.emplace_back(device->getId(), device->getName());
        return result;
    }
    QObject m_window;
};

TEST_F(UserInterfaceDeviceHandlerTest, SwitchedOffTheHandlerHoldsNothing)
{
    auto& handler = UserInterfaceDeviceHandler::Instance();
    EXPECT_TRUE(handler.devices().isEmpty());
    EXPECT_EQ(handler.getDevice(2), nullptr);
    // Shutdown may come before any initialize and more than once.
    handler.shutdown();
    handler.shutdown();
    EXPECT_TRUE(handler.devices().isEmpty());
    ASSERT_NE(handler.actionMap(), nullptr);

    for (int kind : {3, -1})
        EXPECT_EQ(ZarnUiDevice::deviceFactory(ZarnUiDevice::UiDevice(kind)), nullptr) << kind;
}

TEST_F(UserInterfaceDeviceHandlerTest, TheHubWinsWhenItAnswersOtherwiseThePanelIsUsed)
{
    auto& handler = UserInterfaceDeviceHandler::Instance();
    {
        // The block limits the hub's life: it listens before initialize, which picks the device at
        // that moment, and is gone before the second initialize further down.
        TangentHubSimulator hub;
        ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
        handler.initialize(&m_window);
        EXPECT_EQ(devices(), (std::vector<std::pair<int, std::string>>{{2, "Euphonix MC Color"}, {3, "Tangent TUBE"}}));
        EXPECT_EQ(handler.getDevice(1), nullptr);
        EXPECT_EQ(handler.errorReceiver(), &m_window);
        EXPECT_NE(UserInterfaceDeviceHandler::MCColorErrorQEventId, 0);
        EXPECT_NE(UserInterfaceDeviceHandler::MCColorInitErrorQEventId, UserInterfaceDeviceHandler::MCColorErrorQEventId);
        handler.shutdown();
        EXPECT_TRUE(handler.devices().isEmpty());
    }

    m_log->lines.clear();
    handler.initialize(&m_window);
    EXPECT_EQ(devices(), (std::vector<std::pair<int, std::string>>{{2, "Euphonix MC Color"}, {1, "Tangent Wave CP300"}}));
    EXPECT_TRUE(m_log->contains("Error connecting to Tangent HUB")); // the rejected hub device tried once
    EXPECT_FALSE(m_log->contains("TUBEReactor Starting"));
    handler.shutdown();
    handler.shutdown();
    EXPECT_TRUE(handler.devices().isEmpty());
    EXPECT_TRUE(m_sim.take().endsWith("EuConManager::Destroy #0")); // the EuCon device went too
}

TEST_F(UserInterfaceDeviceHandlerTest, TheActionMapRoutesOnlyWhatIsMapped)
{
    ZarnUiDevice::ActionMap map;
    int const play = H::PLXActionEvent_Player_Play;
    // Mapping the same control again replaces the action, 42 by 43, and the pair is ordered:
    // device 1 with control 5 is not device 5 with control 1. An unmapped pair gives 0.
    EXPECT_TRUE(map.mapAction(1, 5, 42));
    EXPECT_TRUE(map.mapAction(1, 5, 43));
    EXPECT_EQ(map.getAction(1, 5), 43);
    EXPECT_EQ(map.getAction(5, 1), 0);
    // An unknown action name is refused and leaves no entry behind.
    EXPECT_FALSE(map.mapAction(1, 6, QStringLiteral("PLXActionEvent_Nothing")));
    EXPECT_EQ(map.getAction(1, 6), 0);
    EXPECT_TRUE(map.mapAction(1, 6, QStringLiteral("PLXActionEvent_Player_Play")));
    EXPECT_EQ(map.getAction(1, 6), play);
    // By component name: no device with that id is present.
    EXPECT_FALSE(map.mapAction(9, QStringLiteral("Knob 1"), play));
    EXPECT_EQ(map.getAction(9, QStringLiteral("Knob 1")), 0);

    // The EuCon device answers 0 for every component name.
    auto& handler = UserInterfaceDeviceHandler::Instance();
    // A component name is resolved through the device, so device 2 has to be registered first. As
    // it answers 0, mapping "anything" fills control 0, and "other" finds the same entry.
    handler.addDevice(ZarnUiDevice::deviceFactory(ZarnUiDevice::EuCon));
    EXPECT_TRUE(map.mapAction(2, QStringLiteral("anything"), QStringLiteral("PLXActionEvent_Player_Stop")));
    EXPECT_EQ(map.getAction(2, 0), H::PLXActionEvent_Player_Stop);
    EXPECT_EQ(map.getAction(2, QStringLiteral("other")), H::PLXActionEvent_Player_Stop);

    // The handler looks in its own actionMap(), not in the local map filled above.
    handler.keyUpdated(2, 7, 1, true); // nothing mapped
    EXPECT_TRUE(posted().empty());
    handler.actionMap()->mapAction(2, 7, play);
    handler.keyUpdated(2, 7, 3, true);
    handler.keyUpdated(2, 7, 3, false);
    handler.analogUpdated(2, 7, 4, 0.0);
    handler.analogUpdated(2, 7, 4, 0.5);
    // A key gives 1.0 or 0.0 with its state, and an analog value gives itself with a flag that is
    // true for 0.5 and false for 0.0. The third argument, 3 or 4, does not appear in what is
    // posted.
    EXPECT_EQ(posted(), (std::vector<Posted>{{play, 1.0, true}, {play, 0.0, false}, {play, 0.0, false}, {play, 0.5, true}}));
    // This map belongs to the singleton, so the entry is set back to 0, which reads like an
    // unmapped control.
    handler.actionMap()->mapAction(2, 7, 0);
}

} // namespace
