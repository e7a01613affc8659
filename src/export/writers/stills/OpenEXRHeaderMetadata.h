#pragma once

#include <ImfForward.h>

class MediaFrame;

// Adds the frame's clip, camera, look, framing, lens and stereo-rig metadata to an OpenEXR header.
void insertCustomMetadata(Imf::Header& header, MediaFrame const& frame);
