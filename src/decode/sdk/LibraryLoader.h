#pragma once

#include "decode/sdk/ZarnLibrary.h"

#include <string>

namespace K7QSDK {

class DynamicApi;

// Result codes of one library by its options: the first option bit set, tested in the order 1, 2, 8, 4.
struct LibraryCodes
{
    int notFound;
    int invalid;
    int initialiseFailed;
};
LibraryCodes CodesForOptions(unsigned int options);

// Up to twenty loaded libraries; the main library in slot 0, its dependents after it.
class LibraryLoader
{
public:
    static constexpr unsigned int MaxLibraries = 20;

    explicit LibraryLoader(IKeyValueStore* store) : m_store(store) {}

    int Load(std::string const& path, unsigned int id, unsigned int options);
    int Load(std::string const& folder, ILibraryImport const& imports);
    int Load(void const** handles, unsigned int count);
    int LoadAllSymbols(DynamicApi* const* tables, unsigned int count);
    int InitializeAll();
    bool ValidateLibraryVersion(unsigned int slot) const;
    // Unloads every library, last first.
    void UnloadAll();

    unsigned int libraryCount() const { return m_libraryCount; }
    ZarnLibrary& library(unsigned int slot) { return m_libraries[slot]; }
    ZarnLibrary const& library(unsigned int slot) const { return m_libraries[slot]; }

private:
    IKeyValueStore* m_store;
    ZarnLibrary m_libraries[MaxLibraries];
    void const* m_handles[MaxLibraries] = {};
    unsigned int m_libraryCount = 0;
};

} // namespace K7QSDK
