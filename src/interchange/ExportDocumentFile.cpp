/*
 * Turns timeline data into the labels, sizes, rates and names a written edit list needs, and puts
 * the finished document on disk. Facts about a clip come from the clip itself where it has them,
 * else from what OfflineClipSource holds. OfflineMediaUses adds what the edits reach, so its add
 * calls must come before its answers are used. Both save functions take out the characters XML 1.0
 * forbids and write through AtomicSaveFile, committing only after the writes succeeded.
 * TimelineRates and OtherRateSound keep what they read from a timeline and do not notice a later
 * change to it by themselves.
 */
#include "interchange/ExportDocumentFile.h"

#include "clip/Clip.h"
#include "clip/OfflineClipSource.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/AtomicSaveFile.h"
#include "core/MediaHelpers.h"
#include "core/RegularFile.h"
#include "interchange/FileExporter.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include <unistd.h>

namespace fileexport {

QString frameLabel(TimeCode const& code)
{
    const int frame = code.doubleRate ? code.frames * 2 + code.field : code.frames;
    auto two = [](int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    return two(code.hours) + QLatin1Char(':') + two(code.minutes) + QLatin1Char(':') + two(code.seconds) +
           QLatin1Char(':') + two(frame);
}

namespace {

// The labels a drop-frame count skips each minute but every tenth: 2 at 29.97, 4 at 59.94.
std::int64_t droppedPerMinute(int rounded)
{
    return rounded / 15;
}

} // namespace

// Adds back the labels skipped before the frame, then splits the sum as a plain count. With r = 30
// and d = 2, frame 1800 has tens 0 and rest 1800, so n = 1800 + 2 * (1798 / 1798) = 1802, which
// reads 00:01:00;02. Frame 17982 is a full ten minutes: n = 17982 + 18 = 18000, or 00:10:00;00.
QString dropFrameLabel(std::int64_t frame, float rate)
{
    std::int64_t const r = std::max(1, TimeCode::roundedRate(rate));
    std::int64_t const d = droppedPerMinute(int(r));
    std::int64_t const tenMinutes = r * 600 - 9 * d, minute = r * 60 - d, day = tenMinutes * 144;
    // The second modulo brings negative frames into the day: at r = 30, frame -1 becomes 2589407
    // and reads 23:59:59;29.
    std::int64_t const f = ((frame % day) + day) % day;
    std::int64_t const tens = f / tenMinutes, rest = f % tenMinutes;
    // The first minute of each ten skips nothing and is d frames longer than the others; taking d
    // off `rest` before dividing allows for that.
    std::int64_t const n = f + 9 * d * tens + (rest > d ? d * ((rest - d) / minute) : 0);
    auto two = [](std::int64_t value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); };
    return two(n / (r * 3600) % 24) + QLatin1Char(':') + two(n / (r * 60) % 60) + QLatin1Char(':') +
           two(n / r % 60) + QLatin1Char(';') + two(n % r);
}

// The inverse of dropFrameLabel: takes off the labels skipped in every minute passed except each
// tenth. With r = 30, 00:01:00;02 arrives as 1802, one minute has passed, and 1802 - 2 gives frame
// 1800.
std::int64_t dropFrameCountOfLabel(std::int64_t ndfFrame, float rate)
{
    std::int64_t const r = std::max(1, TimeCode::roundedRate(rate));
    std::int64_t const totalMinutes = ndfFrame / (r * 60);
    return ndfFrame - droppedPerMinute(int(r)) * (totalMinutes - totalMinutes / 10);
}

long long mediaFrames(TOVA::Clip const& clip)
{
    long long const frames = clip.frame_count();
    if (clip.is_loaded())
        return frames;
    // The out point is the last frame used, so an out of 99 needs 100 frames.
    return std::max<long long>({frames, OfflineClipSource::frameCount(clip), clip.getOut() + 1});
}

std::uint64_t mediaChannels(TOVA::Clip const& clip, OfflineMediaUses const& uses)
{
    if (clip.is_loaded())
        return clip.audio_channel_count();
    if (const unsigned long held = OfflineClipSource::channelCount(clip))
        return held;
    // The highest channel played decides, not how many are played: sound on channels 2 and 4 alone
    // means a file of at least 4 channels. Without any sound edit the mask is 0, and so is the
    // count.
    const std::uint64_t mask = uses.channels(clip);
    std::uint64_t count = 0;
    for (std::uint64_t channel = 1; channel <= 64; ++channel)
        if ((mask >> (channel - 1)) & 1u)
            count = channel;
    return count;
}

QSize pictureSize(TOVA::Clip const& clip)
{
    const QSize own = clip.source_size();
    return own.width() > 0 && own.height() > 0 ? own : OfflineClipSource::frameSize(clip);
}

QSize timelinePictureSize(TIMELINE::TimeLine_Core const& timeline)
{
    // The picture's size: sound items have none.
    QSize size;
    // expandedTo takes the larger width and the larger height separately, so 1920x1080 and
    // 1080x1920 together give 1920x1920. A clip of unknown size leaves the result as it was.
    for (auto const& track : timeline.getTracks())
        for (auto const& slug : track->getSlugs())
            if (auto const clip = slug->getClip(); clip && clip->getClipType() != AudioClipType)
                size = size.expandedTo(pictureSize(*clip));
    return size;
}

QString mediaKey(TOVA::Clip const& clip)
{
    // The absolute path is built without looking at the disk, so it also works for a file that is
    // not there; a canonical path would be empty.
    const QString file = QFileInfo(clip.path()).absoluteFilePath();
    return clip.is_loaded() ? file : file + QLatin1Char('\n') + OfflineClipSource::startTimecode(clip, true);
}

// Keeps the furthest frame reached and the union of the channels, so the order of the timelines
// does not matter and adding one twice changes nothing. Two edits of one medium with outs 99 and
// 249 give 250 frames.
void OfflineMediaUses::add(TIMELINE::TimeLine_Core const& timeline)
{
    for (auto const& track : timeline.getTracks())
        for (auto const& slug : track->getSlugs()) {
            const auto clip = slug->getClip();
            if (!clip || clip->is_loaded())
                continue;
            Use& use = m_uses[mediaKey(*clip)];
            use.frames = std::max<long long>(use.frames, clip->getOut() + 1);
            if (clip->getClipType() == AudioClipType)
                use.channels |= std::uint64_t(clip->audio_channel_mask());
        }
}

// Goes down through bins by calling itself for each child; an entry that is neither a bin nor a
// sequence adds nothing.
void OfflineMediaUses::add(TOVA::LazyClip& entry)
{
    if (const auto bin = entry.toBinClip()) {
        for (auto const& child : bin->getContents())
            if (child)
                add(*child);
    } else if (const auto sequence = entry.toSequenceClip()) {
        if (const auto timeline = sequence->getSequence())
            add(*timeline);
    }
}

long long OfflineMediaUses::frames(TOVA::Clip const& clip) const
{
    const long long own = mediaFrames(clip);
    if (clip.is_loaded())
        return own;
    const auto use = m_uses.find(mediaKey(clip));
    return use == m_uses.end() ? own : std::max(own, use->second.frames);
}

std::uint64_t OfflineMediaUses::channels(TOVA::Clip const& clip) const
{
    // Uses are collected for offline clips only, so 0 here does not mean that a loaded clip is
    // silent.
    if (clip.is_loaded())
        return 0;
    const auto use = m_uses.find(mediaKey(clip));
    return use == m_uses.end() ? 0 : use->second.channels;
}

QString framesText(qint64 count)
{
    return QStringLiteral("%1 frame%2")
        .arg(count)
        .arg(count == 1 || count == -1 ? QString() : QStringLiteral("s"));
}

QString rateText(double fps)
{
    // Three decimals are always written, so the point stops the loop before it reaches the whole
    // number's zeros: 30.000 becomes "30." and then "30", not "3".
    QString text = QString::number(fps, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

namespace {

// The callers pass single UTF-16 units and let a proper surrogate pair through themselves: each
// pair is a code point from U+10000 to U+10FFFF, which is allowed.
bool allowedInXml(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace

namespace {

// Must judge characters exactly as withoutForbiddenXmlCharacters does; it lets the node walk
// rewrite only the values that need it.
bool holdsForbiddenXmlCharacters(QString const& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || !allowedInXml(c.unicode()))
            return true;
    }
    return false;
}

// Takes the forbidden characters out of the node's texts and attribute values and those of all below it.
void stripForbiddenXmlCharacters(QDomNode node)
{
    // Character data covers text, CDATA sections and comments. QDomNode is a handle to shared
    // data, so although the node is passed by value, the changes reach the caller's document.
    if (node.isCharacterData() || node.isProcessingInstruction()) {
        if (const QString value = node.nodeValue(); holdsForbiddenXmlCharacters(value))
            node.setNodeValue(withoutForbiddenXmlCharacters(value));
    } else if (node.isElement()) {
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            QDomAttr attribute = attributes.item(i).toAttr();
            if (const QString value = attribute.value(); holdsForbiddenXmlCharacters(value))
                attribute.setValue(withoutForbiddenXmlCharacters(value));
        }
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        stripForbiddenXmlCharacters(child);
}

} // namespace

QString withoutForbiddenXmlCharacters(QString const& text)
{
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            result.append(text.at(++i));
        } else if (!c.isSurrogate() && allowedInXml(c.unicode())) {
            result.append(c);
        }
    }
    return result;
}

DocumentSaveResult saveDocumentText(QString const& path, QString const& text)
{
    AtomicSaveFile file(path);
    if (!file.open())
        return DocumentSaveResult::NotCreated;
    // A piece at a time, so that a long document is not held twice more (cleaned, and as UTF-8).
    constexpr int Piece = 1 << 20;
    // Each round moves `at` forward by at least one character. An empty text skips the loop and is
    // committed as an empty file.
    for (int at = 0; at < text.size();) {
        int end = std::min<int>(text.size(), at + Piece);
        // A pair of surrogates stays in one piece: apart, each would be taken out as lone.
        if (end < text.size() && text.at(end - 1).isHighSurrogate())
            ++end;
        const QByteArray bytes = withoutForbiddenXmlCharacters(text.mid(at, end - at)).toUtf8();
        // A short write counts as a failure just as an error does.
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return DocumentSaveResult::NotWritten;
        }
        at = end;
    }
    return file.commit() ? DocumentSaveResult::Saved : DocumentSaveResult::NotWritten;
}

