#pragma once

#include <string>

namespace ZarnUiDevice {

class UserInterfaceDevice;

// The state a device reports for a key; the registry's pressed flag is (state == KeyDown).
enum KeyState
{
    KeyDown = 0,
    KeyUp = 1,
};

// One key or analog control of a device, by the device's own number for it.
class InputComponent
{
public:
    InputComponent(std::string name, int id, UserInterfaceDevice* device);
    virtual ~InputComponent() = default;

    virtual int getId() const { return id; }
    virtual std::string getName() const { return name; }

    std::string name;
    int id;
    UserInterfaceDevice* device; // not owned
};

class InputKey : public InputComponent
{
public:
    using InputComponent::InputComponent;
};

class InputAnalog : public InputComponent
{
public:
    using InputComponent::InputComponent;

    void setSensitivity(double value) { sensitivity = value; }

    // Read by the owning device, which scales incoming steps by it.
    double sensitivity = 1.0;
};

} // namespace ZarnUiDevice
