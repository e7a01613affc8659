// A set of typed metadata items as stored in a header's or an image block's metadata area.
#pragma once

#include "k7q/schema.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k7q {

struct MetadataItem
{
    uint16_t tag = 0;
    ItemType type = ItemType::UInt32;
    uint32_t bits = 0;     // u32, i32 or the float's bits
    std::string text;      // text items, without the NUL padding
    uint16_t capacity = 0; // stored text bytes (0: text length + 1, rounded to 4)

    std::string key() const { return keyOfTag(tag); }
    uint32_t asUInt() const; // float truncated, text 0
    int32_t asInt() const;
    float asFloat() const;        // text 0
    std::string asString() const; // numbers as decimal text
};

class MetadataSet
{
public:
    // Reads an area: u16 byte count, then items {u16 length incl. head, u16 tag, data}, then zeros up to
    // `available`. A malformed item ends the walk; the items before it are kept. Returns false when the
    // area was malformed, with `faultAt` the offset in the area of the item where the walk failed (0: its
    // count, or bytes after the items).
    bool parse(const uint8_t* area, size_t available, size_t* faultAt = nullptr);
    // The area's bytes, count field included.
    std::vector<uint8_t> serialize() const;
    size_t serializedSize() const;

    // Items kept in tag order; setting an existing tag replaces its value.
    void set(const MetadataItem& item);
    void setUInt(uint16_t tag, uint32_t v);
    void setInt(uint16_t tag, int32_t v);
    void setFloat(uint16_t tag, float v);
    void setText(uint16_t tag, std::string_view text, uint16_t capacity = 0);
    // Set by SDK key through the schema; false for an unknown key or a text for a number.
    bool setByKey(std::string_view key, std::string_view value);
    bool remove(uint16_t tag);
    // Items of `over` replace or join these (frame metadata = header items overlaid by the block's).
    void overlay(const MetadataSet& over);

    const MetadataItem* find(uint16_t tag) const;
    const MetadataItem* find(std::string_view key) const;
    const std::vector<MetadataItem>& items() const { return items_; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

private:
    // Walks `remaining` bytes of items at area offset `offset`: 0 when they all read, else the offset of
    // the item that does not.
    size_t parseItems(const uint8_t* p, size_t remaining, size_t offset);

    std::vector<MetadataItem> items_;
};

// Offset in the area's bytes (from the count field) of the first data byte of the item with `tag`, or 0
// when there is none; the walk rules of the stream sink's metadata lookup.
size_t findItemDataOffset(const uint8_t* area, size_t available, uint16_t tag);

} // namespace k7q
