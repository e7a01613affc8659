// k7q-samplegen: writes a synthetic K7Q clip (by default the sample clip the run script opens).

#include "k7q/ColourModel.h"
#include "k7q/Timecode.h"
#include "platform/k7qsdk/writer/ClipWriter.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "platform/os/UsableCpuCount.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace k7q;

// What the command line can set. parseArgs overwrites just the fields it is given, so with no
// arguments these defaults stand: 96 frames at 24/1, four seconds of picture.
struct Options
{
    std::string out = ".";
    bool ifMissing = false;
    std::string scene = "chart";
    uint32_t width = 1920, height = 1080;
    uint32_t fpsNum = 24, fpsDen = 1;
    uint64_t frames = 96;
    unsigned bits = 16;
    Codec codec = Codec::R1;
    bool audio = true;
    std::string tc = "10:00:00:00", edgeTc = "01:00:00:00";
    // Frame numbers counted from 0. One at or beyond the clip's length matches no frame and has no
    // effect.
    std::set<uint64_t> markers = {12, 48, 84};
    bool hdr = false;
    double noise = 0.002;
    uint64_t rotate = 4190109696ull;
    std::string name = "A001_C001_0101AB";
};

// On standard output when asked for, on standard error beside a fault.
void usage(std::FILE* to = stderr)
{
    std::fprintf(
        to, "usage: k7q-samplegen [--out DIR] [--if-missing] [--scene chart|gradients|moving] [--size WxH]\n"
            "                     [--fps NUM/DEN] [--frames N] [--bits 12..16] [--codec r1|raw]\n"
            "                     [--audio tone|none] [--tc HH:MM:SS:FF] [--edge-tc HH:MM:SS:FF]\n"
            "                     [--markers F,F,...] [--hdr] [--noise SD] [--rotate BYTES] [--name BASE]\n");
}

// Accepts a decimal number that fills the whole string and leaves v alone otherwise. strtoull
// reports overflow only through errno, which is why that is cleared first, and it would wrap "-1"
// to a huge value, hence the test for the sign.
bool parseUnsigned(const char* s, uint64_t& v)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(s, &end, 10);
    if (!*s || *end || errno || s[0] == '-') {
        return false;
    }
    v = n;
    return true;
}

// Splits at the first separator: "1920x1080" gives 1920 and 1080. A second separator falls into
// the second number and fails it. The first number may already be written when the second fails,
// so use both only on true.
bool parsePair(const std::string& s, char sep, uint64_t& a, uint64_t& b)
{
    const size_t at = s.find(sep);
    return at != std::string::npos && parseUnsigned(s.substr(0, at).c_str(), a) &&
           parseUnsigned(s.substr(at + 1).c_str(), b);
}

