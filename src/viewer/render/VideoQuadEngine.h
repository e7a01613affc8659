#pragma once
// The half of the video quad that does not draw: the two parameter records and their change queues, the
// notification slots, the display list, the precache thread and the SDI upload thread. The Metal quad
// (and the OpenGL one) add the upload and the drawing on top.

#include "viewer/render/VideoQuadTypes.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

class SDIOutputSystem;
class BoostConnectionList;

namespace TIMELINE {
struct frame_t;
class Slug;
} // namespace TIMELINE

namespace SCENE {

class IScene;

class VideoQuadEngine
{
public:
    using TimelinePtr = boost::shared_ptr<TIMELINE::TimeLine_Core>;
    using FrameCallback = boost::function<void(TimelinePtr, unsigned long, float)>;
    using PositionCallback = boost::function<void(TimelinePtr, unsigned long)>;
    using FrameUpdateCallback =
        boost::function<void(TimelinePtr, unsigned long, FrameType, TOVA::FrameList, int)>;

    // One-entry mailbox from a worker thread to the GUI thread: the latest value wins.
    struct StateUpdate
    {
        bool pending = false;
        TimelinePtr timeline;
        uint64_t frame = 0;
        float value = 0;
        FrameType frameType = 1;
        TOVA::FrameList frames;
        boost::mutex mutex;

        void post(TimelinePtr t, uint64_t f, float v, FrameType type = 1, TOVA::FrameList list = {});
        // Takes the pending value, if any.
        bool take(StateUpdate& into);
    };

    // The frames the drawing showed, in order, until the GUI thread takes them: each is reported, not only
    // the latest (the readouts and the scopes follow every frame). A GUI that falls far behind loses the
    // oldest.
    struct FrameUpdates
    {
        static constexpr size_t kMaxFrameUpdates = 16;
        struct Update
        {
            TimelinePtr timeline;
            uint64_t frame = 0;
            FrameType frameType = 1;
            TOVA::FrameList frames;
        };
        std::deque<Update> queue;
        boost::mutex mutex;

        void post(TimelinePtr t, uint64_t f, FrameType type, TOVA::FrameList list);
        std::deque<Update> takeAll();
    };

    explicit VideoQuadEngine(IScene* scene);
    virtual ~VideoQuadEngine();
    VideoQuadEngine(VideoQuadEngine const&) = delete;
    VideoQuadEngine& operator=(VideoQuadEngine const&) = delete;

    // Signals of the worker threads (precache: a frame requested; drawing: the requested frame shown).
    boost::signals2::signal<void()> frameInView;
    boost::signals2::signal<void()> frameRequested;
    boost::signals2::signal<void(TimelinePtr, unsigned long)> instantUpdateStart;
    boost::signals2::signal<void(TimelinePtr, unsigned long)> instantUpdateEnd;

