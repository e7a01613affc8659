#pragma once

#include "imaging/core/ColorSpace.h"
#include "imaging/cpu/SoftwareComponent.h"

#include <atomic>

namespace ZarnImageProcessing {

struct GammaConversionLUT;
struct GamutConversionMatrix;

// Converts 8-bit BGR and 16-bit RGB images between colour spaces through cached gamma tables and a gamut
// matrix, and half-float RGB ones between the plain curves by their formulas, keeping what lies past white
// or below black.
class ColorspaceConversion_SoftwareComponent : public SoftwareComponent
{
public:
    explicit ColorspaceConversion_SoftwareComponent(Context* context);
    ~ColorspaceConversion_SoftwareComponent() override;

    std::string classId() override { return "com.zarn.ColorspaceConversion_SoftwareComponent"; }
    std::string friendlyName() override { return "Colorspace Conversion (CPU)"; }

    using SoftwareComponent::setup;
    void setup(const PixelType& pixelType, const pixel::ColorSpace& source,
               const pixel::ColorSpace& destination);
    void setup(const PixelType& pixelType, pixel::ColorSpaceGamut sourceGamut,
               pixel::ColorSpaceGamma sourceGamma);
    pixel::ColorSpace source() const { return {sourceGamut, sourceGamma}; }
    pixel::ColorSpace destination() const { return {destinationGamut, destinationGamma}; }
    bool process() override;
    void doMultithreadedSubtask(int index, int count, int threadCount, int threadIndex) override;

private:
    // Holds the tables of the pixel type's full scale, fetching those whose inputs changed.
    void fetchTables(PixelType pixelType);
    template <typename T> void convertRows(int index, int count, int r, int b);
    bool floatConversionHeld();
    bool processFloatSamples();
    void convertFloatRows(int index, int count);

    boost::shared_ptr<HostImageParameter> input;
    boost::shared_ptr<HostImageParameter> output;
    bool fullConversion = false;
    bool gammaConversion = false;
    pixel::ColorSpaceGamut sourceGamut = pixel::ColorSpaceGamut::NONE;
    pixel::ColorSpaceGamma sourceGamma = pixel::ColorSpaceGamma::NONE;
    pixel::ColorSpaceGamut destinationGamut = pixel::ColorSpaceGamut::REC709;
    pixel::ColorSpaceGamma destinationGamma = pixel::ColorSpaceGamma::LIMITED_CONTRAST;
    PixelType tablePixelType = PixelType(0);
    float fullScale = 0.0f;
    int tableType = 0;
    boost::shared_ptr<GammaConversionLUT> decodingCurve;
    boost::shared_ptr<GammaConversionLUT> encodingCurve;
    boost::shared_ptr<GammaConversionLUT> directCurve;
    boost::shared_ptr<GamutConversionMatrix> gamutMatrix;
    float floatMatrix[16] = {};
};

} // namespace ZarnImageProcessing
