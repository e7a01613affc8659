/*
 * Writes timelines and bin items as one xmeml document. save() clears what the last run left,
 * builds the whole tree in memory, and goes on to the file only if no rate was refused on the way.
 * Nodes are built from the top down, sequence to track to clip item, while bins recurse into
 * themselves; clips in a bin and clips on a track both get their content from buildClipLikeNode. A
 * rate the format cannot state does not stop the building: it is noted in m_refusal and looked at
 * once, at the end. The options are read during the build, so they must be set before save().
 */
#include "interchange/XMLFileExporter.h"

#include "clip/kinds/BinClip.h"
#include "clip/kinds/LazyClip.h"
#include "core/Logger.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/TrackCuts.h"
#include "interchange/XMLFileExporterNodes.h"
#include "platform/os/AppleEvents.h"
#include "timeline/SequenceClip.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDomImplementation>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace fileexport {

namespace {

// An xmeml rate: a whole timebase, at 1000/1001 of it when `ntsc`; timebase 0 for a rate the format
// cannot state.
struct RateRow
{
    int timebase;
    bool ntsc;
};

RateRow rateRow(TOVA::framerate_t const& rate)
{
    const ReducedRate reduced = reducedRate(rate.numerator, rate.denominator);
    // A timeline without clips has no rate of its own; its lengths count at the default 24.
    if (reduced.denominator == 0)
        return RateRow{24, false};
    // A whole rate such as 25/1 gives timebase 25 without ntsc. The upper limit is tested before
    // the conversion to int, so a huge numerator cannot overflow it.
    if (reduced.denominator == 1)
        return reduced.numerator <= 1000000 ? RateRow{int(reduced.numerator), false} : RateRow{0, false};
    // 1000/1001 rates, and the decimals cameras write for them (59.94 is 2997/50).
    const double fps = double(reduced.numerator) / double(reduced.denominator);
    // Undoes the 1000/1001 factor to find the nearest whole timebase. 30000/1001 gives 30 exactly;
    // 2997/50 is 59.94, which gives 59.99994 and rounds to 60.
    const double timebase = std::round(fps * 1001.0 / 1000.0);
    // The tolerance is relative, 2e-5 of the rate, to let rounded decimals through without taking
    // in other rates. 59.94 is off by 0.00006 where 0.0012 is allowed. 23.976 passes for timebase
    // 24, but 23.98 is off by 0.004 where 0.0005 is allowed, and 12.5 lies nowhere near
    // 13000/1001; both end as timebase 0.
    if (timebase >= 1.0 && timebase <= 1000000.0 && std::fabs(fps - timebase * 1000.0 / 1001.0) <= fps * 2e-5)
        return RateRow{int(timebase), true};
    return RateRow{0, false};
}

constexpr zarn::os::OSType finalCutSignature = zarn::os::fourCharCode("KeyG");

} // namespace

QString displayFormat(TOVA::framerate_t const& rate)
{
    const RateRow row = rateRow(rate);
    // Drop frame is chosen for 29.97 alone: 59.94 has timebase 60 and so is written as NDF, as are
    // 23.976 and the whole rates.
    return row.timebase == 30 && row.ntsc ? QStringLiteral("DF") : QStringLiteral("NDF");
}

XMLFileExporter::XMLFileExporter(QList<TimelinePtr> const& sequences, QList<LazyClipPtr> const& binItems)
    : m_sequences(sequences), m_binItems(binItems), m_quicktimeSize(-1, -1)
{
}

XMLFileExporter::~XMLFileExporter() = default;

void XMLFileExporter::setBasePath(QString const& path)
{
    m_basePath = path;
}

void XMLFileExporter::encodeQTProxies(std::map<ClipPtr, QString> const& map, int proxyOption)
{
    m_useProxies = true;
    m_substitutions = SubstitutionMap(map.begin(), map.end());
    m_proxyOption = proxyOption;
}

void XMLFileExporter::encodeQuicktimes(std::map<ClipPtr, QString> const& map, QSize const& size)
{
    m_useQuicktimes = true;
    // The same member encodeQTProxies fills, so the later of the two calls decides the map.
    // Neither call clears the other's flag, and the picture size goes by m_useProxies first.
    m_substitutions = SubstitutionMap(map.begin(), map.end());
    m_quicktimeSize = size;
}

