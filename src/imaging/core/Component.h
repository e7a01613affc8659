#pragma once

#include <string>

namespace ZarnImageProcessing {

// The root of every processing component.
class Component
{
public:
    virtual ~Component() = default;
    virtual std::string classId() { return "com.zarn.BaseComponent"; }
    virtual std::string friendlyName() { return "Base Component"; }
    virtual std::string details() { return std::string(); }
    virtual void abort() {}
};

} // namespace ZarnImageProcessing
