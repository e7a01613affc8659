/*
 * Runs the R, G and B samples of an image through a curve each. process() checks the table and
 * starts the run through lut::run, then each subtask finds the sample type and channel order and
 * lets applyLut() rewrite its share of the pixels. The subtasks only read the table and the input.
 */
#include "imaging/cpu/LUT1D_Component.h"

#include "core/Logger.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/LutComponentSupport.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

LUT1D_Component::LUT1D_Component(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

LUT1D_Component::~LUT1D_Component() = default;

void LUT1D_Component::setup(boost::shared_ptr<LUT1DCacheStore> store)
{
    table = std::move(store);
    SoftwareComponent::setup();
}

bool LUT1D_Component::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    // An absent, unloaded or empty table does not return here; lut::run is told through this flag.
    const bool usable = table && table->loaded && table->entryCount > 0 && table->table;
    return lut::run(*this, input, output, success, usable, 0, "1D LUT Applied Image");
}

template <typename T>
void LUT1D_Component::applyLut(int index, int count, float fullScale, int r, int g, int b)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const int entries = table->entryCount;
    // The curves lie one after another: with 1024 entries the second starts at float 1024 and the
    // third at 2048.
    const float* curves[3] = {table->table.get(), table->table.get() + entries,
                              table->table.get() + 2 * entries};
    // Curve c goes to sample order[c] of a pixel; in BGR order r is 2, so the first curve changes
    // the third sample.
    const int order[3] = {r, g, b};
    lut::forEachPixel(*input, index, count, [&](std::uint64_t p) {
        for (int c = 0; c < 3; ++c) {
            const float v = sample::toFloat(source[p + order[c]]) / fullScale;
            const float position = formulas::lut1DPosition(v, entries);
            destination[p + order[c]] =
                lut::store<T>(formulas::lut1DValue(curves[c], entries, position) * fullScale, fullScale);
        }
    });
}

void LUT1D_Component::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    if (!grading::withRgbLayout(input->pixelType, 0, [&](auto tag, float fullScale, int r, int g, int b) {
            applyLut<decltype(tag)>(index, count, fullScale, r, g, b);
        })) {
        // A subtask returns nothing, so an unsupported layout is reported through the shared flag.
        Logger::Instance().log(3, "Invalid pixel type for 1D LUT.");
        success = false;
    }
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
