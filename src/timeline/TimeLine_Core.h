#pragma once

#include "clip/Clip.h"
#include "frames/Frame.h"
#include "frames/FrameRequest.h"
#include "time/TimeCode.h"
#include "timeline/Track.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class BoostConnectionList;
class SlugGroup;
class SlugGroupManager;

namespace Blit {
struct BurnIn_Settings;
struct Watermark_Settings;
} // namespace Blit

namespace TIMELINE {

class BlackSlug;
class TimelineLock;
struct frame_t;

// The model of one timeline: its tracks (video before audio), a lock shared with them, its id and name,
// the black slug shown where nothing covers a frame, the slug groups of linked slugs, and the signals
// through which views and players follow every change of any track.
class TimeLine_Core
{
public:
    boost::signals2::signal<void()> boundsChanged;
    boost::signals2::signal<bool(), TOVA::FalseIfAnyFalse> aboutToClose;
    boost::signals2::signal<void()> nameChanged;
    boost::signals2::signal<void(SlugList)> slugsInserted;
    boost::signals2::signal<void(SlugList)> slugsRemoved;
    boost::signals2::signal<void()> visibilityChanged;
    boost::signals2::signal<void(int)> trackAdded;
    boost::signals2::signal<void()> trackRemoved;
    boost::signals2::signal<void(int, int)> trackMoved;
    boost::signals2::signal<void(int)> setAudioLayoutDropDownSig;

    typedef boost::shared_ptr<TOVA::Clip> ClipPtr;
    typedef QList<ClipPtr> ClipList;

    explicit TimeLine_Core(bool const& viewerTimeline);
    TimeLine_Core(ClipPtr const& clip, bool const& viewerTimeline);
    TimeLine_Core(ClipList const& clips, bool const& viewerTimeline);
    TimeLine_Core(SlugList const& slugs, bool const& viewerTimeline);
    virtual ~TimeLine_Core();
    TimeLine_Core(TimeLine_Core const&) = delete;
    TimeLine_Core& operator=(TimeLine_Core const&) = delete;

    // Identity.
    QString getId() const;
    void setId(QString const& id);
    QString getName() const;
    void setName(QString const& name);
    bool isViewerTimeline() const { return m_viewerTimeline; }

    // Tracks.
    TrackPtr AppendNewTrack(Track_Type type, bool appendVideo);
    void InternalAddTrack(TrackPtr const& track, int index, bool appendVideo);
    void DeleteTrack(TrackPtr const& track);
    void moveTrackUp(TrackPtr const& track);
    void moveTrackDown(TrackPtr const& track);
    void updateTrackIndexes();

    // Relays of the tracks' signals.
    void onTrackBoundsChanged() { boundsChanged(); }
    bool onTrackAboutToClose() { return aboutToClose(); }
    void onTrackSlugsInserted(SlugList slugs) { slugsInserted(slugs); }
    void onTrackSlugsRemoved(SlugList slugs) { slugsRemoved(slugs); }
    void onTrackVisibilityChanged() { visibilityChanged(); }
    void onAddSlug(SlugPtr slug);
    void onDeleteSlug(SlugPtr slug);
    void onInsertSlugGroupFromSplit(SlugPtr piece, SlugPtr original);
    // After the last unlocked track is cut: the pieces of one group's cut become a group, with the members
    // of the old group that lie wholly on their side of the cut; `undo` records who left the old group.
    void onCreateSlugGroupsFromSplit(int trackIndex, boost::shared_ptr<TrackUndoState> const& undo);

    boost::shared_ptr<TimeLine_Core> copy(bool newIds, bool selectedOnly) const;

    // Building from clips.
    void AppendVideoAudioClips(ClipList const& clips);
    // `withSound` false makes the picture's slug alone, for a clip whose sound is left out.
    void generateVideoAudioGroup(ClipPtr const& clip, int const& audioTrackCount, SlugList& videoSlugs,
                                 QList<SlugList>& audioLists, long& position, QList<SlugList>& groups,
                                 bool withSound = true);
    // A clip of another rate than the timeline's plays a frame a timeline frame; its own sound (in camera or
    // synced) cannot follow and is left out, whichever road brings the clip. The words naming it, or nothing
    // when its sound stays. A sound file plays at its own pace at any rate: its sound stays.
    static QString otherRateSoundLeftOut(TOVA::Clip const& clip, TOVA::framerate_t const& timelineRate);
    // The same words for the sound of the file `fileName` whose clip runs at `own`, whether or not the
    // clip is there to say how many channels it has; nothing when the rates are one or either is unknown.
    static QString otherRateSoundNote(QString const& fileName, TOVA::framerate_t const& own,
                                      TOVA::framerate_t const& timelineRate);
    // Whether the clip counts its frames at another rate than the timeline's (rates compared by value); a
    // sound file never does, and a rate of zero is no other rate.
    static bool runsAtOtherRate(TOVA::Clip const& clip, TOVA::framerate_t const& timelineRate);
    void AppendClip(ClipPtr const& clip, unsigned long trackIndex);
    void AppendClips(ClipList const& clips, unsigned long trackIndex);

