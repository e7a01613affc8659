// Small interleaved images for the grading and detail component tests, and one-shot runs of a component.
#pragma once

#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/core/ImageProcessingComponent.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gradingtest {

using ZarnImageProcessing::HostImageParameter;
using ZarnImageProcessing::PixelType;

// One component on a context of three threads.
template <class Component> class ComponentTest : public ::testing::Test
{
protected:
    ZarnImageProcessing::Context context{3};
    boost::shared_ptr<Component> component = boost::make_shared<Component>(&context);
};

template <typename T>
boost::shared_ptr<HostImageParameter> image(PixelType type, std::uint64_t width, std::uint64_t height,
                                            const std::vector<T>& samples, std::uint64_t channels = 3)
{
    auto result = boost::make_shared<HostImageParameter>("test input");
    const std::size_t bytes = samples.size() * sizeof(T);
    auto* raw = new std::uint8_t[bytes ? bytes : 1]();
    if (bytes)
        std::memcpy(raw, samples.data(), bytes);
    result->buffer = boost::shared_ptr<void>(raw, [](void* p) { delete[] static_cast<std::uint8_t*>(p); });
    result->width = width;
    result->height = height;
    result->numChannels = channels;
    result->bitDepth = sizeof(T) * 8;
    result->pixelSize = channels * sizeof(T);
    result->stride = width * result->pixelSize;
    result->pixelType = type;
    result->bufferSize = bytes;
    return result;
}

// One pixel repeated over a width x height image.
template <typename T>
boost::shared_ptr<HostImageParameter> flat(PixelType type, std::uint64_t width, std::uint64_t height,
                                           std::vector<T> pixel)
{
    std::vector<T> samples;
    samples.reserve(width * height * pixel.size());
    for (std::uint64_t i = 0; i < width * height; ++i)
        samples.insert(samples.end(), pixel.begin(), pixel.end());
    return image(type, width, height, samples, pixel.size());
}

inline std::vector<Imath::half> halves(std::initializer_list<float> values)
{
    std::vector<Imath::half> result;
    for (float v : values)
        result.emplace_back(v);
    return result;
}

template <typename T> std::vector<T> samplesOf(const HostImageParameter& image)
{
    std::vector<T> samples(image.bufferSize / sizeof(T));
    if (!samples.empty())
        std::memcpy(samples.data(), image.buffer.get(), samples.size() * sizeof(T));
    return samples;
}

// Hands the image to the component as its one parameter set and runs it; the one published image, or
// empty when the run failed or published something else.
inline boost::shared_ptr<HostImageParameter> run(ZarnImageProcessing::ImageProcessingComponent& component,
                                                 const boost::shared_ptr<HostImageParameter>& input)
{
    component.clearResults();
    component.clearParameters();
    component.addParameter(input);
    if (!component.process())
        return {};
    if (component.results.size() != 1)
        return {};
    return boost::dynamic_pointer_cast<HostImageParameter>(component.results.front());
}

// Puts a block of `bytes` filled with a marker into the pool's free list, so that the next request of that
// size shows which samples a component left unwritten.
inline void primeFreeBlock(ZarnImageProcessing::Context& context, std::size_t bytes,
                           std::uint8_t marker = 0xA5)
{
    void* block = context.memoryPool->get(static_cast<unsigned long>(bytes), 16);
    if (!block)
        return;
    std::memset(block, marker, bytes);
    context.memoryPool->release(block);
}

} // namespace gradingtest
