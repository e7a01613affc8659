/*
 * Finds, loads and releases the SDK libraries around one GlobalData object held in s_data.
 * InitializeSdk fills the store, probes the given folder and the one from the environment, sorts
 * the candidates by version and fully loads them in turn until one succeeds. FinalizeSdk undoes
 * that and also clears up after a failed start. InitializeInternal is the other side of the
 * boundary: inside a loaded library it takes over the store and, in phase 1, binds the tables from
 * the handles it is given. The functions share s_data without a lock, so callers have to run them
 * one at a time.
 */
#include "decode/sdk/Sdk.h"

#include "decode/sdk/GlobalData.h"
#include "decode/sdk/LibraryImport.h"
#include "decode/sdk/Log.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace K7QSDK {

namespace {

std::unique_ptr<GlobalData> s_data;

// Code is loaded from these folders, so only absolute ones are taken from the environment or a library.
bool acceptFolder(const std::string& folder, const char* origin)
{
    if (!folder.empty() && folder.front() == '/')
        return true;
    LOG("[SKIP PATH ] %s folder is not absolute: %s\n", origin, folder.c_str());
    return false;
}

// The probe of one candidate folder: its main library is loaded and initialised with phase 0.
int probe(GlobalData& data, const std::string& folder)
{
    LOG("[LOAD PATH ] %s\n", folder.c_str());
    const int index = data.path.AddPath(folder.c_str());
    if (index < 0)
        return 16;
    // Leaves the loader empty, so that library(0) below is this folder's main library and not one
    // from an earlier probe.
    data.loader.UnloadAll();
    const std::string library = data.path.folderList[index].folder + LibraryFileMain;
    int status = data.loader.Load(library, LibraryIdMain, 0);
    data.path.folderList[index].status = status;
    if (status != 0)
        return status;
    const ZarnLibrary& main = data.loader.library(0);
    FolderRecord& record = data.path.folderList[index];
    record.major = main.major;
    record.minor = main.minor;
    record.patch = main.patch;
    record.minMajor = main.minMajor;
    record.minMinor = main.minMinor;
    record.minPatch = main.minPatch;
    record.status = status = data.loader.ValidateLibraryVersion(0) ? 0 : 6;

    // A copy of the text, which matters because the nested probe unloads the library it came from.
    // The nested answer replaces this one, while the redirecting folder stays in the list with its
    // own status.
    const std::string redirect = main.GetRedirectPath();
    if (!redirect.empty() && acceptFolder(redirect, "redirect"))
        return probe(data, redirect);
    return status;
}

// Newest library first; among equal versions the later-added folder.
std::vector<unsigned int> candidateOrder(const Path& path)
{
    std::vector<unsigned int> order;
    for (const FolderRecord& record : path.folderList)
        order.push_back(record.index);
    // folderList is indexed with record.index, so an index must equal its position. With 8.3.0 at
    // 0, 8.3.0 at 1 and 8.2.9 at 2 the order is 1, 0, 2.
    std::sort(order.begin(), order.end(), [&](unsigned int a, unsigned int b) {
        const FolderRecord& x = path.folderList[a];
        const FolderRecord& y = path.folderList[b];
        if (x.major != y.major)
            return x.major > y.major;
        if (x.minor != y.minor)
            return x.minor > y.minor;
        if (x.patch != y.patch)
            return x.patch > y.patch;
        return x.index > y.index;
    });
    return order;
}

void traceCandidates(const Path& path, const std::vector<unsigned int>& order)
{
    LOG("----------------------\n");
    for (size_t position = 0; position < order.size(); ++position) {
        const FolderRecord& record = path.folderList[order[position]];
        LOG("%d: idx = %u, status = %d, version = ", int(position), record.index, record.status);
        LOG("%u.%u.%u", record.major, record.minor, record.patch);
        LOG(": %s\n", record.folder.c_str());
    }
    LOG("----------------------\n");
}

// The full load of one folder: main library, its dependents, the tables, phases 1 and 2.
int loadFolder(GlobalData& data, const std::string& folder)
{
    data.loader.UnloadAll();
    int result = data.loader.Load(folder + LibraryFileMain, LibraryIdMain, 0);
    if (result != 0)
        return result;
    LibraryImport imports;
    // A non-zero answer is logged and not treated as a failure; the libraries collected in imports
    // are still loaded.
    const int unknown = data.loader.library(0).GetDynamicImports(imports);
    if (unknown != 0)
        LOG("[WARN INT. ] unknown options: %X\n", unsigned(unknown));
    result = data.loader.Load(folder, imports);
    if (result != 0) {
        LOG("[FAIL LOAD ]\n");
        return result;
    }
    DynamicApi* tables[GlobalData::TableCount];
    data.tables(tables);
    result = data.loader.LoadAllSymbols(tables, GlobalData::TableCount);
    if (result != 0)
        return result;
    data.bindOptionalEntries();
    return data.loader.InitializeAll();
}

const std::string& firstFolder(const char* folder)
{
    // Initialised once, by the first call; later calls get the first folder back whatever they
    // pass. The static storage keeps the pointer put in the store valid after InitializeSdk
    // returns.
    static const std::string first = folder;
    return first;
}

} // namespace

