/*
 * Reads an XML edit document into a tree of bins, clips and sequences, plus a flat list of entries
 * that shares its objects with the tree. load parses the document first and then runs the passes
 * that need all of it: source points are converted to the file's frame rate, transitions turn into
 * cuts, and files are looked for and checked. While parsing, side tables keyed by an entry's
 * address collect rates, notes and the items to leave out, and the later passes read them.
 * Cancelling stops the parse loops early and leaves a partial tree.
 */
#include "interchange/XMLFileImporter.h"

#include "clip/K7QMarker.h"
#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "interchange/CameraClipName.h"
#include "interchange/ClipNameRelinker.h"
#include "interchange/FileImporterException.h"
#include "time/TimeCode.h"
#include "timeline/SlugGroup.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <memory>

namespace import {

namespace {

// The value of the first child node of the node's first child element of that name; empty without one.
QString parseTextElement(QDomNode const& node, QString const& name)
{
    return node.firstChildElement(name).firstChild().nodeValue();
}

// The text of the first child element of that name, only when its first child node is text.
bool textChild(QDomElement const& parent, QString const& name, QString& text)
{
    const QDomNode first = parent.firstChildElement(name).firstChild();
    if (!first.isText())
        return false;
    text = first.nodeValue();
    return true;
}

// An integer child read into 32 bits, `fallback` for a text that is not one; false when it is absent.
bool integerChild(QDomElement const& parent, QString const& name, std::int32_t fallback, std::int64_t& value)
{
    QString text;
    if (!textChild(parent, name, text))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    value = ok ? number : fallback;
    return true;
}

// Three outcomes are kept apart: a readable number is stored, a text that is no integer stores the
// fallback, and an absent child leaves the field as it was. An "end" of "abc" becomes INT_MAX,
// while no "end" at all keeps the entry's own default.
template <typename Field>
void readInteger(QDomElement const& parent, QString const& name, std::int32_t fallback, Field& field)
{
    std::int64_t value = 0;
    if (integerChild(parent, name, fallback, value))
        field = Field(value);
}

// What is wrong with a clip item's start, end, in and out as written, empty when a timeline can hold them:
// each a 32-bit frame number, -1 only for a record point a transition gives, and each end after its start.
QString unplaceableRange(QDomElement const& element)
{
    struct Point
    {
        char const* name;
        QString text;
        bool present = false;
        qlonglong frame = 0;
    };
    Point points[] = {{"start", {}}, {"end", {}}, {"in", {}}, {"out", {}}};
    bool readable = true;
    QStringList written;
    for (Point& point : points) {
        point.present = textChild(element, QLatin1String(point.name), point.text);
        if (!point.present)
            continue;
        point.text = point.text.trimmed();
        written << QStringLiteral("%1 %2").arg(QLatin1String(point.name), point.text);
        bool ok = false;
        point.frame = point.text.toLongLong(&ok, 10);
        readable = readable && ok && point.frame >= INT_MIN && point.frame <= INT_MAX;
    }
    Point const& start = points[0];
    Point const& end = points[1];
    Point const& in = points[2];
    Point const& out = points[3];
    // An absent point holds frame 0, so only a written -1 counts as joined. That lifts just the
    // test of end against start: start -1 with end 40 passes, start 10 with end 10 does not. In 0
    // with out 0 fails because the out point is exclusive, and an out without an in is measured
    // from 0.
    const bool joined = start.frame == -1 || end.frame == -1;
    const bool bad = !readable || (start.present && start.frame < -1) || (end.present && end.frame < -1) ||
                     (in.present && in.frame < 0) || (in.present && out.present && out.frame <= in.frame) ||
                     (!in.present && out.present && out.frame <= 0) ||
                     (start.present && end.present && !joined && end.frame <= start.frame);
    // Whenever the range is bad at least one point was written, so the returned text is not empty
    // then and callers may use emptiness as the verdict.
    return bad ? written.join(QStringLiteral(", ")) : QString();
}

// A camera clip name found in the text wins. Otherwise the last of several words is cut off:
// "Harbour wide 3" gives "Harbour wide", and a single word stays whole. parseFileElement replaces
// the result when the file element has a name of its own, and fileName keeps all words of that
// one.
QString clipItemName(QString const& text)
{
    const QString trimmed = text.trimmed();
    const QString camera = findCameraClipName(trimmed);
    if (!camera.isEmpty())
        return camera;
    if (!trimmed.contains(QLatin1Char(' ')))
        return trimmed;
    // The last word is a take or segment number.
    QStringList words = trimmed.split(QLatin1Char(' '));
    words.removeLast();
    QString name;
    for (QString const& word : words)
        name += word + QLatin1Char(' ');
    return name.trimmed();
}

QString fileName(QString const& text)
{
    const QString trimmed = text.trimmed();
    const QString camera = findCameraClipName(trimmed);
    return camera.isEmpty() ? trimmed : camera;
}

bool holdsRawClipFileName(QString const& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("[0-9A-Z]{4}_[0-9A-Z]{4}_[0-9A-Z]{6}_[0-9]{3}.K7Q"));
    return pattern.match(text).hasMatch();
}

// The rate a "rate" element gives (its timebase, times 1000/1001 when "ntsc" says so); false without one.
bool rateOf(QDomElement const& rate, std::uint64_t& numerator, std::uint64_t& denominator)
{
    // A timebase of 30 gives 30000/1001 with "ntsc" true and 30/1 without it. Zero and negative
    // bases are refused, so a numerator from here is positive, which frameAtRate needs as it
    // divides by it. On false the outputs are untouched.
    bool based = false;
    const int base = parseTextElement(rate, QStringLiteral("timebase")).toInt(&based, 10);
    if (rate.isNull() || !based || base <= 0)
        return false;
    const bool isNtsc = parseTextElement(rate, QStringLiteral("ntsc")).toLower() == QLatin1String("true");
    numerator = std::uint64_t(base) * (isNtsc ? 1000 : 1);
    denominator = isNtsc ? 1001 : 1;
    return true;
}

// A frame counted at one rate as the frame of the same time at another, truncated.
std::int64_t frameAtRate(std::int64_t frame, std::uint64_t fromNumerator, std::uint64_t fromDenominator,
                         std::uint64_t toNumerator, std::uint64_t toDenominator)
{
    // 128 bits are needed: a 32-bit frame times a numerator scaled by 1000 times a denominator of
    // 1001 can pass 64 bits. Frame 100 at 25/1 taken to 30000/1001 is 100 * 30000 / (1001 * 25) =
    // 119.88, thus 119.
    const __int128 scaled = __int128(frame) * __int128(toNumerator) * __int128(fromDenominator);
    const __int128 divisor = __int128(toDenominator) * __int128(fromNumerator);
    // Integer division rounds towards zero; taking one off for a negative remainder rounds down
    // below zero as well. The result is then clamped to the 32-bit range.
    const __int128 result = scaled / divisor - (scaled % divisor < 0 ? 1 : 0);
    return result > INT_MAX ? INT_MAX : result < INT_MIN ? INT_MIN : std::int64_t(result);
}

template <typename Visit> void forEachChild(QDomElement const& parent, QString const& name, Visit visit)
{
    for (QDomElement child = parent.firstChildElement(name); !child.isNull();
         child = child.nextSiblingElement(name))
        visit(child);
}

void logMissing(char const* what)
{
    Logger::Instance().log(Logger::LevelInfo, "XML - \"%s\" element expected, not found", what);
}

// The local file a "pathurl" names: a "file:" URL on this machine (no host or "localhost") or a plain
// absolute path, percent escapes decoded; empty for anything else.
QString localPathOf(QString const& text)
{
    // A text of "/media/a%20b.wav" comes back as "/media/a b.wav". A scheme other than "file"
    // leaves the path empty, and an empty or relative path fails the last test, so one empty
    // result covers every refusal.
    const QUrl url = QUrl::fromEncoded(text.trimmed().toUtf8(), QUrl::TolerantMode);
    QString path;
    if (url.scheme() == QLatin1String("file")) {
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
            return {};
        path = url.path(QUrl::FullyDecoded);
    } else if (url.scheme().isEmpty()) {
        path = url.path(QUrl::FullyDecoded);
    }
    return QFileInfo(path).isAbsolute() ? path : QString();
}

} // namespace

