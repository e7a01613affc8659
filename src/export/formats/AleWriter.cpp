/*
 * Appends one tab-separated row per call to an Avid log, for a clip, for a media file made of it
 * or for a stereo pair. Each kind of row is built beside a list of column names, and the two are
 * matched by position alone, so a new column needs its value at the same place in the row. The
 * finished row goes to the given file or, when that file's heading names another frame rate, to
 * one beside it named after the rate. The file work happens under a lock: the heading is checked,
 * or written into a blank file, before the row is added at the end.
 */
#include "export/formats/AleWriter.h"

#include "audio/AudioClipData.h"
#include "audio/ClipExternalAudio.h"
#include "audio/Ixml.h"
#include "clip/Clip.h"
#include "clip/ClipMetadataStore.h"
#include "clip/ClipZarnInfo.h"
#include "clip/kinds/Clip3d.h"
#include "core/OneLineText.h"
#include "look/ClipLookSettings.h"
#include "time/TimeCode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Avid {
namespace {

using ClipPtr = boost::shared_ptr<TOVA::Clip>;

// A row of values; every value loses its TABs, line breaks and other controls, which would shift the columns.
class Row
{
public:
    Row& operator<<(QString const& value)
    {
        m_fields.append(oneLineText(value));
        return *this;
    }
    // The closing line break belongs to the row, so the next row appended starts on its own line.
    QString text() const { return m_fields.join(QChar('\t')) + QChar('\n'); }
    int size() const { return int(m_fields.size()); }

private:
    QStringList m_fields;
};

// Without a store the value is empty but still there, which keeps the later values under their own
// headings.
QString item(boost::shared_ptr<ClipMetadataStore> const& store, ClipMetadata::Key key)
{
    return store ? store->getItem(key).value.toString() : QString();
}

// Gives 0 without a store, and also for a value that does not read as an integer.
QString integerItem(boost::shared_ptr<ClipMetadataStore> const& store, ClipMetadata::Key key)
{
    return QString::number(store ? store->getItem(key).value.toLongLong() : 0);
}

// A format of 0 picks the full reel id, any other value the one of 8 characters.
QString reelName(boost::shared_ptr<ClipMetadataStore> const& store, ExportOutputOptions const& options)
{
    return item(store, options.reelIdFormat != 0 ? ClipMetadata::ReelId8Character : ClipMetadata::ReelIdFull);
}

// The 'f' format keeps the decimals fixed and uses no exponent: 0.5 with 3 decimals is 0.500.
QString fixed(float value, int decimals)
{
    return QString::number(double(value), 'f', decimals);
}

// A log's time codes are the time code's display text: above 30 frames per second they count frame pairs,
// the first frame of a pair written with "." between its fields and the second with ":", whatever marks the
// clip's own text used.
QString displayLabel(TimeCode code)
{
    code.separators[0] = QChar('.');
    code.separators[1] = QChar(':');
    return code.toString();
}

QString timeCodeAt(float rate, long frame)
{
    TimeCode code;
    code.setFromFrameNum(rate, std::int32_t(frame));
    return displayLabel(code);
}

// The clip works out the time code of its own frame; only the separators are set here.
QString absoluteTimeCode(TOVA::Clip const& clip, long frame)
{
    TimeCode code;
    clip.getAbsoluteTimeCode(code, frame);
    return displayLabel(code);
}

QString edgeTimeCode(TOVA::Clip const& clip, long frame)
{
    TimeCode code;
    clip.getEdgeTimeCode(code, frame);
    return displayLabel(code);
}

// Two audio tracks give VA1A2; a count of 0 or less gives V alone.
QString tracks(int count)
{
    QString text = QStringLiteral("V");
    for (int track = 1; track <= count; ++track)
        text += QStringLiteral("A%1").arg(track);
    return text;
}

// A clip without this information gives an empty value, so its column is still filled.
QString userValue(TOVA::Clip const& clip, char const* key)
{
    ClipZarnInfo const* info = clip.getZarnInfo();
    return info ? info->getString(QString::fromLatin1(key)) : QString();
}

// Paired by position with UserColumns: these keys fetch the values, those names head them. Change
// both lists together.
char const* const UserKeys[] = {"scene",    "take",
                                "unit",     "production_name",
                                "location", "director_of_photography",
                                "director", "camera_operator",
                                "copyright"};
char const* const UserColumns[] = {"Scene",    "Take",
                                   "Unit",     "Production Name",
                                   "Location", "Director of Photography",
                                   "Director", "Camera Operator",
                                   "Copyright"};

// audioValues fills these in this order and has their number, 11, written into its loop for the
// empty case.
char const* const AudioColumns[] = {"BWF Creation Date", "SoundRoll",    "Sound Filename", "Sound",
                                    "Sound TC",          "Sound Offset", "Sound Slate",    "Video Slate",
                                    "Sound Scene",       "Sound Take",   "Sound Note"};

// The look columns from ColorSpace to White Y, in column order.
char const* const LookColumns[] = {
    "ColorSpace", "GammaSpace", "Kelvin",    "Tint",     "ISO",     "Exposure", "Saturation", "Contrast",
    "Brightness", "GainRed",    "GainGreen", "GainBlue", "Black X", "Black Y",  "Toe X",      "Toe Y",
    "Mid X",      "Mid Y",      "Knee X",    "Knee Y",   "White X", "White Y"};

// Gives one value for each of the 22 LookColumns: 12 settings, then five curve points as x and y.
// A clip without look settings gives zeros with the same number of decimals, so the row keeps its
// length.
QStringList lookValues(TOVA::Clip const& clip)
{
    QStringList values;
    boost::shared_ptr<ClipLookSettings> const look = clip.getLookSettings();
    if (!look) {
        values << QStringLiteral("0") << QStringLiteral("0") << fixed(0.0f, 0) << fixed(0.0f, 3)
               << QStringLiteral("0");
        // The 5 values above and these 17 make up the 22 columns.
        for (int i = 0; i < 17; ++i)
            values << fixed(0.0f, 3);
        return values;
    }
    values << QString::number(look->ColorSpace().getAsLong())
           << QString::number(look->GammaCurve().getAsLong()) << fixed(look->Kelvin().get(), 0)
           << fixed(look->Tint().get(), 3) << QString::number(look->ISO().get())
           << fixed(look->ExposureCompensation().get(), 3) << fixed(look->Saturation().get(), 3)
           << fixed(look->Contrast().get(), 3) << fixed(look->Brightness().get(), 3)
           << fixed(look->GainRed().get(), 3) << fixed(look->GainGreen().get(), 3)
           << fixed(look->GainBlue().get(), 3);
    // The curve's indexes alternate x and y from black to white, as the column names do: index 2
    // is Toe X and index 9 is White Y.
    for (int index = 0; index < 10; ++index)
        values << fixed(look->LumaCurve().get(index), 3);
    return values;
}

// The 11 external-audio fields at a clip frame; empty unless external audio with a primary file is used.
QStringList audioValues(TOVA::Clip const& clip, long frame, bool use, unsigned int mask, bool signedOffset)
{
    QStringList values;
    // A mask of 0 turns the sound columns off just as `use` does. The cast gives null when the
    // clip's base audio is of another kind, and that too ends in empty fields.
    boost::shared_ptr<ClipExternalAudio> const audio =
        use && mask != 0 ? boost::dynamic_pointer_cast<ClipExternalAudio>(clip.getBaseAudio())
                         : boost::shared_ptr<ClipExternalAudio>();
    boost::shared_ptr<AudioClipData> const file =
        audio ? audio->getAudioClip() : boost::shared_ptr<AudioClipData>();
    if (!file) {
        for (int i = 0; i < 11; ++i)
            values << QString();
        return values;
    }
    QString const fileName = file->GetFileName();
    // SoundRoll takes the last part of the path and Sound Filename the whole:
    // /audio/day1/roll7.wav gives roll7.wav for the first. Empty parts are skipped, so a path of
    // slashes alone gives an empty roll.
    QStringList const parts = fileName.split(QChar('/'), Qt::SkipEmptyParts);
    QString const timeCode = audio->getFrameAudioTimeCode(frame);
    // Sound and Sound TC both take the time code. `signedOffset` picks between two measures and
    // not just two notations: the sync offset in frames for a pair's row, the matched time code
    // offset as an unsigned 32-bit number for a clip's row.
    values << file->GetOriginationDate() << (parts.isEmpty() ? QString() : parts.last()) << fileName
           << timeCode << timeCode
           << (signedOffset ? QString::number(audio->getAudioSyncFrameOffset())
                            : QString::number(std::uint32_t(audio->getMatchedTimeCodeOffset())))
           << QString::number(audio->getAudioSlatePosition()) << QString::number(audio->getVideoSlateFrame());
    boost::shared_ptr<bwf::ixml> const ixml = file->GetiXml();
    // Without this data three empty fields hold the places of scene, take and note. simplified()
    // turns line breaks and runs of blanks in the note into single spaces before the quotes go
    // round it.
    if (ixml)
        values << ixml->scene << ixml->take << QStringLiteral("\"%1\"").arg(ixml->note.simplified());
    else
        values << QString() << QString() << QString();
    return values;
}

// headingRate reads this text back: it looks for the rate on the FPS line and stops at the Column
// line. A change to either line here must be made there too.
QString heading(float frameRate, QStringList const& columns)
{
    return QStringLiteral("Heading\nFIELD_DELIM\tTABS\nVIDEO_FORMAT\t1080\nFILM_FORMAT\t35mm, 4 perf\n"
                          "AUDIO_FORMAT\t48khz\nFPS\t%1\n\nColumn\n%2\n\nData\n")
        .arg(QString::number(double(frameRate), 'f', 3), columns.join(QChar('\t')));
}

// A write may take only part of the bytes or be interrupted by a signal, so the loop goes on from
// where the last one stopped. A result of 0 counts as a failure, as repeating it might never end.
bool writeAll(int fd, QByteArray const& bytes)
{
    char const* data = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        ssize_t const written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

// The first white-space-delimited word, up to 256 characters; empty for an empty or blank file.
QByteArray firstWord(int fd)
{
    QByteArray word;
    char buffer[512];
    off_t at = 0;
    for (;;) {
        // Reading at an explicit offset leaves the descriptor's position alone, so this and
        // headingRate can both start at 0 in any order.
        ssize_t const got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return word;
        for (ssize_t i = 0; i < got; ++i) {
            // strchr also finds the zero that ends its own string, so a zero byte is ruled out by
            // hand and counts as part of a word.
            bool const blank = std::strchr(" \t\r\n\v\f", buffer[i]) != nullptr && buffer[i] != '\0';
            if (blank && !word.isEmpty())
                return word;
            if (!blank)
                word.append(buffer[i]);
            // Keeps a large file without blanks from being read to its end; a word this long
            // cannot be Heading anyway.
            if (word.size() > 256)
                return word;
        }
        at += got;
    }
}

// The frame rate the file's heading names on its FPS line; false when the heading names none.
bool headingRate(int fd, double& rate)
{
    QByteArray text;
    char buffer[4096];
    off_t at = 0;
    // A heading is a few lines: its column line ends the part worth reading.
    while (text.size() < 65536 && !text.contains("\nColumn")) {
        ssize_t const got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, int(got));
        at += got;
    }
    // Only lines before the column line count, so a row that happens to hold FPS is not taken for
    // the heading. Without a column line, all that was read is searched.
    int const end = text.indexOf("\nColumn");
    for (QByteArray const& line : (end >= 0 ? text.left(end) : text).split('\n')) {
        // simplified() makes the TAB a single space and drops a carriage return at the end, so the
        // line of FPS, TAB and 25.000 splits into exactly two words.
        QList<QByteArray> const words = line.simplified().split(' ');
        if (words.size() == 2 && words[0] == "FPS") {
            // The first two-word FPS line decides. When its value is not a number the result is
            // false, as if the heading named no rate.
            bool ok = false;
            rate = words[1].toDouble(&ok);
            return ok;
        }
    }
    return false;
}

// The same three decimals as on the heading's FPS line, so file names and messages show the rate
// as the file does.
QString rateText(float frameRate)
{
    return QString::number(double(frameRate), 'f', 3);
}

// The ALE beside `path` that holds the rows of another rate than its heading's: "AvidExport_25.000fps.ale".
QString pathForRate(QString const& path, float frameRate)
{
    QFileInfo const file(path);
    // Only the last suffix is split off: log.v2.ale at 25 gives log.v2_25.000fps.ale, and a name
    // without a suffix gets none. The three parts go in with one arg call, so a %1 in the file's
    // name is not taken for a place marker.
    QString const suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    return file.dir().filePath(
        QStringLiteral("%1_%2fps%3").arg(file.completeBaseName(), rateText(frameRate), suffix));
}

// OtherRate is kept apart from Failed because only it makes the caller try a second file.
enum class Appended
{
    Written,
    Failed,
    OtherRate, // the heading names another rate; nothing was written
};

// Appends the row to the file, the heading first when the file is new or blank; under an exclusive lock,
// so rows of concurrent calls stay whole and one heading is written. A file whose heading names another
// rate takes no row: its time codes count other frames.
Appended appendRow(QString const& path, float frameRate, QStringList const& columns, Row const& row,
                   bool followLinks, QString& refusal)
{
    QByteArray const name = QFile::encodeName(path);
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process starts.
    // O_NOFOLLOW makes the open fail when the last part of the path is a link.
    int const flags = O_RDWR | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    bool created = false;
    int fd = ::open(name.constData(), flags);
    // O_EXCL tells whether this very call made the file, which decides later whether a failed
    // write may delete it. When another process makes the file between the two opens, EEXIST leads
    // to a plain open of that one.
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(name.constData(), flags);
    }
    if (fd < 0) {
        if (errno == ELOOP)
            refusal = QStringLiteral("%1 is a link, not this folder's ALE file").arg(path);
        return Appended::Failed;
    }
    // The lock comes before the size, the first word and the rate are read; otherwise two calls
    // could both find the file blank and each write a heading. It is held until the descriptor is
    // closed.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return Appended::Failed;
    }
    // The length a failed write is cut back to. It is taken under the lock, so it includes the
    // rows other calls have finished.
    off_t const before = status.st_size;
    QByteArray const word = firstWord(fd);
    // A row goes only into a blank file or one that starts with the word Heading, so a path to
    // some other text leaves that text as it was.
    if (!word.isEmpty() && word != "Heading") {
        ::close(fd);
        refusal = QStringLiteral("%1 is not an ALE file").arg(path);
        return Appended::Failed;
    }
    // With the limit of 0.01 used below, 23.98 and 23.976 differ by 0.004 and match, while 24 and
    // 23.976 differ by 0.024 and do not. A heading without a readable rate takes the row.
    double rate = 0.0;
    // 23.98 and 23.976 name one rate; 24 and 23.976 do not.
    if (!word.isEmpty() && headingRate(fd, rate) && std::abs(rate - double(frameRate)) > 0.01) {
        ::close(fd);
        // The heading's rate, for the caller's words.
        refusal = rateText(float(rate));
        return Appended::OtherRate;
    }
    QString text = row.text();
    if (word.isEmpty()) {
        // A blank file keeps its blanks; the heading starts on a line of its own.
        char last = '\n';
        if (before > 0 && ::pread(fd, &last, 1, before - 1) != 1)
            last = '\n';
        // A file that holds only spaces gets a line break first. For an empty file `last` keeps
        // its starting value and nothing is put before the heading.
        text = (last == '\n' ? QString() : QStringLiteral("\n")) + heading(frameRate, columns) + text;
    }
    // The checks above read at explicit offsets, so the position has to be moved to the end first.
    // Heading and row go out as one text, so undoing a failed write removes both.
    bool ok = ::lseek(fd, 0, SEEK_END) >= 0 && writeAll(fd, text.toLatin1());
    // A failed write is cut back to the length before the call; a file this call made goes again.
    bool const made = created && before == 0;
    if (!ok) {
        // Having created the file is not enough to delete it: another call may have taken the lock
        // first and written its row there. Then `before` is above 0 and the file is only cut back.
        if (made)
            ::unlink(name.constData());
        else if (::ftruncate(fd, before) != 0)
            ok = false;
    }
    // close can report a write error that write itself did not, and the row then counts as failed.
    // The descriptor is no longer usable at this point, so the undo goes by the file's name.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (made)
            ::unlink(name.constData());
        else if (::truncate(name.constData(), before) != 0)
            ok = false;
    }
    return ok ? Appended::Written : Appended::Failed;
}