    // Setters (GUI thread): write the requested record and queue the change.
    void setSceneState(SceneState state);
    void setBackgroundColor(float r, float g, float b, float a);
    void setDisplayMode(DisplayMode mode);
    void setChannelMode(ChannelMode mode);
    void setPlayMode(PlayMode mode, float rate);
    void setAspectRatioMode(AspectRatioMode mode, float value);
    void setLoop(bool loop);
    void setUseShader(bool on);
    void setShowDuospan(bool on);
    void setShowFalseColor(bool on);
    void setShowVideoClipping(bool on);
    void setShowCropGuides(bool on);
    void setActiveFrameType(FrameType type);
    void setDisplayModeAndActiveFrameType(DisplayMode mode, FrameType type);
    void setOutputMonitorTransformSettings(OutputTransformSettings const* settings);
    void setOutputMonitorTransform(OutputTransformValues const& values);
    void setClipMode(TOVA::Mode mode);
    void setRamPercent(double percent);
    void setImageCache(boost::shared_ptr<TOVA::IImageCache> cache);
    // Off: no playback buffer, only as many frames ahead as decoders.
    void setUsePrecache(bool on);
    // While allowed and playing, a measured rate behind the play rate skips the frames it lost.
    void setAllowDroppingFrames(bool allow);
    // Skips the next frame to request, when dropping is allowed and the scene plays.
    void setDropNextRequest();
    void setTimeline(TimelinePtr timeline, unsigned long frame, bool force);
    // The timeline's slugs changed: the frame is shown again, and of the frames held those whose source
    // still stands somewhere in the timeline are kept for it (a forced refresh asked before, or after
    // before the precache takes it, drops them all).
    void setTimelineEdited(TimelinePtr timeline, unsigned long frame);
    // setTimelineEdited for where the picture is heading: until the precache takes a new source or frame, the
    // one on screen is the one just left (a tab switch, a seek still decoding), which an edit's redraw must
    // not bring back.
    void refreshAfterEdit();
    void setViewportMagFilter(int filter);
    // The frame the picture is heading to, asked for again and reloaded.
    void refreshDisplay();
    // The look of a clip the picture shows changed, maybe by no road that reloads the frame: the frames held
    // of a look gone are made anew, while paused.
    void lookChanged();
    void onMaxMemoryChanged(int percent);
    void fpsUpdateNotification(float fps);
    void clearScrubbingLastFrame() { m_forgetScrubFrame.store(true); }

    // Getters.
    SceneState getSceneState() const;
    PlayMode getNextPlayMode() const;
    TOVA::Mode getClipMode() const;
    ChannelMode getChannelMode() const;
    float getAspectRatio() const { return m_aspectRatio.load(); }
    FrameType getActiveFrameType() const;
    TimelinePtr getDisplayedTimeline(unsigned long& frame) const;
    // Where the picture is going: the timeline and frame asked for last until the precache takes them,
    // then the frame it works on (a seek's until it is drawn, after that the one on screen).
    TimelinePtr getHeadingTimeline(unsigned long& frame) const;
    QString clipModeToStr(TOVA::Mode const& mode) const { return clipModeText(mode); }
    VideoQuadConfigurationParameters activeParams() const;
    VideoQuadConfigurationParameters requestedParams() const;
    uint64_t timelineTotal() const { return m_timelineTotal.load(); }
    uint64_t cacheWindow() const { return m_cacheWindow.load(); }
    CacheState cacheState() const { return m_cacheState.load(); }
    bool isStopping() const { return m_stopping.load(); }
    bool isCacheRunning() const { return m_cacheRunning.load(); }
    bool isSdiRunning() const { return m_sdiRunning.load(); }
    uint64_t displayedFrame() const { return m_displayedFrame.load(); }
    // The frame the precache asks for next, and the fraction of a frame it is still behind.
    uint64_t requestCursor() const { return m_nextRequestFrame.load(); }
    float dropAccumulator() const { return m_dropAccumulator.load(); }
    // The turns the precache thread has made (each a wake-up but the first).
    uint64_t precacheTurns() const { return m_precacheTurns.load(); }

    // The precache (GUI thread).
    void startCache();
    void stopCache();
    void stop();
    virtual void clearDisplayList();
    virtual void addFrameList(TOVA::FrameList& frames, TimelinePtr& timeline);
    size_t displayListSize() const;
    std::list<FrameDisplayInfoPtr> displayListCopy() const;

    // Callbacks, raised from notificationCheck on the GUI thread.
    void addFrameBufferedCallback(FrameCallback const& callback) { m_frameBuffered.connect(callback); }
    void addBufferingCallback(FrameCallback const& callback) { m_buffering.connect(callback); }
    void addPlaybackResumingCallback(PositionCallback const& callback)
    {
        m_playbackResuming.connect(callback);
    }
    void addPlaybackStoppedCallback(PositionCallback const& callback) { m_playbackStopped.connect(callback); }
    void addFrameUpdateCallback(FrameUpdateCallback const& callback) { m_frameUpdate.connect(callback); }
    void notificationCheckSlots();

