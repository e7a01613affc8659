#pragma once

namespace ZarnImageProcessing {
class Context;
} // namespace ZarnImageProcessing

namespace K7Q {
class Context;
} // namespace K7Q

namespace OpenCL {
class Context;
} // namespace OpenCL

namespace Metal {
class Context;
} // namespace Metal

namespace Effect {
class Context;
} // namespace Effect

namespace TOVA {

// The processing contexts handed to every decode-graph builder; owned by the timeline context, not by this.
class Context
{
public:
    ZarnImageProcessing::Context* imageProcessingContext = nullptr;
    K7Q::Context* decodeContext = nullptr;
    OpenCL::Context* openCLContext = nullptr;
    Metal::Context* metalContext = nullptr;
    Effect::Context* effectContext = nullptr;
};

} // namespace TOVA
