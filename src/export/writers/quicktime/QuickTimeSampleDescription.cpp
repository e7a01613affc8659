#include "export/writers/quicktime/QuickTimeSampleDescription.h"

#include "export/writers/quicktime/QuickTimeQuark.h"

namespace QuickTimeSampleDescription {

namespace {

std::size_t beginDescription(QuickTimeQuark& out, char const* format)
{
    out.begin("stsd");
    out.u32(0);
    out.u32(1);
    std::size_t const entry = out.begin(format);
    out.zero(6);
    out.u16(1);
    return entry;
}

} // namespace

ColorTags colorTags(OutputTransformSettings::OtsColorSpace space, OutputTransformSettings::OtsGamma gamma)
{
    ColorTags tags{2, 2, 1};
    switch (space) {
    case 1: tags.primaries = 1; break;
    case 106: tags.primaries = 9; tags.matrix = 9; break;
    case 1001: tags.primaries = 11; break;
    case 1005: tags.primaries = 12; break;
    default: break;
    }
    switch (gamma) {
    case 1004: tags.transfer = 16; break;
    case 1005: tags.transfer = 1; break;
    case 1008: tags.transfer = 18; break;
    default: break;
    }
    return tags;
}

void writeVideo(QuickTimeQuark& out, qt_format_descriptor_t const& format, std::uint16_t width,
                std::uint16_t height, ColorTags tags)
{
    std::size_t const stsd = out.size();
    std::size_t const entry = beginDescription(out, format.code);
    out.u16(0);
    out.u16(0);
    out.code("appl");
    out.u32(0);
    out.u32(1023);
    out.u16(width);
    out.u16(height);
    out.u32(0x00480000);
    out.u32(0x00480000);
    out.u32(0);
    out.u16(1);
    out.pascal(format.name, 32);
    out.u16(24);
    out.u16(0xFFFF);
    std::size_t const colr = out.begin("colr");
    out.code("nclc");
    out.u16(tags.primaries);
    out.u16(tags.transfer);
    out.u16(tags.matrix);
    out.end(colr);
    std::size_t const fiel = out.begin("fiel");
    out.u8(1);
    out.u8(0);
    out.end(fiel);
    std::size_t const pasp = out.begin("pasp");
    out.u32(1);
    out.u32(1);
    out.end(pasp);
    out.u32(0);
    out.end(entry);
    out.end(stsd);
}

void writeSound(QuickTimeQuark& out, std::uint32_t channels, double sampleRate, bool forceMono)
{
    std::size_t const stsd = out.size();
    std::size_t const entry = beginDescription(out, "lpcm");
    out.u16(2);
    out.u16(0);
    out.u32(0);
    out.u16(3);
    out.u16(16);
    out.u16(0xFFFE);
    out.u16(0);
    out.u32(0x00010000);
    out.u32(72);
    out.f64(sampleRate);
    out.u32(channels);
    out.u32(0x7F000000);
    out.u32(32);
    out.u32(22);
    out.u32(4 * channels);
    out.u32(1);

    std::uint32_t tag = 0;
    if (!forceMono && channels == 2)
        tag = 0x00650002;
    else if (!forceMono && channels == 4)
        tag = 0x006C0004;
    std::size_t const chan = out.begin("chan");
    out.u32(0);
    out.u32(tag);
    out.u32(0);
    if (tag != 0) {
        out.u32(0);
        out.zero(20);
    } else {
        out.u32(channels);
        for (std::uint32_t c = 0; c < channels; ++c) {
            out.u32(42);
            out.u32(0);
            out.zero(12);
        }
    }
    out.end(chan);
    out.end(entry);
    out.end(stsd);
}

void writeTimecode(QuickTimeQuark& out, std::uint32_t flags, std::uint32_t timeScale, std::uint32_t frameDuration,
                   std::string const& reelName, std::uint8_t framesPerSecond)
{
    std::size_t const stsd = out.size();
    std::size_t const entry = beginDescription(out, "tmcd");
    out.u32(0);
    out.u32(flags);
    out.u32(timeScale);
    out.u32(frameDuration);
    out.u8(framesPerSecond);
    out.u8(0);
    std::size_t const name = out.begin("name");
    out.u16(std::uint16_t(reelName.size()));
    out.u16(0);
    out.bytes(reelName.data(), reelName.size());
    out.end(name);
    out.end(entry);
    out.end(stsd);
}

} // namespace QuickTimeSampleDescription
