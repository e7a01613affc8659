#pragma once

#include <QString>

namespace TOVA {

class Clip;

// Why a render of the clip cannot be what it was shot as: a raw file (an eye's, for a pair) whose own
// metadata does not read whole, so the look it was shot with and its metadata are partly lost. One line
// naming the clip and the file; empty when every raw file of the clip reads whole.
QString metadataFault(Clip const& clip);

} // namespace TOVA
