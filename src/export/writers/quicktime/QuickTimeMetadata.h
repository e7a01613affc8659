// A movie's metadata atom ("meta" with handler "mdta"): a key table of the camera keys and an item list of
// their values, each value written with its key's own data type.
#pragma once

#include "export/writers/quicktime/QuickTimeAtom.h"

#include <cstdint>
#include <string>
#include <vector>

class QuickTimeMetadataHandler : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 33; }
    int Compose(std::uint8_t*& p) override;
};

class QuickTimeMetadataItemKeys : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 16 + mKeys.Size(); }
    int Compose(std::uint8_t*& p) override;
    int AddItemKey(char const* keyNamespace, std::string const& name);
    std::uint32_t KeyCount() const { return mKeys.EntryCount(); }

private:
    BaseList mKeys;
};

class QuickTimeMetadataItemList : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 8 + mItems.Size(); }
    int Compose(std::uint8_t*& p) override;
    // The value's bytes as they go into the item; -1 for an id outside the table.
    int AddItem(std::uint32_t id, std::vector<std::uint8_t> const& value);

private:
    BaseList mItems;
};

class QuickTimeMetadata : public QuickTimeAtom
{
public:
    std::uint32_t Size() const override { return 8 + handler.Size() + keys.Size() + items.Size(); }
    int Compose(std::uint8_t*& p) override;

    int AddItemKey(char const* keyNamespace, std::string const& name)
    {
        return keys.AddItemKey(keyNamespace, name);
    }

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

    QuickTimeMetadataHandler handler;
    QuickTimeMetadataItemKeys keys;
    QuickTimeMetadataItemList items;
};
