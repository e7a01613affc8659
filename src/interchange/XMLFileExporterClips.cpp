/*
 * Turns one slug into the XML that places it in a sequence or bin: timing, notes, markers, framing
 * filters, links and the medium behind it. buildClipLikeNode drives the work and appends to an
 * element its caller made. It calls createFileNode, which describes a medium in full at its first
 * use, with the help of the time code and media builders, and writes a bare id at later uses. The
 * output therefore depends on call order: the counters, m_fileTable and m_fileIds change as
 * elements are built, so an element that is built and then dropped still alters those that follow.
 */
#include "audio/ClipBaseAudio.h"
#include "clip/Clip.h"
#include "clip/ClipLabel.h"
#include "clip/ClipZarnInfo.h"
#include "clip/K7QMarker.h"
#include "clip/OfflineClipSource.h"
#include "decode/ClipFramingSettings.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/XMLFileExporter.h"
#include "interchange/XMLFileExporterNodes.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/SlugGroup.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace fileexport {

namespace {

// File names, media elements, filters, source tracks and link types all branch on this one test.
bool isAudio(TOVA::Clip const& clip)
{
    return clip.getClipType() == AudioClipType;
}

bool isDecimalDigit(QChar c)
{
    // ASCII is compared directly; above 127 the Unicode category decides, so full-width or
    // Arabic-Indic digits count as digits too.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c.unicode() > 127 && c.category() == QChar::Number_DecimalDigit);
}

// Strips a trailing take or frame number so that names of related media read alike: "shot_0012"
// gives "shot" and "A001_C002" gives "A001_C". A name that would end up empty is returned whole,
// so "0012" stays "0012" and a non-empty name never becomes an empty one.
QString chopFilenameEndDigits(QString text)
{
    const QString given = text;
    while (!text.isEmpty() && isDecimalDigit(text.back()))
        text.chop(1);
    if (text.isEmpty())
        return given;
    // The underscores go even when no digit followed them, and digits in front of them stay:
    // "clip12_" becomes "clip12". Only one round is made.
    if (text.back() == QLatin1Char('_')) {
        while (!text.isEmpty() && text.back() == QLatin1Char('_'))
            text.chop(1);
        if (text.isEmpty())
            return given;
    }
    return text;
}

// Builds the id from the slug's own id, not from the clip's name alone, because one clip can lie
// in a sequence several times. A clip "shot_0012" in a slug with id 57 gives "shot 57".
QString getFullClipId(TIMELINE::Slug& slug)
{
    if (slug.isEmpty())
        return QStringLiteral("Slug ") + slug.getId();
    const boost::shared_ptr<TOVA::Clip> clip = slug.getClip();
    if (!clip)
        return QString();
    return chopFilenameEndDigits(clip->base_name()) + QLatin1Char(' ') + slug.getId();
}

// The slugs a clip item links to: its group's members, and the sequence's slugs on locked tracks that the
// lock took out of the group (they still name it, and a reader keeps them linked).
QList<boost::shared_ptr<TIMELINE::Slug>>
linkedSlugs(TIMELINE::Slug const& slug, boost::shared_ptr<TIMELINE::TimeLine_Core> const& timeline)
{
    // A slug without a group returns an empty list, which ends in no link elements at all.
    SlugGroup* const group = slug.getSlugGroup();
    if (!group)
        return {};
    QList<boost::shared_ptr<TIMELINE::Slug>> linked = group->getGroupSlugList();
    if (!timeline)
        return linked;
    for (boost::shared_ptr<TIMELINE::Track> const& track : timeline->getTracks()) {
        if (!track->isLocked())
            continue;
        for (boost::shared_ptr<TIMELINE::Slug> const& other : track->getSortedSlugs()) {
            // The containment test keeps a slug that is still in the group's list from being
            // linked twice.
            if (other->getSlugGroup() == group && !linked.contains(other))
                linked.append(other);
        }
    }
    return linked;
}

// Every part of the path is percent-encoded ('#', '?', spaces and non-ASCII included); the "/" between
// folders stays.
QString createPathURL(QString const& folder, QString const& fileName)
{
    // The leading slash matters for paths that start with a drive: "C:/media" becomes "/C:/media",
    // so the URL always has a path part that starts with a slash. An empty file name leaves a URL
    // that ends in "/", which createFileNode uses to name a folder.
    QString path = folder + QLatin1Char('/') + fileName;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const QByteArray encoded = QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded);
    // fromLocalFile gives "file:///…"; the path part follows the two slashes of the scheme.
    return QStringLiteral("file://localhost") + QString::fromLatin1(encoded.mid(7));
}

