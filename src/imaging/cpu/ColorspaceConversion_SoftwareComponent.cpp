/*
 * Converts images between colour spaces, through lookup tables for 8-bit and 16-bit samples and by
 * direct arithmetic for half-float ones. setup() records the two spaces and fetches the tables
 * from the shared cache; process() chooses the route, prepares the output and starts the parallel
 * run, whose subtasks each convert their own rows. The tables, the matrices and the fullConversion
 * flag are shared by the subtasks without a lock, so they have to be settled before that run
 * starts.
 */
#include "imaging/cpu/ColorspaceConversion_SoftwareComponent.h"

#include "core/Logger.h"
#include "imaging/core/Context.h"
#include "imaging/core/DemosaicCache.h"
#include "imaging/core/GamutMatrices.h"
#include "imaging/core/TransferCurves.h"
#include "imaging/cpu/GradingFormulas.h"
#include "imaging/cpu/GradingSupport.h"
#include "imaging/cpu/OutputImage.h"

#include <Imath/half.h>

namespace ZarnImageProcessing {

namespace {

const char* gammaText(pixel::ColorSpaceGamma gamma)
{
    // The name ends up behind a %s in the log calls, where a null pointer would be undefined
    // behaviour.
    const char* name = pixel::gamma_name(gamma);
    return name ? name : "unknown";
}

const char* gamutText(pixel::ColorSpaceGamut gamut)
{
    const char* name = pixel::gamut_name(gamut);
    return name ? name : "unknown";
}

// A curve may be reused only if all four of its build parameters match. Comparing maxCode exactly
// works because fullScale is only ever set to fixed constants.
bool holds(const boost::shared_ptr<GammaConversionLUT>& curve, pixel::ColorSpaceGamma from,
           pixel::ColorSpaceGamma to, float maxCode, int bytesPerSample)
{
    return curve && curve->source == from && curve->destination == to && curve->maxCode == maxCode &&
           curve->bytesPerSample == bytesPerSample;
}

} // namespace

ColorspaceConversion_SoftwareComponent::ColorspaceConversion_SoftwareComponent(Context* context)
    : SoftwareComponent(context)
{
    requiredInputs = 1;
}

ColorspaceConversion_SoftwareComponent::~ColorspaceConversion_SoftwareComponent() = default;

void ColorspaceConversion_SoftwareComponent::setup(const PixelType& pixelType,
                                                   const pixel::ColorSpace& source,
                                                   const pixel::ColorSpace& destination)
{
    // The destination has to be stored before the call below, because the tables fetched there
    // depend on it.
    destinationGamut = destination.gamut;
    destinationGamma = destination.gamma;
    setup(pixelType, source.gamut, source.gamma);
}

void ColorspaceConversion_SoftwareComponent::setup(const PixelType& pixelType, pixel::ColorSpaceGamut gamut,
                                                   pixel::ColorSpaceGamma gamma)
{
    sourceGamut = gamut;
    sourceGamma = gamma;
    fetchTables(pixelType);
    SoftwareComponent::setup();
}

void ColorspaceConversion_SoftwareComponent::fetchTables(PixelType pixelType)
{
    // Remembered so that process() can notice an image whose type differs from the one given to
    // setup().
    tablePixelType = pixelType;
    if (pixelType == PixelType_BGR8) {
        fullScale = 255.0f;
        // Also the bytes per sample by which holds() recognises a curve: 1 here, 2 for RB6I.
        tableType = 1;
    } else if (pixelType == PixelType_RB6I) {
        fullScale = 65535.0f;
        tableType = 2;
    } else {
        // No full scale: no table may be built, and process() refuses such images.
        fullScale = 0.0f;
        tableType = 0;
        decodingCurve.reset();
        encodingCurve.reset();
        directCurve.reset();
        gamutMatrix.reset();
        return;
    }
    if (!context || !context->demosaicCache)
        return;
    DemosaicCache& cache = *context->demosaicCache;
    using Gamma = pixel::ColorSpaceGamma;
    auto curve = [&](boost::shared_ptr<GammaConversionLUT>& held, Gamma from, Gamma to) {
        // Asking the cache only on a mismatch makes a repeated setup() with the same spaces cheap.
        // An empty answer is stored too, and process() tests for it.
        if (!holds(held, from, to, fullScale, tableType))
            held = cache.get(from, to, fullScale, tableType);
    };
    // The first two curves stand on either side of the gamut matrix: codes to linear light, then
    // linear light to codes. The third joins both steps for a change of gamma alone.
    curve(decodingCurve, sourceGamma, Gamma::LINEAR);
    curve(encodingCurve, Gamma::LINEAR, destinationGamma);
    curve(directCurve, sourceGamma, destinationGamma);
    if (!gamutMatrix || gamutMatrix->source != sourceGamut || gamutMatrix->destination != destinationGamut ||
        gamutMatrix->maxCode != fullScale)
        gamutMatrix = cache.get(sourceGamut, destinationGamut, fullScale);
}

bool ColorspaceConversion_SoftwareComponent::floatConversionHeld()
{
    // The answer has a side effect: on success floatMatrix is filled for convertFloatRows(), so
    // that function may run only after this one has returned true.
    if (!colorspace::carriesFloatSamples(sourceGamma) || !colorspace::carriesFloatSamples(destinationGamma))
        return false;
    if (sourceGamut == destinationGamut) {
        // Equal gamuts still go through the matrix step, so the identity lets convertFloatRows()
        // do without a special case for a change of gamma alone.
        colorspace::IdentityMatrix4x4(floatMatrix);
        return true;
    }
    return colorspace::getColorSpaceConversionMatrix(floatMatrix, sourceGamut, destinationGamut, 1.0f);
}

bool ColorspaceConversion_SoftwareComponent::process()
{
    input = getOneImageParameter();
    if (!input)
        return false;
    const PixelType type = input->pixelType;
    if (type == PixelType_RBHF)
        return processFloatSamples();
    if (type != PixelType_BGR8 && type != PixelType_RB6I) {
        Logger::Instance().log(4, "Unsupported pixel type to image.");
        return false;
    }
    auto image = OutputImage::describedLike(*input, input->name);

    // The two flags are never both true: a change of gamut takes the full route even when the
    // gamma changes as well, and gammaConversion means that only the gamma differs.
    fullConversion = sourceGamut != destinationGamut;
    gammaConversion = !fullConversion && sourceGamma != destinationGamma;
    if (!fullConversion && !gammaConversion) {
        // With nothing to convert, the output shares the input's buffer instead of copying it, so
        // a later write to one image shows in the other.
        image->buffer = input->buffer;
        output = image;
        results.push_back(output);
        return true;
    }
    if (!grading::imageFits(*input, 3, "Colorspace Conversion"))
        return false;
    // Tables are indexed by the samples, so they must be the ones built for this image's pixel type.
    if (tablePixelType != type || !decodingCurve || !encodingCurve || !directCurve || !gamutMatrix)
        fetchTables(type);
    // Each route demands only the tables it reads: a change of gamma alone can go ahead without a
    // gamut matrix.
    const bool tablesHeld = fullConversion
                                ? decodingCurve && encodingCurve && gamutMatrix && gamutMatrix->matrix
                                : bool(directCurve);
    if (!tablesHeld) {
        Logger::Instance().log(3,
                               "=== Colorspace Conversion: no conversion from %s/%s to %s/%s, frame refused",
                               gamutText(sourceGamut), gammaText(sourceGamma), gamutText(destinationGamut),
                               gammaText(destinationGamma));
        return false;
    }
    if (gammaConversion)
        Logger::Instance().log(11, "GLIMmetExportProcessor::Doing Gamma conversion %s to %s",
                               gammaText(sourceGamma), gammaText(destinationGamma));
    else
        Logger::Instance().log(11,
                               "GLIMmetExportProcessor::Doing ColorSpace & Gamma conversion %s/%s to %s/%s",
                               gamutText(sourceGamut), gammaText(sourceGamma), gamutText(destinationGamut),
                               gammaText(destinationGamma));
    // An image of zero bytes keeps its null buffer, which is not treated as a failed allocation.
    if (image->bufferSize > 0) {
        image->buffer = grading::scratchBlock(context, image->bufferSize);
        if (!image->buffer) {
            Logger::Instance().log(3, "=== Colorspace Conversion: insufficient memory for the output image");
            return false;
        }
    }
    // The subtasks write through output, so it is set before they start; the image joins the
    // results only after the parallel call.
    output = image;
    parallelProcess(0, true);
    results.push_back(output);
    return true;
}

// Half-float samples keep what passes white and falls below black: the curves and the matrix run on the
// floats themselves, with no table and no clamp.
bool ColorspaceConversion_SoftwareComponent::processFloatSamples()
{
    auto image = OutputImage::describedLike(*input, input->name);
    // Tested before floatConversionHeld(), so an image that needs no change passes even if its
    // gamma cannot carry float samples.
    if (sourceGamut == destinationGamut && sourceGamma == destinationGamma) {
        image->buffer = input->buffer;
        output = image;
        results.push_back(output);
        return true;
    }
    if (!grading::imageFits(*input, 3, "Colorspace Conversion"))
        return false;
    // Besides checking, this fills the matrix that the subtasks read, so it has to come before
    // parallelProcess().
    if (!floatConversionHeld()) {
        Logger::Instance().log(
            3,
            "=== Colorspace Conversion: no conversion of float samples from %s/%s to %s/%s, "
            "frame refused",
            gamutText(sourceGamut), gammaText(sourceGamma), gamutText(destinationGamut),
            gammaText(destinationGamma));
        return false;
    }
    if (image->bufferSize > 0) {
        image->buffer = grading::scratchBlock(context, image->bufferSize);
        if (!image->buffer) {
            Logger::Instance().log(3, "=== Colorspace Conversion: insufficient memory for the output image");
            return false;
        }
    }
    output = image;
    parallelProcess(0, true);
    results.push_back(output);
    return true;
}

void ColorspaceConversion_SoftwareComponent::convertFloatRows(int index, int count)
{
    const auto* source = static_cast<const Imath::half*>(input->buffer.get());
    auto* destination = static_cast<Imath::half*>(output->buffer.get());
    const std::uint64_t width = input->width;
    const float* m = floatMatrix;
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * 3;
        for (std::uint64_t p = first; p < first + width * 3; p += 3) {
            // All three channels are decoded before the first one is written, because each output
            // channel mixes all of them.
            float light[3];
            for (int c = 0; c < 3; ++c)
                light[c] = colorspace::lightOfCode(sourceGamma, float(source[p + c]));
            for (int k = 0; k < 3; ++k) {
                // The matrix is stored row by row with four values to a row, the last being a
                // constant that is added: for k = 1 the terms are m[4], m[5] and m[6], and the
                // constant is m[7].
                const float v =
                    m[4 * k] * light[0] + m[4 * k + 1] * light[1] + m[4 * k + 2] * light[2] + m[4 * k + 3];
                destination[p + k] = Imath::half(colorspace::codeOfLight(destinationGamma, v));
            }
        }
    });
}

