#pragma once

#include "decode/sdk/DynamicLibrary.h"
#include "decode/sdk/k7qsdk_abi.h"

#include <cstdint>
#include <memory>
#include <string>

namespace K7QSDK {

// One loaded SDK library: its identity, versions, build names and its initialise and finalise entries.
class ZarnLibrary
{
public:
    static constexpr unsigned long BuildNameSize = 128;

    ZarnLibrary() = default;
    ~ZarnLibrary();
    ZarnLibrary(const ZarnLibrary&) = delete;
    ZarnLibrary& operator=(const ZarnLibrary&) = delete;

    // 0; 1 cannot open; 7 a required symbol missing; or the non-zero answer of initialise phase 0.
    int Load(std::string const& path, IKeyValueStore* store);
    // Reads the library already opened; runs phase 0 only when a store is given.
    int Load(IKeyValueStore* store);
    // Wraps a handle opened elsewhere; no initialise call.
    int Load(void const* handle);
    void Unload();
    int Initialize(InitializePhase phase, IKeyValueStore* store, void const** handles, unsigned int count);
    void Log() const;
    std::string GetRedirectPath() const;
    int GetDynamicImports(ILibraryImport& imports) const;

    bool isOpen() const { return m_library != nullptr; }
    void const* handle() const { return m_library ? m_library->handle() : nullptr; }
    DynamicLibrary const* library() const { return m_library.get(); }

    uint32_t id = 0;
    uint32_t major = 0, minor = 0, patch = 0;
    uint32_t minMajor = 0, minMinor = 0, minPatch = 0;
    uint32_t staticMajor = 0, staticMinor = 0, staticPatch = 0;
    char buildName[BuildNameSize] = {};
    char staticBuildName[BuildNameSize] = {};
    bool initialised = false;

private:
    void clearFields();

    using InitializeEntry = int (*)(int, IKeyValueStore*, void const**, unsigned int);
    using FinalizeEntry = void (*)();
    InitializeEntry m_initialize = nullptr;
    FinalizeEntry m_finalize = nullptr;
    std::unique_ptr<DynamicLibrary> m_library;
};

} // namespace K7QSDK
