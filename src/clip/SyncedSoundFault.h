#pragma once

#include <QString>

namespace TOVA {

class Clip;

// Why a render of the clip cannot have the synced sound it was given: a file that was not read, or that
// no longer reads, in one line naming the clip, the file and why; empty when it has its sound or asks for
// none. An audio clip's own file is its picture's absence, not a synced sound, and gives none.
QString syncedSoundFault(Clip const& clip);

// What keeps a render of the clip from being what its look asks, as the renders refuse it before any
// frame: a raw file whose metadata is damaged (metadataFault), a LUT it cannot apply (lookLutFault), else a
// synced sound it cannot read.
QString lookFault(Clip const& clip);

} // namespace TOVA
