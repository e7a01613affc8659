/*
 * Builds the sample description entries for video, sound and timecode tracks, and writes them out
 * inside their atom. Each add method works out the entry's size, gets that much room from the list
 * and fills it through a cursor, so the stored bytes are already in file order. Composing later
 * writes the atom's start and the entry count and copies the entries unchanged. Entries must
 * therefore be added before the atom's size is used, since that size grows with the list.
 */
#include "export/writers/quicktime/QuickTimeSampleDescription.h"

#include "core/Logger.h"

namespace {

// Reserved bytes and the data reference index every entry starts with after its format.
void entryStart(std::uint8_t*& p, std::uint32_t size, char const* format)
{
    // These fields take 16 bytes (4 + 4 + 6 + 2), which the entry sizes below include.
    QuickTimeQuark::WriteQT(p, size);
    QuickTimeQuark::WriteAtomTypeQT(p, format);
    QuickTimeQuark::ZeroQT(p, 6);
    QuickTimeQuark::WriteQT(p, std::uint16_t(1));
}

// Sound and timecode entries stay added when their bytes came out at another size; the mismatch is logged.
void checkAdded(std::uint8_t const* start, std::uint8_t const* end, std::uint32_t size)
{
    if (std::uint64_t(end - start) != size)
        Logger::Instance().log(3, "size_added(%d) != size_to_add(%d)\n", int(end - start), int(size));
}

} // namespace

// Space and gamma are matched separately, and a value not listed keeps its default. Space 106 with
// gamma 1008 gives 9, 18, 9, while two unlisted values give 2, 2, 1. Only space 106 changes the
// matrix.
QuickTimeSampleDescription::ColorTags
QuickTimeSampleDescription::colorTags(OutputTransformSettings::OtsColorSpace space,
                                      OutputTransformSettings::OtsGamma gamma)
{
    ColorTags tags{2, 2, 1};
    switch (space) {
    case 1:
        tags.primaries = 1;
        break;
    case 106:
        tags.primaries = 9;
        tags.matrix = 9;
        break;
    case 1001:
        tags.primaries = 11;
        break;
    case 1005:
        tags.primaries = 12;
        break;
    default:
        break;
    }
    switch (gamma) {
    case 1004:
        tags.transfer = 16;
        break;
    case 1005:
        tags.transfer = 1;
        break;
    case 1008:
        tags.transfer = 18;
        break;
    default:
        break;
    }
    return tags;
}

int QuickTimeSampleDescription::Compose(std::uint8_t*& p)
{
    // The start is kept because the cursor moves with each write, and the final check needs the
    // distance between the two.
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "stsd") != 0)
        return -1;
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, mEntries.EntryCount());
    WriteQT(p, mEntries);
    return CheckWritten(start, p, Size());
}

// The 134 bytes are 86 of fixed fields, 18 for "colr", 10 for "fiel", 16 for "pasp" and 4 for the
// terminator. A field added here needs the same growth in kEntrySize, from which the closing zero
// fill is computed.
int QuickTimeVideoSampleDescription::AddSampleDescriptionEntry(qt_format_descriptor_t const* format,
                                                               std::uint16_t width, std::uint16_t height,
                                                               ColorTags tags)
{
    PascalString name;
    // The name is checked before room is taken, so a refused name leaves no unfilled entry in the
    // list.
    if (!format || !format->code || !format->name || !name.Set(format->name))
        return -1;
    auto* const entry = static_cast<std::uint8_t*>(mEntries.AddEntry(std::uint64_t(kEntrySize)));
    if (!entry)
        return -1;
    std::uint8_t* p = entry;
    entryStart(p, kEntrySize, format->code);
    WriteQT(p, std::uint16_t(0)); // version
    WriteQT(p, std::uint16_t(0)); // revision level
    WriteAtomTypeQT(p, "appl");
    WriteQT(p, std::uint32_t(0));    // temporal quality
    WriteQT(p, std::uint32_t(1023)); // spatial quality
    WriteQT(p, width);
    WriteQT(p, height);
    WriteQT(p, std::uint32_t(0x00480000));
    WriteQT(p, std::uint32_t(0x00480000));
    WriteQT(p, std::uint32_t(0)); // data size
    WriteQT(p, std::uint16_t(1)); // frame count
    // The name field is 32 bytes wide whatever the name's length, so the cursor is moved by the
    // full width.
    name.WriteToString(p, 32);
    p += 32;
    WriteQT(p, std::uint16_t(24));
    WriteQT(p, std::uint16_t(0xFFFF));
    // Each extension states its own length, with the length field and code included: 4 + 4 + 4 + 3
    // * 2 = 18 here.
    WriteQT(p, std::uint32_t(18));
    WriteAtomTypeQT(p, "colr");
    WriteAtomTypeQT(p, "nclc");
    WriteQT(p, tags.primaries);
    WriteQT(p, tags.transfer);
    WriteQT(p, tags.matrix);
    WriteQT(p, std::uint32_t(10));
    WriteAtomTypeQT(p, "fiel");
    WriteQT(p, std::uint8_t(1));
    WriteQT(p, std::uint8_t(0));
    WriteQT(p, std::uint32_t(16));
    WriteAtomTypeQT(p, "pasp");
    WriteQT(p, std::uint32_t(1));
    WriteQT(p, std::uint32_t(1));
    // The rest, the terminator included, stays zero up to the entry's size.
    ZeroQT(p, std::uint32_t(kEntrySize - (p - entry)));
    return Verify("video sample description", entry, p, kEntrySize);
}

