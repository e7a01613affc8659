#pragma once

#include "frames/Export3dMode.h"

#include <QString>

namespace LUTLoader {
class TableHold;
} // namespace LUTLoader

namespace TOVA {

class AudioClip;
class Clip;

// Why a render of the clip cannot have the synced sound it was given: a file that was not read, that no
// longer reads or that is cut short, in one line naming the clip, the file and why; empty when it has its
// sound or asks for none. For an audio clip (a sound slug), what of its own file it cannot read: a file cut
// short, an edit past its end, a channel it lacks; its file away is its absence and gives none.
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

// What a sound clip (a sound slug) plays that its file does not hold, in words: a file cut short, an edit
// past its end (kept as it was cut when the file came back shorter), a channel the file lacks; empty when
// the file holds all of it, or is away.
QString soundFileShortfall(AudioClip const& clip);

// What a picture clip's cut plays that its file does not hold (a file copied in part, a take recorded
// again shorter): "its file holds frames 0 to N and the cut plays it to frame M"; empty when the file holds
// the cut, is away, or the clip is sound.
QString pictureFileShortfall(Clip const& clip);

// What a render of the clip says of the synced sound it renders as it reads: a sync recorded at another
// rate than the file has now, converted or said to be off; empty for none.
QString syncedSoundNote(Clip const& clip);

// What keeps a render of the clip from being what its look asks, as the renders refuse it before any
// frame: a raw file whose metadata is damaged (metadataFault), its own sidecar unread (sidecarFault), a LUT
// it cannot apply (lookLutFault), a synced sound it cannot read, else a cut its file no longer holds
// whole (pictureFileShortfall). Each eye of a pair renders with its
// own look, so each is asked, and the eye is named.
QString lookFault(Clip const& clip);
// The same for a render of the 3D mode that holds its LUT tables: the files it reads to check are those its
// frames apply. Of a pair it asks only the eyes the mode renders: one eye alone (Left Eye Only, Right Eye
// Only), the active eye with the 3D output off, both otherwise.
QString lookFault(Clip const& clip, LUTLoader::TableHold& tables, Export3dMode mode);

} // namespace TOVA
