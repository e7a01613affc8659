/*
 * Copies what the simulation tells of its AJA cards into a plain list that callers read
 * afterwards. A scan replaces the whole list and is logged with the number of cards found.
 */
#include "platform/sdi/ntv2/CNTV2DeviceScanner.h"

#include "platform/sdi/sim/SdiSimulation.h"

#include <algorithm>

CNTV2DeviceScanner::CNTV2DeviceScanner(bool scanNow)
{
    if (scanNow) {
        ScanHardware();
    }
}

void CNTV2DeviceScanner::ScanHardware()
{
    auto& simulation = SdiSim::SdiSimulation::instance();
    mDevices.clear();
    // An injected failure stands for a machine whose driver answers with no card.
    bool const failed = simulation.systemLog().takeFailure("ScanHardware").has_value();
    if (!failed) {
        // The index follows the order of the simulation's list, so the first card gets 0.
        uint32_t index = 0;
        for (auto const& card : simulation.cards(SdiSim::Family::Aja)) {
            auto const& description = card->description();
            // A negative output count is raised to 0 first; as unsigned, -1 would read 4294967295.
            mDevices.push_back({index++, card->deviceId(), description.name, description.serial,
                                uint32_t(std::max(description.outputs, 0))});
        }
    }
    simulation.systemLog().record("ScanHardware", SdiSim::callArguments(mDevices.size()), !failed,
                                  failed ? 1 : 0);
}
