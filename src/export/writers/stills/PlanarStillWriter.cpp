/*
 * Refuses an unsuitable frame before any file is created, then sends header and planes through one
 * StillFileOutput. A return before a successful commit leaves the temporary file to that object's
 * destructor, so no path here cleans up by hand.
 */
#include "export/writers/stills/PlanarStillWriter.h"

#include "core/Logger.h"
#include "export/writers/stills/StillFileOutput.h"
#include "frames/TovaZarnImage.h"

ZarnImageProcessor::ProcessingError
writePlanarStill(PlanarStillFormat const& format, TOVA::TovaZarnImage& image, QString const& path, int frame)
{
    int const w = image.getImageWidth();
    int const h = image.getImageHeight();
    // A larger side would not fit the header while every pixel is still written.
    if (w > format.maxSide || h > format.maxSide)
        return ZarnImageProcessor::InvalidSetting;
    // Six bytes are three 16-bit samples, so 1920 x 1080 needs 12441600 bytes. This check also
    // rejects zero or negative sizes before the header is built.
    if (!stillImageReadable(image, ZarnImage::RGB16I, 6, std::uint64_t(h)))
        return ZarnImageProcessor::InternalError;
    StillFileOutput output(path);
    if (!output.isOpen()) {
        Logger::Instance().log(1, "%s - Unable to open file for writing. Frame: %d Filename: %s",
                               format.writerName, frame, path.toLocal8Bit().constData());
        return output.error();
    }
    std::vector<unsigned char> const header = format.header(w, h);
    if (!output.write(header.data(), header.size())) {
        Logger::Instance().log(4, "%s - Unable to write iamge header. Frame: %d Filename: %s",
                               format.writerName, frame, path.toLocal8Bit().constData());
        return output.error();
    }
    // The order matters: commit runs only once all planes are written.
    if (!writeBigEndianPlanes(output, image.getImageBuffer(), w, h, format.bottomRowFirst) ||
        !output.commit())
        return output.error();
    return ZarnImageProcessor::NoError;
}
