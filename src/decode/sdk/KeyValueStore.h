#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <map>

namespace K7QSDK {

// The settings both halves share while the SDK binds, keyed by 64-bit numbers.
class KeyValueStore : public IKeyValueStore
{
public:
    void AddPointer(unsigned long long key, void const* value) override;
    void AddUint64(unsigned long long key, unsigned long long value) override;
    bool Exists(unsigned long long key) const override;
    void const* GetPointer(unsigned long long key) const override;
    unsigned long long GetUint64(unsigned long long key) const override;
    void Dump() const override;
    void Reset();

private:
    std::map<unsigned long long, unsigned long long> m_values;
};

} // namespace K7QSDK
