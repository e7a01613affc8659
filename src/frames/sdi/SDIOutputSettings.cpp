/*
 * Keeps the records in a map sorted by serial and hands out the stored pointers, so an edit
 * through one is seen by all holders. Nothing here fires settingsChanged; that takes a call to
 * notifyChanged.
 */
#include "frames/sdi/SDIOutputSettings.h"

#include "core/Logger.h"

#include <boost/make_shared.hpp>

// Files the record under the given serial, replacing any earlier one, without comparing it to the
// record's own serialNumber.
void SDIOutputSettings::addDevice(std::string const& serial,
                                  boost::shared_ptr<DeviceSettings> const& settings)
{
    devices[serial] = settings;
}

// The record must not be null. If its serial has changed, the entry under the old serial stays.
void SDIOutputSettings::updateDeviceSettings(boost::shared_ptr<DeviceSettings> const& settings)
{
    Logger::Instance().log(Logger::LevelVerbose, "Updating device with serial: %s\nSelected: %s",
                           settings->serialNumber.c_str(), settings->selected ? "true" : "false");
    devices[settings->serialNumber] = settings;
}

boost::shared_ptr<DeviceSettings> SDIOutputSettings::getDeviceWithSerial(std::string const& serial) const
{
    if (auto const it = devices.find(serial); it != devices.end()) {
        return it->second;
    }
    // Edits to this record are kept only if it is then passed to updateDeviceSettings.
    auto fresh = boost::make_shared<DeviceSettings>();
    fresh->serialNumber = serial;
    return fresh;
}

std::vector<boost::shared_ptr<DeviceSettings>> SDIOutputSettings::getDeviceList() const
{
    std::vector<boost::shared_ptr<DeviceSettings>> list;
    list.reserve(devices.size());
    for (auto const& entry : devices) {
        list.push_back(entry.second);
    }
    return list;
}

std::vector<std::string> SDIOutputSettings::getSerialNumberList() const
{
    std::vector<std::string> serials;
    serials.reserve(devices.size());
    for (auto const& entry : devices) {
        serials.push_back(entry.first);
    }
    return serials;
}

boost::shared_ptr<DeviceSettings> SDIOutputSettings::getSelectedDevice() const
{
    for (auto const& entry : devices) {
        // addDevice accepts null records, hence the pointer test.
        if (entry.second && entry.second->selected) {
            return entry.second;
        }
    }
    return boost::make_shared<DeviceSettings>();
}

std::string SDIOutputSettings::DeviceTypeToString(DeviceSettings::DeviceType type)
{
    switch (type) {
    case DeviceSettings::DeviceThrumm:
        return "Thrumm";
    case DeviceSettings::DeviceBlackMagic:
        return "BlackMagic";
    case DeviceSettings::DeviceKona:
        return "Kona";
    case DeviceSettings::DeviceUnknown:
        break;
    }
    return "Unknown";
}