// The value is declared as text whatever it holds, so callers turn numbers such as a file size
// into strings first.
QDomElement createQuicktimeMetadataElement(QDomDocument& doc, QString const& key, QString const& value)
{
    QDomElement element = doc.createElement(QStringLiteral("metadata"));
    element.appendChild(makeTextNode(doc, QStringLiteral("updatebehavior"), QStringLiteral("add")));
    element.appendChild(makeTextNode(doc, QStringLiteral("storage"), QStringLiteral("QuickTime")));
    element.appendChild(makeTextNode(doc, QStringLiteral("key"), key));
    element.appendChild(makeTextNode(doc, QStringLiteral("type"), QStringLiteral("UTF8")));
    element.appendChild(makeTextNode(doc, QStringLiteral("value"), value));
    return element;
}

// A clip without an info record gives an empty string, so the callers can build their note
// elements without a check of their own.
QString infoValue(TOVA::Clip const& clip, char const* key)
{
    ClipZarnInfo const* info = clip.getZarnInfo();
    return info ? info->getString(QString::fromLatin1(key)) : QString();
}

} // namespace

// The uuid comes from the clip, while the id attribute of a clip item comes from its slug. Slugs
// that hold the same clip therefore share this value.
QDomElement createIdElement(QDomDocument& doc, TOVA::Clip& clip)
{
    return makeTextNode(doc, QStringLiteral("uuid"), clip.getId());
}

// A clip without a label gives a null element, which the caller has to test before appending. A
// label with no text for this format still gives a "labels" element, only an empty one.
QDomElement createLabelsElement(QDomDocument& doc, TOVA::Clip const& clip)
{
    const boost::shared_ptr<ClipLabel> label = clip.getLabel();
    if (!label)
        return QDomElement();
    QDomElement labels = doc.createElement(QStringLiteral("labels"));
    const QString text = label->getAsFCPXMLString();
    if (!text.isEmpty())
        labels.appendChild(makeTextNode(doc, QStringLiteral("label"), text));
    return labels;
}