    // Posting (any thread).
    void frameBufferedUpdate(TimelinePtr timeline, unsigned long count, float progress);
    void bufferingUpdate(TimelinePtr timeline, unsigned long frame, float progress);
    void playbackResuming(TimelinePtr timeline, unsigned long frame);
    void playbackStopped(TimelinePtr timeline, unsigned long frame);
    void frameUpdated(TimelinePtr timeline, unsigned long frame, FrameType type,
                      TOVA::FrameList const& frames);

    // Parameter drains: the playback list (precache thread, SDI switch) and the display queue (drawing).
    void updatePlaybackParameters();
    void updateDisplayParameters();

    void onTimelineBoundsChanged();
    // The timeline's length, counted off the window's thread once after any number of changes of its bounds.
    void refreshTimelineTotal();
    void onTimelineSlugsChanged(QList<boost::shared_ptr<TIMELINE::Slug>> const&)
    {
        onTimelineBoundsChanged();
    }

    // The bytes the frames of a list hold once decoded, as the precache counts them against its budget:
    // each picture in its pixel type and in whole pages, and what each image costs beside it.
    static uint64_t heldBytes(TOVA::FrameList const& list);

    // The frame lists that 54 MiB frames of four allow in a share of the memory pool.
    uint64_t calculateBaseFrameListCount(double ramPercent) const;

    // SDI output.
    void setSdiSystem(boost::shared_ptr<SDIOutputSystem>& system);
    void onSdiEnabledStateChanged(bool enabled);
    // Records waiting for the card at most; each holds the viewer and SDI images (tens of MB at 4K).
    static constexpr size_t kMaxSdiQueue = 3;
    void uploadNextFrameToSDI(FrameDisplayInfoPtr const& frame);
    uint64_t sdiFramesSent() const { return m_sdiFramesSent.load(); }
    uint64_t sdiFramesDropped() const { return m_sdiFramesDropped.load(); }
    size_t sdiQueueSize() const;

    // The render-pass step before the upload: the next frame to show, or null. Also queues the frame
    // for SDI and cycles it when the whole timeline is held.
    FrameDisplayInfoPtr takeNextFrame(bool& passEnds);
    // True when playback stops at this frame (pausing and reporting the stop).
    bool runStopTest(FrameDisplayInfo const& frame);
    // The drawing's report that a record is on screen.
    void frameShown(FrameDisplayInfo const& frame);

    // What the queues hold now (for the viewer's tests and diagnostics).
    std::vector<ParameterChange> pendingPlaybackChanges() const;
    std::vector<ParameterChange> pendingDisplayChanges() const;

    static uint64_t lastImmediateUpload() { return sLastImmediateUpload.load(); }

protected:
    // Seams over the rest of the system, replaced in tests.
    virtual TOVA::FrameList requestFrameList(TIMELINE::frame_t const& request);
    virtual uint64_t memoryPoolMaxSize() const;
    virtual uint64_t recommendedDecodeCount() const;
    // Total() or TotalVideo() of the timeline.
    virtual uint64_t rawTotal(TimelinePtr const& timeline, bool video) const;
    virtual void pauseExports(int milliseconds);
    virtual void onFrameUpdatePosted() {}
    // Whether the render layer has the shader programs the display switches need.
    virtual bool shaderProgramsAvailable() const { return true; }
    // What the timeline frame shows now (precache thread).
    virtual FrameSourceKey frameSource(TimelinePtr const& timeline, uint64_t frame);

    // Wakes the precache: whatever gives it work (every setter, a change of the timeline's bounds, the
    // drawing when a frame leaves the list or after an upload).
    void wakeParamWaiters();
    // Joins the worker threads; a derived quad calls it first in its destructor, before the seams go.
    void shutdownThreads();
    uint64_t computeTimelineTotal(TimelinePtr const& timeline) const;
    boost::shared_ptr<SDIOutputSystem> sdiSystem() const;

