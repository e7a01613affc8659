#pragma once

#include "frames/Export3dMode.h"

#include <QString>

#include <boost/shared_ptr.hpp>

#include <cstdint>

// The naming and output settings of one export run, which a job hands to its exporters and to the ALE
// writer. A plain record; every field starts zero or empty.
struct ExportOutputOptions
{
    QString name;
    QString folder;
    // 0: the full reel ID names the output; any other value: the eight-character reel ID.
    std::int32_t reelIdFormat = 0;
    bool renumberEnabled = false;
    // -1, -2 and -3 number by source time code, edge time code and time-code text; others are an offset.
    std::int32_t renumberOffset = 0;
    std::int32_t fileCreationMode = 0;
    std::int32_t outputFolderSelMode = 0;
    std::int32_t subFolderCreationMode = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t sourceFrameOffset = 0;
    std::int32_t useEdgeCode = 0;
    std::int32_t frameNumberWidth = 0;
    std::int32_t clipIn = 0;
    std::int32_t clipOut = 0;
    // Both eyes of a stereo clip in one image.
    bool stereoPair = false;
    std::int32_t exportPixelType = 0;
    // The frames' RGB samples were squeezed into video range (64 to 940 at 10 bits) before the writer.
    bool videoRange = false;
    std::int32_t marker = 0;
    // The name is the one the user typed for the file.
    bool typedName = false;
    std::int32_t export3dMode = Export3dDisabled;
    QString timelineXml;
    QString presetXml;
};

using ExportOutputOptionsPtr = boost::shared_ptr<ExportOutputOptions>;
