/*
 * Turns the parameters that define each host table into a flat byte string, which
 * DeviceStoreList::get compares to find the device copy. Plain tables have their parameters
 * appended one by one in a fixed order, while tables that already carry a packed key have it
 * copied whole. The computed floats stay out of the key. Each kind has its own list, so equal
 * bytes from two kinds cannot collide.
 */
#include "imaging/core/DeviceStoreList.h"

namespace ZarnImageProcessing {

namespace {

// Appends the object's raw bytes, so keys match bitwise: 0.0f and -0.0f give different keys. Pass
// single scalars, since a struct could bring in padding bytes.
template <typename T> void appendKeyBytes(std::vector<unsigned char>& key, const T& value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    key.insert(key.end(), bytes, bytes + sizeof(T));
}

} // namespace

std::vector<unsigned char> deviceStoreKey(const DemosaicCacheStore& table)
{
    return {table.key.begin(), table.key.end()};
}

std::vector<unsigned char> deviceStoreKey(const Gauss2DKernel& table)
{
    std::vector<unsigned char> key;
    appendKeyBytes(key, table.size);
    appendKeyBytes(key, table.sigma);
    appendKeyBytes(key, table.deltaSigma);
    appendKeyBytes(key, table.amount);
    return key;
}

std::vector<unsigned char> deviceStoreKey(const Gauss1DKernel& table)
{
    std::vector<unsigned char> key;
    appendKeyBytes(key, table.sigma);
    return key;
}

std::vector<unsigned char> deviceStoreKey(const Gauss1DKernelNormalized& table)
{
    std::vector<unsigned char> key;
    appendKeyBytes(key, static_cast<std::int32_t>(table.count));
    appendKeyBytes(key, table.sigma);
    return key;
}

std::vector<unsigned char> deviceStoreKey(const GaussKernel& table)
{
    std::vector<unsigned char> key;
    appendKeyBytes(key, table.sigma);
    key.push_back(table.sixteenBit ? 1 : 0);
    return key;
}

std::vector<unsigned char> deviceStoreKey(const BiasBellLut& table)
{
    std::vector<unsigned char> key;
    appendKeyBytes(key, table.a);
    appendKeyBytes(key, table.b);
    return key;
}

std::vector<unsigned char> deviceStoreKey(const gpuWEIGHTS& table)
{
    return {table.key.begin(), table.key.end()};
}

} // namespace ZarnImageProcessing
