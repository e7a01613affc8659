#pragma once

#include <cstdint>

namespace SCENE {

// The vertex layout all four pipelines read: three fields of four floats, 48 bytes.
struct MetalVertex
{
    float position[4];
    float texCoord[4];
    float attribute[4];
};
static_assert(sizeof(MetalVertex) == 48);

// Fragment bytes 1 of the video quad and pixel mask pipelines: the picture's size and pixel type, and the
// channel it shows.
struct ImageBlock
{
    float width;
    float height;
    int32_t pixelType;
    int32_t channelMode;
};
static_assert(sizeof(ImageBlock) == 16);

// Registers the eight shader functions of the viewer in the default library; later calls do nothing.
void registerSceneShaders();

} // namespace SCENE
