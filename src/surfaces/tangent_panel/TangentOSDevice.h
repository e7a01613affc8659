#pragma once

#include "surfaces/OSDevice.h"

#include <array>
#include <cstddef>
#include <memory>

class QSocketNotifier;

namespace ZarnUiDevice {

// The panel's report formats: input reports decoded into key changes and encoder deltas for the served
// device. Keys 0-40 are bits of bytes 0-5, encoders 0-18 signed counts in bytes 6-24.
class TangentOSDevice : public OSDevice
{
public:
    static constexpr std::size_t MinReportSize = 25;

    using OSDevice::OSDevice;

    virtual void processKeys(unsigned char const* report);
    virtual void processEncoders(unsigned char const* encoders);

    // Decodes one report; a report shorter than every key and encoder byte is dropped.
    void processReport(unsigned char const* report, std::size_t size);

private:
    // All keys up when the writer is made, so a key held at start is reported once.
    std::array<unsigned char, 6> m_previousKeys{};
};

// The panel over the kernel's hidraw interface: the node whose HID_ID names the panel's USB identity,
// found under a sysfs root read from the settings store, opened without blocking and read on the GUI
// thread's event loop.
class LinuxTangentOSDevice : public TangentOSDevice
{
public:
    // Settings key of the folder searched for hidraw class entries; "/sys" when absent.
    static char const SysfsRootKey[];
    static char const PanelHidId[];

    explicit LinuxTangentOSDevice(UserInterfaceDevice* device);
    ~LinuxTangentOSDevice() override;

    // Does nothing when a node is already attached.
    void initialize() override;
    void write(DeviceCommand& command) override;
    bool deviceReady() const override { return m_fd >= 0; }

    // Takes over an open, non-blocking node and reads its reports from now on.
    void attach(int fd);
    // The node of the first hidraw entry under the root whose HID_ID is the panel's; empty for none.
    static std::string findPanelNode(std::string const& sysfsRoot);

private:
    void readReports();
    void close();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Each report is read into this buffer, cleared first, so no byte of an earlier report is decoded.
    std::array<unsigned char, 256> m_inputBuffer{};
};

// The writer of this platform, not yet initialised.
std::shared_ptr<OSDevice> deviceWriterFactory(UserInterfaceDevice* device);

} // namespace ZarnUiDevice