// Fills an element for a clip item in a track or for a bin's clip; isClipItem chooses the timing
// fields. The slug must not be null. A slug that claims content but has no clip returns before
// anything is appended or counted, so the caller is left with its element as it was.
void XMLFileExporter::buildClipLikeNode(QDomDocument& doc, QDomElement& element, QString const& name,
                                        SlugPtr slug, TOVA::framerate_t rate, bool isClipItem,
                                        std::int64_t frames, TimelinePtr const& timeline)
{
    // Any value from 0 up replaces the slug's own duration. For a slug of 100 frames, 40 gives a
    // length of 40 and marks the item as trimmed, while -1 gives 100 and leaves it untrimmed.
    const std::int64_t length = frames >= 0 ? frames : std::int64_t(slug->Duration());
    const bool trimmed = length < std::int64_t(slug->Duration());
    ClipPtr clip;
    QString baseName = QStringLiteral("Slug");
    if (!slug->isEmpty()) {
        clip = slug->getClip();
        if (!clip)
            return;
        baseName = chopFilenameEndDigits(clip->base_name());
    }
    // The number is padded to four digits, so the eighth item is "0007" after its base name. The
    // counter moves on even when the caller gave a name and this one goes unused.
    const QString generatedName =
        baseName + QLatin1Char(' ') + QStringLiteral("%1").arg(m_clipItemCounter++, 4, 10, QLatin1Char('0'));
    // The links of other items refer to this id through the same function. Changing the form of
    // the id here alone would break those references.
    element.setAttribute(QStringLiteral("id"), getFullClipId(*slug));
    element.appendChild(makeTextNode(doc, QStringLiteral("name"), name.isEmpty() ? generatedName : name));
    element.appendChild(rateNode(doc, rate, clip ? clip->name() : baseName));
    if (clip) {
        element.appendChild(createIdElement(doc, *clip));
        if (m_useQuicktimes) {
            element.appendChild(makeTextNode(doc, QStringLiteral("in"), qlonglong(clip->getHandleInSize())));
            element.appendChild(
                makeTextNode(doc, QStringLiteral("out"), qlonglong(length) - clip->getHandleOutSize()));
        } else {
            // The clip's out point is its last frame, while the format wants the frame after it,
            // hence the +1. A clip from 10 to 109 writes 110; trimmed to 40 frames it writes 10 +
            // 40 = 50, which needs no +1.
            const qlonglong out =
                trimmed ? qlonglong(clip->getIn()) + qlonglong(length) : qlonglong(clip->getOut()) + 1;
            element.appendChild(makeTextNode(doc, QStringLiteral("in"), qlonglong(clip->getIn())));
            element.appendChild(makeTextNode(doc, QStringLiteral("out"), out));
        }
        QDomElement comments = doc.createElement(QStringLiteral("comments"));
        comments.appendChild(
            makeTextNode(doc, QStringLiteral("mastercomment1"), infoValue(*clip, "script_notes")));
        comments.appendChild(
            makeTextNode(doc, QStringLiteral("mastercomment2"), infoValue(*clip, "cam_notes")));
        comments.appendChild(
            makeTextNode(doc, QStringLiteral("mastercomment3"), infoValue(*clip, "edit_notes")));
        comments.appendChild(
            makeTextNode(doc, QStringLiteral("mastercomment4"), infoValue(*clip, "post_notes")));
        element.appendChild(comments);
        QDomElement logging = doc.createElement(QStringLiteral("logginginfo"));
        logging.appendChild(
            makeTextNode(doc, QStringLiteral("description"), infoValue(*clip, "scene_description")));
        logging.appendChild(makeTextNode(doc, QStringLiteral("lognote"), infoValue(*clip, "notes")));
        // toInt gives 0 for empty or non-numeric text, so a clip without this entry is written as
        // "false".
        const bool good = infoValue(*clip, "circle").toInt() != 0;
        logging.appendChild(makeTextNode(doc, QStringLiteral("good"),
                                         good ? QStringLiteral("true") : QStringLiteral("false")));
        logging.appendChild(makeTextNode(doc, QStringLiteral("scene"), infoValue(*clip, "scene")));
        logging.appendChild(makeTextNode(doc, QStringLiteral("shottake"), infoValue(*clip, "shot")));
        logging.appendChild(makeTextNode(doc, QStringLiteral("scenenote"), infoValue(*clip, "scenenote")));
        logging.appendChild(makeTextNode(doc, QStringLiteral("shotnote"), infoValue(*clip, "shotnote")));
        logging.appendChild(makeTextNode(doc, QStringLiteral("takenote"), infoValue(*clip, "takenote")));
        element.appendChild(logging);
        const QDomElement labels = createLabelsElement(doc, *clip);
        if (!labels.isNull())
            element.appendChild(labels);
        // A marker supplies a single frame number, so its "out" is written as -1 instead of a
        // second position.
        for (boost::shared_ptr<K7QMarker> const& marker : clip->getMarkers()) {
            QDomElement node = doc.createElement(QStringLiteral("marker"));
            node.appendChild(makeTextNode(doc, QStringLiteral("name"), marker->getName()));
            node.appendChild(makeTextNode(doc, QStringLiteral("in"), qlonglong(marker->getFrameNumber())));
            node.appendChild(makeTextNode(doc, QStringLiteral("out"), -1));
            node.appendChild(makeTextNode(doc, QStringLiteral("comment"), marker->getComment()));
            element.appendChild(node);
        }
    } else {
        // A gap carries its length as in and out too; without them readers take it as one frame.
        element.appendChild(makeTextNode(doc, QStringLiteral("in"), 0));
        element.appendChild(makeTextNode(doc, QStringLiteral("out"), qlonglong(length)));
    }
    // "start" and "end" are positions in the sequence, unlike "in" and "out" above, which count in
    // the source. An item at 200 trimmed to 40 frames ends at 240. The slug's End() is written as
    // it stands, without the +1 that the clip's out point needs.
    if (isClipItem) {
        element.appendChild(makeTextNode(doc, QStringLiteral("start"), qlonglong(slug->Start())));
        element.appendChild(
            makeTextNode(doc, QStringLiteral("end"),
                         trimmed ? qlonglong(slug->Start()) + qlonglong(length) : qlonglong(slug->End())));
        element.appendChild(makeTextNode(doc, QStringLiteral("duration"), qlonglong(length)));
    } else {
        // A bin's clip lies on no track, so it has no start or end, and its duration is that of
        // the whole medium, not of the part between in and out.
        element.appendChild(
            makeTextNode(doc, QStringLiteral("duration"), qlonglong(clip ? mediaFrames(*clip) : 0)));
    }
    element.appendChild(createFileNode(doc, slug));
    const bool audio = clip && isAudio(*clip);
    if (clip && !audio) {
        if (const boost::shared_ptr<ClipFramingSettings> framing = clip->getFramingSettings()) {
            const bool rotated = m_includeFraming && framing->getRotation() != 0.0f;
            const bool flipped =
                m_includeFraming && (framing->getFlipHorizontally() || framing->getFlipVertically());
            const bool cropped = m_includeFraming && framing->getCropSetting() != 0;
            // All three filters are written whenever a picture clip has framing settings; the
            // flags only say whether each is enabled. With framing switched off for the export,
            // the filters are still created, each of them disabled.
            element.appendChild(createFilterNode(doc, framing, Rotation, rotated));
            element.appendChild(createFilterNode(doc, framing, Flop, flipped));
            element.appendChild(createFilterNode(doc, framing, Crop, cropped));
        }
    }
    if (clip) {
        QDomElement sourceTrack = doc.createElement(QStringLiteral("sourcetrack"));
        sourceTrack.appendChild(makeTextNode(doc, QStringLiteral("mediatype"),
                                             audio ? QStringLiteral("audio") : QStringLiteral("video")));
        if (audio) {
            // The playback channels are held as a bit mask, but this element takes one number, so
            // the mask is turned into an index. Without base audio the source track names its
            // media type alone.
            if (const boost::shared_ptr<ClipBaseAudio> base = clip->getBaseAudio())
                sourceTrack.appendChild(makeTextNode(
                    doc, QStringLiteral("trackindex"),
                    qlonglong(TIMELINE::ChannelIndexByMask(base->getPlaybackAudioChannelMask()))));
        }
        element.appendChild(sourceTrack);
    }
    {
        QList<SlugPtr> members = linkedSlugs(*slug, timeline);
        // Sound left out of the sequence is no clip item to link to.
        if (timeline)
            members.erase(
                std::remove_if(members.begin(), members.end(),
                               [&](SlugPtr const& member) { return soundLeftOut(*member, *timeline); }),
                members.end());
        // The count is taken after left-out sound has been removed. A picture with two sounds, one
        // of them left out, still writes two links; a picture whose only sound is left out has one
        // member remaining and writes none.
        if (members.size() >= 2) {
            for (SlugPtr const& member : members) {
                QDomElement link = doc.createElement(QStringLiteral("link"));
                link.appendChild(makeTextNode(doc, QStringLiteral("linkclipref"), getFullClipId(*member)));
                QString type = QStringLiteral("video");
                // Emptiness is tested first, so a gap gets its own type and is never asked for a
                // clip.
                if (member->isEmpty())
                    type = QStringLiteral("slug");
                else if (member->getClip() && isAudio(*member->getClip()))
                    type = QStringLiteral("audio");
                link.appendChild(makeTextNode(doc, QStringLiteral("mediatype"), type));
                element.appendChild(link);
            }
        }
    }
}

