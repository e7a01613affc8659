/*
 * Checks the SDI output model without hardware, from label tables and timecode parsing up to the
 * output system that passes frames to a device. Settings are stored and looked up by serial
 * number, the context holds the device list and the chosen board, and the output system switches
 * its device and then signals. Where a device is needed, sditest::FakeOutputDevice stands in: it
 * logs its calls as text and answers displayFrame according to its accept flag. The tests read
 * that log, so they fix the order of calls as well as their results.
 */
#include "frames/TimelineContext.h"

#include "decode/Context.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIFrame.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "frames/sdi/SDIOutputTypes.h"
#include "frames/sdi/SDITimecode.h"

#include "frames/sdi/FakeOutputDevice.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ZarnSDI;

TEST(SDIOutputTypes, LabelsFollowTheirValues)
{
    EXPECT_STREQ(pixelTypeDescriptionStrings[PixelRgb10Bit], "RGB 10-bits per Pixel");
    EXPECT_STREQ(pixelTypeDescriptionStrings[PixelYuv422_8Bit], "YUV422 8-Bits per Pixel");
    EXPECT_STREQ(formatDescriptionStrings[Format720p50], "720p 50fps");
    EXPECT_STREQ(formatDescriptionStrings[Format1080p2398], "1080p 23.98fps");
    EXPECT_STREQ(formatDescriptionStrings[Format2KHD15], "2K HD 15fps");
    EXPECT_STREQ(formatDescriptionStrings[Format2K15], "2K 15fps");
    EXPECT_STREQ(formatDescriptionStrings[Format4xHD5994], "4xHD 59.94fps");
    EXPECT_STREQ(formatDescriptionStrings[Format4K25], "4K 25fps");
    // From Format8K2398 on, the labels must be empty strings; a null entry would fail too, because
    // EXPECT_STREQ tells null from "". The streamed index names the failing entry.
    for (int format = Format8K2398; format < kOutputFormatCount; ++format) {
        EXPECT_STREQ(formatDescriptionStrings[format], "") << format;
    }
    // Pins the numbers themselves: FormatUnknown directly follows the last 8K format.
    EXPECT_EQ(FormatUnknown, 40);
    EXPECT_EQ(Format8KDCI60, 39);
    EXPECT_STREQ(hdrEotfDescriptionStrings[EotfSt2084], "SMPTE ST 2084");
    EXPECT_STREQ(hdrPrimariesDescriptionStrings[PrimariesDciP3D65], "DCI-P3 D65");
}

