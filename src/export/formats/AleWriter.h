#pragma once

#include "export/formats/ExportOutputOptions.h"

#include <QString>

#include <boost/shared_ptr.hpp>

class ClipMetadataStore;

namespace TOVA {
class Clip;
class Clip3d;
} // namespace TOVA

// Avid Log Exchange files: tab-separated Latin-1 text, one row per call. A new or empty file first gets
// the heading and the column line; an existing file is appended to when its first word is "Heading" and
// refused otherwise. A row goes only under a heading of its own rate: one of another rate goes into the
// file beside it named after its rate ("AvidExport_25.000fps.ale"). TABs, line breaks and other controls
// inside values become blanks. A failed write leaves the file as it was (or no file). Calls for one path
// from several threads append whole rows one after the other.
namespace Avid {

// Where a row went, or why it went nowhere.
struct AleRowResult
{
    QString path;      // the file that holds the row, or that took none
    QString refusal;   // why the file took no row, beyond that it could not be written
    QString otherRate; // set when the row went beside the file asked for: why
};

// The row of one clip (61 columns): its time codes from `in`, `out` and `length`, look values, external
// audio and logging columns. `mediaSuffix` follows the reel name in the Name and Filename columns: the
// unique suffix of media that took a name of their own (empty for none). The row counts at the clip's own
// rate and goes under a heading of it; `frameRate` stands in only for a clip that names none.
bool saveAle(QString const& path, boost::shared_ptr<TOVA::Clip> clip, long in, long out, long length,
             boost::shared_ptr<ClipMetadataStore> const& metadata,
             boost::shared_ptr<ExportOutputOptions> options, QString const& mediaSuffix, int audioTracks,
             bool useExternalAudio, unsigned int externalAudioMask, float frameRate,
             AleRowResult* result = nullptr);

// One media file written of a clip (an MXF file of an export): its name, the tracks it holds ("V", "A1"),
// its rate, the absolute frame its time code starts at (counted at that rate) and its length.
struct MediaFile
{
    QString fileName;
    QString tracks;
    float rate = 0.0f;
    long long startFrame = 0;
    long long frames = 0;
};

// The row of one media file made of a clip: the clip's logging, look and sound columns, with the file's own
// name, tracks, start and end, under a heading of the file's rate.
bool saveMediaAle(QString const& path, boost::shared_ptr<TOVA::Clip> clip,
                  boost::shared_ptr<ClipMetadataStore> const& metadata,
                  boost::shared_ptr<ExportOutputOptions> options, QString const& mediaSuffix,
                  MediaFile const& media, bool useExternalAudio, unsigned int externalAudioMask,
                  AleRowResult* result = nullptr);

// The row of a stereo pair (136 columns): pair, left-eye and right-eye values, under a heading of the
// pair's own rate; `frameRate` stands in only for a pair that names none. `mediaSuffix` follows the pair's
// reel name in the Name column, as above.
bool saveAle3D(QString const& path, boost::shared_ptr<TOVA::Clip3d> clip,
               boost::shared_ptr<ExportOutputOptions> options, int audioTracks, bool useExternalAudio,
               unsigned int externalAudioMask, float frameRate, QString const& mediaSuffix = QString(),
               AleRowResult* result = nullptr);

} // namespace Avid
