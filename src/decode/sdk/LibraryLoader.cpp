/*
 * Loads libraries into consecutive slots, binds the function tables to them, initialises them and
 * unloads them again. The slot array, the handle array and the count move together: slots below
 * m_libraryCount are in use. Loading has to come first, because LoadAllSymbols and InitializeAll
 * walk only the counted slots. Failures come back as nonzero codes, and libraries already counted
 * stay loaded until UnloadAll.
 */
#include "decode/sdk/LibraryLoader.h"

#include "decode/sdk/DynamicApi.h"
#include "decode/sdk/Log.h"

namespace K7QSDK {

// The order of the tests decides when several bits are set: with OptionCuda and OptionOpenCL both
// on, a library that is not found answers 3, not 4. With none of the four bits the codes are 2, 7
// and 14.
LibraryCodes CodesForOptions(unsigned int options)
{
    if (options & OptionCuda)
        return {3, 8, 11};
    if (options & OptionOpenCL)
        return {4, 9, 12};
    if (options & OptionMetal)
        return {17, 18, 19};
    if (options & OptionDecoder)
        return {5, 10, 13};
    return {2, 7, 14};
}

// Fills the slot at m_libraryCount but counts it only once the id matches, so a failed load leaves
// the count alone and the next call uses the same slot.
int LibraryLoader::Load(std::string const& path, unsigned int id, unsigned int options)
{
    if (path.empty())
        return 15;
    if (m_libraryCount >= MaxLibraries) {
        LOG("[FAIL INT. ] loading too many libraries");
        return 16;
    }
    ZarnLibrary& library = m_libraries[m_libraryCount];
    const int result = library.Load(path, m_store);
    const LibraryCodes codes = CodesForOptions(options);
    if (result == 0) {
        if (library.id == id) {
            LOG("[OK LOAD   ]\n");
            m_handles[m_libraryCount] = library.handle();
            ++m_libraryCount;
            return 0;
        }
        LOG("[FAIL ID   ] %08X\n", library.id);
        library.Unload();
        return codes.invalid;
    }
    // Only results 1, 7 and 14 are translated by library kind; others pass through. With
    // OptionOpenCL as the only bit, 1 becomes 4 and 14 becomes 12.
    int code = result;
    if (result == 1)
        code = codes.notFound;
    else if (result == 7)
        code = codes.invalid;
    else if (result == 14)
        code = codes.initialiseFailed;
    LOG("[FAIL LOAD ] %d -> %d - %s\n", result, code, path.c_str());
    return code;
}

int LibraryLoader::Load(std::string const& folder, ILibraryImport const& imports)
{
    for (unsigned int i = 0; i < imports.LibraryCount(); ++i) {
        const char* fileName = imports.LibraryFilename(i);
        // Folder and name are joined without a separator, so the folder must bring its own
        // trailing slash, as Path::AddPath supplies.
        const int result =
            Load(folder + (fileName ? fileName : ""), imports.LibraryId(i), imports.LibraryOptions(i));
        if (result != 0)
            return result;
        // The successful Load has just raised the count, so the new library sits one slot below
        // it.
        if (!ValidateLibraryVersion(m_libraryCount - 1))
            return 6;
    }
    return 0;
}

int LibraryLoader::Load(void const** handles, unsigned int count)
{
    // Room for the whole batch is checked before any slot is filled: 18 loaded libraries plus 3
    // handles make 21, which answers 16 with nothing taken.
    if (m_libraryCount + count > MaxLibraries) {
        LOG("[FAIL INT. ] too many handles %u\n", m_libraryCount + count);
        return 16;
    }
    for (unsigned int i = 0; i < count; ++i) {
        ZarnLibrary& library = m_libraries[m_libraryCount];
        // A null array hands every slot a null handle. Neither id nor version is compared on this
        // path.
        const int result = library.Load(handles ? handles[i] : nullptr);
        if (result != 0)
            return result;
        m_handles[m_libraryCount] = library.handle();
        ++m_libraryCount;
    }
    return 0;
}

int LibraryLoader::LoadAllSymbols(DynamicApi* const* tables, unsigned int count)
{
    IKeyValueStore* store = CurrentStore();
    const unsigned long long mask = store ? store->GetUint64(KeyOptions) : 0;
    const bool skipMatch = store && store->GetUint64(KeySkipVersionMatch) == 1;
    bool haveReference = false;
    uint32_t referenceMajor = 0, referenceMinor = 0;

    for (unsigned int t = 0; t < count; ++t) {
        DynamicApi* table = tables[t];
        if (!table)
            continue;
        // A table without options is always bound; the others need a bit in common with the
        // store's mask. With no store the mask is 0, so just the tables without options remain.
        if (table->Options() != 0 && (mask & table->Options()) == 0) {
            LOG("[SKIP SYM  ] %s\n", table->Name());
            continue;
        }
        LOG("[LOAD SYM  ] %s\n", table->Name());
        table->Reset();
        const ZarnLibrary* source = nullptr;
        // The lowest slot whose LoadSymbols succeeds becomes the table's source.
        for (unsigned int i = 0; i < m_libraryCount && !source; ++i) {
            if (table->LoadSymbols(m_libraries[i].library()))
                source = &m_libraries[i];
        }
        const int invalid = CodesForOptions(table->Options()).invalid;
        if (!source) {
            LOG("[FAIL SYM  ] %s\n", table->Name());
            // Tables bound in earlier rounds are reset too, so a missing table does not leave a
            // half-bound set behind.
            for (unsigned int r = 0; r <= t; ++r) {
                if (tables[r])
                    tables[r]->Reset();
            }
            return invalid;
        }
        if (skipMatch) {
            LOG("[TEST  TEST] SKIPPING MATCH\n");
        } else if (!haveReference) {
            // The first bound table's library sets the version that later sources must share.
            // Patch is not compared: 8.1.0 goes with 8.1.3 but not with 8.2.0.
            haveReference = true;
            referenceMajor = source->major;
            referenceMinor = source->minor;
        } else if (source->major != referenceMajor || source->minor != referenceMinor) {
            LOG("[FAIL MATCH] version ");
            LOG("%u.%u.%u\n", source->major, source->minor, source->patch);
            return invalid;
        }
        LOG("[OK SYM    ] %s\n", table->Name());
    }
    return 0;
}

int LibraryLoader::InitializeAll()
{
    // Every library completes phase 1 before any enters phase 2. Each call receives the full
    // handle list, so all loading must be done by now.
    for (InitializePhase phase : {InitializePhase1, InitializePhase2}) {
        LOG("[INIT%u     ]\n", unsigned(phase));
        for (unsigned int i = 0; i < m_libraryCount; ++i) {
            const int result = m_libraries[i].Initialize(phase, m_store, m_handles, m_libraryCount);
            if (result != 0) {
                LOG("[FAIL INIT%u] library %08X\n", unsigned(phase), m_libraries[i].id);
                return result;
            }
        }
        LOG("[OK INIT%u  ]\n", unsigned(phase));
    }
    return 0;
}

bool LibraryLoader::ValidateLibraryVersion(unsigned int slot) const
{
    const ZarnLibrary& library = m_libraries[slot];
    // Patch plays no part in this direction: against a static version of 8.5.1, a library at 8.5.0
    // passes and one at 8.4.9 fails.
    if (library.major < StaticVersionMajor ||
        (library.major == StaticVersionMajor && library.minor < StaticVersionMinor)) {
        LOG("[FAIL VER  ] (%u) dynamic version below ", slot);
        LOG("%u.%u.%u\n", StaticVersionMajor, StaticVersionMinor, StaticVersionPatch);
        return false;
    }
    // The opposite direction does count the patch: a library that demands at least 8.5.2 is
    // refused by a static 8.5.1.
    const bool tooNew = library.minMajor > StaticVersionMajor ||
                        (library.minMajor == StaticVersionMajor && library.minMinor > StaticVersionMinor) ||
                        (library.minMajor == StaticVersionMajor && library.minMinor == StaticVersionMinor &&
                         library.minPatch > StaticVersionPatch);
    if (tooNew) {
        LOG("[FAIL VER  ] (%u) static version too old: ", slot);
        LOG("%u.%u.%u\n", StaticVersionMajor, StaticVersionMinor, StaticVersionPatch);
        return false;
    }
    return true;
}

void LibraryLoader::UnloadAll()
{
    // Dependents occupy higher slots than the main library, so they go before it. Decrementing
    // inside the condition lets the unsigned counter stop cleanly at 0.
    for (unsigned int i = m_libraryCount; i-- > 0;)
        m_libraries[i].Unload();
    // A probe's library may sit in slot 0 uncounted when its identity check failed; it was unloaded then.
    for (auto& handle : m_handles)
        handle = nullptr;
    m_libraryCount = 0;
}

} // namespace K7QSDK