void XMLFileExporter::includeFraming(bool on)
{
    m_includeFraming = on;
}

void XMLFileExporter::sendToFcp(bool on)
{
    m_sendToFcp = on;
}

void XMLFileExporter::setColorCompatible(bool on)
{
    m_colorCompatible = on;
}

void XMLFileExporter::setFcpXmlVersion(int version)
{
    m_version = version;
}

// Returns false when a rate was refused or the document could not be saved. True speaks for the
// file alone, not for the sending that may follow.
bool XMLFileExporter::save(QString const& path)
{
    QDomDocument doc(QDomImplementation().createDocumentType(QStringLiteral("xmeml"), QString(), QString()));
    QDomElement root = doc.createElement(QStringLiteral("xmeml"));
    root.setAttribute(QStringLiteral("version"), QString::number(m_version));
    doc.appendChild(root);
    // Everything from here to m_offlineUses belongs to one run. Without the reset a second save on
    // the same exporter would go on counting ids and would fail again on an old refusal.
    m_clipItemCounter = 0;
    m_sequenceCounter = 0;
    m_timelineRates.clear();
    // Keyed by the address of the timeline, so an entry kept past its run could be taken for that
    // of a new timeline at the same address.
    m_otherRateSound.clear();
    m_refusal.clear();
    m_leftOut.clear();
    m_fileTable.clear();
    m_fileIds.clear();
    // Tallied over all the sequences and bin items before the first node is built, so the count is
    // complete even for the first clip written.
    m_offlineUses = OfflineMediaUses();
    for (TimelinePtr const& sequence : m_sequences)
        if (sequence)
            m_offlineUses.add(*sequence);
    for (LazyClipPtr const& item : m_binItems)
        if (item)
            m_offlineUses.add(*item);
    for (TimelinePtr const& sequence : m_sequences)
        root.appendChild(convertTimelineToSequenceNode(doc, sequence));
    for (LazyClipPtr const& item : m_binItems) {
        if (!item)
            continue;
        // A bin at the top becomes a project element; the bins inside it are written by the same
        // function as bin elements.
        if (item->toBinClip()) {
            root.appendChild(convertBinToNode(doc, item, QStringLiteral("project")));
        } else if (const boost::shared_ptr<TOVA::SequenceClip> sequenceClip = item->toSequenceClip()) {
            // A sequence clip without a timeline writes nothing: its branch is already taken, so
            // it does not go on to the plain clip case.
            if (const TimelinePtr timeline = sequenceClip->getSequence())
                root.appendChild(convertTimelineToSequenceNode(doc, timeline));
        } else if (const ClipPtr clip = item->getClip()) {
            root.appendChild(createClipNode(doc, clip, item->getName()));
        }
    }
    // A rate written as another would stretch every length read back; nothing is written instead.
    if (!m_refusal.isEmpty()) {
        Logger::Instance().log(Logger::LevelCaution, "XML export: %s", m_refusal.toUtf8().constData());
        return false;
    }
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (saveDocument(path, head, doc, 4) != DocumentSaveResult::Saved)
        return false;
    // Sent only once the file is saved, with the same head and the same indent of 4.
    if (m_sendToFcp)
        sendtoFCPviaAE(withoutForbiddenXmlCharacters(head + doc.toString(4)));
    return true;
}

