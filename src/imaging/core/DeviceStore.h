#pragma once

#include <vector>

namespace ZarnImageProcessing {

// The host tables that the device caches copy.
struct DemosaicCacheStore;
struct Gauss2DKernel;
struct Gauss1DKernel;
struct Gauss1DKernelNormalized;
struct GaussKernel;
struct BiasBellLut;
struct gpuWEIGHTS;

// A device copy of one host table, found again by the key bytes of that table.
struct DeviceStore
{
    virtual ~DeviceStore() = default;
    std::vector<unsigned char> key;
};

} // namespace ZarnImageProcessing
