#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <string>

namespace K7QSDK {

// The camera's record mode; 1 marks a clip recorded in still mode.
inline constexpr char const VMK_RECORD_MODE[] = "record_mode";

// A set of typed metadata items owned by the library; this object holds its handle.
class Metadata
{
public:
    Metadata();
    ~Metadata();
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    void* handle() const { return m_handle; }

    unsigned long MetadataCount() const;
    bool MetadataExists(char const* key) const;
    std::string MetadataItemKey(unsigned long index) const;
    unsigned int MetadataItemAsInt(char const* key) const;
    unsigned int MetadataItemAsInt(unsigned long index) const;
    std::string MetadataItemAsString(char const* key) const;
    std::string MetadataItemAsString(unsigned long index) const;
    float MetadataItemAsFloat(char const* key) const;
    float MetadataItemAsFloat(unsigned long index) const;
    int MetadataItemType(char const* key) const;
    int MetadataItemType(unsigned long index) const;

private:
    // The record's header as the library's other records carry it; nothing reads it on our side.
    [[maybe_unused]] uint32_t m_version = 1;
    [[maybe_unused]] uint32_t m_size = 16;
    void* m_handle = nullptr;
};

// The library handle of a metadata object, or null.
inline void* MetadataHandleOf(const Metadata* metadata)
{
    return metadata ? metadata->handle() : nullptr;
}

} // namespace K7QSDK
