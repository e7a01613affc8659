/*
 * Turns the path of one still image into a clip whose frames are the numbered files found around
 * it. The constructor parses the name, walks the folder, fills the map from position to file, and
 * then reads the opened file for size, rate and time code; only when that read succeeds does the
 * clip count as loaded and hand out frames. Edits reach the map through commands or a transaction,
 * and followFileMap() brings length, in and out back in line with it. getFrame() looks in the
 * cache, else creates a pending image and queues a decode job, so callers get an image that may
 * still be decoding. The map has its own lock, while name parsing and frame requests each go
 * through a mutex shared by all clips of this class.
 */
#include "clip/kinds/StillSequenceClip.h"

#include "clip/ClipHooks.h"
#include "clip/ClipIdManager.h"
#include "clip/ClipLabel.h"
#include "clip/ClipMetadataStore.h"
#include "clip/K7QMarker.h"
#include "clip/kinds/StillSequenceClipLookSettings.h"
#include "clip/kinds/StillSequenceDecoder.h"
#include "clip/kinds/StillSequenceDiscovery.h"
#include "core/Logger.h"
#include "decode/ClipFramingSettings.h"
#include "frames/FrameKey.h"
#include "frames/TovaZarnImage.h"
#include "imaging/cpu/StillImageFile.h"
#include "time/TimeCode.h"

#include <QFileInfo>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

