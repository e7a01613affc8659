#pragma once
// The saved settings of every known SDI output device, keyed by serial number; one object for the whole
// application, owned by the preferences and shared with the viewer.
#include "frames/sdi/DeviceSettings.h"

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <map>
#include <string>
#include <vector>

class SDIOutputSettings
{
public:
    virtual ~SDIOutputSettings() = default;

    // Fired after every save and once at start-up; the viewer takes the board on it.
    void notifyChanged() const { settingsChanged(); }

    void addDevice(std::string const& serial, boost::shared_ptr<DeviceSettings> const& settings);
    void updateDeviceSettings(boost::shared_ptr<DeviceSettings> const& settings);
    // The stored record, or a fresh unstored one of type DeviceUnknown carrying the serial.
    boost::shared_ptr<DeviceSettings> getDeviceWithSerial(std::string const& serial) const;
    std::vector<boost::shared_ptr<DeviceSettings>> getDeviceList() const;
    std::vector<std::string> getSerialNumberList() const;
    // The first selected record in serial order, or a fresh unselected one.
    boost::shared_ptr<DeviceSettings> getSelectedDevice() const;

    static std::string DeviceTypeToString(DeviceSettings::DeviceType type);

    mutable boost::signals2::signal<void()> settingsChanged;
    std::map<std::string, boost::shared_ptr<DeviceSettings>> devices;
};
