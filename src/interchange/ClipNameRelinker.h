#pragma once

#include "interchange/EditEntry.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <vector>

class QFileInfo;

namespace import {

// Finds the raw clip files of entries named by clip name: the name occurring anywhere in a found file's
// path without its last 8 characters (the segment suffix), letter case ignored.
//   LastFileWins (EDL, ALE): every matching file is taken, so the last one met stays; the right eye of a
//   3D entry is sought too, and a found entry stops being a slug.
//   RecordedSize (xmeml): a file of the recorded size (or any, with none recorded) settles the entry; one
//   of another size is kept provisionally until a better one turns up.
// Names are looked up in a hash of the path's windows of each name length instead of against every
// entry, which keeps ten thousand files over ten thousand entries in milliseconds.
class ClipNameRelinker
{
public:
    enum class Match
    {
        LastFileWins,
        RecordedSize,
    };

    ClipNameRelinker(EditEntryList const& entries, Match match, Progress const& progress);

    // Sets the progress text and walks every search folder.
    void relinkFiles(QStringList const& searchPaths);
    void updateFileInEditMap(QFileInfo const& file);

    // Whether some entry's file is not linked.
    static bool needToRelink(EditEntryList const& entries);
    // Accepts the provisional files and logs the entries left without one (xmeml).
    static void checkFiles(EditEntryList const& entries, Progress const& progress);

private:
    struct Target
    {
        int entry;
        bool rightEye;
    };

    void index(int entry, QString const& name, bool rightEye);
    void matchLastFileWins(EditEntry& entry, bool left, bool right, QString const& path);
    void matchRecordedSize(EditEntry& entry, QFileInfo const& file);

    EditEntryList m_entries;
    Match m_match;
    Progress const& m_progress;
    // Name length → case-folded name → who bears it.
    std::map<int, QHash<QString, std::vector<Target>>> m_names;
};

} // namespace import
