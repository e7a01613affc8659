/*
 * Holds one binding of the SDK and publishes it through process-wide pointers, which entryOf tests
 * for null at each forwarded call. Construction resets the tables before it sets the pointers, and
 * destruction clears the pointers before the members go. Keep to one object at a time, since a
 * second would take over the same pointers.
 */
#include "decode/sdk/GlobalData.h"

#include "decode/sdk/DynamicLibrary.h"
#include "decode/sdk/Log.h"

namespace K7QSDK {

GlobalData::GlobalData() : zarnMetal(NewZARNMetalAPI())
{
    resetTables();
    SetCurrentStore(&store);
    g_global = &global;
    g_clip = &clip;
    g_metadata = &metadata;
    g_async = &async;
    g_gpu = &gpu;
    g_thrumm = &thrumm;
    g_stream = &stream;
    g_k7qtrim = &k7qtrim;
    g_dl_ZARNCL = &zarnCL;
    g_dl_ZARNCuda = &zarnCuda;
    g_dl_K7QDecoder = &k7qDecoder;
    g_dl_ZARNMetal = zarnMetal;
}

GlobalData::~GlobalData()
{
    // Cleared first: the members' destructors may still trace.
    SetCurrentStore(nullptr);
    g_global = nullptr;
    g_clip = nullptr;
    g_metadata = nullptr;
    g_async = nullptr;
    g_gpu = nullptr;
    g_thrumm = nullptr;
    g_stream = nullptr;
    g_k7qtrim = nullptr;
    g_dl_ZARNCL = nullptr;
    g_dl_ZARNCuda = nullptr;
    g_dl_K7QDecoder = nullptr;
    g_dl_ZARNMetal = nullptr;
    DeleteZARNMetalAPI(zarnMetal);
    zarnMetal = nullptr;
}

void GlobalData::tables(DynamicApi* (&out)[TableCount])
{
    // The list must name TableCount tables: a shorter one would compile and leave null slots at
    // the end. Users of the list test each slot for null, as resetTables does.
    DynamicApi* list[TableCount] = {&global, &clip,    &metadata, &async,    &gpu,        &thrumm,
                                    &stream, &k7qtrim, &zarnCL,   &zarnCuda, &k7qDecoder, zarnMetal};
    for (unsigned int i = 0; i < TableCount; ++i)
        out[i] = list[i];
}

void GlobalData::resetTables()
{
    DynamicApi* list[TableCount];
    tables(list);
    for (DynamicApi* table : list) {
        if (table)
            table->Reset();
    }
}

void GlobalData::bindOptionalEntries()
{
    // Starting from null drops a pointer left by an earlier lookup; after that the lowest slot
    // with the symbol wins.
    clipOpenNotes = nullptr;
    for (unsigned int i = 0; i < loader.libraryCount() && !clipOpenNotes; ++i)
        if (DynamicLibrary const* const library = loader.library(i).library())
            library->getSymbol(false, reinterpret_cast<void**>(&clipOpenNotes), "K7Q_ADB");
}

} // namespace K7QSDK