// The row under a heading of its own rate: in the file, or in the one beside it named after the rate.
bool appendRowAtItsRate(QString const& path, float frameRate, QStringList const& columns, Row const& row,
                        AleRowResult* result)
{
    // Takes the place of a result the caller did not ask for, so the code below can fill `out`
    // without checking.
    AleRowResult own;
    AleRowResult& out = result ? *result : own;
    out = AleRowResult();
    Appended appended = appendRow(path, frameRate, columns, row, true, out.refusal);
    out.path = path;
    if (appended == Appended::OtherRate) {
        // After OtherRate the refusal holds just the heading's rate. It is saved here because the
        // second try starts with an empty refusal.
        QString const rate = out.refusal;
        out.path = pathForRate(path, frameRate);
        out.refusal.clear();
        // The path the caller gave may be a link, but the name made up here may not: false makes a
        // link in that place a refusal.
        appended = appendRow(out.path, frameRate, columns, row, false, out.refusal);
        // The second file names another rate as well, so the row is written nowhere. The refusal
        // still holds that file's bare rate, which goes into the sentence before the sentence
        // replaces it.
        if (appended == Appended::OtherRate)
            out.refusal = QStringLiteral(
                              "%1 is a list of %2 frames per second and %3 one of %4, and this row counts %5")
                              .arg(path, rate, out.path, out.refusal, rateText(frameRate));
        else if (appended == Appended::Written)
            out.otherRate = QStringLiteral("%1 is a list of %2 frames per second, and this row counts %3")
                                .arg(path, rate, rateText(frameRate));
    }
    // A row in the second file is a success too; `otherRate` then tells the caller why it is not
    // in the first.
    return appended == Appended::Written;
}

} // namespace

