/*
 * Wraps a library-owned metadata set: the constructor obtains a handle, each query passes it to an
 * entry of the metadata table, and the destructor gives it back. The table is looked up again at
 * every call, and an unbound SDK yields a neutral fallback. Items can be addressed by key or by
 * index, with a separate entry for each form.
 */
#include "decode/sdk/Metadata.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Forward.h"
#include "decode/sdk/StringTransfer.h"

namespace K7QSDK {

// Two 32-bit fields and a 64-bit pointer make 4 + 4 + 8 = 16, the number m_size also carries. A
// new member or a virtual method would break this layout.
static_assert(sizeof(Metadata) == 16, "Metadata is version, size and the library handle");

// The handle is requested only here, so create the object after the SDK is bound; one made earlier
// keeps its null handle.
Metadata::Metadata() : m_handle(forwardOr<void*>(nullptr, entryOf(g_metadata, &MetadataApi::BAB))) {}

Metadata::~Metadata()
{
    // Destroy the object while the SDK is still bound: once g_metadata is null, forwardVoid skips
    // the release.
    if (m_handle)
        forwardVoid(entryOf(g_metadata, &MetadataApi::BAA), m_handle);
    m_handle = nullptr;
}

unsigned long Metadata::MetadataCount() const
{
    return forwardOr(0ul, entryOf(g_metadata, &MetadataApi::BAC), m_handle);
}

bool Metadata::MetadataExists(char const* key) const
{
    return forwardOr(false, entryOf(g_metadata, &MetadataApi::BAD), m_handle, key);
}

std::string Metadata::MetadataItemKey(unsigned long index) const
{
    StringTransfer text;
    forwardOr(false, entryOf(g_metadata, &MetadataApi::BAE), m_handle, index, &text);
    return text.Retrieve();
}

unsigned int Metadata::MetadataItemAsInt(char const* key) const
{
    // 0 is also the answer of an unbound SDK, so it does not prove that the item exists.
    return forwardOr(0u, entryOf(g_metadata, &MetadataApi::BAF), m_handle, key);
}

// A literal 0 matches the key and index overloads equally well and does not compile; write 0ul for
// the first item.
unsigned int Metadata::MetadataItemAsInt(unsigned long index) const
{
    return forwardOr(0u, entryOf(g_metadata, &MetadataApi::BAG), m_handle, index);
}

std::string Metadata::MetadataItemAsString(char const* key) const
{
    StringTransfer text;
    forwardOr(false, entryOf(g_metadata, &MetadataApi::BAH), m_handle, key, &text);
    return text.Retrieve();
}

std::string Metadata::MetadataItemAsString(unsigned long index) const
{
    StringTransfer text;
    forwardOr(false, entryOf(g_metadata, &MetadataApi::BAI), m_handle, index, &text);
    return text.Retrieve();
}

float Metadata::MetadataItemAsFloat(char const* key) const
{
    return forwardOr(0.0f, entryOf(g_metadata, &MetadataApi::BAJ), m_handle, key);
}

float Metadata::MetadataItemAsFloat(unsigned long index) const
{
    return forwardOr(0.0f, entryOf(g_metadata, &MetadataApi::BAK), m_handle, index);
}

int Metadata::MetadataItemType(char const* key) const
{
    // The fallback is -1 here, unlike the 0 of the value getters.
    return forwardOr(-1, entryOf(g_metadata, &MetadataApi::BAL), m_handle, key);
}

int Metadata::MetadataItemType(unsigned long index) const
{
    return forwardOr(-1, entryOf(g_metadata, &MetadataApi::BAM), m_handle, index);
}

} // namespace K7QSDK
