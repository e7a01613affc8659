#include "interchange/FcpXmlFileImporter.h"

#include "clip/K7QMarker.h"
#include "core/Logger.h"
#include "core/XmlNesting.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporter.h"
#include "interchange/FcpXmlRelinker.h"
#include "interchange/FileImporterException.h"
#include "interchange/QuicktimeParser.h"
#include "time/TimeCode.h"
#include "timeline/SlugGroup.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace import {

namespace {

// The stream reader would expand the entities a document type declares (a few lines can grow to
// gigabytes); such a document is refused, as the other XML readers refuse it.
void refuseEntityDeclarations(QFile& file)
{
    const bool declares = XmlNesting::declaresEntities(file.readAll());
    file.seek(0);
    if (declares)
        throw FileImporterParseException(QStringLiteral("entity declarations are not read"), 0);
}

constexpr int Trace = Logger::LevelVerbose;
// The readers recurse per element; deeper documents are refused rather than overflowing the stack.
constexpr int MaxNesting = 256;

struct Ratio
{
    std::int64_t num = 0;
    std::int64_t den = 0;
};

struct Format
{
    QString id;
    // As the document writes it; a still's format gives none.
    QString frameDuration;
    Ratio rate;
    int width = 0;
    int height = 0;
};

// A compound clip's media: its sequence's start and the first clip of its storyline, which stands for it.
struct Compound
{
    QString tcStart;
    QString asset;
    QString name;
    QString offset;
    QString start;
    // The first clip brings its sound (it has an audio role).
    bool sound = false;
};

struct Asset
{
    QString id;
    QString path;
    QString name;
    QString start;
    QSize size;       // its format's picture size
    Ratio rate;       // its format's frames per second; none when it names no format with one
    int channels = 0; // the channels of sound its "audioChannels" and "audioSources" give; 0 for none said
};

void convertDurationToRatio(QString text, Ratio& ratio)
{
    if (text.endsWith(QLatin1Char('s')))
        text.chop(1);
    const QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    bool ok = false;
    ratio.num = parts[0].toLongLong(&ok, 10);
    if (!ok)
        ratio.num = 0;
    ratio.den = 1;
    if (parts.size() >= 2) {
        ratio.den = parts[1].toLongLong(&ok, 10);
        if (!ok)
            ratio.den = 0;
    }
}

// Whether a time value reads as whole numbers ("36000s", "1001/24000s"): one with a decimal point or a zero
// denominator converts to nothing.
bool isUsableTime(QString text)
{
    if (text.endsWith(QLatin1Char('s')))
        text.chop(1);
    const QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    bool ok = false;
    parts[0].toLongLong(&ok, 10);
    if (!ok)
        return false;
    return parts.size() < 2 || parts[1].toLongLong(&ok, 10) != 0;
}

// The same for the time an element gives under its attribute's name: a length below zero is none either.
bool isUsableTime(char const* name, QString const& text)
{
    if (!isUsableTime(text))
        return false;
    if (qstrcmp(name, "duration") != 0)
        return true;
    Ratio ratio;
    convertDurationToRatio(text, ratio);
    return ratio.num == 0 || (ratio.num < 0) == (ratio.den < 0);
}

// Reduced by the divisor Euclid's loop finds, when it is positive; in 128 bits so that no step overflows.
Ratio reduced(Ratio r)
{
    __int128 a = r.num;
    __int128 b = r.den;
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    if (a > 0) {
        r.num = std::int64_t(r.num / a);
        r.den = std::int64_t(r.den / a);
    }
    return r;
}

std::int64_t toFrameCount(QString const& text, Ratio const& rate)
{
    Ratio t;
    convertDurationToRatio(text, t);
    t = reduced(t);
    const __int128 d = __int128(t.den) * rate.den;
    if (d <= 0)
        return 0;
    return std::int64_t((__int128(t.num) * rate.num) / d);
}

// A frame count kept as the exact quotient `num` / `den` (`den` above 0).
struct ExactFrames
{
    __int128 num = 0;
    __int128 den = 1;
};

// The time value in frames at the rate, not truncated: the fraction of a frame stays exact.
ExactFrames toExactFrames(QString const& text, Ratio const& rate)
{
    Ratio t;
    convertDurationToRatio(text, t);
    t = reduced(t);
    const __int128 d = __int128(t.den) * rate.den;
    if (d <= 0)
        return {};
    return {__int128(t.num) * rate.num, d};
}

// The frames at the rate from the time `from` to the time `to`, truncated toward zero: exact where each
// time apart would truncate on its own.
std::int64_t framesBetween(QString const& from, QString const& to, Ratio const& rate)
{
    const ExactFrames a = toExactFrames(to, rate);
    const ExactFrames b = toExactFrames(from, rate);
    __int128 left = 0;
    __int128 right = 0;
    __int128 den = 0;
    if (__builtin_mul_overflow(a.num, b.den, &left) || __builtin_mul_overflow(b.num, a.den, &right) ||
        __builtin_mul_overflow(a.den, b.den, &den) || __builtin_sub_overflow(left, right, &left))
        return std::int64_t(a.num / a.den - b.num / b.den);
    const __int128 frames = left / den;
    constexpr __int128 max = std::numeric_limits<std::int64_t>::max();
    return frames > max ? std::int64_t(max) : frames < -max ? -std::int64_t(max) : std::int64_t(frames);
}

// a × b / c truncated toward zero, within 64 bits; saturates where the exact result does not fit.
std::int64_t mulDivTruncated(__int128 a, __int128 b, __int128 c)
{
    constexpr __int128 max = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 min = std::numeric_limits<std::int64_t>::min();
    __int128 product = 0;
    if (c == 0)
        return 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        const long double approximate = (long double)a * (long double)b / (long double)c;
        return approximate >= (long double)max ? std::int64_t(max) : std::int64_t(min);
    }
    const __int128 q = product / c;
    return q > max ? std::int64_t(max) : q < min ? std::int64_t(min) : std::int64_t(q);
}

QString toString(Ratio const& ratio)
{
    return QStringLiteral("%1/%2").arg(ratio.num).arg(ratio.den);
}

// The asset's frames are counted at its own rate; one whose format gives none is counted at the fallback.
Ratio const& assetRate(Asset const& asset, Ratio const& fallback)
{
    return asset.rate.num > 0 && asset.rate.den > 0 ? asset.rate : fallback;
}

float fps(Format const& format)
{
    return format.rate.den <= 0 ? 0.0f : float(format.rate.num) / float(format.rate.den);
}

// start − frames, truncated toward zero, without forming start × den (which may not fit).
__int128 startLessFramesTruncated(std::int64_t start, ExactFrames const& frames)
{
    const __int128 whole = __int128(start) - frames.num / frames.den;
    const __int128 rest = frames.num % frames.den;
    if (rest > 0 && whole > 0)
        return whole - 1;
    if (rest < 0 && whole < 0)
        return whole + 1;
    return whole;
}

// Frame arithmetic on 32-bit context fields wraps as the 64-bit results are kept in their low bits.
int low32(std::int64_t value)
{
    return int(std::uint32_t(std::uint64_t(value)));
}

struct Context
{
    Format const* format = nullptr;
    int lane = 0;
    int offset = 0;
    int start = 0;
    int duration = 0;
    std::int64_t position = 0;
    boost::shared_ptr<EditEntry> currentEntry;
    // Items read in this context are items of a storyline, each standing at its own offset.
    bool storyline = false;
    // The local time of timeline frame 0: a child's offset o stands at o − origin on the timeline. Fixed
    // when the element is entered; what its children write back does not move it.
    std::int64_t origin = 0;
    // The element's own place and length on the timeline, which its connected sound and picture keep to.
    std::int64_t anchor = 0;
    std::int64_t span = 0;
    // The element's own media is placed already (an asset clip): a video or audio child on a lane of its
    // own is a connected item, not more of the element.
    bool mediaPlaced = false;
    // The asset a clip's first video or audio element made its entry of, on its lane and kind: the clip's
    // elements of that asset on another lane or of the other kind (its sound beside or under its picture)
    // are the same piece, at the clip's place and length.
    QString pieceAsset;
    int pieceLane = 0;
    bool pieceVideo = false;
    // A synchronized clip: its asset clip on its own lane is its picture, at its place.
    bool synchronized = false;
};

class EntryContainer
{
public:
    virtual ~EntryContainer() = default;
    virtual void addEntry(boost::shared_ptr<EditEntry> const& entry, int lane, bool isVideo) = 0;
    virtual void addBlankLane(int lane) { (void)lane; }
    virtual bool isSequence() const = 0;
    virtual Format const* format() const = 0;
};

class ProjectEntryContainer : public EntryContainer
{
public:
    explicit ProjectEntryContainer(boost::shared_ptr<EditEntryBin> const& bin) : bin(bin) {}
    void addEntry(boost::shared_ptr<EditEntry> const& entry, int lane, bool isVideo) override
    {
        (void)lane;
        (void)isVideo;
        if (!bin)
            return;
        auto clip = boost::make_shared<EditEntryClip>();
        clip->entry = entry;
        bin->items.append(clip);
    }
    bool isSequence() const override { return false; }
    Format const* format() const override { return nullptr; }

    boost::shared_ptr<EditEntryBin> bin;
};

class SequenceEntryContainer : public EntryContainer
{
public:
    SequenceEntryContainer(boost::shared_ptr<EditEntrySequence> const& sequence, Format const* format)
        : sequence(sequence), m_format(format)
    {
    }
    void addEntry(boost::shared_ptr<EditEntry> const& entry, int lane, bool isVideo) override
    {
        if (!sequence)
            return;
        auto& track = laneTrack(isVideo ? sequence->videoLanes : sequence->audioLanes, lane);
        track->entries.append(entry);
        track->isVideo = isVideo;
    }
    void addBlankLane(int lane) override
    {
        if (!sequence)
            return;
        laneTrack(lane >= 0 ? sequence->videoLanes : sequence->audioLanes, lane)->isVideo = lane >= 0;
    }
    bool isSequence() const override { return true; }
    Format const* format() const override { return m_format; }

    boost::shared_ptr<EditEntrySequence> sequence;

private:
    static boost::shared_ptr<EditEntrySequenceTrack>&
    laneTrack(std::map<int, boost::shared_ptr<EditEntrySequenceTrack>>& lanes, int lane)
    {
        auto& track = lanes[lane];
        if (!track)
            track = boost::make_shared<EditEntrySequenceTrack>();
        return track;
    }

    Format const* m_format;
};

