/*
 * Builds the fcpxml text in memory and writes it to disk in one go at the end. save() settles the
 * project name, has the sequences found in a bin list written by exporters of their own, then
 * writes the resources and, after them, the project data. The resource pass gives formats and
 * assets an id and stores it under a key: rate and size for a format, the medium for an asset. The
 * project pass builds the same keys again to find those ids, so the resources must come first and
 * both passes must use the same key functions. Wrapper and QuickTime modes change the sizes, paths
 * and asset keys those functions give.
 */
#include "interchange/FcpXmlFileExporter.h"

#include "clip/Clip.h"
#include "clip/OfflineClipSource.h"
#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporterPrivate.h"
#include "time/TimeCode.h"
#include "timeline/SequenceClip.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <boost/make_shared.hpp>

namespace fileexport {

namespace {

// The rate part of a predefined format name, or an empty text for a rate that has none. Negative
// parts become 0 before the cast, which would otherwise turn -1 into a huge unsigned number. The
// comparison is made in lowest terms, so 48000/2002 gives "2398" just as 24000/1001 does, while
// 48/1 gives nothing.
QString rateToken(std::int64_t numerator, std::int64_t denominator)
{
    const ReducedRate rate = reducedRate(std::uint64_t(std::max<std::int64_t>(numerator, 0)),
                                         std::uint64_t(std::max<std::int64_t>(denominator, 0)));
    if (rate.is(24000, 1001))
        return QStringLiteral("2398");
    if (rate.is(30000, 1001))
        return QStringLiteral("2997");
    if (rate.is(60000, 1001))
        return QStringLiteral("5994");
    if (rate.denominator == 1) {
        switch (rate.numerator) {
        case 24:
        case 25:
        case 30:
        case 50:
        case 60:
            return QString::number(rate.numerator);
        default:
            break;
        }
    }
    return QString();
}

QSet<QString> const& validFormatNames()
{
    // Built on the first call and reused after it. A row pairs a frame size with its rates, and
    // the loop below joins them: "1280x1080" with "2398" becomes FFVideoFormat1280x1080p2398,
    // while no 25 or 50 is made for that size because noPal lacks them.
    static const QSet<QString> names = [] {
        QSet<QString> set;
        const QStringList all = {QStringLiteral("2398"), QStringLiteral("24"), QStringLiteral("25"),
                                 QStringLiteral("2997"), QStringLiteral("30"), QStringLiteral("50"),
                                 QStringLiteral("5994"), QStringLiteral("60")};
        const QStringList noPal = {QStringLiteral("2398"), QStringLiteral("24"),   QStringLiteral("2997"),
                                   QStringLiteral("30"),   QStringLiteral("5994"), QStringLiteral("60")};
        const QStringList low = {QStringLiteral("2398"), QStringLiteral("24"), QStringLiteral("25"),
                                 QStringLiteral("2997"), QStringLiteral("30")};
        const std::pair<char const*, QStringList> rows[] = {
            {"1080", all},
            {"1280x1080", noPal},
            {"1440x1080", all},
            {"2048x1024", all},
            {"2048x1080", all},
            {"2048x1152", all},
            {"2048x1556", all},
            {"4096x2048", all},
            {"4096x2160", all},
            {"4096x2304", all},
            {"4096x3112", all},
            {"640x480", low},
            {"720", all},
            {"720x486", {QStringLiteral("2398"), QStringLiteral("2997")}},
            {"720x576", {QStringLiteral("25")}},
            {"960x540", low},
            {"960x720", all},
        };
        for (auto const& row : rows)
            for (QString const& rate : row.second)
                set.insert(QStringLiteral("FFVideoFormat%1p%2").arg(QLatin1String(row.first), rate));
        for (char const* name :
             {"FFVideoFormat1080i5994", "FFVideoFormat1280x1080i5994", "FFVideoFormat1440x1080i50",
              "FFVideoFormat1440x1080i5994", "FFVideoFormat720x486i5994", "FFVideoFormat720x486i5994_16x9",
              "FFVideoFormat720x486p2398_16x9", "FFVideoFormat720x486p2997_16x9", "FFVideoFormat720x576i50",
              "FFVideoFormat720x576i50_16x9", "FFVideoFormat720x576p25_16x9", "FFVideoFormatDV720x480i5994",
              "FFVideoFormatDV720x480i5994_16x9", "FFVideoFormatDV720x480p2398",
              "FFVideoFormatDV720x480p2398_16x9", "FFVideoFormatDV720x480p2997",
              "FFVideoFormatDV720x480p2997_16x9", "FFVideoFormatDV720x576i50",
              "FFVideoFormatDV720x576i50_16x9"})
            set.insert(QString::fromLatin1(name));
        return set;
    }();
    return names;
}

// Gives out a name only if the set holds it. 1920 by 1080 at 24000/1001 becomes
// FFVideoFormat1080p2398. The same size at 48/1 has an empty rate token, so the candidate ends in
// "p", is not in the set, and the undefined name is returned. The two short forms are needed
// because the set lists "1080" and "720", not 1920x1080 and 1280x720.
QString formatName(Format const& key)
{
    QString resolution = QStringLiteral("%1x%2").arg(key.width).arg(key.height);
    if (key.width == 1920 && key.height == 1080)
        resolution = QStringLiteral("1080");
    else if (key.width == 1280 && key.height == 720)
        resolution = QStringLiteral("720");
    const QString candidate = QStringLiteral("FFVideoFormat%1p%2")
                                  .arg(resolution, rateToken(key.rateNumerator, key.rateDenominator));
    return validFormatNames().contains(candidate) ? candidate : QStringLiteral("FFVideoFormatRateUndefined");
}

// Lowest byte first, whatever the byte order of the machine: 1920, which is 0x780, appends 80 07
// 00 00. The shifts are done on the unsigned copy so that a negative value brings in no sign bits.
void appendLittleEndian(QByteArray& bytes, std::int32_t value)
{
    const std::uint32_t bits = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((bits >> shift) & 0xFF));
}

} // namespace

