#pragma once

#include "imaging/core/EffectImageBufferSettings.h"

#include <boost/function.hpp>

#include <cstdint>
#include <string>

namespace OpenCL {
class Context;
} // namespace OpenCL

namespace ZarnImageProcessing {
class CpuMemoryPool;
} // namespace ZarnImageProcessing

namespace Effect {

class Caches;

// The working context an effect is applied with. A context made from scratch owns fresh caches; copies and
// assigned contexts share the caches of their source without owning them, so the owner must outlive them.
class Context
{
public:
    // Sets up the OpenCL context of a Context (the OpenCL module registers it); answers whether it worked.
    using OpenCLSetupHook = boost::function<bool(Context&)>;

    Context();
    Context(const Context& other);
    Context& operator=(const Context& other);
    ~Context();

    void deleteCaches();

    // threadCount = floor((hardware threads - 1) * fraction + 0.5), at least 1.
    void setThreadThrottle(float fraction);
    void setThreadThrottle(float fraction, unsigned hardwareThreads);
    void setNoOfThreads(int count);
    int noOfThreads() const { return threadCount; }

    // Binds the caches' five hooks to the pool, which must outlive the caches.
    void bindCpuMemoryPool(ZarnImageProcessing::CpuMemoryPool& pool);

    // False, with a logged error, while no OpenCL module has registered its set-up.
    bool setupOCL();
    bool setupOCL(const std::string& sourceDir);
    static void setOpenCLSetupHook(OpenCLSetupHook hook);

    void displayValues() const;

    ImageBufferSettings bufferSettings;
    std::int32_t frameNumber = 0;
    bool isBGR = false;
    bool isSMPTERestricted = false;
    std::int32_t oclDeviceChoice = 0; // -1 asks for the GPU with the most compute units
    std::string oclSourceDir;
    OpenCL::Context* oclContext = nullptr; // not owned
    std::int64_t oclStreamId = 0;
    Caches* caches;
    bool ownsCaches = true;

private:
    std::int32_t threadCount = 1;
};

} // namespace Effect