// Each option's test includes its range, so a known option with a bad value, such as "--bits 11",
// falls through the chain to the same error as an unknown option. On false, error holds the reason
// and o may be partly changed.
bool parseArgs(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on to the value, so the loop does not read it as an option next.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        uint64_t x = 0, y = 0;
        if (a == "--if-missing") {
            o.ifMissing = true;
        } else if (a == "--hdr") {
            o.hdr = true;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            std::exit(0);
        } else {
            const char* v = value();
            if (!v) {
                return false;
            }
            const std::string s = v;
            if (a == "--out") {
                o.out = s;
            } else if (a == "--scene" && (s == "chart" || s == "gradients" || s == "moving")) {
                o.scene = s;
            } else if (a == "--size" && parsePair(s, 'x', x, y) && x > 0 && y > 0 && x <= 32768 &&
                       y <= 32768) {
                // The limits tested above also make this narrowing to 32 bits lossless, as they do
                // for the frame rate below.
                o.width = uint32_t(x);
                o.height = uint32_t(y);
            } else if (a == "--fps" && parsePair(s, '/', x, y) && x > 0 && y > 0 && x < (1ull << 32) &&
                       y < (1ull << 32)) {
                o.fpsNum = uint32_t(x);
                o.fpsDen = uint32_t(y);
            } else if (a == "--frames" && parseUnsigned(v, x) && x > 0) {
                o.frames = x;
            } else if (a == "--bits" && parseUnsigned(v, x) && x >= 12 && x <= 16) {
                o.bits = unsigned(x);
            } else if (a == "--codec" && (s == "r1" || s == "raw")) {
                o.codec = s == "r1" ? Codec::R1 : Codec::Plain;
            } else if (a == "--audio" && (s == "tone" || s == "none")) {
                o.audio = s == "tone";
            } else if (a == "--tc") {
                o.tc = s;
            } else if (a == "--edge-tc") {
                o.edgeTc = s;
            } else if (a == "--markers") {
                // A given list replaces the defaults rather than adding to them. "5,9,5" leaves 5
                // and 9, a trailing comma is accepted, and "5,,9" is refused because the empty
                // item is no number.
                o.markers.clear();
                size_t pos = 0;
                while (pos < s.size()) {
                    const size_t comma = s.find(',', pos);
                    const std::string item =
                        s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
                    if (!parseUnsigned(item.c_str(), x)) {
                        error = "bad marker list: " + s;
                        return false;
                    }
                    o.markers.insert(x);
                    pos = comma == std::string::npos ? s.size() : comma + 1;
                }
            } else if (a == "--noise") {
                char* end = nullptr;
                o.noise = std::strtod(v, &end);
                // Written as a negated comparison so that NaN, which strtod accepts, is refused
                // too.
                if (*end || !(o.noise >= 0) || o.noise > 1) {
                    error = "bad noise: " + s;
                    return false;
                }
            } else if (a == "--rotate" && parseUnsigned(v, x)) {
                o.rotate = x;
            } else if (a == "--name") {
                o.name = s;
            } else {
                error = "bad option or value: " + a + " " + s;
                return false;
            }
        }
    }
    return true;
}

// LRRR_PCCC_MMDDXY into the ClipSpec's naming parts.
bool applyName(const std::string& name, ClipSpec& spec)
{
    unsigned reel = 0, clip = 0;
    char letter = 0, position = 0;
    char rest[8] = {};
    int used = 0;
    // "A001_C001_0101AB" reads as letter A, reel 1, position C, clip 1 and rest "0101AB". The %n
    // is not counted among the five results; it tells how far the scan came, so text after the
    // name is refused. rest has room for the six characters and their terminator.
    if (std::sscanf(name.c_str(), "%c%3u_%c%3u_%6s%n", &letter, &reel, &position, &clip, rest, &used) != 5 ||
        size_t(used) != name.size() || name.size() != 16 || name[4] != '_' || name[9] != '_') {
        return false;
    }
    spec.cameraLetter = letter;
    spec.reel = reel;
    spec.cameraPosition = position;
    spec.clip = clip;
    spec.monthDay = std::string(rest, 4);
    spec.suffix = std::string(rest + 4, 2);
    // %3u also takes a sign or leading blanks, so "A+01" would read as reel 1. Comparing with the
    // name rebuilt from the parts refuses a spelling that the spec would write differently.
    return spec.baseName() == name;
}

// A camera gives each clip its own UUID; ours follow from the clip's name and start time code, so a run
// made again writes the same clip.
uint64_t uuidSeedFor(const std::string& name, int64_t timecode)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const char c : name + "@" + std::to_string(timecode)) {
        // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended
        // and flip the upper bits of the hash.
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash ? hash : 1; // 0 asks the writer for random UUIDs
}

// The top quarter of a dual-exposure picture: a ramp that takes every photosite of the A exposure from black
// to twice its white, so each blend has highlights to act on, which only the darker X exposure holds whole.
void addHighlightRamp(synth::SceneImage& img, const synth::SensorModel& sensor)
{
    const Vec3 w = colour::whiteBalance(sensor.kelvin, sensor.tint);
    // A higher ISO gives a lower exposure here, which is what makes the X track darker in main.
    const double exposure = sensor.isoCalibration / sensor.iso / sensor.saturationLinear;
    const uint32_t rows = img.height / 4;
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < img.width; ++x) {
            // Runs from 0 at the left edge to 1 at the right; a picture one pixel wide stays at 0
            // instead of dividing by zero.
            const double t = img.width > 1 ? double(x) / double(img.width - 1) : 0.0;
            float* p = img.at(x, y);
            // Dividing by the channel's response, its white balance and the exposure cancels those
            // gains, so the three channels reach white together: t = 0.5 gives the level of white
            // and t = 1 twice that.
            for (int c = 0; c < 3; ++c)
                p[c] = float(2.0 * t / (sensor.response[c] * w[c] * exposure));
        }
}

