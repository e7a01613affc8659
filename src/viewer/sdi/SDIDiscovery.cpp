/*
 * Runs the SDI start-up and holds the helpers that card discovery calls back into. InitializeSDI
 * collects AJA devices first and DeckLink devices after them, then gives the context the whole
 * list before choosing a board from it.
 */
#include "viewer/sdi/SDIDiscovery.h"

#include "viewer/sdi/AJADiscovery.h"
#include "viewer/sdi/DeckLinkDiscovery.h"

#include "core/Logger.h"
#include "frames/TimelineContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"

namespace ZarnSDI {

void setUpDevice(SDIOutputDevice& device, boost::shared_ptr<DeviceSettings> const& settings)
{
    try {
        device.setupDevice(settings);
    } catch (DeviceSettings::ValueError const& error) {
        Logger::Instance().log(Logger::LevelWarning, "SDIInit: Could not set up %s: %s",
                               device.productName().c_str(), error.what());
    }
}

DeviceSettings::ValueMap newDeviceDefaults()
{
    // For DeckLink cards, output format 3 is 1920 by 1080 at 23.98 frames per second. The minimum
    // luminance is in thousandths, so 5 means 0.005 cd/m².
    return {{"output_channel", int32_t(0)},  {"output_format", int32_t(3)},
            {"pixel_type", int32_t(0)},      {"hdr", false},
            {"hdr_eotf", int32_t(2)},        {"hdr_primaries", int32_t(1)},
            {"hdr_min_luma", int32_t(5)},    {"hdr_max_luma", int32_t(4000)},
            {"hdr_max_cll", int32_t(10000)}, {"hdr_max_fall", int32_t(400)}};
}

void selectOutputBoard(boost::shared_ptr<SDIOutputDevice> const& device)
{
    if (auto const& context = TimelineContext::shared()->sdiContext) {
        context->setSDIOutputBoard(device);
    }
}

void InitializeSDI(boost::shared_ptr<SDIOutputSettings> const& settings)
{
    SDIOutputDeviceList devices;
    AJA::InitializeAJA(devices, settings);
    Blackmagic::InitializeBMD(devices, settings);

    auto const& context = TimelineContext::shared()->sdiContext;
    // Without a context the discovery has still run, so the settings have their records.
    if (!context) {
        return;
    }
    context->setSDIOutputDeviceList(devices);
    // If several records are selected, the last such device in the list is the last one set as the
    // board.
    for (auto const& device : devices) {
        auto const record = settings->getDeviceWithSerial(device->productSerial());
        if (record->selected) {
            Logger::Instance().log(
                Logger::LevelVerbose, "SDIInit: Selecting SDI Device %s, Serial number %s.",
                SDIOutputSettings::DeviceTypeToString(record->type).c_str(), record->serialNumber.c_str());
            context->setSDIOutputBoard(device);
        }
    }
}

} // namespace ZarnSDI
