/*
 * Collects dependent libraries through AddLibrary so that LibraryLoader::Load can walk them by
 * index and load them in that order.
 */
#pragma once

#include "decode/sdk/k7qsdk_abi.h"

#include <string>
#include <vector>

namespace K7QSDK {

// The dependent libraries a main library names, in the order added.
class LibraryImport : public ILibraryImport
{
public:
    void AddLibrary(char const* fileName, unsigned int id, unsigned int options) override;
    void Reset() override;
    unsigned int LibraryCount() const override;
    // The pointer refers to the stored entry, so use it before the next AddLibrary or Reset,
    // either of which may invalidate it.
    char const* LibraryFilename(unsigned int index) const override;
    unsigned int LibraryId(unsigned int index) const override;
    unsigned int LibraryOptions(unsigned int index) const override;

private:
    struct Entry
    {
        unsigned int id;
        unsigned int options;
        std::string fileName;
    };
    std::vector<Entry> m_entries;
};

} // namespace K7QSDK