QDomElement XMLFileExporter::convertTimelineToSequenceNode(QDomDocument& doc, TimelinePtr timeline)
{
    QDomElement sequence = doc.createElement(QStringLiteral("sequence"));
    // The counter is shared by top-level sequences and those found in bins, so ids stay unique
    // within the document. A timeline reached twice is written twice, under two ids but with the
    // uuid of the same timeline.
    sequence.setAttribute(QStringLiteral("id"), QStringLiteral("Sequence %1").arg(m_sequenceCounter++));
    TOVA::framerate_t rate = m_timelineRates.of(*timeline);
    sequence.appendChild(makeTextNode(doc, QStringLiteral("uuid"), timeline->getId()));
    sequence.appendChild(makeTextNode(doc, QStringLiteral("updatebehavior"), QStringLiteral("replaceoradd")));
    sequence.appendChild(makeTextNode(doc, QStringLiteral("name"), timeline->getName()));
    sequence.appendChild(makeTextNode(doc, QStringLiteral("duration"), qlonglong(timeline->Total())));
    sequence.appendChild(rateNode(doc, rate, timeline->getName()));
    // Its first frame keeps the time code an imported list gave it.
    sequence.appendChild(createTimecodeNode(doc, rate, (unsigned long)timeline->recordStart()));
    // The format's way to say that no in or out point is set.
    sequence.appendChild(makeTextNode(doc, QStringLiteral("in"), -1));
    sequence.appendChild(makeTextNode(doc, QStringLiteral("out"), -1));
    QDomElement media = doc.createElement(QStringLiteral("media"));
    QDomElement video = doc.createElement(QStringLiteral("video"));
    const QList<boost::shared_ptr<TIMELINE::Track>> tracks = timeline->getTracks();
    // Splits the one list of tracks: those below this index are video, those from it on are audio.
    const int audioIndex = timeline->audioTrackIdx();
    // Video tracks go out from the highest index down to 0, audio tracks upwards. With an index of
    // 3 and five tracks, video is written as 2, 1, 0 and audio as 3, 4. The size test covers an
    // index that lies beyond the end of the list.
    for (int i = audioIndex - 1; i >= 0; --i) {
        if (i < tracks.size())
            video.appendChild(createTrackNode(doc, tracks.at(i), timeline));
    }
    video.appendChild(createFormatNode(doc, timeline));
    QDomElement audio = doc.createElement(QStringLiteral("audio"));
    for (int i = audioIndex; i < tracks.size(); ++i)
        audio.appendChild(createTrackNode(doc, tracks.at(i), timeline));
    media.appendChild(video);
    media.appendChild(audio);
    sequence.appendChild(media);
    sequence.appendChild(makeTextNode(doc, QStringLiteral("ismasterclip"), QStringLiteral("FALSE")));
    return sequence;
}

// Writes a bin and, by calling itself, the bins within it. An item that is null or not a bin gives
// a null element, which callers must not take for an empty bin; a bin without contents still gets
// its children element.
QDomElement XMLFileExporter::convertBinToNode(QDomDocument& doc, LazyClipPtr const& item,
                                              QString const& elementName)
{
    if (!item)
        return QDomElement();
    const boost::shared_ptr<TOVA::BinClip> bin = item->toBinClip();
    if (!bin)
        return QDomElement();
    QDomElement element = doc.createElement(elementName);
    element.appendChild(createIdElement(doc, *bin));
    const QDomElement labels = createLabelsElement(doc, *bin);
    if (!labels.isNull())
        element.appendChild(labels);
    element.appendChild(makeTextNode(doc, QStringLiteral("name"), item->getName()));
    QDomElement children = doc.createElement(QStringLiteral("children"));
    for (LazyClipPtr const& child : bin->getContents()) {
        if (!child)
            continue;
        // Stays null for a child with nothing to write, such as a sequence clip without a
        // timeline, and the test after the branches then leaves that child out.
        QDomElement node;
        if (child->isBinClip()) {
            node = convertBinToNode(doc, child, QStringLiteral("bin"));
        } else if (child->isSequenceClip()) {
            const boost::shared_ptr<TOVA::SequenceClip> sequenceClip = child->toSequenceClip();
            const TimelinePtr timeline = sequenceClip ? sequenceClip->getSequence() : TimelinePtr();
            if (timeline) {
                node = convertTimelineToSequenceNode(doc, timeline);
                // The labels belong to the bin's sequence clip, which
                // convertTimelineToSequenceNode never sees as it is given only the timeline; so
                // they are added here.
                const QDomElement labels = createLabelsElement(doc, *sequenceClip);
                if (!labels.isNull())
                    node.appendChild(labels);
            }
        } else if (const ClipPtr clip = child->getClip()) {
            node = createClipNode(doc, clip, child->getName());
        }
        if (!node.isNull())
            children.appendChild(node);
    }
    element.appendChild(children);
    return element;
}

QDomElement XMLFileExporter::createClipNode(QDomDocument& doc, ClipPtr const& clip, QString const& name)
{
    QDomElement element = doc.createElement(QStringLiteral("clip"));
    // buildClipLikeNode works on slugs, so a clip that lies on no track is wrapped in one with
    // zeros for its numbers. The false passed next sets this node apart from a clip item, for
    // which createClipitemNode passes true.
    const SlugPtr slug(new TIMELINE::Slug(clip, 0, 0, 0));
    buildClipLikeNode(doc, element, name, slug, clip->frame_rate_ex(), false);
    return element;
}

