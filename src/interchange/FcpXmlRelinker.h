#pragma once

#include "interchange/EditEntry.h"

#include <QStringList>

class QFileInfo;

namespace import {

// The relinking of Final Cut X documents, whose entries record the absolute path of their media.
// Without search folders an entry is linked where a file exists at its recorded path. With them, two
// walks over raw clip and audio files: the first takes a file found in a folder of the recorded parent
// folder's name (the recorded path when a file is there, else the one found), the second any file whose
// name holds the entry's name. The first file met wins.
class FcpXmlRelinker
{
public:
    FcpXmlRelinker(EditEntryList const& entries, Progress const& progress);

    void relinkFiles(QStringList const& searchPaths);
    void relinkFile(QFileInfo const& file, int pass);

private:
    EditEntryList m_entries;
    Progress const& m_progress;
};

} // namespace import