QString assetName(QString const& path)
{
    static const QRegularExpression segment(QStringLiteral("^_S\\d\\d\\d$"));
    static const QRegularExpression kind(QStringLiteral("^_[FHMP]$"));
    static const QRegularExpression take(QStringLiteral("^_\\d\\d\\d$"));
    QString name = QFileInfo(path).completeBaseName();
    if (segment.match(name.right(5)).hasMatch())
        name.chop(5);
    if (kind.match(name.right(2)).hasMatch())
        name.chop(2);
    if (take.match(name.right(4)).hasMatch())
        name.chop(4);
    return name;
}

bool isSkippedClipChild(QStringRef const& name)
{
    static const std::set<QString> names{
        "note",         "timeMap",       "param",          "keyword",        "filter",
        "info-asc-cdl", "adjust-crop",   "adjust-corners", "adjust-conform", "adjust-transform",
        "adjust-blend", "adjust-volume", "adjust-panner",  "title",          "mc-clip",
        "metadata",     "filter-audio",  "filter-video",   "conform-rate",   "conformRate"};
    return names.count(name.toString()) != 0;
}

bool isSkippedVideoChild(QStringRef const& name)
{
    static const std::set<QString> names{
        "note",        "timeMap",        "param",          "marker",           "filter",       "info-asc-cdl",
        "adjust-crop", "adjust-corners", "adjust-conform", "adjust-transform", "adjust-blend", "title",
        "spine",       "mc-clip",        "conform-rate",   "conformRate"};
    return names.count(name.toString()) != 0;
}

// A project element of the document: where its start tag ends, the event that holds it (empty for none)
// and its name.
struct ProjectPlace
{
    qint64 offset = 0;
    QString event;
    QString name;
};

// Every project element, in document order, read to the end or to the first XML error.
std::vector<ProjectPlace> scanProjects(QIODevice& file)
{
    QXmlStreamReader scan(&file);
    std::vector<ProjectPlace> places;
    QStringList events;
    while (!scan.atEnd()) {
        scan.readNext();
        if (scan.isStartElement() && scan.name() == QLatin1String("event")) {
            events.append(scan.attributes().value(QLatin1String("name")).toString());
        } else if (scan.isEndElement() && scan.name() == QLatin1String("event") && !events.isEmpty()) {
            events.removeLast();
        } else if (scan.isStartElement() && scan.name() == QLatin1String("project")) {
            places.push_back({scan.characterOffset(), events.isEmpty() ? QString() : events.last(),
                              scan.attributes().value(QLatin1String("name")).toString()});
        }
    }
    return places;
}

// What the chooser shows of each project, one text each: its name, and where two projects hold it, the
// event it stands in, then its place among those of that event.
QStringList projectLabels(std::vector<ProjectPlace> const& places)
{
    std::map<QString, int> names;
    for (ProjectPlace const& place : places)
        ++names[place.name];
    QStringList labels;
    std::map<QString, int> bases;
    for (ProjectPlace const& place : places)
        labels.append(names[place.name] < 2 || place.event.isEmpty()
                          ? place.name
                          : QStringLiteral("%1 (%2)").arg(place.name, place.event));
    for (QString const& label : labels)
        ++bases[label];
    std::map<QString, int> seen;
    for (QString& label : labels) {
        if (bases[label] < 2)
            continue;
        QString const base = label;
        // Numbered past any other text the document already shows.
        do
            label = QStringLiteral("%1 #%2").arg(base).arg(++seen[base]);
        while (bases.count(label) != 0);
    }
    return labels;
}

} // namespace

class FcpXmlFileImporter::Private
{
public:
    void load(QString const& path, QString const& name);
    QStringList GetProjectNames(QString const& path);

    QString projectName;
    QStringList searchPaths;
    Progress const* progress = nullptr;
    EditEntryList entryList;
    boost::shared_ptr<EditEntryBin> rootBin;
    QXmlStreamReader reader;
    std::map<QString, Asset> assets;
    std::map<QString, Compound> compounds;
    std::map<QString, Format> formats;
    QStringList warnings;
    // Items left out, named for the import's message.
    QStringList notes;
    QString version;
    bool readingSequence = false;
    // The projects read: none means the document holds nothing this reader takes.
    int projectsRead = 0;
    int sequencesRead = 0;
    QString lastProjectName;
    // Where the document names one project twice, the chooser's text of each, by the place of its start tag.
    std::map<qint64, QString> projectLabelAt;

private:
    typedef boost::shared_ptr<EditEntryBin> BinPtr;
    typedef boost::shared_ptr<EditEntrySequence> SequencePtr;

    // Counts the reader functions entered; past the limit the document is refused.
    class Nesting
    {
    public:
        explicit Nesting(Private& p) : m_p(p)
        {
            if (++m_p.m_depth > MaxNesting)
                m_p.reader.raiseError(QStringLiteral("elements nest deeper than %1 levels").arg(MaxNesting));
        }
        ~Nesting() { --m_p.m_depth; }
        bool refused() const { return m_p.m_depth > MaxNesting; }

    private:
        Private& m_p;
    };

    // Reads children until an end tag of one of the names, calling `onStart` for each start tag.
    template <typename OnStart> void readChildren(std::initializer_list<char const*> ends, OnStart onStart)
    {
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement()) {
                for (char const* end : ends)
                    if (reader.name() == QLatin1String(end))
                        return;
            } else if (reader.isStartElement()) {
                onStart(reader.name());
            }
            checkCancel();
        }
    }

    QString attribute(char const* name) const
    {
        return reader.attributes().value(QLatin1String(name)).toString();
    }
    bool hasAttribute(char const* name) const
    {
        return reader.attributes().hasAttribute(QLatin1String(name));
    }
    int laneAttribute() const { return attribute("lane").toInt(nullptr, 10); }
    // The source channel of sound on the lane: the channels the element's "srcCh" lists, else the lane's.
    // A channel its asset does not have (past its "audioChannels", past the 32 a mask holds, 0 or not a
    // number) is left out and named with what the sound plays instead.
    void takeSoundChannels(EditEntry& entry, std::int64_t lane, Asset const& asset);
    // A picture's whole sound comes with it (every channel, grouped with it, as a clip dropped from the bin
    // brings it), over the range the element's "audioStart" and "audioDuration" give, at the format's rate.
    void bringWholeSound(EditEntry& entry, Asset const& asset, Format const* format);
    bool isModernVersion() const
    {
        return version == QLatin1String("1.3") || version == QLatin1String("1.4") ||
               version == QLatin1String("1.5") || version == QLatin1String("1.6") ||
               version == QLatin1String("1.7");
    }

    // The format the element's `format` attribute names into `format`; without the attribute it stays.
    // An unknown id stops the reader with the message, filled with it.
    bool lookUpFormat(char const* message, Format const*& format);
    // The time attribute in frames at the format's rate, into `frames` when both are there.
    bool readFrames(char const* name, Format const* format, int& frames) const;
    void readClipChild(QStringRef const& name, EditEntryBin& bin, EntryContainer& container, Context& copy,
                       SequencePtr sequence, bool onTimeline);
    static void advanceParent(Context& ctx, Context const& copy);

    void readFcpxml();
    void readResources();
    void readFormat();
    void readAsset();
    void readMedia();
    // A compound clip on a storyline: its first clip at its place for its length, or left out and named.
    void readRefClip(EntryContainer& container, Context& ctx);
    void readLibrary(BinPtr& bin, SequencePtr sequence);
    void readEvent(BinPtr& bin, SequencePtr sequence);
    void readProject(BinPtr& bin, SequencePtr sequence);
    // A project of version 1.4 on, in an event or alone; the one chosen where the document holds several.
    void readEventProject(EditEntryBin& bin, EntryContainer& container, Context& ctx, SequencePtr sequence);
    // Whether the project at the reader is the one to read: every one when none was chosen.
    bool projectChosen() const;
    // Keeps the chooser's texts of the projects; a name chosen that two projects hold is refused.
    void labelProjects(QFile& file, QString const& path);
    void readSequence(EditEntryBin& bin, SequencePtr sequence);
    // `primary`: the sequence's own storyline, which keeps the sequence's time.
    void readSpine(EditEntryBin& bin, EntryContainer& container, Context& ctx, SequencePtr sequence,
                   bool primary = false);
    void readGap(EditEntryBin& bin, EntryContainer& container, Context& ctx, SequencePtr sequence);
    void readAudition(EditEntryBin& bin, EntryContainer& container, Context& ctx, SequencePtr sequence);
    void readMarker(Context& ctx, bool onTimeline);
    void readRating(Context& ctx);
    void readClip(EditEntryBin& bin, EntryContainer& container, Context& ctx, SequencePtr sequence);
    // A clip's metadata: the group its key names (as our own lists write it) takes the clip's entry.
    void readGroupKey(EditEntry& entry, EditEntrySequence& sequence);
    void readAssetClip(EditEntryBin& bin, EntryContainer& container, Context& ctx, SequencePtr sequence);
    // An asset clip whose offset (a time of the parent's) or duration is past any frame a timeline counts:
    // named, and true.
    bool noteOutsideTimeline(Context const& ctx);
    // An asset clip connected to another element (on a lane of its own): at its parent's record in plus its
    // offset from the parent's start, as picture above and as sound below.
    void readConnectedAssetClip(EntryContainer& container, Context const& parent);
    // A video or audio element of another asset on a lane of its own: its own entry, within its parent.
    void readConnectedMedia(EntryContainer& container, Context const& parent, Asset const& asset,
                            bool isVideo);
    // Places a connected item's entry, cut to what lies on the timeline; false (and named) when nothing does.
    bool placeConnected(EntryContainer& container, boost::shared_ptr<EditEntry> const& entry,
                        std::int64_t record, std::int64_t sourceIn, std::int64_t length, int lane,
                        bool isVideo, QString const& name);
    // The time attribute of a child of `parent` as a timeline frame, into `frame` when both are there.
    bool readTimelineFrame(char const* name, Context const& parent, std::int64_t& frame) const;
    // Sets the fields by which the element's children find their place: its timeline frame and its start.
    static void anchorChildren(Context& copy, std::int64_t record, std::int64_t localStart,
                               std::int64_t length);
    void readVideoAudio(EditEntryBin& bin, EntryContainer& container, Context& ctx, bool isVideo,
                        SequencePtr sequence);
    // Another video or audio element of the asset the clip's entry was made of: the entry placed once more,
    // on the element's lane, where and as long as the clip's first element placed it.
    void joinPiece(EditEntryBin& bin, EntryContainer& container, Context& ctx, Asset const& asset,
                   bool isVideo, SequencePtr sequence);
    void readMediaChildren(EditEntryBin& bin, EntryContainer& container, Context& ctx, Context& copy,
                           SequencePtr sequence);
    // The asset the element's `ref` names; a missing or unknown one stops the reader.
    Asset const* findAsset();
    Asset const* completeMedia(EditEntry& entry);
    // `into`: the frames by which the element's own start lies past its asset's start.
    void applyOffsetRule(EditEntry const& entry, Context const& ctx, Context& copy, Format const* cf,
                         Format const* clipFormat, Format const* projectFormat, bool clampAlways,
                         std::int64_t into = 0);
    void rebuildTracks(EditEntrySequence& sequence);

    void raiseUnexpectedElementError(QString const& parent);
    void raiseUnexpectedElementWarning(QString const& parent);
    // A clip this reader does not import (a multicam or compound reference, a connected audio or video
    // element on a spine): named among the warnings, so that no media goes missing unannounced.
    void skipUnimportedMedia(QString const& parent);
    // The words the messages name the current element by ("Asset clip", "Title").
    QString elementWords() const;
    // Names the item at the reader's place, left out, in the import's message.
    void noteLeftOut();
    void passOver(Context& ctx, std::function<void()> const& skip);
    void printWarnings(QString const& heading);
    void checkCancel();
    void relinkFiles();

    int m_depth = 0;
};

