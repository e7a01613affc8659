/*
 * Builds the padded or cropped frame from buffer blits alone: a new buffer is zeroed, then the
 * part of the input that fits is copied into place. The placement comes from the CPU pad
 * component, which gives the start row and column in both frames and the size of the shared area.
 * A frame that already has the target size is passed on without a copy.
 */
#include "imaging/metal/components/Pad_MetalComponent.h"

#include "core/Logger.h"

namespace ZarnImageProcessing {

Pad_MetalComponent::Pad_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

void Pad_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType,
                               const Pad_Component_Settings& settings)
{
    MetalComponent::setup(copyResultsToHost, pixelType);
    m_settings = settings;
}

bool Pad_MetalComponent::processMetal()
{
    if (!isReady())
        return false;
    if (parameterSets.size() < requiredInputs) {
        Logger::Instance().log(4, "Not enough parameters to Metal effect");
        return false;
    }
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input || !input->buffer)
        return false;
    if (m_settings.width == input->width && m_settings.height == input->height) {
        results.push_back(input);
        return true;
    }
    // An empty canvas would be an image without pixels for every later component.
    if (m_settings.width == 0 || m_settings.height == 0) {
        Logger::Instance().log(3, "Pad target %s refused", m_settings.toString().c_str());
        return false;
    }
    // Signed 64-bit values let a size difference such as 1080 - 2160 go negative instead of
    // wrapping.
    const auto w = static_cast<std::int64_t>(input->width), h = static_cast<std::int64_t>(input->height);
    const auto tw = static_cast<std::int64_t>(m_settings.width);
    const auto th = static_cast<std::int64_t>(m_settings.height);
    const auto p = static_cast<std::int64_t>(input->pixelSize);
    Logger::Instance().log(11, "Padding Image from (%d, %d) to (%d, %d)", int(w), int(h), int(tw), int(th));
    Logger::Instance().log(11, "Pixel Size: %d", int(p));

    auto result = boost::make_shared<MetalMemImageParameter>("Padded Image");
    // The input's description is copied first and the geometry overwritten after it, so pixel type
    // and channel layout carry over. Rows are packed: the stride is width times pixel size.
    static_cast<DeviceImageDescription&>(*result) = *input;
    result->hostBuffer = input->hostBuffer;
    result->width = m_settings.width;
    result->height = m_settings.height;
    result->stride = m_settings.width * input->pixelSize;
    result->bufferSize = m_settings.width * m_settings.height * input->pixelSize;
    result->buffer = allocateBuffer(result->bufferSize, nullptr);

    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "Pad"));
    // The buffer is allocated without initial data, so the border gets its zeros here. This has to
    // be encoded before the copies, or it would wipe them.
    zeroMemory(result->buffer, commands.get());
    const Pad_Component::Placement at = Pad_Component::placement(w, h, tw, th);
    if (at.columns > 0 && at.rows > 0) {
        // With both widths 100, 4-byte pixels, 50 rows and frame row 5, this is one copy of 20000
        // bytes to offset 2000.
        if (at.columns == w && w == tw) {
            // Rows back to back in both frames: one run.
            copyBuffers(result->buffer, std::uint64_t(at.frameRow * tw * p), input->buffer,
                        std::uint64_t(at.inputRow * w * p), std::uint64_t(at.rows * w * p), commands.get());
        } else {
            // Other shapes go row by row, since the copied spans are not adjacent in at least one
            // frame. For a canvas 10 wide with 4-byte pixels, frame row 2 and column 3, r = 1
            // writes at ((2 + 1) * 10 + 3) * 4 = 132.
            for (std::int64_t r = 0; r < at.rows; ++r)
                copyBuffers(result->buffer, std::uint64_t(((at.frameRow + r) * tw + at.frameColumn) * p),
                            input->buffer, std::uint64_t(((at.inputRow + r) * w + at.inputColumn) * p),
                            std::uint64_t(at.columns * p), commands.get());
        }
    }
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
