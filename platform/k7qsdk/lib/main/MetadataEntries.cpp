// MetadataApi: item sets that frame decodes and metadata queries fill.
#include "MetadataHandle.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <string>

using k7qlib::MetadataHandle;

namespace {

// Looks an item up by key in a private copy of the set, so a decode may call assign() meanwhile.
// The fallback has the type f returns; decltype does not evaluate f(nullptr), and f runs only on a
// found item.
template <typename F> auto withItem(void* md, const char* key, F f, decltype(f(nullptr)) fallback)
{
    if (!md || !key)
        return fallback;
    const k7q::MetadataSet items = MetadataHandle::from(md)->snapshot();
    // The pointer leads into the local copy, so f must return a value and never the pointer or a
    // view of the item.
    const k7q::MetadataItem* it = items.find(std::string_view(key));
    return it ? f(it) : fallback;
}

// The same by position. Each call takes a fresh snapshot, so an index can name another item once
// assign() has replaced the set.
template <typename F> auto withItemAt(void* md, unsigned long index, F f, decltype(f(nullptr)) fallback)
{
    if (!md)
        return fallback;
    const k7q::MetadataSet items = MetadataHandle::from(md)->snapshot();
    // Indexes run from 0 to size - 1; with 3 items, index 3 gives the fallback.
    return index < items.size() ? f(&items.items()[index]) : fallback;
}

auto storeInto(K7QSDK::IStringTransfer* out)
{
    return [out](const k7q::MetadataItem* it) {
        if (!out)
            return false;
        // The temporary string lives until Store returns, no longer.
        out->Store(it->asString().c_str());
        return true;
    };
}

const auto asUInt = [](const k7q::MetadataItem* it) { return it->asUInt(); };
const auto asFloat = [](const k7q::MetadataItem* it) { return it->asFloat(); };
const auto asType = [](const k7q::MetadataItem* it) { return k7q::sdkItemType(it->type); };

} // namespace

extern "C" {

void* K7Q_BAB(void)
{
    return new MetadataHandle();
}

void K7Q_BAA(void* md)
{
    // Deleting null does nothing. No other call may be using the handle, since its mutex goes with
    // it.
    delete MetadataHandle::from(md);
}

unsigned long K7Q_BAC(void* md)
{
    // Copies the whole set to count it, so loops should keep the result.
    return md ? MetadataHandle::from(md)->snapshot().size() : 0;
}

bool K7Q_BAD(void* md, const char* key)
{
    return withItem(
        md, key, [](const k7q::MetadataItem*) { return true; }, false);
}

bool K7Q_BAE(void* md, unsigned long index, K7QSDK::IStringTransfer* out)
{
    return withItemAt(
        md, index,
        [out](const k7q::MetadataItem* it) {
            if (!out)
                return false;
            out->Store(it->key().c_str());
            return true;
        },
        false);
}

// 0 stands for a missing key as well as a stored zero; K7Q_BAD tells them apart.
unsigned int K7Q_BAF(void* md, const char* key)
{
    return withItem(md, key, asUInt, 0u);
}

unsigned int K7Q_BAG(void* md, unsigned long index)
{
    return withItemAt(md, index, asUInt, 0u);
}

bool K7Q_BAH(void* md, const char* key, K7QSDK::IStringTransfer* out)
{
    return withItem(md, key, storeInto(out), false);
}

bool K7Q_BAI(void* md, unsigned long index, K7QSDK::IStringTransfer* out)
{
    return withItemAt(md, index, storeInto(out), false);
}

float K7Q_BAJ(void* md, const char* key)
{
    return withItem(md, key, asFloat, 0.0f);
}

float K7Q_BAK(void* md, unsigned long index)
{
    return withItemAt(md, index, asFloat, 0.0f);
}

// -1 marks a null handle, a null key or a key not in the set.
int K7Q_BAL(void* md, const char* key)
{
    return withItem(md, key, asType, -1);
}

int K7Q_BAM(void* md, unsigned long index)
{
    return withItemAt(md, index, asType, -1);
}

} // extern "C"
