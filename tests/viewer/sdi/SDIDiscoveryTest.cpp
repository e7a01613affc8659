#include "viewer/sdi/SDIDiscovery.h"

#include "viewer/sdi/AJADevice.h"
#include "viewer/sdi/DeckLinkDevice.h"

#include "frames/TimelineContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include "viewer/sdi/DeviceRecord.h"
#include "viewer/sdi/SdiLogLines.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <string>

using namespace ZarnSDI;

namespace {

char const* const kAja = R"({"family": "aja", "name": "Kona 5", "serial": "AJ100", "outputs": 2})";
char const* const kDeckLink = R"({"family": "decklink", "name": "DeckLink 8K Pro", "serial": "DL1"})";

class SDIDiscoveryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        context()->setSDIOutputBoard({});
        context()->setSDIOutputDeviceList({});
    }

    static boost::shared_ptr<Context> const& context() { return TimelineContext::shared()->sdiContext; }

    static void cards(std::string const& list, std::string const& extra = "")
    {
        std::string error;
        ASSERT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(
            R"({"cards": [)" + list + R"(], "interrupt": "wait", "keepFrameBytes": false)" + extra + "}",
            &error))
            << error;
    }

    static std::shared_ptr<SdiSim::SimCard> card(char const* serial)
    {
        return SdiSim::SdiSimulation::instance().card(serial);
    }

    static DeviceSettings::ValueMap ajaValues(int format)
    {
        return {{"output_channel", int32_t(0)},
                {"output_format", int32_t(format)},
                {"pixel_type", int32_t(PixelYuv422_10Bit)},
                {"burn_in_timecode", false}};
    }

    static DeviceSettings::ValueMap deckLinkValues(int format)
    {
        return {
            {"output_channel", int32_t(0)}, {"output_format", int32_t(format)}, {"pixel_type", int32_t(0)}};
    }

    static std::string const& deckLinkSerial()
    {
        static std::string const serial = Blackmagic::DeckLinkDevice::serialForName("DeckLink 8K Pro");
        return serial;
    }

    boost::shared_ptr<SDIOutputSettings> mSettings = boost::make_shared<SDIOutputSettings>();
};

} // namespace

TEST_F(SDIDiscoveryTest, NewAjaCardGetsItsDefaultsAndIsNotSelected)
{
    cards(kAja);
    InitializeSDI(mSettings);
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->deviceType(), 0);
    EXPECT_FALSE(context()->getSDIOutputBoard());

    ASSERT_EQ(mSettings->devices.count("AJ100"), 1u);
    auto const record = mSettings->getDeviceWithSerial("AJ100");
    EXPECT_EQ(record->type, DeviceSettings::DeviceKona);
    EXPECT_FALSE(record->selected);
    EXPECT_EQ(record->values.size(), 11u);
    EXPECT_EQ(record->values.count("psf"), 0u);
    EXPECT_EQ(record->get<int32_t>("hdr_max_cll"), 10000);
    EXPECT_FALSE(record->get<bool>("burn_in_timecode"));

    EXPECT_EQ(devices[0]->videoFormat(), Format1080p2398);
    EXPECT_EQ(devices[0]->pixelFormat(), PixelRgb10Bit);
    EXPECT_EQ(card("AJ100")->ajaState().channels[0].frameBufferFormat, NTV2_FBF_10BIT_DPX);
}

TEST_F(SDIDiscoveryTest, SavedSelectedAjaCardIsSetUpStoredBackAndBecomesTheBoard)
{
    cards(kAja);
    mSettings->addDevice("AJ100",
                         deviceRecord(DeviceSettings::DeviceKona, "AJ100", true, ajaValues(Format1080p25)));
    sditest::SdiLogLines log;
    InitializeSDI(mSettings);
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(context()->getSDIOutputBoard(), devices[0]);
    EXPECT_EQ(card("AJ100")->ajaState().videoFormat, NTV2_FORMAT_1080p_2500);
    EXPECT_EQ(devices[0]->pixelFormat(), PixelYuv422_10Bit);
    EXPECT_TRUE(log.contains("Updating device with serial: AJ100"));
    EXPECT_TRUE(log.contains("SDIInit: Selecting SDI Device Kona, Serial number AJ100."));
}

TEST_F(SDIDiscoveryTest, TheLastSelectedDeviceInTheListIsTheBoard)
{
    cards(std::string(kAja) + "," + kDeckLink);
    mSettings->addDevice("AJ100", deviceRecord(DeviceSettings::DeviceKona, "AJ100", true, ajaValues(3)));
    mSettings->addDevice(deckLinkSerial(), deviceRecord(DeviceSettings::DeviceBlackMagic, deckLinkSerial(),
                                                        true, deckLinkValues(5)));
    InitializeSDI(mSettings);
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->deviceType(), 0); // AJA first
    EXPECT_EQ(devices[1]->deviceType(), 1);
    EXPECT_EQ(context()->getSDIOutputBoard(), devices[1]);
    EXPECT_EQ(devices[1]->videoFormat(), Format1080p25);
    EXPECT_TRUE(context()->isSdiOutputAvaliable());
}