// 48 frames at 24000/1001 give "48048/24000s". A zero numerator would end up below the fraction
// line, so that case returns "0s" and leaves a line in the verbose log.
QString frameToTime(long long frames, TOVA::framerate_t const& rate)
{
    if (rate.numerator == 0) {
        Logger::Instance().log(Logger::LevelVerbose,
                               "Zero frame rate numerator passed into frameToTime, defaulting to 0s.");
        return QStringLiteral("0s");
    }
    return QStringLiteral("%1/%2s").arg(QString::number(std::uint64_t(frames) * rate.denominator),
                                        QString::number(rate.numerator));
}

// The absolute time code, as the Final Cut 7 and EDL writers use: the three documents of one timeline agree.
std::int32_t timecodeFrame(TOVA::Clip const& clip, long frame)
{
    TimeCode code;
    clip.getAbsoluteTimeCode(code, frame);
    return code.getFrameNum(float(clip.frame_rate().fps));
}

// Four characters go, the underscore and its three digits, and only once: "A001_C002_003" becomes
// "A001_C002", and "cut_001_002" becomes "cut_001". "shot_12" and "shot_0123" stay whole, since
// exactly three digits must follow the underscore up to the end.
QString FcpXmlFileExporter::Private::chopFilenameEndDigits(QString const& text)
{
    static const QRegularExpression take(QStringLiteral("_[0-9]{3}$"));
    if (take.match(text).hasMatch())
        return text.left(text.size() - 4);
    return text;
}

// Sorts the formats map through operator<. The order is that of bytes, not of sizes or rates,
// which is enough for a map: two keys are equal just when all four fields are. The rate goes in as
// given, so 24/1 and 24000/1000 would be two formats.
QByteArray Format::hash() const
{
    QByteArray bytes;
    bytes.reserve(16);
    appendLittleEndian(bytes, rateNumerator);
    appendLittleEndian(bytes, rateDenominator);
    appendLittleEndian(bytes, width);
    appendLittleEndian(bytes, height);
    return bytes;
}

FcpXmlFileExporter::FcpXmlFileExporter() : d(boost::make_shared<Private>()) {}

