/*
 * Plays the camera towards a stream server through CameraSimStream. run() opens the stream with a
 * start packet and waits for an answer, then sends the camera file, the generated frames, the
 * camera file again and the stream end, all in acknowledged windows. The pushes follow, each on a
 * socket of its own. A step that fails prints a line and makes run() return 1, so nothing after it
 * is sent.
 */
#include "tools/camera-sim/CameraSimStreamer.h"

#include "k7q/schema.h"
#include "platform/k7qsdk/writer/StreamEncoder.h"
#include "platform/k7qsdk/writer/Synth.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

bool CameraSimStreamer::pushFile(const std::string& path, int type)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "camera-sim: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    CameraSimStream camera(options.port, options.from);
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    camera.send(CameraSimStream::fileStart(type, int64_t(bytes.size()), options.fragment, name));
    const auto started = camera.reply();
    if (!started || started->kind != 2) {
        std::fprintf(stderr, "camera-sim: the server refused the push of %s\n", path.c_str());
        return false;
    }
    const std::vector<CameraSimStream::Packet> clean =
        CameraSimStream::fileFragments(bytes, options.fragment);
    std::vector<CameraSimStream::Packet> sent = clean;
    if (options.corruptFragment >= 0) {
        // The fragment's first packet carries its head and check value; spoil a data byte behind them.
        const size_t perFragment = size_t((options.fragment + 8 + 1023) / 1024);
        // The division rounds up: a fragment of 65536 bytes plus its 8-byte head takes 65 packets,
        // so fragment 2 starts at packet 130. A fragment number past the end of the file spoils
        // nothing.
        const size_t at = size_t(options.corruptFragment) * perFragment;
        if (at < sent.size())
            sent[at][12 + 8] ^= 0x5A;
    }
    // Resends come from the clean copy, so a fragment the server asks for again arrives intact.
    return camera.sendReliably(sent, &clean);
}

int CameraSimStreamer::run()
{
    k7q::ClipSpec spec;
    spec.width = options.width;
    spec.height = options.height;
    spec.codec = options.plain ? k7q::Codec::Plain : k7q::Codec::R1;
    unsigned aperture = 0, focal = 0, focus = 0;
    // All three numbers must parse; otherwise no lens item is set and the clip is sent without
    // them.
    if (!options.lens.empty() &&
        std::sscanf(options.lens.c_str(), "%u,%u,%u", &aperture, &focal, &focus) == 3) {
        spec.items.setInt(k7q::tag::LensAperture, int32_t(aperture));
        spec.items.setInt(k7q::tag::LensFocalLength, int32_t(focal));
        spec.items.setInt(k7q::tag::LensFocusDistance, int32_t(focus));
    }
    if (const std::string bad = spec.validate(); !bad.empty()) {
        std::fprintf(stderr, "camera-sim: %s\n", bad.c_str());
        return 1;
    }
    k7q::StreamEncoder encoder(spec);
    CameraSimStream camera(options.port, options.from);
    camera.setFaults(options.faults);
    camera.send(encoder.startPacket());
    if (!camera.reply()) {
        std::fprintf(stderr, "camera-sim: no stream server answers on port %d\n", options.port);
        return 1;
    }
    const auto failed = [] {
        std::fprintf(stderr, "camera-sim: the stream server stopped answering\n");
        return 1;
    };
    if (!camera.sendWindowed(encoder.cameraFile(), options.window))
        return failed();
    const k7q::synth::SensorModel sensor;
    const auto period =
        options.fps > 0 ? std::chrono::duration<double>(1.0 / options.fps) : std::chrono::duration<double>(0);
    // With fps 0 the period is zero and this time never moves on, so the sleep below returns at
    // once.
    auto due = std::chrono::steady_clock::now();
    for (unsigned f = 0; f < options.frames; ++f) {
        // Counted before sending: 0 stops ahead of the first frame. The exit code is still 0.
        if (options.stopAfter >= 0 && f >= unsigned(options.stopAfter))
            return 0; // falls silent in the middle of the clip
        const auto mosaic =
            k7q::synth::undevelop(k7q::synth::moving(spec.width, spec.height, f), spec, sensor, f);
        k7q::Frame frame;
        // Only a pointer is stored, so the mosaic has to live until the frame is encoded.
        frame.mosaic[0] = mosaic.data();
        if (!camera.sendWindowed(encoder.frame(frame, options.autoStart), options.window))
            return failed();
        // Counts from the previous due time, not from now, so a late frame is caught up and the
        // rate does not drift.
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(due);
    }
    // The next header ends a clip the server records; then the stream ends.
    if (!camera.sendWindowed(encoder.cameraFile(), options.window) ||
        !camera.sendWindowed(encoder.streamEnd(), options.window))
        return failed();
    if (!options.push.empty() && !pushFile(options.push, 2))
        return 1;
    if (!options.pushLut.empty() && !pushFile(options.pushLut, 3))
        return 1;
    return 0;
}
