#pragma once

#include "platform/metal/Command.h"

namespace MTL {

// Draws a render pass into its colour attachment the way a GPU does: clip-space positions divided by w,
// y flipped so that +y is up, pixel centres at .5, 1/256-pixel vertex snapping, the top-left fill rule
// (a pixel centre on an edge shared by two triangles is covered once), perspective-correct varyings,
// blending in float and the result rounded to the attachment's format. Rows are split into bands for the
// thread pool, each band drawing every triangle in order; synchronous draws the bands one after another.
class Rasteriser
{
public:
    static void run(const RenderPassCommand& pass, bool synchronous);
};

} // namespace MTL
