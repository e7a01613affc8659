/*
 * Configures the process-wide card simulation and checks what the two card APIs then see. Settings
 * reach it through the environment variable or directly as JSON, and the scanner, the DeckLink
 * iterator and the cards answer from that shared configuration. Two tests call the parser alone
 * and leave the simulation untouched. Because the state is global, each test that looks at cards
 * must configure first and must not rely on what an earlier one left behind.
 */
#include "SdiTestSupport.h"

#include "platform/sdi/decklink/DeckLinkAPI.h"
#include "platform/sdi/ntv2/CNTV2Card.h"
#include "platform/sdi/ntv2/CNTV2DeviceScanner.h"
#include "platform/sdi/ntv2/NTV2Formats.h"

#include <cstdlib>

namespace {

// This is a printf format: the %s after the card list takes further top-level keys, which must
// bring their own leading comma. A literal percent sign would have to be doubled.
char const* const kTwoAjaOneDeckLink = R"({"cards": [
    {"family": "aja", "name": "Card A", "serial": "AJA-A", "outputs": 4},
    {"family": "decklink", "name": "Monitor B", "serial": "DL-B", "outputs": 1},
    {"family": "aja", "name": "Card C", "serial": "AJA-C", "outputs": 2, "hdr": true}
  ]%s})";

std::string withExtra(char const* extra)
{
    char text[1024];
    // Text beyond 1023 characters is cut off, which would leave broken JSON, so the extra keys
    // must stay short.
    std::snprintf(text, sizeof text, kTwoAjaOneDeckLink, extra);
    return text;
}

// Returns -1 when there is no iterator at all, which differs from 0 for an iterator that finds no
// device. Each device is released as it is counted.
int deckLinkDevices()
{
    IDeckLinkIterator* iterator = CreateDeckLinkIteratorInstance();
    if (!iterator) {
        return -1;
    }
    int count = 0;
    IDeckLink* deckLink = nullptr;
    while (iterator->Next(&deckLink) == S_OK) {
        ++count;
        deckLink->Release();
    }
    // The call that ends the loop must also clear the pointer, so no released device is left in
    // it.
    EXPECT_EQ(deckLink, nullptr);
    iterator->Release();
    return count;
}

// Holds the environment setting for one scope. The simulation reads the variable only when told
// to, so both ends change it first and then reconfigure. The destructor removes the variable and
// does not restore an earlier value, so these objects must not be nested.
class EnvironmentSetting
{
public:
    explicit EnvironmentSetting(std::string const& value)
    {
        ::setenv(SdiSim::SdiSimulation::kEnvironmentSetting, value.c_str(), 1);
        SdiSim::SdiSimulation::instance().configureFromEnvironment();
    }
    ~EnvironmentSetting()
    {
        ::unsetenv(SdiSim::SdiSimulation::kEnvironmentSetting);
        SdiSim::SdiSimulation::instance().configureFromEnvironment();
    }
};

} // namespace

TEST(SdiSimulation, EnvironmentListsCardsOfBothFamiliesInOrder)
{
    EnvironmentSetting const setting(withExtra(""));

    CNTV2DeviceScanner const scanner;
    // The list is kept by reference, so the scanner has to stay alive as a named object while it
    // is read.
    auto const& devices = scanner.GetDeviceInfoList();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].deviceIndex, 0u);
    EXPECT_EQ(devices[0].serialNumber, "AJA-A");
    EXPECT_EQ(devices[0].videoOutputs, 4u);
    // Indexes count the cards of this family alone: Card C is third in the setting but has index
    // 1, since the DeckLink card between them is passed over.
    EXPECT_EQ(devices[1].deviceIndex, 1u);
    EXPECT_EQ(devices[1].displayName, "Card C");
    EXPECT_EQ(devices[1].videoOutputs, 2u);
    // The first card does not mention hdr, so leaving the key out must mean no HDR output.
    EXPECT_FALSE(NTV2DeviceCanDoHDMIHDROut(devices[0].deviceID));
    EXPECT_TRUE(NTV2DeviceCanDoHDMIHDROut(devices[1].deviceID));

    EXPECT_EQ(deckLinkDevices(), 1);
}

