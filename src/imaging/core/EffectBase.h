#pragma once

#include <cstdint>
#include <string>

namespace Effect {

class Context;

enum Implementation : std::int32_t
{
    Implementation_CPU = 0,
    Implementation_SSE = 1,
    Implementation_OCL = 2
};

// Abstract base of the image effects: a name, the implementation it runs on and a few tuning values.
class Base
{
public:
    Base() = default;
    virtual ~Base();

    virtual bool supportsThumbnails() const { return false; }
    virtual bool hasValidSettings() const = 0;
    virtual bool hasCPUImplementation() const = 0;
    virtual bool hasSSEImplementation() const = 0;
    virtual bool hasOCLImplementation() const = 0;
    virtual Implementation useImplementation() const { return implementation; }
    virtual void setImplementation(Implementation value) { implementation = value; }
    virtual bool useSSE() const { return implementation == Implementation_SSE; }
    virtual bool useOCL() const { return implementation == Implementation_OCL; }
    virtual void setup(Context const&) {}
    virtual std::string details() const { return std::string(); }
    virtual void setVersion(int value) { version = value; }
    virtual void setGPUTileSize(int value) { gpuTileSizeValue = value; }
    virtual int gpuTileSize() { return gpuTileSizeValue; }
    virtual void setUnrollSize(int value) { unrollSizeValue = value; }
    virtual int unrollSize() { return unrollSizeValue; }

    // The name with the implementation it runs on: " CPU", " SSE" or " OCL:".
    std::string name() const;
    int getVersion() const { return version; }

protected:
    std::string effectName;

private:
    Implementation implementation = Implementation_SSE;
    int version = 1;
    int gpuTileSizeValue = 256;
    int unrollSizeValue = 0;
};

} // namespace Effect
