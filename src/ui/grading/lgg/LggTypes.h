#pragma once

namespace Lgg {

// Lift is additive (neutral 0); gamma and gain are multiplicative (neutral 1).
enum LggType
{
    Lift = 0,
    Gamma = 1,
    Gain = 2,
};

} // namespace Lgg