// Two or four channels get a layout tag unless mono is forced; other cases describe each channel
// by itself. Plain stereo has one block, so the layout takes 44 bytes and the entry 116. Forced
// mono with two channels has two blocks, for 64 and 136.
int QuickTimeSoundSampleDescription::AddSampleDescriptionEntry(std::uint32_t channels, double sampleRate,
                                                               bool forceMono)
{
    std::uint32_t tag = 0;
    if (!forceMono && channels == 2)
        tag = 0x00650002;
    else if (!forceMono && channels == 4)
        tag = 0x006C0004;
    std::uint32_t const blocks = tag != 0 ? 1 : channels;
    std::uint32_t const layoutSize = 24 + 20 * blocks;
    std::uint32_t const size = 72 + layoutSize;
    auto* const entry = static_cast<std::uint8_t*>(mEntries.AddEntry(std::uint64_t(size)));
    if (!entry)
        return -1;
    std::uint8_t* p = entry;
    entryStart(p, size, "lpcm");
    WriteQT(p, std::uint16_t(2)); // version
    WriteQT(p, std::uint16_t(0));
    WriteQT(p, std::uint32_t(0));
    // The next five values are the same for any sound; the real rate and channel count follow
    // below in wider fields.
    WriteQT(p, std::uint16_t(3));
    WriteQT(p, std::uint16_t(16));
    WriteQT(p, std::uint16_t(0xFFFE));
    WriteQT(p, std::uint16_t(0));
    WriteQT(p, std::uint32_t(0x00010000));
    WriteQT(p, std::uint32_t(72));
    WriteQT(p, sampleRate);
    WriteQT(p, channels);
    WriteQT(p, std::uint32_t(0x7F000000));
    WriteQT(p, std::uint32_t(32));
    WriteQT(p, std::uint32_t(22));
    // Bytes in one frame of sound: 32-bit samples take four per channel, so stereo gives 8.
    WriteQT(p, 4 * channels);
    WriteQT(p, std::uint32_t(1));

    WriteQT(p, layoutSize);
    WriteAtomTypeQT(p, "chan");
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, tag);
    WriteQT(p, std::uint32_t(0)); // channel bitmap
    // With a tag the stated number of descriptions is 0, yet one zeroed block of 20 bytes still
    // follows, and layoutSize counts it.
    WriteQT(p, tag != 0 ? std::uint32_t(0) : channels);
    for (std::uint32_t c = 0; c < blocks; ++c) {
        WriteQT(p, tag != 0 ? std::uint32_t(0) : std::uint32_t(42)); // mono
        ZeroQT(p, 16);
    }
    checkAdded(entry, p, size);
    return 0;
}

// The length field has 16 bits, so the text must stay below 65536 bytes. An empty text gives a
// valid atom of 12 bytes.
int QuickTimeTimecodeSourceReference::Compose(std::uint8_t*& p)
{
    std::uint8_t const* const start = p;
    if (QuickTimeAtom::Compose(p, Size(), "name") != 0)
        return -1;
    WriteQT(p, std::uint16_t(mText.size()));
    WriteQT(p, std::uint16_t(0));
    WriteQT(p, static_cast<void const*>(mText.data()), std::uint32_t(mText.size()));
    return CheckWritten(start, p, Size());
}

int QuickTimeTimecodeSampleDescription::AddSampleDescriptionEntry(std::uint32_t flags,
                                                                  std::uint32_t timeScale,
                                                                  std::uint32_t frameDuration,
                                                                  std::uint8_t framesPerSecond,
                                                                  QuickTimeTimecodeSourceReference& name)
{
    // The 34 bytes are the common 16, four 32-bit fields and two single bytes. The name atom lies
    // inside the entry, so its size counts too: an empty name makes 46.
    std::uint32_t const size = 34 + name.Size();
    auto* const entry = static_cast<std::uint8_t*>(mEntries.AddEntry(std::uint64_t(size)));
    if (!entry)
        return -1;
    std::uint8_t* p = entry;
    entryStart(p, size, "tmcd");
    WriteQT(p, std::uint32_t(0));
    WriteQT(p, flags);
    WriteQT(p, timeScale);
    WriteQT(p, frameDuration);
    WriteQT(p, framesPerSecond);
    WriteQT(p, std::uint8_t(0));
    // The name atom writes through the same cursor, straight into the tail of this entry.
    if (name.Compose(p) != 0)
        return -1;
    checkAdded(entry, p, size);
    return 0;
}