void FcpXmlFileImporter::Private::load(QString const& path, QString const& name)
{
    projectName = name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileImporterOpenException(path);
    refuseEntityDeclarations(file);
    if (!projectName.isEmpty())
        labelProjects(file, path);
    reader.setDevice(&file);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("fcpxml"))
                readFcpxml();
            else
                raiseUnexpectedElementError(QStringLiteral("root"));
        }
        checkCancel();
    }
    const bool failed = reader.hasError();
    const QString message = reader.errorString();
    const int line = int(reader.lineNumber());
    reader.setDevice(nullptr);
    if (failed)
        throw FileImporterParseException(message, line);
    // What the reader passed over is logged, whether or not anything came of the document.
    printWarnings(QStringLiteral("Warnings when parsing FCP-X XML file %1").arg(path));
    if (projectsRead == 0 && entryList.isEmpty())
        throw NothingToImportException(
            path,
            QStringLiteral("it holds no project where one is read: in an event, in a library's event or "
                           "in the document itself."));
    if (sequencesRead == 0 && entryList.isEmpty())
        throw NothingToImportException(
            path, QStringLiteral("its project \"%1\" holds no sequence.").arg(lastProjectName));
    relinkFiles();
}

QStringList FcpXmlFileImporter::Private::GetProjectNames(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileImporterOpenException(path);
    refuseEntityDeclarations(file);
    QStringList const names = projectLabels(scanProjects(file));
    for (QString const& name : names)
        Logger::Instance().log(Trace, "<load, number of projects in import> project name=%s",
                               name.toLocal8Bit().constData());
    return names;
}

void FcpXmlFileImporter::Private::labelProjects(QFile& file, QString const& path)
{
    std::vector<ProjectPlace> const places = scanProjects(file);
    file.seek(0);
    QStringList const labels = projectLabels(places);
    QStringList sameName;
    for (size_t i = 0; i < places.size(); ++i) {
        projectLabelAt[places[i].offset] = labels[int(i)];
        if (places[i].name == projectName)
            sameName << labels[int(i)];
    }
    // A name that stands for two projects would read both onto one timeline.
    if (!labels.contains(projectName) && sameName.size() > 1)
        throw NothingToImportException(
            path, QStringLiteral("%1 of its projects are named \"%2\" (%3); the import cannot choose "
                                 "between them.")
                      .arg(sameName.size())
                      .arg(projectName, sameName.join(QStringLiteral(", "))));
}

bool FcpXmlFileImporter::Private::projectChosen() const
{
    if (projectName.isEmpty())
        return true;
    const auto label = projectLabelAt.find(reader.characterOffset());
    return (label != projectLabelAt.end() ? label->second : attribute("name")) == projectName;
}

void FcpXmlFileImporter::Private::readFcpxml()
{
    version = attribute("version");
    const int d = version.indexOf(QLatin1Char('d'));
    if (d >= 0)
        version = version.left(d);
    int major = 0;
    int minor = 0;
    if (version.contains(QLatin1Char('.'))) {
        const QStringList parts = version.split(QLatin1Char('.'));
        major = parts[0].toInt();
        minor = parts.size() > 1 ? parts[1].toInt() : 0;
    }
    if (minor > 7 || major > 1) {
        reader.raiseError(QStringLiteral("Unknown FCPXML version: supported are 1.0 - 1.7."));
        return;
    }
    rootBin = boost::make_shared<EditEntryBin>();
    BinPtr documentBin = boost::make_shared<EditEntryBin>();
    rootBin->items.append(documentBin);
    SequencePtr sequence = boost::make_shared<EditEntrySequence>();
    sequence->name = projectName;
    documentBin->items.append(sequence);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Up to 1.3 a project may stand alone with its own resources; a 1.3 document may also hold
            // the resources and library later versions hold.
            if (minor <= 3 && reader.name() == QLatin1String("project")) {
                readProject(documentBin, sequence);
            } else if (minor <= 3 && reader.name() != QLatin1String("resources") &&
                       reader.name() != QLatin1String("library")) {
                raiseUnexpectedElementError(QStringLiteral("fcpxml"));
            } else if (reader.name() == QLatin1String("resources")) {
                readResources();
            } else if (reader.name() == QLatin1String("library")) {
                readLibrary(documentBin, sequence);
            } else if (reader.name() == QLatin1String("event")) {
                // Events and projects outside a library are read as they are within one.
                readEvent(documentBin, sequence);
            } else if (reader.name() == QLatin1String("project")) {
                ProjectEntryContainer container(documentBin);
                Context ctx;
                readEventProject(*documentBin, container, ctx, sequence);
            }
        }
        checkCancel();
    }
    rebuildTracks(*sequence);
}

void FcpXmlFileImporter::Private::rebuildTracks(EditEntrySequence& sequence)
{
    // One element's picture and sound (an entry placed on both kinds of lane) come in as one group.
    std::set<EditEntry const*> pictures;
    for (auto const& lane : sequence.videoLanes)
        for (auto const& entry : lane.second->entries)
            pictures.insert(entry.get());
    int pieces = 0;
    for (auto const& lane : sequence.audioLanes)
        for (auto const& entry : lane.second->entries) {
            if (!pictures.count(entry.get()) || !entry->editId.isEmpty())
                continue;
            entry->editId = QStringLiteral("piece-%1").arg(++pieces);
            sequence.linkGroups[entry->editId] = new SlugGroup();
        }
    sequence.tracks.clear();
    for (auto const& lane : sequence.videoLanes)
        sequence.tracks.append(lane.second);
    for (auto it = sequence.audioLanes.rbegin(); it != sequence.audioLanes.rend(); ++it) {
        sequence.tracks.append(it->second);
        // A sound's every channel on a track of its own below its lane, the channels of one sound a group.
        QList<boost::shared_ptr<EditEntrySequenceTrack>> channels;
        for (auto const& entry : it->second->entries) {
            if (!entry->wholeSound)
                continue;
            entry->soundChannels = 1;
            const int count = std::min(entry->file->listChannels, 32);
            if (count > 1 && entry->editId.isEmpty()) {
                entry->editId = QStringLiteral("piece-%1").arg(++pieces);
                sequence.linkGroups[entry->editId] = new SlugGroup();
            }
            for (int channel = 2; channel <= count; ++channel) {
                while (channels.size() < channel - 1) {
                    channels.append(boost::make_shared<EditEntrySequenceTrack>());
                    channels.back()->isVideo = false;
                    channels.back()->disabled = it->second->disabled;
                }
                auto one = boost::make_shared<EditEntry>(*entry);
                one->soundChannels = std::uint64_t(1) << (channel - 1);
                one->sourceTrack = channel;
                channels[channel - 2]->entries.append(one);
                entryList.append(one);
            }
        }
        sequence.tracks.append(channels);
    }
    // The primary storyline is the main edit, whatever lanes stand below it.
    auto const primary = sequence.videoLanes.find(0);
    sequence.mainTrack = primary != sequence.videoLanes.end() ? primary->second : nullptr;
}

void FcpXmlFileImporter::Private::readResources()
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<readresources> entry");
    readChildren({"resources"}, [this](QStringRef const& name) {
        if (name == QLatin1String("asset"))
            readAsset();
        else if (name == QLatin1String("format"))
            readFormat();
        else if (name == QLatin1String("media"))
            readMedia();
        else if (name == QLatin1String("effect") || name == QLatin1String("projectRef"))
            reader.skipCurrentElement();
        else
            raiseUnexpectedElementWarning(QStringLiteral("resources"));
    });
}

void FcpXmlFileImporter::Private::readFormat()
{
    Logger::Instance().log(Trace, "<readformat> entry");
    Format format;
    format.id = attribute("id");
    Ratio duration;
    format.frameDuration = attribute("frameDuration");
    convertDurationToRatio(format.frameDuration, duration);
    format.rate.num = duration.den;
    format.rate.den = duration.num;
    format.width = attribute("width").toInt();
    format.height = attribute("height").toInt();
    formats[format.id] = format;
    reader.skipCurrentElement();
}

void FcpXmlFileImporter::Private::readAsset()
{
    Asset asset;
    asset.id = attribute("id");
    asset.path = QUrl::fromEncoded(attribute("src").toUtf8(), QUrl::TolerantMode).path(QUrl::FullyDecoded);
    asset.name = assetName(asset.path);
    asset.start = attribute("start");
    // Each of its sources holds that many channels; a channel past them all is none of its.
    asset.channels = std::clamp(attribute("audioChannels").toInt(nullptr, 10), 0, 64) *
                     std::clamp(attribute("audioSources").toInt(nullptr, 10), 1, 64);
    const auto format = formats.find(attribute("format"));
    if (format != formats.end()) {
        asset.size = QSize(format->second.width, format->second.height);
        asset.rate = format->second.rate;
    }
    assets[asset.id] = asset;
    reader.skipCurrentElement();
}

void readStartTimecode(EditEntry& entry, QString const& path);
void readAssetSource(EditEntry& entry, Asset const& asset, Ratio const& rate);

void FcpXmlFileImporter::Private::readMedia()
{
    const QString id = attribute("id");
    Compound compound;
    readChildren({"media"}, [&](QStringRef const& name) {
        if (name != QLatin1String("sequence")) {
            reader.skipCurrentElement();
            return;
        }
        compound.tcStart = attribute("tcStart");
        readChildren({"sequence"}, [&](QStringRef const& inner) {
            if (inner != QLatin1String("spine")) {
                reader.skipCurrentElement();
                return;
            }
            readChildren({"spine"}, [&](QStringRef const& item) {
                if (compound.asset.isEmpty() && item == QLatin1String("asset-clip")) {
                    compound.asset = attribute("ref");
                    compound.name = attribute("name");
                    compound.offset = attribute("offset");
                    compound.start = attribute("start");
                    compound.sound = hasAttribute("audioRole");
                }
                reader.skipCurrentElement();
            });
        });
    });
    if (!id.isEmpty() && !compound.asset.isEmpty())
        compounds[id] = compound;
}

