// The lifecycle of ZARNK7Q.so and the dependent libraries it names.
#include "LibraryState.h"
#include "decode/sdk/k7qsdk_abi.h"

extern "C" {

// Any other phase, or a null store, changes nothing and still returns 0.
int ZARN_LIB_INITIALIZE(int phase, K7QSDK::IKeyValueStore* store, void const**, unsigned int)
{
    // Phase 0 runs on every probe, before the loader may unload us again: it starts no thread.
    if (phase == K7QSDK::InitializePhase0 && store) {
        const auto* folder = static_cast<const char*>(store->GetPointer(K7QSDK::KeyFolder));
        k7qlib::LibraryState::instance().configure(store->GetUint64(K7QSDK::KeyTraceLevel),
                                                   store->GetUint64(K7QSDK::KeyOptions), folder);
        // Must follow configure(), which sets the switch that trace() tests; in the other order
        // the first probe would print nothing.
        k7qlib::LibraryState::instance().trace("[K7Q] %s phase 0, options 0x%llX\n", ZARN_LIB_BUILD_NAME(),
                                               store->GetUint64(K7QSDK::KeyOptions));
    }
    return 0;
}

void ZARN_LIB_FINALIZE(void)
{
    // The state object itself survives, so a later call finds an emptied instance and not a
    // dangling one.
    k7qlib::LibraryState::instance().finalize();
}

const char* ZARN_REDIRECT(void)
{
    return nullptr;
}

// Depends on the options stored in phase 0. Before that the mask is 0 and no library is added.
unsigned int ZARN_IMPORTS(K7QSDK::ILibraryImport& imports)
{
    struct Dependent
    {
        const char* file;
        uint32_t id;
        uint32_t option;
    };
    static constexpr Dependent kDependents[] = {
        {K7QSDK::LibraryFileCuda, K7QSDK::LibraryIdCuda, K7QSDK::OptionCuda},
        {K7QSDK::LibraryFileOpenCL, K7QSDK::LibraryIdOpenCL, K7QSDK::OptionOpenCL},
        {K7QSDK::LibraryFileDecoder, K7QSDK::LibraryIdDecoder, K7QSDK::OptionDecoder},
        {K7QSDK::LibraryFileMetal, K7QSDK::LibraryIdMetal, K7QSDK::OptionMetal},
    };
    const unsigned long long mask = k7qlib::LibraryState::instance().options();
    // Each row is tested alone, in table order: a mask of OptionCuda | OptionDecoder adds those
    // two, CUDA first. A further dependent needs only a new row.
    for (const Dependent& d : kDependents)
        if (mask & d.option)
            imports.AddLibrary(d.file, d.id, d.option);
    return 0;
}

} // extern "C"