    // State the drawing reads.
    std::atomic<uint64_t> m_displayedFrame{0};
    std::atomic<uint64_t> m_lastInstantKey{0};
    // Set from a timeline change until the drawing shows the frame it asked for (or the frame fails):
    // meanwhile the frame still on screen does not move m_activeFrame.
    std::atomic<bool> m_sameTimelineRefresh{false};
    std::atomic<float> m_aspectRatio{1.0f};
    IScene* m_scene;

    mutable boost::mutex m_displayMutex;
    boost::condition_variable_any m_displayCondition;
    FrameDisplayList m_displayList;
    // The frames the last edit kept, by the position of the edited timeline that shows their source, in
    // the order of positions, until the precache reaches them (guarded by m_displayMutex; their bytes
    // count in the budget). A frame taken leaves an empty slot.
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> m_retained;
    size_t m_retainedCount = 0;
    uint64_t m_retainedBytes = 0;
    // Counts the reloads that invalidate every frame held.
    uint64_t m_heldGeneration = 0;

private:
    using RequestList = std::list<FrameDisplayInfoPtr>;
    struct Turn;

    void imagePrecacheThread();
    void setCacheState(CacheState state);
    // Until woken since the turn began (or the time passes; a negative time waits until woken).
    void waitForParameters(Turn const& turn, int64_t micros);
    void queuePlaybackFront(ParameterChange change);
    void queuePlaybackBack(ParameterChange change);
    void queueDisplay(ParameterChange change);
    template <class F> void displaySetter(ParameterChange change, F&& write);
    template <class F> void playbackFrontSetter(ParameterChange change, F&& write);
    void applyPlaybackChange(ParameterChange change);
    void applyDisplayChange(ParameterChange change);
    void refreshFromDisplay();
    // Points the requested record at the frame the viewer is at (caller holds m_playbackMutex).
    void requestCurrentFrame();
    void setForceReloadBoth();
    void recomputeCacheWindow(double ramPercent, TOVA::Mode mode);
    bool droppingFrames() const;
    // Moves the request cursor on by this many play-mode steps, wrapping at the timeline's ends.
    void skipRequests(uint64_t count);
    void dropBehindFrames(double playRate, float measured);
    bool keepUpWithoutPrecache(Turn& turn);
    void connectTimeline(TimelinePtr const& timeline);

    bool keepUp(Turn& turn);
    void instantUpdate(Turn& turn);
    // What was held or asked of a timeline left: nothing of it stands for a frame of the new one.
    void dropOtherTimelines(Turn& turn);
    void buildBufferQueue(Turn& turn);
    void checkBufferQueue(Turn& turn);
    void collectFinishedFrames(Turn& turn);
    void makeFrameRequest(Turn& turn);
    void abortAndClearFrameRequests(RequestList& list);
    // The frames of the timeline held before an edit, with a source: the display list's (which it
    // empties), those kept by an earlier edit and not taken yet, and the one on screen (caller holds
    // m_displayMutex).
    std::vector<FrameDisplayInfoPtr> takeHeldForEdit(TimelinePtr const& timeline);
    // Invalidating: also the frame on screen is of settings gone. Answers what it let go, to be freed
    // outside the lock.
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> clearRetained(bool invalidate = false);
    // The kept frame of that source for the position (or the one on screen) as a record of the position,
    // or null (caller holds m_displayMutex).
    FrameDisplayInfoPtr takeRetainedLocked(FrameSourceKey const& key, TimelinePtr const& timeline,
                                           uint64_t frame, bool sdi, FrameDisplayInfoPtr const& onScreen);
    FrameDisplayInfoPtr takeRetained(FrameSourceKey const& key, TimelinePtr const& timeline, uint64_t frame,
                                     bool sdi);
    // Places the frames held before an edit at the positions of the edited timeline that show their
    // sources, in one walk from the target as far as the budget goes; the rest goes. Counts those steps
    // down.
    void keepEditedFrames(Turn& turn, uint64_t target, std::vector<FrameDisplayInfoPtr> held);
    // Moves the kept frames of the positions from `from` on, in play order, straight onto the display
    // list, up to the first position that has none; answers how many. The steps counted down include
    // those already taken.
    size_t takeRetainedRun(Turn& turn, uint64_t from, bool sdi, size_t alreadyTaken);
    void dropRetained(Turn& turn);
    // Forgets the reload's kept frames (a reload that is no edit's).
    void forceFullReload();
    // With the count of frames an edit kept.
    uint64_t countDisplayMemory(size_t* retained = nullptr) const;
    float progress(Turn const& turn, float countFraction) const;
    void sdiUploadThread();
    std::string sdiTimecode(FrameDisplayInfo const& frame, int32_t source, long& clipFrame) const;

