#pragma once

#include <vector>

namespace ZarnImageProcessing {

// A device copy of one host table, found again by the key bytes of that table.
struct DeviceStore
{
    virtual ~DeviceStore() = default;
    std::vector<unsigned char> key;
};

} // namespace ZarnImageProcessing
