// A saved settings record of one SDI device, as the tests store them.
#pragma once

#include "frames/sdi/DeviceSettings.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>

inline boost::shared_ptr<DeviceSettings> deviceRecord(DeviceSettings::DeviceType type, std::string serial,
                                                      bool selected, DeviceSettings::ValueMap values = {})
{
    auto settings = boost::make_shared<DeviceSettings>();
    settings->type = type;
    settings->serialNumber = std::move(serial);
    settings->selected = selected;
    settings->values = std::move(values);
    return settings;
}