namespace {

// The row of one clip; with `media`, the row of one media file made of it, whose own rate, start, length,
// file and tracks the row names in place of the clip's.
bool saveClipRow(QString const& path, boost::shared_ptr<TOVA::Clip> const& clip, long in, long out, long length,
                 boost::shared_ptr<ClipMetadataStore> const& metadata,
                 boost::shared_ptr<ExportOutputOptions> const& options, QString const& mediaSuffix,
                 int audioTracks, bool useExternalAudio, unsigned int externalAudioMask, float frameRate,
                 MediaFile const* media, AleRowResult* result)
{
    // Cleared before the first early return, so a result used again holds nothing of an earlier
    // row.
    if (result)
        *result = AleRowResult();
    if (!clip)
        return false;
    ExportOutputOptions const settings = options ? *options : ExportOutputOptions();
    // These 16 columns, 22 of the look, 3 of rolls and path, 11 of sound and 9 of user entries
    // make 61. The row below is filled group by group in the same order.
    QStringList columns = {"Name",          "Tape",           "Camera",     "Clip",
                           "Start",         "Original_Start", "End",        "Original_End",
                           "Auxiliary TC1", "Tracks",         "DPX",        "Shoot Date",
                           "Filename",      "TimeStamp",      "FrameWidth", "FrameHeight"};
    for (char const* column : LookColumns)
        columns << column;
    columns << "CamRoll"
            << "UNC"
            << "Labroll";
    for (char const* column : AudioColumns)
        columns << column;
    for (char const* column : UserColumns)
        columns << column;

    QString const reel = reelName(metadata, settings);
    // The row counts at the clip's own rate, as its first frame's time code does, and goes under a heading
    // of that rate: a time code written at another rate names another frame.
    float clipRate = metadata ? metadata->getItem(ClipMetadata::Framerate).value.toFloat() : 0.0f;
    // The metadata's rate comes first, then the clip's, then the caller's; the first one above 0
    // is used.
    if (clipRate <= 0.0f)
        clipRate = float(clip->frame_rate().fps);
    if (clipRate <= 0.0f)
        clipRate = frameRate;
    // The start times are stored as text. They are read at the clip's rate and the absolute one is
    // turned into a frame number, so that the marks can be added to it.
    TimeCode absolute;
    absolute.parse(clipRate, item(metadata, ClipMetadata::AbsoluteTimecodeStart), true);
    TimeCode edge;
    edge.parse(clipRate, item(metadata, ClipMetadata::EdgeTimecodeStart), true);
    long const first = absolute.getFrameNum(clipRate);
    // Marks of 10 and 19 give 10 frames. A mark below 1, or an out before the in, gives `length`
    // instead.
    long const duration = in >= 1 && out >= 1 && out - in >= 0 ? out - in + 1 : length;

    QString start = timeCodeAt(clipRate, first + in), originalStart = displayLabel(absolute);
    // An end names the frame after the last one, hence the + 1: with a first frame of 1000 and
    // marks of 10 and 19, Start is frame 1010 and End frame 1020.
    QString end = timeCodeAt(clipRate, first + out + 1), originalEnd = timeCodeAt(clipRate, first + duration);
    QString trackText = tracks(audioTracks), fileName = reel + mediaSuffix;
    // Also names the heading the row goes under, so it has to change together with the rate Start
    // and End are counted at.
    float rowRate = clipRate;
    if (media) {
        // A media file is whole: its start and end are its own, counted at its own rate.
        rowRate = media->rate > 0.0f ? media->rate : clipRate;
        start = originalStart = timeCodeAt(rowRate, long(media->startFrame));
        // Start plus length is again the frame after the last: a start of 100 and 50 frames end at
        // 150.
        end = originalEnd = timeCodeAt(rowRate, long(media->startFrame + media->frames));
        trackText = media->tracks;
        fileName = media->fileName;
    }

    Row row;
    row << reel + mediaSuffix << reel << item(metadata, ClipMetadata::CameraId)
        << item(metadata, ClipMetadata::ClipId) << start << originalStart << end << originalEnd
        << displayLabel(edge) << trackText << reel + QStringLiteral("-000000")
        << item(metadata, ClipMetadata::LocalDate) << fileName
        << item(metadata, ClipMetadata::LocalTime) << integerItem(metadata, ClipMetadata::ImageWidth)
        << integerItem(metadata, ClipMetadata::ImageHeight);
    for (QString const& value : lookValues(*clip))
        row << value;
    // CamRoll takes the reel and UNC the clip's file path. Labroll is put together from camera,
    // reel, the letter C and clip: A, 001 and 002 give A001C002.
    row << reel << item(metadata, ClipMetadata::FilePath)
        << item(metadata, ClipMetadata::CameraId) + item(metadata, ClipMetadata::ReelId) + QChar('C') +
               item(metadata, ClipMetadata::ClipId);
    // The sound's time code is taken at the clip's in mark, for a media file's row too.
    for (QString const& value : audioValues(*clip, in, useExternalAudio, externalAudioMask, false))
        row << value;
    for (char const* key : UserKeys)
        row << userValue(*clip, key);
    return appendRowAtItsRate(path, rowRate, columns, row, result);
}

} // namespace

