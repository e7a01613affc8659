#pragma once
// Frame dumps of a program run: the raw bytes of each frame and a JSON record beside them.
#include "platform/sdi/sim/SdiFrameRecord.h"

#include <string>

namespace SdiSim {

// "<serial>-<sequence>" with the serial reduced to letters, digits, '-' and '_', so that a card's name
// cannot lead outside the folder.
std::string frameDumpBaseName(FrameRecord const& frame);

// Writes "<base>.raw" and "<base>.json" into the folder (made when missing), each through a temporary
// file; false when either cannot be written.
bool dumpFrame(std::string const& folder, FrameRecord const& frame, uint8_t const* bytes, size_t size);

// The JSON record of a frame, as written beside its bytes.
std::string frameRecordJson(FrameRecord const& frame);

} // namespace SdiSim
