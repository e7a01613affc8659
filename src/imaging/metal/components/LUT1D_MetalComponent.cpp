/*
 * Applies a curve for each channel through one compute pass. setup keeps a shared reference to the
 * table, and processMetal uploads it into a new buffer on every run, so a table given between runs
 * takes effect at the next one. Table and pixel type are checked before the upload, and the result
 * is added only after the commit.
 */
#include "imaging/metal/components/LUT1D_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/ColourComponentSupport.h"

namespace ZarnImageProcessing {

LUT1D_MetalComponent::LUT1D_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

LUT1D_MetalComponent::~LUT1D_MetalComponent()
{
    m_table.reset();
}

void LUT1D_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType,
                                 boost::shared_ptr<LUT1DCacheStore> table)
{
    m_table = std::move(table);
    MetalComponent::setup(copyResultsToHost, pixelType);
}

bool LUT1D_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    // Without a table the kernel would read no curve at all.
    if (!m_table || !m_table->table || m_table->entryCount < 1) {
        Logger::Instance().log(3, "No table for 1D LUT");
        return false;
    }
    // The short form starts with an underscore and completes the name, as in "lut1d_kernel_uchar".
    const char* suffix = metalcolour::kernelSuffix(input->pixelType, metalcolour::SuffixForm::Short);
    if (!suffix) {
        Logger::Instance().log(3, "Invalid pixel type for 1D LUT");
        return false;
    }
    const auto entries = static_cast<std::int32_t>(m_table->entryCount);
    // Each entry has three floats, so 1024 entries take 12,288 bytes. The upload reads this many
    // bytes, so the table must hold at least that.
    const std::uint64_t bytes = std::uint64_t(entries) * 3 * sizeof(float);
    Metal::Context::BufferRef table = allocateBuffer(bytes, nullptr);
    // Any value but zero is a failed upload; the run stops before the kernel can read an unfilled
    // buffer.
    if (metalContext->writeBuffer(table, m_table->table.get(), bytes) != 0) {
        Logger::Instance().log(3, "Error uploading the 1D LUT");
        return false;
    }
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, input->name);
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "LUT1D"));
    // The sample maximum follows the input's type, 255 for 8-bit samples, while the table stays in
    // floats.
    KernelHelper(*this, commands.get(), std::string("lut1d_kernel") + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .arg(table)
        .arg(width)
        .arg(height)
        .arg(entries)
        .arg(metalcolour::sampleMaximum(input->pixelType))
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
