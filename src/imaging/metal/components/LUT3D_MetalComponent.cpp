/*
 * Maps colours through a three-dimensional table, bound to the kernel as a texture. setup keeps
 * the table and its edge length; processMetal checks them and the pixel type, uploads the table as
 * a cube on every run, and encodes one pass over the image.
 */
#include "imaging/metal/components/LUT3D_MetalComponent.h"

#include "core/Logger.h"
#include "imaging/metal/components/ColourComponentSupport.h"

namespace ZarnImageProcessing {

LUT3D_MetalComponent::LUT3D_MetalComponent(Context* processingContext, Metal::Context* context)
    : MetalComponent(processingContext, context)
{
    requiredInputs = 1;
}

LUT3D_MetalComponent::~LUT3D_MetalComponent()
{
    m_table.reset();
}

// The table is untyped, so the edge length is the only word on its size. The two have to belong
// together, or the upload reads past the block.
void LUT3D_MetalComponent::setup(bool copyResultsToHost, PixelType pixelType, boost::shared_ptr<void> table,
                                 unsigned long edgeLength)
{
    m_table = std::move(table);
    m_edgeLength = static_cast<int>(edgeLength);
    MetalComponent::setup(copyResultsToHost, pixelType);
}

bool LUT3D_MetalComponent::processMetal()
{
    const boost::shared_ptr<MetalMemImageParameter> input = getOneImageParameter();
    if (!input)
        return false;
    if (!m_table || m_edgeLength < 1) {
        Logger::Instance().log(3, "No table for 3D LUT");
        return false;
    }
    const char* suffix = metalcolour::kernelSuffix(input->pixelType, metalcolour::SuffixForm::Short);
    if (!suffix) {
        Logger::Instance().log(3, "Invalid pixel type for 3D LUT");
        return false;
    }
    // The cube has four floats a point: an edge of 33 gives 35,937 points and 574,992 bytes, which
    // the table must supply.
    const auto edge = static_cast<std::uint64_t>(m_edgeLength);
    // allocateImage uploads the block and throws when either step fails.
    Metal::Context::ImageRef lattice = allocateImage(
        MTL::PixelFormat::RGBA32Float, MTL::TextureUsageShaderRead, edge, edge, edge, m_table.get());
    boost::shared_ptr<MetalMemImageParameter> result = makeResultLike(*input, input->name);
    const auto width = static_cast<std::int32_t>(input->width);
    const auto height = static_cast<std::int32_t>(input->height);
    ScopedCommandBuffer commands(metalContext->createCommandBuffer(streamIndex, "LUT3D"));
    // Metal numbers textures apart from buffers, so the lattice sits at texture index 0 without
    // shifting the other arguments.
    KernelHelper(*this, commands.get(), std::string("lut3d_kernel") + suffix)
        .arg(input->buffer)
        .arg(result->buffer)
        .texture(0, lattice)
        .arg(std::int32_t(m_edgeLength))
        .arg(width)
        .arg(height)
        .arg(metalcolour::sampleMaximum(input->pixelType))
        .setGlobalSize(std::uint32_t(width), std::uint32_t(height))
        .enqueue();
    commands.commit();
    results.push_back(result);
    return true;
}

} // namespace ZarnImageProcessing