    static std::atomic<uint64_t> sLastImmediateUpload;

    // The record the drawing took last (on screen, or about to be), guarded by m_displayMutex.
    boost::weak_ptr<FrameDisplayInfo> m_onScreen;
    // The last look key of each clip, so that its frames share one copy, with the revision and the count of
    // look changes it was read at: a clip of many slugs reads its look once per revision and change
    // (precache thread).
    struct LookKey
    {
        uint64_t revision = 0;
        uint64_t stamp = 0;
        boost::shared_ptr<std::atomic<uint64_t> const> changes;
        boost::shared_ptr<std::string const> key;
    };
    std::unordered_map<TOVA::Clip const*, LookKey> m_lookKeys;
    // The changes of each clip's look, counted by the clip's own signals as they are raised (whatever
    // thread changes the look; made and read on the precache thread).
    struct LookWatch
    {
        boost::weak_ptr<TOVA::Clip> clip;
        boost::shared_ptr<std::atomic<uint64_t>> changes;
        std::vector<boost::signals2::scoped_connection> connections;
    };
    std::unordered_map<TOVA::Clip const*, LookWatch> m_lookWatches;
    boost::shared_ptr<std::atomic<uint64_t> const> lookChangesOf(boost::shared_ptr<TOVA::Clip> const& clip);
    // A frame held or on screen, of the timeline, whose look changed since it was asked for; the one on
    // screen only when it is at `target` and nothing newer for it is asked for or waits (caller holds
    // m_displayMutex).
    bool heldLookGoneLocked(Turn const& turn, uint64_t target) const;
    // Reloads the frame the viewer is at as an edit does, so that the frames whose look stands are kept.
    void reloadForLook();
    // A frame of a look gone was met (drawing, landing), or the viewer heard of a look change: checked on
    // the precache's next turn while paused.
    std::atomic<bool> m_lookGone{false};
    std::atomic<bool> m_lookCheck{false};
    // Counts the changes of the timeline's slugs, tracks, bounds and looks.
    std::atomic<uint64_t> m_timelineRevision{0};
    // The timeline's change signals so far, and the count a timeline request was made after (under
    // m_playbackMutex) and taken with: the viewer tells of an edit a while after its signals, and until
    // then the precache adds nothing to a held list (what it rendered would mostly be held already).
    std::atomic<uint64_t> m_timelineSignals{0};
    uint64_t m_requestedSignals = 0;
    std::atomic<uint64_t> m_takenSignals{0};
    std::atomic<int64_t> m_lastSignalMicros{0};
    // The slug shown over each run of positions, by the run's start, built once per revision of one
    // timeline: a long timeline is not searched slug by slug for every run (precache thread).
    struct SourceRun
    {
        uint64_t end = 0;
        boost::shared_ptr<TIMELINE::Slug> slug;
    };
    struct SourceIndex
    {
        TIMELINE::TimeLine_Core const* timeline = nullptr;
        uint64_t revision = 0;
        std::map<uint64_t, SourceRun> runs;
    };
    SourceIndex m_sourceIndex;
    void indexSources(TimelinePtr const& timeline, uint64_t revision);
    void forgetSources();
    // The source of the slug last looked up, valid at one revision of one timeline (precache thread).
    struct SourceMemo
    {
        TIMELINE::TimeLine_Core const* timeline = nullptr;
        uint64_t revision = 0;
        uint64_t start = 0, end = 0;
        long offset = 0;
        FrameSourceKey key;
    };
    SourceMemo m_sourceMemo;