XMLFileImporter::XMLFileImporter(QStringList const& searchPaths, Progress const& progress)
    : searchPaths(searchPaths), progress(progress)
{
}

XMLFileImporter::~XMLFileImporter() = default;

// Failures up to and including the XML parse throw, before any list is filled. After that, gaps in
// the document are logged or noted and the import goes on with what it has.
void XMLFileImporter::load(QString const& path, QString const& projectName)
{
    (void)projectName;
    if (!QFileInfo(path).isFile())
        throw FileImporterOpenException(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileImporterOpenException(path);
    const QByteArray xml = file.readAll();
    file.close();
    // The DOM parser recurses per element and expands entities; neither may reach it from outside.
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!XmlNesting::setContent(document, xml, false, &message, &line, &column))
        throw FileImporterParseException(message, line);
    parseDocument(document);
    // The conversion has to run before the transitions. cutAtEditPoint shifts source points that
    // are by then file frames; the other way round, its shift would be scaled together with the
    // point. Relinking follows, and checkFiles comes last so that it sees the result of relinking.
    countPointsAtFileRates();
    compensateForTransitions();
    relinkFiles();
    checkFiles();
}

// The list holds bin clips and clip items in the order they were met, including the disabled and
// unplaceable items that compensateForTransitions takes out of their tracks. Transitions are not
// in it.
EditEntryList XMLFileImporter::getEditEntryList() const
{
    return entryList;
}

EditEntryProject XMLFileImporter::getEditEntryProject() const
{
    EditEntryProject project;
    project.root = rootBin;
    return project;
}

void XMLFileImporter::parseDocument(QDomDocument const& document)
{
    // The root bin is made before any check, so a document without a root element still yields an
    // empty project rather than a null root.
    rootBin = boost::make_shared<EditEntryBin>();
    const QDomElement root = document.documentElement();
    if (root.isNull()) {
        Logger::Instance().log(Logger::LevelWarning, "XML - fatal error, no xmeml element found!");
        return;
    }
    if (!root.nextSiblingElement().isNull())
        Logger::Instance().log(Logger::LevelWarning,
                               "XML - more than one xmeml element found, using the first one only.");
    parseXmemlElement(root, *rootBin);
}

// A null link table tells parseClipitemElement that this clip is in no timeline: its range is not
// judged, no link group is made and a disabled clip stays. The entry is registered in the bin and
// in the list before it is parsed.
boost::shared_ptr<EditEntry> XMLFileImporter::addBinClip(QDomElement const& element, EditEntryBin& bin)
{
    auto clip = boost::make_shared<EditEntryClip>();
    clip->entry = boost::make_shared<EditEntry>();
    bin.items.append(clip);
    entryList.append(clip->entry);
    parseClipitemElement(element, *clip->entry, nullptr);
    return clip->entry;
}