FcpXmlFileExporter::~FcpXmlFileExporter() = default;

// A sequence takes precedence over the clip list: the naming, resource and project steps look for
// it first and turn to the clips when there is none.
void FcpXmlFileExporter::setSequence(boost::shared_ptr<TIMELINE::TimeLine_Core> const& sequence)
{
    d->sequence = sequence;
}

void FcpXmlFileExporter::setClips(QList<boost::shared_ptr<TOVA::LazyClip>> const& clips)
{
    d->clips = clips;
}

// Used by getUrl for a clip the media map does not name; left empty, the folder of the clip's own
// path stands in for it.
void FcpXmlFileExporter::setBasePath(QString const& path)
{
    d->basePath = path;
}

// 10, 11 and 12 choose documents 1.0, 1.1 and 1.2; another value gives 1.3. Conform elements are
// written from 13 on.
void FcpXmlFileExporter::setFcpXmlVersion(int version)
{
    d->version = version;
}

void FcpXmlFileExporter::useQtWrappers(std::map<boost::shared_ptr<TOVA::Clip>, QString> const& map, int mode)
{
    d->useWrappers = true;
    d->wrapperMode = mode;
    // Built from the range because the member map orders its keys by ownership, a different map
    // type from the argument's. Pointers that share one owner are therefore one key, whatever
    // address they hold.
    d->mediaMap = decltype(d->mediaMap)(map.begin(), map.end());
}

void FcpXmlFileExporter::useQuicktimes(std::map<boost::shared_ptr<TOVA::Clip>, QString> const& map,
                                       QSize const& size)
{
    // Shares mediaMap with useQtWrappers, so the later of the two calls decides its content. With
    // both flags set, the size and path steps test useWrappers first.
    d->useQuicktimes = true;
    d->mediaMap = decltype(d->mediaMap)(map.begin(), map.end());
    d->quicktimeSize = size;
}

bool FcpXmlFileExporter::save(QString const& path)
{
    return d->save(path);
}

QStringList FcpXmlFileExporter::sideFiles() const
{
    return d->sideFiles;
}

QStringList FcpXmlFileExporter::failedSideFiles() const
{
    return d->failedSideFiles;
}

QStringList FcpXmlFileExporter::leftOut() const
{
    return d->leftOut;
}

bool FcpXmlFileExporter::Private::soundLeftOut(TIMELINE::Slug const& slug,
                                               TIMELINE::TimeLine_Core const& timeline)
{
    // The findings for a timeline are made on its first question and kept under its address, so
    // asking about its other slugs does not go through the timeline again.
    auto found = otherRateSound.find(&timeline);
    if (found == otherRateSound.end())
        found = otherRateSound.emplace(&timeline, OtherRateSound(timeline)).first;
    if (!found->second.leftOut(slug))
        return false;
    // Notes are taken over once a slug really is left out, and the check for duplicates keeps one
    // note from being listed again for the next slug.
    for (QString const& note : found->second.notes())
        if (!leftOut.contains(note))
            leftOut.append(note);
    return true;
}

bool FcpXmlFileExporter::Private::save(QString const& path)
{
    // The name step falls back on outputPath and the side documents are named after it, so it is
    // set first. The two caches are emptied because they speak of timelines as they were at an
    // earlier save, and one of them is keyed by plain address. leftOut must be cleared before the
    // side documents run, as their notes are added to it.
    outputPath = path;
    timelineRates.clear();
    otherRateSound.clear();
    leftOut.clear();
    calculateProjectName();
    // A side document that fails does not make this save fail: it is listed in failedSideFiles,
    // and the main document is still written.
    writeOutSequencesAsSeparateFiles();
    text.clear();
    writer.setAutoFormatting(true);
    // The declaration is written by hand: a writer on a text names no encoding.
    text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    writer.writeDTD(QStringLiteral("<!DOCTYPE fcpxml>"));
    writeFcpXml();
    writer.writeEndDocument();
    // With a writer error saveDocumentText is not called at all, so a broken text never reaches
    // the path. Both failures are logged and return false; they differ in the message.
    const DocumentSaveResult result =
        writer.hasError() ? DocumentSaveResult::NotWritten : saveDocumentText(path, text);
    text.clear();
    if (result == DocumentSaveResult::NotCreated) {
        Logger::Instance().log(Logger::LevelSevere, "The file '%s' could not be created.",
                               path.toLocal8Bit().constData());
        return false;
    }
    if (result == DocumentSaveResult::NotWritten) {
        Logger::Instance().log(Logger::LevelSevere, "The file '%s' could not be written.",
                               path.toLocal8Bit().constData());
        return false;
    }
    return true;
}

