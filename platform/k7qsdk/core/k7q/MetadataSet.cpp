/*
 * Keeps metadata items sorted by tag and converts them to and from a big-endian area: a 16-bit
 * byte count, then items made of a 16-bit length, a 16-bit tag and data. Items enter through set,
 * which holds one per tag in order, and the binary search in find depends on that order. Numbers
 * stay as raw 32 bits and are interpreted by type only when read. The schema supplies types, text
 * capacities and keys. findItemDataOffset searches the raw area instead, without building a set.
 */
#include "k7q/MetadataSet.h"

#include "k7q/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace k7q {

namespace {

// Length and tag, two bytes each. The stored length of an item counts these four bytes as well as
// its data.
constexpr size_t kItemHead = 4;

float bitsToFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint32_t floatToBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Bytes a text takes in the area. Without a fixed capacity it gets a terminating zero and is
// rounded up to a multiple of 4: 3 characters take 4 bytes, 4 characters take 8.
size_t textStorage(const MetadataItem& item)
{
    if (item.capacity != 0) {
        return item.capacity;
    }
    return (item.text.size() + 1 + 3) & ~size_t(3);
}

size_t itemDataSize(const MetadataItem& item)
{
    return item.type == ItemType::Text ? textStorage(item) : 4;
}

// A number item of the tag: its type and its 32 bits.
MetadataItem numberItem(uint16_t tag, ItemType type, uint32_t bits)
{
    MetadataItem item;
    item.tag = tag;
    item.type = type;
    item.bits = bits;
    return item;
}

} // namespace

uint32_t MetadataItem::asUInt() const
{
    switch (type) {
    case ItemType::UInt32:
    case ItemType::Int32:
        return bits;
    case ItemType::Float32: {
        const float f = bitsToFloat(bits);
        // Written as a negation so that NaN lands here too and gives 0. Negative values keep their
        // two's complement bits, so -3.7 gives 0xFFFFFFFD, while -0.5 and minus infinity give 0.
        if (!(f > 0.0f)) {
            return f <= -1.0f && std::isfinite(f) ? uint32_t(int32_t(std::max(f, -2147483648.0f))) : 0;
        }
        // The constant rounds to 2^32 as a float, so everything from there up saturates;
        // converting it directly would be undefined.
        return f >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(f);
    }
    case ItemType::Text:
        return 0;
    }
    return 0;
}

int32_t MetadataItem::asInt() const
{
    // Reuses the bits asUInt keeps for negative floats, so -3.7 comes back as -3.
    return int32_t(asUInt());
}

float MetadataItem::asFloat() const
{
    switch (type) {
    case ItemType::UInt32:
        return float(bits);
    case ItemType::Int32:
        return float(int32_t(bits));
    case ItemType::Float32:
        return bitsToFloat(bits);
    case ItemType::Text:
        return 0.0f;
    }
    return 0.0f;
}

std::string MetadataItem::asString() const
{
    char buf[64];
    switch (type) {
    case ItemType::UInt32:
        std::snprintf(buf, sizeof buf, "%u", bits);
        return buf;
    case ItemType::Int32:
        std::snprintf(buf, sizeof buf, "%d", int32_t(bits));
        return buf;
    case ItemType::Float32:
        // %g keeps six significant digits, so 1234567 reads 1.23457e+06 and the text may not
        // convert back to the same float.
        std::snprintf(buf, sizeof buf, "%g", double(bitsToFloat(bits)));
        return buf;
    case ItemType::Text:
        return text;
    }
    return {};
}

// Replaces the whole content. On false, the items read before the fault stay in the set, and
// faultAt gets an offset from the start of area, 0 standing for the count. On success faultAt is
// not written.
bool MetadataSet::parse(const uint8_t* area, size_t available, size_t* faultAt)
{
    items_.clear();
    const auto fault = [faultAt](size_t at) {
        if (faultAt) {
            *faultAt = at;
        }
        return false;
    };
    if (available < 2) {
        return fault(0);
    }
    // The count leaves out its own two bytes, hence the 2 taken off available.
    const size_t count = readBe16(area);
    if (count > available - 2) {
        // The items that fit are still read; the area as a whole is damaged at its count.
        parseItems(area + 2, available - 2, 2);
        return fault(0);
    }
    if (const size_t bad = parseItems(area + 2, count, 2); bad != 0) {
        return fault(bad);
    }
    // Writers pad the area with zeros: anything else after the items is items the count has lost.
    for (size_t i = 2 + count; i < available; ++i) {
        if (area[i] != 0) {
            return fault(0);
        }
    }
    return true;
}