// The 24 stands for sequences whose rate is absent or incomplete, as parseSequence and
// parseRateElement then return without setting one. The sequence also goes into the list through
// which compensateForTransitions later finds its tracks.
void XMLFileImporter::addSequence(QDomElement const& element, EditEntryBin& bin)
{
    auto sequence = boost::make_shared<EditEntrySequence>();
    sequence->frameRate = 24.0f;
    bin.items.append(sequence);
    sequences.append(sequence);
    parseSequence(element, *sequence);
}

void XMLFileImporter::parseXmemlElement(QDomElement const& element, EditEntryBin& bin)
{
    // Grouped by kind, not in document order.
    forEachChild(element, QStringLiteral("project"), [&](QDomElement const& child) {
        auto project = boost::make_shared<EditEntryBin>();
        bin.items.append(project);
        parseBin(child, *project);
    });
    forEachChild(element, QStringLiteral("clip"), [&](QDomElement const& child) { addBinClip(child, bin); });
    forEachChild(element, QStringLiteral("bin"), [&](QDomElement const& child) {
        auto sub = boost::make_shared<EditEntryBin>();
        bin.items.append(sub);
        parseBin(child, *sub);
    });
    forEachChild(element, QStringLiteral("sequence"),
                 [&](QDomElement const& child) { addSequence(child, bin); });
}

// Bins nest by recursion, and the "clip", "bin" and "sequence" children keep their document order
// here; other tags are passed over. The cancel test is made for each child, so a cancelled bin
// keeps what was read so far.
void XMLFileImporter::parseBin(QDomElement const& element, EditEntryBin& bin)
{
    bin.id = parseTextElement(element, QStringLiteral("uuid"));
    bin.name = parseTextElement(element, QStringLiteral("name"));
    const QDomElement children = element.firstChildElement(QStringLiteral("children"));
    for (QDomElement child = children.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (progress.checkCanceled())
            return;
        const QString tag = child.tagName();
        if (tag == QLatin1String("clip")) {
            addBinClip(child, bin);
        } else if (tag == QLatin1String("bin")) {
            auto sub = boost::make_shared<EditEntryBin>();
            bin.items.append(sub);
            parseBin(child, *sub);
        } else if (tag == QLatin1String("sequence")) {
            addSequence(child, bin);
        }
    }
}

// The rate comes first because the time code is read against it. A sequence without a rate ends
// here, with its id and name but no tracks.
void XMLFileImporter::parseSequence(QDomElement const& element, EditEntrySequence& sequence)
{
    if (progress.checkCanceled())
        return;
    sequence.id = parseTextElement(element, QStringLiteral("uuid"));
    sequence.name = parseTextElement(element, QStringLiteral("name"));
    const QDomElement rate = element.firstChildElement(QStringLiteral("rate"));
    if (rate.isNull()) {
        logMissing("rate");
        return;
    }
    parseRateElement(rate, sequence);
    parseSequenceTimecode(element.firstChildElement(QStringLiteral("timecode")), sequence);
    const QDomElement media = element.firstChildElement(QStringLiteral("media"));
    if (media.isNull())
        logMissing("media");
    else
        parseMediaElement(media, sequence);
}

// Sets the rate in two forms. For "ntsc" true and a timebase of 30 the table gives 29.97 and the
// fraction is 30000/1001. A pair without a row, such as 24 without "ntsc", keeps the 24 set just
// before the loop, while the fraction is built from the timebase as read. An unreadable base
// becomes 0, and that numerator of 0 makes parseSequenceTimecode return at once.
void XMLFileImporter::parseRateElement(QDomElement const& element, EditEntrySequence& sequence)
{
    const QDomElement ntsc = element.firstChildElement(QStringLiteral("ntsc"));
    if (ntsc.isNull()) {
        Logger::Instance().log(Logger::LevelInfo, "XML - \"ntsc\" child of \"rate\" not found");
        return;
    }
    const QDomElement timebase = element.firstChildElement(QStringLiteral("timebase"));
    if (timebase.isNull()) {
        Logger::Instance().log(Logger::LevelInfo, "XML - \"timebase\" child of \"rate\" not found");
        return;
    }
    if (!ntsc.firstChild().isText() || !timebase.firstChild().isText())
        return;
    const bool isNtsc = ntsc.firstChild().nodeValue().toLower() == QLatin1String("true");
    bool ok = false;
    int base = timebase.firstChild().nodeValue().toInt(&ok, 10);
    // A negative base is no rate at all.
    if (!ok || base < 0)
        base = 0;
    struct Rate
    {
        bool ntsc;
        int timebase;
        float frameRate;
    };
    static constexpr Rate rates[] = {
        {true, 24, 23.976f}, {false, 25, 25.0f}, {true, 30, 29.97f}, {false, 30, 30.0f},
        {false, 50, 50.0f},  {true, 60, 59.94f}, {false, 60, 60.0f},
    };
    sequence.frameRate = 24.0f;
    for (Rate const& rate : rates)
        if (rate.ntsc == isNtsc && rate.timebase == base)
            sequence.frameRate = rate.frameRate;
    sequence.rateNumerator = std::uint64_t(base) * 1000;
    sequence.rateDenominator = isNtsc ? 1001 : 1000;
}

