// The image an encoder node compresses: the first host image among its inputs, none when that one holds
// no pixels.
#pragma once

#include "imaging/core/HostImageParameter.h"
#include "imaging/core/Parameter.h"

#include <boost/shared_ptr.hpp>

#include <vector>

namespace ZarnImageProcessing {

inline boost::shared_ptr<HostImageParameter> encoderInput(std::vector<ParameterSet> const& sets)
{
    for (auto const& set : sets)
        for (auto const& parameter : set)
            if (auto image = boost::dynamic_pointer_cast<HostImageParameter>(parameter))
                return image->buffer ? image : nullptr;
    return nullptr;
}

} // namespace ZarnImageProcessing
