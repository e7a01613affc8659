#pragma once

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

namespace ZarnImageProcessing {

// A named object handed from one component's results to the next components' inputs.
class Parameter
{
public:
    Parameter() = default;
    explicit Parameter(std::string parameterName) : name(std::move(parameterName)) {}
    virtual ~Parameter() = default;

    std::string name;
};

using ParameterSet = std::vector<boost::shared_ptr<Parameter>>;

} // namespace ZarnImageProcessing