// Passing no media file makes the row describe the clip itself, with the marks, length and track
// count given by the caller.
bool saveAle(QString const& path, boost::shared_ptr<TOVA::Clip> clip, long in, long out, long length,
             boost::shared_ptr<ClipMetadataStore> const& metadata,
             boost::shared_ptr<ExportOutputOptions> options, QString const& mediaSuffix, int audioTracks,
             bool useExternalAudio, unsigned int externalAudioMask, float frameRate, AleRowResult* result)
{
    return saveClipRow(path, clip, in, out, length, metadata, options, mediaSuffix, audioTracks,
                       useExternalAudio, externalAudioMask, frameRate, nullptr, result);
}

// The media file's own values replace the ones worked out from marks, length and track count, so
// the 0 for tracks does not reach the row. The in mark still matters, as the sound columns are
// read there. A null clip gets zeros here and is refused by saveClipRow.
bool saveMediaAle(QString const& path, boost::shared_ptr<TOVA::Clip> clip,
                  boost::shared_ptr<ClipMetadataStore> const& metadata,
                  boost::shared_ptr<ExportOutputOptions> options, QString const& mediaSuffix,
                  MediaFile const& media, bool useExternalAudio, unsigned int externalAudioMask,
                  AleRowResult* result)
{
    return saveClipRow(path, clip, clip ? clip->getIn() : 0, clip ? clip->getOut() : 0,
                       clip ? clip->frame_count() : 0, metadata, options, mediaSuffix, 0, useExternalAudio,
                       externalAudioMask, media.rate, &media, result);
}