namespace TOVA {

using ZarnImageProcessing::StillImageFile;

namespace {

// The text goes in as an argument to "%s", so a percent sign inside a message is printed and not
// read as a format.
void logWarning(char const* message)
{
    Logger::Instance().log(Logger::LevelWarning, "%s", message);
}

// Replaces the whole item under the key, so of two writes to one key the later one stands.
void storeMetadata(ClipMetadataStore& store, int key, QVariant const& value)
{
    store.items[static_cast<ClipMetadata::Key>(key)] = MetadataStoreItem{QString(), value};
}

// The cast gives null both for a null pointer and for look settings of another clip kind, so this
// one test turns both away.
bool isStillSequenceLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    return boost::dynamic_pointer_cast<StillSequenceClipLookSettings>(look) != nullptr;
}

// These settings belong to a request, not to the decoded pixels, so they are put on an image again
// whenever a shared one is about to be fitted for a new request; see getFittedFrame().
void applyRequestFlags(ZarnImage& image, CLIP::frame_t const& request)
{
    image.setSoftwareZoomFilterType(int(request.resizeFilter));
    image.enablePPPScalar(request.pppScalar);
    image.setSMPTERestricted(request.smpteRestricted);
}

// Names the files of one frame number that the sequence leaves out, and the ones it takes instead.
QString numberClashText(std::vector<StillNumberClash> const& clashes)
{
    // In each clash the front entry is the file the sequence takes and the rest are those left
    // out, which is why the inner loop starts at 1. At most four clashes are spelled out: with
    // six, four are named and "and 2 more" follows.
    if (clashes.empty())
        return {};
    constexpr std::size_t shown = 4;
    QStringList named;
    for (std::size_t i = 0; i < clashes.size() && i < shown; ++i) {
        QStringList left;
        for (std::size_t j = 1; j < clashes[i].size(); ++j)
            left << QFileInfo(QString::fromUtf8(clashes[i][j].c_str())).fileName();
        named << QStringLiteral("%1 over %2")
                     .arg(QFileInfo(QString::fromUtf8(clashes[i].front().c_str())).fileName(),
                          left.join(QStringLiteral(" and ")));
    }
    if (clashes.size() > shown)
        named << QStringLiteral("and %1 more").arg(clashes.size() - shown);
    return QStringLiteral("%1 frame numbers are each held by two or more files; the sequence takes the file "
                          "opened, else the one whose number is written as the opened file's is: %2")
        .arg(clashes.size())
        .arg(named.join(QStringLiteral(", ")));
}

// The sequence's own name, the text before its frame numbers, whichever of its files names it; a sequence
// whose names are numbers alone goes by its folder.
QString sequenceName(QString const& path)
{
    // The parsed name can carry its folder, so only the last path part is kept. An empty result
    // means that nothing stands before the number, and the folder's name serves instead.
    std::string name;
    std::string extension;
    zarn::FrameIdent ident;
    if (static_parser().parse(path.toUtf8().toStdString(), name, ident, extension)) {
        QString const own = QFileInfo(QString::fromUtf8(name.c_str())).fileName();
        if (!own.isEmpty())
            return own;
        if (ident.which() != 0)
            return QFileInfo(QFileInfo(path).absolutePath()).fileName();
    }
    // Reached when the parser refuses the path, or when it finds neither a name nor a frame
    // alternative beyond the first; the file name up to its first dot is then used.
    return QFileInfo(path).baseName();
}

// Names the files of the sequence's name that it leaves out for being written otherwise.
QString writtenOtherwiseText(std::vector<std::string> files)
{
    // The list is taken by value, so sorting it leaves the caller's order alone. Sorting makes the
    // four names shown the same ones whatever order the folder walk returned.
    if (files.empty())
        return {};
    std::sort(files.begin(), files.end());
    constexpr std::size_t shown = 4;
    QStringList named;
    for (std::size_t i = 0; i < files.size() && i < shown; ++i)
        named << QFileInfo(QString::fromUtf8(files[i].c_str())).fileName();
    if (files.size() > shown)
        named << QStringLiteral("and %1 more").arg(files.size() - shown);
    return QStringLiteral("%1 files of the sequence's name are numbered or written otherwise and are not "
                          "among its frames: %2")
        .arg(files.size())
        .arg(named.join(QStringLiteral(", ")));
}

// A DPX header's time code at the sequence's rate, as a frame count from midnight. Up to 30 frames a second
// its digits count frames. Above, they count frame pairs (`pairs`), as we write them, the second frame of a
// pair carrying the field mark (the top bit of the seconds, of the hours at 50); or single frames, as other
// programs write them. None when the digits are no time code of that reading.
std::optional<std::int32_t> dpxHeaderFrame(std::uint32_t word, float fps, bool pairs)
{
    // The word holds one field per byte, hours at the top and frames at the bottom, with a decimal
    // digit in each half byte. At 60 frames a second 0x00000112 is second 1, frame 12: read as
    // pairs it gives (1 * 30 + 12) * 2 = 84, or 85 with the field mark (0x00008112), and read as
    // single frames 1 * 60 + 12 = 72.
    std::int32_t const rate = ::TimeCode::roundedRate(fps);
    if (rate <= 0)
        return std::nullopt;
    bool const high = rate > 30;
    bool const marked = high && (word & (rate == 50 ? 0x80000000u : 0x00008000u)) != 0;
    // The flag bits beside the tens (drop frame, colour frame, field mark, binary groups) are not digits.
    std::int32_t const tensBits[4] = {0x3, 0x7, 0x7, 0x3};
    std::int32_t fields[4] = {};
    for (int i = 0; i < 4; ++i) {
        // Steps from the top byte down: i = 0 shifts by 24 for the hours, i = 3 by 0 for the
        // frames. A low half above 9 is no decimal digit and ends the reading, so a word of all
        // ones never yields a frame.
        std::int32_t const byte = std::int32_t((word >> (24 - 8 * i)) & 0xFF);
        std::int32_t const units = byte & 0xF;
        if (units > 9)
            return std::nullopt;
        fields[i] = ((byte >> 4) & tensBits[i]) * 10 + units;
    }
    auto const [hours, minutes, seconds, frames] = fields;
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    std::int32_t const second = (hours * 60 + minutes) * 60 + seconds;
    if (high && pairs) {
        // A pair count has to stay below half the rate, for example 0 to 29 at 60, or it would run
        // into the next second.
        if (frames >= rate / 2)
            return std::nullopt;
        return (second * (rate / 2) + frames) * 2 + (marked ? 1 : 0);
    }
    // A field mark only has meaning for pairs, so a marked word is refused as a count of single
    // frames. Up to 30 frames a second `marked` is always false and only the range decides.
    if (marked || frames >= rate)
        return std::nullopt;
    return second * rate + frames;
}

// A header's time code as its digits read, for a warning: the flag bits left out, a field mark said.
QString dpxHeaderText(std::uint32_t word, float fps)
{
    // The digits are stored one per half byte, so printing each byte in base 16 shows them as they
    // read: 0x01000012 becomes 01:00:00:12. A half byte that is no decimal digit shows as a
    // letter, which helps in a warning about a bad code.
    std::int32_t const rate = ::TimeCode::roundedRate(fps);
    bool const marked = rate > 30 && (word & (rate == 50 ? 0x80000000u : 0x00008000u)) != 0;
    return QStringLiteral("%1:%2:%3:%4%5")
        .arg(word >> 24 & 0x3F, 2, 16, QLatin1Char('0'))
        .arg(word >> 16 & 0x7F, 2, 16, QLatin1Char('0'))
        .arg(word >> 8 & 0x7F, 2, 16, QLatin1Char('0'))
        .arg(word & 0x3F, 2, 16, QLatin1Char('0'))
        .arg(marked ? QStringLiteral(" with its field mark") : QString());
}

// One mutex for the requests of all clips makes the cache lookup and the insert that follows a
// single step, so two threads asking for the same frame do not both miss and both create an image.
std::mutex& frameRequestMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

// Shared by all clips of this class; the constructor holds it for the whole of loadFileList(),
// which parses the opened path and fills the map.
std::mutex& StillSequenceClip::m_mtxParser()
{
    static std::mutex mutex;
    return mutex;
}

// Works in a fixed order: the name, then the file list under the parser lock, then the counts
// drawn from in and out, and last the opened file, whose header reading needs the finished map. If
// the list fails, the file is not read and the clip stays unloaded.
StillSequenceClip::StillSequenceClip(QString const& path)
    : ClipBase(path), m_transientId(std::uint64_t(ClipIdManager::getNextClipId())),
      m_activeLook(new StillSequenceClipLookSettings), m_metaLook(new StillSequenceClipLookSettings)
{
    m_looks.append(m_activeLook);
    // The base takes a path-only clip as loaded; a sequence is loaded only once its files are read.
    m_loaded = false;
    m_baseName = sequenceName(this->path());
    bool loaded = false;
    {
        std::lock_guard<std::mutex> lock(m_mtxParser());
        // Constructors never fail: a folder that cannot be walked leaves a clip that tells why.
        try {
            loaded = loadFileList(path);
        } catch (std::filesystem::filesystem_error const& error) {
            m_errorText = QString::fromLocal8Bit(error.what());
        }
    }
    // Both ends are included, so in 0 and out 9 make 10 frames. The base class keeps a length of
    // its own under the same name, and the two have to be set together here and in
    // followFileMap().
    m_frameCount = std::uint64_t(m_out - m_in + 1);
    m_lastFrame = m_out;
    ClipBase::m_frameCount = long(m_frameCount);
    if (loaded)
        readOpenedFile(path);
}

StillSequenceClip::~StillSequenceClip() = default;

// Returns false when the name does not parse or the folder search fails, in which case the map and
// m_out are left as they were. Files left out or clashing are no failure: they end up in
// m_numberClashes and the log, and the result is still true.
bool StillSequenceClip::loadFileList(QString const& path)
{
    QByteArray const local = path.toLocal8Bit();
    std::string const utf8 = path.toUtf8().toStdString();
    std::string name;
    std::string extension;
    zarn::FrameIdent ident;
    if (!static_parser().parse(utf8, name, ident, extension)) {
        Logger::Instance().log(Logger::LevelWarning,
                               "Failed to load paths for StillSequence Clip given by \"%s\"",
                               local.constData());
        return false;
    }
    std::vector<std::string> found;
    std::string error;
    // A folder that cannot be walked is reported, never thrown out of the constructor.
    if (!TOVA::findSequenceFiles(QFileInfo(path).path().toUtf8().toStdString(), name, ident, extension, found,
                                 hardwareThreadCount(), &error)) {
        if (!error.empty())
            m_errorText = QString::fromStdString(error);
        return false;
    }
    // Files of the sequence's name written otherwise (a render beside it, another padding) stay out.
    m_writing = StillSequenceWriting::of(utf8, found);
    std::vector<std::string> leftOut;
    // Moves the files written like the opened one to the front and the others behind them, keeping
    // the order within each group. The point between the groups is where the list is cut.
    auto const otherwise = std::stable_partition(
        found.begin(), found.end(), [this](std::string const& file) { return m_writing.takes(file); });
    // The tail has to be copied out before the erase below, which destroys it and makes the
    // iterator invalid.
    leftOut.assign(otherwise, found.end());
    found.erase(otherwise, found.end());
    // Starts from the current value, so m_out keeps it if the visitor writes none.
    std::int64_t out = m_out;
    std::vector<StillNumberClash> clashes;
    // The visitor takes over the file list, so `found` holds nothing to rely on after this. It
    // fills the map, the last position and the list of clashing numbers, choosing how by the kind
    // of frame number in `ident`.
    boost::apply_visitor(FilenamePopulationVisitor(std::move(found), &m_fileMap, &out, utf8, &clashes),
                         ident);
    m_out = out;
    m_numberClashes = numberClashText(clashes);
    // Both warnings share one text, joined by "; ". readSequenceHeader() appends to the same field
    // later, so this has to be set first.
    QString const apart = writtenOtherwiseText(leftOut);
    if (!apart.isEmpty())
        m_numberClashes = m_numberClashes.isEmpty() ? apart : m_numberClashes + QStringLiteral("; ") + apart;
    if (!m_numberClashes.isEmpty())
        Logger::Instance().log(Logger::LevelWarning, "%s: %s", local.constData(),
                               m_numberClashes.toUtf8().constData());
    return true;
}

// A file that cannot be read leaves the reason in m_errorText and the clip unloaded, so getFrame()
// returns no image. On success the size, length and rate go to the metadata and the full picture
// becomes the crop.
void StillSequenceClip::readOpenedFile(QString const& path)
{
    StillImageFile file;
    if (!file.read(path.toUtf8().toStdString())) {
        m_errorText = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(file.reason().c_str()),
                                                   QString::fromLocal8Bit(file.description().c_str()));
        return;
    }
    m_sourceSize = QSize(int(file.columns()), int(file.rows()));
    ClipMetadataStore& metadata = *getMetadata();
    // Comes before set_frame_rate() below, because the header may replace m_frameRate and that
    // call is what writes the rate to the metadata.
    if (path.endsWith(QLatin1String("dpx"), Qt::CaseInsensitive))
        readSequenceHeader(path, file);
    storeMetadata(metadata, 114, qlonglong(m_frameCount));
    storeMetadata(metadata, 66, qlonglong(m_frameCount));
    storeMetadata(metadata, 115, path);
    storeMetadata(metadata, 74, m_sourceSize.width());
    storeMetadata(metadata, 75, m_sourceSize.height());
    if (m_sourceSize.height() > 0)
        storeMetadata(metadata, 36, m_sourceSize.width() / m_sourceSize.height());
    set_frame_rate(m_frameRate);
    ClipFramingSettings& framing = *getFramingSettings();
    framing.setCropSourceWidth(m_sourceSize.width());
    framing.setCropSourceHeight(m_sourceSize.height());
    framing.setCropWidth(m_sourceSize.width());
    framing.setCropHeight(m_sourceSize.height());
    // Set last, once size, rate and framing are in place, since getFrame() takes this as leave to
    // create images of that size.
    m_loaded = true;
}

