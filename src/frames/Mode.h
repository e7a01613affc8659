#pragma once

#include <QString>

#include <cstdint>

namespace TOVA {

// The decode resolution of a frame request.
enum Mode : std::int32_t
{
    ModeCustom = -2,
    ModeOptimal = -1,
    ModeEighthAlt = 0,
    ModeFull = 1,
    ModeHalf = 2,
    ModeHalfAlt = 3,
    ModeQuarter = 4,
    ModeEighth = 8,
    ModeSixteenth = 16
};

// Who asks for a frame and why; the consumers key their caching and GPU choice on it.
enum FrameRequestType : std::int32_t
{
    RequestDefault = 0,
    RequestViewer = 1,
    RequestExportShared = 3,
    RequestExport = 4,
    RequestPlayback = 5,
    RequestViewerFull = 6,
    RequestThumbnail = 7
};

// The text the viewer shows for a decode resolution.
QString modeToString(Mode mode);

// An exact frame rate with its value.
struct framerate_t
{
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;
    double fps = 0.0;
};

} // namespace TOVA
