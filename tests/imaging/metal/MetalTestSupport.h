// What the Metal runtime tests share: an enabled context, images in pooled Metal buffers, a graph run of
// Metal components with its resources released at the end.
#pragma once

#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/cpu/PixelTypeConvert_ToBgr8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToBgra8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToR210_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb10_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgb8_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16Swapped_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToRgba16_Component.h"
#include "imaging/cpu/PixelTypeConvert_ToUYUV_Component.h"
#include "imaging/cpu/PixelTypeConvert_Tov210_Component.h"
#include "imaging/cpu/PixelTypeConvert_Toy420_Component.h"
#include "imaging/metal/Context.h"
#include "imaging/metal/MetalComponent.h"
#include "imaging/metal/MetalMemImageParameter.h"
#include "imaging/metal/MetalResource.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace metaltest {

using namespace ZarnImageProcessing;

// A frame the twin tests run on.
struct TestFrame
{
    PixelType type;
    std::uint64_t width, height;
};

// The test name of a frame, "BGR8_37x23"; `halfName` names the half-float type.
inline std::string testFrameName(TestFrame const& frame, char const* halfName = "RBHF")
{
    // Any type other than BGR8 and RB6I gets halfName, so a suite with two such types at one size
    // would produce the same name twice, which gtest does not accept.
    char const* type = frame.type == PixelType_BGR8   ? "BGR8"
                       : frame.type == PixelType_RB6I ? "RB6I"
                                                      : halfName;
    return std::string(type) + "_" + std::to_string(frame.width) + "x" + std::to_string(frame.height);
}

// An enabled context on the first device, for one test.
struct EnabledContext
{
    // The empty device list is installed before enabling, so the outcome does not depend on the
    // OpenCL devices of the machine. gtest's fatal assertions cannot be used in a constructor, so
    // the result is kept in `enabled` and each fixture has to check it.
    EnabledContext()
    {
        Metal::Context::setOpenCLDeviceListProvider([] { return std::vector<Metal::OpenCLDeviceRecord>(); });
        enabled = metal.enable();
    }
    // The provider is static state of the context class and would outlive this object, so it is
    // reset here, after the context has been disabled.
    ~EnabledContext()
    {
        metal.disable();
        Metal::Context::setOpenCLDeviceListProvider({});
    }
    Metal::Context metal;
    bool enabled = false;
};

// The standard fixes the output of mt19937, so a seed gives the same bytes on every platform. Each
// byte is the low eight bits of one draw.
inline std::vector<unsigned char> randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(count);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(random());
    return bytes;
}