// The sequence's rate and time code are its first frame's, whichever file it was opened from: each frame
// then counts its own time code from there, by its place. A last frame whose header says otherwise (a gap
// in the numbering, a header of another count) is named in the clip's warning.
void StillSequenceClip::readSequenceHeader(QString const& opened, StillImageFile const& openedFile)
{
    // An empty path means that no file stands at position 0; the opened file's own header is then
    // used without counting back.
    QString const first = getFilenameForFrame(0);
    StillImageFile firstFile;
    // Points at whichever header is used, without a copy. firstFile is declared at function level
    // so that the pointer stays good to the end.
    StillImageFile const* header = &openedFile;
    QString headerPath = opened;
    std::int64_t countBack = 0;
    if (!first.isEmpty() && first != opened) {
        if (firstFile.readHeader(first.toUtf8().toStdString())) {
            header = &firstFile;
            headerPath = first;
        } else {
            // A first frame whose header does not read: the opened file's time code, counted back to it.
            auto const& byPath = m_fileMap.get<ByFullPath>();
            auto const at = byPath.find(opened);
            // The opened file's position is how many frames lie before it. Opened at position 12
            // with 01:00:00:12 at 24 frames a second, the count 86412 goes back to 86400, which is
            // 01:00:00:00. A path the map does not hold counts back nothing.
            countBack = at == byPath.end() ? 0 : at->pos;
            Logger::Instance().log(
                Logger::LevelWarning,
                "%s: the header of the first frame %s cannot be read (%s: %s); its time code "
                "is counted back from %s",
                opened.toLocal8Bit().constData(), first.toLocal8Bit().constData(), firstFile.reason().c_str(),
                firstFile.description().c_str(), opened.toLocal8Bit().constData());
        }
    }
    // A header without this attribute leaves the rate the clip already has.
    std::string const rate = header->attribute("DPX:mp.frame.rate");
    if (!rate.empty()) {
        ZarnImageProcessing::StillSequenceFrameRate const parsed = ZarnImageProcessing::dpxFrameRate(rate);
        m_frameRate = framerate_t{parsed.numerator, parsed.denominator, parsed.rate};
    }
    std::optional<std::uint32_t> const word =
        ZarnImageProcessing::dpxTimeCodeWord(headerPath.toUtf8().toStdString());
    // Without a time code word there is nothing to store or to check, so neither the metadata keys
    // nor a warning are written.
    if (!word)
        return;
    float const fps = float(m_frameRate.fps);
    // A sequence of one frame has no separate last frame to compare with, so the path stays empty
    // and the check is skipped.
    QString const lastPath = m_out > 0 ? getFilenameForFrame(m_out) : QString();
    // All ones: the last frame's header holds no time code, or the header read is the last frame's own.
    std::uint32_t const lastWord =
        lastPath.isEmpty() || lastPath == headerPath
            ? 0xFFFFFFFFu
            : ZarnImageProcessing::dpxTimeCodeWord(lastPath.toUtf8().toStdString()).value_or(0xFFFFFFFFu);
    bool const lastHasCode = lastWord != 0xFFFFFFFFu;
    // Above 30 frames a second a header's digits count frame pairs or single frames: the reading under which
    // the last frame's header agrees with its place, else frame pairs.
    std::optional<std::int32_t> start;
    bool agreed = false;
    for (bool const pairs : {true, false}) {
        std::optional<std::int32_t> const at = dpxHeaderFrame(*word, fps, pairs);
        if (!at)
            continue;
        // The difference is held at 0, since a code smaller than the number of frames counted back
        // would put the start before midnight.
        std::int32_t const n = std::max<std::int32_t>(0, *at - std::int32_t(countBack));
        // Example at 60 frames a second: the first header reads 00:00:01:10, the last 00:00:01:15,
        // and m_out is 5. As pairs they are 80 and 90, but 85 is expected; as single frames 70 and
        // 75, which agrees, so the start is 70. An unreadable last code is an empty optional and
        // equals no number.
        agreed = lastHasCode && dpxHeaderFrame(lastWord, fps, pairs) == n + std::int32_t(m_out);
        // The first reading that parses is kept, which is pairs if it can be, and gives way only
        // to one that the last frame confirms.
        if (!start || agreed)
            start = n;
        if (agreed)
            break;
    }
    QStringList warnings;
    if (!start) {
        warnings << QStringLiteral("the time code of %1's header, %2, is no time code at %3 frames a second: "
                                   "the frames have none")
                        .arg(QFileInfo(headerPath).fileName(), dpxHeaderText(*word, fps))
                        .arg(double(fps));
    } else {
        ::TimeCode code;
        // The last code is worked out from the start and not taken from the last header: start
        // 86400 with m_out 9 at 24 frames a second gives 01:00:00:09. Key 85 is what
        // getAbsoluteTimeCode() reads back, and key 86 what getEdgeTimeCode() reads; both begin
        // equal.
        code.setFromFrameNum(fps, *start);
        QString const timeCode = code.toString();
        code.setFromFrameNum(fps, *start + std::int32_t(m_out));
        QString const last = code.toString();
        ClipMetadataStore& metadata = *getMetadata();
        storeMetadata(metadata, 85, timeCode);
        storeMetadata(metadata, 86, timeCode);
        storeMetadata(metadata, 87, last);
        storeMetadata(metadata, 88, last);
        // A last header without a code is no disagreement, so it raises no warning.
        if (lastHasCode && !agreed)
            warnings << QStringLiteral("the header of %1 reads %2 where its place counts %3: each frame is "
                                       "stamped by its place from the first frame's %4")
                            .arg(QFileInfo(lastPath).fileName(), dpxHeaderText(lastWord, fps), last,
                                 timeCode);
    }
    if (warnings.isEmpty())
        return;
    QString const text = warnings.join(QStringLiteral("; "));
    Logger::Instance().log(Logger::LevelWarning, "%s: %s", opened.toLocal8Bit().constData(),
                           text.toUtf8().constData());
    m_numberClashes = m_numberClashes.isEmpty() ? text : m_numberClashes + QStringLiteral("; ") + text;
}