// Chooses the file name by the kind of export, proxies taking precedence over QuickTimes when both
// are set. The clip's shared pointer is passed beside the reference because the substitution table
// is keyed by pointer ownership.
QString XMLFileExporter::mediaFileName(TOVA::Clip const& clip, ClipPtr const& key) const
{
    // Sound loses its trailing number here and picture keeps it. In a QuickTime export without a
    // substitute, "shot_0012" gives "shot.mov" for sound and "shot_0012.mov" for picture.
    const QString baseName = isAudio(clip) ? chopFilenameEndDigits(clip.base_name()) : clip.base_name();
    if (m_useProxies)
        return baseName + QLatin1Char('_') + proxyLetter(m_proxyOption) + QStringLiteral(".mov");
    if (m_useQuicktimes) {
        const auto found = m_substitutions.find(key);
        // Only the last suffix is replaced: a substitute "/out/a.v2.mxf" is written as "a.v2.mov".
        if (found != m_substitutions.end())
            return QFileInfo(found->second).completeBaseName() + QStringLiteral(".mov");
        return baseName + QStringLiteral(".mov");
    }
    // A sound item names the file that holds its sound: a WAV of its own, or the camera clip it came with.
    if (isAudio(clip))
        return QFileInfo(clip.path()).fileName();
    return QFileInfo(clip.path()).completeBaseName() + QStringLiteral(".K7Q");
}

