#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace K7QSDK {

struct FolderRecord
{
    unsigned int index = 0;
    int status = 1; // 1 when added, then the probe result
    uint32_t major = 0, minor = 0, patch = 0;
    uint32_t minMajor = 0, minMinor = 0, minPatch = 0;
    std::string folder; // always ends in "/"
};

// The candidate folders of one initialisation, in insertion order, at most ten.
class Path
{
public:
    static constexpr size_t MaxFolders = 10;

    // The new record's index; -1 when the list is full, -2 when the folder is already listed.
    int AddPath(char const* folder);

    std::vector<FolderRecord> folderList;
};

} // namespace K7QSDK