    // Queries at a frame.
    SlugPtr findSlug(unsigned long frame) const;
    SlugPtr findVideoSlug(unsigned long frame) const;
    ClipPtr getClip(long frame) const;
    ClipPtr getVideoClip(long frame) const;
    QString clip_name(long frame) const;
    CLIP::frame_t getClipFrame(long frame) const;
    // The clip the picture shows at a timeline frame, at that clip's own frame; the black clip, at the
    // timeline frame, where a gap or an empty slug shows black.
    CLIP::frame_t getVideoClipFrame(long frame) const;
    TrackPtr findTrack(unsigned long frame) const;
    QList<int> findAudioTracksContainingSlugs(unsigned long frame) const;

    // Queries over the whole timeline.
    QList<TrackPtr> getTracks() const;
    QList<TrackPtr> getVisibleTracks() const;
    TrackPtr getTrack(unsigned long index) const;
    int indexOfTrack(TrackPtr const& track) const;
    // The main edit, which an edit list of one picture track holds: the track set as such (an imported
    // list's primary storyline), else V1, the lowest picture track; none without a picture track.
    TrackPtr mainTrack() const;
    // A track that is not a picture track of this timeline is not taken; V1 stands for it then.
    void setMainTrack(TrackPtr const& track);
    // The picture track's number as the track headers show it (V1 the lowest); 0 for any other track.
    int videoTrackNumber(TrackPtr const& track) const;
    ClipPtr getFirstClip() const;
    unsigned long getSampleRate() const;
    ClipList getAllClips() const;
    ClipList getAllClips(unsigned long trackIndex) const;
    ClipList getSortedClips(unsigned long trackIndex) const;
    ClipList findSelectedClips() const;
    bool hasClip(ClipPtr const& clip) const;
    int trackIndexOfClip(ClipPtr const& clip) const;
    long clipFrameToTimelineFrame(ClipPtr const& clip, unsigned long clipFrame) const;
    // Each clip's timeline frame minus its clip frame at its first slug, in track order; none for a clip the
    // timeline does not hold. One walk for all, where one clipFrameToTimelineFrame per clip walks each time.
    std::vector<std::optional<long>> clipTimelineOffsets(ClipList const& clips) const;
    // The clip of each slug, in getAllClips' order, with its clipTimelineOffsets offset: the two in one walk
    // without a list of the clips.
    struct ClipPlace
    {
        ClipPtr clip;
        long offset = 0;
    };
    std::vector<ClipPlace> clipPlaces() const;
    bool hasOnlyOneClip() const;
    bool hasStillSequenceClips() const;
    long totalSlugCount() const;
    long numExportAudioTracks() const;
    QList<int> findAudioTracksContainingSlugs() const;

    // Lengths and navigation.
    unsigned long Total() const;
    unsigned long TotalVideo() const;
    unsigned long TotalAudio() const;
    QPair<unsigned long, unsigned long> getCurrBounds(unsigned long frame) const;
    unsigned long getStartOfPreviousSlug(unsigned long frame) const;
    unsigned long getStartOfNextSlug(unsigned long frame) const;
    SlugPtr findSlug(ClipPtr const& clip) const;
    // findSlug for each clip, in one pass over the tracks.
    SlugList findSlugs(ClipList const& clips) const;
    // The start less the clip's in of each slug findSlugs finds, without a list of the slugs.
    std::vector<long> visibleClipOffsets(ClipList const& clips) const;
    SlugList findSelectedSlugs() const;

    // Audio channels.
    unsigned int getAudioChannelMask() const;
    unsigned int getExtAudioChannelMask() const;
    int getMaxAudioChannelCount() const;
    int getMaxExtAudioChannelCount() const;
    int audioTrackIdx() const;

    // The timeline's frame rate: its own once it has one (an imported list's sequence, or what its project
    // kept), else its first clip's. Every reader of the timeline's rate asks these.
    float getFrameRate() const;
    TOVA::framerate_t getFrameRateEx() const;
    float getTimecodeFrameRate() const;
    // The rate the timeline keeps as its own, all zero for none; a rate without a numerator or a
    // denominator gives it none, so that the first clip's counts again.
    TOVA::framerate_t ownFrameRate() const;
    void setOwnFrameRate(TOVA::framerate_t const& rate);
    // The record time code of a timeline frame, at its frame rate: a timeline counts from its record start
    // at its first frame (00:00:00:00 unless an imported list's sequence began at another).
    TimeCode recordTimeCode(unsigned long frame) const;
    // The frame, counted at the timeline's rate from 00:00:00:00, its first frame's record time code names.
    long recordStart() const;
    void setRecordStart(long frame);
    // Whether its record time codes drop labels, as the list it came from counted them: only at 29.97 and
    // 59.94 frames per second. The record start stays the frame its label names counted without dropping.
    bool recordDropFrame() const;
    void setRecordDropFrame(bool dropFrame);

