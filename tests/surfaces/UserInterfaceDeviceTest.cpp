// What every surface device shares: its id, its key and control records, and the empty lists of a device
// that lists none.
#include "surfaces/UserInterfaceDevice.h"

#include <gtest/gtest.h>

namespace {

// Overrides just enough to be instantiated. getKeys() and getAnalogs() are left alone, so the test
// sees what the base class returns for them.
class BareDevice : public ZarnUiDevice::UserInterfaceDevice
{
public:
    BareDevice() : UserInterfaceDevice(7) {}
    void updateKey(int, ZarnUiDevice::KeyState) override {}
    void updateAnalog(int, double) override {}
    int getDeviceComponentId(std::string const&) override { return 0; }
    std::string getInputName(int) override { return {}; }
    std::string getName() const override { return "Bare"; }
};

TEST(UserInterfaceDeviceTest, ADeviceWithoutControlsListsNoneAndRecordsKeepTheirOwner)
{
    BareDevice device;
    // Held and destroyed through a base pointer, as an owner that doesn't know the concrete device
    // would do.
    std::unique_ptr<ZarnUiDevice::UserInterfaceDevice> const owned = std::make_unique<BareDevice>();
    EXPECT_EQ(device.getId(), 7);
    EXPECT_TRUE(owned->getKeys().empty());
    EXPECT_TRUE(owned->getAnalogs().empty());

    ZarnUiDevice::InputAnalog knob("Knob 3", 12, &device);
    EXPECT_EQ(knob.getId(), 12);
    EXPECT_EQ(knob.getName(), "Knob 3");
    EXPECT_EQ(knob.device, &device);
    // Nothing has set it yet, so 1.0 is the starting value of a new control.
    EXPECT_EQ(knob.sensitivity, 1.0);
    knob.setSensitivity(4.5);
    EXPECT_EQ(knob.sensitivity, 4.5);
    ZarnUiDevice::InputKey key("Play", 3, &device);
    EXPECT_EQ(key.getName(), "Play");
    // Pressed is the zero value, so a KeyState can't be read as a "pressed" flag.
    EXPECT_EQ(ZarnUiDevice::KeyDown, 0);
    EXPECT_EQ(ZarnUiDevice::KeyUp, 1);
}

} // namespace
