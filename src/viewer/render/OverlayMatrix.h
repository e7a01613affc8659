#pragma once

#include "viewer/render/IScene.h"

namespace SCENE {

// The projection of the overlays: pixels from the top right corner of the view, x to the left, y down.
inline void overlayMatrix(IScene* scene, float* m, float zScale, float zOffset)
{
    unsigned long w = 1024, h = 768;
    if (scene)
        scene->getSize(w, h);
    float const fw = float(w), fh = float(h);
    float const values[16] = {2.0f / (0.0f - fw),
                              0,
                              0,
                              -fw / (0.0f - fw),
                              0,
                              2.0f / (0.0f - fh),
                              0,
                              -fh / (0.0f - fh),
                              0,
                              0,
                              zScale,
                              zOffset,
                              0,
                              0,
                              0,
                              1};
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
}

} // namespace SCENE