// Returns 0 on success, otherwise the offset of the bad item's head. The two cannot be confused
// because parse starts offset at 2. When a tag occurs twice, the later item replaces the earlier.
size_t MetadataSet::parseItems(const uint8_t* p, size_t remaining, size_t offset)
{
    while (remaining > 0) {
        if (remaining < kItemHead) {
            return offset;
        }
        const uint16_t length = readBe16(p);
        const uint16_t tag = readBe16(p + 2);
        // A length below 4 would wrap dataSize around, and one above remaining would read past the
        // items.
        if (length < kItemHead || length > remaining) {
            return offset;
        }
        const uint8_t* data = p + kItemHead;
        const size_t dataSize = length - kItemHead;
        MetadataItem item;
        item.tag = tag;
        item.type = itemTypeOfTag(tag);
        if (item.type == ItemType::Text) {
            // The text ends at the first zero, or fills its data when there is none.
            const void* nul = std::memchr(data, 0, dataSize);
            const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : dataSize;
            item.text.assign(reinterpret_cast<const char*>(data), n);
            // Keeps the stored width, so a short text in a wide field is written back at the same
            // size.
            item.capacity = uint16_t(dataSize);
        } else {
            // Longer number data is accepted, but only its first four bytes are used.
            if (dataSize < 4) {
                return offset;
            }
            item.bits = readBe32(data);
        }
        set(item);
        p += length;
        offset += length;
        remaining -= length;
    }
    return 0;
}

size_t MetadataSet::serializedSize() const
{
    size_t n = 2;
    for (const auto& item : items_) {
        n += kItemHead + itemDataSize(item);
    }
    return n;
}

std::vector<uint8_t> MetadataSet::serialize() const
{
    // The zero fill provides the terminator and padding of texts, which are copied below without
    // either.
    std::vector<uint8_t> out(serializedSize(), 0);
    writeBe16(out.data(), uint16_t(out.size() - 2));
    uint8_t* p = out.data() + 2;
    for (const auto& item : items_) {
        const size_t dataSize = itemDataSize(item);
        writeBe16(p, uint16_t(kItemHead + dataSize));
        writeBe16(p + 2, item.tag);
        if (item.type == ItemType::Text) {
            // A text as long as its capacity fills the field with no terminating zero, which
            // parseItems accepts.
            std::memcpy(p + kItemHead, item.text.data(), std::min(item.text.size(), dataSize));
        } else {
            writeBe32(p + kItemHead, item.bits);
        }
        p += kItemHead + dataSize;
    }
    return out;
}

// Inserts at the sorted position or overwrites the item with the same tag, so tags stay unique and
// ascending.
void MetadataSet::set(const MetadataItem& item)
{
    auto it = std::lower_bound(items_.begin(), items_.end(), item.tag,
                               [](const MetadataItem& a, uint16_t t) { return a.tag < t; });
    if (it != items_.end() && it->tag == item.tag) {
        *it = item;
    } else {
        items_.insert(it, item);
    }
}

// The bits are the same for both types; keeping Int32 where the schema has it makes asString and
// asFloat read them as signed.
void MetadataSet::setUInt(uint16_t tag, uint32_t v)
{
    set(numberItem(tag, itemTypeOfTag(tag) == ItemType::Int32 ? ItemType::Int32 : ItemType::UInt32, v));
}

void MetadataSet::setInt(uint16_t tag, int32_t v)
{
    set(numberItem(tag, ItemType::Int32, uint32_t(v)));
}

