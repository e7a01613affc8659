#pragma once

#include "platform/metal/Types.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace MTL {

// A device's view of the default library (Device::newDefaultLibrary).
class Library
{
public:
    explicit Library(DevicePtr device) : m_device(std::move(device)) {}

    const DevicePtr& device() const { return m_device; }
    // The function of that name, or null; a missing name is logged the first time this library is asked.
    FunctionPtr newFunction(const std::string& name) const;
    std::vector<std::string> functionNames() const;

    std::string label() const;
    void setLabel(const std::string& label);

private:
    DevicePtr m_device;
    mutable std::mutex m_mutex;
    mutable std::set<std::string> m_reportedMissing;
    std::string m_label;
};

} // namespace MTL
