/*
 * Turns each DeckLink card that has a video output into a configured device with a settings
 * record. getDeviceList walks the driver's iterator and hands each card to makeDevice, which asks
 * for the card's interfaces, finds or fills the record, applies it and registers it. The
 * interfaces are reference-counted: the iterator and the cards are released here, while the output
 * and configuration references pass to the device. The SDI context is touched only for a record
 * marked as selected.
 */
#include "viewer/sdi/DeckLinkDiscovery.h"

#include "viewer/sdi/DeckLinkDevice.h"
#include "viewer/sdi/SDIDiscovery.h"

#include "core/Logger.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "platform/sdi/decklink/DeckLinkAPI.h"

#include <boost/make_shared.hpp>

#include <string>

namespace Blackmagic {

namespace {

DeviceSettings::ValueMap deckLinkDefaults()
{
    auto values = ZarnSDI::newDeviceDefaults();
    // emplace leaves an existing key alone, so these values count only because newDeviceDefaults
    // has neither key.
    values.emplace("smpte_restricted", false);
    values.emplace("psf", false);
    return values;
}

// A non-null result carries a reference that the caller must release or pass on. The iid has to
// name the same interface as the template argument, because the pointer is written through a
// void** that checks no type.
template <typename Interface> Interface* queryInterface(IUnknown* object, REFIID iid)
{
    Interface* result = nullptr;
    if (FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&result)))) {
        return nullptr;
    }
    return result;
}

// The device of one card, or none when the card is skipped.
boost::shared_ptr<DeckLinkDevice> makeDevice(IDeckLink* deckLink, int number,
                                             boost::shared_ptr<SDIOutputSettings> const& settings)
{
    std::string const name = getDeviceName(deckLink);
    auto* const output = queryInterface<IDeckLinkOutput>(deckLink, IID_IDeckLinkOutput);
    // A card without an output leaves before the configuration is asked for, so there is no
    // reference to give back here.
    if (!output) {
        Logger::Instance().log(Logger::LevelInfo,
                               "DeckLink device %s (number %d) is not classified as a video out device.",
                               name.c_str(), number);
        return {};
    }
    Logger::Instance().log(Logger::LevelInfo,
                           "DeckLink device %s (number %d) is classified as a video out device.",
                           name.c_str(), number);
    auto* const configuration = queryInterface<IDeckLinkConfiguration>(deckLink, IID_IDeckLinkConfiguration);
    boost::shared_ptr<DeckLinkDevice> device;
    boost::shared_ptr<DeviceSettings> record;
    if (!configuration) {
        Logger::Instance().log(
            Logger::LevelInfo,
            "Failed to get the configuration information for DeckLink device %s (number %d).", name.c_str(),
            number);
        // Saved settings are not looked up on this path; a fresh record goes through the steps
        // below.
        device = boost::make_shared<DeckLinkDevice>(output, nullptr, name);
        record = boost::make_shared<DeviceSettings>();
    } else {
        Logger::Instance().log(
            Logger::LevelInfo,
            "Successfully retrieved DeckLink device %s (number %d) configuration information.", name.c_str(),
            number);
        device = boost::make_shared<DeckLinkDevice>(output, configuration, name);
        // The record is found by the serial that the device itself reports, so the device has to
        // exist before the lookup.
        record = settings->getDeviceWithSerial(device->productSerial());
        // A record that belongs to another kind of device is left unchanged, and the card is left
        // out of the list.
        if (record->type != DeviceSettings::DeviceUnknown &&
            record->type != DeviceSettings::DeviceBlackMagic) {
            return {};
        }
    }
    // A record of unknown type is filled in before setUpDevice reads it. With selected false, a
    // new card does not become the output board below.
    if (record->type == DeviceSettings::DeviceUnknown) {
        record->type = DeviceSettings::DeviceBlackMagic;
        record->serialNumber = device->productSerial();
        record->selected = false;
        record->values = deckLinkDefaults();
    }
    // setUpDevice logs a ValueError instead of passing it on, so a card with an unreadable record
    // is still registered and returned. Selection comes last, after the set-up has been tried.
    ZarnSDI::setUpDevice(*device, record);
    settings->addDevice(record->serialNumber, record);
    if (record->selected) {
        ZarnSDI::selectOutputBoard(device);
    }
    return device;
}

} // namespace

void InitializeBMD(ZarnSDI::SDIOutputDeviceList& devices,
                   boost::shared_ptr<SDIOutputSettings> const& settings)
{
    auto const found = getDeviceList(settings);
    devices.insert(devices.end(), found.begin(), found.end());
}

ZarnSDI::SDIOutputDeviceList getDeviceList(boost::shared_ptr<SDIOutputSettings> const& settings)
{
    printDeckLinkInformation();
    IDeckLinkIterator* const iterator = CreateDeckLinkIteratorInstance();
    if (!iterator) {
        Logger::Instance().log(Logger::LevelInfo, "The system didn't find any DeckLink devices.");
        return {};
    }
    ZarnSDI::SDIOutputDeviceList devices;
    IDeckLink* deckLink = nullptr;
    // The number counts skipped cards too: if the first card has no output, the second is still
    // logged as number 2.
    for (int number = 1; iterator->Next(&deckLink) == S_OK && deckLink; ++number) {
        if (auto device = makeDevice(deckLink, number, settings)) {
            devices.push_back(std::move(device));
        }
        // This reference came from Next and is released for skipped cards as well; the device
        // holds references to the interfaces it uses.
        deckLink->Release();
        deckLink = nullptr;
    }
    iterator->Release();
    return devices;
}

void printDeckLinkInformation()
{
    IDeckLinkIterator* const iterator = CreateDeckLinkIteratorInstance();
    if (!iterator) {
        Logger::Instance().log(Logger::LevelInfo, "No DeckLink driver found.");
        return;
    }
    if (auto* const information =
            queryInterface<IDeckLinkAPIInformation>(iterator, IID_IDeckLinkAPIInformation)) {
        int64_t version = 0;
        information->GetInt(DeckLinkAPIVersion, &version);
        // The version is packed one byte per part from bit 24 down: 0x0C040100 gives 12, 4 and 1,
        // logged as 12.4.1.
        int const major = int(version >> 24 & 0xFF);
        int const minor = int(version >> 16 & 0xFF);
        int const point = int(version >> 8 & 0xFF);
        Logger::Instance().log(Logger::LevelInfo, "DeckLinkAPI Version: %d.%d.%d", major, minor, point);
        Logger::Instance().submitEvent(
            AnalyticsEventCategory::SdiOutput, "DeckLinkAPI Version",
            std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(point), 0);
        information->Release();
    }
    iterator->Release();
}

std::string getDeviceName(IDeckLink* deckLink)
{
    // The interface gives UTF-8 text here, kept whole.
    char const* name = nullptr;
    if (FAILED(deckLink->GetDisplayName(&name)) || !name) {
        return {};
    }
    // The text is copied first because DeckLinkReleaseString frees the buffer that name points to.
    std::string text(name);
    DeckLinkReleaseString(name);
    return text;
}

} // namespace Blackmagic
