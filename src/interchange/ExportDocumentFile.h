#pragma once

#include "frames/Mode.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

class QDomDocument;
class TimeCode;

namespace TIMELINE {
class Slug;
class TimeLine_Core;
} // namespace TIMELINE

namespace TOVA {
class Clip;
class LazyClip;
} // namespace TOVA

// What the edit-list writers share: the safe writing of a document and the few rules both formats use.
namespace fileexport {

// The clip kind of audio files; every other kind is written as video.
constexpr int AudioClipType = 4;

enum class DocumentSaveResult
{
    Saved,
    NotCreated, // the file could not be opened for writing
    NotWritten, // writing or the final rename failed
};

// The text without the characters XML 1.0 forbids (controls other than tab, line feed and carriage
// return, lone surrogates, U+FFFE and U+FFFF).
QString withoutForbiddenXmlCharacters(QString const& text);

// The non-drop label as edit lists and interchange documents write it: ":" between the fields and, above
// 30 frames per second, single frames counted (frame pair 25 and field 1 is frame 51).
QString frameLabel(TimeCode const& code);

// The drop-frame label ("hh:mm:ss;ff", single frames above 30 frames per second) of a frame counted from
// 00:00:00;00 by dropping labels at `rate` (29.97 or 59.94), wrapping at 24 hours.
QString dropFrameLabel(std::int64_t frame, float rate);
// The frame a label names counted by dropping labels: the label's fields as `code` holds them when read
// without dropping (single frames above 30 frames per second, from `ndfFrame` at `rate`).
std::int64_t dropFrameCountOfLabel(std::int64_t ndfFrame, float rate);

// A frame rate as editors write it: to a thousandth at most, without trailing zeros (59.94, 23.976, 25).
QString rateText(double fps);

// A count of frames as a message says it: "1 frame", "12 frames".
QString framesText(qint64 count);

// Writes the text as UTF-8 through a temporary file that replaces the file at the path only when all of
// it was written, so a failure keeps the previous file.
DocumentSaveResult saveDocumentText(QString const& path, QString const& text);

// Writes `head` and the document, indented by `indent`, as saveDocumentText writes their text, as the
// document is turned into text: a long one is never held as a whole text besides its nodes. The
// characters XML 1.0 forbids are first taken out of the document's texts and attribute values.
DocumentSaveResult saveDocument(QString const& path, QString const& head, QDomDocument& document, int indent);

class FileExporter;

// Writes the exporter's document at the path, for a caller with no one to ask (a batch job): empty when it
// was written, else a sentence naming the file and why it could not be written, as the disk tells it.
QString saveOrSayWhy(FileExporter& exporter, QString const& path);

// A rate as its numerator and denominator in lowest terms; 0/0 for a rate with a zero part.
struct ReducedRate
{
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;
    bool is(std::uint64_t n, std::uint64_t d) const { return numerator == n && denominator == d; }
};
ReducedRate reducedRate(std::uint64_t numerator, std::uint64_t denominator);

// The exact rate of each timeline, asked of it once per document: a timeline finds its rate by walking
// its tracks, which costs as much as the track is long.
class TimelineRates
{
public:
    TOVA::framerate_t of(TIMELINE::TimeLine_Core const& timeline);
    void clear() { m_rates.clear(); }

private:
    std::map<TIMELINE::TimeLine_Core const*, TOVA::framerate_t> m_rates;
};

// The frames of the clip's media a document names: its length, or for a clip whose file is not there the
// length the project held of it, and at least the frames its edit uses.
long long mediaFrames(TOVA::Clip const& clip);

// The clip's picture size: its file's, or for an offline clip the one its list gave (invalid for none).
QSize pictureSize(TOVA::Clip const& clip);

// The largest picture size of the timeline's picture clips, each as `pictureSize` gives it: the same with
// their files there or away (invalid when none is known).
QSize timelinePictureSize(TIMELINE::TimeLine_Core const& timeline);

// The medium a clip stands for in a document: its file and, for a clip whose file is not there, the time
// code its points count from (two offline clips of one name may be two takes). A camera clip's sound and
// its picture are one medium.
QString mediaKey(TOVA::Clip const& clip);

// What the edits of a document tell of each medium whose file is not there, which knows neither its length
// nor its sound: the frames its edits reach and the channels their sound plays.
class OfflineMediaUses
{
public:
    void add(TIMELINE::TimeLine_Core const& timeline);
    // A sequence, or every sequence in a bin and its sub-bins.
    void add(TOVA::LazyClip& entry);
    // The frames the clip's media names: `mediaFrames`, and at least what every edit of an offline medium
    // reaches.
    long long frames(TOVA::Clip const& clip) const;
    // The channels the sound edits of an offline medium play, one bit each from channel 1.
    std::uint64_t channels(TOVA::Clip const& clip) const;

private:
    struct Use
    {
        long long frames = 0;
        std::uint64_t channels = 0;
    };
    std::map<QString, Use> m_uses;
};

// The sound a timeline holds of its clips of another rate (their own sound, or sound linked to their
// picture): the picture plays a frame a timeline frame, which the sound cannot follow, so a list leaves it
// out, as every road that places such a clip does, and names each clip.
class OtherRateSound
{
public:
    explicit OtherRateSound(TIMELINE::TimeLine_Core const& timeline);
    // Whether the slug is such sound; the first time for a clip, its words go into `notes`.
    bool leftOut(TIMELINE::Slug const& slug);
    QStringList const& notes() const { return m_notes; }

private:
    // A picture of another rate: its file's name and its rate.
    struct Picture
    {
        QString fileName;
        TOVA::framerate_t rate;
    };
    // The pictures of another rate by their files, and by their groups.
    std::map<QString, Picture> m_files;
    std::map<void const*, Picture> m_groups;
    TOVA::framerate_t m_timelineRate{};
    QStringList m_notes;
};

// The channels of sound the clip's file holds: its own, or for a clip whose file is not there those the
// project held of it, else at least those its sound edits play; 0 for none or not known.
std::uint64_t mediaChannels(TOVA::Clip const& clip, OfflineMediaUses const& uses);

// The letter of a QuickTime proxy or wrapper file for a decode-resolution mode.
QString proxyLetter(int mode);

} // namespace fileexport