// The sequence's name comes first. Without a sequence, the first entry gives its name if it is a
// bin directly below the root, that is, if its parent has no parent. In the other cases, and when
// the name found is empty, the output file's name is used up to its last dot: "reel.v2.fcpxml"
// gives "reel.v2".
void FcpXmlFileExporter::Private::calculateProjectName()
{
    projectName.clear();
    if (sequence) {
        projectName = sequence->getName();
    } else if (!clips.isEmpty() && clips.first()) {
        LazyClipPtr const& first = clips.first();
        const LazyClipPtr parent = first->getParent();
        if (parent && !parent->getParent()) {
            if (const boost::shared_ptr<TOVA::BinClip> bin = first->toBinClip())
                projectName = bin->name();
        }
    }
    if (projectName.isEmpty())
        projectName = QFileInfo(outputPath).completeBaseName();
}

void FcpXmlFileExporter::Private::writeOutSequencesAsSeparateFiles()
{
    if (sequence)
        return;
    for (LazyClipPtr const& entry : clips)
        writeOutSequencesAsSeparateFiles(entry);
}

// Goes down through nested bins to any depth and writes the sequences it meets in bin order, which
// also fixes their numbers. Plain clips are passed over here; they belong to the main document.
void FcpXmlFileExporter::Private::writeOutSequencesAsSeparateFiles(LazyClipPtr const& entry)
{
    if (!entry)
        return;
    if (const boost::shared_ptr<TOVA::BinClip> bin = entry->toBinClip()) {
        for (LazyClipPtr const& child : bin->getContents())
            writeOutSequencesAsSeparateFiles(child);
    } else if (const boost::shared_ptr<TOVA::SequenceClip> sequenceClip = entry->toSequenceClip()) {
        if (const TimelinePtr timeline = sequenceClip->getSequence())
            writeOutSequenceAsASeparateFile(timeline);
    }
}

void FcpXmlFileExporter::Private::writeOutSequenceAsASeparateFile(TimelinePtr const& timeline)
{
    // A sequence without clips has no format to give; it is left out.
    if (timelineRates.of(*timeline).numerator == 0)
        return;
    // A fresh exporter has its own id counter and its own asset and format maps, so the side
    // document is complete in itself and its ids start at r1. Because it has a sequence set, its
    // own search for separate sequences returns at once and nothing recurses.
    FcpXmlFileExporter exporter;
    exporter.setSequence(timeline);
    exporter.setBasePath(basePath);
    exporter.setFcpXmlVersion(version);
    Private& other = *exporter.d;
    if (useWrappers) {
        other.useWrappers = true;
        other.wrapperMode = wrapperMode;
        other.mediaMap = mediaMap;
    }
    if (useQuicktimes) {
        other.useQuicktimes = true;
        other.mediaMap = mediaMap;
        other.quicktimeSize = quicktimeSize;
    }
    // Counted after the test for an empty sequence, so a skipped one takes no number, but before
    // the save, so a failed one does. With "/out/cut.fcpxml" chosen, the second sequence goes to
    // "/out/cut-sequence-2.fcpxml".
    ++sequenceFileCount;
    // Named after the chosen file, so that an export into a folder where another wrote its own sequences
    // leaves those be.
    const QFileInfo chosen(outputPath);
    const QString path = chosen.absoluteDir().filePath(
        QStringLiteral("%1-sequence-%2.fcpxml").arg(chosen.completeBaseName()).arg(sequenceFileCount));
    if (other.save(path))
        sideFiles.append(path);
    else
        failedSideFiles.append(path);
    for (QString const& note : other.leftOut)
        if (!leftOut.contains(note))
            leftOut.append(note);
}

