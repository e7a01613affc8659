#pragma once

namespace ZarnUiDevice {

class UserInterfaceDevice;

// What a device writer sends: a block of bytes it builds itself.
class DeviceCommand
{
public:
    virtual ~DeviceCommand() = default;
    virtual unsigned char const* getCommand() = 0;
    virtual int getLength() const = 0;
};

// The operating-system side of a surface: finds and opens the hardware, reports its input to the device
// it serves and sends commands to it. The served device owns its writer.
class OSDevice
{
public:
    explicit OSDevice(UserInterfaceDevice* device) : device(device) {}
    virtual ~OSDevice() = default;

    OSDevice(OSDevice const&) = delete;
    OSDevice& operator=(OSDevice const&) = delete;

    virtual void initialize() = 0;
    virtual void write(DeviceCommand& command) = 0;
    virtual bool deviceReady() const = 0;

protected:
    UserInterfaceDevice* device; // not owned
};

} // namespace ZarnUiDevice
