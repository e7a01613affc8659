#pragma once

#include "platform/metal/Types.h"

#include <array>

namespace MTL {

enum class LoadAction : uint64_t
{
    DontCare = 0, // the CPU device keeps what the texture holds
    Load = 1,
    Clear = 2,
};

enum class StoreAction : uint64_t
{
    DontCare = 0, // the CPU device keeps what was drawn
    Store = 1,
};

struct ClearColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;
};

struct RenderPassColorAttachmentDescriptor
{
    TexturePtr texture;
    LoadAction loadAction = LoadAction::DontCare;
    StoreAction storeAction = StoreAction::DontCare;
    ClearColor clearColor;
};

// Where a render pass draws: colour attachment 0.
struct RenderPassDescriptor
{
    std::array<RenderPassColorAttachmentDescriptor, 1> colorAttachments;
};

} // namespace MTL