void FcpXmlFileImporter::Private::readRefClip(EntryContainer& container, Context& ctx)
{
    const QString name = attribute("name");
    const auto compound = compounds.find(attribute("ref"));
    const auto asset = compound == compounds.end() ? assets.end() : assets.find(compound->second.asset);
    QStringList unusable;
    for (char const* time : {"offset", "start", "duration"})
        if (hasAttribute(time) && !isUsableTime(time, attribute(time)))
            unusable << QLatin1String(time);
    if (asset == assets.end() || !ctx.format || !hasAttribute("duration") || !unusable.isEmpty()) {
        passOver(ctx, [&] { raiseUnexpectedElementWarning(QStringLiteral("spine")); });
        return;
    }
    // On the storyline, the compound stands at its own offset as any clip does.
    if (ctx.storyline && ctx.offset == low32(ctx.position) && hasAttribute("offset")) {
        const std::int64_t own = toFrameCount(attribute("offset"), ctx.format->rate) - ctx.origin;
        ctx.position = own;
        ctx.offset = low32(own);
    }
    Ratio const& rate = ctx.format->rate;
    Compound const& inner = compound->second;
    // Its length is the parent's frames it stands over.
    const std::int64_t duration = toFrameCount(attribute("duration"), rate);
    auto entry = boost::make_shared<EditEntry>();
    entry->file = boost::make_shared<ImporterFileResource>();
    entry->name = asset->second.name;
    entry->file->setPath(asset->second.path);
    readStartTimecode(*entry, asset->second.path);
    // Every start is a time of the asset shown, counted at its own rate: the compound's time runs with its
    // first clip's from the clip's offset.
    Ratio const& own = assetRate(asset->second, rate);
    auto ownFrames = [&](QString const& text) { return isUsableTime(text) ? toFrameCount(text, own) : 0; };
    auto const orZero = [](QString const& time) { return isUsableTime(time) ? time : QStringLiteral("0s"); };
    const QString shown = orZero(hasAttribute("start") ? attribute("start") : inner.tcStart);
    const std::int64_t into = std::max<std::int64_t>(0, framesBetween(orZero(inner.offset), shown, own));
    readAssetSource(*entry, asset->second, own);
    entry->recordIn = ctx.offset;
    entry->sourceIn =
        std::max<std::int64_t>(0, ownFrames(inner.start) - ownFrames(asset->second.start)) + into;
    entry->sourceOut = entry->sourceIn + duration - 1;
    container.addEntry(entry, ctx.lane, true);
    entryList.append(entry);
    // Its first clip's sound comes with its picture, as an asset clip's does.
    if (inner.sound)
        bringWholeSound(*entry, asset->second, ctx.format);
    notes.append(QStringLiteral("Compound clip \"%1\" comes in as its first clip \"%2\" for its length; the "
                                "rest of its contents is not imported.")
                     .arg(name, inner.name.isEmpty() ? asset->second.name : inner.name));
    reader.skipCurrentElement();
    ctx.offset = low32(std::int64_t(ctx.offset) + duration);
    ctx.position += duration;
}

void FcpXmlFileImporter::Private::readLibrary(BinPtr& bin, SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    readChildren({"library"}, [&](QStringRef const& name) {
        if (name == QLatin1String("event"))
            readEvent(bin, sequence);
        else
            raiseUnexpectedElementWarning(QStringLiteral("library"));
    });
}

void FcpXmlFileImporter::Private::readEvent(BinPtr& bin, SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<event> entry");
    bin->name = attribute("name");
    // The sequence is named after the event of the project read, not after a later one.
    if (sequencesRead == 0)
        sequence->name = bin->name;
    ProjectEntryContainer container(bin);
    Context ctx;
    readChildren({"event"}, [&](QStringRef const& name) {
        if (name == QLatin1String("clip")) {
            readClip(*bin, container, ctx, sequence);
        } else if (name == QLatin1String("project")) {
            readEventProject(*bin, container, ctx, sequence);
        } else {
            raiseUnexpectedElementWarning(QStringLiteral("event"));
        }
    });
}

void FcpXmlFileImporter::Private::readEventProject(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                                   SequencePtr sequence)
{
    Logger::Instance().log(Trace, "<project 1 4 > entry");
    if (!projectChosen()) {
        reader.skipCurrentElement();
        return;
    }
    ++projectsRead;
    lastProjectName = attribute("name");
    // A project outside any event names its own bin.
    if (bin.name.isEmpty())
        bin.name = attribute("name");
    readChildren({"project"}, [&](QStringRef const& child) {
        if (child == QLatin1String("sequence"))
            readSequence(bin, sequence);
        else if (child == QLatin1String("clip"))
            readClip(bin, container, ctx, sequence);
        else if (child == QLatin1String("audition"))
            readAudition(bin, container, ctx, sequence);
        else if (child == QLatin1String("mc-clip") || child == QLatin1String("ref-clip"))
            skipUnimportedMedia(QStringLiteral("project"));
        else
            raiseUnexpectedElementWarning(QStringLiteral("project"));
    });
}

void FcpXmlFileImporter::Private::readProject(BinPtr& bin, SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<project> entry");
    // Of two projects, only the one chosen comes in; the resources each holds serve them all.
    if (!projectChosen()) {
        readChildren({"project"}, [this](QStringRef const& name) {
            if (name == QLatin1String("resources"))
                readResources();
            else
                reader.skipCurrentElement();
        });
        return;
    }
    ++projectsRead;
    lastProjectName = attribute("name");
    bin->name = lastProjectName;
    ProjectEntryContainer container(bin);
    Context ctx;
    readChildren({"project"}, [&](QStringRef const& name) {
        if (name == QLatin1String("resources"))
            readResources();
        else if (name == QLatin1String("sequence"))
            readSequence(*bin, sequence);
        else if (name == QLatin1String("clip"))
            readClip(*bin, container, ctx, sequence);
        else if (name == QLatin1String("audition"))
            readAudition(*bin, container, ctx, sequence);
        else if (name == QLatin1String("mc-clip") || name == QLatin1String("ref-clip"))
            skipUnimportedMedia(QStringLiteral("project"));
        else
            raiseUnexpectedElementWarning(QStringLiteral("project"));
    });
}

void FcpXmlFileImporter::Private::readSequence(EditEntryBin& bin, SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<sequence> entry");
    ++sequencesRead;
    sequence->name = bin.name;
    readingSequence = true;
    Context ctx;
    if (!hasAttribute("format")) {
        reader.raiseError(QStringLiteral("The sequence element is missing the required format attribute"));
        return;
    }
    if (!lookUpFormat("Unrecognized clip format reference %1", ctx.format))
        return;
    // A sequence at no frame rate would put every item at its first frame.
    if (ctx.format->rate.num <= 0 || ctx.format->rate.den <= 0 || !isUsableTime(ctx.format->frameDuration)) {
        reader.raiseError(
            ctx.format->frameDuration.isEmpty()
                ? QStringLiteral("the sequence's format \"%1\" gives no frame duration").arg(ctx.format->id)
                : QStringLiteral("the sequence's format \"%1\" gives the frame duration \"%2\", "
                                 "which is no frame rate")
                      .arg(ctx.format->id, ctx.format->frameDuration));
        return;
    }
    readFrames("tcStart", ctx.format, ctx.start);
    // The timeline starts at the sequence's start: one before 0 puts the whole edit that much later.
    if (ctx.start < 0)
        notes.append(QStringLiteral("The sequence starts at \"%1\", before 0: the timeline starts there, so "
                                    "the edit comes in %2 later than its times say.")
                         .arg(attribute("tcStart"), fileexport::framesText(-std::int64_t(ctx.start))));
    // The sequence's rate: sound items made for it carry it rather than none.
    sequence->rateNumerator = std::uint64_t(ctx.format->rate.num);
    sequence->rateDenominator = std::uint64_t(ctx.format->rate.den);
    sequence->frameRate = fps(*ctx.format);
    // Its first frame keeps the time code its start names.
    sequence->recordStart = std::max(0, ctx.start);
    ctx.origin = ctx.start;
    SequenceEntryContainer container(sequence, ctx.format);
    readChildren({"sequence"}, [&](QStringRef const& name) {
        if (name == QLatin1String("spine"))
            readSpine(bin, container, ctx, sequence, true);
        else if (name == QLatin1String("note"))
            reader.skipCurrentElement();
        else
            raiseUnexpectedElementWarning(QStringLiteral("sequence"));
    });
}

void FcpXmlFileImporter::Private::readSpine(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                            SequencePtr sequence, bool primary)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<spine> entry");
    Context copy = ctx;
    copy.synchronized = false;
    if (!lookUpFormat("Unrecognized spine format reference %1", copy.format))
        return;
    if (hasAttribute("lane")) {
        copy.lane = low32(std::int64_t(laneAttribute()) + ctx.lane);
        container.addBlankLane(copy.lane);
    }
    std::int64_t offset = 0;
    if (!hasAttribute("offset"))
        copy.offset = low32(ctx.position);
    else if (readTimelineFrame("offset", ctx, offset))
        copy.offset = low32(offset);
    readFrames("start", ctx.format, copy.start);
    copy.storyline = true;
    if (!primary) {
        // A storyline connected to a clip: its offset is a time of the clip, and its own items count from
        // its start (0 unless it gives one), laid from its place.
        copy.start = 0;
        readFrames("start", ctx.format, copy.start);
        copy.origin = std::int64_t(copy.start) - copy.offset;
        copy.position = copy.offset;
        copy.mediaPlaced = false;
    }
    Logger::Instance().log(Trace, "<spine> start=%d", copy.start);
    readChildren({"spine"}, [&](QStringRef const& name) {
        if (name == QLatin1String("clip"))
            readClip(bin, container, copy, sequence);
        else if (name == QLatin1String("asset-clip"))
            readAssetClip(bin, container, copy, sequence);
        else if (name == QLatin1String("audition"))
            readAudition(bin, container, copy, sequence);
        else if (name == QLatin1String("gap"))
            readGap(bin, container, copy, sequence);
        else if (name == QLatin1String("transition"))
            reader.skipCurrentElement();
        else if (name == QLatin1String("audio") || name == QLatin1String("video") ||
                 name == QLatin1String("mc-clip") || name == QLatin1String("title"))
            passOver(copy, [&] { skipUnimportedMedia(QStringLiteral("spine")); });
        else if (name == QLatin1String("ref-clip") && container.isSequence())
            readRefClip(container, copy);
        else if (name == QLatin1String("sync-clip") && container.isSequence())
            readClip(bin, container, copy, sequence);
        else if (name == QLatin1String("ref-clip") || name == QLatin1String("sync-clip"))
            passOver(copy, [&] { raiseUnexpectedElementWarning(QStringLiteral("spine")); });
        else
            raiseUnexpectedElementWarning(QStringLiteral("spine"));
    });
}