QStringList StillSequenceClip::supportedExtensions()
{
    return {QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".dpx")};
}

// Tests the end of the text alone, in upper or lower case, and does not touch the disk.
bool StillSequenceClip::isStillSequencePath(QString const& path)
{
    return path.endsWith(QLatin1String("tiff"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("tif"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("dpx"), Qt::CaseInsensitive);
}

// The results are gathered in locals and handed over only after the parse succeeds, so on false
// the caller's variables are unchanged. A null pointer skips the part that is not wanted.
bool StillSequenceClip::parseFilename(QString const& path, QString* name, zarn::FrameIdent* frame,
                                      QString* extension, void* grammar)
{
    std::string parsedName;
    std::string parsedExtension;
    zarn::FrameIdent ident;
    if (!static_parser().parse(path.toUtf8().toStdString(), parsedName, ident, parsedExtension, grammar))
        return false;
    if (name)
        *name = QString::fromUtf8(parsedName.c_str());
    if (frame)
        *frame = ident;
    if (extension)
        *extension = QString::fromUtf8(parsedExtension.c_str());
    return true;
}

// The namespace in front is needed: the bare name would find this member first and call itself
// without end. No error text is asked for here, so a failed walk shows only as false.
bool StillSequenceClip::findSequenceFiles(std::string const& folder, std::string const& name,
                                          zarn::FrameIdent const& ident, std::string const& extension,
                                          std::vector<std::string>& result)
{
    return TOVA::findSequenceFiles(folder, name, ident, extension, result);
}

// The pixel type is part of the key because one file can be held in several pixel formats:
// "/a/b.dpx" with type 3 gives "/a/b.dpx:3".
std::string StillSequenceClip::getHostImageCacheKey(std::string const& path, std::uint32_t pixelType)
{
    return path + ":" + std::to_string(pixelType);
}

// Writes in and out straight to the fields, without the limits of setIn() and setOut().
// m_savedLast travels with them, so that a range reaching past the files is still allowed when the
// other clip is edited later.
void StillSequenceClip::copyPlainFieldsTo(StillSequenceClip& other) const
{
    other.setPixelType(getPixelType());
    other.setCustomSize(customSize());
    other.m_in = m_in;
    other.m_out = m_out;
    other.m_savedLast = m_savedLast;
    other.m_handleIn = m_handleIn;
    other.m_handleOut = m_handleOut;
    other.m_posterFrame = m_posterFrame;
    other.m_name = m_name;
}

// The new clip is built from the path, so its constructor walks the folder and reads the opened
// file again; the map it found is then replaced by this clip's edited one.
boost::shared_ptr<Clip> StillSequenceClip::copy(bool withSettings, bool)
{
    auto clip = boost::make_shared<StillSequenceClip>(path());
    {
        std::lock_guard<std::mutex> lock(m_fileMapLock);
        // No other thread knows the new clip yet, so taking its lock second cannot end in a
        // deadlock.
        std::lock_guard<std::mutex> copyLock(clip->m_fileMapLock);
        clip->m_fileMap = m_fileMap;
    }
    // The copy's length is that of the map it takes over, its in and out those of this clip.
    clip->followFileMap();
    // Has to come after followFileMap(), which sets out to the last file and clears m_savedLast.
    // With 100 files and out at 49, that call gives 99 and this one restores 49; the other way
    // round the trimmed range would be lost.
    copyPlainFieldsTo(*clip);
    clip->setFramingSettings(getFramingSettings());
    clip->noteUnreadSidecar(unreadSidecar());
    clip->m_savedFileMap = m_savedFileMap;
    clip->m_transactionOpen = m_transactionOpen;
    clip->m_history = m_history;
    clip->m_frameRate = m_frameRate;
    // Drops the look the constructor made, which would otherwise stay at the head of the list and
    // become the active one.
    clip->m_looks.clear();
    for (auto const& look : m_looks)
        clip->m_looks.append(look->copy());
    if (!clip->m_looks.isEmpty())
        clip->m_activeLook = clip->m_looks.first();
    for (auto const& marker : getMarkers())
        clip->addMarker(marker->copy());
    if (getLabel())
        clip->internalSetLabel(getLabel()->copy());
    if (withSettings)
        clip->setAutoSaveEnabled(isAutoSaveEnabled());
    else if (internalGetId())
        clip->internalSetId(internalGetId());
    return clip;
}

// Does nothing for a clip of another kind. The file map and the length stay this clip's own, and
// the source's markers are added to those already here.
void StillSequenceClip::copyMetadata(boost::shared_ptr<Clip> other)
{
    auto const source = boost::dynamic_pointer_cast<StillSequenceClip>(other);
    if (!source)
        return;
    source->copyPlainFieldsTo(*this);
    setLookSettings(source->getLookSettings()->copy());
    setFramingSettings(source->getFramingSettings());
    for (auto const& marker : source->getMarkers())
        addMarker(marker->copy());
    if (source->getLabel())
        internalSetLabel(source->getLabel()->copy());
}

// Each marker costs a full copy(), with its folder walk and file read, before in and out are
// narrowed to the marker's range.
QList<boost::shared_ptr<Clip>> StillSequenceClip::getMarkedFramesAsClips()
{
    QList<boost::shared_ptr<Clip>> clips;
    for (auto const& marker : getMarkers()) {
        boost::shared_ptr<Clip> clip = copy(false, true);
        clip->setIn(static_cast<unsigned long>(marker->getIn()));
        clip->setOut(static_cast<unsigned long>(marker->getOut()));
        clips.append(clip);
    }
    return clips;
}

void StillSequenceClip::setPosterFrame(long frame)
{
    // The same frame again (a thumbnail being made, say) changes nothing a listener or the sidecar keeps.
    if (m_posterFrame == frame)
        return;
    m_posterFrame = frame;
    posterFrameChanged();
}

// Adds gamma curve and colour space to the base key, so that changing either gives a new key;
// values 2 and 5 append "2:5".
std::string StillSequenceClip::getKey(unsigned long const& frame,
                                      boost::shared_ptr<ClipLookSettings> const& look,
                                      boost::shared_ptr<HdrBlendSettings> const& hdr,
                                      boost::shared_ptr<ClipFramingSettings> const& framing)
{
    return ClipBase::getKey(frame, look, hdr, framing) +
           QStringLiteral("%1:%2").arg(int(gammaCurve())).arg(int(colorSpace())).toStdString();
}

// The stored text is the time code of position 0, and the frame is added to its count: 01:00:00:00
// at 24 frames a second and frame 48 give 86448, which is 01:00:02:00.
bool StillSequenceClip::timeCodeFromMetadata(int key, ::TimeCode& code, long frame) const
{
    float const rate = float(m_frameRate.fps);
    QString const text = getMetadata()->getItem(static_cast<ClipMetadata::Key>(key)).value.toString();
    code.parse(rate, text, false);
    code.setFromFrameNum(rate, code.getFrameNum(rate) + std::int32_t(frame));
    return true;
}

// A value that does not convert to a number reads as 0, so the absolute time code is used unless
// key 89 holds 1 or more.
bool StillSequenceClip::getPreferredTimeCode(::TimeCode& code, long frame) const
{
    if (getMetadata()->getItem(static_cast<ClipMetadata::Key>(89)).value.toInt() < 1)
        return getAbsoluteTimeCode(code, frame);
    return getEdgeTimeCode(code, frame);
}

bool StillSequenceClip::getAbsoluteTimeCode(::TimeCode& code, long frame) const
{
    return timeCodeFromMetadata(85, code, frame);
}

bool StillSequenceClip::getEdgeTimeCode(::TimeCode& code, long frame) const
{
    return timeCodeFromMetadata(86, code, frame);
}

// Keeps the field and its three metadata entries in step; assigning m_frameRate alone leaves the
// entries behind.
void StillSequenceClip::set_frame_rate(framerate_t rate)
{
    m_frameRate = rate;
    ClipMetadataStore& metadata = *getMetadata();
    storeMetadata(metadata, 69, rate.fps);
    storeMetadata(metadata, 70, qulonglong(rate.numerator));
    storeMetadata(metadata, 71, qulonglong(rate.denominator));
}

// The highest frame that in and out may take. It is the last file, or further when a saved range
// went further: 100 files and a saved end of 149 give 149. The count is made signed before 1 is
// taken off, so an empty clip gives -1 here and not a huge number.
std::int64_t StillSequenceClip::editLast() const
{
    return std::max(std::int64_t(m_frameCount) - 1, m_savedLast);
}

// The limit is raised to at least 0 before it becomes unsigned, since a negative one would turn
// into a huge value and limit nothing. The two single setters do not compare in with out;
// setInAndOut() is the one that keeps out from falling before in.
void StillSequenceClip::setIn(unsigned long frame)
{
    m_in = std::int64_t(std::min<std::uint64_t>(frame, std::uint64_t(std::max<std::int64_t>(editLast(), 0))));
}

void StillSequenceClip::setOut(unsigned long frame)
{
    m_out =
        std::int64_t(std::min<std::uint64_t>(frame, std::uint64_t(std::max<std::int64_t>(editLast(), 0))));
}

// Out is limited to the last frame and then raised to in: with a last frame of 99, 120 and 150
// both become 99, and 50 with 20 becomes 50 and 50.
void StillSequenceClip::setInAndOut(long in, long out)
{
    auto const last = editLast();
    m_in = std::min<std::int64_t>(in, last);
    m_out = std::max<std::int64_t>(std::min<std::int64_t>(out, last), m_in);
}

void StillSequenceClip::setSavedInAndOut(long in, long out)
{
    // A saved range is frames of a 32-bit edit; anything else is no range a save wrote.
    constexpr long last = std::numeric_limits<std::int32_t>::max();
    in = std::clamp(in, 0l, last);
    // The lower bound is the `in` just limited, which is never above `last`, so the bounds are in
    // the order std::clamp requires and out cannot fall before in.
    out = std::clamp(out, in, last);
    // Remembers a saved end that the files no longer reach. With 100 files loaded, a saved 0 to
    // 149 keeps 149; a saved 10 to 50 stores 0 and the files alone set the limit. It has to be set
    // before setInAndOut(), which takes its limit from editLast().
    m_savedLast = is_loaded() && std::uint64_t(out) >= m_frameCount ? std::int64_t(out) : 0;
    setInAndOut(in, out);
}

// Asks about files, not about the edit range: with 100 files and a saved end of 149, frame 120 may
// lie within in and out but gives false here. While the clip is not loaded the number of files is
// unknown, and any frame from 0 up passes.
bool StillSequenceClip::fileHoldsFrame(long frame) const
{
    return frame >= 0 && (!is_loaded() || std::uint64_t(frame) < m_frameCount);
}

void StillSequenceClip::setLookSettings(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!isStillSequenceLook(look)) {
        logWarning("Internal error: null look settings passed into StillSequenceClip::setLookSettings()");
        return;
    }
    // The place is looked up before m_activeLook changes, because afterwards the search would be
    // for the new look and the old one could not be replaced in the list.
    int const index = m_looks.indexOf(m_activeLook);
    m_activeLook = look;
    ClipBase::setLookSettings(look);
    if (index >= 0)
        m_looks[index] = look;
    else
        logWarning("Internal error: look setting was somehow set without being part of the look list.");
}

boost::shared_ptr<ClipLookSettings> StillSequenceClip::getLookById(QString id)
{
    for (auto const& look : m_looks)
        if (look->Id().getAsString().join(QString()) == id)
            return look;
    return {};
}

// The new look joins the list but does not become active; that takes a call to setActiveLook() or
// setLookSettings().
boost::shared_ptr<ClipLookSettings> StillSequenceClip::addNewLook(bool)
{
    boost::shared_ptr<ClipLookSettings> look(new StillSequenceClipLookSettings);
    m_looks.append(look);
    return look;
}

void StillSequenceClip::addLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!isStillSequenceLook(look)) {
        logWarning("Internal error: null look settings passed into StillSequenceClip::addLook()");
        return;
    }
    m_looks.append(look);
}

