/*
 * Holds the global table pointers and fills or clears the tables' function pointers. Each table
 * lists its entries through Slots(), and LoadSymbols, Reset and clear work on that list, so one
 * loop serves tables with different function signatures.
 */
#include "decode/sdk/DynamicApi.h"

#include "decode/sdk/DynamicLibrary.h"

#include <cstring>

namespace K7QSDK {

GlobalApi* g_global = nullptr;
ClipApi* g_clip = nullptr;
MetadataApi* g_metadata = nullptr;
AsyncDecoderApi* g_async = nullptr;
GpuDecoderApi* g_gpu = nullptr;
ZarnThrummApi* g_thrumm = nullptr;
StreamApi* g_stream = nullptr;
K7QTrimApi* g_k7qtrim = nullptr;
ZARNCLAPI* g_dl_ZARNCL = nullptr;
ZARNCudaAPI* g_dl_ZARNCuda = nullptr;
K7QDecoderAPI* g_dl_K7QDecoder = nullptr;
ZARNMetalAPI* g_dl_ZARNMetal = nullptr;

bool DynamicApi::LoadSymbols(DynamicLibrary const* library)
{
    const std::vector<Slot> slots = Slots();
    bool all = library != nullptr;
    for (const Slot& slot : slots) {
        // The lookup stands before && so that it still runs after an earlier miss, and every slot
        // gets its address or null. A null library clears all slots and returns false.
        if (library)
            all = library->getSymbol(false, static_cast<void**>(slot.address), slot.name) && all;
        else
            std::memset(slot.address, 0, sizeof(void*));
    }
    if (all)
        m_loaded = true;
    return all;
}

void DynamicApi::clear(std::vector<Slot> const& slots)
{
    for (const Slot& slot : slots)
        std::memset(slot.address, 0, sizeof(void*));
}

void DynamicApi::Reset()
{
    clear(Slots());
}

void ZARNMetalAPI::Reset()
{
    std::vector<Slot> slots = Slots();
    // Drops the first two slots from the list to be cleared, which relies on the table having at
    // least two entries and on their order.
    slots.erase(slots.begin(), slots.begin() + 2);
    clear(slots);
}

ZARNMetalAPI* NewZARNMetalAPI()
{
    return new ZARNMetalAPI();
}

void DeleteZARNMetalAPI(ZARNMetalAPI* table)
{
    delete table;
}

} // namespace K7QSDK