QDomElement XMLFileExporter::createClipitemNode(QDomDocument& doc, SlugPtr slug, QString const& name,
                                                TimelinePtr timeline, std::int64_t frames)
{
    QDomElement element = doc.createElement(QStringLiteral("clipitem"));
    // The rate is the clip's own, which may differ from the timeline's. An empty slug has no clip
    // to ask, so it takes the timeline's rate.
    const TOVA::framerate_t rate =
        slug->isEmpty() ? m_timelineRates.of(*timeline) : slug->getClip()->frame_rate_ex();
    buildClipLikeNode(doc, element, name, slug, rate, true, frames, timeline);
    return element;
}

// Builds the rate element and checks the rate on the way. Only the first refusal is kept, so the
// message names the first owner met. The node is returned even for a refused rate, with timebase
// 0, so callers need no error path; save() must then discard the tree.
QDomElement XMLFileExporter::rateNode(QDomDocument& doc, TOVA::framerate_t& rate, QString const& owner)
{
    if (rateRow(rate).timebase == 0 && m_refusal.isEmpty())
        m_refusal =
            QStringLiteral("\"%1\" runs at %2 frames per second, which an xmeml document cannot state: "
                           "its rates are whole numbers of frames per second, or such a number times "
                           "1000/1001. Nothing was written.")
                .arg(owner,
                     rateText(rate.denominator == 0 ? 0.0
                                                    : double(rate.numerator) / double(rate.denominator)));
    return createRateNode(doc, rate);
}

QDomElement XMLFileExporter::createRateNode(QDomDocument& doc, TOVA::framerate_t& rate)
{
    const RateRow row = rateRow(rate);
    QDomElement element = doc.createElement(QStringLiteral("rate"));
    element.appendChild(makeTextNode(doc, QStringLiteral("ntsc"), trueFalse(row.ntsc)));
    element.appendChild(makeTextNode(doc, QStringLiteral("timebase"), row.timebase));
    return element;
}

QDomElement XMLFileExporter::createTimecodeNode(QDomDocument& doc, TOVA::framerate_t& rate,
                                                unsigned long frame)
{
    QDomElement element = doc.createElement(QStringLiteral("timecode"));
    // Built without the check in rateNode, as there is no owner's name here for a message.
    // convertTimelineToSequenceNode has passed the same rate through rateNode just before.
    element.appendChild(createRateNode(doc, rate));
    element.appendChild(makeTextNode(doc, QStringLiteral("frame"), qlonglong(frame)));
    element.appendChild(makeTextNode(doc, QStringLiteral("source"), QStringLiteral("source")));
    element.appendChild(makeTextNode(doc, QStringLiteral("displayformat"), displayFormat(rate)));
    return element;
}

QDomElement XMLFileExporter::createFormatNode(QDomDocument& doc, TimelinePtr timeline)
{
    QDomElement element = doc.createElement(QStringLiteral("format"));
    element.appendChild(createSampleCharacteristicsNode(doc, timeline));
    return element;
}

QDomElement XMLFileExporter::createSampleCharacteristicsNode(QDomDocument& doc, TimelinePtr timeline)
{
    // With proxies in use the size stays at -1 by -1 and is written so. Otherwise the size given
    // to encodeQuicktimes comes first, then the size held in the project, and maxSourcesize serves
    // only when the held width or height is not positive.
    QSize size(-1, -1);
    if (!m_useProxies) {
        // The clips' sizes as the project holds them, so that the media away leave it as it is.
        const QSize held = timelinePictureSize(*timeline);
        size = m_useQuicktimes ? m_quicktimeSize
                               : (held.width() > 0 && held.height() > 0 ? held : timeline->maxSourcesize(false));
    }
    TOVA::framerate_t rate = m_timelineRates.of(*timeline);
    QDomElement element = doc.createElement(QStringLiteral("samplecharacteristics"));
    element.appendChild(makeTextNode(doc, QStringLiteral("width"), size.width()));
    element.appendChild(makeTextNode(doc, QStringLiteral("height"), size.height()));
    element.appendChild(makeTextNode(doc, QStringLiteral("pixelaspectratio"), QStringLiteral("square")));
    element.appendChild(makeTextNode(doc, QStringLiteral("fielddominance"), QStringLiteral("none")));
    element.appendChild(rateNode(doc, rate, timeline->getName()));
    return element;
}

