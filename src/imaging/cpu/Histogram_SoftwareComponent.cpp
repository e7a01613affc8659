/*
 * Counts how often each byte value occurs in the first three bytes of the pixels of an 8-bit
 * image. Each job of pass 1 fills its own partial tables, so counting needs no lock, and pass 2 is
 * a single job that adds them up into the output buffer. process() sizes the tables before the
 * first pass, and merge() empties them after use.
 */
#include "imaging/cpu/Histogram_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingSupport.h"

#include <algorithm>
#include <cstring>

namespace ZarnImageProcessing {

Histogram_SoftwareComponent::Histogram_SoftwareComponent(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

Histogram_SoftwareComponent::~Histogram_SoftwareComponent() = default;

void Histogram_SoftwareComponent::setup()
{
    SoftwareComponent::setup();
}

bool Histogram_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    if (input->pixelType == PixelType_BGR8 && !grading::imageFits(*input, input->numChannels, "Histogram"))
        return false;
    output = boost::shared_ptr<HostImageParameter>(new HostImageParameter("Histogram"));
    output->pixelType = kHistogramType;
    output->bufferSize = kBufferSize;
    output->buffer = grading::scratchBlock(context, kBufferSize);
    if (!output->buffer) {
        Logger::Instance().log(4, "Error creating histogram buffer!");
        return false;
    }
    // One partial histogram per job actually run, and at least one.
    const int jobs = std::max(1, getAvailableJobs());
    // Tables are indexed by job number, so there must be as many as the jobs started below;
    // assign() also resets any counts left from an earlier run.
    for (auto* list : {&thirdByte, &secondByte, &firstByte})
        list->assign(static_cast<std::size_t>(jobs), Counts(256, 0));
    success = true;
    pass = 1;
    parallelProcess(jobs, true);
    pass = 2;
    parallelProcess(1, true);
    // Looked at only after both passes, so merge() has run and emptied the tables even when
    // counting failed.
    if (!success)
        return false;
    results.push_back(output);
    return true;
}

void Histogram_SoftwareComponent::count(int index, int jobs)
{
    // These three formats return uncounted with success untouched, so merge() gives a buffer of
    // zeros for them.
    if (input->pixelType == PixelType_RB6I || input->pixelType == PixelType_RBHA ||
        input->pixelType == PixelType_RBHF)
        return;
    if (input->pixelType != PixelType_BGR8) {
        grading::failUnsupportedType(success);
        return;
    }
    // A job without a table of its own, or an image without columns, adds nothing.
    if (static_cast<std::size_t>(index) >= thirdByte.size() || input->width == 0)
        return;
    Counts& third = thirdByte[index];
    Counts& second = secondByte[index];
    Counts& first = firstByte[index];
    const std::uint8_t* pixels = static_cast<const std::uint8_t*>(input->buffer.get());
    const std::uint64_t width = input->width;
    const std::uint64_t channels = input->numChannels;
    grading::forEachLine(index, jobs, input->height, [&](int y) {
        const std::uint8_t* p = pixels + static_cast<std::uint64_t>(y) * width * channels;
        for (std::uint64_t x = 0; x < width; ++x, p += channels) {
            ++third[p[2]];
            ++second[p[1]];
            ++first[p[0]];
        }
    });
}

void Histogram_SoftwareComponent::merge()
{
    auto* bins = static_cast<std::uint32_t*>(output->buffer.get());
    // Cleared first because the loop adds to the bins: three blocks of 256 32-bit counters, 3 *
    // 256 * 4 = 3072 bytes. A pixel with the bytes 10, 20, 30 raises bins 512 + 10 = 522, 256 + 20
    // = 276 and 30.
    std::memset(bins, 0, kBufferSize);
    for (std::size_t job = 0; job < thirdByte.size(); ++job) {
        for (int j = 0; j < 256; ++j) {
            bins[j] += thirdByte[job][j];
            bins[256 + j] += secondByte[job][j];
            bins[512 + j] += firstByte[job][j];
        }
    }
    thirdByte.clear();
    secondByte.clear();
    firstByte.clear();
}

void Histogram_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                         int threadIndex)
{
    if (pass == 1)
        this->count(index, count);
    else if (pass == 2)
        merge();
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
