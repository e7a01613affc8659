#pragma once

#include <string>

namespace ZarnImageProcessing {

// One ASC colour correction as the CDL and CCC loaders read it.
struct CDLColorCorrection
{
    std::string id;
    std::string description;
    float slope[3] = {1.0f, 1.0f, 1.0f};
    float power[3] = {1.0f, 1.0f, 1.0f};
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float saturation = 1.0f;
};

} // namespace ZarnImageProcessing