void FcpXmlFileImporter::Private::passOver(Context& ctx, std::function<void()> const& skip)
{
    // An item left out still holds its time on the storyline, as a gap does, so the clips after it keep
    // their places.
    int duration = 0;
    const bool timed = readFrames("duration", ctx.format, duration);
    skip();
    if (!timed || duration < 0)
        return;
    if (ctx.offset == low32(ctx.position))
        ctx.offset = low32(std::int64_t(ctx.offset) + duration);
    ctx.position += duration;
}

void FcpXmlFileImporter::Private::readGap(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                          SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Context copy = ctx;
    copy.synchronized = false;
    std::int64_t offset = 0;
    if (!hasAttribute("offset")) {
        copy.offset = low32(ctx.position);
    } else if (readTimelineFrame("offset", ctx, offset)) {
        // A time of the parent placed on the timeline.
        copy.offset = low32(offset);
        Logger::Instance().log(Trace, "<gap> offset=%d,parentstart=%d,newoffset=%d",
                               low32(toFrameCount(attribute("offset"), ctx.format->rate)), ctx.start,
                               copy.offset);
    }
    if (!hasAttribute("start"))
        copy.start = 0;
    else
        readFrames("start", ctx.format, copy.start);
    if (ctx.storyline && hasAttribute("offset") && ctx.format && isUsableTime(attribute("offset")) &&
        ctx.offset == low32(ctx.position)) {
        ctx.position = copy.offset;
        ctx.offset = copy.offset;
    }
    const bool timed = readFrames("duration", ctx.format, copy.duration);
    anchorChildren(copy, copy.offset, copy.start, timed ? copy.duration : 0);
    copy.storyline = false;
    copy.mediaPlaced = false;
    if (timed) {
        // Asset clips lay a storyline from its offset, which then runs with its position: there the gap
        // moves the clips after it on too. A storyline of clips keeps its offset as it was.
        if (ctx.offset == low32(ctx.position))
            ctx.offset = low32(std::int64_t(ctx.offset) + copy.duration);
        ctx.position += copy.duration;
    }
    readChildren({"gap"}, [&](QStringRef const& name) {
        if (name == QLatin1String("audio"))
            readVideoAudio(bin, container, copy, false, sequence);
        else if (name == QLatin1String("video"))
            readVideoAudio(bin, container, copy, true, sequence);
        else if (name == QLatin1String("clip"))
            readClip(bin, container, copy, sequence);
        else if (name == QLatin1String("audition"))
            readAudition(bin, container, copy, sequence);
        else if (name == QLatin1String("spine"))
            readSpine(bin, container, copy, sequence);
        else if (name == QLatin1String("asset-clip") && container.isSequence() && laneAttribute() != 0)
            readConnectedAssetClip(container, copy);
        else if (name == QLatin1String("sync-clip") && container.isSequence())
            readClip(bin, container, copy, sequence);
        else if (name == QLatin1String("mc-clip") || name == QLatin1String("title") ||
                 name == QLatin1String("ref-clip") || name == QLatin1String("sync-clip"))
            skipUnimportedMedia(QStringLiteral("gap"));
        else if (name == QLatin1String("note") || name == QLatin1String("marker"))
            reader.skipCurrentElement();
        else
            raiseUnexpectedElementWarning(QStringLiteral("gap"));
    });
}

void FcpXmlFileImporter::Private::readAudition(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                               SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Context copy = ctx;
    copy.synchronized = false;
    if (hasAttribute("lane"))
        copy.lane = low32(std::int64_t(laneAttribute()) + ctx.lane);
    std::int64_t offset = 0;
    if (!hasAttribute("offset"))
        copy.offset = container.isSequence() ? low32(ctx.position) : 0;
    else if (readTimelineFrame("offset", ctx, offset))
        copy.offset = low32(offset);
    // On a storyline the audition stands at its own place and holds its pick's time there; a pick
    // without an offset stands at the audition's place.
    const bool onStoryline = ctx.storyline && copy.lane == ctx.lane;
    const bool laid = ctx.offset == low32(ctx.position);
    if (onStoryline && laid && hasAttribute("offset") && ctx.format) {
        ctx.position = copy.offset;
        ctx.offset = copy.offset;
    }
    copy.position = copy.offset;
    copy.storyline = false;
    const std::int64_t before = copy.position;
    bool picked = false;
    readChildren({"audition"}, [&](QStringRef const& name) {
        const bool pick = name == QLatin1String("audio") || name == QLatin1String("video") ||
                          name == QLatin1String("clip") || name == QLatin1String("title") ||
                          name == QLatin1String("mc-clip") || name == QLatin1String("asset-clip") ||
                          name == QLatin1String("sync-clip") || name == QLatin1String("ref-clip");
        if (!pick) {
            raiseUnexpectedElementWarning(QStringLiteral("audition"));
            return;
        }
        if (picked) {
            // Only the chosen pick (the first) is in the edit; the others are named.
            notes.append(QStringLiteral("%1 \"%2\" is an audition's pick not chosen; it is not imported.")
                             .arg(elementWords(), attribute("name")));
            reader.skipCurrentElement();
            return;
        }
        picked = true;
        if (name == QLatin1String("audio"))
            readVideoAudio(bin, container, copy, false, sequence);
        else if (name == QLatin1String("video"))
            readVideoAudio(bin, container, copy, true, sequence);
        else if (name == QLatin1String("clip"))
            readClip(bin, container, copy, sequence);
        else if (name == QLatin1String("asset-clip") && onStoryline)
            readAssetClip(bin, container, copy, sequence);
        else if (name == QLatin1String("asset-clip") && container.isSequence())
            readConnectedAssetClip(container, copy);
        else if (name == QLatin1String("sync-clip") && container.isSequence())
            readClip(bin, container, copy, sequence);
        else
            skipUnimportedMedia(QStringLiteral("audition"));
    });
    if (onStoryline && copy.position > before) {
        const std::int64_t held = copy.position - before;
        if (ctx.offset == low32(ctx.position))
            ctx.offset = low32(std::int64_t(ctx.offset) + held);
        ctx.position += held;
    }
}

void FcpXmlFileImporter::Private::readMarker(Context& ctx, bool onTimeline)
{
    // Without a format the marker's time cannot be converted; it is left out, as other conversions are.
    if (!ctx.format) {
        reader.skipCurrentElement();
        return;
    }
    auto marker = MarkerFactory::makeMarker(0, 0, QString(), QString(), QString());
    const std::int64_t f = toFrameCount(attribute("start"), ctx.format->rate);
    const std::int64_t frame = onTimeline ? f - ctx.start + ctx.offset : f - ctx.start;
    marker->setFrameNumber(long(frame));
    marker->setName(attribute("value"));
    marker->setComment(attribute("note"));
    if (ctx.currentEntry)
        ctx.currentEntry->markers.append(marker);
    reader.skipCurrentElement();
}

void FcpXmlFileImporter::Private::readRating(Context& ctx)
{
    const QString value = attribute("value");
    const int rating = value == QLatin1String("favorite") ? 5 : value == QLatin1String("reject") ? 1 : 0;
    if (ctx.currentEntry)
        ctx.currentEntry->rating = rating;
    reader.skipCurrentElement();
}

void FcpXmlFileImporter::Private::readClip(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                           SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<clip> entry");
    Context copy = ctx;
    auto entry = boost::make_shared<EditEntry>();
    entry->file = boost::make_shared<ImporterFileResource>();
    copy.currentEntry = entry;
    copy.pieceAsset.clear();
    copy.synchronized = reader.name() == QLatin1String("sync-clip");
    // A clip on a lane of its own is connected to its parent, holds no time of the parent's and leaves
    // the parent's media its own.
    const bool connected = hasAttribute("lane") && laneAttribute() != 0;
    if (!connected)
        ctx.currentEntry = entry;
    if (!lookUpFormat("Unrecognized clip format reference %1", copy.format))
        return;
    if (hasAttribute("lane"))
        copy.lane = low32(std::int64_t(laneAttribute()) + ctx.lane);
    // On a storyline whose items are laid end to end the clip keeps the storyline's offset in step.
    const bool laid = ctx.storyline && !connected && ctx.offset == low32(ctx.position);
    std::int64_t offset = 0;
    if (!hasAttribute("offset")) {
        copy.offset = container.isSequence() ? low32(ctx.position) : 0;
    } else if (readTimelineFrame("offset", ctx, offset)) {
        copy.offset = low32(offset);
        if (laid && isUsableTime(attribute("offset"))) {
            ctx.position = offset;
            ctx.offset = copy.offset;
        }
    }
    if (readFrames("duration", ctx.format ? ctx.format : copy.format, copy.duration) && !connected) {
        ctx.position += copy.duration;
        if (laid)
            ctx.offset = low32(ctx.position);
    }
    if (!hasAttribute("start"))
        copy.start = 0;
    else
        readFrames("start", copy.format, copy.start);
    copy.storyline = false;
    copy.mediaPlaced = false;
    anchorChildren(copy, copy.offset, copy.start, copy.duration);
    readChildren({"clip", "asset-clip", "sync-clip"}, [&](QStringRef const& name) {
        if (name == QLatin1String("spine") && !readingSequence)
            reader.skipCurrentElement();
        else if (name == QLatin1String("metadata") && container.isSequence() && sequence)
            readGroupKey(*entry, *sequence);
        else
            readClipChild(name, bin, container, copy, sequence, false);
    });
}

void FcpXmlFileImporter::Private::readGroupKey(EditEntry& entry, EditEntrySequence& sequence)
{
    readChildren({"metadata"}, [&](QStringRef const& name) {
        if (name == QLatin1String("md") && attribute("key") == QLatin1String(fileexport::GroupMetadataKey) &&
            !attribute("value").isEmpty()) {
            entry.editId = QStringLiteral("group-") + attribute("value");
            SlugGroup*& group = sequence.linkGroups[entry.editId];
            if (!group)
                group = new SlugGroup();
        }
        reader.skipCurrentElement();
    });
}

