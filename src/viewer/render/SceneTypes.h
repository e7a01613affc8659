#pragma once
// Values every part of the scene graph shares.
#include <cstdint>

namespace SCENE {

enum SceneState : int32_t
{
    Stopped = 0,
    Playing = 1,
    Paused = 2,
};

// Codes a setter queues for the thread that consumes the parameter. The scene uses three of them, the
// video quad all: those the drawing applies go on its display queue, the others on its playback list.
enum ParameterChange : int32_t
{
    SceneStateChanged = 0,
    TimelineChanged = 1,
    ImageCacheChanged = 2,
    BackgroundColorChanged = 3,
    DisplayModeChanged = 5,
    ChannelModeChanged = 7,
    PlayModeChanged = 8,
    ClipModeChanged = 9,
    AspectRatioModeChanged = 10,
    UseShaderChanged = 11,
    UsePrecacheChanged = 12,
    AllowDroppingChanged = 13,
    LoopChanged = 14,
    DropNextRequest = 15,
    ShowDuospanChanged = 16,
    ShowCropGuidesChanged = 17,
    ShowFalseColorChanged = 18,
    ShowVideoClippingChanged = 19,
    ActiveFrameTypeChanged = 20,
    DisplayModeAndFrameTypeChanged = 21,
    RamPercentChanged = 22,
    FpsChanged = 23,
    OutputTransformChanged = 24,
};

enum AutoAdjustFrameRate : int32_t
{
    AutoAdjustReset = 0,
    AutoAdjustStepDown = 1,
    AutoAdjustStepUp = 2,
    AutoAdjustFromMax = 3,
};

// Modes 0 to 6 step 1, 1, 1, 2, -1, -1, -2 frames.
enum PlayMode : int32_t
{
    PlayMode0 = 0,
    PlayMode1 = 1,
    PlayMode2 = 2,
    PlayMode3 = 3,
    PlayMode4 = 4,
    PlayMode5 = 5,
    PlayMode6 = 6,
};

// 0 to 8 fixed steps, then the three fits and a custom factor.
enum ZoomMode : int32_t
{
    ZoomFitWidth = 9,
    ZoomFitHeight = 10,
    ZoomFitBoth = 11,
    ZoomCustom = 12,
};

struct Vertex
{
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    float nx = 0, ny = 0, nz = 0;
};
static_assert(sizeof(Vertex) == 32);

// What the scene window learnt of the graphics card; the Metal scene only keeps a copy.
struct GraphicsCardInfo
{
    bool softwareVertexProcessing = false;
    bool softwareFragmentProcessing = false;
    int32_t maxTextureSize = 0;
};

// The frame rate a requested rate of 0 stands for.
inline constexpr float DefaultFrameRate = 23.976025f;

} // namespace SCENE