void FcpXmlFileExporter::Private::writeFcpXml()
{
    QString versionText = QStringLiteral("1.3");
    if (version == 10)
        versionText = QStringLiteral("1.0");
    else if (version == 11)
        versionText = QStringLiteral("1.1");
    else if (version == 12)
        versionText = QStringLiteral("1.2");
    writer.writeStartElement(QStringLiteral("fcpxml"));
    writer.writeAttribute(QStringLiteral("version"), versionText);
    // The two layouts differ in where the resources stand: beside the library in 1.3, inside the
    // project before that. Both write them ahead of the project data, which refers to their ids.
    if (versionText == QLatin1String("1.3"))
        writeLibrary();
    else
        writeProject();
    writer.writeEndElement();
}

void FcpXmlFileExporter::Private::writeLibrary()
{
    // From 1.3 the resources stand beside the library, whose event holds the project, or the clips.
    writeResources();
    writer.writeStartElement(QStringLiteral("library"));
    writer.writeStartElement(QStringLiteral("event"));
    writer.writeAttribute(QStringLiteral("name"), projectName);
    if (sequence) {
        writer.writeStartElement(QStringLiteral("project"));
        writer.writeAttribute(QStringLiteral("name"), projectName);
        writeProjectData();
        writer.writeEndElement();
    } else {
        writeProjectData();
    }
    writer.writeEndElement();
    writer.writeEndElement();
}

void FcpXmlFileExporter::Private::writeProject()
{
    writer.writeStartElement(QStringLiteral("project"));
    writer.writeAttribute(QStringLiteral("name"), projectName);
    writeResources();
    writeProjectData();
    writer.writeEndElement();
}

void FcpXmlFileExporter::Private::writeResources()
{
    writer.writeStartElement(QStringLiteral("resources"));
    writeResourceData();
    writer.writeEndElement();
}

void FcpXmlFileExporter::Private::writeResourceData()
{
    // Gathered over the whole document before the first asset is written: an asset's duration and
    // channel count are asked of it, and an edit further on may need more of the medium than the
    // first one met. writeVideoAudio reads it again later.
    offlineUses = OfflineMediaUses();
    if (sequence)
        offlineUses.add(*sequence);
    for (LazyClipPtr const& entry : clips)
        if (entry)
            offlineUses.add(*entry);
    if (sequence) {
        writeTimelineResource(sequence);
        return;
    }
    for (LazyClipPtr const& entry : clips)
        writeClipNodeResource(entry);
}

void FcpXmlFileExporter::Private::writeProjectData()
{
    if (sequence) {
        writeSequence(sequence);
        return;
    }
    for (LazyClipPtr const& entry : clips)
        writeClipNode(entry);
}

void FcpXmlFileExporter::Private::writeTimelineResource(TimelinePtr const& timeline)
{
    const Format key = timelineFormat(*timeline);
    // An empty timeline has no rate or size: no format of "0/1s" and 0 by 0 is written for it.
    if (key.rateNumerator == 0)
        return;
    // The timeline's format is written ahead of those of its clips, and with a name. A clip of the
    // same rate and size then finds the key taken and shares that id.
    if (formats.find(key) == formats.end())
        writeFormat(key, true);
    for (boost::shared_ptr<TIMELINE::Track> const& track : timeline->getTracks())
        writeTrackResource(track);
}

void FcpXmlFileExporter::Private::writeTrackResource(boost::shared_ptr<TIMELINE::Track> const& track)
{
    for (SlugPtr const& slug : track->getSlugs()) {
        if (const ClipPtr clip = slug->getClip())
            writeClipResource(clip, slug);
    }
}

// Follows the same tree as the side documents do, but also takes in plain clips, which come
// without a slug. An empty entry is skipped.
void FcpXmlFileExporter::Private::writeClipNodeResource(LazyClipPtr const& entry)
{
    if (!entry)
        return;
    if (const boost::shared_ptr<TOVA::BinClip> bin = entry->toBinClip()) {
        writeBinResource(*bin);
    } else if (const boost::shared_ptr<TOVA::SequenceClip> sequenceClip = entry->toSequenceClip()) {
        if (const TimelinePtr timeline = sequenceClip->getSequence())
            writeTimelineResource(timeline);
    } else if (const ClipPtr clip = entry->getClip()) {
        writeClipResource(clip, SlugPtr());
    }
}

