/*
 * Derives from a clip description what a writer needs: names, the audio count for each frame and
 * the header's metadata. validate() belongs before the other calls, because they use the fields
 * unchecked; the audio count, for one, divides by the frame rate. headerItems() uses baseName()
 * for the full reel name, lays the caller's items over the derived ones and then trims texts until
 * the result fits. The spec itself is never changed, so each call gives the same answer for the
 * same fields.
 */
#include "platform/k7qsdk/writer/ClipSpec.h"

#include "k7q/schema.h"

#include <cstdio>

namespace k7q {

namespace {

// Pads to three digits but doesn't cut longer numbers: 7 becomes 007, 1234 stays 1234.
std::string threeDigits(unsigned n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03u", n);
    return buf;
}

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

// Reel 2 and clip 14 with the default letters and date give A002_C014_0101AB.
std::string ClipSpec::baseName() const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%03u_%c%03u_", cameraLetter, reel, cameraPosition, clip);
    return buf + monthDay + suffix;
}

std::string ClipSpec::segmentName(unsigned n) const
{
    return baseName() + "_" + threeDigits(n) + ".K7Q";
}

// Takes the difference of two rounded-down positions instead of rounding a per-frame count, so no
// fraction is lost over time. At 48000 Hz and 30000/1001 frames per second the first five frames
// get 1601, 1602, 1601, 1602 and 1602 samples, exactly 8008 together.
uint32_t ClipSpec::audioSamplesForFrame(uint64_t n) const
{
    // The 128-bit type carries through the product of frame, rate and denominator, which could
    // pass 64 bits for large frame numbers.
    const unsigned __int128 rate = audioTrack.sampleRate;
    auto edge = [&](uint64_t f) { return uint64_t(f * rate * fpsDenominator / fpsNumerator); };
    return uint32_t(edge(n + 1) - edge(n));
}

// Returns at the first failed check, so later checks may rely on earlier ones.
std::string ClipSpec::validate() const
{
    if (width == 0 || height == 0 || width % 2 || height % 2 || width > 32768 || height > 32768) {
        return "width and height must be even and at most 32768";
    }
    if (bitDepth < 12 || bitDepth > 16) {
        return "bit depth must be 12 to 16";
    }
    // An enum can hold a number outside its named values, so the underlying numbers are compared.
    if (uint8_t(cfa) > 4 || uint16_t(codec) > 1 || sliceRows == 0) {
        return "unknown CFA, codec or slice height";
    }
    // The highest code is 4095 at 12 bits and 65535 at 16. The depth was checked above, which
    // keeps the shift in range.
    if (blackLevel >= whiteLevel || whiteLevel > (1u << bitDepth) - 1) {
        return "black level must lie below the white level, and the white level within the bit depth";
    }
    if (fpsNumerator == 0 || fpsDenominator == 0) {
        return "frame rate must be positive";
    }
    if (cameraLetter < 'A' || cameraLetter > 'Z' ||
        (cameraPosition != 'L' && cameraPosition != 'C' && cameraPosition != 'R')) {
        return "camera letter must be A-Z and position L, C or R";
    }
    if (monthDay.size() != 4 || suffix.size() != 2 || !isNameChar(suffix[0]) || !isNameChar(suffix[1])) {
        return "name needs four date digits and two characters A-Z or 0-9";
    }
    for (char c : monthDay) {
        if (c < '0' || c > '9') {
            return "name needs four date digits";
        }
    }
    if (imageTracks < 1 || imageTracks > 2 || auxTracks.size() > 6) {
        return "one or two image tracks and at most six auxiliary tracks";
    }
    if (audio && (audioTrack.channels == 0 || audioTrack.channels > 32 || audioTrack.sampleRate == 0)) {
        return "audio needs 1 to 32 channels and a sample rate";
    }
    if (rotationSize < 1024 * 1024) {
        return "rotation size must be at least 1 MiB";
    }
    return {};
}

// The order of the calls sets the priority: derived items are set first so that the caller's can
// replace them, and the size is checked only once everything is in.
bool ClipSpec::headerItems(const std::string& segmentFile, MetadataSet& out) const
{
    out.clear();
    out.setText(tag::CameraId, std::string(1, cameraLetter));
    out.setText(tag::ReelId, threeDigits(reel));
    out.setText(tag::ClipId, threeDigits(clip));
    out.setText(tag::CameraPosition, std::string(1, cameraPosition));
    out.setText(tag::ClipNameSuffix, suffix);
    out.setText(tag::OriginalFilename, segmentFile);
    out.setText(tag::CameraModel, "K7Q Simulator");
    out.setUInt(tag::CameraModelId, 2);
    out.setText(tag::CameraFirmwareVersion, "1.0.0");
    out.setUInt(tag::ClipDefaultColorVersion, 3);
    out.setText(tag::Ostrel, "K7Q-R1");
    out.setText(tag::ReelIdFull, baseName());
    out.setUInt(tag::ImageWidth, width);
    out.setUInt(tag::ImageHeight, height);
    out.setFloat(tag::Framerate, float(framerate()));
    out.setUInt(tag::FramerateNumerator, fpsNumerator);
    out.setUInt(tag::FramerateDenominator, fpsDenominator);
    out.setUInt(tag::Iso, 800);
    out.setFloat(tag::WhiteBalanceKelvin, 5600.0f);
    out.setFloat(tag::WhiteBalanceTint, 0.0f);
    out.setFloat(tag::ExposureCompensation, 0.0f);
    out.setFloat(tag::TimecodeRate, float(effectiveTimecodeRate()));
    out.setUInt(tag::AbsTimecodeStart, uint32_t(absTimecodeStart));
    out.setUInt(tag::EdgeTimecodeStart, uint32_t(edgeTimecodeStart));
    out.setFloat(tag::SensorSaturationLinear, 16.0f);
    out.setUInt(tag::IsoCalibration, 800);
    out.setFloat(tag::SensorResponseR, 0.55f);
    out.setFloat(tag::SensorResponseG, 1.0f);
    out.setFloat(tag::SensorResponseB, 0.75f);
    out.setUInt(tag::BlackLevel, blackLevel);
    out.setUInt(tag::WhiteLevel, whiteLevel);
    if (audio) {
        out.setUInt(tag::Samplerate, audioTrack.sampleRate);
        out.setUInt(tag::ChannelMask, audioTrack.channelMask);
        out.setUInt(tag::SampleSize, audioTrack.bitsPerSample);
    }
    // The caller's items win, except the naming ones that writers own.
    for (const auto& item : items.items()) {
        if (item.tag == tag::CameraId || item.tag == tag::ReelId || item.tag == tag::ClipId ||
            item.tag == tag::CameraPosition || item.tag == tag::ClipNameSuffix ||
            item.tag == tag::OriginalFilename) {
            continue;
        }
        out.set(item);
    }
    // Too large: shorten the user texts (keys 14-23) first, longest first.
    while (out.serializedSize() > kHeaderMetadataLimit) {
        const MetadataItem* longest = nullptr;
        for (const auto& item : out.items()) {
            // Empty texts are passed over, which makes the loop end: each pass halves one text,
            // and once all are empty nothing is found and the method fails. Of equally long texts
            // the first is taken.
            if (item.type == ItemType::Text && item.tag >= tag::clipKey(14) && item.tag <= tag::clipKey(23) &&
                (!longest || item.text.size() > longest->text.size()) && !item.text.empty()) {
                longest = &item;
            }
        }
        if (!longest) {
            out.clear();
            return false;
        }
        // Works on a copy, because longest points into the set that out.set() is about to change.
        MetadataItem shorter = *longest;
        shorter.text.resize(shorter.text.size() / 2);
        shorter.capacity = 0;
        out.set(shorter);
    }
    return true;
}

} // namespace k7q
