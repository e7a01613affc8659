#pragma once

#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace ZarnImageProcessing {

// The three 256-bin histograms of an 8-bit image, counted per job and merged into one 3072-byte buffer
// (pixel type 422P): block 0 the third byte of each pixel, block 1 the second, block 2 the first.
class Histogram_SoftwareComponent : public SoftwareComponent
{
public:
    static constexpr PixelType kHistogramType = PixelType(fourCC("422P"));
    static constexpr std::uint64_t kBufferSize = 3072;

    explicit Histogram_SoftwareComponent(Context* context);
    ~Histogram_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.Histogram_SoftwareComponent"; }
    std::string friendlyName() override { return "Histogram (CPU)"; }
    std::string details() override { return std::string(); }

    void setup() override;
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    using Counts = std::vector<std::uint32_t>;

    void count(int index, int jobs);
    void merge();

    std::atomic<bool> success{false};
    int pass = 0;
    std::vector<Counts> thirdByte;
    std::vector<Counts> secondByte;
    std::vector<Counts> firstByte;
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
};

} // namespace ZarnImageProcessing