void FcpXmlFileExporter::Private::writeBinResource(TOVA::BinClip const& bin)
{
    for (LazyClipPtr const& child : bin.getContents())
        writeClipNodeResource(child);
}

void FcpXmlFileExporter::Private::writeClipResource(ClipPtr const& clip, SlugPtr const& slug)
{
    (void)slug;
    // Sound has no picture format: none is made up for it.
    const bool audio = clip->getClipType() == AudioClipType;
    const Format key = clipFormat(*clip);
    // The format has to be finished before the asset is begun: writeFormat starts an element of
    // its own, and the stream writer gives attributes to the element started last.
    if (!audio && formats.find(key) == formats.end())
        writeFormat(key, false);
    QString formatId;
    const auto format = formats.find(key);
    if (format != formats.end())
        formatId = format->second;
    else if (!audio)
        Logger::Instance().log(Logger::LevelWarning, "Format not found");
    const QString medium = assetKey(clip);
    // One asset serves all clips with the same key, described by the first clip met. The format
    // above is handled before this return, since writeClip looks up the format of each picture
    // clip, including one that shares its medium but differs in size.
    if (assets.find(medium) != assets.end())
        return;
    // Formats and assets draw from one counter, so their ids cannot clash: a first format r1 is
    // followed by an asset r2.
    const QString id = resources.getNextId();
    const TOVA::framerate_t rate = clip->frame_rate_ex();
    writer.writeEmptyElement(QStringLiteral("asset"));
    writer.writeAttribute(QStringLiteral("id"), id);
    writer.writeAttribute(QStringLiteral("name"), chopFilenameEndDigits(clip->base_name()));
    writer.writeAttribute(QStringLiteral("src"), getUrl(clip));
    // The media's first frame: clips name their in point against it.
    writer.writeAttribute(QStringLiteral("start"), frameToTime(timecodeFrame(*clip, 0), rate));
    writer.writeAttribute(QStringLiteral("duration"), frameToTime(offlineUses.frames(*clip), rate));
    // Kept with its rate for mediaStart, which converts it when a sound clip of the same medium
    // counts at another rate.
    assetStarts[medium] = {timecodeFrame(*clip, 0), rate};
    if (!audio) {
        writer.writeAttribute(QStringLiteral("hasVideo"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("format"), formatId);
    }
    // The sound the media holds; offline, at least the channels its sound edits play.
    const std::uint64_t channels = audioChannelCount(*clip);
    if (audio || channels > 0)
        writer.writeAttribute(QStringLiteral("hasAudio"), QStringLiteral("1"));
    if (channels > 0)
        writer.writeAttribute(QStringLiteral("audioChannels"), QString::number(channels));
    assets[medium] = id;
}

QString FcpXmlFileExporter::Private::assetKey(ClipPtr const& clip) const
{
    // Two offline clips of one name may be two takes: each is a medium of its own.
    return useWrappers || useQuicktimes ? getUrl(clip) : mediaKey(*clip);
}

std::uint64_t FcpXmlFileExporter::Private::audioChannelCount(TOVA::Clip const& clip) const
{
    // With wrappers or QuickTimes no count is claimed. A picture asset then gets no sound
    // attributes, and a sound asset says that it has audio but not how many channels.
    if (useWrappers || useQuicktimes)
        return 0;
    return mediaChannels(clip, offlineUses);
}

// The frame duration is the rate turned over: 24000/1001 becomes "1001/24000s", and a zero
// numerator is written as 1 so that no zero stands below the line. Storing the id at the end is
// what lets later clips, and the project pass, find this format.
void FcpXmlFileExporter::Private::writeFormat(Format const& key, bool named)
{
    const QString id = resources.getNextId();
    writer.writeEmptyElement(QStringLiteral("format"));
    writer.writeAttribute(QStringLiteral("id"), id);
    writer.writeAttribute(QStringLiteral("frameDuration"),
                          QStringLiteral("%1/%2s")
                              .arg(key.rateDenominator)
                              .arg(key.rateNumerator == 0 ? 1 : key.rateNumerator));
    // A size nobody told (offline media from a list that gave none) is left out, not written as -1.
    if (key.width > 0 && key.height > 0) {
        writer.writeAttribute(QStringLiteral("width"), QString::number(key.width));
        writer.writeAttribute(QStringLiteral("height"), QString::number(key.height));
    }
    if (named)
        writer.writeAttribute(QStringLiteral("name"), formatName(key));
    formats[key] = id;
}

QString FcpXmlFileExporter::Private::getUrl(ClipPtr const& clip) const
{
    // An offline clip is where its list said it was.
    const QString listed = OfflineClipSource::listPath(*clip);
    QString path = listed.isEmpty() ? clip->path() : listed;
    if (useWrappers || useQuicktimes) {
        const auto found = mediaMap.find(clip);
        if (found != mediaMap.end()) {
            path = useWrappers ? createAdjustedWrapperPath(found->second) : found->second;
        } else {
            // The map names no file for this clip, so one is put together from the folder and the
            // clip's base name. With QuickTimes, the folder "/proxies" and the name
            // "A001_C002_003" give "/proxies/A001_C002.mov".
            const QString folder = basePath.isEmpty() ? QFileInfo(clip->path()).absolutePath() : basePath;
            QString name = folder + QLatin1Char('/') + clip->base_name();
            if (useWrappers)
                name += QLatin1Char('_') + proxyLetter(wrapperMode);
            path = chopFilenameEndDigits(name) + QStringLiteral(".mov");
        }
    }
    if (path.isEmpty())
        path = QStringLiteral("/");
    // Full encoding leaves plain ASCII, a space becoming %20 for example, so the Latin-1
    // conversion loses nothing.
    const QByteArray encoded = QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded);
    return QString::fromLatin1(encoded.constData());
}