// Returns a picture of the frame's own, since the caller draws on it while other workers read the
// same still. Only the moving scene is made anew for each frame; the chart is a copy of the still
// with a bar placed by frame number.
synth::SceneImage sceneFor(const Options& o, const synth::SceneImage& still, uint64_t frame)
{
    synth::SceneImage img = o.scene == "moving" ? synth::moving(o.width, o.height, frame) : still;
    if (o.scene == "chart") {
        synth::drawRotatingBar(img, frame);
    }
    return img;
}

} // namespace

// Returns 2 when the arguments are refused, 1 when the clip cannot be made, and 0 when it is
// written or was already there under --if-missing. On success standard output carries just the
// path of the first segment.
int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        std::fprintf(stderr, "k7q-samplegen: %s\n", error.c_str());
        usage();
        return 2;
    }
    ClipSpec spec;
    spec.width = o.width;
    spec.height = o.height;
    spec.bitDepth = uint8_t(o.bits);
    spec.whiteLevel = (1u << o.bits) - 1;
    // Scales black with the depth: 2048 at 16 bits, 128 at 12 bits, where white is 4095. parseArgs
    // keeps the depth within 12 to 16, so the shift stays between 0 and 4.
    spec.blackLevel = 2048u >> (16 - o.bits);
    spec.codec = o.codec;
    spec.fpsNumerator = o.fpsNum;
    spec.fpsDenominator = o.fpsDen;
    spec.audio = o.audio;
    spec.imageTracks = o.hdr ? 2 : 1;
    spec.rotationSize = o.rotate;
    int64_t tc = 0, edge = 0;
    // Time codes become frame counts at the spec's rate, so the rate has to be set before this.
    if (!applyName(o.name, spec) || !parseTimecode(o.tc, spec.framerate(), tc) ||
        !parseTimecode(o.edgeTc, spec.framerate(), edge)) {
        std::fprintf(stderr, "k7q-samplegen: bad --name or time code\n");
        return 2;
    }
    spec.absTimecodeStart = tc;
    spec.edgeTimecodeStart = edge;
    // Needs the name parts that applyName has filled in and the parsed start.
    spec.uuidSeed = uuidSeedFor(spec.baseName(), tc);
    // Used for both the clip's metadata and the X sensor below, which must agree.
    const double hdrStops = 3.0;
    if (o.hdr) {
        // A dual-exposure recording: the A exposure on image track 0, the darker X exposure on track 1.
        spec.items.setUInt(tag::HdrMode, 2);
        spec.items.setFloat(tag::HdrStopsOver, float(hdrStops));
    }
    if (const std::string bad = spec.validate(); !bad.empty()) {
        std::fprintf(stderr, "k7q-samplegen: %s\n", bad.c_str());
        return 2;
    }

    const fs::path folder = fs::path(o.out) / (spec.baseName() + ".VDF");
    const fs::path first = folder / spec.segmentName(1);
    std::error_code ec;
    // Checked before the writer creates anything. Only the presence of the first segment counts,
    // not the settings it was made with, and a failed check reads as missing rather than throwing.
    if (o.ifMissing && fs::exists(first, ec)) {
        std::printf("%s\n", first.string().c_str());
        return 0;
    }
    ClipWriter writer;
    if (!writer.create(o.out, spec)) {
        std::fprintf(stderr, "k7q-samplegen: %s\n", writer.error().c_str());
        return 1;
    }

    // Drawn once and shared by all workers. The moving scene leaves it empty, as sceneFor does not
    // use it then.
    const synth::SceneImage still = o.scene == "gradients" ? synth::gradients(o.width, o.height)
                                    : o.scene == "chart"   ? synth::chart(o.width, o.height)
                                                           : synth::SceneImage();
    synth::SensorModel sensor;
    sensor.noise = o.noise;
    synth::SensorModel xSensor = sensor;
    // Three stops are a factor of 8 in ISO, so the highlight ramp's peak of twice white lands at a
    // quarter of white on this track.
    xSensor.iso = sensor.iso * std::exp2(hdrStops); // the X track holds the highlights, darker
    xSensor.seed = sensor.seed + 1;

    // Frames are made in parallel batches, one worker a CPU it is given; the writer takes them in order.
    const unsigned workers = std::min(8u, zarn::os::usableCpuCount());
    // Position in the sound, carried across frames and batches so that the tone runs on without a
    // jump at each frame.
    uint64_t sample = 0;
    for (uint64_t batch = 0; batch < o.frames; batch += workers) {
        // The last batch may be short: 96 frames with 7 workers end in a batch of 5.
        const uint64_t n = std::min<uint64_t>(workers, o.frames - batch);
        // One slot for each frame and track, at i * imageTracks + track: with two tracks, frame 3
        // of the batch owns slots 6 and 7. Sized up front, so workers fill separate slots without
        // a lock and nothing moves under them.
        std::vector<std::vector<uint16_t>> mosaics(n * spec.imageTracks);
        std::vector<std::thread> threads;
        std::string unstarted;
        for (uint64_t i = 0; i < n && unstarted.empty(); ++i) {
            // A worker that cannot start ends the run with the reason; those started are joined first.
            try {
                // i is copied because the loop changes it while the thread runs. The rest is taken
                // by reference, which holds because the threads are joined before batch advances
                // or a local goes away.
                threads.emplace_back([&, i] {
                    const uint64_t f = batch + i;
                    synth::SceneImage img = sceneFor(o, still, f);
                    if (o.hdr)
                        addHighlightRamp(img, sensor);
                    // Comes after the ramp so that the text lies on top of it. With the default
                    // start and rate, frame 25 reads 10:00:01:01.
                    synth::burnInFrame(img, f,
                                       timecodeText(spec.absTimecodeStart + int64_t(f), spec.framerate()));
                    mosaics[i * spec.imageTracks] = synth::undevelop(img, spec, sensor, f);
                    if (spec.imageTracks == 2) {
                        // Made from the same finished picture as the A exposure, so both tracks
                        // show the same moment.
                        mosaics[i * 2 + 1] = synth::undevelop(img, spec, xSensor, f);
                    }
                });
            } catch (const std::system_error& e) {
                unstarted = e.what();
            }
        }
        // Also needed before the error return: destroying a thread that is still joinable ends the
        // process.
        for (auto& t : threads) {
            t.join();
        }
        if (!unstarted.empty()) {
            std::fprintf(stderr, "k7q-samplegen: cannot start a worker thread: %s\n", unstarted.c_str());
            return 1;
        }
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t f = batch + i;
            Frame frame;
            for (unsigned t = 0; t < spec.imageTracks; ++t) {
                // Points into mosaics without copying, so the buffers have to outlive addFrame;
                // they last until the batch ends.
                frame.mosaic[t] = mosaics[i * spec.imageTracks + t].data();
            }
            frame.flags = o.markers.count(f) ? 1 : 0;
            if (!writer.addFrame(frame)) {
                std::fprintf(stderr, "k7q-samplegen: %s\n", writer.error().c_str());
                return 1;
            }
            if (spec.audio) {
                const uint32_t count = spec.audioSamplesForFrame(f);
                // count is per channel, so the buffer holds count times the number of channels.
                std::vector<int32_t> pcm(size_t(count) * spec.audioTrack.channels);
                synth::audioTone(pcm.data(), sample, count, spec);
                sample += count;
                if (!writer.addAudio(pcm.data(), count)) {
                    std::fprintf(stderr, "k7q-samplegen: %s\n", writer.error().c_str());
                    return 1;
                }
            }
        }
    }
    // The clip is complete only after finish succeeds; an empty path means it failed and the
    // writer has the reason.
    const std::string clip = writer.finish();
    if (clip.empty()) {
        std::fprintf(stderr, "k7q-samplegen: %s\n", writer.error().c_str());
        return 1;
    }
    std::printf("%s\n", (fs::path(clip) / spec.segmentName(1)).string().c_str());
    return 0;
}
