/*
 * Builds the metadata atom in two phases. Keys and items are serialized into list entries as they
 * are added, so the sizes are known before composing starts; Compose then writes those lists out
 * behind their atom headers. The AddItem overloads only turn a value into bytes, and the item list
 * looks up the data type and locale by the key's id. Items refer to keys by position alone, so the
 * keys must be added in the order of the table's rows.
 */
#include "export/writers/quicktime/QuickTimeMetadata.h"

#include "core/Logger.h"

#include <cstring>

namespace {

// The values' bytes as the item holds them, big-endian, from an array of `length` bytes.
template <typename T> std::vector<std::uint8_t> bigEndian(T const* values, std::uint32_t length)
{
    std::vector<std::uint8_t> bytes(length / sizeof(T) * sizeof(T));
    std::uint8_t* p = bytes.data();
    QuickTimeQuark::WriteQT(p, values, length);
    return bytes;
}

} // namespace

// The fixed 33 bytes are the 8-byte atom header, three 4-byte fields, 12 zero bytes and the single
// byte of the empty name. A change to the writes here must be matched in Size().
int QuickTimeMetadataHandler::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "hdlr") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0)); // version, flags
    WriteQT(p, std::uint32_t(0)); // predefined
    WriteAtomTypeQT(p, "mdta");
    ZeroQT(p, 12);
    WriteQT(p, std::uint8_t(0)); // an empty name
    return CheckWritten(start, p, Size());
}

int QuickTimeMetadataItemKeys::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "keys") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    // A count of keys, not bytes.
    WriteQT(p, KeyCount());
    WriteQT(p, mKeys);
    return CheckWritten(start, p, Size());
}

int QuickTimeMetadataItemKeys::AddItemKey(char const* keyNamespace, std::string const& name)
{
    // The namespace is written as a four-character type, so any other length is refused before the
    // list is touched.
    if (!keyNamespace || std::strlen(keyNamespace) != 4)
        return -1;
    // The size counts itself and the namespace, so a 10-character name gives 18. The name has no
    // terminator; only this size tells where it ends.
    auto const size = std::uint32_t(8 + name.size());
    auto* p = static_cast<std::uint8_t*>(mKeys.AddEntry(std::uint64_t(size)));
    if (!p)
        return -1;
    WriteQT(p, size);
    WriteAtomTypeQT(p, keyNamespace);
    WriteQT(p, static_cast<void const*>(name.data()), std::uint32_t(name.size()));
    return 0;
}

int QuickTimeMetadataItemList::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "ilst") != 0)
        return -1;
    WriteQT(p, mItems);
    return CheckWritten(start, p, Size());
}

int QuickTimeMetadataItemList::AddItem(std::uint32_t id, std::vector<std::uint8_t> const& value)
{
    int row = 0;
    std::uint32_t type = 0;
    std::uint16_t country = 0, language = 0;
    // Type and locale come from the id's row, not from the caller, so the value must already have
    // the width and form which that row expects.
    if (!GetItemTypeAndLocale(id, row, type, country, language))
        return -1;
    auto const length = std::uint32_t(value.size());
    // The 24 bytes are the outer size and key index, the inner size and "data", then type and
    // locale. The sum is made in 64 bits so that a length near the 32-bit limit cannot wrap before
    // the list sees it.
    auto* const entry = static_cast<std::uint8_t*>(mItems.AddEntry(std::uint64_t(24) + length));
    if (!entry)
        return -1;
    std::uint8_t* p = entry;
    WriteQT(p, 24 + length);
    // Rows count from 0 and key indexes from 1, so row 0 names the first key.
    WriteQT(p, std::uint32_t(row + 1));
    // The inner size leaves out the outer 8 bytes: a 4-byte value gives 28 above and 20 here.
    WriteQT(p, 16 + length);
    WriteAtomTypeQT(p, "data");
    WriteQT(p, type);
    WriteQT(p, country);
    WriteQT(p, language);
    WriteQT(p, static_cast<void const*>(value.data()), length);
    if (std::uint64_t(p - entry) != 24 + std::uint64_t(length)) {
        Logger::Instance().log(3, "size_written(%d) != key_size(%d)\n", int(p - entry), int(24 + length));
        return -1;
    }
    return 0;
}

int QuickTimeMetadata::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    // The chain fixes the order of the children and stops at the first failure; each call
    // continues where the previous one left p.
    if (QuickTimeAtom::Compose(p, Size(), "meta") != 0 || handler.Compose(p) != 0 || keys.Compose(p) != 0 ||
        items.Compose(p) != 0)
        return -1;
    return CheckWritten(start, p, Size());
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::string const& text)
{
    // The characters go in as they are, without a terminator.
    return items.AddItem(id, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, float const* values, std::uint32_t length)
{
    return values ? items.AddItem(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, float value)
{
    return items.AddItem(id, bigEndian(&value, 4));
}

// The bytes are copied without swapping, so multi-byte fields in them must be big-endian already.
int QuickTimeMetadata::AddItem(std::uint32_t id, void const* bytes, std::uint32_t length)
{
    if (!bytes)
        return -1;
    auto const* p = static_cast<std::uint8_t const*>(bytes);
    return items.AddItem(id, std::vector<std::uint8_t>(p, p + length));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint8_t value)
{
    // The braces make a vector of one element, not one of `value` elements.
    return items.AddItem(id, {value});
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint16_t const* values, std::uint32_t length)
{
    return values ? items.AddItem(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint16_t value)
{
    return items.AddItem(id, bigEndian(&value, 2));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint32_t const* values, std::uint32_t length)
{
    return values ? items.AddItem(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint32_t value)
{
    return items.AddItem(id, bigEndian(&value, 4));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::int32_t const* values, std::uint32_t length)
{
    return values ? items.AddItem(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::int32_t value)
{
    return items.AddItem(id, bigEndian(&value, 4));
}