// Returns the full description of a medium the first time it is met and an element with nothing
// but the id afterwards. The first slug to reach a medium thus decides what its file element says,
// and the elements have to be placed in the document in the order they were built.
QDomElement XMLFileExporter::createFileNode(QDomDocument& doc, SlugPtr slug)
{
    QDomElement file = doc.createElement(QStringLiteral("file"));
    if (slug->isEmpty()) {
        // Gaps bypass the file table: each one takes the next number, "Slug 0000", "Slug 0001" and
        // so on, and carries its full description.
        file.setAttribute(QStringLiteral("id"),
                          QStringLiteral("Slug %1").arg(m_slugFileCounter++, 4, 10, QLatin1Char('0')));
        file.appendChild(makeTextNode(doc, QStringLiteral("name"), QStringLiteral("Slug")));
        file.appendChild(makeTextNode(doc, QStringLiteral("mediaSource"), QStringLiteral("Slug")));
        file.appendChild(makeTextNode(doc, QStringLiteral("duration"), qlonglong(slug->Duration())));
        QDomElement media = doc.createElement(QStringLiteral("media"));
        QDomElement video = doc.createElement(QStringLiteral("video"));
        QDomElement characteristics = doc.createElement(QStringLiteral("samplecharacteristics"));
        // A gap has no clip to ask for a picture size, so a fixed one is written.
        characteristics.appendChild(makeTextNode(doc, QStringLiteral("width"), 640));
        characteristics.appendChild(makeTextNode(doc, QStringLiteral("height"), 480));
        video.appendChild(characteristics);
        media.appendChild(video);
        QDomElement audio = doc.createElement(QStringLiteral("audio"));
        audio.appendChild(doc.createElement(QStringLiteral("samplecharacteristics")));
        media.appendChild(audio);
        file.appendChild(media);
        return file;
    }
    const ClipPtr clip = slug->getClip();
    // A folder that is not there (media moved away) is named as the clip names it.
    const QString base = m_basePath.isEmpty() ? QFileInfo(clip->path()).absolutePath() : m_basePath;
    // canonicalFilePath follows symbolic links, so a folder reached by two routes gives one URL,
    // but it is empty for a path that does not exist. The fallback works on the text alone:
    // "/old/x/../media" becomes "/old/media".
    const QString canonical = QFileInfo(base).canonicalFilePath();
    const QString folder =
        canonical.isEmpty() ? QDir::cleanPath(QFileInfo(base).absoluteFilePath()) : canonical;
    const QString fileName = mediaFileName(*clip, clip);
    // In this mode the URL stops at the folder and also serves as the key, so clips from one
    // folder share a single file element. Proxy and QuickTime exports turn it off.
    const bool folderOnly = m_colorCompatible && !m_useProxies && !m_useQuicktimes;
    // An offline clip is where its list said it was, unless the export moves every file to one folder.
    const QFileInfo listed(m_basePath.isEmpty() ? OfflineClipSource::listPath(*clip) : QString());
    // A listed path wins over the folder mode too. The URL then holds the file name, and as it is
    // the key in that mode, such a clip keeps a file element of its own.
    const QString url = !listed.filePath().isEmpty()
                            ? createPathURL(listed.absolutePath(), listed.fileName())
                            : createPathURL(folder, folderOnly ? QString() : fileName);
    // One file for each medium, its picture and sound together; two media of one name get two ids.
    const QString key = folderOnly ? url : mediaKey(*clip);
    const auto known = m_fileTable.find(key);
    if (known != m_fileTable.end()) {
        file.setAttribute(QStringLiteral("id"), known->second);
        return file;
    }
    QString id = fileName;
    // Numbering starts at 2: a second medium called "A001.K7Q" gets "A001.K7Q 2" and a third
    // "A001.K7Q 3". Only the id changes; the name element keeps the plain file name.
    for (int n = 2; m_fileIds.count(id) != 0; ++n)
        id = QStringLiteral("%1 %2").arg(fileName).arg(n);
    // Both records are needed: the table lets later slugs of this medium find the id, and the set
    // keeps another medium of the same name from taking it.
    m_fileTable[key] = id;
    m_fileIds.insert(id);
    file.setAttribute(QStringLiteral("id"), id);
    TOVA::framerate_t rate = clip->frame_rate_ex();
    file.appendChild(makeTextNode(doc, QStringLiteral("name"), fileName));
    file.appendChild(makeTextNode(doc, QStringLiteral("pathurl"), url));
    file.appendChild(rateNode(doc, rate, clip->name()));
    file.appendChild(makeTextNode(doc, QStringLiteral("duration"), qlonglong(m_offlineUses.frames(*clip))));
    file.appendChild(createFileTimecodeNode(doc, clip));
    file.appendChild(createFileMediaNode(doc, clip));
    if (!isAudio(*clip)) {
        const QFileInfo media(clip->path());
        file.appendChild(
            createQuicktimeMetadataElement(doc, QStringLiteral("com.zarn.pellix.k7qpath"), clip->path()));
        // A path that is missing or is not a regular file writes a size of 0.
        file.appendChild(createQuicktimeMetadataElement(doc, QStringLiteral("com.zarn.pellix.k7qfilesize"),
                                                        QString::number(media.isFile() ? media.size() : 0)));
        if (!m_useProxies)
            file.appendChild(createQuicktimeMetadataElement(doc, QStringLiteral("com.zarn.pellix.k7qin"),
                                                            QString::number(clip->getIn())));
    }
    return file;
}