    // Derived timelines.
    boost::shared_ptr<TimeLine_Core> getMarkedFramesAsTimeline() const;
    boost::shared_ptr<TimeLine_Core> getStillClipsAsTimeline() const;

    // Drag placeholders.
    void RemovePlaceholders(QMap<TrackPtr, QList<TrackPlaceholderPtr>> const& placeholders);
    void SetPlaceholderPivotPosition(long position) { m_placeholderPivotPosition = position; }
    long GetPlaceholderPivotPosition() const { return m_placeholderPivotPosition; }
    void MovePlaceholders(long position);

    // Black filler.
    boost::shared_ptr<BlackSlug> getBlackSlug() const { return m_blackSlug; }
    ClipPtr getBlackClip() const;

    // Audio layout drop-down.
    void saveAudioLayoutDropDown(int index);
    int getAudioLayoutDropDown() const;

    void updateClipOnTimelineTrack(ClipPtr const& clip);
    void updateMarkersVisibility();

    void setBurnInSettings(boost::shared_ptr<Blit::BurnIn_Settings> const& settings);
    void setWatermarkSettings(boost::shared_ptr<Blit::Watermark_Settings> const& settings);
    boost::shared_ptr<Blit::BurnIn_Settings> getBurnInSettings() const { return m_burnInSettings; }
    boost::shared_ptr<Blit::Watermark_Settings> getWatermarkSettings() const { return m_watermarkSettings; }

    SlugGroupManager* getSlugGroupManager() const { return m_slugGroupManager.get(); }

    // Frame lists (built in TimeLine_CoreFrames.cpp).
    TOVA::FrameList getFrameList(frame_t const& frame) const;
    TOVA::Frame getFittedFrame(frame_t const& frame) const;
    QSize maxSourcesize(bool selectedOnly) const;
    QSize minFramesize(bool selectedOnly) const;

    // The decode-graph debayer default of every new frame request.
    static int sDefaultDebayer;
    // Held while a frame list is built, process-wide.
    static std::mutex sGetFrameMutex;

private:
    // For each clip in turn, the first slug of a visible track that holds it, none where no visible track
    // holds it.
    std::vector<SlugPtr> firstVisibleSlugs(ClipList const& clips) const;
    TimelineLock* lock() const { return m_trackLock.get(); }
    // The first visible track's shown slug at the frame; `videoOnly` skips audio tracks.
    TrackPtr findTrackWithSlug(unsigned long frame, bool videoOnly, SlugPtr* slug) const;
    ClipList clipsOf(SlugList const& slugs, bool selectedOnly) const;
    unsigned int audioChannelMask(bool external) const;
    void emptyForViewer();

    // Released last (declared first): tracks that outlive the timeline keep their own reference.
    boost::shared_ptr<TimelineLock> m_trackLock;
    std::unique_ptr<SlugGroupManager> m_slugGroupManager;
    QList<TrackPtr> m_tracks;
    // Not owned: a deleted track gives way to V1.
    boost::weak_ptr<Track> m_mainTrack;
    QMap<TrackPtr, boost::shared_ptr<BoostConnectionList>> m_trackConnections;
    mutable QString m_id;
    QString m_name;
    long m_placeholderPivotPosition = 0;
    boost::shared_ptr<BlackSlug> m_blackSlug;
    int m_audioTrackIdx = 0;
    long m_videoTrackCount = 0;
    long m_audioTrackCount = 0;
    boost::shared_ptr<BoostConnectionList> m_connections;
    bool m_viewerTimeline;
    int m_audioLayoutDropDown = 0;
    TOVA::framerate_t m_ownFrameRate;
    long m_recordStart = 0;
    bool m_recordDropFrame = false;
    // A piece cut off a member of `former`, lying after the cut (`after`) or before it.
    struct SplitPiece
    {
        SlugPtr piece;
        SlugPtr original;
        SlugGroup* former;
        unsigned long cut;
        bool after;
    };
    QList<SplitPiece> m_splitPieces;
    boost::shared_ptr<Blit::BurnIn_Settings> m_burnInSettings;
    boost::shared_ptr<Blit::Watermark_Settings> m_watermarkSettings;
};

// Whether the reference names that timeline (the frame number is not compared).
bool operator==(boost::shared_ptr<TimeLine_Core> const& timeline,
                TOVA::frame_T<boost::shared_ptr<TimeLine_Core>> const& frame);
bool operator!=(boost::shared_ptr<TimeLine_Core> const& timeline,
                TOVA::frame_T<boost::shared_ptr<TimeLine_Core>> const& frame);

} // namespace TIMELINE
