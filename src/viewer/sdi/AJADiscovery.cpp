/*
 * Turns the AJA cards found by an NTV2 scan into output devices and matches them with the saved
 * settings. getDeviceList looks up a record by the serial number read from the device, configures
 * the device from it and hands the record back to the settings. InitializeAJA adds the resulting
 * devices behind those already in the caller's list.
 */
#include "viewer/sdi/AJADiscovery.h"

#include "viewer/sdi/AJADevice.h"
#include "viewer/sdi/SDIDiscovery.h"

#include "frames/sdi/SDIOutputSettings.h"
#include "platform/sdi/ntv2/CNTV2DeviceScanner.h"

#include <boost/make_shared.hpp>

namespace AJA {

namespace {

// "psf" and "smpte_restricted" are left out: the device falls back to false for both.
DeviceSettings::ValueMap ajaDefaults()
{
    auto values = ZarnSDI::newDeviceDefaults();
    values.emplace("burn_in_timecode", false);
    return values;
}

} // namespace

void InitializeAJA(ZarnSDI::SDIOutputDeviceList& devices,
                   boost::shared_ptr<SDIOutputSettings> const& settings)
{
    auto const found = getDeviceList(settings);
    devices.insert(devices.end(), found.begin(), found.end());
}

ZarnSDI::SDIOutputDeviceList getDeviceList(boost::shared_ptr<SDIOutputSettings> const& settings)
{
    ZarnSDI::SDIOutputDeviceList devices;
    CNTV2DeviceScanner const scanner(true);
    for (NTV2DeviceInfo const& info : scanner.GetDeviceInfoList()) {
        auto const device = boost::make_shared<AJADevice>(uint16_t(info.deviceIndex), int(info.videoOutputs));
        std::string const serial = device->productSerial();
        auto const record = settings->getDeviceWithSerial(serial);
        // A record of some other device type matches neither branch: its card is still listed, and
        // can be selected, but is not set up here.
        if (record->type == DeviceSettings::DeviceKona) {
            ZarnSDI::setUpDevice(*device, record);
            settings->updateDeviceSettings(record);
        } else if (record->type == DeviceSettings::DeviceUnknown) {
            record->type = DeviceSettings::DeviceKona;
            record->serialNumber = serial;
            // A newly found card starts unselected, so finding it does not by itself make it the
            // output board.
            record->selected = false;
            record->values = ajaDefaults();
            ZarnSDI::setUpDevice(*device, record);
            settings->addDevice(serial, record);
        }
        devices.push_back(device);
        if (record->selected) {
            ZarnSDI::selectOutputBoard(device);
        }
    }
    return devices;
}

} // namespace AJA