    // Guards activeParams: the two drains write it, the threads copy it.
    mutable boost::mutex m_activeMutex;
    VideoQuadConfigurationParameters m_active;
    VideoQuadConfigurationParameters m_requested;
    std::atomic<uint64_t> m_activeFrame{0};
    std::atomic<bool> m_activeForceReload{false};
    // The forced reload is an edit's: frames of unchanged sources are kept. The requested one is guarded
    // by m_playbackMutex.
    std::atomic<bool> m_activeRetain{false};
    bool m_requestedRetain = false;
    std::atomic<SceneState> m_activeSceneState{Stopped};
    std::atomic<PlayMode> m_activePlayMode{PlayMode1};
    // The requested scene state and play mode, read by the GUI's getters and paused by change 1.
    std::atomic<SceneState> m_requestedSceneState{Stopped};
    std::atomic<PlayMode> m_requestedPlayMode{PlayMode1};
    // Plays asked for so far, and how many of them came before the last timeline request (under
    // m_playbackMutex): a timeline change pauses only a play from before it.
    std::atomic<uint64_t> m_playRequests{0};
    uint64_t m_playRequestsAtTimeline = 0;

    mutable boost::mutex m_playbackMutex;
    std::list<ParameterChange> m_playbackChanges;
    mutable boost::mutex m_displayParamMutex;
    std::queue<ParameterChange, std::deque<ParameterChange>> m_displayChanges;

    std::atomic<CacheState> m_cacheState{CacheInstantUpdate};
    std::atomic<int64_t> m_waitStartMicros{0};
    std::atomic<uint64_t> m_nextRequestFrame{0};
    std::atomic<float> m_dropAccumulator{0.0f};
    std::atomic<bool> m_rerenderPending{false};
    std::atomic<bool> m_forgetScrubFrame{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_cacheRunning{false};
    std::atomic<uint64_t> m_precacheTurns{0};
    std::atomic<uint64_t> m_cacheWindow{32};
    std::atomic<uint64_t> m_timelineTotal{0};
    std::atomic<uint64_t> m_boundsGeneration{1};
    boost::mutex m_totalMutex;
    uint64_t m_totalGeneration = 0; // under m_totalMutex

    boost::mutex m_cacheControlMutex;
    boost::thread m_precacheThread;
    boost::mutex m_paramWaitMutex;
    boost::condition_variable m_paramWaitCondition;
    uint64_t m_paramGeneration = 0;

    std::shared_ptr<BoostConnectionList> m_timelineConnections;

    StateUpdate m_resumingSlot, m_bufferingSlot, m_frameBufferedSlot, m_stoppedSlot, m_instantStartSlot,
        m_instantEndSlot;
    FrameUpdates m_frameUpdates;
    boost::signals2::signal<void(TimelinePtr, unsigned long, float)> m_frameBuffered;
    boost::signals2::signal<void(TimelinePtr, unsigned long, float)> m_buffering;
    boost::signals2::signal<void(TimelinePtr, unsigned long)> m_playbackResuming;
    boost::signals2::signal<void(TimelinePtr, unsigned long)> m_playbackStopped;
    boost::signals2::signal<void(TimelinePtr, unsigned long, FrameType, TOVA::FrameList, int)> m_frameUpdate;

    // SDI output.
    boost::shared_ptr<SDIOutputSystem> m_sdiSystem;
    boost::signals2::connection m_sdiEnabledConnection;
    mutable boost::mutex m_sdiMutex;
    boost::condition_variable_any m_sdiCondition;
    std::unique_ptr<boost::thread> m_sdiThread;
    std::deque<FrameDisplayInfoPtr> m_sdiQueue;
    // Set from the first drop of a run until the upload thread empties the queue (under m_sdiMutex).
    bool m_sdiDropping = false;
    std::atomic<uint64_t> m_sdiFramesDropped{0};
    std::atomic<bool> m_sdiRunning{false};
    std::atomic<uint64_t> m_sdiFramesSent{0};
};

} // namespace SCENE
