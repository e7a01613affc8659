/*
 * Owns one opened library from load to unload. The three Load overloads end in the store variant,
 * which checks the required symbols, runs phase 0 if a store is given and copies identity,
 * versions and build names into the object. Unload finalises what was initialised, closes the
 * library and clears the fields; it also runs on failure and on destruction, so an object can be
 * loaded again. Redirect and imports are optional entries, looked up when asked for.
 */
#include "decode/sdk/ZarnLibrary.h"

#include "decode/sdk/Log.h"
#include "decode/sdk/StringTransfer.h"

#include <cstring>

namespace K7QSDK {

namespace {

// The fourteen required symbols, read into a local record before they are trusted.
struct RequiredSymbols
{
// Turns each line of the list into a typed pointer, such as uint32_t (*LibId)(void), which stays
// null until it is found.
#define K7QSDK_SYMBOL_MEMBER(member, symbol, result, params) result(*member) params = nullptr;
    K7QSDK_LIBRARY_REQUIRED_SYMBOLS(K7QSDK_SYMBOL_MEMBER)
#undef K7QSDK_SYMBOL_MEMBER

    bool lookUp(DynamicLibrary const& library)
    {
        bool all = true;
// The lookup stands in front of "&& all", so one missing symbol does not cut short the search for
// the others.
#define K7QSDK_SYMBOL_LOOKUP(member, symbol, result, params)                                                 \
    all = library.getSymbol(false, reinterpret_cast<void**>(&member), #symbol) && all;
        K7QSDK_LIBRARY_REQUIRED_SYMBOLS(K7QSDK_SYMBOL_LOOKUP)
#undef K7QSDK_SYMBOL_LOOKUP
        return all;
    }
};

} // namespace

ZarnLibrary::~ZarnLibrary()
{
    Unload();
}

int ZarnLibrary::Load(std::string const& path, IKeyValueStore* store)
{
    Unload();
    LOG("[LOAD LIB  ] %s\n", path.c_str());
    std::string error;
    m_library = DynamicLibrary::load(path, error);
    if (!m_library) {
        LOG("[FAIL LOAD ] %s\n", error.c_str());
        return 1;
    }
    return Load(store);
}

int ZarnLibrary::Load(IKeyValueStore* store)
{
    if (!m_library)
        return 1;
    RequiredSymbols symbols;
    if (!symbols.lookUp(*m_library)) {
        Unload();
        LOG("[FAIL SYM  ] API\n");
        return 7;
    }
    m_initialize = symbols.Initialize;
    m_finalize = symbols.Finalize;
    if (store) {
        LOG("[INIT0     ]\n");
        initialised = true;
        const int result = m_initialize(InitializePhase0, store, nullptr, 0);
        if (result != 0) {
            // A library that refused phase 0 is unloaded without finalising it.
            initialised = false;
            Unload();
            LOG("[FAIL INIT0] %d\n", result);
            return result;
        }
        LOG("[OK INIT0  ]\n");
    }
    id = symbols.LibId();
    major = symbols.LibMajor();
    minor = symbols.LibMinor();
    patch = symbols.LibPatch();
    minMajor = symbols.MinMajor();
    minMinor = symbols.MinMinor();
    minPatch = symbols.MinPatch();
    staticMajor = symbols.StaticMajor();
    staticMinor = symbols.StaticMinor();
    staticPatch = symbols.StaticPatch();
    // Copied into the object, at most 127 characters plus the terminator, so the name does not
    // depend on library memory. A null name leaves the field as it was.
    if (const char* name = symbols.BuildName())
        SafeStringCopy(buildName, BuildNameSize - 1, name);
    if (const char* name = symbols.StaticBuildName())
        SafeStringCopy(staticBuildName, BuildNameSize - 1, name);
    Log();
    return 0;
}

int ZarnLibrary::Load(void const* handle)
{
    Unload();
    m_library = DynamicLibrary::load(handle);
    if (!m_library)
        return 1;
    // The typed null picks the store overload, since a bare nullptr would fit the handle overload
    // equally well. Without phase 0 the initialised flag stays false, so Unload does not finalise
    // such a library unless Initialize was called on it later.
    return Load(static_cast<IKeyValueStore*>(nullptr));
}

void ZarnLibrary::Unload()
{
    // Finalise runs while the code is still mapped, and the fields are cleared last because the
    // log lines need id and buildName.
    if (m_finalize && initialised) {
        LOG("[FINALIZE  ] %08X %s\n", id, buildName);
        m_finalize();
    }
    m_finalize = nullptr;
    if (m_library) {
        // The id is still 0 when loading stopped before the identity was read, as after a missing
        // symbol or a refused phase 0.
        if (id != 0)
            LOG("[UNLOAD LIB] %08X %s\n", id, buildName);
        else
            LOG("[UNLOAD LIB]\n");
        std::string error;
        m_library->unload(error);
        m_library.reset();
    }
    clearFields();
}

void ZarnLibrary::clearFields()
{
    id = major = minor = patch = 0;
    minMajor = minMinor = minPatch = 0;
    staticMajor = staticMinor = staticPatch = 0;
    std::memset(buildName, 0, sizeof buildName);
    std::memset(staticBuildName, 0, sizeof staticBuildName);
    m_initialize = nullptr;
    m_finalize = nullptr;
    initialised = false;
}

int ZarnLibrary::Initialize(InitializePhase phase, IKeyValueStore* store, void const** handles,
                            unsigned int count)
{
    if (!m_initialize)
        return 1;
    // Set whatever the answer will be, so a library that fails here is still finalised on unload,
    // unlike one that refuses phase 0 in Load.
    initialised = true;
    return m_initialize(phase, store, handles, count);
}

void ZarnLibrary::Log() const
{
    LOG("\tLibrary ID            : %08X\n", id);
    LOG("\tVersion               : ");
    LOG("%u.%u.%u\n", major, minor, patch);
    LOG("\tMin static SDK version: ");
    LOG("%u.%u.%u\n", minMajor, minMinor, minPatch);
    LOG("\tStatic lib in dyn ver : ");
    LOG("%u.%u.%u\n", staticMajor, staticMinor, staticPatch);
    LOG("\tDynamic build name    : %s\n", buildName);
    LOG("\tStatic lib in dyn name: %s\n", staticBuildName);
}

std::string ZarnLibrary::GetRedirectPath() const
{
    if (!m_library)
        return {};
    const char* (*redirect)() = nullptr;
    if (!m_library->getSymbol(false, reinterpret_cast<void**>(&redirect), "ZARN_REDIRECT"))
        return {};
    const char* folder = redirect();
    return folder ? std::string(folder) : std::string();
}

int ZarnLibrary::GetDynamicImports(ILibraryImport& imports) const
{
    // -1 means that nothing is open; 0 also covers a library without this entry, which then names
    // no dependents.
    if (!m_library)
        return -1;
    unsigned int (*entry)(ILibraryImport&) = nullptr;
    if (!m_library->getSymbol(false, reinterpret_cast<void**>(&entry), "ZARN_IMPORTS"))
        return 0;
    return static_cast<int>(entry(imports));
}

} // namespace K7QSDK