void FcpXmlFileImporter::Private::readClipChild(QStringRef const& name, EditEntryBin& bin,
                                                EntryContainer& container, Context& copy,
                                                SequencePtr sequence, bool onTimeline)
{
    if (name == QLatin1String("spine")) {
        readSpine(bin, container, copy, sequence);
    } else if (name == QLatin1String("marker"))
        readMarker(copy, onTimeline);
    else if (name == QLatin1String("rating"))
        readRating(copy);
    else if (name == QLatin1String("audio"))
        readVideoAudio(bin, container, copy, false, sequence);
    else if (name == QLatin1String("video"))
        readVideoAudio(bin, container, copy, true, sequence);
    else if (name == QLatin1String("clip"))
        readClip(bin, container, copy, sequence);
    else if (name == QLatin1String("audition"))
        readAudition(bin, container, copy, sequence);
    else if (name == QLatin1String("gap"))
        readGap(bin, container, copy, sequence);
    else if (name == QLatin1String("asset-clip") && container.isSequence() &&
             (laneAttribute() != 0 || copy.synchronized))
        readConnectedAssetClip(container, copy);
    else if (name == QLatin1String("sync-clip") && container.isSequence() && laneAttribute() != 0)
        readClip(bin, container, copy, sequence);
    else if (name == QLatin1String("mc-clip") || name == QLatin1String("title") ||
             name == QLatin1String("ref-clip") || name == QLatin1String("sync-clip"))
        skipUnimportedMedia(QStringLiteral("clip"));
    else if (isSkippedClipChild(name))
        reader.skipCurrentElement();
    else
        raiseUnexpectedElementWarning(QStringLiteral("clip"));
}

void FcpXmlFileImporter::Private::advanceParent(Context& ctx, Context const& copy)
{
    ctx.start = copy.start;
    ctx.duration = copy.duration;
    ctx.position = copy.position + copy.duration;
    ctx.offset = low32(std::int64_t(ctx.offset) + copy.duration);
}

bool FcpXmlFileImporter::Private::lookUpFormat(char const* message, Format const*& format)
{
    if (!hasAttribute("format"))
        return true;
    const auto found = formats.find(attribute("format"));
    if (found == formats.end()) {
        reader.raiseError(QString::fromLatin1(message).arg(attribute("format")));
        return false;
    }
    format = &found->second;
    return true;
}

bool FcpXmlFileImporter::Private::readFrames(char const* name, Format const* format, int& frames) const
{
    if (!format || !hasAttribute(name))
        return false;
    frames = low32(toFrameCount(attribute(name), format->rate));
    return true;
}

Asset const* FcpXmlFileImporter::Private::findAsset()
{
    if (!hasAttribute("ref")) {
        reader.raiseError(QStringLiteral("Video element missing required ref attribute"));
        return nullptr;
    }
    const auto found = assets.find(attribute("ref"));
    if (found == assets.end()) {
        reader.raiseError(QStringLiteral("Unrecognized video asset reference %1").arg(attribute("ref")));
        return nullptr;
    }
    return &found->second;
}

Asset const* FcpXmlFileImporter::Private::completeMedia(EditEntry& entry)
{
    Asset const* asset = findAsset();
    if (!asset)
        return nullptr;
    entry.name = asset->name;
    entry.file->setPath(asset->path);
    return asset;
}

// Only a movie in lower-case ".mov" is looked into; the first time code found for an entry stays.
void readStartTimecode(EditEntry& entry, QString const& path)
{
    if (!entry.file->startTimecode.isEmpty() || !path.endsWith(QLatin1String(".mov")))
        return;
    QuicktimeParserModule::QuicktimeParser parser;
    QString error;
    if (!parser.loadFile(path, error)) {
        Logger::Instance().log(Logger::LevelWarning, "Unable to load QuickTime file %s: %s",
                               path.toLocal8Bit().constData(), error.toLocal8Bit().constData());
        return;
    }
    const QString timecode = parser.getTimecodeString();
    if (!timecode.isEmpty())
        entry.file->startTimecode = timecode;
}

// Where the asset is and the time code of its first frame, its start: a clip that is not there keeps both.
void readAssetSource(EditEntry& entry, Asset const& asset, Ratio const& rate)
{
    entry.file->listPath = asset.path;
    entry.file->listFrameSize = asset.size;
    if (asset.rate.num > 0 && asset.rate.den > 0) {
        entry.file->listRateNumerator = std::uint64_t(asset.rate.num);
        entry.file->listRateDenominator = std::uint64_t(asset.rate.den);
    }
    if (rate.num <= 0 || rate.den <= 0 || !isUsableTime(asset.start))
        return;
    const std::int64_t frames = toFrameCount(asset.start, rate);
    if (frames <= 0 || frames > std::numeric_limits<std::int32_t>::max())
        return;
    TimeCode code;
    code.setFromFrameNum(float(double(rate.num) / double(rate.den)), std::int32_t(frames));
    entry.file->listStartTimecode = code.toString();
}

