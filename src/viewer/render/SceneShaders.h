#pragma once

namespace SCENE {

// The vertex layout all four pipelines read: three fields of four floats, 48 bytes.
struct MetalVertex
{
    float position[4];
    float texCoord[4];
    float attribute[4];
};
static_assert(sizeof(MetalVertex) == 48);

// Registers the eight shader functions of the viewer in the default library; later calls do nothing.
void registerSceneShaders();

} // namespace SCENE
