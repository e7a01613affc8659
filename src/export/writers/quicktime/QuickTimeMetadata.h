// A movie's metadata atom ("meta" with handler "mdta"): a key table of the camera keys and an item list of
// their values, each value written with its key's own data type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QuickTimeQuark;

class QuickTimeMetadata
{
public:
    static constexpr std::uint32_t kHandlerSize = 33;

    // An atom holding every row of the key table as an "mdta" key, in row order, so that the key at
    // position p is row p - 1.
    static std::unique_ptr<QuickTimeMetadata> CreateMetadata();

    int AddItemKey(char const* keyNamespace, std::string const& name);

    // Each appends one item for the key id; -1 (nothing added) for an id outside the table or a missing
    // array. Array lengths are in bytes.
    int AddItem(std::uint32_t id, std::string const& text);
    int AddItem(std::uint32_t id, float const* values, std::uint32_t length);
    int AddItem(std::uint32_t id, float value);
    int AddItem(std::uint32_t id, void const* bytes, std::uint32_t length);
    int AddItem(std::uint32_t id, std::uint8_t value);
    int AddItem(std::uint32_t id, std::uint16_t const* values, std::uint32_t length);
    int AddItem(std::uint32_t id, std::uint16_t value);
    int AddItem(std::uint32_t id, std::uint32_t const* values, std::uint32_t length);
    int AddItem(std::uint32_t id, std::uint32_t value);
    int AddItem(std::uint32_t id, std::int32_t const* values, std::uint32_t length);
    int AddItem(std::uint32_t id, std::int32_t value);

    std::uint32_t keyCount() const { return std::uint32_t(m_keys.size()); }
    std::uint32_t Size() const;
    std::uint32_t KeysSize() const;
    std::uint32_t ItemListSize() const;
    // Appends the atom; -1 when a part came out at another size than it stated.
    int Compose(QuickTimeQuark& out) const;

private:
    // The value's bytes as they go into the item.
    int addItemBytes(std::uint32_t id, std::vector<std::uint8_t> const& value);

    std::vector<std::vector<std::uint8_t>> m_keys;
    std::vector<std::vector<std::uint8_t>> m_items;
};