// Looks are compared as pointers, so a copy with equal settings does not match. At most one entry
// is removed.
void StillSequenceClip::removeLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    m_looks.removeOne(look);
}

// Only switches the active look and adds nothing to the list. The look should already be in
// m_looks, or a later setLookSettings() finds no place to replace.
void StillSequenceClip::setActiveLook(boost::shared_ptr<ClipLookSettings> const& look)
{
    if (!isStillSequenceLook(look)) {
        logWarning("Null look settings passed into StillSequenceClip::setActiveLook()");
        return;
    }
    m_activeLook = look;
}

// An empty list leaves the earlier active look in place, because colorSpace(), gammaCurve() and
// getFrame() use m_activeLook without testing it for null.
void StillSequenceClip::setLooks(QList<boost::shared_ptr<ClipLookSettings>> const& looks)
{
    m_looks = looks;
    if (!looks.isEmpty())
        m_activeLook = looks.first();
}

ClipLookTypes::ColorSpaceType StillSequenceClip::colorSpace() const
{
    return m_activeLook->ImageColorSpace().get();
}

void StillSequenceClip::setColorSpace(ClipLookTypes::ColorSpaceType space)
{
    m_activeLook->ImageColorSpace().set(space);
}

ClipLookTypes::GammaCurveType StillSequenceClip::gammaCurve() const
{
    return m_activeLook->ImageGammaCurve().get();
}

