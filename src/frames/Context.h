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

namespace LUTLoader {
class TableHold;
} // namespace LUTLoader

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
    // The LUT tables of the render a graph is built for, which its request holds; none for the viewer, whose
    // graphs read the table cache.
    LUTLoader::TableHold* lutTables = nullptr;
};

enum class ProcessingEngine
{
    Cpu,
    OpenCL,
    Metal
};

// What frames are processed on: OpenCL while its context is open, else Metal while its context is, else the
// CPU. Every reader that asks which back end runs asks this.
ProcessingEngine processingEngine(Context const& context);

} // namespace TOVA