void XMLFileImporter::parseSequenceTimecode(QDomElement const& element, EditEntrySequence& sequence)
{
    // The time code of the sequence's first frame: its frame, or without one its label (counting single
    // frames above 30 frames per second, as writers of media write it).
    if (element.isNull() || sequence.rateNumerator == 0 || sequence.rateDenominator == 0)
        return;
    const float rate = float(double(sequence.rateNumerator) / double(sequence.rateDenominator));
    const QString frameText = parseTextElement(element, QStringLiteral("frame")).trimmed();
    const QString label = parseTextElement(element, QStringLiteral("string")).trimmed();
    bool ok = false;
    const qlonglong frame = frameText.toLongLong(&ok, 10);
    TimeCode code;
    // The frame has priority: the label is tried only when there is no frame text, so a frame that
    // does not read ends in a note and not in the label. With both texts empty nothing is said and
    // recordStart keeps its default. A frame of 86400 at 24 frames per second starts the timeline
    // at one hour.
    if (!frameText.isEmpty() && ok && frame >= 0 && frame <= INT_MAX)
        sequence.recordStart = frame;
    else if (frameText.isEmpty() && !label.isEmpty() && code.parseListLabel(rate, label, false))
        sequence.recordStart = code.doubleRate ? code.getFrameLabelNum(rate, false) : code.getFrameNum(rate);
    else if (!frameText.isEmpty() || !label.isEmpty())
        notes.append(QStringLiteral("The sequence \"%1\": its time code \"%2\" does not read at %3 frames "
                                    "per second; its timeline counts from 00:00:00:00.")
                         .arg(sequence.name, frameText.isEmpty() ? label : frameText)
                         .arg(double(rate), 0, 'f', 2));
}

// A media element without video returns before its audio is looked at, so such a sequence gets no
// tracks; absent audio is just logged. Video tracks stand before audio tracks in the sequence for
// the same reason.
void XMLFileImporter::parseMediaElement(QDomElement const& element, EditEntrySequence& sequence)
{
    const QDomElement video = element.firstChildElement(QStringLiteral("video"));
    if (video.isNull()) {
        logMissing("video");
        return;
    }
    parseVideoElement(video, sequence);
    const QDomElement audio = element.firstChildElement(QStringLiteral("audio"));
    if (audio.isNull())
        logMissing("audio");
    else
        parseAudioElement(audio, sequence);
}

void XMLFileImporter::parseVideoElement(QDomElement const& element, EditEntrySequence& sequence)
{
    parseTracks(element, sequence, true);
}

void XMLFileImporter::parseAudioElement(QDomElement const& element, EditEntrySequence& sequence)
{
    parseTracks(element, sequence, false);
}

// The link table belongs to the sequence and is handed to each of its tracks, which lets a video
// item and an audio item on different tracks share one group.
void XMLFileImporter::parseTracks(QDomElement const& element, EditEntrySequence& sequence, bool isVideo)
{
    for (QDomElement child = element.firstChildElement(QStringLiteral("track")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("track"))) {
        if (progress.checkCanceled())
            return;
        auto track = boost::make_shared<EditEntrySequenceTrack>();
        track->isVideo = isVideo;
        sequence.tracks.append(track);
        parseTrackElement(child, *track, &sequence.linkGroups);
    }
}

void XMLFileImporter::parseTrackElement(QDomElement const& element, EditEntrySequenceTrack& track,
                                        LinkTable* links)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (progress.checkCanceled())
            return;
        const QString tag = child.tagName();
        if (tag == QLatin1String("clipitem") || tag == QLatin1String("transitionitem")) {
            auto entry = boost::make_shared<EditEntry>();
            // Transitions too go into the track at their place in the file:
            // compensateForTransitions finds the clips on either side by position and removes the
            // transitions afterwards.
            track.entries.append(entry);
            // A transition is no clip: nothing of it is looked for on disk or listed.
            if (tag == QLatin1String("clipitem"))
                entryList.append(entry);
            if (tag == QLatin1String("clipitem")) {
                parseClipitemElement(child, *entry, links);
                // This works on the record and source points that parseClipitemElement has just
                // stored, so it must come second.
                fillRemappedRecord(child, *entry);
            } else {
                parseTransitionitemElement(child, *entry);
            }
        } else if (tag == QLatin1String("enabled")) {
            if (child.firstChild().nodeValue() != QLatin1String("TRUE"))
                track.disabled = true;
        }
    }
}

void XMLFileImporter::parseTransitionitemElement(QDomElement const& element, EditEntry& entry)
{
    readInteger(element, QStringLiteral("start"), 0, entry.recordIn);
    // An unreadable end becomes INT_MAX, which makes cutAtEditPoint return without cutting.
    readInteger(element, QStringLiteral("end"), INT_MAX, entry.recordOut);
    QString text;
    if (textChild(element, QStringLiteral("alignment"), text))
        entry.transitionAlignment = text.trimmed().toLower();
    entry.name =
        parseTextElement(element.firstChildElement(QStringLiteral("effect")), QStringLiteral("name"));
    entry.file = boost::make_shared<ImporterFileResource>();
    entry.isSlug = false;
    entry.isTransition = true;
    entry.useTimecodes = false;
}

void XMLFileImporter::compensateForTransitions()
{
    for (auto const& sequence : sequences)
        for (auto const& track : sequence->tracks)
            compensateForTransitions(*track);
}

