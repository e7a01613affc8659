#pragma once

#include "export/jobs/ZarnImageProcessor.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class ZarnImage;

// One still file being written: the bytes go to a temporary file beside the final name, every write and
// the close are checked, and only a complete file is renamed to the final name. A failed or abandoned
// file is removed, so the final name never holds a partial frame.
class StillFileOutput
{
public:
    explicit StillFileOutput(QString const& path);
    ~StillFileOutput();
    StillFileOutput(StillFileOutput const&) = delete;
    StillFileOutput& operator=(StillFileOutput const&) = delete;

    bool isOpen() const { return mDescriptor >= 0; }
    int descriptor() const { return mDescriptor; }
    // All of the bytes, or false with the failure kept.
    bool write(void const* data, std::size_t size);
    // Marks the file failed with an errno value seen by a library writing through the descriptor.
    void fail(int error);
    bool failed() const { return mError != 0; }
    // Closes, then renames over the final name; false (and no file) when anything failed.
    bool commit();
    // Disk Full for a full disk or a file-size limit, Unable to Save for any other failure.
    ZarnImageProcessor::ProcessingError error() const;
    QString const& path() const { return mPath; }

private:
    void discard();

    QString mPath;
    QString mTemporary;
    int mDescriptor = -1;
    int mError = 0;
    bool mCommitted = false;
};

// Whether the image holds `bytesPerPixel` bytes for each of its pixels in the given pixel type, so a
// writer can read width x height pixels without stepping past the buffer.
bool stillImageReadable(ZarnImage& image, int pixelType, std::uint64_t bytesPerPixel, std::uint64_t height);

// Writes the R, G and B planes of interleaved 16-bit RGB as big-endian samples, rows top first or
// bottom first, through one row buffer.
bool writeBigEndianPlanes(StillFileOutput& output, std::uint16_t const* pixels, int width, int height,
                          bool bottomUp);