void StillSequenceClip::setGammaCurve(ClipLookTypes::GammaCurveType curve)
{
    m_activeLook->ImageGammaCurve().set(curve);
}

// A path is taken if it is written like the sequence's files, or if the map holds it already, as
// given or in canonical form; the latter finds a file named through a link or a relative path.
bool StillSequenceClip::wouldTake(QString const& path) const
{
    if (m_writing.takes(path.toUtf8().toStdString()))
        return true;
    // One of its own files, named there or elsewhere.
    std::error_code error;
    // Resolved before the lock is taken, since it goes to the disk and would hold up other users
    // of the map. The error code form reports failure without a filesystem exception, and a failed
    // result is not looked up.
    std::filesystem::path const canonical = std::filesystem::weakly_canonical(path.toStdString(), error);
    std::lock_guard<std::mutex> lock(m_fileMapLock);
    auto const& byPath = m_fileMap.get<ByFullPath>();
    return byPath.count(path) != 0 ||
           (!error && byPath.count(QString::fromStdString(canonical.string())) != 0);
}

// Returns the path by value, so it stays good after the lock is released and the map changes. A
// position without a file gives an empty string.
QString StillSequenceClip::getFilenameForFrame(std::int64_t frame) const
{
    std::lock_guard<std::mutex> lock(m_fileMapLock);
    auto const& index = m_fileMap.get<ByPos>();
    auto const it = index.find(std::int32_t(frame));
    return it == index.end() ? QString() : it->fullPath;
}