void XMLFileImporter::compensateForTransitions(EditEntrySequenceTrack& track)
{
    // The copy shares the entries but not the list, so the track can be emptied and refilled while
    // neighbours are still looked up by position.
    const EditEntryList items = track.entries;
    track.entries.clear();
    for (int i = 0; i < items.size(); ++i) {
        EditEntry& entry = *items[i];
        // A point of -1 is taken from the neighbour. For clip A from 0 to -1, a centred transition
        // from 90 to 110 and clip B from -1 to 200, A ends at 110 and B starts at 90 after this
        // pass. The two then overlap, and the next loop makes them meet at 100. The points have to
        // be filled before the first cut, since a cut compares them with the edit point.
        if (entry.recordIn == -1 && i > 0)
            entry.recordIn = items[i - 1]->recordIn;
        if (entry.recordOut == -1 && i + 1 < items.size())
            entry.recordOut = items[i + 1]->recordOut;
    }
    // Only cuts come in: each transition cuts from the clip before it to the clip after it.
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i]->isTransition)
            continue;
        // A neighbour that is itself a transition or lies beyond the ends of the track comes back
        // as null, and cutAtEditPoint then trims only the other side.
        auto const clipAt = [&](int at) {
            return at >= 0 && at < items.size() && !items[at]->isTransition ? items[at].get() : nullptr;
        };
        const QString cut = cutAtEditPoint(*items[i], clipAt(i - 1), clipAt(i + 1));
        if (!cut.isEmpty())
            itemNotes[items[i].get()].append(cut);
    }
    // Left-out items are dropped only now: gone before the cuts, they would have made a transition
    // pair with a clip farther away. Notes are gathered in track order, also for the items that
    // are dropped.
    for (auto const& item : items) {
        const auto said = itemNotes.find(item.get());
        if (said != itemNotes.end())
            notes += said->second;
        if (!item->isTransition && disabledItems.count(item.get()) == 0 &&
            unplaceableItems.count(item.get()) == 0)
            track.entries.append(item);
    }
}

// Returns the note for the user, or an empty text when the transition's own range is unusable and
// nothing is changed. For a transition from 90 to 110 the edit point is 100 when centred, 90 when
// start-aligned and 110 when end-aligned; any alignment text with another beginning counts as
// centred. The record range of either clip is shortened or left alone, not extended.
QString XMLFileImporter::cutAtEditPoint(EditEntry& transition, EditEntry* outgoing, EditEntry* incoming)
{
    // The edit point: a centred transition's middle, a start- or end-aligned one's start or end.
    const std::int64_t start = transition.recordIn;
    const std::int64_t end = transition.recordOut;
    if (start < 0 || end < start || end == INT_MAX)
        return QString();
    const QString& alignment = transition.transitionAlignment;
    const std::int64_t edit = alignment.startsWith(QLatin1String("start")) ? start
                              : alignment.startsWith(QLatin1String("end")) ? end
                                                                           : start + (end - start) / 2;
    // Trimming applies only when the edit point lies strictly inside the outgoing clip, which
    // would otherwise end up with no length. The source out is inclusive, hence the -1: a source
    // in of 50, a record in of 0 and an edit at 100 give at most 50 + 100 - 1 = 149. std::min
    // keeps an earlier source out as it is.
    if (outgoing && outgoing->recordIn >= 0 && outgoing->recordOut > edit && edit > outgoing->recordIn) {
        outgoing->recordOut = std::int32_t(edit);
        outgoing->sourceOut =
            std::min(outgoing->sourceOut, outgoing->sourceIn + (edit - outgoing->recordIn) - 1);
    }
    // Both in points move by the same number of frames: for an edit at 100, a record in of 90 and
    // a source in of 20 become 100 and 30. Moving only one would shift the clip's content against
    // the timeline.
    if (incoming && incoming->recordIn >= 0 && incoming->recordIn < edit) {
        incoming->sourceIn += edit - incoming->recordIn;
        incoming->recordIn = std::int32_t(edit);
    }
    const QString what = transition.name.isEmpty()
                             ? QStringLiteral("a transition")
                             : QStringLiteral("the transition \"%1\"").arg(transition.name);
    return QStringLiteral("Frames %1 to %2: %3 became a cut at frame %4%5.")
        .arg(start)
        .arg(end)
        .arg(what)
        .arg(edit)
        .arg(incoming ? QStringLiteral(", to %1").arg(incoming->name) : QString());
}

void XMLFileImporter::fillRemappedRecord(QDomElement const& element, EditEntry& entry)
{
    // A time remap changes the clip's speed, which a timeline slug does not hold: the clip plays at its own
    // speed for its whole record, so that no black is left after it and the next cut keeps its place.
    QString speed;
    for (QDomElement filter = element.firstChildElement(QStringLiteral("filter")); !filter.isNull();
         filter = filter.nextSiblingElement(QStringLiteral("filter"))) {
        const QDomElement effect = filter.firstChildElement(QStringLiteral("effect"));
        if (parseTextElement(effect, QStringLiteral("effectid")).trimmed() != QLatin1String("timeremap"))
            continue;
        speed = QStringLiteral("a time remap");
        forEachChild(effect, QStringLiteral("parameter"), [&](QDomElement const& parameter) {
            if (parseTextElement(parameter, QStringLiteral("parameterid")).trimmed() ==
                QLatin1String("speed"))
                speed = QStringLiteral("a time remap to %1 %")
                            .arg(parseTextElement(parameter, QStringLiteral("value")).trimmed());
        });
    }
    // An empty text means that no time remap filter was found. A remap to 100 percent changes
    // nothing and passes without a note; the value is compared as the text that was written.
    if (speed.isEmpty() || speed == QStringLiteral("a time remap to 100 %"))
        return;
    // A record of 100 to 148 lasts 48 frames, so a source in of 10 gives an inclusive source out
    // of 10 + 48 - 1 = 57. A record point of -1, still to be filled from a transition, or an
    // unreadable end leaves the source out as it was read.
    if (entry.recordIn >= 0 && entry.recordOut > entry.recordIn && entry.recordOut != INT_MAX)
        entry.sourceOut = entry.sourceIn + (entry.recordOut - entry.recordIn) - 1;
    itemNotes[&entry].append(QStringLiteral("Clip item %1 (%2): %3 was not applied; it plays at the clip's "
                                            "own speed for its record length.")
                                 .arg(entry.editId, entry.name, speed));
}

