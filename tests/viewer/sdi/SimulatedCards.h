// Configures the simulated cards from a JSON text and hands back the card with the given serial.
#pragma once

#include "platform/sdi/sim/SdiSimulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

inline std::shared_ptr<SdiSim::SimCard> configureSimulatedCard(std::string const& json,
                                                               std::string const& serial)
{
    std::string error;
    EXPECT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(json, &error)) << error;
    return SdiSim::SdiSimulation::instance().card(serial);
}
