// The simulated camera's recording stream and pushes, as the camera-sim program sends them to a stream
// server: a generated clip (a moving scene through the sensor model), sent in acknowledged windows with
// the faults asked for, then the files to push.
#pragma once

#include "tools/camera-sim/CameraSimStream.h"

#include <cstdint>
#include <string>

struct CameraSimStreamOptions
{
    int port = 1113;
    std::string from = "127.0.0.1"; // the loopback address the camera sends from
    uint32_t width = 1920;
    uint32_t height = 1080;
    unsigned frames = 24;
    double fps = 24;    // pacing; 0 sends as fast as the server acknowledges
    bool plain = false; // uncompressed frames instead of R1
    size_t window = 64;
    CameraSimStream::Faults faults;
    int stopAfter = -1;       // frames after which the camera falls silent mid-clip; -1 ends the clip
    std::string push;         // a file pushed after the clip
    std::string pushLut;      // a 3D LUT pushed after the clip
    int corruptFragment = -1; // the fragment of the pushes whose first send is corrupted
    int64_t fragment = 65536;
    std::string lens; // "aperture,focal,focus": lens values of every frame
    bool autoStart = false; // frames say the camera itself started the take (its own record button)
};

class CameraSimStreamer
{
public:
    explicit CameraSimStreamer(CameraSimStreamOptions options) : options(std::move(options)) {}
    // 0 when everything was sent and acknowledged; otherwise a message on standard error and 1.
    int run();

private:
    bool pushFile(const std::string& path, int type);

    CameraSimStreamOptions options;
};
