#pragma once

#include "imaging/cpu/Resize_Component_NEW.h"
#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <memory>

namespace Effect::FilterRows {
struct Taps;
class BandSplit;
}

namespace ZarnImageProcessing {

struct WEIGHTS;

// Fits, crops and scales one 3-channel image (BGR8, RB6I, RBHA, RBHF) on the CPU: a separable filter
// scaler through a float intermediate (row-major when both axes are filtered without the log-domain
// repair, column-major otherwise), or the shared bilinear or nearest scaler.
class Resize_SoftwareComponent : public SoftwareComponent, public Resize_Component_NEW
{
public:
    explicit Resize_SoftwareComponent(Context* context);
    ~Resize_SoftwareComponent() override;

    std::string friendlyName() override { return "Resize Software"; }
    std::string details() override { return _details(); }
    bool process() override;
    using SoftwareComponent::setup;
    void setup(const Resize_Component_NEW::Settings& settings) override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

    // Brings a 3-channel float grain field to another size with the two film-grain filters.
    class FilmGrainScaler
    {
    public:
        bool setup(Context* context, float grainSize, const float* source, float* destination,
                   int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);
        // The vertical phase reads every source row: call once with start 0 and step 1.
        void run(int start, int step);

    private:
        boost::shared_ptr<WEIGHTS> weightsX, weightsY;
        boost::shared_ptr<void> intermediate;
        double sigma = 0;
        const float* source = nullptr;
        float* destination = nullptr;
        int sourceWidth = 0, sourceHeight = 0, destinationWidth = 0, destinationHeight = 0;
    };

    int pass = 0;
    boost::shared_ptr<void> intermediate;
    std::atomic<bool> result{false};
    std::atomic<int> nextBand{0}; // the bilinear scaler's next band of rows
    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    bool identityX = false, identityY = false;
    boost::shared_ptr<WEIGHTS> weightsX, weightsY;
    // Both axes filtered without the log-domain repair: both passes along rows, fused per band of output
    // rows, through a ring of ringRows row-major rows of rowStride floats for each sub-task.
    bool alongRows = false;
    long long rowStride = 0;
    int ringRows = 0;
    static constexpr int kBandRows = 8;
    std::unique_ptr<Effect::FilterRows::BandSplit> bands;
    std::unique_ptr<Effect::FilterRows::Taps> across, down;

private:
    bool geometryFits(const HostImageParameter& image) const;
    template <typename T> void bilinearPass(bool nearest);
    template <typename T> void horizontalPass(int index, int count);
    template <typename T> void verticalPass(int index, int count);
    template <typename T> void fusedRows(int index);
    template <typename T> void runSubtask(int index, int count);
};

} // namespace ZarnImageProcessing
