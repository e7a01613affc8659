#pragma once
// The simulated cards of this process. They are listed in the environment setting PELLIX_SDI_CARDS, a
// JSON object read on first use:
//
//   {"cards": [{"family": "aja" | "decklink", "name": "...", "serial": "...", "outputs": 1,
//               "videoFormats": ["1080p_2398", ...], "frameBufferFormats": ["10BIT_DPX", ...],
//               "displayModes": ["Hp25", ...], "pixelFormats": ["v210", ...], "hdr": false,
//               "configuration": true, "attributes": true, "driverVersion": "1.0.0", "frameBuffers": 16}],
//    "deckLinkApi": true, "deckLinkApiVersion": "1.0.0",
//    "interrupt": "realtime" | "tick" | "wait" | "none", "waitTimeoutMs": 50,
//    "keepFrameBytes": true, "frameHistory": 8, "dumpFolder": "/path",
//    "failures": [{"card": "serial", "call": "AutoCirculateTransfer", "times": 1, "result": -2147483640}]}
//
// Without the setting there is no card, as on a machine without any. Tests replace the cards with
// configure().
#include "platform/sdi/sim/SimCard.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SdiSim {

struct SimulationSettings
{
    std::vector<CardDescription> cards;
    bool deckLinkApi = true;
    uint32_t deckLinkApiVersion = 0x01000000; // major, minor, point in the top three bytes
    CardOptions options;
    std::vector<InjectedFailure> failures;
};

// Settings from the JSON text above; false with a message on malformed input.
bool parseSimulationSettings(std::string const& json, SimulationSettings& settings, std::string& error);

class SdiSimulation
{
public:
    static constexpr char const* kEnvironmentSetting = "PELLIX_SDI_CARDS";

    static SdiSimulation& instance();

    // Replaces every card; cards still held by open objects live on until those are released.
    void configure(SimulationSettings settings);
    bool configureFromJson(std::string const& json, std::string* error = nullptr);
    // Reads the environment setting again, as at first use.
    void configureFromEnvironment();

    std::vector<std::shared_ptr<SimCard>> cards() const;
    std::vector<std::shared_ptr<SimCard>> cards(Family family) const;
    std::shared_ptr<SimCard> card(std::string const& serial) const;
    std::shared_ptr<SimCard> ajaCardAtIndex(uint32_t index) const;
    std::shared_ptr<SimCard> ajaCardWithDeviceId(uint32_t deviceId) const;

    bool deckLinkApiPresent() const;
    uint32_t deckLinkApiVersion() const;

    // Calls that belong to no card: the scanner and the iterator factory.
    CallLog& systemLog() { return mSystemLog; }
    // For one card by serial, or for the system and every card when the serial is empty.
    void injectFailure(InjectedFailure failure);

    // One vertical interrupt on every card.
    void tick();
    void setInterruptSource(InterruptSource source);

private:
    SdiSimulation();

    mutable std::mutex mMutex;
    std::vector<std::shared_ptr<SimCard>> mCards;
    bool mDeckLinkApi = false;
    uint32_t mDeckLinkApiVersion = 0;
    CallLog mSystemLog;
};

} // namespace SdiSim