// A Metal image of the given bytes.
inline boost::shared_ptr<MetalMemImageParameter> metalImage(Metal::Context& metal, PixelType type,
                                                            std::uint64_t width, std::uint64_t height,
                                                            std::uint64_t pixelSize,
                                                            const std::vector<unsigned char>& bytes)
{
    // Rows are taken as tightly packed, so bytes should hold width * height * pixelSize; this is
    // not checked. Errors are reported with EXPECT because ASSERT cannot be used in a function
    // that returns a value, so an image comes back even after a failed write.
    int error = 0;
    auto image = boost::make_shared<MetalMemImageParameter>("image");
    // Written explicitly: a buffer the pool hands out again keeps its old contents.
    image->buffer = metal.createBuffer(bytes.size(), nullptr, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(metal.writeBuffer(image->buffer, bytes.data(), bytes.size()), 0);
    image->width = width;
    image->height = height;
    image->pixelSize = pixelSize;
    image->stride = width * pixelSize;
    // Three channels of 16 bits are set whatever the type; a caller for whom that matters changes
    // them afterwards, as onDevice does.
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelType = type;
    image->bufferSize = bytes.size();
    return image;
}

// A host image's pixels in a Metal buffer with the same description.
inline boost::shared_ptr<MetalMemImageParameter> onDevice(Metal::Context& metal,
                                                          const HostImageParameter& host)
{
    // Copies the whole host buffer. The new image's stride is width times pixel size, so the host
    // rows must be packed the same way.
    const auto* p = static_cast<const unsigned char*>(host.buffer.get());
    auto image = metalImage(metal, host.pixelType, host.width, host.height, host.pixelSize,
                            std::vector<unsigned char>(p, p + host.bufferSize));
    image->numChannels = host.numChannels;
    image->bitDepth = host.bitDepth;
    return image;
}

// The host counterpart of metalImage, with the same packed rows and the same fixed channel count
// and depth.
inline boost::shared_ptr<HostImageParameter> hostImage(PixelType type, std::uint64_t width,
                                                       std::uint64_t height, std::uint64_t pixelSize,
                                                       const std::vector<unsigned char>& bytes)
{
    auto image = boost::make_shared<HostImageParameter>("host");
    // The block comes from new[], while a shared_ptr to a single element would free it with plain
    // delete, hence the deleter.
    boost::shared_ptr<unsigned char> block(new unsigned char[bytes.size()],
                                           [](unsigned char* p) { delete[] p; });
    std::copy(bytes.begin(), bytes.end(), block.get()); // an empty vector's data() may be null
    image->buffer = block;
    image->width = width;
    image->height = height;
    image->pixelSize = pixelSize;
    image->stride = width * pixelSize;
    image->numChannels = 3;
    image->bitDepth = 16;
    image->pixelType = type;
    image->bufferSize = bytes.size();
    return image;
}

// Runs components one after another as a graph run does, each taking the previous results; the run's
// resources are released at the end, as the graph releases them.
inline bool runChain(const std::vector<ImageProcessingComponent*>& chain, ParameterSet input,
                     ParameterSet& output, ResourceList* keep = nullptr)
{
    // Grows along the chain: each component is handed what the earlier ones produced, while its
    // own products go to a separate list first. An empty chain succeeds and returns its input.
    ResourceList resources;
    bool ok = true;
    for (ImageProcessingComponent* component : chain) {
        component->addParameters(input);
        ResourceList produced;
        ok = component->process(resources, produced);
        // Done before the result is checked, so what a failing component produced is released too.
        resources.insert(resources.end(), produced.begin(), produced.end());
        if (!ok)
            break;
        // Copied before the results are cleared; clearing lets the same component run again
        // without its old results. A failing component skips this and may keep its parameters,
        // which is why the refusal tests clear them.
        input = component->results;
        component->clearResults();
    }
    output = ok ? input : ParameterSet();
    // The copy is taken before the release below, so the caller receives resources that have
    // already been released.
    if (keep)
        *keep = resources;
    for (const auto& resource : resources)
        resource->release();
    return ok;
}

// Returns at most count bytes, fewer if the buffer is smaller. A null parameter or one of another
// kind gives an empty vector, because both casts then yield null.
inline std::vector<unsigned char> bytesOf(const boost::shared_ptr<Parameter>& parameter, std::size_t count)
{
    if (auto host = boost::dynamic_pointer_cast<HostImageParameter>(parameter)) {
        const auto* p = static_cast<const unsigned char*>(host->buffer.get());
        return std::vector<unsigned char>(p, p + std::min<std::size_t>(count, host->bufferSize));
    }
    if (auto metal = boost::dynamic_pointer_cast<MetalMemImageParameter>(parameter)) {
        const auto* p = static_cast<const unsigned char*>(metal->buffer->ptr());
        // A Metal buffer may be larger than its image, so the caller's count is what keeps bytes
        // beyond the picture out.
        return std::vector<unsigned char>(p, p + std::min<std::size_t>(count, metal->buffer->size()));
    }
    return {};
}

// The CPU converter of each output type, applied to a host image.
inline std::unique_ptr<ImageProcessingComponent> cpuConverter(Context* processing, PixelType target)
{
    // Type and converter names do not pair up by their letters: PixelType_BRA8 leads to ToBgra8
    // and PixelType_BGRA to ToRgb8. A type without a converter gives null, which the caller must
    // check.
    switch (target) {
    case PixelType_BGR8:
        return std::make_unique<PixelTypeConvert_ToBgr8_Component>(processing);
    case PixelType_BRA8:
        return std::make_unique<PixelTypeConvert_ToBgra8_Component>(processing);
    case PixelType_BGRA:
        return std::make_unique<PixelTypeConvert_ToRgb8_Component>(processing);
    case PixelType_DP0B:
        return std::make_unique<PixelTypeConvert_ToRgb10_Component>(processing);
    case PixelType_r210:
        return std::make_unique<PixelTypeConvert_ToR210_Component>(processing);
    case PixelType_RGBA:
        return std::make_unique<PixelTypeConvert_ToRgba16_Component>(processing);
    case PixelType_ARGB:
        return std::make_unique<PixelTypeConvert_ToRgba16Swapped_Component>(processing);
    case PixelType_422I:
        return std::make_unique<PixelTypeConvert_ToUYUV_Component>(processing);
    case PixelType_v210:
        return std::make_unique<PixelTypeConvert_Tov210_Component>(processing);
    case PixelType_420P:
        return std::make_unique<PixelTypeConvert_Toy420_Component>(processing);
    default:
        return nullptr;
    }
}

} // namespace metaltest