// Swaps the one letter that tells the wrapper's size and keeps the rest, so "shot_F_S001.mov"
// still ends in "_S001.mov". The match starts at the underscore, hence the + 1 to reach the F. A
// path without this ending is returned unchanged.
QString FcpXmlFileExporter::Private::createAdjustedWrapperPath(QString const& path) const
{
    static const QRegularExpression wrapper(QStringLiteral("_F(_S\\d\\d\\d)?.mov$"));
    const QRegularExpressionMatch match = wrapper.match(path);
    if (!match.hasMatch())
        return path;
    QString adjusted = path;
    adjusted.replace(match.capturedStart() + 1, 1, proxyLetter(wrapperMode));
    return adjusted;
}

// Called when the format is written and again when the clip names it, so both calls must see the
// same settings. A QuickTime size nobody set is -1 by -1, which writeFormat leaves out.
Format FcpXmlFileExporter::Private::clipFormat(TOVA::Clip const& clip) const
{
    const TOVA::framerate_t rate = clip.frame_rate_ex();
    QSize size = pictureSize(clip);
    if (useWrappers)
        size = clip.frame_size(TOVA::Mode(wrapperMode));
    else if (useQuicktimes)
        size = quicktimeSize;
    return Format{std::int32_t(rate.numerator), std::int32_t(rate.denominator), size.width(), size.height()};
}

// With wrappers the sequence is fixed at 1920 by 1080, while its clips keep the size of their own
// wrapper in clipFormat, so the two may use different formats.
Format FcpXmlFileExporter::Private::timelineFormat(TIMELINE::TimeLine_Core const& timeline)
{
    const TOVA::framerate_t rate = timelineRates.of(timeline);
    QSize size = timelinePictureSize(timeline);
    if (useWrappers)
        size = QSize(1920, 1080);
    else if (useQuicktimes)
        size = quicktimeSize;
    return Format{std::int32_t(rate.numerator), std::int32_t(rate.denominator), size.width(), size.height()};
}

} // namespace fileexport