bool saveAle3D(QString const& path, boost::shared_ptr<TOVA::Clip3d> clip,
               boost::shared_ptr<ExportOutputOptions> options, int audioTracks, bool useExternalAudio,
               unsigned int externalAudioMask, float frameRate, QString const& mediaSuffix,
               AleRowResult* result)
{
    if (result)
        *result = AleRowResult();
    // Both eyes are dereferenced below, so a pair that lacks one writes no row.
    if (!clip || !clip->getLeftClip() || !clip->getRightClip())
        return false;
    ExportOutputOptions const settings = options ? *options : ExportOutputOptions();
    TOVA::Clip const& pair = *clip;
    TOVA::Clip const& left = *clip->getLeftClip();
    TOVA::Clip const& right = *clip->getRightClip();
    boost::shared_ptr<ClipMetadataStore> const pairData = pair.getMetadata();
    boost::shared_ptr<ClipMetadataStore> const leftData = left.getMetadata();
    boost::shared_ptr<ClipMetadataStore> const rightData = right.getMetadata();
    long const in = pair.getIn();
    long const out = pair.getOut();
    // The pair's marks are turned into each eye's own frame numbers. The columns ending in _L and
    // _R need these, while Start and End use the pair's numbers.
    long const leftIn = long(clip->getLeftClipFrameNum(in));
    long const leftOut = long(clip->getLeftClipFrameNum(out));
    long const rightIn = long(clip->getRightClipFrameNum(in));
    long const rightOut = long(clip->getRightClipFrameNum(out));

    // 40 columns here, 44 of the look, 9 of rolls and paths, 11 of sound, 5 of the pair and its
    // comments and 27 of user entries make 136, in the order the row below fills them.
    QStringList columns = {"Name",
                           "Tape",
                           "Camera_L",
                           "Camera_R",
                           "Clip_L",
                           "Clip_R",
                           "H_Converge",
                           "V_Converge",
                           "EyeOffset",
                           "Start",
                           "End",
                           "Start_L",
                           "OriginalStart_L",
                           "End_L",
                           "Original_End_L",
                           "Auxiliary TC2",
                           "Start_R",
                           "Auxiliary TC1",
                           "OriginalStart_R",
                           "End_R",
                           "Original_End_R",
                           "Auxiliary TC3",
                           "Tracks",
                           "DPX",
                           "DPX_L",
                           "DPX_R",
                           "Shoot Date",
                           "Shoot Date_L",
                           "Shoot Date_R",
                           "Filename_L",
                           "Filename_R",
                           "TimeStamp",
                           "TimeStamp_L",
                           "TimeStamp_R",
                           "FrameWidth",
                           "FrameHeight",
                           "Source Width_L",
                           "Source Width_R",
                           "Source Height_L",
                           "Source Height_R"};
    // Each look column appears twice in a row, left before right, and the values are interleaved
    // the same way.
    for (char const* column : LookColumns)
        columns << QStringLiteral("%1_L").arg(QLatin1String(column))
                << QStringLiteral("%1_R").arg(QLatin1String(column));
    columns << "CamRoll"
            << "CamRoll_L"
            << "CamRoll_R"
            << "UNC"
            << "UNC_L"
            << "UNC_R"
            << "Labroll"
            << "Labroll_L"
            << "Labroll_R";
    for (char const* column : AudioColumns)
        columns << column;
    columns << "S3D Group Name"
            << "S3D Channel"
            << "Comments"
            << "Comments_L"
            << "Comments_R";
    for (char const* column : UserColumns)
        columns << column << QStringLiteral("%1_L").arg(QLatin1String(column))
                << QStringLiteral("%1_R").arg(QLatin1String(column));

    QString const pairReel = reelName(pairData, settings);
    QString const leftReel = reelName(leftData, settings);
    QString const rightReel = reelName(rightData, settings);
    // Goes into the row twice, under Start_R and under Auxiliary TC1.
    QString const startRight = absoluteTimeCode(right, rightIn);

    // Stays as it is for a mode without a case below.
    QString channel = QStringLiteral("MONOSCOPIC");
    switch (settings.export3dMode) {
    case Export3dSideBySide:
        channel = QStringLiteral("BINOCULAR_SIDE_BY_SIDE");
        break;
    case Export3dRightTopLeftBottom:
    case Export3dLeftTopRightBottom:
        channel = QStringLiteral("BINOCULAR_OVER_UNDER");
        break;
    case Export3dSeparateEyes:
        // In this mode the eye that is active at the time of the call decides, so the caller has
        // to select it before asking for the row.
        channel = clip->isLeftActive() ? QStringLiteral("MONOCULAR_LEFT") : QStringLiteral("MONOCULAR_RIGHT");
        break;
    case Export3dLeftEyeOnly:
        channel = QStringLiteral("MONOCULAR_LEFT");
        break;
    case Export3dRightEyeOnly:
        channel = QStringLiteral("MONOCULAR_RIGHT");
        break;
    default:
        break;
    }

    Row row;
    // Ends name the frame after the last: out + 1 for the marks and the frame count for a whole
    // eye, so 100 frames run from 0 to 99 and end at 100. The time codes come from the clips and
    // not from metadata text. FrameWidth and FrameHeight are the export's size from the options,
    // the Source columns the eyes' own.
    row << pairReel + mediaSuffix << pairReel << item(leftData, ClipMetadata::CameraId)
        << item(rightData, ClipMetadata::CameraId) << item(leftData, ClipMetadata::ClipId)
        << item(rightData, ClipMetadata::ClipId) << QString::number(clip->getHorizontalConvergence())
        << QString::number(clip->getVerticalConvergence()) << QString::number(clip->getOffsetBetweenEyes())
        << absoluteTimeCode(pair, in) << absoluteTimeCode(pair, out + 1) << absoluteTimeCode(left, leftIn)
        << absoluteTimeCode(left, 0) << absoluteTimeCode(left, leftOut + 1)
        << absoluteTimeCode(left, left.frame_count()) << edgeTimeCode(left, 0) << startRight << startRight
        << absoluteTimeCode(right, 0) << absoluteTimeCode(right, rightOut + 1)
        << absoluteTimeCode(right, right.frame_count()) << edgeTimeCode(right, 0) << tracks(audioTracks)
        << pairReel + QStringLiteral("-000000") << leftReel + QStringLiteral("-000000")
        << rightReel + QStringLiteral("-000000") << item(pairData, ClipMetadata::LocalDate)
        << item(leftData, ClipMetadata::LocalDate) << item(rightData, ClipMetadata::LocalDate) << leftReel
        << rightReel << item(pairData, ClipMetadata::LocalTime) << item(leftData, ClipMetadata::LocalTime)
        << item(rightData, ClipMetadata::LocalTime) << QString::number(settings.width)
        << QString::number(settings.height) << integerItem(leftData, ClipMetadata::ImageWidth)
        << integerItem(rightData, ClipMetadata::ImageWidth)
        << integerItem(leftData, ClipMetadata::ImageHeight)
        << integerItem(rightData, ClipMetadata::ImageHeight);
    QStringList const leftLook = lookValues(left);
    QStringList const rightLook = lookValues(right);
    // lookValues gives 22 entries whether or not an eye has look settings, so one index fits both
    // lists.
    for (int i = 0; i < leftLook.size(); ++i)
        row << leftLook.at(i) << rightLook.at(i);
    row << leftReel << leftReel << rightReel << item(pairData, ClipMetadata::FilePath)
        << item(leftData, ClipMetadata::FilePath) << item(rightData, ClipMetadata::FilePath)
        << item(pairData, ClipMetadata::ReelId8Character) << item(leftData, ClipMetadata::ReelId8Character)
        << item(rightData, ClipMetadata::ReelId8Character);
    // The pair's sound is that of its left eye, read at that eye's own in frame; true selects the
    // sync offset in frames.
    for (QString const& value : audioValues(left, leftIn, useExternalAudio, externalAudioMask, true))
        row << value;
    row << clip->base_name() << channel;
    // Fills Comments, Comments_L and Comments_R. The quotes are written round an empty note as
    // well.
    for (TOVA::Clip const* eye : {&pair, &left, &right})
        row << QStringLiteral("\"%1\"").arg(userValue(*eye, "notes"));
    for (char const* key : UserKeys)
        row << userValue(pair, key) << userValue(left, key) << userValue(right, key);
    // The pair's time codes count at its own rate: the heading names it.
    float const pairRate = float(pair.frame_rate().fps);
    // The caller's rate serves only when the pair has none above 0.
    return appendRowAtItsRate(path, pairRate > 0.0f ? pairRate : frameRate, columns, row, result);
}

} // namespace Avid
