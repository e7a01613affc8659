/*
 * Writes a still through a temporary file and keeps the first error as an errno value, which later
 * steps test and error() translates for the exporter. Once an error is set, write() refuses
 * further bytes and commit() discards instead of renaming. The free functions check a frame's
 * buffer and feed its planes through that same path.
 */
#include "export/writers/stills/StillFileOutput.h"

#include "core/MediaHelpers.h"
#include "decode/ZarnImage.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <vector>

#include <cstdio>
#include <unistd.h>

StillFileOutput::StillFileOutput(QString const& path) : mPath(path)
{
    mDescriptor = MediaHelpers::createFileBeside(path, QStringLiteral(".part-"), mTemporary);
    // A failure that left errno at 0 is stored as EIO, so that error() cannot report it as
    // NoError.
    if (mDescriptor < 0)
        mError = errno ? errno : EIO;
}

StillFileOutput::~StillFileOutput()
{
    if (!mCommitted)
        discard();
}

bool StillFileOutput::write(void const* data, std::size_t size)
{
    if (mDescriptor < 0 || mError != 0)
        return false;
    auto const* bytes = static_cast<unsigned char const*>(data);
    // The system may take fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from where the last call ended. A result of 0 counts as a full disk, which also
    // keeps the loop from spinning.
    while (size > 0) {
        ssize_t const written = ::write(mDescriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            mError = written < 0 ? errno : ENOSPC;
            return false;
        }
        bytes += written;
        size -= std::size_t(written);
    }
    return true;
}

void StillFileOutput::fail(int error)
{
    // Later errors are often consequences of the first, so the first one is kept.
    if (mError == 0)
        mError = error ? error : EIO;
}

bool StillFileOutput::commit()
{
    if (mDescriptor < 0)
        return false;
    int const descriptor = mDescriptor;
    // Cleared before the descriptor is closed or handed on, so discard() cannot close that number
    // a second time. It also makes a second commit() return false.
    mDescriptor = -1;
    if (mError != 0)
        ::close(descriptor);
    else if (int const error = MediaHelpers::commitFileBeside(descriptor, mTemporary, mPath))
        fail(error);
    if (mError != 0) {
        discard();
        return false;
    }
    mCommitted = true;
    return true;
}

void StillFileOutput::discard()
{
    if (mDescriptor >= 0) {
        ::close(mDescriptor);
        mDescriptor = -1;
    }
    if (!mTemporary.isEmpty())
        ::unlink(QFile::encodeName(mTemporary).constData());
}

ZarnImageProcessor::ProcessingError StillFileOutput::error() const
{
    if (mError == ENOSPC || mError == EFBIG || mError == EDQUOT)
        return ZarnImageProcessor::DiskFull;
    return mError == 0 ? ZarnImageProcessor::NoError : ZarnImageProcessor::UnableToSave;
}

bool stillImageReadable(ZarnImage& image, int pixelType, std::uint64_t bytesPerPixel, std::uint64_t height)
{
    if (image.getPixelType() != pixelType || image.getImageWidth() <= 0 || image.getImageHeight() <= 0)
        return false;
    // Widening before multiplying matters: 40000 x 30000 x 6 is 7200000000, beyond 32 bits.
    std::uint64_t const needed = std::uint64_t(image.getImageWidth()) * height * bytesPerPixel;
    return image.getImageBuffer() != nullptr && image.getImageBufferSize() >= needed;
}

bool writeBigEndianPlanes(StillFileOutput& output, std::uint16_t const* pixels, int width, int height,
                          bool bottomUp)
{
    std::vector<std::uint16_t> row(static_cast<std::size_t>(width));
    for (int channel = 0; channel < 3; ++channel) {
        for (int r = 0; r < height; ++r) {
            int const y = bottomUp ? height - 1 - r : r;
            // Points at this channel's first sample in row y. With width 4, row 2 and channel 1
            // that is index 2 * 4 * 3 + 1 = 25, and each step in x then skips 3 samples.
            std::uint16_t const* source = pixels + std::size_t(y) * std::size_t(width) * 3 + channel;
            for (int x = 0; x < width; ++x) {
                std::uint16_t const v = source[std::size_t(x) * 3];
                row[std::size_t(x)] = qToBigEndian(v);
            }
            if (!output.write(row.data(), row.size() * 2))
                return false;
        }
    }
    return true;
}
