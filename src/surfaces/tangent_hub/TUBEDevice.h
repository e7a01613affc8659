#pragma once

#include "surfaces/UserInterfaceDevice.h"

#include <iosfwd>
#include <memory>

namespace TangentTUBE {

class TUBEReactor;

// Every panel behind the Tangent hub service, as one device. The hub maps its controls itself and sends
// action ids of the registry, so the device has no pages, assignments or settings of its own.
class TUBEDevice : public ZarnUiDevice::UserInterfaceDevice
{
public:
    explicit TUBEDevice(int deviceId);
    ~TUBEDevice() override;

    void updateKey(int, ZarnUiDevice::KeyState) override {}
    void updateAnalog(int, double) override {}
    int getDeviceComponentId(std::string const&) override { return 0; }
    std::string getInputName(int) override { return {}; }
    std::string getName() const override { return "Tangent TUBE"; }

    // The outcome of the one connect made at construction.
    bool systemHasHubInstalled() const;
    // One frame, length word included; on the reactor thread.
    void handleData(std::istream& frame);

private:
    void reactorThread();

    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace TangentTUBE
