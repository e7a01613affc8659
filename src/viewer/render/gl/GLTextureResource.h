#pragma once

#include "frames/Frame.h"

#include <cstdint>

namespace SCENE {

// One rectangle texture of the video quad's pool.
struct GLTextureResource
{
    uint32_t textureId = 0;
    uint64_t frameNumber = 0;
    TOVA::Frame frame;
    int textureUnit = 0;
    // Storage last allocated; 0 × 0 after creation.
    uint64_t width = 0;
    uint64_t height = 0;
};

// One pixel-unpack buffer of the video quad's pool.
struct GLPBOResource
{
    uint32_t bufferId = 0;
    uint64_t size = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    // GL error at the end of the last upload; 0 when it succeeded.
    int error = 0;
};

} // namespace SCENE