// Fills one entry from a clip item and calls itself for a clip item nested in the element's media.
// The link table is given for items on a track only; null, for bin clips and nested items, turns
// off the range check, the link groups and the leaving out of disabled items. Absent points, name
// and uuid leave earlier values in place, which lets a nested item add to the entry.
void XMLFileImporter::parseClipitemElement(QDomElement const& element, EditEntry& entry, LinkTable* links)
{
    entry.isSlug = false;
    entry.useTimecodes = false;
    entry.editId = element.attribute(QStringLiteral("id"));
    QString text;
    if (textChild(element, QStringLiteral("uuid"), text))
        entry.clipId = text;
    readInteger(element, QStringLiteral("in"), 0, entry.sourceIn);
    // The document's out point is exclusive, the entry's inclusive.
    if (textChild(element, QStringLiteral("out"), text)) {
        bool ok = false;
        const int out = text.toInt(&ok, 10);
        // An out of 48 is stored as 47. The number is widened before the subtraction, so the
        // smallest int does not overflow.
        entry.sourceOut = ok ? std::int64_t(out) - 1 : INT_MAX;
    }
    readInteger(element, QStringLiteral("start"), 0, entry.recordIn);
    readInteger(element, QStringLiteral("end"), INT_MAX, entry.recordOut);
    noteItemRate(element, entry);
    if (textChild(element, QStringLiteral("name"), text))
        entry.name = clipItemName(text);
    // A timeline slug has no enabled state of its own: a disabled item, unseen in the file's sequence, is
    // left out of its track and named.
    const bool disabled = textChild(element, QStringLiteral("enabled"), text) &&
                          text.trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
    forEachChild(element, QStringLiteral("marker"), [&](QDomElement const& marker) {
        const long frame = parseTextElement(marker, QStringLiteral("in")).toInt();
        entry.markers.append(
            MarkerFactory::makeMarker(frame, 0, parseTextElement(marker, QStringLiteral("name")),
                                      parseTextElement(marker, QStringLiteral("comment")), QString()));
    });
    if (links) {
        const QString range = unplaceableRange(element);
        if (!range.isEmpty()) {
            // The item is only marked here and parsing goes on, so the file and links of a clip
            // are still taken up; compensateForTransitions leaves it out of the track later.
            unplaceableItems.insert(&entry);
            Logger::Instance().log(Logger::LevelCaution, "XML - clip item %s (%s) has the range %s",
                                   entry.editId.toUtf8().constData(), entry.name.toUtf8().constData(),
                                   range.toUtf8().constData());
            itemNotes[&entry].append(QStringLiteral("Clip item %1 (%2): its range (%3) is not one a timeline "
                                                    "can hold; it is left out and its place stays empty.")
                                         .arg(entry.editId, entry.name, range));
        }
    }
    // A nested sequence or a multicam clip stands where a file would: it is no clip to find on disk, and its
    // contents are not brought in.
    const bool nestedSequence = !element.firstChildElement(QStringLiteral("sequence")).isNull();
    // A file element takes precedence: an item that has one is read as a clip even if a sequence
    // or multiclip stands beside it.
    if (element.firstChildElement(QStringLiteral("file")).isNull() &&
        (nestedSequence || !element.firstChildElement(QStringLiteral("multiclip")).isNull())) {
        // A fresh resource, not one from the files table, so marking it linked touches no other
        // item.
        entry.file = boost::make_shared<ImporterFileResource>();
        entry.file->linked = true;
        entry.isSlug = true;
        if (links)
            itemNotes[&entry].append(
                QStringLiteral("Clip item %1 (%2): %3, which an import does not take; its "
                               "place stays black.")
                    .arg(entry.editId, parseTextElement(element, QStringLiteral("name")).trimmed(),
                         nestedSequence ? QStringLiteral("a nested sequence")
                                        : QStringLiteral("a multicam clip")));
        return;
    }
    const QDomElement logging = element.firstChildElement(QStringLiteral("logginginfo"));
    if (!logging.isNull())
        parseLoggingInfoElement(logging, entry);
    const QDomElement comments = element.firstChildElement(QStringLiteral("comments"));
    if (!comments.isNull())
        parseCommentsElement(comments, entry);
    const QDomElement fileElement = element.firstChildElement(QStringLiteral("file"));
    if (fileElement.isNull()) {
        logMissing("file");
        entry.file = boost::make_shared<ImporterFileResource>();
    } else {
        parseFileElement(fileElement, entry);
    }
    const QDomElement sourceTrack = element.firstChildElement(QStringLiteral("sourcetrack"));
    if (!sourceTrack.isNull())
        readInteger(sourceTrack, QStringLiteral("trackindex"), 0, entry.sourceTrack);
    // Say a video item links v1, a1 and a2 and none is entered yet: all three ids then point to
    // its group, which is released from the unique_ptr. When a1 is parsed with the same links,
    // each id is found, used stays false and the spare group is deleted at the end of the block.
    // Without the release the table would point to a deleted group.
    if (links) {
        // The first item of a linked set makes the set's group; the others find their ids entered.
        auto group = std::make_unique<SlugGroup>();
        bool used = false;
        forEachChild(element, QStringLiteral("link"), [&](QDomElement const& link) {
            const QString ref = parseTextElement(link, QStringLiteral("linkclipref"));
            if (links->count(ref) == 0) {
                (*links)[ref] = group.get();
                used = true;
            }
        });
        if (used)
            group.release(); // the sequence owns it now
    }
    if (disabled && links) {
        disabledItems.insert(&entry);
        Logger::Instance().log(Logger::LevelCaution, "XML - clip item %s (%s) is disabled and left out",
                               entry.editId.toUtf8().constData(), entry.name.toUtf8().constData());
        itemNotes[&entry].append(QStringLiteral("Clip item %1 (%2): disabled in the file; it is left out and "
                                                "its place stays empty.")
                                     .arg(entry.editId, entry.name));
    }
    // Only the first clip item of the first track is taken, video before audio. It is read into
    // the same entry, so a point or name that both give ends up as the audio item's. Markers add
    // up instead, as they are appended.
    const QDomElement media = element.firstChildElement(QStringLiteral("media"));
    for (QString const& kind : {QStringLiteral("video"), QStringLiteral("audio")}) {
        const QDomElement nested = media.firstChildElement(kind)
                                       .firstChildElement(QStringLiteral("track"))
                                       .firstChildElement(QStringLiteral("clipitem"));
        if (!nested.isNull())
            parseClipitemElement(nested, entry, nullptr);
    }
}

