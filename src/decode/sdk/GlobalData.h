#pragma once

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/KeyValueStore.h"
#include "decode/sdk/LibraryLoader.h"
#include "decode/sdk/Path.h"

namespace K7QSDK {

// Everything one binding of the SDK holds. While it exists the global table pointers point at its tables
// and the process-wide store pointer at its store.
class GlobalData
{
public:
    static constexpr unsigned int TableCount = 12;

    GlobalData();
    ~GlobalData();
    GlobalData(const GlobalData&) = delete;
    GlobalData& operator=(const GlobalData&) = delete;

    // The twelve tables in binding order.
    void tables(DynamicApi* (&out)[TableCount]);
    void resetTables();

    int selectedFolder = -1;
    KeyValueStore store;
    LibraryLoader loader{&store};
    Path path;

    GlobalApi global;
    ClipApi clip;
    MetadataApi metadata;
    AsyncDecoderApi async;
    GpuDecoderApi gpu;
    ZarnThrummApi thrumm;
    StreamApi stream;
    K7QTrimApi k7qtrim;
    ZARNCLAPI zarnCL;
    ZARNCudaAPI zarnCuda;
    K7QDecoderAPI k7qDecoder;
    ZARNMetalAPI* zarnMetal;
    // K7Q_ADB of the library that has it, or null: it is no part of any table.
    bool (*clipOpenNotes)(void* h, unsigned long index, IStringTransfer* out) = nullptr;
    // Looks the entries up that a library may lack.
    void bindOptionalEntries();
};

// The current binding, or null.
GlobalData* CurrentGlobalData();

} // namespace K7QSDK