template <typename T>
void ColorspaceConversion_SoftwareComponent::convertRows(int index, int count, int r, int b)
{
    const T* source = static_cast<const T*>(input->buffer.get());
    T* destination = static_cast<T*>(output->buffer.get());
    const std::uint64_t width = input->width;
    // Any of these may be null. process() has made sure that the route chosen by fullConversion
    // has the ones it reads.
    const std::uint16_t* direct = directCurve ? directCurve->table.get() : nullptr;
    const std::uint16_t* decode = decodingCurve ? decodingCurve->table.get() : nullptr;
    const std::uint16_t* encode = encodingCurve ? encodingCurve->table.get() : nullptr;
    const float* m = gamutMatrix ? gamutMatrix->matrix.get() : nullptr;
    const float scale = fullScale;
    const bool full = fullConversion;
    grading::forEachLine(index, count, input->height, [&](int y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width * 3;
        for (std::uint64_t p = first; p < first + width * 3; p += 3) {
            if (!full) {
                // One table serves all three channels, so channel order plays no part here. The
                // raw sample is the index and is not range-checked, so the table needs an entry
                // for each value of T: 256 for unsigned char, 65536 for unsigned short.
                for (int c = 0; c < 3; ++c)
                    destination[p + c] = static_cast<T>(direct[source[p + c]]);
                continue;
            }
            // Puts the samples into red, green, blue order for the matrix; green sits in the
            // middle in both layouts.
            const float linear[3] = {static_cast<float>(decode[source[p + r]]),
                                     static_cast<float>(decode[source[p + 1]]),
                                     static_cast<float>(decode[source[p + b]])};
            // Sends each matrix row back to its channel's place: for BGR8, r is 2 and b is 0, so
            // row 0, red, is written to p + 2.
            const int at[3] = {r, 1, b};
            for (int k = 0; k < 3; ++k) {
                const float v = formulas::gamutRow(m + 4 * k, linear[0], linear[1], linear[2]);
                // A matrix result can fall between two codes or outside the range, so it passes
                // through conversionIndex() before it is used to index the table.
                destination[p + at[k]] = static_cast<T>(encode[formulas::conversionIndex(v, scale)]);
            }
        }
    });
}

void ColorspaceConversion_SoftwareComponent::doMultithreadedSubtask(int index, int count, int threadCount,
                                                                    int threadIndex)
{
    // The last two arguments are the positions of red and blue within a pixel. Types not listed do
    // not get this far, as process() refuses them before starting the subtasks.
    if (input->pixelType == PixelType_BGR8)
        convertRows<unsigned char>(index, count, 2, 0);
    else if (input->pixelType == PixelType_RB6I)
        convertRows<unsigned short>(index, count, 0, 2);
    else if (input->pixelType == PixelType_RBHF)
        convertFloatRows(index, count);
    SubTaskJob::doMultithreadedSubtask(index, count, threadCount, threadIndex);
}

} // namespace ZarnImageProcessing