GlobalData* CurrentGlobalData()
{
    return s_data.get();
}

int InitializeSdk(char const* folder, unsigned int options)
{
    LOG("[INIT LIB  ] 0x%X at %s\n-%s\n", options, folder ? folder : "", StaticVersionText);
    if (!folder || !*folder)
        return 15;

    // A repeated start first releases the previous one, so the old tables and libraries are gone
    // before the new state exists.
    FinalizeSdk();
    s_data = std::make_unique<GlobalData>();
    GlobalData& data = *s_data;
    KeyValueStore& store = data.store;
    // The store is complete before the first probe, because libraries are handed it from phase 0
    // on.
    store.AddUint64(KeyTraceLevel, CachedTraceLevel());
    store.AddUint64(KeyStaticMajor, StaticVersionMajor);
    store.AddUint64(KeyStaticMinor, StaticVersionMinor);
    store.AddUint64(KeyStaticPatch, StaticVersionPatch);
    store.AddPointer(KeyBuildNumber, StaticBuildNumber);
    store.AddPointer(KeyBuildDate, StaticBuildDate);
    store.AddPointer(KeyVersionText, StaticVersionText);
    store.AddPointer(KeyPlatformTag, StaticPlatformTag);
    store.AddUint64(KeyOptions, options);
    store.AddPointer(KeyFolder, firstFolder(folder).c_str());
    store.AddUint64(KeyReserved1001, 0);
    store.AddUint64(KeySkipVersionMatch, 0);

    int result = probe(data, folder);
    const char* environment = std::getenv("K7QSDKPATH");
    // Just adds a candidate: its probe result is dropped here and kept in the folder record, while
    // result keeps the answer for the caller's folder.
    if (environment && *environment && acceptFolder(environment, "K7QSDKPATH"))
        probe(data, environment);

    const std::vector<unsigned int> order = candidateOrder(data.path);
    traceCandidates(data.path, order);
    for (unsigned int index : order) {
        FolderRecord& record = data.path.folderList[index];
        if (record.status != 0) {
            // Keeps the first reason found, whereas a failed full load below overwrites it. If the
            // caller's folder gave 1 and the environment's folder then fails its full load with 7,
            // the answer is 7.
            if (result == 0)
                result = record.status;
            continue;
        }
        const int status = loadFolder(data, record.folder);
        if (status != 0) {
            data.path.folderList[index].status = status;
            result = status;
            continue;
        }
        data.selectedFolder = int(index);
        traceCandidates(data.path, order);
        LOG("-%s\n[OK INIT   ]\n", StaticVersionText);
        return 0;
    }
    traceCandidates(data.path, order);
    FinalizeSdk();
    LOG("[FAIL INIT ] error %d\n", result);
    return result;
}

void FinalizeSdk()
{
    if (!s_data)
        return;
    // The tables are cleared while the libraries are still loaded, so no entry pointer in them
    // outlives the code it points to.
    s_data->resetTables();
    s_data->loader.UnloadAll();
    s_data.reset();
}

char const* GetSdkVersion()
{
    // Static so that the returned pointer outlives the call; the next call rebuilds the text, and
    // an older pointer must not be used after that.
    static std::string text;
    text = StaticVersionText;
    if (s_data) {
        for (unsigned int i = 0; i < s_data->loader.libraryCount(); ++i) {
            text += ' ';
            text += s_data->loader.library(i).buildName;
        }
        const int selected = s_data->selectedFolder;
        if (selected >= 0 && size_t(selected) < s_data->path.folderList.size())
            text += " [" + s_data->path.folderList[selected].folder + "]";
    }
    return text.c_str();
}

int InitializeInternal(InitializePhase phase, IKeyValueStore* store, void const** handles, unsigned int count)
{
    if (!store)
        return 1;
    if (!s_data)
        s_data = std::make_unique<GlobalData>();
    SetCurrentStore(store);
    SetCachedTraceLevel(store->GetUint64(KeyTraceLevel));
    LOG("[INIT INT%u ]\n", unsigned(phase));
    if (phase != InitializePhase1) {
        LOG("[OK INT%u   ]\n", unsigned(phase));
        return 0;
    }
    LOG("+%s\n", StaticVersionText);
    s_data->loader.UnloadAll();
    // At most 20 handles are taken. The earlier libraries are already unloaded at this point, so a
    // refusal leaves none loaded.
    if (count >= 21) {
        LOG("[FAIL INT. ] too many handles %u\n", count);
        LOG("[FAIL LOAD ] %d\n", 16);
        return 16;
    }
    int result = s_data->loader.Load(handles, count);
    if (result != 0) {
        LOG("[FAIL LOAD ] %d\n", result);
        return result;
    }
    DynamicApi* tables[GlobalData::TableCount];
    s_data->tables(tables);
    result = s_data->loader.LoadAllSymbols(tables, GlobalData::TableCount);
    if (result != 0)
        return result;
    s_data->bindOptionalEntries();
    LOG("+%s\n[OK INT%u   ]\n", StaticVersionText, unsigned(phase));
    return 0;
}

} // namespace K7QSDK
