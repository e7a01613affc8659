#pragma once
// Shared by the simulated-card suites: setting up cards, a known picture and packers of every layout
// the cards take, written here from the layouts' definitions.
#include "platform/sdi/sim/SdiSimulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sditest {

inline void configure(std::string const& json)
{
    std::string error;
    ASSERT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(json, &error)) << error;
}

inline std::shared_ptr<SdiSim::SimCard> card(std::string const& serial)
{
    return SdiSim::SdiSimulation::instance().card(serial);
}

// A picture with different values in every pixel and every component, at the given bit depth.
inline std::array<uint16_t, 3> patternPixel(uint32_t x, uint32_t y, int bits)
{
    uint32_t const mask = (1u << bits) - 1;
    return {uint16_t((x * 37 + y * 11 + 5) & mask), uint16_t((x * 13 + y * 71 + 300) & mask),
            uint16_t((x * 53 + y * 29 + 700) & mask)};
}

// 4:2:2: luma per pixel, chroma of the pair from its first pixel's second and third components.
inline std::array<uint16_t, 3> pattern422(uint32_t x, uint32_t y, int bits)
{
    auto const own = patternPixel(x, y, bits);
    auto const pair = patternPixel(x & ~1u, y, bits);
    return {own[0], pair[1], pair[2]};
}

inline void putLittle32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

inline void putBig32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
    }
}

// v210: per 6 pixels four little-endian words Cb0 Y0 Cr0 | Y1 Cb2 Y2 | Cr2 Y3 Cb4 | Y4 Cr4 Y5.
inline std::vector<uint8_t> packV210(uint32_t width, uint32_t height, uint32_t rowBytes)
{
    std::vector<uint8_t> bytes(size_t(rowBytes) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t group = 0; group * 6 < width; ++group) {
            std::array<uint32_t, 12> samples{};
            for (uint32_t i = 0; i < 6; ++i) {
                uint32_t const x = std::min(group * 6 + i, width - 1);
                auto const p = pattern422(x, y, 10);
                samples[size_t(2 * i + 1)] = p[0];
                if (i % 2 == 0) {
                    samples[size_t(2 * i)] = p[1];
                    samples[size_t(2 * i + 2)] = p[2];
                }
            }
            for (int word = 0; word < 4; ++word) {
                uint32_t const value = samples[size_t(3 * word)] | samples[size_t(3 * word + 1)] << 10 |
                                       samples[size_t(3 * word + 2)] << 20;
                putLittle32(bytes, size_t(y) * rowBytes + group * 16 + size_t(word) * 4, value);
            }
        }
    }
    return bytes;
}

// 10-bit RGB as one big-endian word per pixel, B from bit blueShift up, G and R above it.
inline std::vector<uint8_t> packBig10(uint32_t width, uint32_t height, uint32_t rowBytes, int blueShift)
{
    std::vector<uint8_t> bytes(size_t(rowBytes) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            auto const p = patternPixel(x, y, 10);
            putBig32(bytes, size_t(y) * rowBytes + size_t(x) * 4,
                     uint32_t(p[0]) << (blueShift + 20) | uint32_t(p[1]) << (blueShift + 10) |
                         uint32_t(p[2]) << blueShift);
        }
    }
    return bytes;
}

// r210: R bits 20-29, G 10-19, B 0-9.
inline std::vector<uint8_t> packR210(uint32_t width, uint32_t height, uint32_t rowBytes)
{
    return packBig10(width, height, rowBytes, 0);
}

// 10-bit DPX RGB: R bits 22-31, G 12-21, B 2-11.
inline std::vector<uint8_t> packDpx10(uint32_t width, uint32_t height, uint32_t rowBytes)
{
    return packBig10(width, height, rowBytes, 2);
}

// 8-bit BGR or BGRA (alpha 255).
inline std::vector<uint8_t> packBgr8(uint32_t width, uint32_t height, uint32_t rowBytes, bool alpha)
{
    std::vector<uint8_t> bytes(size_t(rowBytes) * height, 0);
    size_t const step = alpha ? 4 : 3;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            auto const p = patternPixel(x, y, 8);
            uint8_t* out = bytes.data() + size_t(y) * rowBytes + x * step;
            out[0] = uint8_t(p[2]);
            out[1] = uint8_t(p[1]);
            out[2] = uint8_t(p[0]);
            if (alpha) {
                out[3] = 255;
            }
        }
    }
    return bytes;
}

// UYVY: U Y0 V Y1 per pixel pair.
inline std::vector<uint8_t> packUyvy(uint32_t width, uint32_t height, uint32_t rowBytes)
{
    std::vector<uint8_t> bytes(size_t(rowBytes) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; x += 2) {
            auto const first = pattern422(x, y, 8);
            auto const second = pattern422(std::min(x + 1, width - 1), y, 8);
            uint8_t* out = bytes.data() + size_t(y) * rowBytes + x * 2;
            out[0] = uint8_t(first[1]);
            out[1] = uint8_t(first[0]);
            out[2] = uint8_t(first[2]);
            out[3] = uint8_t(second[0]);
        }
    }
    return bytes;
}

} // namespace sditest
