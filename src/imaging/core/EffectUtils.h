#pragma once

#include "imaging/core/EffectsUtilities.h"

#include <cstdint>
#include <vector>

namespace Effect {

// Stateless helpers of the effects.
class Utils
{
public:
    using TileRegion = ZarnImageProcessing::EffectsUtilities::TileRegion;
    using Tile = ZarnImageProcessing::EffectsUtilities::Tile;

    // The exact integer square root (floor); 0 for x <= 0.
    static int fisqrt(int x);

    // Big-endian 10-bit RGB words (R in bits 31-22, G 21-12, B 11-2) to and from interleaved 16-bit RGB.
    static void convertRGB10Buffer_to_RGB16Buffer(const std::uint32_t* src, std::uint16_t* dst, int width,
                                                  int height);
    static void convertRGB16Buffer_to_RGB10Buffer(const std::uint16_t* src, std::uint32_t* dst, int width,
                                                  int height);
    static std::uint32_t packRGB10(std::uint32_t r, std::uint32_t g, std::uint32_t b);
    static void unpackRGB10(std::uint32_t storedWord, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b);

    static float smoothstep(float x, float edge0, float edge1);
    static float smootherstep(float x, float edge0, float edge1);
    static float computeLensDistortion(float a, float b, float c, float d, float r);

    // Overlapping tiles for the tiled filters; empty when a tile is no larger than twice its overlap.
    static std::vector<Tile> computeTiles(int width, int height, int tileWidth, int tileHeight, int overlapX,
                                          int overlapY);
};

} // namespace Effect