void StillSequenceClip::setFileMap(FileMap const& map)
{
    {
        std::lock_guard<std::mutex> lock(m_fileMapLock);
        m_fileMap = map;
    }
    followFileMap();
}

// Makes the map the one source of length, in and out. If 100 files shrink to 80 while in is 90,
// the count becomes 80 and both out and in become 79. An empty map gives count 0, out -1 and in 0.
void StillSequenceClip::followFileMap()
{
    m_out = std::int64_t(m_fileMap.size()) - 1;
    m_frameCount = m_fileMap.size();
    // The files as they now stand are the sequence's length.
    m_savedLast = 0;
    m_lastFrame = m_out;
    ClipBase::m_frameCount = long(m_frameCount);
    if (m_in > m_out)
        m_in = std::max<std::int64_t>(m_out, 0);
}

// The snapshot is taken only by the call that opens the transaction. Further calls before it ends
// return handles to the same one, so a revert goes back to the state before the first.
StillSequenceClip::FileMapTransaction StillSequenceClip::getFileMapTransaction()
{
    if (!m_transactionOpen) {
        m_savedFileMap = m_fileMap;
        m_transactionOpen = true;
    }
    FileMapTransaction transaction;
    transaction.clip = this;
    return transaction;
}

// applyCmd() leaves length, in and out alone while a transaction is open; this is where they catch
// up with the edited map.
void StillSequenceClip::commitFileMapTransaction()
{
    followFileMap();
    m_transactionOpen = false;
}

// Puts back only the map, since commands applied in the transaction have not yet moved length, in
// or out.
void StillSequenceClip::revertFileMapTransaction()
{
    std::int32_t size = 0;
    {
        std::lock_guard<std::mutex> lock(m_fileMapLock);
        m_fileMap = m_savedFileMap;
        size = std::int32_t(m_fileMap.size());
    }
    m_transactionOpen = false;
    // Sent after the lock is released, because a listener that asks for a file name needs the same
    // lock, and std::mutex cannot be taken twice by one thread.
    announce(Changed{0, size});
}

bool StillSequenceClip::applyCmd(StillSequenceCmd const& cmd)
{
    if (!boost::apply_visitor(CmdEvaluator(this), cmd))
        return false;
    // Only commands that the evaluator accepted are recorded; a refused one returns above.
    m_history.push_back(cmd);
    // Edits outside a transaction (a sidecar replay) cannot be reverted, so the clip follows them now.
    if (!m_transactionOpen)
        followFileMap();
    return true;
}

// Stops at the first command that is refused or throws a std::runtime_error, as later ones count
// on positions the earlier ones left. The result is the number applied: with five commands and the
// third refused, it is 2. Exceptions of other kinds pass through to the caller.
std::size_t StillSequenceClip::replayCmds(std::vector<StillSequenceCmd> const& cmds)
{
    std::size_t applied = 0;
    for (StillSequenceCmd const& cmd : cmds) {
        try {
            if (!applyCmd(cmd))
                break;
        } catch (std::runtime_error const& error) {
            Logger::Instance().log(Logger::LevelWarning, "%s", error.what());
            break;
        }
        ++applied;
    }
    return applied;
}

