#pragma once
// The state and the writing steps of the Final Cut X writer, shared by its two source files.

#include "frames/Mode.h"
#include "interchange/ExportDocumentFile.h"
#include "interchange/FcpXmlFileExporter.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <boost/smart_ptr/owner_less.hpp>

#include <cstdint>
#include <map>

class K7QMarker;
class SlugGroup;

namespace TIMELINE {
class Slug;
class Track;
} // namespace TIMELINE

namespace TOVA {
class BinClip;
} // namespace TOVA

namespace fileexport {

// The key of one "format" resource: rate and frame size.
struct Format
{
    std::int32_t rateNumerator = 0;
    std::int32_t rateDenominator = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // The four values, little-endian, in field order.
    QByteArray hash() const;
    bool operator<(Format const& other) const { return hash() < other.hash(); }
};

class FcpXmlFileExporter::Private
{
public:
    typedef boost::shared_ptr<TIMELINE::TimeLine_Core> TimelinePtr;
    typedef boost::shared_ptr<TIMELINE::Slug> SlugPtr;
    typedef boost::shared_ptr<TOVA::Clip> ClipPtr;
    typedef boost::shared_ptr<TOVA::LazyClip> LazyClipPtr;

    struct Resources
    {
        std::int32_t counter = 0;
        QString getNextId() { return QStringLiteral("r%1").arg(++counter); }
    };

    bool save(QString const& path);
    void calculateProjectName();
    void writeOutSequencesAsSeparateFiles();
    void writeOutSequencesAsSeparateFiles(LazyClipPtr const& entry);
    void writeOutSequenceAsASeparateFile(TimelinePtr const& timeline);
    void writeFcpXml();
    void writeProject();
    // The document of version 1.3: the resources, then the library's event holding the project data.
    void writeLibrary();
    void writeResources();
    void writeResourceData();
    void writeProjectData();
    void writeTimelineResource(TimelinePtr const& timeline);
    void writeTrackResource(boost::shared_ptr<TIMELINE::Track> const& track);
    void writeClipNodeResource(LazyClipPtr const& entry);
    void writeBinResource(TOVA::BinClip const& bin);
    void writeClipResource(ClipPtr const& clip, SlugPtr const& slug);
    void writeFormat(Format const& key, bool named);
    QString getUrl(ClipPtr const& clip) const;
    // What tells one asset from another: the medium, or the file the media map names.
    QString assetKey(ClipPtr const& clip) const;
    // The channels of sound the clip's asset holds, to say in the document; 0 for none or not known.
    std::uint64_t audioChannelCount(TOVA::Clip const& clip) const;
    // The first frame of the clip's asset, at the clip's rate.
    std::int64_t mediaStart(ClipPtr const& clip) const;
    QString createAdjustedWrapperPath(QString const& path) const;
    Format clipFormat(TOVA::Clip const& clip) const;
    Format timelineFormat(TIMELINE::TimeLine_Core const& timeline);
    // "_" and three digits at the end are a take number, and go.
    static QString chopFilenameEndDigits(QString const& text);

    // Project data.
    void writeSequence(TimelinePtr const& timeline);
    // `offset`: the time of the sequence's first frame, where its spine starts.
    void writeTimeline(TimelinePtr const& timeline, QStringList const& keywords, QString const& offset);
    void writeTrack(boost::shared_ptr<TIMELINE::Track> const& track, TimelinePtr const& timeline);
    // `frames` is the item's length on its lane: the slug's, or less where the next slug cuts it.
    void writeTimelineClip(SlugPtr const& slug, std::int64_t frames, TimelinePtr const& timeline);
    void writeGap(std::int64_t frames, TimelinePtr const& timeline);
    void writeClipNode(LazyClipPtr const& entry);
    void writeBin(TOVA::BinClip const& bin);
    void writeClip(ClipPtr const& clip, QStringList const& keywords, SlugPtr const& slug,
                   TimelinePtr const& timeline, std::int64_t frames = -1);
    void writeConformRate(TOVA::Clip const& clip, TOVA::framerate_t const& rate,
                          TOVA::framerate_t const& sequenceRate);
    void writeVideoAudio(ClipPtr const& clip);
    void writeRating(TOVA::Clip const& clip, QString const& duration);
    // The clip's markers from frame `first` to `last`, the frames it uses.
    void writeMarkers(TOVA::Clip const& clip, TOVA::framerate_t const& rate, long first, long last);
    void writeMarker(TOVA::Clip const& clip, K7QMarker const& marker, TOVA::framerate_t const& rate);
    void writeKeywords(QStringList const& keywords, QString const& duration);
    // `group`: the key of the slug's group, none for a slug alone.
    void writeMetadata(TOVA::Clip const& clip, QString const& group = QString());
    // Keys the groups of the timeline that hold more than one of its slugs, for the clips to name.
    void keyGroups(TIMELINE::TimeLine_Core const& timeline);
    QString groupKey(TIMELINE::Slug const& slug) const;

    TimelinePtr sequence;
    QList<LazyClipPtr> clips;
    QString text;
    QXmlStreamWriter writer{&text};
    Resources resources;
    // The id of each asset, by its `assetKey`.
    std::map<QString, QString> assets;
    // Each asset's first frame and the rate it is counted at: a sound item of the same media starts there.
    std::map<QString, std::pair<std::int64_t, TOVA::framerate_t>> assetStarts;
    // What the edits tell of offline media: an asset is as long as the furthest edit of it.
    OfflineMediaUses offlineUses;
    std::map<Format, QString> formats;
    bool useWrappers = false;
    int wrapperMode = 0;
    QString basePath;
    bool useQuicktimes = false;
    std::map<ClipPtr, QString, boost::owner_less<ClipPtr>> mediaMap;
    QSize quicktimeSize{-1, -1};
    QString outputPath;
    QString projectName;
    int sequenceFileCount = 0;
    // The separate sequence documents written, and those that could not be.
    QStringList sideFiles;
    QStringList failedSideFiles;
    int version = 13;
    TimelineRates timelineRates;
    // Sound of clips of another rate than their sequence's, which is left out and named.
    bool soundLeftOut(TIMELINE::Slug const& slug, TIMELINE::TimeLine_Core const& timeline);
    std::map<TIMELINE::TimeLine_Core const*, OtherRateSound> otherRateSound;
    QStringList leftOut;
    // Nothing else ties a picture on one lane to its sound on others: each group's key, by group.
    std::map<SlugGroup const*, QString> groupKeys;
};

// The frame number of the clip's preferred time code at a clip frame.
std::int32_t timecodeFrame(TOVA::Clip const& clip, long frame);

} // namespace fileexport
