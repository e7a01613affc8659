#pragma once

#include <QString>

namespace LUTLoader {
class TableHold;
} // namespace LUTLoader

namespace TOVA {

class Clip;

// Why a render of the clip cannot have the synced sound it was given: a file that was not read, or that
// no longer reads, in one line naming the clip, the file and why; empty when it has its sound or asks for
// none. An audio clip's own file is its picture's absence, not a synced sound, and gives none.
QString syncedSoundFault(Clip const& clip);

// Why the clip (or an eye of a pair) carries another look than its own sidecar's: the sidecar is there but
// did not read. The file and the reader's reason, with the eye it belongs to ("right eye", empty for a clip
// of one picture); empty path when every sidecar there was read.
struct UnreadOwnSidecar
{
    QString eye;
    QString path;
    QString reason;
};
UnreadOwnSidecar unreadOwnSidecar(Clip const& clip);
// The same in one line naming the clip, the file and why; empty when there is none.
QString sidecarFault(Clip const& clip);

// What keeps a render of the clip from being what its look asks, as the renders refuse it before any
// frame: a raw file whose metadata is damaged (metadataFault), its own sidecar unread (sidecarFault), a LUT
// it cannot apply (lookLutFault), else a synced sound it cannot read. Each eye of a pair renders with its
// own look, so each is asked, and the eye is named.
QString lookFault(Clip const& clip);
// The same for a render that holds its LUT tables: the files it reads to check are those its frames apply.
QString lookFault(Clip const& clip, LUTLoader::TableHold& tables);

} // namespace TOVA
