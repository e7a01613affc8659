#pragma once

#include <QString>

namespace TOVA {
class Clip;
}

// The image pipeline a built-in preset asks for a clip: "ACES" for ACES pixels, "Full" for colour
// version 3, else none.
QString imagePipelineForClip(TOVA::Clip const& clip);