TEST(SdiSimulation, WithoutTheDeckLinkApiThereIsNoIteratorAndTheNtv2CardsRemain)
{
    EnvironmentSetting const setting(withExtra(R"(, "deckLinkApi": false)"));

    EXPECT_EQ(deckLinkDevices(), -1);
    EXPECT_EQ(CNTV2DeviceScanner().GetNumDevices(), 2u);
    auto const calls =
        SdiSim::SdiSimulation::instance().systemLog().callsNamed("CreateDeckLinkIteratorInstance");
    // The one entry comes from the helper call above. An earlier test asks for an iterator too, so
    // when both run in one process the log has to start afresh with each configuration.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].ok);
}

TEST(SdiSimulation, WithoutTheSettingThereIsNoCard)
{
    ::unsetenv(SdiSim::SdiSimulation::kEnvironmentSetting);
    SdiSim::SdiSimulation::instance().configureFromEnvironment();
    EXPECT_EQ(CNTV2DeviceScanner().GetNumDevices(), 0u);
    // With no setting the iterator itself is missing, the same answer as when the DeckLink API is
    // switched off.
    EXPECT_EQ(deckLinkDevices(), -1);
}

TEST(SdiSimulation, ReadsEveryCardSetting)
{
    SdiSim::SimulationSettings settings;
    std::string error;
    ASSERT_TRUE(SdiSim::parseSimulationSettings(R"({
        "cards": [{"family": "aja", "name": "N", "serial": "S", "outputs": 2,
                   "videoFormats": ["1080p_2500", "720p_5000"], "frameBufferFormats": ["10BIT_DPX"],
                   "hdr": true, "driverVersion": "2.3.4", "frameBuffers": 9},
                  {"family": "decklink", "displayModes": ["Hp25", "4k23"], "pixelFormats": ["v210"],
                   "configuration": false, "attributes": false, "outputs": 0}],
        "deckLinkApiVersion": "12.4.1", "interrupt": "tick", "waitTimeoutMs": 7, "keepFrameBytes": false,
        "frameHistory": 3, "dumpFolder": "/tmp/x",
        "failures": [{"card": "S", "call": "Open", "times": 2, "result": 5}]})",
                                                settings, error))
        << error;
    ASSERT_EQ(settings.cards.size(), 2u);
    auto const& aja = settings.cards[0];
    EXPECT_EQ(aja.family, SdiSim::Family::Aja);
    EXPECT_EQ(aja.outputs, 2);
    EXPECT_EQ(aja.videoFormats, (std::vector{NTV2_FORMAT_1080p_2500, NTV2_FORMAT_720p_5000}));
    EXPECT_EQ(aja.frameBufferFormats, std::vector{NTV2_FBF_10BIT_DPX});
    EXPECT_TRUE(aja.hdr);
    EXPECT_EQ(aja.driverVersion, "2.3.4");
    EXPECT_EQ(aja.frameBuffers, 9u);
    auto const& deckLink = settings.cards[1];
    // A card without a serial gets one from its place in the whole list, counted from 1. It is the
    // first DeckLink card but the second entry, hence SIM2.
    EXPECT_EQ(deckLink.serial, "SIM2");
    EXPECT_EQ(deckLink.displayModes, (std::vector{fourCC("Hp25"), fourCC("4k23")}));
    EXPECT_EQ(deckLink.pixelFormats, std::vector{fourCC("v210")});
    EXPECT_FALSE(deckLink.configuration);
    EXPECT_FALSE(deckLink.attributes);
    // Zero outputs is a valid setting and must not be replaced by a default.
    EXPECT_EQ(deckLink.outputs, 0);
    // Each part of the version takes one byte from the top: 12, 4 and 1 give 0C, 04 and 01, and
    // the lowest byte stays zero.
    EXPECT_EQ(settings.deckLinkApiVersion, 0x0C040100u);
    EXPECT_EQ(settings.options.interrupt, SdiSim::InterruptSource::Tick);
    EXPECT_EQ(settings.options.waitTimeoutMs, 7);
    EXPECT_FALSE(settings.options.keepFrameBytes);
    EXPECT_EQ(settings.options.frameHistory, 3u);
    EXPECT_EQ(settings.options.dumpFolder, "/tmp/x");
    ASSERT_EQ(settings.failures.size(), 1u);
    EXPECT_EQ(settings.failures[0].times, 2);
    EXPECT_EQ(settings.failures[0].result, 5);
}