// The rate is remembered only for an item that has an in or out text of its own. The two flags
// tell countPointsAtFileRates which points came from the item, so that a default value is not
// scaled.
void XMLFileImporter::noteItemRate(QDomElement const& element, EditEntry const& entry)
{
    QString text;
    ItemRate rate;
    if (!rateOf(element.firstChildElement(QStringLiteral("rate")), rate.numerator, rate.denominator))
        return;
    rate.in = textChild(element, QStringLiteral("in"), text);
    rate.out = textChild(element, QStringLiteral("out"), text);
    if (rate.in || rate.out)
        itemRates[&entry] = rate;
}

void XMLFileImporter::countPointsAtFileRates()
{
    // An item's in and out count at its own rate, which an editor may give as its sequence's for a file of
    // another: the entry's points are the file's frames of the same times. A file element may come after
    // the items that name it, so this waits for the whole document.
    for (auto const& entry : entryList) {
        auto const found = itemRates.find(entry.get());
        if (found == itemRates.end() || !entry->file)
            continue;
        ItemRate const& item = found->second;
        ImporterFileResource const& file = *entry->file;
        // The fractions are compared by multiplying crosswise, without rounding: 24000/1001
        // against 24/1 is 24000 against 24024, so they differ. A zero in the file's rate leaves
        // the points alone, which also keeps a zero out of the divisor in frameAtRate.
        if (file.listRateNumerator == 0 || file.listRateDenominator == 0 ||
            item.numerator * file.listRateDenominator == file.listRateNumerator * item.denominator)
            continue;
        if (item.in && entry->sourceIn > 0)
            entry->sourceIn = frameAtRate(entry->sourceIn, item.numerator, item.denominator,
                                          file.listRateNumerator, file.listRateDenominator);
        // The inclusive out point is made exclusive, scaled and made inclusive again. From 25 to
        // 50 frames per second, 149 becomes 150 * 2 - 1 = 299; scaling 149 itself would give 298
        // and lose a frame. INT_MAX, stored for an unreadable out, is not scaled.
        if (item.out && entry->sourceOut >= 0 && entry->sourceOut < INT_MAX)
            entry->sourceOut = frameAtRate(entry->sourceOut + 1, item.numerator, item.denominator,
                                           file.listRateNumerator, file.listRateDenominator) -
                               1;
        // Counted once, though the entry stands in the list for each item of it.
        itemRates.erase(found);
    }
}

void XMLFileImporter::parseLoggingInfoElement(QDomElement const& element, EditEntry& entry)
{
    struct Row
    {
        char const* element;
        char const* key;
        char const* type;
    };
    static constexpr Row rows[] = {
        {"description", "scene_description", "string"},
        {"lognote", "notes", "string"},
        {"good", "circle", "int"},
        {"scene", "scene", "string"},
        {"shottake", "shot", "string"},
        {"scenenote", "scenenote", "string"},
        {"shotnote", "shotnote", "string"},
        {"takenote", "takenote", "string"},
    };
    for (Row const& row : rows) {
        QString text;
        // A row whose element is absent or holds no text sets nothing, so the info gets no empty
        // values from here.
        if (!textChild(element, QString::fromLatin1(row.element), text))
            continue;
        // This row is stored as an int: "TRUE" in any letter case gives "1", any other text "0".
        if (qstrcmp(row.key, "circle") == 0)
            text = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                                 : QStringLiteral("0");
        entry.info.setValue(QString::fromLatin1(row.key), text, QString::fromLatin1(row.type));
    }
}

