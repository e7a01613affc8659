#pragma once

#include "imaging/core/EffectBase.h"
#include "imaging/core/EffectResizeFilter.h"
#include "imaging/core/ResizeFit.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Effect {

class Context;

// The CPU resize effect: scales the cropped source into the destination with one of sixteen fit modes,
// letterbox or pillarbox borders, and a bilinear or a separable filter scaler.
class Resize : public Base, public ResizeFitResults
{
public:
    struct BilinearScalarThreadData
    {
        int threadIndex;
        int threadCount;
        const void* scaler; // the run's BilinearScaler<T>
        // The next band of rows to take, shared by the threads of one run: a thread that starts late
        // takes fewer bands instead of holding up the run.
        std::atomic<int>* nextBand;
    };

    struct FilterScalarThreadData
    {
        int threadIndex;
        int threadCount;
        const Context* context;
        const ResizeFilter::WEIGHTS* weights;
        int frameWidthCrop, frameHeightCrop;
        int padX, padY, offsetX, offsetY;
        bool pppEnabled;
        // The transposed float image between the passes and its float slots per pixel.
        float* intermediate;
        int intermediateStride;
    };

    Resize();

    void setup(const Context& context) override;
    // False (and the fit results untouched) for a fit mode outside 1 to 16.
    bool computeFitParameters(const Context& context);
    void getBorderlessResizeWidthAndHeight(const Context& context, int& width, int& height);
    void getBorderlessResizeWidthAndHeightWithCropInfo(const Context& context, int& width, int& height, bool&,
                                                       int& cropWidth, int& cropHeight);
    std::string details() const override;

    // T is float, Imath::half, unsigned char, unsigned short or unsigned int (big-endian 10-bit RGB
    // words). 0 on success; non-zero when the effect refused the buffers or the scaler failed, in which
    // case the destination was not written.
    template <typename T> int applyCPU(const Context& context);

    template <typename T> int executeBilinearScalerCPU(const Context& context);
    template <typename T> int executeFilterScalerCPU(const Context& context);

    template <typename T> static void bilinearScalarThread(BilinearScalarThreadData* data);
    template <typename T> static void filterScalarXThreadRGB(FilterScalarThreadData* data);
    template <typename T> static void filterScalarXThreadRGBSSE(FilterScalarThreadData* data);
    template <typename T> static void filterPPPScalarXThreadRGBSSE(FilterScalarThreadData* data);
    template <typename T> static void filterScalarYThreadRGB(FilterScalarThreadData* data);
    template <typename T> static void filterScalarYThreadRGBSSE(FilterScalarThreadData* data);
    template <typename T> static void filterPPPScalarYThreadRGBSSE(FilterScalarThreadData* data);

    bool supportsThumbnails() const override { return true; }
    bool hasValidSettings() const override { return ValidSettings; }
    bool hasCPUImplementation() const override { return true; }
    bool hasSSEImplementation() const override { return true; }
    bool hasOCLImplementation() const override { return true; }

    // Settings.
    bool ValidSettings = true;
    bool PPPEnabled = false;
    bool SixteenBitSwapped = false; // "16BitSwapped"
    int ScalarType = 0;
    ResizeFilter::Type FilterType = ResizeFilter::Mitchell;
    void* FilterParam = nullptr;
    int FitMode = 3;

private:
    bool fitValid = false;
};

// The fit mode of an image fit type 0 to 15; 0 for any other value.
int fitModeForFitType(int fitType);

// The fit mode that puts a picture of the source size into the target whole, as the viewer shows it: Fit
// Width (type 0) of a picture taller than the target fits its height instead, with borders at the sides,
// rather than cutting its top and bottom. Every other fit type, and a size of 0, keeps its own mode.
int fitModeShowingWhole(int fitType, std::int64_t sourceWidth, std::int64_t sourceHeight,
                        std::int64_t targetWidth, std::int64_t targetHeight);

} // namespace Effect