DocumentSaveResult saveDocument(QString const& path, QString const& head, QDomDocument& document, int indent)
{
    AtomicSaveFile file(path);
    if (!file.open())
        return DocumentSaveResult::NotCreated;
    // This changes the caller's document for good, and only once the file could be opened.
    stripForbiddenXmlCharacters(document);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << withoutForbiddenXmlCharacters(head);
    document.save(stream, indent);
    // The stream holds text back in its buffer, so a failed write may show only after the flush;
    // the checks and the commit must follow it.
    stream.flush();
    if (stream.status() != QTextStream::Ok || file.failed()) {
        file.cancelWriting();
        return DocumentSaveResult::NotWritten;
    }
    return file.commit() ? DocumentSaveResult::Saved : DocumentSaveResult::NotWritten;
}

// Looks for a reason from the most specific source to the most general: the exporter's own
// refusal, then what RegularFile says of the path, then the state of the folder. If none gives
// words, the sentence names only the file.
QString saveOrSayWhy(FileExporter& exporter, QString const& path)
{
    if (exporter.save(path))
        return QString();
    QString reason = exporter.refusal();
    if (reason.isEmpty())
        reason = RegularFile::refusal(path);
    if (reason.isEmpty()) {
        QString const folder = QFileInfo(path).absolutePath();
        // Creating or renaming a file in a folder needs both write and search permission on it.
        // errno is read at once, before another call can overwrite it.
        int const access = ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0 ? 0 : errno;
        // A full disk is blamed only when the folder itself admits writing.
        reason = access == 0 && MediaHelpers::freeBytes(folder) == 0
                     ? QStringLiteral("the disk of %1 is full").arg(folder)
                     : MediaHelpers::writeFailureReason(folder, access, 0, QString());
    }
    return reason.isEmpty() ? QStringLiteral("The edit list %1 could not be written.").arg(path)
                            : QStringLiteral("The edit list %1 could not be written: %2.").arg(path, reason);
}