TEST_F(SDIDiscoveryTest, DeckLinkWithoutConfigurationStartsFromDefaults)
{
    cards(R"({"family": "decklink", "name": "DeckLink 8K Pro", "serial": "DL1", "configuration": false})");
    mSettings->addDevice(deckLinkSerial(), deviceRecord(DeviceSettings::DeviceBlackMagic, deckLinkSerial(),
                                                        true, deckLinkValues(5)));
    sditest::SdiLogLines log;
    InitializeSDI(mSettings);
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->videoFormat(), Format1080p2398);
    auto const record = mSettings->getDeviceWithSerial(deckLinkSerial());
    EXPECT_FALSE(record->selected);
    EXPECT_EQ(record->get<int32_t>("output_format"), 3);
    EXPECT_EQ(record->values.size(), 12u);
    EXPECT_FALSE(context()->getSDIOutputBoard());
    EXPECT_TRUE(
        log.contains("Failed to get the configuration information for DeckLink device DeckLink 8K Pro "
                     "(number 1)."));
}

TEST_F(SDIDiscoveryTest, SameNamedDeckLinksShareOneSerialAndOneEntry)
{
    cards(R"({"family": "decklink", "name": "DeckLink Duo", "serial": "D1"},
             {"family": "decklink", "name": "DeckLink Duo", "serial": "D2"},
             {"family": "decklink", "name": "DeckLink Recorder", "serial": "D3", "outputs": 0})");
    sditest::SdiLogLines log;
    InitializeSDI(mSettings);
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->productSerial(), devices[1]->productSerial());
    EXPECT_EQ(mSettings->devices.size(), 1u);
    EXPECT_TRUE(log.contains("DeckLink device DeckLink Duo (number 2) is classified as a video out device."));
    EXPECT_TRUE(log.contains(
        "DeckLink device DeckLink Recorder (number 3) is not classified as a video out device."));
    EXPECT_TRUE(log.contains("Successfully retrieved DeckLink device DeckLink Duo (number 1) configuration "
                             "information."));
}

TEST_F(SDIDiscoveryTest, EntriesOfTheOtherFamily)
{
    cards(std::string(kAja) + "," + kDeckLink);
    mSettings->addDevice("AJ100",
                         deviceRecord(DeviceSettings::DeviceBlackMagic, "AJ100", false, deckLinkValues(5)));
    mSettings->addDevice(deckLinkSerial(),
                         deviceRecord(DeviceSettings::DeviceKona, deckLinkSerial(), true, ajaValues(5)));
    card("AJ100")->log().clear();
    InitializeSDI(mSettings);
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 1u); // the DeckLink card is left out
    EXPECT_EQ(devices[0]->deviceType(), 0);
    // Listed but not set up: autocirculate was never initialised.
    EXPECT_TRUE(card("AJ100")->callsNamed("AutoCirculateInitForOutput").empty());
    EXPECT_EQ(mSettings->getDeviceWithSerial("AJ100")->type, DeviceSettings::DeviceBlackMagic);
    EXPECT_FALSE(context()->getSDIOutputBoard());
}

TEST_F(SDIDiscoveryTest, WithoutTheDeckLinkInterfaceTheAjaCardsStay)
{
    cards(kAja, R"(, "deckLinkApi": false)");
    sditest::SdiLogLines log;
    InitializeSDI(mSettings);
    EXPECT_TRUE(log.contains("No DeckLink driver found."));
    EXPECT_TRUE(log.contains("The system didn't find any DeckLink devices."));
    auto const devices = context()->getSDIOutputDeviceList();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0]->productSerial(), "AJ100");
}

TEST_F(SDIDiscoveryTest, ReportsTheInterfaceVersionAndSurvivesABrokenRecord)
{
    cards(kAja, R"(, "deckLinkApiVersion": "12.4.1")");
    auto broken = ajaValues(3);
    broken.erase("output_channel");
    mSettings->addDevice("AJ100", deviceRecord(DeviceSettings::DeviceKona, "AJ100", false, broken));
    sditest::SdiLogLines log;
    InitializeSDI(mSettings);
    EXPECT_TRUE(log.contains("DeckLinkAPI Version: 12.4.1"));
    EXPECT_TRUE(log.contains("SDIInit: Could not set up AJA Kona 5: "));
    EXPECT_EQ(context()->getSDIOutputDeviceList().size(), 1u);
}

TEST_F(SDIDiscoveryTest, NoCardsGiveNoDevicesAndNoBoard)
{
    cards("");
    InitializeSDI(mSettings);
    EXPECT_FALSE(context()->isSdiOutputAvaliable());
    EXPECT_FALSE(context()->getSDIOutputBoard());
    EXPECT_TRUE(mSettings->devices.empty());
}
