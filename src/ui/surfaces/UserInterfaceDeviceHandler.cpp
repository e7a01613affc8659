/*
 * Creates the control-surface devices, finds them by id and turns their input into action events.
 * keyUpdated and analogUpdated take a device id and a component number, ActionMap gives the action
 * for that pair, and a nonzero one goes to PLXActionEventHandler. Action id 0 stands for no action
 * throughout. initialize fills the device list, and shutdown deletes what is in it.
 */
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConDevice.h"
#include "surfaces/tangent_hub/TUBEDevice.h"
#include "surfaces/tangent_panel/TangentDevice.h"

#include <QEvent>

namespace ZarnUiDevice {

int UserInterfaceDeviceHandler::MCColorErrorQEventId = 0;
int UserInterfaceDeviceHandler::MCColorInitErrorQEventId = 0;

// The ids passed here, 1 to 3, are what getDevice and ActionMap work with; they are one higher
// than the enum values.
UserInterfaceDevice* deviceFactory(UiDevice kind)
{
    switch (kind) {
    case Tangent: return new TangentDevice(1);
    case EuCon: return new EuConDevice(2);
    case TangentHub: return new TangentTUBE::TUBEDevice(3);
    }
    return nullptr;
}

int ActionMap::getAction(int device, int component) const
{
    auto const it = m_actions.find({device, component});
    return it == m_actions.end() ? 0 : it->second;
}

int ActionMap::componentId(int device, QString const& componentName)
{
    UserInterfaceDevice* const target = UserInterfaceDeviceHandler::Instance().getDevice(device);
    if (!target)
        return -1;
    return target->getDeviceComponentId(componentName.toStdString());
}

int ActionMap::getAction(int device, QString const& componentName) const
{
    int const component = componentId(device, componentName);
    return component == -1 ? 0 : getAction(device, component);
}

bool ActionMap::mapAction(int device, int component, int action)
{
    m_actions[{device, component}] = action;
    return true;
}

bool ActionMap::mapAction(int device, int component, QString const& actionName)
{
    int const action = PLXActionEventHandler::GetActionEventIDFromName(actionName);
    // A name that resolves to 0 is refused, and any mapping the pair already has stays.
    return action != 0 && mapAction(device, component, action);
}

// A component name can be mapped only while its device is in the handler's list, because that
// device supplies the number.
bool ActionMap::mapAction(int device, QString const& componentName, int action)
{
    int const component = componentId(device, componentName);
    return component != -1 && mapAction(device, component, action);
}

bool ActionMap::mapAction(int device, QString const& componentName, QString const& actionName)
{
    int const action = PLXActionEventHandler::GetActionEventIDFromName(actionName);
    return action != 0 && mapAction(device, componentName, action);
}

UserInterfaceDeviceHandler& UserInterfaceDeviceHandler::Instance()
{
    static UserInterfaceDeviceHandler instance;
    return instance;
}

UserInterfaceDeviceHandler::UserInterfaceDeviceHandler() : m_actionMap(std::make_shared<ActionMap>()) {}

UserInterfaceDeviceHandler::~UserInterfaceDeviceHandler()
{
    shutdown();
}

void UserInterfaceDeviceHandler::initialize(QObject* errorReceiver)
{
    m_errorReceiver = errorReceiver;
    MCColorErrorQEventId = QEvent::registerEventType();
    MCColorInitErrorQEventId = QEvent::registerEventType();
    m_devices.append(deviceFactory(EuCon));
    // The hub device is built first to ask whether the hub is installed. The unique_ptr holds it
    // until the list takes it over; otherwise it is destroyed before the direct panel device is
    // made, so the two do not overlap here.
    std::unique_ptr<UserInterfaceDevice> hub(deviceFactory(TangentHub));
    if (static_cast<TangentTUBE::TUBEDevice*>(hub.get())->systemHasHubInstalled())
        m_devices.append(hub.release());
    else {
        hub.reset();
        m_devices.append(deviceFactory(Tangent));
    }
}

// The handler takes ownership: shutdown deletes the device.
void UserInterfaceDeviceHandler::addDevice(UserInterfaceDevice* device)
{
    m_devices.append(device);
}

UserInterfaceDevice* UserInterfaceDeviceHandler::getDevice(int id) const
{
    for (UserInterfaceDevice* device : m_devices)
        if (device && device->getId() == id)
            return device;
    return nullptr;
}

void UserInterfaceDeviceHandler::keyUpdated(int device, int key, int value, bool pressed)
{
    if (int const action = m_actionMap->getAction(device, key))
        PLXActionEventHandler::Instance().dispatchActionEvent(action, value, pressed ? 1.0 : 0.0, pressed);
}

void UserInterfaceDeviceHandler::analogUpdated(int device, int control, int value, double amount)
{
    // An amount of 0.0 is sent as not pressed, any other amount as pressed.
    if (int const action = m_actionMap->getAction(device, control))
        PLXActionEventHandler::Instance().dispatchActionEvent(action, value, amount, amount != 0.0);
}

void UserInterfaceDeviceHandler::shutdown()
{
    // The list is emptied before the deletes, so getDevice cannot return a device that is already
    // gone, and the later call from the destructor deletes nothing twice.
    QList<UserInterfaceDevice*> devices;
    devices.swap(m_devices);
    for (UserInterfaceDevice* device : devices)
        delete device;
}

} // namespace ZarnUiDevice