// Does not wait for the pixels: the image returned may still be decoding, and the caller has to
// wait on it as getFittedFrame() does. An unloaded clip gives a null pointer.
boost::shared_ptr<TovaZarnImage> StillSequenceClip::getFrame(CLIP::frame_t const& request)
{
    if (!is_loaded())
        return {};
    std::int64_t const frame = request.clipFrame;
    int const type = int(request.requestType);
    // The request holds the cache weakly, so it may be gone by now; each use below tests the
    // pointer first.
    boost::shared_ptr<IImageCache> const cache = request.imageCache.lock();
    boost::shared_ptr<TovaZarnImage> image;
    {
        std::lock_guard<std::mutex> lock(frameRequestMutex());
        // The image gets its own copy of the look, so that changes to the active look during
        // decoding touch neither the image nor the keys made from it.
        boost::shared_ptr<ClipLookSettings> const look = m_activeLook->copy();
        FrameKey const key(m_transientId, std::uint64_t(frame), 0, look->getKey());
        FrameKey const lookKey(m_transientId, std::uint64_t(frame), 0, look->getKeyForL1Cache());
        // Type 7 goes round the cache both ways: it is not looked up here and not inserted below.
        if (type != 7 && cache)
            if (boost::shared_ptr<TovaZarnImage> cached = cache->find(key))
                return cached;
        // A size that was never set is negative in a QSize and would become huge as an unsigned
        // number, so it is raised to 0.
        image = boost::make_shared<TovaZarnImage>(std::uint64_t(std::max(m_sourceSize.width(), 0)),
                                                  std::uint64_t(std::max(m_sourceSize.height(), 0)),
                                                  getPixelType(), key, lookKey, look, int(frame),
                                                  type == 3 || type == 4, cache);
        applyRequestFlags(*image, request);
        // Only types 3, 4 and 5 are stored. A failed insert is logged and nothing more, since the
        // image is still decoded and returned to this caller.
        if (type != 7 && cache && (type == 5 || type == 3 || type == 4) &&
            !cache->insert(request.cacheTag, long(frame), key, image))
            Logger::Instance().log(Logger::LevelRaw, "CACHE failed to insert %lu %lu into the cache!",
                                   static_cast<unsigned long>(m_transientId),
                                   static_cast<unsigned long>(frame));
        // Done while the lock is held, so another request that finds the image in the cache sees
        // it as already pending.
        image->beginAsync();
    }
    auto job = boost::make_shared<ZARNGLUE::DecodeJobQueueItem>();
    job->request = request;
    // shared_from_this() requires the clip to be owned by a shared pointer already, so frames
    // cannot be requested from a clip on the stack or from its constructor.
    job->request.source = shared_from_this();
    job->requester = job->request.source;
    job->frame = frame;
    job->image = image;
    StillSequenceDecoder::Instance().getFrameAsImage(job);
    return image;
}

// The list has exactly one entry, whose image is null when the clip is not loaded.
FrameList StillSequenceClip::getFrameList(CLIP::frame_t const& request)
{
    Frame frame;
    frame.image = getFrame(request);
    FrameList list;
    list.append(frame);
    return list;
}

// The blocking way to a frame: it waits for the decode and then finishes the fit on the calling
// thread.
Frame StillSequenceClip::getFittedFrame(CLIP::frame_t const& request)
{
    FrameList const list = getFrameList(request);
    for (Frame const& frame : list) {
        if (!frame.image)
            return Frame();
        frame.image->waitForAsync(-1);
        if (frame.image->isDecoding() || !frame.image->isDecodeOk()) {
            // A failed decode that still has a buffer becomes a black picture that keeps its
            // error; without a buffer there is nothing to show and an empty frame is returned.
            unsigned long size = 0;
            if (!frame.image->getDecodeBuffer(size) || size == 0)
                return Frame();
            frame.image->makeBlackAndPreserveError();
        }
    }
    if (list.isEmpty())
        return Frame();
    Frame const& first = list.first();
    // The image may have come from the cache, where it was set up for another request, so this
    // request's flags are put on before the fit that uses them.
    applyRequestFlags(*first.image, request);
    first.image->finishFit();
    return first;
}

// Looks for sidecars under the shared name only if the sequence has none of its own, in the master
// folder or without one; an own sidecar ends the search with an empty result. The master folder is
// put first, so its file comes first in the result.
std::vector<StillSidecar::SharedSidecar> StillSequenceClip::sharedSidecars(QString const& master) const
{
    std::vector<StillSidecar::SharedSidecar> found;
    QStringList folders{QString()};
    if (!master.isEmpty()) {
        if (QFileInfo::exists(getVmkPath(master)))
            return found;
        folders.prepend(master);
    }
    if (QFileInfo::exists(getVmkPath(QString())))
        return found;
    for (QString const& folder : folders)
        if (StillSidecar::SharedSidecar shared = StillSidecar::sharedSidecar(path(), folder);
            !shared.path.isEmpty())
            found.push_back(std::move(shared));
    return found;
}

// Adds only those shared sidecars that are taken for this sequence; loadVmk() also logs the ones
// that are left.
QStringList StillSequenceClip::getVmkPaths() const
{
    QStringList paths = ClipBase::getVmkPaths();
    for (StillSidecar::SharedSidecar const& shared : sharedSidecars(MasterVMKPath()))
        if (shared.taken())
            paths << shared.path;
    return paths;
}

bool StillSequenceClip::loadVmk()
{
    // A file under the old shared name is read or left, and either is said.
    for (StillSidecar::SharedSidecar const& shared : sharedSidecars(MasterVMKPath()))
        Logger::Instance().log(shared.taken() ? Logger::LevelInfo : Logger::LevelWarning, "%s",
                               shared.note().toUtf8().constData());
    QString error;
    return ClipHooks::load(*this, error);
}

bool StillSequenceClip::loadVmk(QString const& path)
{
    QString error;
    return ClipHooks::load(*this, path, error);
}

bool StillSequenceClip::loadVmk(QByteArray const& data)
{
    QString error;
    return ClipHooks::load(*this, data, error);
}

bool StillSequenceClip::saveToVmk()
{
    // Cleared first, so that after a successful save no message from an earlier failure remains.
    // The other two forms do the same.
    m_vmkErrorMessage.clear();
    return ClipHooks::save(*this, m_vmkErrorMessage);
}

bool StillSequenceClip::saveToVmk(QString const& path)
{
    m_vmkErrorMessage.clear();
    return ClipHooks::save(*this, path, m_vmkErrorMessage);
}

bool StillSequenceClip::saveToVmk(QByteArray& data)
{
    m_vmkErrorMessage.clear();
    return ClipHooks::save(*this, data, m_vmkErrorMessage);
}

} // namespace TOVA
