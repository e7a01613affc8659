#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <QString>

#include <functional>
#include <vector>

namespace TOVA {
class TovaZarnImage;
} // namespace TOVA

// The body the planar still writers share: checks the frame's size and buffer, writes the header the
// format builds for the frame's width and height, then the R, G and B planes as big-endian 16-bit samples,
// and commits the file. The formats differ only in their header, their largest side and their row order.
struct PlanarStillFormat
{
    char const* writerName; // leads the log lines
    int maxSide;
    bool bottomRowFirst;
    std::function<std::vector<unsigned char>(int width, int height)> header;
};

ZarnImageProcessor::ProcessingError
writePlanarStill(PlanarStillFormat const& format, TOVA::TovaZarnImage& image, QString const& path, int frame);
