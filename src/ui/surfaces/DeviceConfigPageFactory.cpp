/*
 * Picks the page class by testing the device's run-time type, first match first. A null device
 * fails each dynamic_cast and so gives null as well. The TUBE page is built without its device;
 * the other two receive theirs.
 */
#include "ui/surfaces/DeviceConfigPageFactory.h"

#include "surfaces/eucon/EuConDevice.h"
#include "surfaces/tangent_hub/TUBEDevice.h"
#include "surfaces/tangent_panel/TangentDevice.h"
#include "ui/surfaces/EuConfigPage.h"
#include "ui/surfaces/TUBEConfigPage.h"
#include "ui/surfaces/TangentConfigPage.h"

namespace ZarnUiDevice {

DeviceConfigPage* newConfigurationPage(UserInterfaceDevice* device)
{
    if (auto* eucon = dynamic_cast<EuConDevice*>(device))
        return new EuConfigPage(eucon, nullptr);
    if (dynamic_cast<TangentTUBE::TUBEDevice*>(device))
        return new TangentTUBE::TUBEConfigPage;
    if (auto* panel = dynamic_cast<TangentDevice*>(device))
        return new TangentConfigPage(panel);
    return nullptr;
}

} // namespace ZarnUiDevice