TEST(SdiSimulation, RefusesMalformedSettingsWithAMessage)
{
    struct Case
    {
        char const* json;
        char const* message;
    };
    // Where a value is at fault the message has to quote it. Hp2 is too short for a four-character
    // code, while yuv2 has the right length and is still refused. A version may have three parts,
    // as in the test above, but not four.
    Case const cases[] = {
        {"{\"cards\": [", ""},
        {"[1, 2]", "not a JSON object"},
        {R"({"cards": [{"family": "other"}]})", "family"},
        {R"({"cards": [{"family": "aja", "videoFormats": ["1080p_9999"]}]})", "1080p_9999"},
        {R"({"cards": [{"family": "decklink", "displayModes": ["Hp2"]}]})", "Hp2"},
        {R"({"cards": [{"family": "decklink", "pixelFormats": ["yuv2"]}]})", "yuv2"},
        {R"({"interrupt": "sometimes"})", "interrupt"},
        {R"({"deckLinkApiVersion": "1.2.3.4"})", "deckLinkApiVersion"},
        {R"({"failures": [{"times": 1}]})", "no call"},
    };
    for (auto const& c : cases) {
        SdiSim::SimulationSettings settings;
        std::string error;
        EXPECT_FALSE(SdiSim::parseSimulationSettings(c.json, settings, error)) << c.json;
        EXPECT_FALSE(error.empty()) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
    }
}

TEST(SdiSimulation, MalformedEnvironmentGivesNoCard)
{
    // The array is never closed. The constructor does not look at the result of configuring, so
    // the empty scan is what shows the refusal.
    EnvironmentSetting const setting("{\"cards\": [{\"family\": \"aja\"}");
    EXPECT_EQ(CNTV2DeviceScanner().GetNumDevices(), 0u);
}

TEST(SdiSimulation, FailuresOfTheSettingReachTheirCard)
{
    sditest::configure(R"({"cards": [{"family": "aja", "serial": "A"}, {"family": "aja", "serial": "B"}],
                           "failures": [{"card": "B", "call": "Open", "times": 1}]})");
    CNTV2Card first;
    CNTV2Card second;
    EXPECT_TRUE(first.Open(0));
    // The failure names card B, so opening the first card does not use it up. The refused call is
    // still logged, which gives two entries for B.
    EXPECT_FALSE(second.Open(1));
    EXPECT_TRUE(second.Open(1)); // failed once only
    auto const opens = sditest::card("B")->callsNamed("Open");
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_FALSE(opens[0].ok);
    EXPECT_TRUE(opens[1].ok);
}

TEST(SdiSimulation, FailuresWithoutACardReachTheScannerAndTheIteratorFactory)
{
    sditest::configure(
        R"({"cards": [{"family": "aja", "serial": "A1"}, {"family": "decklink", "serial": "D1"}],
                           "failures": [{"call": "ScanHardware", "times": 1},
                                        {"call": "CreateDeckLinkIteratorInstance", "times": 1}]})");
    // Each temporary scanner scans once when it is built. The first meets the planned failure and
    // lists nothing, the second finds the card.
    EXPECT_EQ(CNTV2DeviceScanner().GetNumDevices(), 0u);
    EXPECT_EQ(CNTV2DeviceScanner().GetNumDevices(), 1u);
    auto const scans = SdiSim::SdiSimulation::instance().systemLog().callsNamed("ScanHardware");
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_FALSE(scans[0].ok);
    // Here -1 means that the factory returned no iterator. The failure is then spent, and the next
    // call counts the one device.
    EXPECT_EQ(deckLinkDevices(), -1);
    EXPECT_EQ(deckLinkDevices(), 1);
    // Calls that belong to no card are recorded in the system log, failed ones included and in the
    // order they were made.
    auto const factory =
        SdiSim::SdiSimulation::instance().systemLog().callsNamed("CreateDeckLinkIteratorInstance");
    ASSERT_EQ(factory.size(), 2u);
    EXPECT_FALSE(factory[0].ok);
    EXPECT_TRUE(factory[1].ok);
}