void MetadataSet::setFloat(uint16_t tag, float v)
{
    set(numberItem(tag, ItemType::Float32, floatToBits(v)));
}

void MetadataSet::setText(uint16_t tag, std::string_view text, uint16_t capacity)
{
    MetadataItem item;
    item.tag = tag;
    item.type = ItemType::Text;
    // An explicit capacity wins over the schema's. If neither gives one, the text is kept whole
    // and textStorage sizes it from its length.
    if (capacity == 0) {
        if (const SchemaEntry* e = findSchemaByTag(tag)) {
            capacity = e->capacity;
        }
    }
    item.capacity = capacity;
    item.text = std::string(capacity != 0 ? text.substr(0, capacity) : text);
    set(item);
}

bool MetadataSet::setByKey(std::string_view key, std::string_view value)
{
    const SchemaEntry* e = findSchemaByKey(key);
    if (!e) {
        return false;
    }
    // The strto functions need a terminated string, which a string_view does not promise.
    const std::string v(value);
    char* end = nullptr;
    switch (e->type) {
    case ItemType::Text:
        setText(e->tag, value);
        return true;
    case ItemType::Float32: {
        const float f = std::strtof(v.c_str(), &end);
        // An empty value or trailing characters are refused, so 1.5x leaves the set unchanged.
        if (v.empty() || *end != '\0') {
            return false;
        }
        setFloat(e->tag, f);
        return true;
    }
    case ItemType::Int32: {
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0') {
            return false;
        }
        setInt(e->tag, int32_t(n));
        return true;
    }
    case ItemType::UInt32: {
        const unsigned long n = std::strtoul(v.c_str(), &end, 10);
        // strtoul accepts a leading minus and wraps the number, hence the extra test.
        if (v.empty() || *end != '\0' || v[0] == '-') {
            return false;
        }
        setUInt(e->tag, uint32_t(n));
        return true;
    }
    }
    return false;
}

bool MetadataSet::remove(uint16_t tag)
{
    auto it =
        std::find_if(items_.begin(), items_.end(), [tag](const MetadataItem& a) { return a.tag == tag; });
    if (it == items_.end()) {
        return false;
    }
    items_.erase(it);
    return true;
}

// Items of over win on equal tags; tags found only here stay as they are.
void MetadataSet::overlay(const MetadataSet& over)
{
    for (const auto& item : over.items_) {
        set(item);
    }
}

// The pointer refers to the stored item, not a copy, so do not hold it across changes to the set.
const MetadataItem* MetadataSet::find(uint16_t tag) const
{
    auto it = std::lower_bound(items_.begin(), items_.end(), tag,
                               [](const MetadataItem& a, uint16_t t) { return a.tag < t; });
    return it != items_.end() && it->tag == tag ? &*it : nullptr;
}

const MetadataItem* MetadataSet::find(std::string_view key) const
{
    if (const SchemaEntry* e = findSchemaByKey(key)) {
        return find(e->tag);
    }
    // Reached only for keys the schema lacks; these are compared with the key each item reports
    // for itself.
    for (const auto& item : items_) {
        if (item.key() == key) {
            return &item;
        }
    }
    return nullptr;
}

// Offset of the item's data from the start of area, or 0 if absent, which no item can have since
// data starts at 6 or later. With a number item first, the second item's data is at 2 + 8 + 4 =
// 14. For repeated tags it finds the first, where parse keeps the last.
size_t findItemDataOffset(const uint8_t* area, size_t available, uint16_t tag)
{
    if (available < 2) {
        return 0;
    }
    size_t remaining = std::min<size_t>(readBe16(area), available - 2);
    size_t pos = 2;
    while (true) {
        if (remaining < kItemHead) {
            return 0;
        }
        const uint16_t length = readBe16(area + pos);
        // A zero length would never advance pos, so the search ends here.
        if (length == 0) {
            return 0;
        }
        if (readBe16(area + pos + 2) == tag) {
            return pos + kItemHead;
        }
        if (remaining > length) {
            remaining -= length;
            pos += length;
        } else {
            return 0;
        }
    }
}

} // namespace k7q
