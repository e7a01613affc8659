#include "imaging/cpu/LUT3D_Component.h"

#include "core/Logger.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/LutComponentSupport.h"
#include "imaging/cpu/SampleConversion.h"

namespace ZarnImageProcessing {

LUT3D_Component::LUT3D_Component(Context* context) : SoftwareComponent(context)
{
    requiredInputs = 1;
}

LUT3D_Component::~LUT3D_Component() = default;

void LUT3D_Component::setup(boost::shared_ptr<void> lattice, unsigned long edgeLength)
{
    table = std::move(lattice);
    edge = edgeLength;
    valid = table && edge > 0;
    SoftwareComponent::setup();
}

bool LUT3D_Component::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    const int skipped = input->numChannels == 4 ? 1 : 0;
    return lut::run(*this, input, output, success, valid, skipped, "3D LUT Applied Image");
}

template <typename T>
void LUT3D_Component::applyLut(int index, int count, float fullScale, int r, int g, int b)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const float* lattice = static_cast<const float*>(table.get());
    const int m = static_cast<int>(edge);
    lut::forEachPixel(*input, index, count, [&](std::uint64_t p) {
        const formulas::LatticeAxis axisR =
            formulas::latticeAxis(sample::toFloat(source[p + r]) / fullScale, m);
        const formulas::LatticeAxis axisG =
            formulas::latticeAxis(sample::toFloat(source[p + g]) / fullScale, m);
        const formulas::LatticeAxis axisB =
            formulas::latticeAxis(sample::toFloat(source[p + b]) / fullScale, m);
        float value[3];
        formulas::lut3DValue(lattice, edge, axisR, axisG, axisB, value);
        destination[p + r] = lut::store<T>(value[0] * fullScale, fullScale);
        destination[p + g] = lut::store<T>(value[1] * fullScale, fullScale);
        destination[p + b] = lut::store<T>(value[2] * fullScale, fullScale);
    });
}

void LUT3D_Component::doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex)
{
    const int skipped = input->numChannels == 4 ? 1 : 0;
    if (!grading::withRgbLayout(input->pixelType, skipped,
                                [&](auto tag, float fullScale, int r, int g, int b) {
                                    applyLut<decltype(tag)>(index, count, fullScale, r, g, b);
                                })) {
        Logger::Instance().log(3, "Invalid pixel type for 3D LUT.");
        success = false;
    }
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
