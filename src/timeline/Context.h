#pragma once

// Stand-in until the timeline model is built: the processing contexts handed to every decode-graph builder.

namespace ZarnImageProcessing {
class Context;
} // namespace ZarnImageProcessing

namespace OpenCL {
class Context;
} // namespace OpenCL

namespace Metal {
class Context;
} // namespace Metal

namespace TOVA {

class Context
{
public:
    ZarnImageProcessing::Context* imageProcessingContext = nullptr;
    OpenCL::Context* openCLContext = nullptr;
    Metal::Context* metalContext = nullptr;
};

} // namespace TOVA
