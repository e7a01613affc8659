// Overlays that exporters draw into a fitted image: 16-bit ARGB regions alpha-blended into the picture.
#include "decode/ZarnImage.h"
#include "decode/ZarnImageBlitRegionGenerator.h"

#include "decode/ZarnImageSupport.h"
#include "imaging/core/CpuMemoryPool.h"

#include <cstdlib>
#include <cstring>

namespace {

using ZarnImageSupport::swap16;

} // namespace

void ZarnImage::addPostFitBlit(QPoint position, QSize size, PixelType type, unsigned short const* pixels)
{
    // Regions that reach past the picture are dropped without a message. One that ends flush with
    // the edge passes: at x 1800 a width of 120 gives 1920, which is not greater than an image
    // width of 1920.
    if (type != ARGB16 || !pixels || size.width() <= 0 || size.height() <= 0 || position.x() < 0 ||
        position.y() < 0 || position.x() + size.width() > m_imageWidth ||
        position.y() + size.height() > m_imageHeight)
        return;
    // Four 16-bit samples make 8 bytes a pixel, so 100x50 pixels take 40000 bytes. The first
    // factor is widened so that the product is not formed in int.
    const std::uint64_t bytes = std::uint64_t(size.width()) * size.height() * 8;
    auto* copy =
        static_cast<unsigned short*>(m_memoryPool ? m_memoryPool->get(bytes, 16) : std::malloc(bytes));
    if (!copy)
        return;
    // The region keeps its own copy, so the caller's pixels need not outlive this call;
    // clearPostFitBlits gives the copy back.
    std::memcpy(copy, pixels, bytes);
    m_bytesAllocated += bytes;
    auto* region = new BlitRegion;
    region->x = position.x();
    region->y = position.y();
    region->width = size.width();
    region->height = size.height();
    region->pixelType = ARGB16;
    region->pixels = copy;
    m_postFitBlits.append(region);
}

void ZarnImage::addPostFitBlitRegionGenerator(ZarnImageBlitRegionGenerator* generator)
{
    if (generator)
        m_blitGenerators.append(generator);
}

void ZarnImage::generatePostFitRegions(unsigned long frameNumber)
{
    for (ZarnImageBlitRegionGenerator* generator : m_blitGenerators)
        generator->generateBlitRegions(frameNumber);
}

void ZarnImage::doPostFitBlits()
{
    if (m_pixelType == ProResFrame || m_blitGenerators.isEmpty())
        return;
    for (ZarnImageBlitRegionGenerator* generator : m_blitGenerators)
        generator->addBlitRegionsToImage(this);
    // Regions are drawn in the order they were added, so a later one blends over an earlier one.
    for (BlitRegion* region : m_postFitBlits)
        applyBlitRegion(region);
    // Generators and regions serve one drawing. With the generator list empty, a second call
    // returns at its first test and blends nothing twice.
    qDeleteAll(m_blitGenerators);
    m_blitGenerators.clear();
    clearPostFitBlits();
}

void ZarnImage::applyBlitRegion(BlitRegion* region)
{
    if (!region || region->pixelType != ARGB16 || m_pixelType == ProResFrame)
        return;
    // Only layouts whose colour samples we know take a blend; anything else (encoded frames, planar,
    // packed or 8-bit data) would be corrupted by 16-bit writes.
    if (m_pixelType != RGB16I && m_pixelType != ARGB16 && m_pixelType != ARGB16Swapped)
        return;
    // The image may have shrunk since the region was added.
    if (region->x + region->width > m_imageWidth || region->y + region->height > m_imageHeight)
        return;
    unsigned short* image = getImageBuffer();
    if (!image)
        return;
    const std::uint64_t samples = m_numChannels;
    unsigned short* destination = image + (std::uint64_t(region->y) * m_imageWidth + region->x) * samples;
    unsigned short* overlay = region->pixels;
    for (int row = 0; row < region->height; ++row) {
        blitRow_ARGB16InterleavedSource(destination, overlay, m_pixelType, std::uint64_t(region->width));
        destination += std::uint64_t(m_imageWidth) * samples;
        // The overlay rows are packed at the region's width, while the destination steps by the
        // full image width.
        overlay += std::uint64_t(region->width) * 4;
    }
}

void ZarnImage::blitRow_ARGB16InterleavedSource(unsigned short* destination, unsigned short* overlay,
                                                PixelType type, unsigned long count)
{
    if (m_pixelType == ProResFrame || count == 0 || !destination || !overlay)
        return;
    if (type != RGB16I && type != ARGB16 && type != ARGB16Swapped)
        return;
    // RGB16I has no alpha, so colour starts at sample 0; in the ARGB types sample 0 is the
    // picture's own alpha, which stays as it was.
    const int first = type == RGB16I ? 0 : 1;
    const bool swapped = type == ARGB16Swapped;
    const std::uint64_t step = getNumChannels(type);
    for (unsigned long i = 0; i < count; ++i) {
        // Alpha 0 leaves the picture as it is and 65535 replaces it. At 13107 alpha is 0.2, so an
        // overlay of 50000 on 10000 gives about 10000 + 8000 = 18000.
        const float alpha = overlay[0] / 65535.0f;
        for (int c = 0; c < 3; ++c) {
            unsigned short& sample = destination[first + c];
            // Swapped samples must be in native byte order for the arithmetic and are turned back
            // after it.
            const float under = swapped ? swap16(sample) : sample;
            const auto blended = static_cast<unsigned short>(overlay[c + 1] * alpha + under * (1.0f - alpha));
            sample = swapped ? swap16(blended) : blended;
        }
        destination += step;
        overlay += 4;
    }
}

void ZarnImage::clearPostFitBlits()
{
    for (BlitRegion* region : m_postFitBlits) {
        // This test must match the one in addPostFitBlit, as pool memory and malloc memory go back
        // by different ways.
        if (m_memoryPool)
            m_memoryPool->release(region->pixels);
        else
            std::free(region->pixels);
        delete region;
    }
    m_postFitBlits.clear();
}
