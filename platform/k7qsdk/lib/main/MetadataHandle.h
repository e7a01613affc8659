// The library side of a K7QSDK::Metadata object: one item set, filled by frame decodes and queries.
#pragma once

#include "k7q/MetadataSet.h"

#include <mutex>

namespace k7qlib {

class MetadataHandle
{
public:
    static MetadataHandle* from(void* h) { return static_cast<MetadataHandle*>(h); }

    void assign(const k7q::MetadataSet& items)
    {
        std::lock_guard lock(mutex_);
        items_ = items;
    }
    k7q::MetadataSet snapshot() const
    {
        std::lock_guard lock(mutex_);
        return items_;
    }

private:
    mutable std::mutex mutex_;
    k7q::MetadataSet items_;
};

} // namespace k7qlib