// Trimming comes before the test for left-out sound, so a sound that is not written still shortens
// the clip it overlaps. The trimmed length travels in cut.frames; the slug itself is not changed
// and may be longer.
QDomElement XMLFileExporter::createTrackNode(QDomDocument& doc, boost::shared_ptr<TIMELINE::Track> track,
                                             TimelinePtr timeline)
{
    QDomElement element = doc.createElement(QStringLiteral("track"));
    // Readers lay clip items by their start and end: an overlap (a dissolve) is written as a cut.
    for (TrackCut const& cut : cutsOfTrack(*track, "XML"))
        if (!soundLeftOut(*cut.slug, *timeline))
            element.appendChild(createClipitemNode(doc, cut.slug, QString(), timeline, cut.frames));
    element.appendChild(makeTextNode(doc, QStringLiteral("enabled"), trueFalse(track->isVisible())));
    element.appendChild(makeTextNode(doc, QStringLiteral("locked"), trueFalse(track->isLocked())));
    return element;
}

// A true answer has a side effect: the notes for that timeline are added to m_leftOut.
bool XMLFileExporter::soundLeftOut(TIMELINE::Slug const& slug, TIMELINE::TimeLine_Core const& timeline)
{
    auto found = m_otherRateSound.find(&timeline);
    // One OtherRateSound is built per timeline, at the first question about it, and reused for its
    // other slugs and tracks.
    if (found == m_otherRateSound.end())
        found = m_otherRateSound.emplace(&timeline, OtherRateSound(timeline)).first;
    if (!found->second.leftOut(slug))
        return false;
    // notes() is gone through again for each slug left out, so lines already collected must be
    // skipped or they would pile up.
    for (QString const& note : found->second.notes())
        if (!m_leftOut.contains(note))
            m_leftOut.append(note);
    return true;
}

// A failed send is logged and not reported to the caller, which has already saved the file.
void XMLFileExporter::sendtoFCPviaAE(QString const& text)
{
    using namespace zarn::os;
    AppleEvent event(finalCutSignature, finalCutSignature, fourCharCode("iXML"));
    event.putParameter(fourCharCode("xmlD"), fourCharCode("utf8"), text.toUtf8());
    // The null pointer means that no reply is collected, unlike in requestFCPProjectList; the
    // status covers the sending, not what the application makes of the text.
    const int status = event.send(0x21, 1, -1, nullptr);
    if (status != AppleEventOk)
        Logger::Instance().log(Logger::LevelInfo, "Unable to send XML to FCP. AESend error: %d", status);
}

QList<QString> XMLFileExporter::requestFCPProjectList()
{
    using namespace zarn::os;
    QList<QString> paths;
    AppleEvent event(finalCutSignature, finalCutSignature, fourCharCode("fcLP"));
    AppleEvent reply;
    const int status = event.send(3, 1, -1, &reply);
    if (status != AppleEventOk) {
        Logger::Instance().log(Logger::LevelInfo, "Unable to send FCP project list request. AESend error: %d",
                               status);
    } else {
        // A successful send is not yet a successful request: the application can put an error
        // number of its own in the reply, so that is looked at separately.
        QByteArray number;
        const int read = reply.getParameter(fourCharCode("errn"), fourCharCode("long"), number);
        if (read != AppleEventOk) {
            Logger::Instance().log(Logger::LevelInfo,
                                   "Unable to extract keyErrorNumber. AEGetParamPtr error: %d", read);
        } else if (number.size() == 4) {
            std::int32_t value = 0;
            // Copied byte by byte because the array's data need not be aligned for a 32-bit
            // integer. The size test before it keeps the copy within the array; a value of 0 means
            // no error and is not logged.
            memcpy(&value, number.constData(), sizeof value);
            if (value != 0)
                Logger::Instance().log(Logger::LevelInfo, "Unable to extract keyErrorNumber. Error: %d",
                                       value);
        }
    }
    // The reply's "fcOP" list names the open projects; no application answers here, so it holds none.
    return paths;
}

} // namespace fileexport
