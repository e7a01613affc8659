/*
 * Scales a device image into a new device buffer of the output size, or hands an existing image on
 * untouched when the settings ask for no change and the size already matches. setup() stores the
 * settings and chooses the scaler, process() tries the hand-on before falling back to the base
 * class, and processOpenCL() does the device work. The fit lives in inherited members such as
 * ScaledWidth, FrameWidthCrop and PadX, so computeFitParameters() has to run before geometryFits()
 * and scale() read them. scale() is a template on the sample type, and processOpenCL() picks the
 * instance from bit depth and pixel type.
 */
#include "imaging/opencl/Resize_OCLComponent.h"

#include "core/Logger.h"
#include "imaging/core/HostImageParameter.h"
#include "imaging/opencl/ResizeScalersOCL.h"
#include "imaging/opencl/kernels/OutputStageKernels.h"

#include <Imath/half.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <limits>

namespace ZarnImageProcessing {

Resize_OCLComponent::Resize_OCLComponent(Context* processingContext, OpenCL::Context* clContext)
    : OpenCLComponent(processingContext, clContext)
{
    // Both pointers are tested because the store is dereferenced on the next line; without a
    // context or store the object is still constructed, just without this step.
    if (openclContext && openclContext->store())
        OpenCL::kernels::ensureOutputStageKernels(*openclContext->store());
}

void Resize_OCLComponent::setup(bool copyResultsToHost, PixelType pixelType,
                                const Resize_Component_NEW::Settings& settings)
{
    // The resize settings go in first, because the filter choice and the fit below work on
    // m_settings.
    Resize_Component_NEW::setup(settings);
    OpenCLComponent::setup(copyResultsToHost, pixelType);
    // Filter 0 selects the bilinear scaler and 12 the nearest one. Every other number goes to the
    // separable filter scaler, which receives it as a FilterType in scale(); m_settings.scaler is
    // not changed here in that case.
    if (m_settings.filter == 0) {
        gpuScalerKind = Bilinear;
        m_settings.scaler = Bilinear;
    } else if (m_settings.filter == 12) {
        gpuScalerKind = Nearest;
        m_settings.scaler = Nearest;
    } else {
        gpuScalerKind = Filter;
    }
    // The device scalers limit to the full range of the sample type; legal range is a component of its own.
    m_settings.smpteRestricted = false;
    // The return value is not used here: processOpenCL() computes the fit again and refuses the
    // image if it fails.
    computeFitParameters(m_settings);
}

bool Resize_OCLComponent::asksForNothing() const
{
    // The crop must start at 0, 0 and span the whole source, and the fit mode must be 1, 2 or 3.
    // The output size is not part of this test; process() compares it with the images it actually
    // holds.
    return m_settings.cropX == 0 && m_settings.cropY == 0 && m_settings.cropWidth == m_settings.sourceWidth &&
           m_settings.cropHeight == m_settings.sourceHeight && m_settings.fitMode >= 1 &&
           m_settings.fitMode <= 3;
}

bool Resize_OCLComponent::process()
{
    if (asksForNothing() && !parameterSets.empty()) {
        // A host image of the output size first, then a device image.
        for (int pass = 0; pass < 2; ++pass)
            for (const boost::shared_ptr<Parameter>& parameter : parameterSets.front()) {
                // Wide enough for both image kinds, so that one comparison with the output size
                // serves both passes.
                std::uint64_t width = 0, height = 0;
                if (pass == 0) {
                    auto host = boost::dynamic_pointer_cast<HostImageParameter>(parameter);
                    if (!host)
                        continue;
                    // An image of the wanted kind without a buffer fails the whole call, even if a
                    // later parameter would have matched.
                    if (!host->buffer)
                        return false;
                    width = host->width;
                    height = host->height;
                } else {
                    auto device = boost::dynamic_pointer_cast<CLMemImageParameter>(parameter);
                    if (!device)
                        continue;
                    if (!device->buffer)
                        return false;
                    width = device->width;
                    height = device->height;
                }
                // With a 1920 x 1080 output, the first 1920 x 1080 image is pushed as the same
                // shared object, so no pixels are copied. ImageProcessingComponent::process() is
                // then called directly, which leaves out OpenCLComponent::process() and with it
                // the scaling path.
                if (width == m_settings.width && height == m_settings.height) {
                    results.push_back(parameter);
                    ImageProcessingComponent::process();
                    return true;
                }
            }
    }
    // Reached when a crop or another fit mode is set, when there is no parameter set, or when no
    // image has the output size.
    return OpenCLComponent::process();
}

bool Resize_OCLComponent::geometryFits(const CLMemImageParameter& image) const
{
    // scale() casts the output width and height to int, so larger values have to be refused before
    // that.
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
    // The crop offsets are tested for being non-negative before they are cast to unsigned. A cropX
    // of -10 with a crop width of 100 would otherwise wrap round to 90 and pass. On an image 1920
    // wide, cropX 100 with width 1820 just fits, while cropX 101 does not. The last term makes
    // sure the buffer really holds width x height pixels.
    return FrameWidthCrop > 0 && FrameHeightCrop > 0 && ScaledWidth > 0 && ScaledHeight > 0 &&
           m_settings.width > 0 && m_settings.height > 0 && m_settings.width <= kLimit &&
           m_settings.height <= kLimit && m_settings.cropX >= 0 && m_settings.cropY >= 0 &&
           static_cast<std::uint64_t>(m_settings.cropX) + FrameWidthCrop <= image.width &&
           static_cast<std::uint64_t>(m_settings.cropY) + FrameHeightCrop <= image.height &&
           image.numChannels >= 3 && image.width * image.height * image.pixelSize <= image.bufferSize;
}

template <typename T>
int Resize_OCLComponent::scale(const CLMemImageParameter& input, const CLMemImageParameter& output)
{
    const cl_mem source = input.buffer->clMem();
    const cl_mem destination = output.buffer->clMem();
    // The offset counts samples, not pixels or bytes. With cropX 10, cropY 2, a width of 1920 and
    // 4 channels it is (2 x 1920 + 10) x 4 = 15400. The cast of cropY makes the multiplication run
    // in 64 bits.
    const int sourceOffset = static_cast<int>(
        (static_cast<std::uint64_t>(m_settings.cropY) * input.width + m_settings.cropX) * input.numChannels);
    const int inWidth = static_cast<int>(input.width), inHeight = static_cast<int>(input.height);
    const int outWidth = static_cast<int>(output.width), outHeight = static_cast<int>(output.height);
    const int inChannels = static_cast<int>(input.numChannels),
              outChannels = static_cast<int>(output.numChannels);
    OpenCL::CLStore& store = *openclContext->store();
    // Bilinear and nearest share one entry point and differ only in the scaler kind passed to it;
    // the filter scaler also needs the filter's type, parameter and radius and the unroll setting.
    if (gpuScalerKind == Bilinear || gpuScalerKind == Nearest)
        return Resize_executeScalerOCL<T>(
            streamId, openclContext, store, static_cast<ScalerType>(gpuScalerKind), source, sourceOffset,
            destination, inWidth, inHeight, outWidth, outHeight, inChannels, outChannels, 1, 3, 3,
            FrameWidthCrop, FrameHeightCrop, PadX, PadY, OffsetX, OffsetY, WOffsetX, WOffsetY, ScaleX, ScaleY,
            m_settings.smpteRestricted);
    return Resize_executeFilterScalerOCL<T>(
        context, *openclContext, store, source, sourceOffset, destination,
        static_cast<FilterType>(m_settings.filter), m_settings.filterParam, kernelUnroll, ScaledWidth,
        FrameWidthCrop, ScaledHeight, FrameHeightCrop, static_cast<int>(CropWOffsetX),
        static_cast<int>(CropWOffsetY), OffsetX, OffsetY, PadX, PadY, inWidth, outWidth, outHeight,
        inChannels, outChannels, outChannels, 1, DownscaleX, DownscaleY, ScaleX, ScaleY, FilterRadius,
        streamId, m_settings.smpteRestricted, m_settings.PPPEnabled);
}

bool Resize_OCLComponent::processOpenCL()
{
    Logger& log = Logger::Instance();
    const boost::shared_ptr<CLMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    // Only these three depths pass, which is why the final else of the dispatch below can take
    // float for granted.
    if (input->bitDepth != 8 && input->bitDepth != 16 && input->bitDepth != 32) {
        log.log(4, "Resize OCL: unsupported bit depth %d", static_cast<int>(input->bitDepth));
        return false;
    }
    bool fitted = computeFitParameters(m_settings);
    // Borderless output shrinks the canvas to the scaled picture: a 1920 x 1080 canvas around a
    // 1440 x 1080 picture becomes 1440 x 1080. The minimum keeps it from ever growing, and the
    // clamp to 0 stops a negative size from turning into a huge unsigned one. The fit is then
    // computed again for the new canvas.
    if (fitted && m_settings.borderlessResize) {
        m_settings.width =
            std::min<std::uint64_t>(m_settings.width, static_cast<std::uint64_t>(std::max(ScaledWidth, 0)));
        m_settings.height =
            std::min<std::uint64_t>(m_settings.height, static_cast<std::uint64_t>(std::max(ScaledHeight, 0)));
        fitted = computeFitParameters(m_settings);
    }
    // A canvas shrunk to 0 ends here too, since geometryFits() demands positive sizes, so no empty
    // buffer is requested.
    if (!fitted || !geometryFits(*input)) {
        log.log(4, "=== Resize OCL of a %llux%llu image refused: %s",
                static_cast<unsigned long long>(input->width), static_cast<unsigned long long>(input->height),
                _details().c_str());
        return false;
    }

    auto output = boost::make_shared<CLMemImageParameter>("Resized Image");
    output->describeAs(*input);
    output->hostData = input->hostData;
    // The size fields are set after describeAs() so that they hold the output's values. Rows are
    // packed tightly: 1280 pixels of 4 bytes give a stride of 5120, and 720 such rows give 3686400
    // bytes.
    output->width = m_settings.width;
    output->height = m_settings.height;
    output->stride = output->width * input->pixelSize;
    output->bufferSize = output->width * input->pixelSize * output->height;
    cl_int status = CL_SUCCESS;
    output->buffer =
        openclContext->createBuffer(CL_MEM_READ_WRITE, output->bufferSize, nullptr, streamId, status);
    if (!output->buffer || status != CL_SUCCESS) {
        log.log(8, "Error creating buffer: %s", OpenCL::Context::print_err(status));
        return false;
    }

    int result = 0;
    // Half and unsigned short samples are both 16 bits wide, so only the pixel type tells them
    // apart; any 16-bit type other than the two half types is scaled as unsigned short.
    if (input->bitDepth == 8)
        result = scale<unsigned char>(*input, *output);
    else if (input->bitDepth == 16 &&
             (input->pixelType == PixelType_RBHF || input->pixelType == PixelType_RBHA))
        result = scale<Imath::half>(*input, *output);
    else if (input->bitDepth == 16)
        result = scale<unsigned short>(*input, *output);
    else
        result = scale<float>(*input, *output);
    if (result != 0) {
        log.log(3, "Error applying resize: %s", OpenCL::Context::print_err(result));
        return false;
    }
    // The output is published only after the scaler has returned 0, so a failed run adds nothing
    // to results.
    results.push_back(output);
    return true;
}

} // namespace ZarnImageProcessing