TEST(SDITimecode, ParsesFourNumbersWithAnySeparator)
{
    struct Case
    {
        char const* text;
        SDITimecode expected;
    };
    // Parsing stops at the first field that is not a number and leaves it and the rest zero, so in
    // "10:20:xx:05" the 05 is never used. Large fields wrap rather than clamp: 300 - 256 = 44 and
    // 257 - 256 = 1.
    Case const cases[] = {
        {"01:02:03:04", {1, 2, 3, 4}},
        {"01;02;03;04", {1, 2, 3, 4}},
        {"01.02.03.04", {1, 2, 3, 4}},
        {" 1 : 2 : 3 : 4", {1, 2, 3, 4}},
        {"12:34", {12, 34, 0, 0}},
        {"10:20:xx:05", {10, 20, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"ab:cd", {0, 0, 0, 0}},
        {"300:00:00:257", {44, 0, 0, 1}}, // the low eight bits
        {"23:59:59", {23, 59, 59, 0}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(SDITimecode(std::string(c.text)), c.expected) << c.text;
    }
}

TEST(SDIFrame, OwnsACopyOfTheCallersBytes)
{
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    SDIFrame const frame(7, bytes.data(), uint32_t(bytes.size()), SDITimecode(1, 2, 3, 4));
    // Overwrites the source in place. The size stays the same, so the vector keeps its storage,
    // and a frame that had only kept the pointer would now show zeros.
    bytes.assign(bytes.size(), 0);
    EXPECT_EQ(frame.frameNumber(), 7u);
    EXPECT_EQ(frame.bufferSize(), 5u);
    EXPECT_EQ(frame.timecode(), SDITimecode(1, 2, 3, 4));
    uint8_t const expected[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(std::memcmp(frame.imageBuffer(), expected, 5), 0);
}

namespace {

// Builds a record whose values map stays empty. The serial is stored in the record as well, since
// updateDeviceSettings is given no separate key.
boost::shared_ptr<DeviceSettings> record(std::string serial, bool selected,
                                         DeviceSettings::DeviceType type = DeviceSettings::DeviceKona)
{
    auto settings = boost::make_shared<DeviceSettings>();
    settings->type = type;
    settings->serialNumber = std::move(serial);
    settings->selected = selected;
    return settings;
}

} // namespace

TEST(SDIOutputSettings, KeepsOneRecordPerSerialInSerialOrder)
{
    SDIOutputSettings settings;
    auto const first = record("B2", false);
    auto const second = record("B2", true);
    settings.addDevice("B2", first);
    // Same serial as the first record, so this replaces it; the pointer comparison below shows
    // that the stored object is the one handed in, not a copy.
    settings.addDevice("B2", second);
    // Takes its key from the record's serialNumber and adds the record when that serial is new.
    settings.updateDeviceSettings(record("A1", false));
    settings.addDevice("C3", record("C3", false));
    ASSERT_EQ(settings.devices.size(), 3u);
    EXPECT_EQ(settings.getDeviceWithSerial("B2"), second);
    EXPECT_EQ(settings.getSerialNumberList(), (std::vector<std::string>{"A1", "B2", "C3"}));
    auto const list = settings.getDeviceList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->serialNumber, "A1");
    EXPECT_EQ(list[2]->serialNumber, "C3");
}

TEST(SDIOutputSettings, UnknownSerialGivesAFreshUnstoredRecord)
{
    SDIOutputSettings settings;
    // A miss still gives a usable record that carries the requested serial. It must not be stored,
    // or a mere lookup would make an unknown device appear in the lists.
    auto const fresh = settings.getDeviceWithSerial("X9");
    EXPECT_EQ(fresh->type, DeviceSettings::DeviceUnknown);
    EXPECT_EQ(fresh->serialNumber, "X9");
    EXPECT_FALSE(fresh->selected);
    EXPECT_TRUE(fresh->values.empty());
    EXPECT_TRUE(settings.devices.empty());
}

TEST(SDIOutputSettings, SelectedDeviceIsTheFirstSelectedInSerialOrder)
{
    SDIOutputSettings settings;
    // With nothing selected the result is a default record rather than null, so callers can
    // dereference it without a check.
    EXPECT_FALSE(settings.getSelectedDevice()->selected);
    EXPECT_EQ(settings.getSelectedDevice()->type, DeviceSettings::DeviceUnknown);
    settings.addDevice("Z", record("Z", true));
    settings.addDevice("M", record("M", true));
    settings.addDevice("A", record("A", false));
    // Z was added first and A sorts first but is not selected, so M wins: neither insertion order
    // nor serial order alone decides.
    EXPECT_EQ(settings.getSelectedDevice()->serialNumber, "M");
}

TEST(SDIOutputSettings, DeviceTypeWordsAndChangeSignal)
{
    EXPECT_EQ(SDIOutputSettings::DeviceTypeToString(DeviceSettings::DeviceUnknown), "Unknown");
    EXPECT_EQ(SDIOutputSettings::DeviceTypeToString(DeviceSettings::DeviceThrumm), "Thrumm");
    EXPECT_EQ(SDIOutputSettings::DeviceTypeToString(DeviceSettings::DeviceBlackMagic), "BlackMagic");
    EXPECT_EQ(SDIOutputSettings::DeviceTypeToString(DeviceSettings::DeviceKona), "Kona");
    // A value outside the named types falls back to the same word as DeviceUnknown.
    EXPECT_EQ(SDIOutputSettings::DeviceTypeToString(DeviceSettings::DeviceType(7)), "Unknown");

    SDIOutputSettings settings;
    int fired = 0;
    settings.settingsChanged.connect([&] { ++fired; });
    settings.notifyChanged();
    EXPECT_EQ(fired, 1);
}

TEST(DeviceSettings, TypedReadsThrowOnMissingOrOtherType)
{
    DeviceSettings settings;
    // The explicit types matter, because get<T> answers only for the type that was stored; a bare
    // "x" would be a character pointer, not a std::string.
    settings.values["output_channel"] = int32_t(2);
    settings.values["psf"] = true;
    settings.values["name"] = std::string("x");
    EXPECT_EQ(settings.get<int32_t>("output_channel"), 2);
    EXPECT_TRUE(settings.get<bool>("psf"));
    EXPECT_EQ(settings.get<std::string>("name"), "x");
    // No conversion from int32_t to bool takes place. A missing key throws the same ValueError, so
    // the exception type alone does not tell the two cases apart.
    EXPECT_THROW(settings.get<bool>("output_channel"), DeviceSettings::ValueError);
    EXPECT_THROW(settings.get<int32_t>("hdr"), DeviceSettings::ValueError);
}

TEST(SDIContext, HoldsTheDeviceListAndBoard)
{
    Context context(nullptr);
    EXPECT_FALSE(context.isSdiOutputAvaliable());
    EXPECT_FALSE(context.getSDIOutputBoard());
    auto const device = boost::make_shared<sditest::FakeOutputDevice>();
    SDIOutputDeviceList list = {device};
    context.setSDIOutputDeviceList(list);
    // Emptying the caller's list must not reach the context, which keeps its own copy.
    list.clear();
    EXPECT_TRUE(context.isSdiOutputAvaliable());
    ASSERT_EQ(context.getSDIOutputDeviceList().size(), 1u);
    // Handing the context its own list must leave it intact; a setter that cleared its member
    // before copying from a reference to it would lose the device.
    context.setSDIOutputDeviceList(context.getSDIOutputDeviceList());
    EXPECT_EQ(context.getSDIOutputDeviceList().size(), 1u);
    context.setSDIOutputBoard(device);
    EXPECT_EQ(context.getSDIOutputBoard(), device);
    context.setSDIOutputBoard({});
    EXPECT_FALSE(context.getSDIOutputBoard());
}

TEST(SDIContext, TimelineContextOwnsItUntilShutdown)
{
    TimelineContext timeline;
    ASSERT_TRUE(timeline.sdiContext);
    // The SDI context refers to the very decode context the timeline holds, not to a second one.
    EXPECT_EQ(timeline.sdiContext->getK7qContext(), timeline.decodeContext.get());
    timeline.shutdown();
    EXPECT_FALSE(timeline.sdiContext);
}

TEST(SDIOutputSystem, SwitchesTheDeviceBeforeItSignals)
{
    SDIOutputSystem system;
    EXPECT_FALSE(system.enabled);
    EXPECT_EQ(system.timecodeSource, SDIOutputSystem::TimecodeAbsolute);
    auto const device = boost::make_shared<sditest::FakeOutputDevice>();
    system.setOutputDevice(device);
    std::vector<std::string> seen;
    system.enabledStateChanged.connect([&](bool on) {
        // Reads the device's latest call at the moment the signal fires, which is what proves that
        // the device was switched first.
        seen.push_back(std::string(on ? "on" : "off") + " after " + device->calls.back());
        // Handlers already see the new value in enabled.
        EXPECT_EQ(system.enabled, on);
    });
    system.setEnabled(true);
    system.setEnabled(false);
    EXPECT_EQ(seen, (std::vector<std::string>{"on after enableVideoOut", "off after disableVideoOut"}));
}

TEST(SDIOutputSystem, HandsFramesToTheDeviceAndRefusesWithoutOne)
{
    SDIOutputSystem system;
    bool signalled = false;
    system.enabledStateChanged.connect([&](bool on) { signalled = on; });
    // Enabling works without a device: the flag changes and the signal fires, but displayFrame
    // still answers false.
    system.setEnabled(true);
    EXPECT_TRUE(signalled);
    EXPECT_TRUE(system.enabled);
    uint8_t const byte = 0;
    EXPECT_FALSE(system.displayFrame(1, &byte, 1, "00:00:00:00"));

    auto const device = boost::make_shared<sditest::FakeOutputDevice>();
    system.setOutputDevice(device);
    EXPECT_TRUE(system.displayFrame(3, &byte, 1, "01:00:00:00"));
    // The device's own refusal comes back as the result of displayFrame.
    device->accept = false;
    EXPECT_FALSE(system.displayFrame(4, &byte, 1, "01:00:00:01"));
    // The log line holds frame number, byte count and timecode. Being the first entry, it also
    // shows that attaching a device to an already enabled system did not log enableVideoOut.
    EXPECT_EQ(device->calls.front(), "displayFrame 3 1 01:00:00:00");
    system.setOutputDevice({});
    EXPECT_FALSE(system.displayFrame(5, &byte, 1, "01:00:00:02"));
}