ReducedRate reducedRate(std::uint64_t numerator, std::uint64_t denominator)
{
    // Besides marking an unknown rate, this keeps the division below from a zero divisor, as the
    // gcd of 0 and 0 is 0. For other rates, 60000/2002 has the divisor 2 and becomes 30000/1001.
    if (numerator == 0 || denominator == 0)
        return ReducedRate();
    const std::uint64_t divisor = std::gcd(numerator, denominator);
    return ReducedRate{numerator / divisor, denominator / divisor};
}

// Rates are kept by the timeline's address, so clear() is needed once a timeline changes its rate
// or is destroyed, since a new one may take the same address.
TOVA::framerate_t TimelineRates::of(TIMELINE::TimeLine_Core const& timeline)
{
    const auto found = m_rates.find(&timeline);
    if (found != m_rates.end())
        return found->second;
    const TOVA::framerate_t rate = timeline.getFrameRateEx();
    m_rates[&timeline] = rate;
    return rate;
}

OtherRateSound::OtherRateSound(TIMELINE::TimeLine_Core const& timeline)
    : m_timelineRate(timeline.getFrameRateEx())
{
    for (auto const& track : timeline.getTracks())
        for (auto const& slug : track->getSlugs()) {
            auto const clip = slug->getClip();
            if (!clip || clip->getClipType() == AudioClipType ||
                !TIMELINE::TimeLine_Core::runsAtOtherRate(*clip, m_timelineRate))
                continue;
            Picture const picture{QFileInfo(clip->path()).fileName(), clip->frame_rate_ex()};
            // emplace keeps the first picture found for a file or group; later ones do not replace
            // it.
            m_files.emplace(QFileInfo(clip->path()).absoluteFilePath(), picture);
            if (SlugGroup const* group = slug->getSlugGroup())
                m_groups.emplace(group, picture);
        }
}

bool OtherRateSound::leftOut(TIMELINE::Slug const& slug)
{
    auto const clip = slug.getClip();
    if (!clip || clip->getClipType() != AudioClipType || (m_files.empty() && m_groups.empty()))
        return false;
    Picture const* picture = nullptr;
    // A match by file goes before one by group. Sound without a group finds nothing in `m_groups`,
    // since the constructor never stores a null group.
    if (auto const file = m_files.find(QFileInfo(clip->path()).absoluteFilePath()); file != m_files.end())
        picture = &file->second;
    else if (auto const group = m_groups.find(slug.getSlugGroup()); group != m_groups.end())
        picture = &group->second;
    else
        return false;
    if (std::none_of(m_notes.cbegin(), m_notes.cend(),
                     [&](QString const& note) { return note.contains(picture->fileName); }))
        m_notes.append(
            TIMELINE::TimeLine_Core::otherRateSoundNote(picture->fileName, picture->rate, m_timelineRate));
    return true;
}

QString proxyLetter(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("F");
    case 2:
        return QStringLiteral("H");
    case 8:
        return QStringLiteral("P");
    // Every mode without a letter of its own, unknown ones included, gets "M".
    default:
        return QStringLiteral("M");
    }
}

} // namespace fileexport
