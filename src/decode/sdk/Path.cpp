/*
 * Builds the list of candidate folders, where a record's index equals its position and failures
 * are negative.
 */
#include "decode/sdk/Path.h"

#include "decode/sdk/Log.h"

namespace K7QSDK {

int Path::AddPath(char const* folder)
{
    // Checked first, so a full list answers -1 even for a folder it already holds.
    if (folderList.size() >= MaxFolders) {
        LOG("[FAIL INT. ] too many paths\n");
        return -1;
    }
    std::string text = folder ? folder : "";
    // Done before the comparison so that "/opt/sdk" and "/opt/sdk/" count as duplicates. A null or
    // empty folder becomes "/".
    if (text.empty() || (text.back() != '/' && text.back() != '\\'))
        text += '/';
    for (const FolderRecord& record : folderList) {
        if (record.folder == text) {
            LOG("[FAIL INT. ] path '%s' already exists at index %u\n", folder ? folder : "", record.index);
            return -2;
        }
    }
    FolderRecord record;
    record.index = static_cast<unsigned int>(folderList.size());
    record.folder = text;
    folderList.push_back(record);
    return static_cast<int>(record.index);
}

} // namespace K7QSDK