void XMLFileImporter::parseCommentsElement(QDomElement const& element, EditEntry& entry)
{
    static constexpr char const* rows[][2] = {
        {"mastercomment1", "script_notes"},
        {"mastercomment2", "cam_notes"},
        {"mastercomment3", "edit_notes"},
        {"mastercomment4", "post_notes"},
    };
    for (auto const& row : rows) {
        QString text;
        if (textChild(element, QString::fromLatin1(row[0]), text))
            entry.info.setValue(QString::fromLatin1(row[1]), text, QStringLiteral("string"));
    }
}

// Resources are shared by id: the first element with an id makes the resource, and later ones get
// the same object. An element that holds just the id thus refers to the details given elsewhere,
// before or after it.
boost::shared_ptr<ImporterFileResource> XMLFileImporter::createFile(QString const& id)
{
    boost::shared_ptr<ImporterFileResource>& resource = files[id];
    if (!resource)
        resource = boost::make_shared<ImporterFileResource>();
    return resource;
}

// The resource must be set first, since parseMetadataElement writes through entry.file. Values are
// stored only where the element gives them, so a bare reference does not wipe what a fuller
// element of the same id has set. Metadata is read before the location, so a media path from the
// metadata that exists on disk wins over "pathurl".
void XMLFileImporter::parseFileElement(QDomElement const& element, EditEntry& entry)
{
    entry.file = createFile(element.attribute(QStringLiteral("id")));
    QString text;
    if (textChild(element, QStringLiteral("name"), text))
        entry.name = fileName(text);
    for (QDomElement metadata = element.firstChildElement(QStringLiteral("metadata")); !metadata.isNull();
         metadata = metadata.nextSiblingElement(QStringLiteral("metadata"))) {
        if (progress.checkCanceled())
            return;
        parseMetadataElement(metadata, entry);
    }
    // Where the list says the file is, kept for a clip that is not there.
    if (textChild(element, QStringLiteral("pathurl"), text))
        entry.file->listPath = localPathOf(text);
    // Media the editor names by location (music, sound, other cameras) links where it is, when it is there.
    if (!entry.file->linked && textChild(element, QStringLiteral("pathurl"), text)) {
        const QString local = localPathOf(text);
        // A location that is no regular file here leaves the resource unlinked, with listPath
        // still telling where it was expected.
        if (!local.isEmpty() && QFileInfo(local).isFile()) {
            entry.file->setPath(local);
            entry.file->linked = true;
        }
    }
    const QDomElement picture = element.firstChildElement(QStringLiteral("media"))
                                    .firstChildElement(QStringLiteral("video"))
                                    .firstChildElement(QStringLiteral("samplecharacteristics"));
    if (!picture.isNull())
        entry.file->listFrameSize = QSize(parseTextElement(picture, QStringLiteral("width")).toInt(),
                                          parseTextElement(picture, QStringLiteral("height")).toInt());
    // The file's own rate.
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 0;
    if (rateOf(element.firstChildElement(QStringLiteral("rate")), numerator, denominator)) {
        entry.file->listRateNumerator = numerator;
        entry.file->listRateDenominator = denominator;
    }
    const QDomElement timecode = element.firstChildElement(QStringLiteral("timecode"));
    const QDomElement string = timecode.firstChildElement(QStringLiteral("string"));
    if (!timecode.isNull() && !string.isNull())
        entry.file->startTimecode = string.text();
    const QDomNode mediaSource = element.firstChildElement(QStringLiteral("mediaSource")).firstChild();
    if (!mediaSource.isNull() && mediaSource.nodeValue() == QLatin1String("Slug")) {
        Logger::Instance().log(Logger::LevelVerbose, "Marking %s as a slug",
                               entry.name.toLocal8Bit().constData());
        entry.file->linked = true;
        entry.isSlug = true;
    }
}

void XMLFileImporter::parseMetadataElement(QDomElement const& element, EditEntry& entry)
{
    // Keys are lowered before they are compared, so the literals below have to be written in lower
    // case.
    const QString key = parseTextElement(element, QStringLiteral("key")).toLower();
    const QString value = parseTextElement(element, QStringLiteral("value"));
    ImporterFileResource& resource = *entry.file;
    // This path is recorded only when it holds a raw clip name, and it does not mark the resource
    // as linked. The path of the next key is recorded in any case and links the resource when the
    // file exists.
    if (key == QLatin1String("com.zarn.clip.originalsourcepath")) {
        if (holdsRawClipFileName(value))
            resource.setPath(QUrl::fromEncoded(value.toUtf8(), QUrl::TolerantMode).toString());
    } else if (key == QLatin1String("com.zarn.pellix.k7qpath")) {
        resource.setPath(value);
        // Only a regular file is media; a folder or device of that name is not.
        if (QFileInfo(value).isFile())
            resource.linked = true;
    } else if (key == QLatin1String("com.zarn.pellix.k7qfilesize")) {
        bool ok = false;
        const int size = value.toInt(&ok, 10);
        if (ok && size > 0)
            resource.setFileSize(size);
    }
}

// Returning early skips only the search through searchPaths; load still runs checkFiles
// afterwards.
void XMLFileImporter::relinkFiles()
{
    if (!ClipNameRelinker::needToRelink(entryList)) {
        Logger::Instance().log(Logger::LevelVerbose,
                               "XMLFileImporter: All files found, don't need to relink.");
        return;
    }
    ClipNameRelinker(entryList, ClipNameRelinker::Match::RecordedSize, progress).relinkFiles(searchPaths);
}

void XMLFileImporter::checkFiles()
{
    ClipNameRelinker::checkFiles(entryList, progress);
}

} // namespace import
