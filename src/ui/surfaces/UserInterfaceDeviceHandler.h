#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <utility>

class QObject;

namespace ZarnUiDevice {

class UserInterfaceDevice;

// The kinds of device the factory builds; each carries a fixed device id.
enum UiDevice
{
    Tangent = 0,    // the directly attached panel, id 1
    EuCon = 1,      // the EuCon colour surface, id 2
    TangentHub = 2, // the panel through the hub, id 3
};

// A new device of that kind, owned by the caller; null for any other value.
UserInterfaceDevice* deviceFactory(UiDevice kind);

// (device id, component id) to an action id; nothing in the program fills one yet.
class ActionMap
{
public:
    int getAction(int device, int component) const;
    int getAction(int device, QString const& componentName) const;
    bool mapAction(int device, int component, int action);
    bool mapAction(int device, int component, QString const& actionName);
    bool mapAction(int device, QString const& componentName, int action);
    bool mapAction(int device, QString const& componentName, QString const& actionName);

private:
    // -1 when the device is not present or does not know the component.
    static int componentId(int device, QString const& componentName);

    std::map<std::pair<int, int>, int> m_actions;
};

// Owns the control-surface devices from start-up to quit. Used from the GUI thread only.
class UserInterfaceDeviceHandler
{
public:
    static UserInterfaceDeviceHandler& Instance();

    UserInterfaceDeviceHandler(UserInterfaceDeviceHandler const&) = delete;
    UserInterfaceDeviceHandler& operator=(UserInterfaceDeviceHandler const&) = delete;

    // Registers the two error event types and creates the EuCon device, then the hub device when the hub
    // answers, otherwise the directly attached panel device.
    void initialize(QObject* errorReceiver);
    void addDevice(UserInterfaceDevice* device);
    UserInterfaceDevice* getDevice(int id) const;
    QList<UserInterfaceDevice*> devices() const { return m_devices; }
    void keyUpdated(int device, int key, int value, bool pressed);
    void analogUpdated(int device, int control, int value, double amount);
    // Destroys every device; harmless when there is none.
    void shutdown();

    std::shared_ptr<ActionMap> actionMap() const { return m_actionMap; }
    QObject* errorReceiver() const { return m_errorReceiver; }

    static int MCColorErrorQEventId;
    static int MCColorInitErrorQEventId;

private:
    UserInterfaceDeviceHandler();
    ~UserInterfaceDeviceHandler();

    QList<UserInterfaceDevice*> m_devices;
    QList<std::shared_ptr<ActionMap>> m_actionMaps;
    std::shared_ptr<ActionMap> m_actionMap;
    QObject* m_errorReceiver = nullptr;
};

} // namespace ZarnUiDevice