// Writes the label of the file's first frame, the rate it counts in and whether it is a drop-frame
// label. The string and the display format both follow from dropFrame and must stay in step, or a
// reader would count the label to another frame.
QDomElement XMLFileExporter::createFileTimecodeNode(QDomDocument& doc, ClipPtr clip)
{
    // The file's time code names its first frame: readers add the clip's in point to it. Only a
    // transcoded QuickTime starts at the in point less its handle.
    const std::int32_t offset = std::int32_t(clip->getIn() - clip->getHandleInSize());
    // With an in point of 100 and a handle of 12 the transcoded file starts at frame 88. An in
    // point of 5 with the same handle would give -7, so 0 is used, as it is for camera files and
    // proxies.
    const long frame = m_useQuicktimes && !m_useProxies && offset > 0 ? offset : 0;
    TimeCode code;
    clip->getAbsoluteTimeCode(code, frame);
    TOVA::framerate_t rate = clip->frame_rate_ex();
    QDomElement element = doc.createElement(QStringLiteral("timecode"));
    element.appendChild(rateNode(doc, rate, clip->name()));
    // The clip's time code is counted without dropping labels at every rate: it is written as the non-drop
    // label it is, so that a reader counts it back to the same frame. Only a source that an edit list gave a
    // drop-frame start (an offline clip at 29.97 or 59.94) names its first frame by that drop-frame label.
    QString start = OfflineClipSource::startTimecode(*clip, true);
    if (start.isEmpty())
        start = OfflineClipSource::startTimecode(*clip, false);
    // All the conditions must hold. The list's label names the first frame of the source only, so
    // it says nothing about a file that starts further in, and the semicolon, as in "01:00:00;00",
    // is what marks it as drop-frame.
    const bool dropFrame = frame == 0 && !clip->is_loaded() && TimeCode::isDropFrameRate(float(rate.fps)) &&
                           start.contains(QLatin1Char(';'));
    QString label = frameLabel(code);
    // Replaces the separator in front of the two frame digits: "01:00:00:00" has 11 characters, so
    // index 8 changes and the result is "01:00:00;00". The digits themselves are left alone.
    if (dropFrame)
        label[label.size() - 3] = QLatin1Char(';');
    element.appendChild(makeTextNode(doc, QStringLiteral("string"), label));
    element.appendChild(makeTextNode(doc, QStringLiteral("source"), QStringLiteral("source")));
    element.appendChild(makeTextNode(doc, QStringLiteral("displayformat"),
                                     dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF")));
    QDomElement reel = doc.createElement(QStringLiteral("reel"));
    reel.appendChild(makeTextNode(doc, QStringLiteral("name"), clip->base_name()));
    element.appendChild(reel);
    return element;
}

// Describes what the file named in this export holds, which need not be what the camera file
// holds. A sound clip gets an audio part only; a picture clip gets a video part and, where the
// file carries sound, an audio part as well.
QDomElement XMLFileExporter::createFileMediaNode(QDomDocument& doc, ClipPtr clip)
{
    QDomElement media = doc.createElement(QStringLiteral("media"));
    if (isAudio(*clip)) {
        QDomElement audio = doc.createElement(QStringLiteral("audio"));
        QDomElement characteristics = doc.createElement(QStringLiteral("samplecharacteristics"));
        characteristics.appendChild(
            makeTextNode(doc, QStringLiteral("samplerate"), qlonglong(clip->audio_sample_rate())));
        characteristics.appendChild(
            makeTextNode(doc, QStringLiteral("depth"), qlonglong(clip->audio_sample_size())));
        audio.appendChild(characteristics);
        if (const std::uint64_t channels = offlineChannelCount(*clip))
            audio.appendChild(makeTextNode(doc, QStringLiteral("channelcount"), qlonglong(channels)));
        media.appendChild(audio);
        return media;
    }
    // The size has to match the file that is named, so it is chosen in the same order as in
    // mediaFileName: proxy first, then QuickTime, then the clip's own. The proxy option is cast to
    // a Mode and must hold a valid one.
    QSize size = pictureSize(*clip);
    if (m_useProxies)
        size = clip->frame_size(TOVA::Mode(m_proxyOption));
    else if (m_useQuicktimes)
        size = m_quicktimeSize;
    QDomElement video = doc.createElement(QStringLiteral("video"));
    video.appendChild(makeTextNode(doc, QStringLiteral("duration"), qlonglong(m_offlineUses.frames(*clip))));
    QDomElement characteristics = doc.createElement(QStringLiteral("samplecharacteristics"));
    // A size nobody told (an offline clip from a list that gave none) is left out, not written as -1.
    if (size.width() > 0 && size.height() > 0) {
        characteristics.appendChild(makeTextNode(doc, QStringLiteral("width"), size.width()));
        characteristics.appendChild(makeTextNode(doc, QStringLiteral("height"), size.height()));
    }
    video.appendChild(characteristics);
    media.appendChild(video);
    // The camera file holds the clip's sound too; its sound items point here.
    if (!m_useProxies && !m_useQuicktimes && clip->audio_channel_count() > 0) {
        // Proxies and QuickTimes do not come through here. For a loaded clip the other branch then
        // gets a channel count of 0, so the transcoded file is described as picture without sound.
        QDomElement audio = doc.createElement(QStringLiteral("audio"));
        QDomElement sound = doc.createElement(QStringLiteral("samplecharacteristics"));
        sound.appendChild(
            makeTextNode(doc, QStringLiteral("samplerate"), qlonglong(clip->audio_sample_rate())));
        sound.appendChild(makeTextNode(doc, QStringLiteral("depth"), qlonglong(clip->audio_sample_size())));
        audio.appendChild(sound);
        audio.appendChild(
            makeTextNode(doc, QStringLiteral("channelcount"), qlonglong(clip->audio_channel_count())));
        media.appendChild(audio);
    } else if (const std::uint64_t channels = offlineChannelCount(*clip)) {
        // Offline, the channels the project held of the file, or at least those its sound edits play.
        QDomElement audio = doc.createElement(QStringLiteral("audio"));
        // The element stays empty, as only a channel count is written in this case, without a
        // sample rate or depth.
        audio.appendChild(doc.createElement(QStringLiteral("samplecharacteristics")));
        audio.appendChild(makeTextNode(doc, QStringLiteral("channelcount"), qlonglong(channels)));
        media.appendChild(audio);
    }
    return media;
}

std::uint64_t XMLFileExporter::offlineChannelCount(TOVA::Clip const& clip) const
{
    // Callers use the result as a condition, so 0 for a loaded clip means that no channel count is
    // written from here.
    return clip.is_loaded() ? 0 : mediaChannels(clip, m_offlineUses);
}

} // namespace fileexport
