#include "export/writers/quicktime/QuickTimeMetadata.h"

#include "core/Logger.h"
#include "export/writers/quicktime/QuickTimeQuark.h"

#include <cstring>

namespace {

// Big-endian words of `size` bytes each from an array of `length` bytes.
template <typename T> std::vector<std::uint8_t> bigEndian(T const* values, std::uint32_t length)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(length);
    for (std::uint32_t i = 0; i < length / sizeof(T); ++i) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &values[i], sizeof(T));
        for (int b = int(sizeof(T)) - 1; b >= 0; --b)
            bytes.push_back(std::uint8_t(bits >> (8 * b)));
    }
    return bytes;
}

bool checked(char const* what, std::size_t written, std::size_t expected)
{
    if (written == expected)
        return true;
    Logger::Instance().log(3, what, int(written), int(expected));
    return false;
}

} // namespace

std::unique_ptr<QuickTimeMetadata> QuickTimeMetadata::CreateMetadata()
{
    auto metadata = std::make_unique<QuickTimeMetadata>();
    for (int row = 0; row < QuickTimeQuark::GetKeyCount(); ++row) {
        std::string name;
        if (!QuickTimeQuark::GetKeyName(row, name) || metadata->AddItemKey("mdta", name) != 0)
            return nullptr;
    }
    return metadata;
}

int QuickTimeMetadata::AddItemKey(char const* keyNamespace, std::string const& name)
{
    if (!keyNamespace || std::strlen(keyNamespace) != 4)
        return -1;
    QuickTimeQuark entry;
    entry.u32(std::uint32_t(8 + name.size()));
    entry.code(keyNamespace);
    entry.bytes(name.data(), name.size());
    m_keys.push_back(entry.data());
    return 0;
}

int QuickTimeMetadata::addItemBytes(std::uint32_t id, std::vector<std::uint8_t> const& value)
{
    int row = 0;
    std::uint32_t type = 0;
    std::uint16_t country = 0, language = 0;
    if (!QuickTimeQuark::GetItemTypeAndLocale(id, row, type, country, language))
        return -1;
    auto const length = std::uint32_t(value.size());
    QuickTimeQuark item;
    item.u32(24 + length);
    item.u32(std::uint32_t(row + 1));
    item.u32(16 + length);
    item.code("data");
    item.u32(type);
    item.u16(country);
    item.u16(language);
    item.bytes(value.data(), value.size());
    if (!checked("size_written(%d) != key_size(%d)\n", item.size(), 24 + std::size_t(length)))
        return -1;
    m_items.push_back(item.data());
    return 0;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::string const& text)
{
    return addItemBytes(id, std::vector<std::uint8_t>(text.begin(), text.end()));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, float const* values, std::uint32_t length)
{
    return values ? addItemBytes(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, float value)
{
    return addItemBytes(id, bigEndian(&value, 4));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, void const* bytes, std::uint32_t length)
{
    if (!bytes)
        return -1;
    auto const* p = static_cast<std::uint8_t const*>(bytes);
    return addItemBytes(id, std::vector<std::uint8_t>(p, p + length));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint8_t value)
{
    return addItemBytes(id, {value});
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint16_t const* values, std::uint32_t length)
{
    return values ? addItemBytes(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint16_t value)
{
    return addItemBytes(id, bigEndian(&value, 2));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint32_t const* values, std::uint32_t length)
{
    return values ? addItemBytes(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::uint32_t value)
{
    return addItemBytes(id, bigEndian(&value, 4));
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::int32_t const* values, std::uint32_t length)
{
    return values ? addItemBytes(id, bigEndian(values, length)) : -1;
}

int QuickTimeMetadata::AddItem(std::uint32_t id, std::int32_t value)
{
    return addItemBytes(id, bigEndian(&value, 4));
}

std::uint32_t QuickTimeMetadata::KeysSize() const
{
    std::size_t total = 16;
    for (auto const& key : m_keys)
        total += key.size();
    return std::uint32_t(total);
}

std::uint32_t QuickTimeMetadata::ItemListSize() const
{
    std::size_t total = 8;
    for (auto const& item : m_items)
        total += item.size();
    return std::uint32_t(total);
}

std::uint32_t QuickTimeMetadata::Size() const
{
    return 8 + kHandlerSize + KeysSize() + ItemListSize();
}

int QuickTimeMetadata::Compose(QuickTimeQuark& out) const
{
    char const* const mismatch = "size_written(%d) != atom_size(%d)\n";
    std::size_t const start = out.size();
    out.u32(Size());
    out.code("meta");

    std::size_t const handler = out.size();
    out.u32(kHandlerSize);
    out.code("hdlr");
    out.u32(0); // version, flags
    out.u32(0); // predefined
    out.code("mdta");
    out.zero(12);
    out.u8(0); // an empty name
    if (!checked(mismatch, out.size() - handler, kHandlerSize))
        return -1;

    std::size_t const keys = out.size();
    out.u32(KeysSize());
    out.code("keys");
    out.u32(0);
    out.u32(keyCount());
    for (auto const& key : m_keys)
        out.bytes(key.data(), key.size());
    if (!checked(mismatch, out.size() - keys, KeysSize()))
        return -1;

    std::size_t const items = out.size();
    out.u32(ItemListSize());
    out.code("ilst");
    for (auto const& item : m_items)
        out.bytes(item.data(), item.size());
    if (!checked(mismatch, out.size() - items, ItemListSize()))
        return -1;
    return checked(mismatch, out.size() - start, Size()) ? 0 : -1;
}