void FcpXmlFileImporter::Private::applyOffsetRule(EditEntry const& entry, Context const& ctx, Context& copy,
                                                  Format const* cf, Format const* clipFormat,
                                                  Format const* projectFormat, bool clampAlways,
                                                  std::int64_t into)
{
    if (!hasAttribute("offset")) {
        copy.offset =
            int(std::clamp<std::int64_t>(std::int64_t(ctx.start) + into, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
    } else if (ctx.format) {
        // Exact arithmetic: at 23.976 a time code an hour in is past what a float holds to the frame.
        const ExactFrames o = toExactFrames(attribute("offset"), ctx.format->rate);
        __int128 result = 0;
        if (cf) {
            const Ratio a = reduced(cf->rate);
            const Ratio b = reduced(ctx.format->rate);
            if (a.num != b.num || a.den != b.den)
                Logger::Instance().log(Logger::LevelCaution,
                                       "Warning: clip framerate of %.3f fps for clip \"%s\" doesn't match "
                                       "project framerate of %.3f fps.",
                                       double(fps(*clipFormat)), entry.name.toLocal8Bit().constData(),
                                       double(fps(*projectFormat)));
            Ratio t;
            t.num = mulDivTruncated(o.num, cf->rate.den, o.den);
            t.den = cf->rate.num;
            const QString seconds = toString(t);
            std::int64_t frames = 0;
            if (isModernVersion()) {
                frames = toFrameCount(seconds, cf->rate);
            } else {
                frames = toFrameCount(seconds, ctx.format->rate);
                if (__int128(ctx.start) - frames < 0)
                    frames = toFrameCount(seconds, cf->rate);
            }
            result = __int128(ctx.start) - frames;
        } else {
            result = startLessFramesTruncated(ctx.start, o);
        }
        result += into;
        copy.offset = result > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                      : result < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                 : int(result);
        if (!clampAlways && !isModernVersion() && copy.offset < 0)
            copy.offset = 0;
    }
    if (clampAlways && copy.offset < 0)
        copy.offset = 0;
}

void FcpXmlFileImporter::Private::readAssetClip(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                                SequencePtr sequence)
{
    (void)container;
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<asset-clip> entry ");
    // Left out as if it were not there: the storyline goes on from where it was.
    if (noteOutsideTimeline(ctx)) {
        reader.skipCurrentElement();
        return;
    }
    // On a storyline whose clips stand where their durations put them, each clip's own offset says where it
    // stands: a clip after one whose duration cannot be read keeps its place.
    if (ctx.storyline && ctx.format && ctx.offset == low32(ctx.position) && !hasAttribute("lane") &&
        hasAttribute("offset") && isUsableTime(attribute("offset"))) {
        const std::int64_t own = toFrameCount(attribute("offset"), ctx.format->rate) - ctx.origin;
        ctx.position = own;
        ctx.offset = low32(own);
    }
    Context copy = ctx;
    readingSequence = true;
    if (!lookUpFormat("Unrecognized clip format reference %1", copy.format))
        return;
    SequenceEntryContainer own(sequence, copy.format);
    auto entry = boost::make_shared<EditEntry>();
    entry->file = boost::make_shared<ImporterFileResource>();
    copy.currentEntry = entry;
    copy.pieceAsset.clear();
    Asset const* asset = completeMedia(*entry);
    if (!asset)
        return;
    // The asset's start and the clip's own start into it are times of the asset, counted at its rate.
    // Without the parent's format (nor the asset's) the asset's start cannot be converted and counts as none.
    Ratio const* const sourceRate = ctx.format            ? &assetRate(*asset, ctx.format->rate)
                                    : asset->rate.num > 0 ? &asset->rate
                                                          : nullptr;
    const std::int64_t assetStart = sourceRate ? toFrameCount(asset->start, *sourceRate) : 0;
    readStartTimecode(*entry, asset->path);
    if (sourceRate)
        readAssetSource(*entry, *asset, *sourceRate);
    if (hasAttribute("lane"))
        copy.lane = low32(std::int64_t(laneAttribute()) + ctx.lane);
    applyOffsetRule(*entry, ctx, copy, copy.format, copy.format, ctx.format, true);
    readFrames("start", ctx.format, copy.start);
    // Its length is the parent's frames it stands over, whatever its own rate; one that cannot be used (the
    // clip is left out below) holds no place, so that the clips after it keep theirs.
    if (readFrames("duration", ctx.format ? ctx.format : copy.format, copy.duration)) {
        if (!isUsableTime("duration", attribute("duration")))
            copy.duration = 0;
        ctx.position += copy.duration;
    }
    readFrames("tcStart", copy.format, copy.start);
    bool audio = false;
    if (hasAttribute("audioRole") && copy.format) {
        copy.lane = ctx.lane;
        audio = true;
    }
    // Its own start counts from its asset's (0 without one): a movie without time code starts at 0s too.
    std::int64_t in = copy.offset;
    if (assetStart > 0 || (hasAttribute("start") && ctx.format) || (hasAttribute("tcStart") && copy.format)) {
        const char* const own = hasAttribute("tcStart") && copy.format ? "tcStart" : "start";
        in = (hasAttribute(own) && sourceRate ? toFrameCount(attribute(own), *sourceRate) : copy.start) -
             assetStart;
        copy.offset = low32(in);
    }
    entry->sourceTrack = std::abs(std::int64_t(copy.lane));
    entry->recordIn = ctx.offset;
    entry->sourceIn = in;
    entry->sourceOut = in + copy.duration - 1;
    // A time that reads as nothing would cut the clip at its first frame: it is left out and named.
    QStringList unusable;
    for (char const* time : {"offset", "start", "duration"})
        if (hasAttribute(time) && !isUsableTime(time, attribute(time)))
            unusable << QStringLiteral("%1 \"%2\"").arg(QLatin1String(time), attribute(time));
    if (!unusable.isEmpty()) {
        notes.append(QStringLiteral("Asset clip \"%1\": its %2 cannot be read; the clip is left out.")
                         .arg(hasAttribute("name") ? attribute("name") : entry->name,
                              unusable.join(QStringLiteral(", "))));
    } else {
        own.addEntry(entry, copy.lane, true);
        entryList.append(entry);
        if (audio)
            bringWholeSound(*entry, *asset, ctx.format);
    }
    // Its connected items count from its start (0 unless it gives one) at its record in.
    const bool started = (hasAttribute("start") && ctx.format) || (hasAttribute("tcStart") && copy.format);
    anchorChildren(copy, entry->recordIn, started ? copy.start : 0, copy.duration);
    copy.storyline = false;
    copy.mediaPlaced = true;
    readChildren({"asset-clip"},
                 [&](QStringRef const& name) { readClipChild(name, bin, own, copy, sequence, true); });
    advanceParent(ctx, copy);
}

bool FcpXmlFileImporter::Private::noteOutsideTimeline(Context const& ctx)
{
    // An unknown format is the caller's error to raise.
    const auto own = formats.find(attribute("format"));
    Format const* format = !hasAttribute("format") ? ctx.format
                           : own != formats.end()  ? &own->second
                                                   : nullptr;
    if (!ctx.format || !format)
        return false;
    constexpr __int128 max = std::numeric_limits<int>::max();
    constexpr __int128 min = std::numeric_limits<int>::min();
    QStringList outside;
    if (hasAttribute("offset") && isUsableTime(attribute("offset"))) {
        const ExactFrames o = toExactFrames(attribute("offset"), ctx.format->rate);
        const __int128 record = o.num / o.den - ctx.origin;
        if (record > max || record < min)
            outside << QStringLiteral("offset \"%1\"").arg(attribute("offset"));
    }
    if (hasAttribute("duration") && isUsableTime(attribute("duration"))) {
        const ExactFrames d = toExactFrames(attribute("duration"), format->rate);
        if (d.num / d.den > max || d.num / d.den < min)
            outside << QStringLiteral("duration \"%1\"").arg(attribute("duration"));
    }
    if (outside.isEmpty())
        return false;
    const auto asset = assets.find(attribute("ref"));
    const QString name = hasAttribute("name")    ? attribute("name")
                         : asset != assets.end() ? asset->second.name
                                                 : attribute("ref");
    notes.append(QStringLiteral("Asset clip \"%1\": its %2 %3 outside any timeline; the clip is left out.")
                     .arg(name, outside.join(QStringLiteral(" and ")),
                          outside.size() > 1 ? QStringLiteral("lie") : QStringLiteral("lies")));
    return true;
}

void FcpXmlFileImporter::Private::anchorChildren(Context& copy, std::int64_t record, std::int64_t localStart,
                                                 std::int64_t length)
{
    copy.origin = localStart - record;
    copy.anchor = record;
    copy.span = length;
}

bool FcpXmlFileImporter::Private::readTimelineFrame(char const* name, Context const& parent,
                                                    std::int64_t& frame) const
{
    if (!parent.format || !hasAttribute(name))
        return false;
    frame = toFrameCount(attribute(name), parent.format->rate) - parent.origin;
    return true;
}

bool FcpXmlFileImporter::Private::placeConnected(EntryContainer& container,
                                                 boost::shared_ptr<EditEntry> const& entry,
                                                 std::int64_t record, std::int64_t sourceIn,
                                                 std::int64_t length, int lane, bool isVideo,
                                                 QString const& name)
{
    // What would lie before the timeline's start is cut off its head.
    if (record < 0) {
        sourceIn -= record;
        length += record;
        record = 0;
    }
    if (length <= 0 || record > std::numeric_limits<int>::max()) {
        notes.append(
            QStringLiteral("Connected clip \"%1\": it lies outside the timeline; the clip is left out.")
                .arg(name));
        return false;
    }
    entry->sourceTrack = std::abs(std::int64_t(lane));
    entry->recordIn = int(record);
    entry->sourceIn = sourceIn;
    entry->sourceOut = sourceIn + length - 1;
    container.addEntry(entry, lane, isVideo);
    entryList.append(entry);
    return true;
}

void FcpXmlFileImporter::Private::readConnectedAssetClip(EntryContainer& container, Context const& parent)
{
    auto entry = boost::make_shared<EditEntry>();
    entry->file = boost::make_shared<ImporterFileResource>();
    Asset const* asset = completeMedia(*entry);
    if (!asset)
        return;
    const QString name = hasAttribute("name") ? attribute("name") : entry->name;
    QStringList unusable;
    for (char const* time : {"offset", "start", "duration"})
        if (hasAttribute(time) && !isUsableTime(time, attribute(time)))
            unusable << QStringLiteral("%1 \"%2\"").arg(QLatin1String(time), attribute(time));
    Format const* format = parent.format;
    if (!lookUpFormat("Unrecognized clip format reference %1", format))
        return;
    if (!parent.format || !format || !hasAttribute("duration") || !unusable.isEmpty()) {
        notes.append(
            QStringLiteral("Connected clip \"%1\": %2; the clip is left out.")
                .arg(name,
                     unusable.isEmpty()
                         ? QStringLiteral("its media or length is not known")
                         : QStringLiteral("its %1 cannot be read").arg(unusable.join(QStringLiteral(", ")))));
        reader.skipCurrentElement();
        return;
    }
    if (noteOutsideTimeline(parent)) {
        reader.skipCurrentElement();
        return;
    }
    readStartTimecode(*entry, asset->path);
    // Its offset is a time of the parent; its start and length are its own.
    std::int64_t record = parent.anchor;
    readTimelineFrame("offset", parent, record);
    Ratio const& rate = format->rate;
    Ratio const& own = assetRate(*asset, rate);
    readAssetSource(*entry, *asset, own);
    const std::int64_t assetStart = toFrameCount(asset->start, own);
    const std::int64_t start = hasAttribute("start") ? toFrameCount(attribute("start"), own) : assetStart;
    const std::int64_t duration = toFrameCount(attribute("duration"), rate);
    const int lane = low32(std::int64_t(laneAttribute()) + parent.lane);
    // Above the storyline it is picture (with its sound too when it has a role); below it, sound. On its
    // parent's own lane (a synchronized clip's), it is the parent's picture.
    const bool picture = lane > 0 || (parent.synchronized && lane == 0);
    const bool sound = lane < 0 || hasAttribute("audioRole");
    const std::int64_t sourceIn = std::max<std::int64_t>(0, start - assetStart);
    const bool placed =
        !picture || placeConnected(container, entry, record, sourceIn, duration, lane, true, name);
    if (sound && placed && picture) {
        bringWholeSound(*entry, *asset, format);
    } else if (sound && placed &&
               placeConnected(container, entry, record, sourceIn, duration, lane, false, name)) {
        // Sound alone: every channel of it, from the first.
        entry->wholeSound = true;
        entry->file->listChannels = std::max(1, asset->channels);
        entry->sourceTrack = 1;
    }
    reader.skipCurrentElement();
}

void FcpXmlFileImporter::Private::readConnectedMedia(EntryContainer& container, Context const& parent,
                                                     Asset const& asset, bool isVideo)
{
    auto entry = boost::make_shared<EditEntry>();
    entry->file = boost::make_shared<ImporterFileResource>();
    entry->name = asset.name;
    entry->file->setPath(asset.path);
    const QString name = hasAttribute("name") ? attribute("name") : asset.name;
    if (!parent.format) {
        notes.append(QStringLiteral("Connected clip \"%1\": its length is not known; the clip is left out.")
                         .arg(name));
        reader.skipCurrentElement();
        return;
    }
    readStartTimecode(*entry, asset.path);
    Ratio const& rate = parent.format->rate;
    Ratio const& own = assetRate(asset, rate);
    readAssetSource(*entry, asset, own);
    std::int64_t record = parent.anchor;
    readTimelineFrame("offset", parent, record);
    const std::int64_t assetStart = toFrameCount(asset.start, own);
    std::int64_t sourceIn = hasAttribute("start") ? toFrameCount(attribute("start"), own) - assetStart : 0;
    std::int64_t length = hasAttribute("duration") ? toFrameCount(attribute("duration"), rate) : parent.span;
    // A part of its parent: what lies outside the parent's own length is not shown.
    if (record < parent.anchor) {
        sourceIn += parent.anchor - record;
        length -= parent.anchor - record;
        record = parent.anchor;
    }
    length = std::min(length, parent.anchor + parent.span - record);
    const int lane = low32(std::int64_t(laneAttribute()) + parent.lane);
    if (placeConnected(container, entry, record, sourceIn, length, lane, isVideo, name) && !isVideo)
        takeSoundChannels(*entry, lane, asset);
    reader.skipCurrentElement();
}

void FcpXmlFileImporter::Private::takeSoundChannels(EditEntry& entry, std::int64_t lane, Asset const& asset)
{
    std::uint64_t mask = 0;
    QStringList kept;
    QStringList unheld;
    for (QString const& part : attribute("srcCh").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int channel = part.trimmed().toInt(&ok, 10);
        if (ok && channel >= 1 && channel <= 32 && (asset.channels <= 0 || channel <= asset.channels)) {
            mask |= std::uint64_t(1) << (channel - 1);
            kept << QString::number(channel);
        } else {
            unheld << part.trimmed();
        }
    }
    entry.soundChannels = mask;
    entry.sourceTrack = mask != 0 ? std::int64_t(TIMELINE::ChannelIndexByMask(mask)) : std::abs(lane);
    if (unheld.isEmpty())
        return;
    // Where the lane's channel is not the asset's either, its first channel plays.
    const bool laneHeld =
        entry.sourceTrack >= 1 && (asset.channels <= 0 || entry.sourceTrack <= asset.channels);
    if (mask == 0 && !laneHeld)
        entry.sourceTrack = 1;
    const QString has = asset.channels > 0 ? QStringLiteral("%1 channel%2")
                                                 .arg(asset.channels)
                                                 .arg(asset.channels == 1 ? QString() : QStringLiteral("s"))
                                           : QStringLiteral("channels 1 to 32 at most");
    const QString plays =
        mask != 0
            ? QStringLiteral("channel%1 %2 of those it names")
                  .arg(kept.size() == 1 ? QString() : QStringLiteral("s"), kept.join(QStringLiteral(", ")))
            : QStringLiteral("channel %1, %2")
                  .arg(entry.sourceTrack)
                  .arg(laneHeld ? QStringLiteral("its lane's") : QStringLiteral("its asset's first"));
    notes.append(QStringLiteral("Sound \"%1\" at frame %2 of lane %3: its srcCh \"%4\" names channel%5 %6, "
                                "which its asset (%7) does not have; it plays %8.")
                     .arg(entry.name)
                     .arg(entry.recordIn)
                     .arg(lane)
                     .arg(attribute("srcCh"), unheld.size() == 1 ? QString() : QStringLiteral("s"),
                          unheld.join(QStringLiteral(", ")), has, plays));
}

void FcpXmlFileImporter::Private::bringWholeSound(EditEntry& entry, Asset const& asset, Format const* format)
{
    entry.withAudio = true;
    entry.soundChannels = 0;
    // Offline, the clip's channels are the asset's (one where it names none).
    entry.file->listChannels = std::max(1, asset.channels);
    if (!format || (!hasAttribute("audioStart") && !hasAttribute("audioDuration")))
        return;
    QStringList unusable;
    for (char const* time : {"audioStart", "audioDuration"})
        if (hasAttribute(time) && !isUsableTime(attribute(time)))
            unusable << QStringLiteral("%1 \"%2\"").arg(QLatin1String(time), attribute(time));
    if (!unusable.isEmpty()) {
        notes.append(
            QStringLiteral("Clip \"%1\": its %2 cannot be read; its sound keeps its picture's range.")
                .arg(hasAttribute("name") ? attribute("name") : entry.name,
                     unusable.join(QStringLiteral(", "))));
        return;
    }
    // Both are times of the clip, as its start is: the sound stands where its own start lies from the
    // picture's.
    const QString start = hasAttribute("start") ? attribute("start") : QStringLiteral("0s");
    if (hasAttribute("audioStart"))
        entry.soundLead = framesBetween(start, attribute("audioStart"), format->rate);
    if (hasAttribute("audioDuration"))
        entry.soundLength = std::max<std::int64_t>(1, toFrameCount(attribute("audioDuration"), format->rate));
}

void FcpXmlFileImporter::Private::readVideoAudio(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                                 bool isVideo, SequencePtr sequence)
{
    const Nesting nesting(*this);
    if (nesting.refused())
        return;
    Logger::Instance().log(Trace, "<video> readvideoaudio entry");
    // Before any clip of its storyline there is no entry to complete; the element is left out.
    if (!ctx.currentEntry) {
        reader.skipCurrentElement();
        return;
    }
    Context copy = ctx;
    EditEntry& entry = *ctx.currentEntry;
    Asset const* asset = findAsset();
    if (!asset)
        return;
    // On a lane of its own, the sound or picture of another asset than its parent's (or any, in an asset
    // clip, whose media is its own) is an item of its own: it must not take the parent's place.
    if (container.isSequence() && hasAttribute("lane") && laneAttribute() != 0 &&
        (ctx.mediaPlaced || (!entry.file->getPath().isEmpty() && entry.file->getPath() != asset->path))) {
        readConnectedMedia(container, ctx, *asset, isVideo);
        return;
    }
    const int lane = hasAttribute("lane") ? low32(std::int64_t(laneAttribute()) + ctx.lane) : ctx.lane;
    if (container.isSequence() && !ctx.pieceAsset.isEmpty() && ctx.pieceAsset == asset->id &&
        (lane != ctx.pieceLane || isVideo != ctx.pieceVideo)) {
        joinPiece(bin, container, ctx, *asset, isVideo, sequence);
        return;
    }
    completeMedia(entry);
    readStartTimecode(entry, asset->path);
    // The clip's points count from its asset's start, which a clip that is away keeps as its own.
    if (Format const* format = ctx.format ? ctx.format : container.format())
        readAssetSource(entry, *asset, assetRate(*asset, format->rate));
    if (hasAttribute("lane")) {
        if (!container.isSequence() && !isVideo)
            return;
        copy.lane = low32(std::int64_t(laneAttribute()) + ctx.lane);
    }
    // The source at the parent's time t is t - offset + start in the asset's time: an element that starts
    // past its asset's start plays that much further into it.
    std::int64_t into = 0;
    if (ctx.format && hasAttribute("start") && isUsableTime(attribute("start")) &&
        (asset->start.isEmpty() || isUsableTime(asset->start)))
        into = toFrameCount(attribute("start"), assetRate(*asset, ctx.format->rate)) -
               (asset->start.isEmpty() ? 0 : toFrameCount(asset->start, assetRate(*asset, ctx.format->rate)));
    applyOffsetRule(entry, ctx, copy, container.format(), ctx.format, container.format(), false, into);
    readFrames("start", ctx.format, copy.start);
    if (readFrames("duration", ctx.format, copy.duration)) {
        if (copy.duration < 0)
            Logger::Instance().log(Logger::LevelInfo, "Duration < 0");
        ctx.position += copy.duration;
    }
    entry.recordIn = ctx.offset;
    if (isVideo)
        entry.sourceTrack = std::abs(std::int64_t(copy.lane));
    else
        takeSoundChannels(entry, copy.lane, *asset);
    entry.sourceIn = copy.offset;
    entry.sourceOut = std::int64_t(copy.offset) + ctx.duration - 1;
    container.addEntry(ctx.currentEntry, copy.lane, isVideo);
    entryList.append(ctx.currentEntry);
    if (container.isSequence() && ctx.pieceAsset.isEmpty()) {
        ctx.pieceAsset = asset->id;
        ctx.pieceLane = copy.lane;
        ctx.pieceVideo = isVideo;
    }
    readMediaChildren(bin, container, ctx, copy, sequence);
    if (container.isSequence())
        advanceParent(ctx, copy);
}

void FcpXmlFileImporter::Private::joinPiece(EditEntryBin& bin, EntryContainer& container, Context& ctx,
                                            Asset const& asset, bool isVideo, SequencePtr sequence)
{
    Context copy = ctx;
    copy.lane = hasAttribute("lane") ? low32(std::int64_t(laneAttribute()) + ctx.lane) : ctx.lane;
    if (!isVideo)
        takeSoundChannels(*ctx.currentEntry, copy.lane, asset);
    container.addEntry(ctx.currentEntry, copy.lane, isVideo);
    entryList.append(ctx.currentEntry);
    readMediaChildren(bin, container, ctx, copy, sequence);
}

void FcpXmlFileImporter::Private::readMediaChildren(EditEntryBin& bin, EntryContainer& container,
                                                    Context& ctx, Context& copy, SequencePtr sequence)
{
    readChildren({"video", "audio", "asset-clip"}, [&](QStringRef const& name) {
        if (name == QLatin1String("audio"))
            readVideoAudio(bin, container, ctx, false, sequence);
        else if (name == QLatin1String("video"))
            readVideoAudio(bin, container, ctx, true, sequence);
        else if (name == QLatin1String("clip"))
            readClip(bin, container, copy, sequence);
        else if (name == QLatin1String("audition"))
            readAudition(bin, container, copy, sequence);
        else if (name == QLatin1String("mc-clip"))
            skipUnimportedMedia(QStringLiteral("video"));
        else if (isSkippedVideoChild(name))
            reader.skipCurrentElement();
        else
            raiseUnexpectedElementWarning(QStringLiteral("video"));
    });
}

void FcpXmlFileImporter::Private::raiseUnexpectedElementError(QString const& parent)
{
    reader.raiseError(
        QStringLiteral("Unexpected element %1 within the element %2").arg(reader.name().toString(), parent));
}

void FcpXmlFileImporter::Private::raiseUnexpectedElementWarning(QString const& parent)
{
    // An element that places media is never lost unnamed.
    static const std::set<QString> media{"clip",    "asset-clip", "ref-clip", "sync-clip",
                                         "mc-clip", "video",      "audio",    "audition"};
    if (media.count(reader.name().toString()))
        noteLeftOut();
    warnings.append(QStringLiteral("    Unexpected element %1 within the element %2")
                        .arg(reader.name().toString(), parent));
    reader.skipCurrentElement();
}

void FcpXmlFileImporter::Private::skipUnimportedMedia(QString const& parent)
{
    const QString ref = attribute("ref");
    const QString name = attribute("name");
    warnings.append(QStringLiteral("    Element %1 \"%2\" (ref %3) within the element %4 is not imported")
                        .arg(reader.name().toString(), name, ref, parent));
    noteLeftOut();
    reader.skipCurrentElement();
}

QString FcpXmlFileImporter::Private::elementWords() const
{
    static const std::pair<char const*, char const*> kinds[] = {
        {"title", "Title"},           {"ref-clip", "Compound clip"},
        {"mc-clip", "Multicam clip"}, {"sync-clip", "Synchronized clip"},
        {"audio", "Audio item"},      {"video", "Video item"},
        {"asset-clip", "Asset clip"}, {"clip", "Clip"}};
    for (auto const& [element, words] : kinds)
        if (reader.name() == QLatin1String(element))
            return QLatin1String(words);
    return reader.name().toString();
}

void FcpXmlFileImporter::Private::noteLeftOut()
{
    notes.append(QStringLiteral("%1 \"%2\" is not imported; its place stays empty.")
                     .arg(elementWords(), attribute("name")));
}

void FcpXmlFileImporter::Private::printWarnings(QString const& heading)
{
    for (QString const& warning : warnings)
        Logger::Instance().log(Logger::LevelCaution, "%s",
                               QStringLiteral("%1:\n%2").arg(heading, warning).toLocal8Bit().constData());
}

void FcpXmlFileImporter::Private::checkCancel()
{
    if (progress && progress->checkCanceled() && !reader.hasError())
        reader.raiseError(QStringLiteral("Canceled by user"));
}

void FcpXmlFileImporter::Private::relinkFiles()
{
    if (!progress)
        return;
    FcpXmlRelinker(entryList, *progress).relinkFiles(searchPaths);
}

FcpXmlFileImporter::FcpXmlFileImporter() : d(boost::make_shared<Private>()) {}

FcpXmlFileImporter::~FcpXmlFileImporter() = default;

void FcpXmlFileImporter::load(QString const& path, QString const& projectName)
{
    d->load(path, projectName);
}

QStringList FcpXmlFileImporter::importNotes() const
{
    return d->notes;
}

EditEntryList FcpXmlFileImporter::getEditEntryList() const
{
    return d->entryList;
}

EditEntryProject FcpXmlFileImporter::getEditEntryProject() const
{
    EditEntryProject project;
    project.root = d->rootBin;
    return project;
}

QStringList FcpXmlFileImporter::GetProjectNames(QString const& path) const
{
    return d->GetProjectNames(path);
}

void FcpXmlFileImporter::setSearchPaths(QStringList const& paths)
{
    d->searchPaths = paths;
}

void FcpXmlFileImporter::setProgress(Progress const* progress)
{
    d->progress = progress;
}

} // namespace import
