// The preferences page the input-devices page shows for each kind of device the handler builds, and none for
// a device of any other kind.
#include "ui/surfaces/DeviceConfigPageFactory.h"

#include "surfaces/UserInterfaceDevice.h"
#include "surfaces/eucon/EuConFixture.h"
#include "ui/surfaces/DeviceConfigPage.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include <memory>

namespace {

// Derives straight from the base class and answers with bare minimum values, so it is none of the
// kinds that deviceFactory() is asked for below.
class OtherDevice : public ZarnUiDevice::UserInterfaceDevice
{
public:
    OtherDevice() : UserInterfaceDevice(9) {}
    void updateKey(int, ZarnUiDevice::KeyState) override {}
    void updateAnalog(int, double) override {}
    int getDeviceComponentId(std::string const&) override { return 0; }
    std::string getInputName(int) override { return {}; }
    std::string getName() const override { return "Other"; }
};

using DeviceConfigPageFactoryTest = EuConFixture;

TEST_F(DeviceConfigPageFactoryTest, EachDeviceKindHasItsOwnPageAndAnyOtherDeviceNone)
{
    struct Case
    {
        ZarnUiDevice::UiDevice kind;
        char const* page;
    };
    Case const cases[] = {{ZarnUiDevice::EuCon, "ZarnUiDevice::EuConfigPage"},
                          {ZarnUiDevice::TangentHub, "TangentTUBE::TUBEConfigPage"},
                          {ZarnUiDevice::Tangent, "ZarnUiDevice::TangentConfigPage"}};
    for (Case const& c : cases) {
        // Declared before the page, so the page, which was given this pointer, is destroyed first.
        std::unique_ptr<ZarnUiDevice::UserInterfaceDevice> const device(ZarnUiDevice::deviceFactory(c.kind));
        ASSERT_TRUE(device) << c.page;
        std::unique_ptr<ZarnUiDevice::DeviceConfigPage> const page(
            ZarnUiDevice::newConfigurationPage(device.get()));
        // Stops the test on a null page, which the next line would dereference.
        ASSERT_TRUE(page) << c.page;
        // metaObject() is virtual, so the name is that of the page's real class, namespace
        // included, although the pointer has the base type.
        EXPECT_STREQ(page->metaObject()->className(), c.page);
    }

    // An unknown kind and a null device are both answered with a null page, so callers have to
    // test the result.
    OtherDevice other;
    EXPECT_EQ(ZarnUiDevice::newConfigurationPage(&other), nullptr);
    EXPECT_EQ(ZarnUiDevice::newConfigurationPage(nullptr), nullptr);
}

} // namespace
