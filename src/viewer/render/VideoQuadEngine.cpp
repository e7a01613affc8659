/*
 * Plays a timeline in a viewer: a precache thread requests frames and puts finished ones on the
 * display list, the render pass takes them from there, and an SDI thread sends the same records to
 * an output card. Setters write the requested values and queue a change; the two update functions
 * later move these into the active values. Where locks nest, the order is m_displayParamMutex,
 * m_playbackMutex, m_displayMutex, m_activeMutex. Reports to listeners wait in slots until
 * notificationCheckSlots() hands them out. The cache state steers what the precache does in each
 * turn.
 */
#include "viewer/render/VideoQuadEngine.h"

#include "platform/os/WorkerPriority.h"

#include "clip/Clip.h"
#include "core/ApplicationStats.h"
#include "core/BoostConnectionList.h"
#include "core/Logger.h"
#include "core/ThreadName.h"
#include "decode/Context.h"
#include "export/jobs/BatchManager.h"
#include "frames/FrameRequest.h"
#include "frames/TimelineContext.h"
#include "frames/TovaZarnImage.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "imaging/core/Context.h"
#include "imaging/core/CpuMemoryPool.h"
#include "look/OutputTransformSettings.h"
#include "time/TimeCode.h"
#include "timeline/Slug.h"
#include "timeline/TimeLine_Core.h"
#include "timeline/Track.h"
#include "viewer/render/IScene.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace SCENE {

namespace {

constexpr uint64_t kStatSceneState = 82;
constexpr uint64_t kStatPrecacheState = 84;
constexpr uint64_t kStatSdiFramesDropped = 85;
// These two sizes are estimates that calculateBaseFrameListCount() divides by. What a held frame
// costs the budget comes from heldBytes() instead.
constexpr uint64_t kBytesPerFrame = 56623104;      // 54 MiB
constexpr uint64_t kBytesPerFrameList = 226492416; // four frames
constexpr int64_t kWaitMicros = 750000;
// How long a change of the timeline waits for the viewer's edit notice (its timer runs 300 ms).
constexpr int64_t kEditNoticeMicros = 1000000;
constexpr uint64_t kMaxBufferRequests = 30;
constexpr int kExportPauseMs = 10000;

// A steady clock does not jump when the system time is set, so the differences taken for the waits
// below stay right.
int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A frame without an image counts as settled, since no decode will end for it, but imageGood()
// refuses it. Such a frame therefore leaves the request list at once and is treated as failed.
bool imageSettled(TOVA::Frame const& frame)
{
    return !frame.image || !frame.image->isDecoding();
}

bool imageGood(TOVA::Frame const& frame)
{
    return frame.image && !frame.image->isDecoding() && frame.image->isDecodeOk();
}

// What a held frame costs beside its pixels: the image object, its parameters and locks, the decode's
// records and the list entries (measured at 3 to 11 KB a frame, the most for tiny frames).
constexpr uint64_t kBytesPerHeldImage = 12288;
// The pool maps whole pages, so the smallest picture holds a page.
constexpr uint64_t kPageBytes = 4096;

// The image pixel type the upload looks for, by device pixel format and kind (1 DeckLink, 0 AJA).
ZarnImage::PixelType sdiImagePixelType(int32_t pixelFormat, int deviceType)
{
    // The choice must match the pixel type makeFrameRequest() asks for. If the two differ,
    // sdiUploadThread() finds no image of the expected type in the record and skips the frame.
    bool const deckLink = deviceType == 1;
    switch (pixelFormat) {
    case 0:
        return deckLink ? ZarnImage::R210 : ZarnImage::RGB10;
    case 2:
        return ZarnImage::V210;
    case 3:
        return ZarnImage::YUV422I;
    default:
        return deckLink ? ZarnImage::BGRA8 : ZarnImage::BGR8;
    }
}

} // namespace

// The number of the frame list the latest instant request waits for, or 0 when none is awaited.
// makeFrameRequest() sets it; the precache compares it with a request's number to see whether a
// finished or aborted request was the one the viewer waits for, and sets it back to 0 then. Being
// static, it is one value for all engines of the process.
std::atomic<uint64_t> VideoQuadEngine::sLastImmediateUpload{0};

uint64_t VideoQuadEngine::heldBytes(TOVA::FrameList const& list)
{
    // Taken once, at the request, from the picture the decode makes: a count that changed as decodes end
    // would move the budget under the precache's feet. The decode may be writing the sizes meanwhile, so
    // the size is the one the image kept at its decode's begin or end.
    uint64_t bytes = 0;
    for (TOVA::Frame const& f : list) {
        if (!f.image)
            continue;
        // The picture is rounded up to whole pages before the fixed cost is added: 5000 bytes
        // become 8192, and with the 12288 bytes of records the frame counts as 20480.
        uint64_t const picture = f.image->heldPictureBytes();
        bytes += (picture + kPageBytes - 1) / kPageBytes * kPageBytes + kBytesPerHeldImage;
    }
    return bytes;
}

// --- shared helpers -----------------------------------------------------------------------------------

bool FrameDisplayInfo::isSettled() const
{
    // Two empty lists are settled, and in isGood() also good, because all_of is true for an empty
    // range. collectFinishedFrames() relies on this when it passes on a record that has no
    // picture.
    return std::all_of(frames.begin(), frames.end(), imageSettled) &&
           std::all_of(sdiFrames.begin(), sdiFrames.end(), imageSettled);
}

bool FrameDisplayInfo::isGood() const
{
    return std::all_of(frames.begin(), frames.end(), imageGood) &&
           std::all_of(sdiFrames.begin(), sdiFrames.end(), imageGood);
}

void FrameDisplayInfo::abortDecode()
{
    for (TOVA::FrameList* list : {&frames, &sdiFrames})
        for (TOVA::Frame const& f : *list)
            if (f.image)
                f.image->abortDecode();
}

// The distance and direction from one requested position to the next. It can be negative, so each
// caller wraps the sum at both ends of the timeline. The stop margins in runStopTest() belong to
// these steps and must change with them.
int playModeStep(PlayMode mode)
{
    switch (mode) {
    case PlayMode3:
        return 2;
    case PlayMode4:
    case PlayMode5:
        return -1;
    case PlayMode6:
        return -2;
    default:
        return 1;
    }
}

// Gives -1 for a display mode without an entry, such as 8. makeFrameRequest() then leaves the
// request's 3D mode at 0 and does not treat an empty answer as a refused stereo view.
int stereoCompositingMode(DisplayMode mode)
{
    switch (mode) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 1;
    case 5:
        return 5;
    case 6:
        return 6;
    case 7:
        return 16;
    case 9:
        return 7;
    case 10:
        return 8;
    case 11:
        return 14;
    case 12:
        return 13;
    case 13:
        return 15;
    case 14:
        return 17;
    default:
        return -1;
    }
}

QString clipModeText(TOVA::Mode mode)
{
    switch (int(mode)) {
    case -2:
        return QStringLiteral("Custom");
    case -1:
        return QStringLiteral("Optimal");
    case 0:
    case 8:
        return QStringLiteral("1/8");
    case 1:
        return QStringLiteral("Full");
    case 2:
    case 3:
        return QStringLiteral("1/2");
    case 4:
        return QStringLiteral("1/4");
    case 16:
        return QStringLiteral("1/16");
    default:
        return QStringLiteral("Unknown");
    }
}

// Pictures decoded at a reduced size take less memory, so the window may hold more of them. A base
// count of 18 lists becomes 18 * 8 = 144 for mode 4.
uint64_t cacheWindowFactor(TOVA::Mode mode)
{
    switch (int(mode)) {
    case 2:
    case 3:
        return 4;
    case 4:
        return 8;
    case 8:
        return 16;
    case 16:
        return 32;
    default:
        return 1;
    }
}

void sdiOutputFrameSize(int32_t format, int& width, int& height)
{
    struct Row
    {
        int32_t last;
        int width, height;
    };
    // Each row covers the formats above the previous row's `last` up to its own, so the rows must
    // stay in rising order. Format 12 passes 2 and 10 and stops at 14, which gives 2048 x 1080. A
    // negative format or one above 39 leaves both sizes at -1.
    static constexpr Row rows[] = {{2, 1280, 720},   {10, 1920, 1080}, {14, 2048, 1080}, {18, 2048, 1556},
                                   {24, 3840, 2160}, {27, 4096, 2160}, {33, 7680, 4320}, {39, 8192, 4320}};
    width = height = -1;
    if (format < 0)
        return;
    for (Row const& row : rows)
        if (format <= row.last) {
            width = row.width;
            height = row.height;
            return;
        }
}

// --- notification slots ---------------------------------------------------------------------------------

void VideoQuadEngine::StateUpdate::post(TimelinePtr t, uint64_t f, float v, FrameType type,
                                        TOVA::FrameList list)
{
    // The slot holds one report. A second post before the first was taken replaces it, so a
    // listener gets the newest state and not each step on the way there.
    boost::mutex::scoped_lock lock(mutex);
    pending = true;
    timeline = std::move(t);
    frame = f;
    value = v;
    frameType = type;
    frames = std::move(list);
}

void VideoQuadEngine::FrameUpdates::post(TimelinePtr t, uint64_t f, FrameType type, TOVA::FrameList list)
{
    boost::mutex::scoped_lock lock(mutex);
    // Passes without a frame repeat themselves: one report of them is enough.
    if (!t && !queue.empty() && !queue.back().timeline)
        queue.pop_back();
    // When nobody takes the reports for a while, the oldest go first and the queue stays within
    // its limit.
    if (queue.size() >= kMaxFrameUpdates)
        queue.pop_front();
    queue.push_back({std::move(t), f, type, std::move(list)});
}

std::deque<VideoQuadEngine::FrameUpdates::Update> VideoQuadEngine::FrameUpdates::takeAll()
{
    boost::mutex::scoped_lock lock(mutex);
    // The queue is swapped out whole, so the listeners can be called without the lock and may
    // cause new posts meanwhile.
    return std::exchange(queue, {});
}

bool VideoQuadEngine::StateUpdate::take(StateUpdate& into)
{
    boost::mutex::scoped_lock lock(mutex);
    if (!pending)
        return false;
    pending = false;
    into.timeline = std::move(timeline);
    into.frame = frame;
    into.value = value;
    into.frameType = frameType;
    into.frames = std::move(frames);
    // The slot lets go of the timeline and the frames, so that an idle slot does not keep them
    // alive until the next post.
    timeline.reset();
    frames = TOVA::FrameList();
    return true;
}

// --- the precache's working state of one thread run ---------------------------------------------------

struct VideoQuadEngine::Turn
{
    // Not 0 in any state handler: the thread's loop waits and starts over when the total is 0. The
    // remainders taken by it further down depend on that.
    uint64_t total = 0;
    // Requests in the order they were made, which is also the order in which their frames go on
    // the display list.
    RequestList requests;
    // The first requests of the list above that must settle before buffering ends. It shares their
    // records, so whoever removes a request clears it.
    RequestList buffer;
    CacheState previousCacheState = CacheKeepUp;
    SceneState previousSceneState = Paused;
    uint64_t displayMemory = 0;
    // Serves as the guess for what the next frame will cost, because its size is not known before
    // it is requested.
    uint64_t lastRequestSize = 0;
    uint64_t budget = 0;
    uint64_t maxInFlight = 1;
    // The wake-up count when the turn began.
    uint64_t wakeGeneration = 0;
    // Requests left before what an edit kept and the precache has not met goes.
    uint64_t retainSteps = 0;
    // Taken once at the start of the turn. The drawing may remove frames while the turn runs, so
    // it can be higher than the list's present size.
    size_t displayCount = 0;
    bool requestMore = false;
    // Nothing to request nor to collect until something changes.
    bool nothingToDo = false;
    VideoQuadConfigurationParameters active;

    // The clip that refused the stereo view last, and what it was asked with: its frames are not asked for
    // in that view again (each would be refused alike) until a reload or a change of what is asked.
    struct RefusedView
    {
        boost::weak_ptr<TOVA::Clip> clip;
        int stereo = -1;
        TOVA::Mode clipMode = TOVA::ModeEighth;
        bool sdi = false;

        bool holds(FrameSourceKey const& source, int stereoMode, TOVA::Mode mode, bool toSdi) const
        {
            return source.valid() && stereoMode == stereo && mode == clipMode && toSdi == sdi &&
                   clip.lock() == source.clip;
        }
    } refusedView;

    uint64_t requestMemory() const
    {
        uint64_t bytes = 0;
        for (FrameDisplayInfoPtr const& r : requests)
            bytes += r->memorySize;
        return bytes;
    }
    // Counts the requests still decoding as well as the frames held. The comparison comes first
    // because the values are unsigned: 120 held of a budget of 100 gives 0 instead of a huge
    // number. displayMemory must have been counted shortly before, as keepUp() and
    // buildBufferQueue() do.
    uint64_t freeBudget() const
    {
        uint64_t const held = displayMemory + requestMemory();
        return held > budget ? 0 : budget - held;
    }
};

// --- construction ---------------------------------------------------------------------------------------

VideoQuadEngine::VideoQuadEngine(IScene* scene)
    : m_scene(scene), m_timelineConnections(std::make_shared<BoostConnectionList>())
{
}

VideoQuadEngine::~VideoQuadEngine()
{
    shutdownThreads();
}

// Ends the threads in the order of their dependence. The SDI signal is disconnected first, so that
// no report of an enabled card can start the upload thread again after it was joined. The
// timeline's handlers capture this engine and are removed last.
void VideoQuadEngine::shutdownThreads()
{
    m_sdiEnabledConnection.disconnect();
    {
        boost::mutex::scoped_lock lock(m_sdiMutex);
        // The flag is cleared under the mutex that the upload thread holds while it tests it.
        // Otherwise the change could fall between that test and its sleep, the notification would
        // be missed, and join() would not return.
        m_sdiRunning.store(false);
        m_sdiCondition.notify_one();
    }
    if (m_sdiThread) {
        m_sdiThread->join();
        m_sdiThread.reset();
    }
    m_stopping.store(true);
    m_displayCondition.notify_all();
    m_paramWaitCondition.notify_all();
    stopCache();
    m_timelineConnections->removeAll();
}

// --- seams ----------------------------------------------------------------------------------------------

TOVA::FrameList VideoQuadEngine::requestFrameList(TIMELINE::frame_t const& request)
{
    return request.source ? request.source->getFrameList(request) : TOVA::FrameList();
}

uint64_t VideoQuadEngine::memoryPoolMaxSize() const
{
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    // A size of 0 makes the turn's budget 0: freeBudget() is then 0, and progress() returns 0
    // instead of dividing by it.
    if (!context->imageProcessingContext || !context->imageProcessingContext->memoryPool)
        return 0;
    return context->imageProcessingContext->memoryPool->maxSize();
}

uint64_t VideoQuadEngine::recommendedDecodeCount() const
{
    boost::shared_ptr<TimelineContext> const context = TimelineContext::shared();
    uint64_t const count =
        context->decodeContext ? context->decodeContext->getRecommendedAsyncSoftwareDecodeCount() : 0;
    // At least one decode must be allowed. With 0, keepUp() would find its limit reached with
    // nothing pending and would not request anything.
    return std::max<uint64_t>(1, count);
}

uint64_t VideoQuadEngine::rawTotal(TimelinePtr const& timeline, bool video) const
{
    return video ? timeline->TotalVideo() : timeline->Total();
}

// Gives 0 for a missing timeline alone; the precache sleeps on that value. A timeline without
// frames counts as 2, so the position arithmetic stays defined for it. makeFrameRequest() asks
// rawTotal() again where it has to know that there are no frames. A viewer timeline uses its video
// length when it has one.
uint64_t VideoQuadEngine::computeTimelineTotal(TimelinePtr const& timeline) const
{
    if (!timeline)
        return 0;
    if (timeline->isViewerTimeline()) {
        uint64_t const video = rawTotal(timeline, true);
        if (video != 0)
            return video;
    }
    uint32_t const total = uint32_t(rawTotal(timeline, false));
    return total == 0 ? 2 : total;
}

void VideoQuadEngine::pauseExports(int milliseconds)
{
    BatchManager::Instance().timedPause(milliseconds);
}

// Builds a map from start position to the slug that is visible there, with runs that do not
// overlap. Looking up a position then takes one search in the map instead of a walk through the
// tracks.
void VideoQuadEngine::indexSources(TimelinePtr const& timeline, uint64_t revision)
{
    SourceIndex& index = m_sourceIndex;
    index.runs.clear();
    index.timeline = timeline.get();
    index.revision = revision;
    // A frame shows the first slug that holds it, by track and then by the track's order: painted from
    // the last slug of the last track up, each slug covers what it holds.
    QList<TIMELINE::TrackPtr> const tracks = timeline->getVisibleTracks();
    for (auto track = tracks.crbegin(); track != tracks.crend(); ++track) {
        TIMELINE::SlugList const slugs = (*track)->getSlugs();
        for (auto slug = slugs.crbegin(); slug != slugs.crend(); ++slug) {
            TIMELINE::SlugPtr const& s = *slug;
            if (s->isHidden())
                continue;
            uint64_t const start = s->Start();
            uint64_t const end = s->End();
            if (end <= start)
                continue;
            // Example: slug A holds 0 to 100 and slug B, painted later, holds 40 to 60. A's run is
            // cut to end at 40, a second run of A is made from 60 to 100, and B's run is put in
            // between.
            auto& runs = index.runs;
            // A run under the slug's start is cut there and keeps what lies past its end.
            auto it = runs.lower_bound(start);
            if (it != runs.begin()) {
                auto const before = std::prev(it);
                if (before->second.end > start) {
                    if (before->second.end > end)
                        runs[end] = SourceRun{before->second.end, before->second.slug};
                    before->second.end = start;
                }
            }
            it = runs.lower_bound(start);
            while (it != runs.end() && it->first < end) {
                // The part kept here starts at `end`, so the loop's condition stops before it.
                if (it->second.end > end)
                    runs[end] = SourceRun{it->second.end, it->second.slug};
                it = runs.erase(it);
            }
            runs[start] = SourceRun{end, s};
        }
    }
}

// The index holds slugs and the memo holds a clip, so both would keep their objects alive for as
// long as they stand.
void VideoQuadEngine::forgetSources()
{
    m_sourceIndex = SourceIndex();
    m_sourceMemo = SourceMemo();
}

// Tells what a timeline position shows, as clip, clip frame and look, so that a rendered frame can
// be found again after an edit has moved it. The key comes back without a source for gaps, the
// black clip, clips not loaded and timelines with burn-ins. The index, the memo and the look keys
// are used without a lock, so this belongs to the precache thread.
FrameSourceKey VideoQuadEngine::frameSource(TimelinePtr const& timeline, uint64_t frame)
{
    FrameSourceKey key;
    // A burn-in may print the timeline position: such a frame is only valid where it stands.
    if (!timeline || timeline->getBurnInSettings()) {
        // What the index holds of another timeline is let go: its clips may be closing.
        forgetSources();
        return key;
    }
    // The frames of one slug follow each other: its slug is looked up once while the timeline stays as it
    // is.
    uint64_t const revision = m_timelineRevision.load();
    SourceMemo& memo = m_sourceMemo;
    // The memo answers for the rest of a slug by adding an offset. If position 100 shows clip
    // frame 10, the offset is -90 and position 105 gives clip frame 15. A new revision or a
    // changed look makes it invalid.
    if (memo.timeline == timeline.get() && memo.revision == revision && frame >= memo.start &&
        frame < memo.end && memo.key.lookStands()) {
        key = memo.key;
        key.clipFrame = long(frame) + memo.offset;
        return key;
    }
    if (m_sourceIndex.timeline != timeline.get() || m_sourceIndex.revision != revision)
        indexSources(timeline, revision);
    // upper_bound gives the first run that starts after the frame, so the one before it is the
    // only candidate. With runs 0 to 40 and 60 to 100, frame 50 leads back to the first run, whose
    // end at 40 shows that the frame lies in a gap.
    auto run = m_sourceIndex.runs.upper_bound(frame);
    if (run == m_sourceIndex.runs.begin())
        return key;
    --run;
    if (frame >= run->second.end)
        return key;
    TIMELINE::SlugPtr const& slug = run->second.slug;
    boost::shared_ptr<TOVA::Clip> const clip = slug->getClip();
    if (!clip || clip == timeline->getBlackClip() || !clip->is_loaded())
        return key;
    long const clipFrame = slug->timelineFrameToClipFrame(long(frame));
    if (clipFrame < 0)
        return key;
    // Bounds the memory for clips seen long ago. Keys already given out share ownership of their
    // look text and stay usable.
    if (m_lookKeys.size() > 4096)
        m_lookKeys.clear();
    // Counted before the look is read: a change from here on makes the frame's look one gone.
    boost::shared_ptr<std::atomic<uint64_t> const> const changes = lookChangesOf(clip);
    uint64_t const stamp = changes->load();
    LookKey& shared = m_lookKeys[clip.get()];
    if (shared.revision != revision || shared.changes != changes || shared.stamp != stamp || !shared.key) {
        // Read only: a clip that has not made its own look yet is not made to for its key.
        std::string look = clip->getKey((unsigned long)clipFrame, clip->getLookSettingsForFrames(),
                                        clip->getHdrBlendSettings(), clip->getFramingSettings());
        // When the text is the same as before, the old string object stays. Keys made before and
        // after then point to the same string, and keepEditedFrames() can tell them equal without
        // comparing the text.
        if (!shared.key || *shared.key != look)
            shared.key = boost::make_shared<std::string const>(std::move(look));
        shared.revision = revision;
        shared.changes = changes;
        shared.stamp = stamp;
    }
    key.clip = clip;
    key.clipFrame = clipFrame;
    key.look = shared.key;
    key.lookChanges = changes;
    key.lookStamp = stamp;
    memo.timeline = timeline.get();
    memo.revision = revision;
    // The memo begins at the frame asked for and not at the slug's start, so positions before it
    // are looked up anew. keepEditedFrames() reads memo.end as the end of the run it walks.
    memo.start = frame;
    memo.end = run->second.end;
    memo.offset = clipFrame - long(frame);
    memo.key = key;
    return key;
}

boost::shared_ptr<std::atomic<uint64_t> const>
VideoQuadEngine::lookChangesOf(boost::shared_ptr<TOVA::Clip> const& clip)
{
    // A watch is found by the clip's address, which a later clip may get again. The weak pointer
    // tells the two apart: it must still lead to this very clip.
    LookWatch& watch = m_lookWatches[clip.get()];
    if (watch.changes && watch.clip.lock() == clip)
        return watch.changes;
    // A clip gone leaves its place to another at the same address; the watches of clips gone go.
    if (m_lookWatches.size() > 4096)
        for (auto it = m_lookWatches.begin(); it != m_lookWatches.end();)
            it = it->second.clip.expired() && it->first != clip.get() ? m_lookWatches.erase(it)
                                                                      : std::next(it);
    LookWatch& fresh = m_lookWatches[clip.get()];
    fresh.connections.clear();
    fresh.clip = clip;
    fresh.changes = boost::make_shared<std::atomic<uint64_t>>(0);
    // The handler holds the counter itself and not the watch. It can count on whatever thread the
    // signal comes from without touching the map, and a frame that holds the counter can still
    // compare with it after the watch is gone.
    auto const count = [changes = fresh.changes] { changes->fetch_add(1); };
    fresh.connections.emplace_back(clip->colorCorrectionChanged.connect(count));
    fresh.connections.emplace_back(clip->currentLookChanged.connect(count));
    fresh.connections.emplace_back(clip->framingChanged.connect(count));
    return fresh.changes;
}

// The caller holds m_displayMutex. Looks for a frame rendered with a look that has changed since,
// on the display list, among the frames kept from an edit, and on screen.
bool VideoQuadEngine::heldLookGoneLocked(Turn const& t, uint64_t target) const
{
    TimelinePtr const& timeline = t.active.timeline;
    // When the target is already requested or listed, a new picture of it is on its way, and an
    // outdated look on screen is no reason for another reload.
    bool targetWaits = std::any_of(t.requests.begin(), t.requests.end(),
                                   [&](FrameDisplayInfoPtr const& r) { return r->frame == target; });
    for (FrameDisplayInfoPtr const& e : m_displayList) {
        if (e->timeline == timeline && !e->lookStands())
            return true;
        targetWaits = targetWaits || e->frame == target;
    }
    for (auto const& slot : m_retained)
        if (slot.second && !slot.second->lookStands())
            return true;
    FrameDisplayInfoPtr const shown = m_onScreen.lock();
    return !targetWaits && shown && shown->timeline == timeline && shown->frame == target &&
           !shown->lookStands();
}

void VideoQuadEngine::reloadForLook()
{
    // A full reload asked for already stays one.
    if (!m_activeForceReload.load()) {
        // A forced reload without this flag counts as a full one and throws away all held frames.
        // With it, the frames whose look still stands are kept.
        m_activeRetain.store(true);
        m_activeForceReload.store(true);
    }
    setCacheState(CacheInstantUpdate);
}

void VideoQuadEngine::lookChanged()
{
    // Only leaves a note. The precache compares the held frames in a later turn, so this call
    // stays short however many frames there are.
    m_lookCheck.store(true);
    wakeParamWaiters();
}

// --- setters --------------------------------------------------------------------------------------------

void VideoQuadEngine::wakeParamWaiters()
{
    boost::mutex::scoped_lock lock(m_paramWaitMutex);
    // The count makes a wake-up last. One that comes while the precache is busy is not lost, since
    // its next wait compares this number with the one read when the turn began.
    ++m_paramGeneration;
    m_paramWaitCondition.notify_all();
}

// The caller holds m_displayParamMutex, so that the new value and the note of its change appear
// together.
void VideoQuadEngine::queueDisplay(ParameterChange change)
{
    m_displayChanges.push(change);
    wakeParamWaiters();
}

void VideoQuadEngine::queuePlaybackFront(ParameterChange change)
{
    m_playbackChanges.push_front(change);
    // Removes equal neighbours. Nothing is lost for a value setter, because a change is applied
    // from m_requested, which already holds the latest value.
    m_playbackChanges.unique();
    wakeParamWaiters();
}

void VideoQuadEngine::queuePlaybackBack(ParameterChange change)
{
    m_playbackChanges.push_back(change);
    wakeParamWaiters();
}

template <class F> void VideoQuadEngine::displaySetter(ParameterChange change, F&& write)
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    write(m_requested);
    queueDisplay(change);
}

void VideoQuadEngine::setSceneState(SceneState state)
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    // Counted so that a timeline change can tell a play asked for after it from one that was
    // running before. The first goes on, the second is paused.
    if (state == Playing)
        m_playRequests.fetch_add(1);
    m_requestedSceneState.store(state);
    queueDisplay(SceneStateChanged);
}

void VideoQuadEngine::setBackgroundColor(float r, float g, float b, float a)
{
    displaySetter(BackgroundColorChanged, [&](auto& p) { p.backgroundColor = {r, g, b, a}; });
}

void VideoQuadEngine::setDisplayMode(DisplayMode mode)
{
    displaySetter(DisplayModeChanged, [&](auto& p) { p.displayMode = mode; });
}

void VideoQuadEngine::setChannelMode(ChannelMode mode)
{
    displaySetter(ChannelModeChanged, [&](auto& p) { p.channelMode = mode; });
}

void VideoQuadEngine::setPlayMode(PlayMode mode, float rate)
{
    pauseExports(kExportPauseMs);
    displaySetter(PlayModeChanged, [&](auto& p) {
        p.playMode = mode;
        p.playRate = double(rate);
    });
    m_requestedPlayMode.store(mode);
}

void VideoQuadEngine::setAspectRatioMode(AspectRatioMode mode, float value)
{
    displaySetter(AspectRatioModeChanged, [&](auto& p) {
        p.aspectRatioMode = mode;
        p.aspectRatioValue = value;
    });
}

void VideoQuadEngine::setLoop(bool loop)
{
    displaySetter(LoopChanged, [&](auto& p) { p.loop = loop; });
}

void VideoQuadEngine::setUseShader(bool on)
{
    if (shaderProgramsAvailable())
        displaySetter(UseShaderChanged, [&](auto& p) { p.useShader = on; });
}

void VideoQuadEngine::setShowDuospan(bool on)
{
    if (shaderProgramsAvailable())
        displaySetter(ShowDuospanChanged, [&](auto& p) { p.showDuospan = on; });
}

void VideoQuadEngine::setShowFalseColor(bool on)
{
    if (shaderProgramsAvailable())
        displaySetter(ShowFalseColorChanged, [&](auto& p) { p.showFalseColor = on; });
}

void VideoQuadEngine::setShowVideoClipping(bool on)
{
    if (shaderProgramsAvailable())
        displaySetter(ShowVideoClippingChanged, [&](auto& p) { p.showVideoClipping = on; });
}

void VideoQuadEngine::setShowCropGuides(bool on)
{
    bool const shown = on && !m_sdiRunning.load();
    displaySetter(ShowCropGuidesChanged, [&](auto& p) { p.showCropGuides = shown; });
}

void VideoQuadEngine::setActiveFrameType(FrameType type)
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    if (m_requested.activeFrameType == type)
        return;
    m_requested.activeFrameType = type;
    queueDisplay(ActiveFrameTypeChanged);
}

// Sets both values with one change. Two separate setters would queue two changes, and the display
// mode would be refreshed with the old frame type still active.
void VideoQuadEngine::setDisplayModeAndActiveFrameType(DisplayMode mode, FrameType type)
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    if (m_requested.displayMode == mode && m_requested.activeFrameType == type)
        return;
    m_requested.displayMode = mode;
    m_requested.activeFrameType = type;
    queueDisplay(DisplayModeAndFrameTypeChanged);
}

void VideoQuadEngine::setOutputMonitorTransformSettings(OutputTransformSettings const* settings)
{
    if (!settings)
        return;
    setOutputMonitorTransform({settings->getOutputTransformEnabled(), settings->getColorSpace(),
                               settings->getGamma(), settings->getMidGreyNitsPercent(),
                               settings->getHdrPeakNits()});
}

void VideoQuadEngine::setOutputMonitorTransform(OutputTransformValues const& values)
{
    // The same transform again would only refresh the frame on screen, and while playing jump back to it.
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    if (m_requested.outputTransform == values)
        return;
    m_requested.outputTransform = values;
    queueDisplay(OutputTransformChanged);
}

void VideoQuadEngine::setClipMode(TOVA::Mode mode)
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    if (m_requested.clipMode == mode)
        return;
    m_requested.clipMode = mode;
    // Goes to the back, behind a timeline change that setTimeline() has queued at the front.
    // Applying the clip mode copies the active frame into m_requested, which would overwrite a new
    // position not yet applied.
    queuePlaybackBack(ClipModeChanged);
}

void VideoQuadEngine::setRamPercent(double percent)
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    m_requested.ramPercent = percent;
    queuePlaybackBack(RamPercentChanged);
}

template <class F> void VideoQuadEngine::playbackFrontSetter(ParameterChange change, F&& write)
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    write(m_requested);
    queuePlaybackFront(change);
}

void VideoQuadEngine::setImageCache(boost::shared_ptr<TOVA::IImageCache> cache)
{
    playbackFrontSetter(ImageCacheChanged, [&](auto& p) { p.imageCache = std::move(cache); });
}

void VideoQuadEngine::setUsePrecache(bool on)
{
    playbackFrontSetter(UsePrecacheChanged, [&](auto& p) { p.usePrecache = on; });
}

void VideoQuadEngine::setAllowDroppingFrames(bool allow)
{
    playbackFrontSetter(AllowDroppingChanged, [&](auto& p) { p.allowDroppingFrames = allow; });
}

void VideoQuadEngine::setDropNextRequest()
{
    playbackFrontSetter(DropNextRequest, [](auto&) {});
}

void VideoQuadEngine::setTimeline(TimelinePtr timeline, unsigned long frame, bool force)
{
    // A forced reload may follow a look change: each clip's look key is read again.
    if (force)
        m_timelineRevision.fetch_add(1);
    // Before the lock: the batch manager may run its own signal handlers.
    if (timeline)
        pauseExports(kExportPauseMs);
    {
        boost::mutex::scoped_lock lock(m_playbackMutex);
        m_requested.timeline = std::move(timeline);
        m_requested.frame = frame;
        m_requested.forceReload = force;
        // A plain timeline change keeps no rendered frames. Together with forceReload this asks
        // for a full reload.
        m_requestedRetain = false;
        // Records how many timeline signals had come when this was asked. keepUp() compares the
        // number taken over from here with the running count and sees whether the timeline has
        // changed again since.
        m_requestedSignals = m_timelineSignals.load();
        m_playRequestsAtTimeline = m_playRequests.load();
        queuePlaybackFront(TimelineChanged);
    }
}

// Like a forced setTimeline(), but rendered frames that still show the same source may be kept for
// their new positions. That applies only if the timeline is the active one and no full reload is
// still waiting; otherwise everything is rendered again.
void VideoQuadEngine::setTimelineEdited(TimelinePtr timeline, unsigned long frame)
{
    // Every source is looked up again, its look with it.
    m_timelineRevision.fetch_add(1);
    if (timeline)
        pauseExports(kExportPauseMs);
    {
        boost::mutex::scoped_lock lock(m_playbackMutex);
        bool const pending = std::find(m_playbackChanges.begin(), m_playbackChanges.end(), TimelineChanged) !=
                             m_playbackChanges.end();
        // A full reload still waiting stays one: what it changes is no edit's.
        bool const fullPending = pending && m_requested.forceReload && !m_requestedRetain;
        bool const sameTimeline = timeline == activeParams().timeline;
        m_requested.timeline = std::move(timeline);
        m_requested.frame = frame;
        m_requested.forceReload = true;
        m_requestedRetain = !fullPending && sameTimeline;
        m_requestedSignals = m_timelineSignals.load();
        m_playRequestsAtTimeline = m_playRequests.load();
        queuePlaybackFront(TimelineChanged);
    }
}

// Uses the position the viewer is heading for and not the one on screen, so an edit during a seek
// does not throw the viewer back.
void VideoQuadEngine::refreshAfterEdit()
{
    unsigned long frame = 0;
    TimelinePtr timeline = getHeadingTimeline(frame);
    setTimelineEdited(std::move(timeline), frame);
}

void VideoQuadEngine::setViewportMagFilter(int)
{
    refreshDisplay();
}

void VideoQuadEngine::refreshDisplay()
{
    TimelinePtr timeline;
    uint64_t frame = 0;
    {
        boost::mutex::scoped_lock lock(m_playbackMutex);
        requestCurrentFrame();
        timeline = m_requested.timeline;
        frame = m_requested.frame;
    }
    // Called after the block above has released m_playbackMutex, because setTimeline() locks the
    // same mutex and it is not recursive.
    setTimeline(timeline, frame, true);
}

// The caller holds m_playbackMutex. Points m_requested at the active timeline and frame, so that a
// TimelineChanged queued next repeats the present position.
void VideoQuadEngine::requestCurrentFrame()
{
    // A timeline the precache has not taken yet is newer than anything it works on: keep it.
    bool const pending = std::find(m_playbackChanges.begin(), m_playbackChanges.end(), TimelineChanged) !=
                         m_playbackChanges.end();
    if (pending)
        return;
    m_requested.timeline = activeParams().timeline;
    // Not the displayed frame: while a seek decodes, the old frame is still on screen.
    m_requested.frame = m_activeFrame.load();
}

void VideoQuadEngine::onMaxMemoryChanged(int percent)
{
    Logger::Instance().log(5, "Maximum memory percentage changed to: %d%%", percent);
    setRamPercent(percent / 100.0);
}

void VideoQuadEngine::fpsUpdateNotification(float fps)
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    // The measured rate takes the way of the other parameters. The drain hands it to
    // dropBehindFrames(), which decides whether frames are skipped.
    m_requested.fps = fps;
    queuePlaybackFront(FpsChanged);
}

// --- getters --------------------------------------------------------------------------------------------

SceneState VideoQuadEngine::getSceneState() const
{
    return m_requestedSceneState.load();
}

PlayMode VideoQuadEngine::getNextPlayMode() const
{
    return m_requestedPlayMode.load();
}

TOVA::Mode VideoQuadEngine::getClipMode() const
{
    return activeParams().clipMode;
}

ChannelMode VideoQuadEngine::getChannelMode() const
{
    return activeParams().channelMode;
}

FrameType VideoQuadEngine::getActiveFrameType() const
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    return activeParams().activeFrameType;
}

// Gives the frame drawn last. During a seek from 10 to 500 this is 10, while getHeadingTimeline()
// already answers 500.
VideoQuadEngine::TimelinePtr VideoQuadEngine::getDisplayedTimeline(unsigned long& frame) const
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    frame = m_displayedFrame.load();
    return activeParams().timeline;
}

VideoQuadEngine::TimelinePtr VideoQuadEngine::getHeadingTimeline(unsigned long& frame) const
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    bool const pending = std::find(m_playbackChanges.begin(), m_playbackChanges.end(), TimelineChanged) !=
                         m_playbackChanges.end();
    if (pending) {
        frame = (unsigned long)m_requested.frame;
        return m_requested.timeline;
    }
    frame = (unsigned long)m_activeFrame.load();
    return activeParams().timeline;
}

// Returns a copy, with the frame, the reload flag, the scene state and the play mode taken from
// their atomics, which are the values in force; the fields in m_active may lag behind. It locks
// m_activeMutex and must not be called while that is held.
VideoQuadConfigurationParameters VideoQuadEngine::activeParams() const
{
    boost::mutex::scoped_lock lock(m_activeMutex);
    VideoQuadConfigurationParameters p = m_active;
    p.frame = m_activeFrame.load();
    p.forceReload = m_activeForceReload.load();
    p.sceneState = m_activeSceneState.load();
    p.playMode = m_activePlayMode.load();
    return p;
}

VideoQuadConfigurationParameters VideoQuadEngine::requestedParams() const
{
    // The fields of m_requested are divided between two mutexes, so a whole copy needs both. They
    // are taken in the same order as in refreshFromDisplay(), which runs under the first one; the
    // reverse order could deadlock.
    boost::mutex::scoped_lock display(m_displayParamMutex);
    boost::mutex::scoped_lock playback(m_playbackMutex);
    VideoQuadConfigurationParameters p = m_requested;
    p.sceneState = m_requestedSceneState.load();
    return p;
}

std::vector<ParameterChange> VideoQuadEngine::pendingPlaybackChanges() const
{
    boost::mutex::scoped_lock lock(m_playbackMutex);
    return {m_playbackChanges.begin(), m_playbackChanges.end()};
}

std::vector<ParameterChange> VideoQuadEngine::pendingDisplayChanges() const
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    std::vector<ParameterChange> changes;
    auto queue = m_displayChanges;
    for (; !queue.empty(); queue.pop())
        changes.push_back(queue.front());
    return changes;
}

// --- cache control --------------------------------------------------------------------------------------

void VideoQuadEngine::startCache()
{
    boost::mutex::scoped_lock lock(m_cacheControlMutex);
    m_stopping.store(false);
    if (m_cacheRunning.load())
        return;
    m_cacheRunning.store(true);
    // A thread that ran before is joined before its handle is used again, so two precache loops do
    // not work on the same lists.
    if (m_precacheThread.joinable())
        m_precacheThread.join();
    m_precacheThread = boost::thread([this] { imagePrecacheThread(); });
}

// Waits for the precache thread and therefore must not be called from it. The flag is cleared
// before the wake-up, because the waiting thread tests it when it wakes. The display list is
// emptied after the join, when the thread can add nothing more, and the last report says that no
// frames are buffered.
void VideoQuadEngine::stopCache()
{
    boost::mutex::scoped_lock lock(m_cacheControlMutex);
    m_cacheRunning.store(false);
    wakeParamWaiters();
    if (m_precacheThread.joinable())
        m_precacheThread.join();
    m_precacheThread = boost::thread();
    clearDisplayList();
    frameBufferedUpdate(activeParams().timeline, 0, 0.0f);
}

void VideoQuadEngine::stop()
{
    m_stopping.store(true);
    m_displayCondition.notify_all();
    stopCache();
}

void VideoQuadEngine::clearDisplayList()
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    m_displayList.clear();
    // Invalidating also raises the generation, so the frame still on screen is not taken for a
    // reusable one later.
    clearRetained(true);
}

// The caller holds m_displayMutex. Empties the display list and the kept frames and returns those
// records of this timeline whose source is known. A record known by its position alone cannot be
// found again after an edit and is dropped. keepEditedFrames() gives the rest their new places.
std::vector<FrameDisplayInfoPtr> VideoQuadEngine::takeHeldForEdit(TimelinePtr const& timeline)
{
    std::vector<FrameDisplayInfoPtr> held;
    held.reserve(m_displayList.size() + m_retainedCount + 1);
    // Every record on the list and among the kept ones was good when it came there.
    auto const keep = [&](FrameDisplayInfoPtr const& e) {
        if (e && e->timeline == timeline && e->source.valid())
            held.push_back(e);
    };
    // The frame on screen left the list when it was drawn; one from before a full reload is of settings
    // gone.
    FrameDisplayInfoPtr const shown = m_onScreen.lock();
    if (shown && shown->generation == m_heldGeneration && shown->isGood())
        keep(shown);
    for (FrameDisplayInfoPtr const& e : m_displayList)
        keep(e);
    for (auto const& slot : m_retained)
        keep(slot.second);
    m_displayList.clear();
    m_retained.clear();
    m_retainedCount = 0;
    m_retainedBytes = 0;
    return held;
}

// The caller holds m_displayMutex. The records are returned and not destroyed here, so that the
// caller can free their pictures after unlocking. With `invalidate` the generation rises, and a
// frame rendered before is no longer accepted from the screen.
std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> VideoQuadEngine::clearRetained(bool invalidate)
{
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> gone;
    gone.swap(m_retained);
    m_retainedCount = 0;
    m_retainedBytes = 0;
    if (invalidate)
        ++m_heldGeneration;
    return gone;
}

// The caller holds m_displayMutex. Looks for a rendered frame of the given source, first among the
// frames kept for this position and then on screen. Returns null when there is none or when its
// outputs do not fit: with SDI on, the record must have SDI frames, and with SDI off it must have
// none.
FrameDisplayInfoPtr VideoQuadEngine::takeRetainedLocked(FrameSourceKey const& key,
                                                        TimelinePtr const& timeline, uint64_t frame, bool sdi,
                                                        FrameDisplayInfoPtr const& onScreen)
{
    FrameDisplayInfoPtr kept;
    // m_retained is sorted by position, which keepEditedFrames() sees to, so a binary search finds
    // the slot.
    auto const slot = std::lower_bound(m_retained.begin(), m_retained.end(), frame,
                                       [](auto const& entry, uint64_t f) { return entry.first < f; });
    // A later change of the timeline may have moved the source from the place the edit found it at.
    if (slot != m_retained.end() && slot->first == frame && slot->second && slot->second->source == key) {
        // The slot stays in the vector as a null pointer. Erasing it would move all later entries
        // for each frame taken, so the number of frames still kept is counted apart from the
        // vector's size.
        kept = std::move(slot->second);
        --m_retainedCount;
        m_retainedBytes -= kept->memorySize;
    } else if (onScreen) {
        // The frame on screen left the list when it was drawn: met again, it need not be rendered twice.
        if (onScreen->generation == m_heldGeneration && onScreen->timeline == timeline &&
            onScreen->source == key && onScreen->isGood())
            kept = onScreen;
    }
    // Rendered for another output: the frame is rendered again.
    if (!kept || sdi == kept->sdiFrames.isEmpty())
        return {};
    // Held by no one else (the drawing, the SDI queue, a second position of the same source): the record
    // itself moves to its new position.
    if (kept.use_count() == 1 && kept != onScreen) {
        kept->frame = frame;
        kept->immediate = false;
        kept->generation = m_heldGeneration;
        return kept;
    }
    // A record of its own: the old one may still be on screen under its old position.
    auto info = boost::make_shared<FrameDisplayInfo>();
    // The pictures are shared with the old record, not copied. The timeline is left to the caller:
    // makeFrameRequest() and takeRetainedRun() both set it.
    info->frame = frame;
    info->frames = kept->frames;
    info->sdiFrames = kept->sdiFrames;
    info->memorySize = kept->memorySize;
    info->source = kept->source;
    info->lookChanges = kept->lookChanges;
    info->lookStamp = kept->lookStamp;
    info->generation = m_heldGeneration;
    return info;
}

FrameDisplayInfoPtr VideoQuadEngine::takeRetained(FrameSourceKey const& key, TimelinePtr const& timeline,
                                                  uint64_t frame, bool sdi)
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    return takeRetainedLocked(key, timeline, frame, sdi, m_onScreen.lock());
}

void VideoQuadEngine::forceFullReload()
{
    m_activeRetain.store(false);
    m_activeForceReload.store(true);
}

void VideoQuadEngine::addFrameList(TOVA::FrameList& frames, TimelinePtr& timeline)
{
    auto info = boost::make_shared<FrameDisplayInfo>();
    info->frames = frames;
    info->timeline = timeline;
    // Marked immediate so that takeNextFrame() hands it out even when nothing is playing.
    info->immediate = true;
    boost::mutex::scoped_lock lock(m_displayMutex);
    m_displayList.push_back(info);
}

size_t VideoQuadEngine::displayListSize() const
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    return m_displayList.size();
}

std::list<FrameDisplayInfoPtr> VideoQuadEngine::displayListCopy() const
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    return {m_displayList.begin(), m_displayList.end()};
}

// Takes m_displayMutex itself, so callers release it first.
void VideoQuadEngine::abortAndClearFrameRequests(RequestList& list)
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    for (FrameDisplayInfoPtr const& r : list)
        r->abortDecode();
    list.clear();
}

// --- notifications --------------------------------------------------------------------------------------

void VideoQuadEngine::frameBufferedUpdate(TimelinePtr timeline, unsigned long count, float progress)
{
    // Only fills the slot. No listener runs here, which is why the precache may report while it
    // holds m_displayMutex.
    m_frameBufferedSlot.post(std::move(timeline), count, progress);
}

void VideoQuadEngine::bufferingUpdate(TimelinePtr timeline, unsigned long frame, float progress)
{
    m_bufferingSlot.post(std::move(timeline), frame, progress);
}

void VideoQuadEngine::playbackResuming(TimelinePtr timeline, unsigned long frame)
{
    m_resumingSlot.post(std::move(timeline), frame, 0);
}

void VideoQuadEngine::playbackStopped(TimelinePtr timeline, unsigned long frame)
{
    m_stoppedSlot.post(std::move(timeline), frame, 0);
}

void VideoQuadEngine::frameUpdated(TimelinePtr timeline, unsigned long frame, FrameType type,
                                   TOVA::FrameList const& frames)
{
    m_frameUpdates.post(std::move(timeline), frame, type, frames);
    onFrameUpdatePosted();
}

// Calls the listeners on the thread that polls, with no slot locked. The frame updates go out
// before a stop is reported, so when both wait, a listener hears of the last frames shown before
// it hears that playback ended.
void VideoQuadEngine::notificationCheckSlots()
{
    StateUpdate v;
    if (m_frameBufferedSlot.take(v))
        m_frameBuffered(v.timeline, v.frame, v.value);
    if (m_bufferingSlot.take(v))
        m_buffering(v.timeline, v.frame, v.value);
    if (m_resumingSlot.take(v))
        m_playbackResuming(v.timeline, v.frame);
    for (FrameUpdates::Update& update : m_frameUpdates.takeAll())
        m_frameUpdate(update.timeline, update.frame, update.frameType, update.frames, 0);
    if (m_stoppedSlot.take(v))
        m_playbackStopped(v.timeline, v.frame);
    if (m_instantStartSlot.take(v)) {
        instantUpdateStart(v.timeline, v.frame);
        Logger::Instance().log(11, "InstantUpdateStart");
    }
    if (m_instantEndSlot.take(v)) {
        instantUpdateEnd(v.timeline, v.frame);
        Logger::Instance().log(11, "InstantUpdateEnd");
    }
}

// --- parameter drains -----------------------------------------------------------------------------------

void VideoQuadEngine::setCacheState(CacheState state)
{
    // Each new entry into CacheWait restarts the waiting time, so a series of seeks keeps the
    // precache quiet until kWaitMicros after the last one.
    if (state == CacheWait && !m_rerenderPending.load())
        m_waitStartMicros.store(nowMicros());
    Logger::Instance().stats().addStat(kStatPrecacheState, uint64_t(state));
    // While a rerender is pending, any other state is replaced by CacheInstantUpdate. This makes
    // sure that instantUpdate() runs and throws out the old frames before the precache does
    // anything else.
    m_cacheState.store(m_rerenderPending.load() ? CacheInstantUpdate : state);
}

uint64_t VideoQuadEngine::calculateBaseFrameListCount(double ramPercent) const
{
    // Example: a pool of 8 GiB at 0.5 leaves 4 GiB, which is 75 frames or 18 frame lists. The
    // result is at least 2, also when the pool size is 0.
    uint64_t const maxRam = memoryPoolMaxSize();
    uint64_t const usableRam = uint64_t(double(maxRam) * ramPercent);
    uint64_t const totalFrames = usableRam / kBytesPerFrame;
    uint64_t const totalFrameLists = std::max<uint64_t>(2, usableRam / kBytesPerFrameList);
    Logger::Instance().log(11,
                           "VideoQuadMetal: ramPercent: %g maxRam: %lld usableRam: %lu totalFrames: %lu "
                           "totalFrameLists = %lu",
                           ramPercent, (long long)maxRam, (unsigned long)usableRam,
                           (unsigned long)totalFrames, (unsigned long)totalFrameLists);
    return totalFrameLists;
}

void VideoQuadEngine::recomputeCacheWindow(double ramPercent, TOVA::Mode mode)
{
    m_cacheWindow.store(calculateBaseFrameListCount(ramPercent) * cacheWindowFactor(mode));
}

void VideoQuadEngine::connectTimeline(TimelinePtr const& timeline)
{
    // The handlers of the timeline left are removed first; otherwise its edits would go on raising
    // this engine's revision and signal counts.
    m_timelineConnections->removeAll();
    m_timelineRevision.fetch_add(1);
    if (!timeline)
        return;
    TIMELINE::TimeLine_Core* t = timeline.get();
    auto const slugs = [this](TIMELINE::SlugList const& list) { onTimelineSlugsChanged(list); };
    auto const bounds = [this] { onTimelineBoundsChanged(); };
    m_timelineConnections->add(t->slugsInserted.connect(slugs));
    m_timelineConnections->add(t->slugsRemoved.connect(slugs));
    m_timelineConnections->add(t->boundsChanged.connect(bounds));
    m_timelineConnections->add(t->visibilityChanged.connect(bounds));
    m_timelineConnections->add(t->trackRemoved.connect(bounds));
    m_timelineConnections->add(t->trackMoved.connect([this](int, int) { onTimelineBoundsChanged(); }));
}

void VideoQuadEngine::onTimelineBoundsChanged()
{
    m_timelineRevision.fetch_add(1);
    // Stored before the signal is counted. keepUp() looks at the count first and at the time
    // second, so when it sees the new count it also finds the new time.
    m_lastSignalMicros.store(nowMicros());
    m_timelineSignals.fetch_add(1);
    // Counted again by the precache's next turn, not here: an edit of a long timeline tells each track's
    // change, and the window's thread would walk every slug of every track for each.
    m_boundsGeneration.fetch_add(1);
    // A longer timeline has positions to fill, a first slug a frame to show.
    wakeParamWaiters();
}

void VideoQuadEngine::refreshTimelineTotal()
{
    boost::mutex::scoped_lock lock(m_totalMutex);
    // Read before the frames are counted. If the timeline changes during the count, the generation
    // has moved on and the next call counts again.
    uint64_t const generation = m_boundsGeneration.load();
    if (m_totalGeneration == generation)
        return;
    m_totalGeneration = generation;
    m_timelineTotal.store(computeTimelineTotal(activeParams().timeline));
}

void VideoQuadEngine::updatePlaybackParameters()
{
    bool applied = false;
    {
        boost::mutex::scoped_lock lock(m_playbackMutex);
        while (!m_playbackChanges.empty()) {
            ParameterChange const change = m_playbackChanges.front();
            // Taken off before it is applied, because applying may add to the queue:
            // ClipModeChanged appends a TimelineChanged, which this same loop then handles.
            m_playbackChanges.pop_front();
            applyPlaybackChange(change);
            applied = true;
        }
    }
    // Drained from another thread (an SDI switch), the changes are the precache's work.
    if (applied)
        wakeParamWaiters();
}

// Moves one change from m_requested into the active values. The caller holds m_playbackMutex, so
// nothing called from here may lock it again.
void VideoQuadEngine::applyPlaybackChange(ParameterChange change)
{
    switch (change) {
    case TimelineChanged: {
        boost::mutex::scoped_lock display(m_displayMutex);
        // A new position stops play, but not a play asked for after it (Play pressed while the source
        // still loads), nor one that a refresh of the frame on screen interrupts.
        if (m_activeSceneState.load() == Playing && m_playRequests.load() == m_playRequestsAtTimeline) {
            m_activeSceneState.store(Paused);
            m_requestedSceneState.store(Paused);
        }
        // An edit's reload after another reload not yet run keeps that one whole.
        bool const retain = m_requested.forceReload && m_requestedRetain &&
                            (!m_activeForceReload.load() || m_activeRetain.load());
        m_activeRetain.store(retain);
        m_activeForceReload.store(m_requested.forceReload);
        m_requestedRetain = false;
        setCacheState(CacheInstantUpdate);
        bool changed = false;
        {
            boost::mutex::scoped_lock active(m_activeMutex);
            if (m_requested.timeline != m_active.timeline) {
                m_active.timeline = m_requested.timeline;
                changed = true;
            }
        }
        // Done after m_activeMutex is released, since counting the new timeline's frames reads it
        // through activeParams(), which takes that mutex.
        if (changed) {
            connectTimeline(m_requested.timeline);
            onTimelineBoundsChanged();
            refreshTimelineTotal();
        }
        // Another timeline is loaded afresh: no change of it waits for a notice.
        m_takenSignals.store(changed ? m_timelineSignals.load() : m_requestedSignals);
        // While this is set, frameShown() does not let an older frame that is still being drawn
        // replace m_activeFrame. It is cleared once the frame asked for has been shown.
        m_sameTimelineRefresh.store(true);
        m_activeFrame.store(m_requested.frame);
        m_nextRequestFrame.store(m_requested.frame);
        break;
    }
    case ImageCacheChanged: {
        boost::mutex::scoped_lock active(m_activeMutex);
        m_active.imageCache = m_requested.imageCache;
        break;
    }
    case ClipModeChanged: {
        if (m_requested.clipMode == TOVA::ModeEighthAlt)
            m_requested.clipMode = TOVA::ModeEighth;
        VideoQuadConfigurationParameters const active = activeParams();
        // The window is worked out from the new mode while the old one is still active, so the
        // comparison has to come before the assignment below.
        if (m_requested.clipMode != active.clipMode)
            recomputeCacheWindow(active.ramPercent, m_requested.clipMode);
        m_requested.forceReload = true;
        m_requestedRetain = false;
        {
            boost::mutex::scoped_lock lock(m_activeMutex);
            m_active.clipMode = m_requested.clipMode;
        }
        m_requested.frame = m_activeFrame.load();
        // The reload itself is left to the timeline change, which the running drain reaches next.
        // It goes to the frame set above, so the viewer stays where it is.
        m_playbackChanges.push_back(TimelineChanged);
        break;
    }
    case RamPercentChanged: {
        TOVA::Mode mode;
        {
            boost::mutex::scoped_lock lock(m_activeMutex);
            m_active.ramPercent = m_requested.ramPercent;
            mode = m_active.clipMode;
        }
        recomputeCacheWindow(m_requested.ramPercent, mode);
        break;
    }
    case UsePrecacheChanged:
    case AllowDroppingChanged: {
        {
            boost::mutex::scoped_lock lock(m_activeMutex);
            if (change == UsePrecacheChanged)
                m_active.usePrecache = m_requested.usePrecache;
            else
                m_active.allowDroppingFrames = m_requested.allowDroppingFrames;
        }
        // The caller holds m_playbackMutex, so not setForceReloadBoth().
        forceFullReload();
        m_requested.forceReload = true;
        m_requestedRetain = false;
        break;
    }
    case DropNextRequest:
        if (droppingFrames())
            skipRequests(1);
        break;
    case FpsChanged: {
        double playRate = 0;
        {
            boost::mutex::scoped_lock lock(m_activeMutex);
            m_active.fps = m_requested.fps;
            playRate = m_active.playRate;
        }
        // Stands outside the block above because droppingFrames() locks m_activeMutex again.
        dropBehindFrames(playRate, m_requested.fps);
        break;
    }
    default:
        break;
    }
}

bool VideoQuadEngine::droppingFrames() const
{
    boost::mutex::scoped_lock lock(m_activeMutex);
    return m_active.allowDroppingFrames && m_activeSceneState.load() == Playing;
}

void VideoQuadEngine::skipRequests(uint64_t count)
{
    int64_t const total = int64_t(m_timelineTotal.load());
    if (total <= 0)
        return;
    // Reduced first, so that no product can overflow.
    int64_t const move = int64_t(count % uint64_t(total)) * playModeStep(m_activePlayMode.load()) % total;
    // Example with 100 frames: skipping 3 at a step of 2 from frame 98 gives 104 % 100 = 4.
    // Skipping 3 at a step of -1 from frame 1 gives -2, which the correction below turns into 98.
    int64_t next = (int64_t(m_nextRequestFrame.load() % uint64_t(total)) + move) % total;
    if (next < 0)
        next += total;
    m_nextRequestFrame.store(uint64_t(next));
}

void VideoQuadEngine::dropBehindFrames(double playRate, float measured)
{
    // With a play rate of 24 and 21.5 measured, playback is 2.5 behind and 2 requests are skipped.
    // A measured rate above the play rate gives a negative value and skips nothing.
    float behind = float(playRate - double(measured));
    if (!droppingFrames() || !std::isfinite(behind)) {
        m_dropAccumulator.store(0.0f);
        return;
    }
    if (behind >= 1.0f) {
        // One step per whole frame behind; the fraction stays.
        float const whole = std::floor(behind);
        // A wild rate must not overflow the count: the cursor wraps at the timeline's length anyway.
        int const count = int(std::min(whole, 1.0e9f));
        Logger::Instance().log(2, "Dropping %d frames", count);
        skipRequests(uint64_t(count));
        behind -= whole;
    }
    m_dropAccumulator.store(behind);
}

// Holds m_displayParamMutex for the whole drain, so the changes are applied in the order they were
// queued. A setter called from inside would lock the same mutex and hang.
void VideoQuadEngine::updateDisplayParameters()
{
    boost::mutex::scoped_lock lock(m_displayParamMutex);
    bool applied = false;
    while (!m_displayChanges.empty()) {
        ParameterChange const change = m_displayChanges.front();
        m_displayChanges.pop();
        applyDisplayChange(change);
        applied = true;
    }
    if (applied)
        wakeParamWaiters();
}

// Asks for the present frame again with a full reload, through the playback queue. Runs under
// m_displayParamMutex and takes m_playbackMutex after it.
void VideoQuadEngine::refreshFromDisplay()
{
    boost::mutex::scoped_lock playback(m_playbackMutex);
    m_requested.forceReload = true;
    m_requestedRetain = false;
    // At the frame the viewer is at: the last position asked for lies behind it once play has run.
    requestCurrentFrame();
    m_playbackChanges.push_back(TimelineChanged);
}

// Sets the flag on both sides. The active flag serves the next instantUpdate(). The requested one
// matters when a timeline change is still queued: applying it copies m_requested.forceReload over
// the active flag and would otherwise cancel the reload.
void VideoQuadEngine::setForceReloadBoth()
{
    forceFullReload();
    boost::mutex::scoped_lock playback(m_playbackMutex);
    m_requested.forceReload = true;
    m_requestedRetain = false;
}

void VideoQuadEngine::applyDisplayChange(ParameterChange change)
{
    VideoQuadConfigurationParameters const& r = m_requested;
    // Locks m_activeMutex for the assignment alone. refreshFromDisplay(), called after it in
    // several cases, reads the active values and takes the same mutex.
    auto const withActive = [this](auto&& f) {
        boost::mutex::scoped_lock lock(m_activeMutex);
        f(m_active);
    };
    switch (change) {
    case SceneStateChanged: {
        SceneState const state = m_requestedSceneState.load();
        m_activeSceneState.store(state);
        Logger::Instance().stats().addStat(kStatSceneState, uint64_t(state));
        break;
    }
    case BackgroundColorChanged:
        withActive([&](auto& a) { a.backgroundColor = r.backgroundColor; });
        {
            boost::mutex::scoped_lock playback(m_playbackMutex);
            m_requested.forceReload = true;
            m_requestedRetain = false;
        }
        break;
    case DisplayModeChanged:
        withActive([&](auto& a) { a.displayMode = r.displayMode; });
        refreshFromDisplay();
        break;
    case ChannelModeChanged:
        withActive([&](auto& a) { a.channelMode = r.channelMode; });
        break;
    case PlayModeChanged:
        withActive([&](auto& a) { a.playRate = r.playRate; });
        // A change of the rate alone keeps the held frames. Another mode walks the timeline in a
        // different order or step, so what is on the list no longer follows on.
        if (r.playMode != m_activePlayMode.load()) {
            // From the frame the viewer is at: a seek still decoding has moved it off the one on screen.
            m_nextRequestFrame.store(m_activeFrame.load());
            m_activePlayMode.store(r.playMode);
            setCacheState(CacheInstantUpdate);
            // Makes the next instantUpdate() abort the requests and empty the display list, and
            // holds the cache state at CacheInstantUpdate until that is done.
            m_rerenderPending.store(true);
            setForceReloadBoth();
        }
        break;
    case AspectRatioModeChanged:
        withActive([&](auto& a) {
            a.aspectRatioMode = r.aspectRatioMode;
            a.aspectRatioValue = r.aspectRatioValue;
        });
        break;
    case LoopChanged:
        withActive([&](auto& a) { a.loop = r.loop; });
        break;
    case ShowDuospanChanged:
        withActive([&](auto& a) { a.showDuospan = r.showDuospan; });
        setForceReloadBoth();
        break;
    case ShowCropGuidesChanged:
        withActive([&](auto& a) { a.showCropGuides = r.showCropGuides; });
        break;
    case ShowFalseColorChanged:
        withActive([&](auto& a) { a.showFalseColor = r.showFalseColor; });
        setForceReloadBoth();
        break;
    case ShowVideoClippingChanged:
        withActive([&](auto& a) { a.showVideoClipping = r.showVideoClipping; });
        break;
    case ActiveFrameTypeChanged:
        withActive([&](auto& a) { a.activeFrameType = r.activeFrameType; });
        break;
    case DisplayModeAndFrameTypeChanged:
        withActive([&](auto& a) {
            a.displayMode = r.displayMode;
            a.activeFrameType = r.activeFrameType;
        });
        refreshFromDisplay();
        break;
    case OutputTransformChanged:
        withActive([&](auto& a) { a.outputTransform = r.outputTransform; });
        refreshFromDisplay();
        break;
    default:
        break;
    }
}

// --- the precache thread --------------------------------------------------------------------------------

uint64_t VideoQuadEngine::countDisplayMemory(size_t* retained) const
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    // The count is read under the same lock as the bytes, so that the two belong to the same
    // moment.
    if (retained)
        *retained = m_retainedCount;
    return m_displayList.bytes() + m_retainedBytes;
}

float VideoQuadEngine::progress(Turn const& turn, float countFraction) const
{
    // No budget, no progress: the fraction of nothing is not defined.
    if (turn.budget == 0)
        return 0.0f;
    // Buffering can end for two reasons, a full budget or a whole timeline held, so the further of
    // the two is reported. With 40 percent of the budget used and 10 percent of the positions
    // held, the result is 0.4.
    float const memFraction = float(double(turn.displayMemory + turn.lastRequestSize) / double(turn.budget));
    return std::min(1.0f, std::max(memFraction, countFraction));
}

// The precache's loop. Each turn applies the queued changes, takes a copy of the active values,
// lets the handler of the current cache state decide, makes at most one request through
// makeFrameRequest(), moves finished frames to the display list, and sleeps if it requested
// nothing. The turn's data lives in `t` and is not shared with other threads.
void VideoQuadEngine::imagePrecacheThread()
{
    VOS::thread_setname("Video Precache");
    zarn::os::lowerCurrentThreadToWorkerPriority();
    setCacheState(CacheInstantUpdate);
    Turn t;
    t.maxInFlight = recommendedDecodeCount();
    while (m_cacheRunning.load()) {
        // Before anything of the turn is read: work given from here on ends the turn's wait.
        {
            boost::mutex::scoped_lock lock(m_paramWaitMutex);
            t.wakeGeneration = m_paramGeneration;
        }
        ++m_precacheTurns;
        t.budget = uint64_t(double(memoryPoolMaxSize()) * activeParams().ramPercent);
        updatePlaybackParameters();
        // One copy serves the whole turn, so its steps agree with each other even while setters go
        // on. What changes meanwhile is seen in the next turn.
        t.active = activeParams();
        refreshTimelineTotal();
        t.total = m_timelineTotal.load();
        if (t.total == 0) {
            waitForParameters(t, -1);
            continue;
        }
        SceneState const scene = t.active.sceneState;
        if (scene != t.previousSceneState && t.previousSceneState == Playing &&
            m_cacheState.load() != CacheInstantUpdate)
            setCacheState(CacheKeepUp);
        t.previousSceneState = scene;
        t.displayCount = displayListSize();
        t.requestMore = false;
        t.nothingToDo = false;
        // Paused, a frame of a look gone is made anew once what is asked for now has come.
        if (scene != Playing && m_cacheState.load() != CacheInstantUpdate &&
            (m_lookGone.load() || m_lookCheck.load()) &&
            std::none_of(t.requests.begin(), t.requests.end(),
                         [](FrameDisplayInfoPtr const& r) { return r->immediate; })) {
            bool gone = m_lookGone.exchange(false);
            // The exchange stands first in the condition so that the flag is cleared even when an
            // outdated look is already known.
            if (m_lookCheck.exchange(false) && !gone) {
                boost::mutex::scoped_lock lock(m_displayMutex);
                gone = heldLookGoneLocked(t, m_activeFrame.load());
            }
            if (gone)
                reloadForLook();
        }

        bool waited = false;
        CacheState const state = m_cacheState.load();
        switch (state) {
        case CacheKeepUp:
            waited = keepUp(t);
            break;
        case CacheInstantUpdate:
            instantUpdate(t);
            break;
        // An instant request is out and its frame is awaited; collectFinishedFrames() ends this
        // state. When playback starts, filling goes on without waiting for that.
        case CacheIdle:
            if (scene == Playing)
                setCacheState(CacheKeepUp);
            else
                t.nothingToDo = t.requests.empty();
            break;
        // After a seek the precache holds off for 0.75 seconds before it fills the list again,
        // unless playback starts. Decoding ahead for a position the viewer leaves at once is
        // avoided that way.
        case CacheWait:
            if (scene == Playing || nowMicros() - m_waitStartMicros.load() >= kWaitMicros)
                setCacheState(CacheKeepUp);
            break;
        case CacheBuildBufferQueue:
            buildBufferQueue(t);
            break;
        case CacheCheckBufferQueue:
            checkBufferQueue(t);
            break;
        }
        if (waited)
            continue;
        // Noted before makeFrameRequest() runs, because that clears requestMore. The sleep at the
        // end of the turn depends on this value.
        bool const requesting = t.requestMore && state != CacheCheckBufferQueue;
        if (state != CacheCheckBufferQueue) {
            if (t.requestMore)
                makeFrameRequest(t);
            else if (state == CacheKeepUp && m_scene)
                m_scene->autoAdjustFramerate(AutoAdjustStepUp);
        }
        // While a buffer is being built, finished frames stay among the requests.
        // checkBufferQueue() moves them to the list together, which is what holds playback back
        // until the buffer is ready.
        CacheState const now = m_cacheState.load();
        if (now != CacheBuildBufferQueue && now != CacheCheckBufferQueue)
            collectFinishedFrames(t);
        t.previousCacheState = m_cacheState.load();
        // Nothing requested in this turn: let the decoders run rather than spin (shorter while decodes
        // are pending so that finished frames move on at once). With nothing pending and nothing playing
        // the precache sleeps until it is given work.
        if (!requesting) {
            // A sleep without limit needs an unchanged state. If the state moved during this turn,
            // the new one has not been handled yet and may have work to do.
            CacheState const after = m_cacheState.load();
            if (!t.requests.empty())
                waitForParameters(t, 200);
            else if (after == CacheWait)
                waitForParameters(
                    t, std::max<int64_t>(0, kWaitMicros - (nowMicros() - m_waitStartMicros.load())));
            else if (t.nothingToDo && after == state && t.active.sceneState != Playing)
                waitForParameters(t, -1);
            else
                waitForParameters(t, 1000);
        }
    }
    // Nobody will collect these after the loop, so their decodes are told to stop.
    if (!t.requests.empty())
        abortAndClearFrameRequests(t.requests);
    t.buffer.clear();
    forgetSources();
}

// Sleeps until there is new work, the cache is stopped, or the time is over; a negative time means
// no limit. The count is compared with the one from the start of the turn and not with the present
// one, so work that came in during the turn ends the wait at once.
void VideoQuadEngine::waitForParameters(Turn const& t, int64_t micros)
{
    boost::mutex::scoped_lock lock(m_paramWaitMutex);
    uint64_t const generation = t.wakeGeneration;
    auto const woken = [&] { return m_paramGeneration != generation || !m_cacheRunning.load(); };
    if (micros < 0)
        m_paramWaitCondition.wait(lock, woken);
    else
        m_paramWaitCondition.timed_wait(lock, boost::posix_time::microseconds(micros), woken);
}

// Fills the display list ahead of the drawing. Returns true when it has slept itself: the turn's
// values may be out of date then, and the loop starts a new turn with fresh ones.
bool VideoQuadEngine::keepUp(Turn& t)
{
    if (!t.active.usePrecache)
        return keepUpWithoutPrecache(t);
    if (t.active.sceneState != Playing && t.displayCount > 0 &&
        m_takenSignals.load() != m_timelineSignals.load()) {
        // The timeline changed under the frames held: its edit notice sets them in their new places, and
        // a frame rendered before it would mostly be one held already.
        int64_t const left = kEditNoticeMicros - (nowMicros() - m_lastSignalMicros.load());
        // A signal from 400 ms ago leaves 600 ms. Once the time is over the precache goes on by
        // itself, in case no notice comes. With decodes still pending it does not sleep here, so
        // that their frames are collected.
        if (left > 0) {
            if (!t.requests.empty())
                return false;
            waitForParameters(t, left);
            return true;
        }
    }
    // The list is nearly empty, so buffering starts. The rest of this turn still runs and may make
    // a request, whose size buildBufferQueue() then uses for its count.
    if (t.displayCount <= 2)
        setCacheState(CacheBuildBufferQueue);
    uint64_t const pending = t.requests.size();
    // At most maxInFlight decodes at once.
    if (pending >= t.maxInFlight)
        return false;
    if (pending + t.displayCount >= t.total) {
        // Every position is held: what an edit kept and nothing took shows no frame of the timeline.
        if (t.retainSteps > 0)
            dropRetained(t);
        t.nothingToDo = pending == 0;
        return false;
    }
    size_t retained = 0;
    t.displayMemory = countDisplayMemory(&retained);
    // A frame an edit kept comes back without a decode, in the room it held already.
    if (t.displayCount + pending < t.total && (retained > 0 || t.lastRequestSize < t.freeBudget())) {
        t.requestMore = true;
        return false;
    }
    if (t.requests.empty()) {
        // Full: until the drawing frees a frame, or anything else changes.
        waitForParameters(t, t.active.sceneState == Playing ? 1000 : -1);
        return true;
    }
    return false;
}

// Without the precache, playing keeps only as many frames ahead as can be decoded at once. With 4
// recommended decodes, 1 frame listed and 2 requested, one more is asked for. When not playing it
// sleeps until woken, and the turn then still collects what has finished.
bool VideoQuadEngine::keepUpWithoutPrecache(Turn& t)
{
    if (t.active.sceneState == Playing)
        t.requestMore = t.displayCount + t.requests.size() < recommendedDecodeCount();
    else
        waitForParameters(t, -1);
    return false;
}

// Gets the frame at m_nextRequestFrame, either from the frames kept by an edit or by a new decode,
// and moves the cursor one step on. In CacheInstantUpdate the request is the one the viewer waits
// for: it is marked immediate, its number is remembered, and the state becomes CacheIdle until it
// settles.
void VideoQuadEngine::makeFrameRequest(Turn& t)
{
    t.lastRequestSize = 0;
    t.requestMore = false;
    CacheState const state = m_cacheState.load();
    bool const instant = state == CacheInstantUpdate;
    VideoQuadConfigurationParameters const& a = t.active;
    auto info = boost::make_shared<FrameDisplayInfo>();

    std::vector<TOVA::frame_type> outputs(1);
    outputs[0].pixelType = ZarnImage::BGRA8;
    outputs[0].outputTransform = {a.outputTransform.enabled, a.outputTransform.colorSpace,
                                  a.outputTransform.gamma, a.outputTransform.midGreyPercent,
                                  a.outputTransform.hdrPeakNits};

    bool sdi = false;
    bool smpteRestricted = false;
    boost::shared_ptr<SDIOutputSystem> const system = sdiSystem();
    boost::shared_ptr<ZarnSDI::SDIOutputDevice> const device = system ? system->getOutputDevice() : nullptr;
    if (system && m_sdiRunning.load() && device) {
        sdi = true;
        // Copies the viewer's output, so the card gets the same output transform; size and pixel
        // type are then set for the device.
        TOVA::frame_type out = outputs[0];
        // The card's own frame size: the picture must match the raster the card sends.
        sdiOutputFrameSize(int32_t(device->videoFormat()), out.width, out.height);
        int32_t const format = int32_t(device->pixelFormat());
        bool const deckLink = device->deviceType() == 1;
        out.pixelType = format == 0   ? (deckLink ? ZarnImage::R210 : ZarnImage::RGB10)
                        : format == 2 ? ZarnImage::V210
                        : format == 3 ? ZarnImage::YUV422I
                                      : (deckLink ? ZarnImage::BGRA8 : ZarnImage::BGR8);
        // Asked for the RGB formats alone. The formats 2 and 3 leave it off whatever the device
        // says.
        smpteRestricted = format != 2 && format != 3 && device->smpteRestrictedRange();
        outputs.push_back(out);
    }

    TOVA::frame_spec spec(a.clipMode, outputs, instant ? TOVA::RequestViewer : TOVA::RequestPlayback,
                          a.imageCache, 0, false, sdi, smpteRestricted, false, false, false,
                          Effect::ResizeFilter::Type(6), Export3dMode(0), false, false, false, nullptr);
    int const stereo = stereoCompositingMode(a.displayMode);
    if (stereo >= 0)
        spec.export3dMode = Export3dMode(stereo);

    uint64_t const index = m_nextRequestFrame.load();
    TIMELINE::frame_t const request(spec, a.timeline, (unsigned long)index);
    FrameSourceKey const source = frameSource(a.timeline, index);
    uint64_t generation = 0;
    {
        boost::mutex::scoped_lock lock(m_displayMutex);
        // Read before the frame is requested. If a full reload comes during the request, the
        // record carries the older generation and is not reused from the screen later.
        generation = m_heldGeneration;
    }
    TOVA::FrameList list;
    FrameDisplayInfoPtr const kept = source.valid() ? takeRetained(source, a.timeline, index, sdi) : nullptr;
    if (kept) {
        info = kept;
        list = kept->frames;
    } else {
        if (!t.refusedView.holds(source, stereo, a.clipMode, sdi)) {
            list = requestFrameList(request);
            // A clip that refuses a stereo view says why; the viewer shows that until something changes.
            if (stereo >= 0 && list.isEmpty() && source.valid() && !source.clip->frameError().isEmpty())
                t.refusedView = {source.clip, stereo, a.clipMode, sdi};
        }
        info->frames = list;
        // The outputs come back in the order they were asked for, so entry 1 is the card's
        // picture. It moves to a list of its own under the same number, and `frames` keeps the
        // viewer's picture alone.
        if (sdi && list.size() >= 2) {
            info->sdiFrames.number = list.number;
            info->sdiFrames.append(list[1]);
            info->frames.removeAt(1);
        }
        info->memorySize = heldBytes(info->frames) + heldBytes(info->sdiFrames);
        // An edit while the request was made may have moved the frame: then it is known by position only.
        if (source.valid() && frameSource(a.timeline, index) == source)
            info->source = source;
        // These come from the source read before the request. A look changed while the frame is
        // made has raised the counter above the stamp, and lookStands() then tells that the
        // picture is outdated.
        info->lookChanges = source.lookChanges;
        info->lookStamp = source.lookStamp;
        info->generation = generation;
    }
    info->frame = request.frame;
    if (instant)
        m_instantStartSlot.post(a.timeline, index, 0);
    info->timeline = a.timeline;
    t.lastRequestSize = info->memorySize;
    int64_t const total = int64_t(t.total);
    int64_t next = (int64_t(index) + playModeStep(a.playMode)) % total;
    if (next < 0)
        next += total;
    if (kept && !instant && state == CacheKeepUp && t.requests.empty()) {
        // A kept frame waits for no decode: it goes on the list at once, and the kept frames after it with
        // it, rather than one turn each.
        {
            boost::mutex::scoped_lock lock(m_displayMutex);
            m_displayList.push_back(info);
        }
        m_nextRequestFrame.store(uint64_t(next));
        takeRetainedRun(t, uint64_t(next), sdi, 1);
        return;
    }
    t.requests.push_back(info);
    if (instant) {
        info->immediate = true;
        sLastImmediateUpload.store(list.number);
        m_lastInstantKey.store(list.number);
        setCacheState(CacheIdle);
        // An empty timeline has a total of 2 here, so the raw length is asked before the viewer is
        // told that a frame is on its way.
        if (a.timeline && rawTotal(a.timeline, false) != 0)
            frameRequested();
    }
    m_nextRequestFrame.store(uint64_t(next));
    // Every request uses up one of the positions the walk after an edit covered. When they are
    // used up, the frames still kept were not met and are let go.
    if (t.retainSteps > 0 && --t.retainSteps == 0)
        dropRetained(t);
}

// Gives frames rendered before an edit their new positions. It walks the timeline as the precache
// will, from the target in play direction, and looks up each position's clip frame and look among
// the held frames. If ten frames are inserted before a slug, the picture held for position 200 is
// kept for 210. What the budget does not reach is freed.
void VideoQuadEngine::keepEditedFrames(Turn& t, uint64_t target, std::vector<FrameDisplayInfoPtr> held)
{
    int64_t const total = int64_t(t.total);
    if (total <= 0 || held.empty()) {
        dropRetained(t);
        return;
    }
    // The held frames of each clip by clip frame (indices into `held`, which keeps them until the end).
    std::unordered_map<TOVA::Clip const*, std::vector<uint32_t>> byClip;
    byClip.reserve(held.size() / 8 + 16);
    uint64_t heldBytes = 0;
    for (uint32_t i = 0; i < uint32_t(held.size()); ++i) {
        byClip[held[i]->source.clip.get()].push_back(i);
        heldBytes += held[i]->memorySize;
    }
    auto const clipFrameOf = [&](uint32_t i) { return held[i]->source.clipFrame; };
    for (auto& group : byClip)
        std::sort(group.second.begin(), group.second.end(),
                  [&](uint32_t a, uint32_t b) { return clipFrameOf(a) < clipFrameOf(b); });
    // Cannot divide by zero, as an empty `held` has returned above. It stands for the cost of
    // positions that must be decoded anew.
    uint64_t const average = heldBytes / held.size();

    // The held frame of the clip frame of a source, trying the one after the last found first: the
    // positions of one slug follow each other, and so do their clip frames.
    TOVA::Clip const* lastClip = nullptr;
    std::vector<uint32_t> const* group = nullptr;
    size_t cursor = 0;
    auto const find = [&](FrameSourceKey const& key, long clipFrame) -> FrameDisplayInfoPtr const* {
        if (key.clip.get() != lastClip) {
            lastClip = key.clip.get();
            auto const g = byClip.find(lastClip);
            group = g == byClip.end() ? nullptr : &g->second;
            cursor = 0;
        }
        if (!group)
            return nullptr;
        // The search runs when the guess fails, at a new slug for instance. In a forward run the
        // cursor already stands on the right entry.
        if (cursor >= group->size() || clipFrameOf((*group)[cursor]) != clipFrame)
            cursor = size_t(std::lower_bound(group->begin(), group->end(), clipFrame,
                                             [&](uint32_t i, long f) { return clipFrameOf(i) < f; }) -
                            group->begin());
        // Several held frames may have the same clip frame with different looks, so all of them
        // are tried. The look is compared by pointer first and by text second.
        for (size_t i = cursor; i < group->size() && clipFrameOf((*group)[i]) == clipFrame; ++i) {
            FrameSourceKey const& source = held[(*group)[i]]->source;
            if (source.look == key.look || *source.look == *key.look) {
                cursor = i + 1;
                return &held[(*group)[i]];
            }
        }
        return nullptr;
    };

    // The walk the precache makes from the target, as far as the budget goes: a kept frame costs its own
    // bytes, a new one about what a kept one does. A run of one slug is looked up once.
    int64_t const step = playModeStep(t.active.playMode);
    int64_t position = int64_t(target % uint64_t(total));
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> kept;
    kept.reserve(std::min(held.size(), size_t(total)));
    uint64_t bytes = 0, keptBytes = 0, steps = 0;
    bool full = false;
    while (!full && steps < uint64_t(total)) {
        FrameSourceKey const key = frameSource(t.active.timeline, uint64_t(position));
        // A source found is the memo's, which covers the slug's positions from this one on.
        int64_t const runEnd = key.valid() ? int64_t(m_sourceMemo.end) : position + 1;
        long const offset = key.clipFrame - long(position);
        while (true) {
            FrameDisplayInfoPtr const* found = key.valid() ? find(key, long(position) + offset) : nullptr;
            uint64_t const size = found ? (*found)->memorySize : average;
            // The walk ends at the first position that does not fit. Frames beyond it would be
            // reached only after the budget is full.
            if (bytes + size > t.budget) {
                full = true;
                break;
            }
            bytes += size;
            ++steps;
            if (found) {
                kept.emplace_back(uint64_t(position), *found);
                keptBytes += size;
            }
            int64_t const next = position + step;
            // Only a forward walk stays in the run. The memo does not cover positions before the
            // one looked up, so in reverse frameSource() is asked each time.
            bool const inRun = step > 0 && next < runEnd && next < total && steps < uint64_t(total);
            position = ((next % total) + total) % total;
            if (!inRun)
                break;
        }
    }
    // In the order of positions: the walk wraps once at the timeline's end (or runs down from it).
    if (step < 0)
        std::reverse(kept.begin(), kept.end());
    auto const byPosition = [](auto const& a, auto const& b) { return a.first < b.first; };
    auto const wrap = std::is_sorted_until(kept.begin(), kept.end(), byPosition);
    // Starting at 8 of 10 positions, the walk keeps 8, 9, 0, 1; the order breaks after 9 and the
    // rotation gives 0, 1, 8, 9. Steps of two can pass the end more than once, which the sort
    // below puts right. takeRetainedLocked() searches by halves and needs this order.
    std::rotate(kept.begin(), wrap, kept.end());
    if (!std::is_sorted(kept.begin(), kept.end(), byPosition))
        std::sort(kept.begin(), kept.end(), byPosition);
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> gone;
    {
        boost::mutex::scoped_lock lock(m_displayMutex);
        gone = clearRetained();
        m_retained = std::move(kept);
        m_retainedCount = m_retained.size();
        m_retainedBytes = keptBytes;
        t.retainSteps = m_retainedCount == 0 ? 0 : steps + 1;
    }
    // The frames not kept are freed here, outside the lock the drawing takes.
}

// Puts consecutive kept frames on the display list in one go, starting at `from`, and stops at the
// first position that has none. The request cursor is left on that position, so the next request
// decodes it. `alreadyTaken` counts frames the caller listed before, so that they too are taken
// off retainSteps.
size_t VideoQuadEngine::takeRetainedRun(Turn& t, uint64_t from, bool sdi, size_t alreadyTaken)
{
    int64_t const total = int64_t(t.total);
    if (total <= 0)
        return 0;
    TimelinePtr const& timeline = t.active.timeline;
    int64_t const step = playModeStep(t.active.playMode);
    // Keys outside the lock, in chunks: the drawing takes it for every frame.
    constexpr size_t kChunk = 256;
    // A turn of the loop now and then, for parameters that changed meanwhile.
    constexpr size_t kMaxRun = 8192;
    size_t taken = 0;
    int64_t position = int64_t(from % uint64_t(total));
    std::vector<std::pair<uint64_t, FrameSourceKey>> keys;
    keys.reserve(kChunk);
    bool more = true;
    while (more && taken < kMaxRun) {
        keys.clear();
        int64_t p = position;
        for (size_t i = 0; i < kChunk; ++i) {
            keys.emplace_back(uint64_t(p), frameSource(timeline, uint64_t(p)));
            p = ((p + step) % total + total) % total;
        }
        size_t listed = 0;
        {
            boost::mutex::scoped_lock lock(m_displayMutex);
            FrameDisplayInfoPtr const onScreen = m_onScreen.lock();
            for (auto const& [at, key] : keys) {
                // Every position held: the list wraps.
                if (m_displayList.size() + t.requests.size() >= uint64_t(total) || !key.valid()) {
                    more = false;
                    break;
                }
                FrameDisplayInfoPtr const info = takeRetainedLocked(key, timeline, at, sdi, onScreen);
                if (!info) {
                    more = false;
                    break;
                }
                info->timeline = timeline;
                m_displayList.push_back(info);
                ++taken;
                // Moves on only after a frame was taken. The keys are made a chunk ahead, and
                // those not used must not move the cursor.
                position = ((int64_t(at) + step) % total + total) % total;
            }
            listed = m_displayList.size();
        }
        // Sent after the lock is released, so the drawing can take it at once when it wakes.
        m_displayCondition.notify_one();
        frameBufferedUpdate(timeline, (unsigned long)listed, progress(t, float(listed + 1) / float(total)));
    }
    m_nextRequestFrame.store(uint64_t(position));
    uint64_t const steps = taken + alreadyTaken;
    if (t.retainSteps > 0) {
        t.retainSteps = steps >= t.retainSteps ? 0 : t.retainSteps - steps;
        if (t.retainSteps == 0)
            dropRetained(t);
    }
    return taken;
}

void VideoQuadEngine::dropRetained(Turn& t)
{
    t.retainSteps = 0;
    // Receives the records under the lock and frees them after unlock(), so the drawing does not
    // wait while many pictures are released.
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> gone;
    boost::mutex::scoped_lock lock(m_displayMutex);
    gone = clearRetained();
    lock.unlock();
}

namespace {

// The runs of indices a display list holds (before and from the wrap), each widened by one.
struct HeldRuns
{
    // Example: a forward list 97, 98, 99, 0, 1 has the runs 97 to 99 and 0 to 1. Widened they
    // reach from 96 to 100 and from -1 to 2, so a target right beside the held frames counts as
    // belonging to them. A run with nothing in it keeps -1 at both ends.
    int64_t lo[2] = {-1, -1};
    int64_t hi[2] = {-1, -1};

    void add(int run, int64_t index)
    {
        if (lo[run] < 0 || index < lo[run])
            lo[run] = index;
        hi[run] = std::max(hi[run], index);
    }
    void widen()
    {
        for (int r = 0; r < 2; ++r)
            if (lo[r] >= 0) {
                lo[r] -= 1;
                hi[r] += 1;
            }
    }
    // The run that holds the index, or -1.
    int runOf(int64_t index) const
    {
        // Both ends are tested for an empty run, because a run that starts at 0 also has -1 as its
        // lower end once it is widened.
        for (int r = 0; r < 2; ++r)
            if (lo[r] != -1 || hi[r] != -1)
                if (index >= lo[r] && index <= hi[r])
                    return r;
        return -1;
    }
};

} // namespace

void VideoQuadEngine::dropOtherTimelines(Turn& t)
{
    boost::mutex::scoped_lock lock(m_displayMutex);
    TimelinePtr const& active = t.active.timeline;
    // A frame of the timeline left, kept to show while the new one decodes, would be found at the new
    // one's position: shown there instead of it, or, being on screen already, never shown nor told.
    m_displayList.remove_if([&](FrameDisplayInfoPtr const& e) { return e->timeline != active; });
    for (auto it = t.requests.begin(); it != t.requests.end();) {
        if ((*it)->timeline == active) {
            ++it;
            continue;
        }
        // If the awaited request goes, nothing may wait for its number any longer.
        if (uint64_t const key = (*it)->frames.number; key != 0 && sLastImmediateUpload.load() == key)
            sLastImmediateUpload.store(0);
        (*it)->abortDecode();
        it = t.requests.erase(it);
        t.buffer.clear();
    }
}

// Answers a seek or a reload. If the target is already on the display list, it is marked immediate
// and the state goes to CacheWait. Otherwise the cursor is set to the target and requestMore makes
// the same turn ask for it. The held frames are dropped, kept for an edit, or turned until the
// target is in front, depending on how the target lies to them.
void VideoQuadEngine::instantUpdate(Turn& t)
{
    dropOtherTimelines(t);
    uint64_t const target = m_activeFrame.load();
    bool const reverse = isReversePlay(t.active.playMode);
    // Set by a change of the play mode: everything requested or held goes, and the state is free
    // to change again afterwards.
    if (m_rerenderPending.load()) {
        abortAndClearFrameRequests(t.requests);
        t.buffer.clear();
        clearDisplayList();
        m_rerenderPending.store(false);
    }
    CacheState const prev = t.previousCacheState;
    // True when the previous turn ended in a seek or in the pause after one. Then an earlier
    // picture and one running decode are left for the screen, so that dragging along the timeline
    // still shows something.
    bool const continuing = prev == CacheInstantUpdate || prev == CacheIdle || prev == CacheWait;
    if (!continuing)
        t.buffer.clear();

    bool held = false;
    FrameDisplayInfoPtr marked;
    FrameDisplayInfoPtr lastShown;
    bool kept = false;
    std::vector<FrameDisplayInfoPtr> editHeld;
    std::vector<std::pair<uint64_t, FrameDisplayInfoPtr>> gone;
    {
        boost::mutex::scoped_lock lock(m_displayMutex);
        FrameDisplayList& list = m_displayList;
        // A frame held of a look changed since: the seek keeps only those whose look stands, as an edit.
        if (!m_activeForceReload.load() && heldLookGoneLocked(t, target)) {
            m_activeRetain.store(true);
            m_activeForceReload.store(true);
        }
        bool const force = m_activeForceReload.load();
        bool const retain = force && m_activeRetain.load();
        if (force && !retain)
            gone = clearRetained(true);
        // A reload follows a change that may let the view compose: it is asked for again.
        if (force)
            t.refusedView = {};
        if (list.empty()) {
            // What an earlier edit kept and the precache has not reached yet waits for its new place.
            if (retain && m_retainedCount > 0) {
                kept = true;
                editHeld = takeHeldForEdit(t.active.timeline);
            }
            m_activeForceReload.store(false);
            m_activeRetain.store(false);
        } else {
            lastShown = list.back();
            FrameDisplayInfoPtr const onScreen = m_onScreen.lock();
            bool const targetOnScreen =
                onScreen && onScreen->frame == target && onScreen->timeline == t.active.timeline;
            HeldRuns runs;
            bool wrapped = false;
            for (FrameDisplayInfoPtr const& e : list) {
                e->immediate = false;
                int run = wrapped ? 1 : 0;
                // Playing forward, frame 0 opens the second run. In reverse it is the last of the
                // first run, as in 2, 1, 0, 99, and the frame after it opens the second.
                if (!wrapped && e->frame == 0) {
                    wrapped = true;
                    if (!reverse)
                        run = 1;
                }
                runs.add(run, int64_t(e->frame));
            }
            runs.widen();
            size_t const count = list.size();
            // The list holds the whole timeline, or all but one frame. takeNextFrame() then puts
            // each drawn frame back at the end, and here the list is turned instead of shortened.
            bool const whole = t.total >= 2 && count + 1 >= t.total;
            int const targetRun = runs.runOf(int64_t(target));
            bool const discard = (targetRun < 0 && !whole) || list.back()->timeline != t.active.timeline ||
                                 m_activeForceReload.load();
            if (discard) {
                // After an edit what still shows the same source waits for its new place.
                if (retain && list.back()->timeline == t.active.timeline) {
                    kept = true;
                    editHeld = takeHeldForEdit(t.active.timeline);
                } else {
                    list.clear();
                    gone = clearRetained(true);
                }
            } else {
                size_t walked = 0;
                // With 10 to 20 held and target 15, the frames 10 to 14 are removed and 15 is
                // marked. For a whole timeline the loop is limited to one full turn, so it ends
                // even if the target is the frame missing from the list.
                while (!list.empty() && (!whole || walked < count)) {
                    ++walked;
                    FrameDisplayInfoPtr const e = list.front();
                    if (e->frame == target) {
                        e->immediate = true;
                        marked = e;
                        held = true;
                        break;
                    }
                    if (whole) {
                        list.pop_front();
                        list.push_back(e);
                        continue;
                    }
                    // Example: 10 to 20 are listed and the target is 9. Frame 10 lies ahead, and
                    // the widened run 9 to 21 holds both, so nothing has to be requested if 9 is
                    // on screen.
                    bool const ahead = reverse ? e->frame < target : e->frame > target;
                    if (ahead && runs.runOf(int64_t(e->frame)) == targetRun && targetOnScreen) {
                        // Just behind what is held and on screen: the drawing need not show it again.
                        // A frame queued but not drawn yet means the screen holds another one: then
                        // the target is requested.
                        held = true;
                        // The target will not be drawn again, so frameShown() would not get to
                        // clear this.
                        m_sameTimelineRefresh.store(false);
                        break;
                    }
                    list.pop_front();
                }
                if (marked)
                    frameBufferedUpdate(marked->timeline, (unsigned long)list.size(),
                                        progress(t, float(list.size() + 1) / float(t.total)));
            }
        }
    }

    // The pictures taken out under the lock are freed here, after it was released.
    gone.clear();
    if (kept)
        keepEditedFrames(t, target, std::move(editHeld));
    if (held) {
        bool dropped = false;
        bool seekEnds = false;
        {
            boost::mutex::scoped_lock lock(m_displayMutex);
            // A decode still running for an earlier seek would be shown after the frame asked for, and
            // is no frame that follows it: it goes.
            for (auto it = t.requests.begin(); it != t.requests.end();) {
                if (!(*it)->immediate) {
                    ++it;
                    continue;
                }
                uint64_t const key = (*it)->frames.number;
                if (key != 0 && sLastImmediateUpload.load() == key)
                    seekEnds = true;
                (*it)->abortDecode();
                it = t.requests.erase(it);
                t.buffer.clear();
                dropped = true;
            }
            // Go on after what is already pending or held.
            FrameDisplayInfoPtr const last = !t.requests.empty()      ? t.requests.back()
                                             : !m_displayList.empty() ? m_displayList.back()
                                                                      : FrameDisplayInfoPtr();
            if (last) {
                int64_t const total = int64_t(t.total);
                int64_t next = (int64_t(last->frame) + playModeStep(t.active.playMode)) % total;
                // The next request continues behind the last pending or held frame. If there is
                // neither, the cursor stays where it is.
                m_nextRequestFrame.store(uint64_t(next < 0 ? next + total : next));
            }
        }
        if (seekEnds) {
            sLastImmediateUpload.store(0);
            m_instantEndSlot.post(t.active.timeline, target, 0);
        }
        if (dropped) {
            // The delay shown for the dropped seek ends with the held frame in view.
            if (marked)
                m_lastInstantKey.store(marked->frames.number);
            else
                frameInView();
        }
        t.requestMore = false;
        setCacheState(CacheWait);
    } else {
        // When set, neither the last held frame nor a running decode is left to be shown before
        // the target.
        bool const forget = m_forgetScrubFrame.load();
        if (!continuing) {
            abortAndClearFrameRequests(t.requests);
        } else {
            {
                boost::mutex::scoped_lock lock(m_displayMutex);
                m_displayList.clear();
                if (!forget && lastShown) {
                    lastShown->immediate = true;
                    m_displayList.push_back(lastShown);
                    frameBufferedUpdate(lastShown->timeline, 1, progress(t, 2.0f / float(t.total)));
                }
            }
            bool first = true;
            for (auto it = t.requests.begin(); it != t.requests.end();) {
                // The oldest request has decoded longest and may finish soon. It is shown at once
                // when it does, while the later ones are aborted.
                if (first && !forget) {
                    (*it)->immediate = true;
                    first = false;
                    ++it;
                    continue;
                }
                (*it)->abortDecode();
                it = t.requests.erase(it);
                t.buffer.clear();
            }
        }
        m_nextRequestFrame.store(target);
        t.requestMore = true;
        // The reload is answered by the request that follows; a flag left set would discard the
        // new frames at the next seek.
        m_activeForceReload.store(false);
        m_activeRetain.store(false);
    }
    m_forgetScrubFrame.store(false);
}

// Requests one frame per turn until as many are pending as the free budget holds, at most 30 and
// no more than the timeline has. With 1 GiB free and 54 MiB for the last frame that is 18. Pending
// requests reduce the free budget, so the target falls while their number rises, and the two meet.
void VideoQuadEngine::buildBufferQueue(Turn& t)
{
    if (!t.active.usePrecache) {
        setCacheState(CacheKeepUp);
        return;
    }
    t.displayMemory = countDisplayMemory();
    uint64_t count = t.lastRequestSize ? std::min(t.freeBudget() / t.lastRequestSize, kMaxBufferRequests) : 0;
    count = std::min(count, t.total);
    if (count > t.requests.size()) {
        t.requestMore = true;
        return;
    }
    t.buffer.clear();
    auto it = t.requests.begin();
    // At least one request goes into the buffer, even when the count is 0.
    for (uint64_t i = 0; it != t.requests.end() && (i < count || i == 0); ++i, ++it)
        t.buffer.push_back(*it);
    setCacheState(CacheCheckBufferQueue);
}

// Waits until the frames of the buffer have settled and then moves them to the display list
// together. When playback has stopped meanwhile, it leaves this to keepUp() and the normal
// collection.
void VideoQuadEngine::checkBufferQueue(Turn& t)
{
    if (!t.active.usePrecache || t.active.sceneState != Playing) {
        setCacheState(CacheKeepUp);
        return;
    }
    unsigned long settled = 0;
    long clipFrame = 0;
    bool inProgress = false;
    // Counts from the front and stops at the first picture still decoding. With 18 records of one
    // picture each and the first 6 settled, 6/18 is reported, even if later ones are ready.
    for (FrameDisplayInfoPtr const& e : t.buffer) {
        for (TOVA::Frame const& f : std::as_const(e->frames)) {
            if (!imageSettled(f)) {
                inProgress = true;
                break;
            }
            ++settled;
            if (f.image)
                clipFrame = f.image->getFrameNumber();
        }
        if (inProgress)
            break;
        if (!std::all_of(e->sdiFrames.begin(), e->sdiFrames.end(), imageSettled)) {
            inProgress = true;
            break;
        }
    }
    if (settled > 0 && !t.buffer.empty()) {
        bufferingUpdate(t.active.timeline, (unsigned long)clipFrame, float(settled) / float(t.buffer.size()));
        frameBufferedUpdate(t.active.timeline, settled, progress(t, float(settled) / float(t.total)));
    }
    if (inProgress)
        return;

    boost::mutex::scoped_lock lock(m_displayMutex);
    if (t.requests.size() < t.buffer.size())
        Logger::Instance().log(4, "VideoQuadMetal: frame request size is less than buffer request size!");
    size_t const m = std::min(t.requests.size(), t.buffer.size());
    if (m == 0) {
        setCacheState(CacheKeepUp);
        return;
    }
    FrameDisplayInfoPtr const first = t.requests.front();
    t.buffer.clear();
    for (size_t i = 0; i < m; ++i) {
        FrameDisplayInfoPtr const e = t.requests.front();
        // A frame that could not be decoded is left out, and playback passes over it.
        if (e->isGood()) {
            m_displayList.push_back(e);
            frameBufferedUpdate(e->timeline, (unsigned long)m_displayList.size(),
                                progress(t, float(m_displayList.size() + 1) / float(t.total)));
        }
        t.requests.pop_front();
    }
    // Reads the state as it is now and not the turn's copy, since playback may have been paused
    // while the buffer was filling.
    if (m_activeSceneState.load() == Playing)
        playbackResuming(t.active.timeline, (unsigned long)first->frame);
    setCacheState(CacheKeepUp);
    m_displayCondition.notify_one();
}

// Moves settled requests to the display list, oldest first, and stops at the first one still
// decoding, so that the frames stay in play order. It also ends a seek: when the awaited request
// has settled, the end is posted and the state goes to CacheWait.
void VideoQuadEngine::collectFinishedFrames(Turn& t)
{
    while (!t.requests.empty()) {
        FrameDisplayInfoPtr candidate = t.requests.front();
        // In CacheIdle the newest request is the one from the seek. It may overtake older ones, so
        // the viewer does not wait for frames it has left.
        if (m_cacheState.load() == CacheIdle && t.requests.back()->isSettled())
            candidate = t.requests.back();
        if (!candidate->isSettled())
            return;
        bool good = true;
        bool aborted = false;
        bool lookGone = false;
        // Kept aside because the frame list may be replaced by an empty one below, and the number
        // is needed after that.
        uint64_t const asked = candidate->frames.number;
        {
            boost::mutex::scoped_lock lock(m_displayMutex);
            for (TOVA::FrameList const* list : {&candidate->frames, &candidate->sdiFrames}) {
                for (TOVA::Frame const& f : *list) {
                    if (imageGood(f))
                        continue;
                    good = false;
                    aborted = f.image && f.image->isAbortRequested();
                    // The awaited decode was told to stop by someone else. The state goes back to
                    // CacheInstantUpdate, so the target is looked up or requested again.
                    if (aborted && m_cacheState.load() == CacheIdle) {
                        sLastImmediateUpload.store(0);
                        t.previousCacheState = CacheKeepUp;
                        setCacheState(CacheInstantUpdate);
                    }
                    break;
                }
                if (!good)
                    break;
            }
            // Paused, a frame whose look changed while it was made is not shown: it is asked for again.
            lookGone = good && t.active.sceneState != Playing && !candidate->lookStands();
            if (lookGone) {
                good = false;
                m_lookGone.store(true);
            }
            if (!good && !aborted && !lookGone && asked != 0 && sLastImmediateUpload.load() == asked) {
                // The frame asked for cannot be decoded (a damaged frame): it is shown as such, with no
                // picture, so that the viewer moves onto it, says why and waits no longer; playing passes
                // such frames by.
                candidate->frames = TOVA::FrameList();
                candidate->sdiFrames = TOVA::FrameList();
                candidate->memorySize = 0;
                good = true;
            }
            if (good) {
                m_displayList.push_back(candidate);
                frameBufferedUpdate(candidate->timeline, (unsigned long)m_displayList.size(),
                                    progress(t, float(m_displayList.size() + 1) / float(t.total)));
            }
        }
        t.buffer.clear();
        if (candidate == t.requests.front()) {
            t.requests.pop_front();
        } else {
            // A later seek finished first: it stays on screen and what was requested before it goes.
            t.requests.pop_back();
            // Takes m_displayMutex, so it has to come after the block above.
            abortAndClearFrameRequests(t.requests);
        }
        m_displayCondition.notify_one();
        if (asked != 0 && sLastImmediateUpload.load() == asked) {
            // The frame asked for will not come: the frame on screen is the current one again. One of a look
            // gone is asked for anew at the same place.
            if (!good && !lookGone)
                m_sameTimelineRefresh.store(false);
            m_instantEndSlot.post(candidate->timeline, candidate->frame, 0);
            sLastImmediateUpload.store(0);
            setCacheState(CacheWait);
        }
    }
}

// --- the render pass's share --------------------------------------------------------------------------

FrameDisplayInfoPtr VideoQuadEngine::takeNextFrame(bool& passEnds)
{
    // Hands the render pass the next frame, or null when there is none to show now: the list is
    // empty, or nothing is playing and the front frame is not immediate. passEnds becomes true
    // only when the list was emptied between the two locked blocks.
    passEnds = false;
    bool showNow = false;
    bool freed = false;
    {
        // The precache marks frames immediate under this lock.
        boost::mutex::scoped_lock lock(m_displayMutex);
        if (!m_displayList.empty())
            showNow = m_activeSceneState.load() == Playing || m_displayList.front()->immediate;
    }
    if (!showNow)
        return {};
    FrameDisplayInfoPtr frame;
    {
        boost::mutex::scoped_lock lock(m_displayMutex);
        if (m_displayList.empty()) {
            passEnds = true;
            return {};
        }
        frame = m_displayList.front();
        m_displayList.pop_front();
        // While playing, a frame of an outdated look is shown all the same; making it again would
        // hold up playback.
        if (m_activeSceneState.load() != Playing && !frame->lookStands()) {
            // Of a look gone: the precache asks for it anew.
            m_lookGone.store(true);
            lock.unlock();
            wakeParamWaiters();
            return {};
        }
        m_onScreen = frame;
        uint64_t const total = m_timelineTotal.load();
        // With 50 frames on the list for a total of 50, taking one leaves 49, and 49 + 1 reaches
        // the total, so the frame goes back to the end. A timeline held whole can then be repeated
        // without new decodes.
        if (total >= 2 && m_displayList.size() + 1 >= total) {
            m_displayList.push_back(frame);
            frameBufferedUpdate(activeParams().timeline, (unsigned long)m_displayList.size(), 1.0f);
        } else {
            freed = true;
        }
    }
    // Its room and its place on the list are the precache's to fill.
    if (freed)
        wakeParamWaiters();
    // The card gets the very record that is drawn, so both show the same position.
    if (m_sdiRunning.load() && sdiSystem())
        uploadNextFrameToSDI(frame);
    return frame;
}

bool VideoQuadEngine::runStopTest(FrameDisplayInfo const& record)
{
    uint64_t const n = record.frame;
    uint64_t const total = m_timelineTotal.load();
    PlayMode const mode = m_activePlayMode.load();
    bool stop = !record.timeline;
    if (!stop && !activeParams().loop) {
        // A step of two can miss the last frame, so it needs a wider margin. With 100 frames,
        // single steps stop at 99 and PlayMode3 stops from 98 on; PlayMode6 stops at 1 or 0. A
        // record without a timeline stops playback even when looping.
        stop = isReversePlay(mode) ? n == 0 : n + 1 >= total;
        if (mode == PlayMode6 && n <= 1)
            stop = true;
        if (mode == PlayMode3 && n + 2 >= total)
            stop = true;
    }
    if (stop) {
        // Locks m_displayParamMutex, so the caller must not hold it.
        setSceneState(Paused);
        playbackStopped(record.timeline, (unsigned long)n);
    }
    return stop;
}

// Records what the screen shows now. The displayed frame is set in any case; the active frame
// follows only when no position asked for is still on its way.
void VideoQuadEngine::frameShown(FrameDisplayInfo const& record)
{
    m_displayedFrame.store(record.frame);
    {
        // Tested under the lock a timeline change takes: a frame from before the change, still drawn
        // while the new one decodes, must not take the place of the frame the change asked for.
        boost::mutex::scoped_lock lock(m_playbackMutex);
        if (!m_sameTimelineRefresh.load())
            m_activeFrame.store(record.frame);
        else if (record.frame == m_activeFrame.load())
            m_sameTimelineRefresh.store(false);
    }
    // Ends the delay shown for a seek, either by the awaited frame, recognised by its number, or
    // by a record without a picture, which has no number to compare.
    if (record.frames.isEmpty() ||
        (record.frames.number != 0 && record.frames.number == m_lastInstantKey.load()))
        frameInView();
}

// --- SDI output -----------------------------------------------------------------------------------------

boost::shared_ptr<SDIOutputSystem> VideoQuadEngine::sdiSystem() const
{
    // Returns a shared copy, so the system stays alive for the caller even if setSdiSystem()
    // replaces it meanwhile.
    boost::mutex::scoped_lock lock(m_sdiMutex);
    return m_sdiSystem;
}

void VideoQuadEngine::setSdiSystem(boost::shared_ptr<SDIOutputSystem>& system)
{
    // Done before the exchange, so that the system being left cannot start or stop the upload
    // thread any more.
    m_sdiEnabledConnection.disconnect();
    {
        boost::mutex::scoped_lock lock(m_sdiMutex);
        m_sdiSystem = system;
    }
    if (system)
        m_sdiEnabledConnection =
            system->enabledStateChanged.connect([this](bool enabled) { onSdiEnabledStateChanged(enabled); });
}

void VideoQuadEngine::onSdiEnabledStateChanged(bool enabled)
{
    if (enabled) {
        // One upload thread at a time: a second enable report keeps the running one.
        if (!m_sdiThread) {
            // Set before the thread starts, because its loop tests the flag at once and would end.
            m_sdiRunning.store(true);
            m_sdiThread = std::make_unique<boost::thread>([this] { sdiUploadThread(); });
        }
    } else {
        {
            boost::mutex::scoped_lock lock(m_sdiMutex);
            m_sdiRunning.store(false);
            m_sdiCondition.notify_one();
        }
        // Joined without m_sdiMutex, which the thread needs to leave its wait.
        if (m_sdiThread) {
            m_sdiThread->join();
            m_sdiThread.reset();
        }
        // What the card never took would go out stale at the next start.
        boost::mutex::scoped_lock lock(m_sdiMutex);
        m_sdiQueue.clear();
        m_sdiDropping = false;
    }
    {
        boost::mutex::scoped_lock lock(m_playbackMutex);
        // The frame at the present position is asked for again, because a request carries the
        // card's output only while SDI runs.
        requestCurrentFrame();
        m_playbackChanges.push_back(TimelineChanged);
    }
    // Called after m_playbackMutex is released, since it takes it again. It applies the change on
    // this thread and wakes the precache.
    updatePlaybackParameters();
    // Comes last, when m_sdiRunning has its new value: the setter keeps the guides off while the
    // card is running.
    setShowCropGuides(!enabled);
}

// Queues a drawn record for the upload thread. The queue is bounded, so a slow card cannot keep
// ever more pictures in memory; the count and the log message follow after the lock is released.
void VideoQuadEngine::uploadNextFrameToSDI(FrameDisplayInfoPtr const& frame)
{
    uint64_t dropped = 0;
    bool runStarts = false;
    {
        boost::mutex::scoped_lock lock(m_sdiMutex);
        if (frame) {
            // A card that falls behind gets the newest frames: the oldest go, not the memory.
            while (m_sdiQueue.size() >= kMaxSdiQueue) {
                m_sdiQueue.pop_front();
                ++dropped;
            }
            // True for the first drop since the queue was last empty, so one warning is written
            // for a whole run of drops.
            runStarts = dropped != 0 && !m_sdiDropping;
            m_sdiDropping = m_sdiDropping || dropped != 0;
            m_sdiQueue.push_back(frame);
        }
        m_sdiCondition.notify_one();
    }
    if (dropped == 0)
        return;
    m_sdiFramesDropped.fetch_add(dropped);
    Logger::Instance().stats().incrementStat(kStatSdiFramesDropped, dropped);
    if (runStarts)
        Logger::Instance().log(4, "SDI output falls behind: dropping the oldest frames waiting for the card");
}

size_t VideoQuadEngine::sdiQueueSize() const
{
    boost::mutex::scoped_lock lock(m_sdiMutex);
    return m_sdiQueue.size();
}

std::string VideoQuadEngine::sdiTimecode(FrameDisplayInfo const& record, int32_t source,
                                         long& clipFrame) const
{
    // This text is also the answer when there is no timeline, no clip or no known timecode source.
    // The clip frame is set before the clip is tested, so without a clip the caller still gets the
    // number the timeline gave.
    std::string text = "00:00:00:00";
    clipFrame = 0;
    if (!record.timeline)
        return text;
    boost::shared_ptr<TOVA::Clip> const clip = record.timeline->getClip(long(record.frame));
    CLIP::frame_t const position = record.timeline->getClipFrame(long(record.frame));
    clipFrame = long(position.clipFrame);
    if (!clip)
        return text;
    TimeCode code;
    switch (source) {
    case SDIOutputSystem::TimecodeEdge:
        clip->getEdgeTimeCode(code, clipFrame);
        break;
    case SDIOutputSystem::TimecodeAbsolute:
        clip->getAbsoluteTimeCode(code, clipFrame);
        break;
    case SDIOutputSystem::TimecodeTimeline:
        code = record.timeline->recordTimeCode((unsigned long)record.frame);
        break;
    default:
        return text;
    }
    return code.toString().toStdString();
}

// Sends queued records to the card until m_sdiRunning is cleared. A record that cannot be sent is
// skipped and the loop goes on with the next. The lock is held only while one is taken from the
// queue, so the drawing does not wait for the card.
void VideoQuadEngine::sdiUploadThread()
{
    VOS::thread_setname("SDI Upload");
    Logger::Instance().log(11, "SDI Upload Thread Started");
    while (m_sdiRunning.load()) {
        FrameDisplayInfoPtr record;
        boost::shared_ptr<SDIOutputSystem> system;
        {
            boost::mutex::scoped_lock lock(m_sdiMutex);
            m_sdiCondition.wait(lock, [this] { return !m_sdiQueue.empty() || !m_sdiRunning.load(); });
            // A stop wins over frames still waiting. onSdiEnabledStateChanged() clears what is
            // left after the join.
            if (!m_sdiRunning.load())
                break;
            record = m_sdiQueue.front();
            m_sdiQueue.pop_front();
            // The card has caught up: the next drop starts a new run.
            if (m_sdiQueue.empty())
                m_sdiDropping = false;
            system = m_sdiSystem;
        }
        if (!record || record->sdiFrames.isEmpty() || !system)
            continue;
        boost::shared_ptr<ZarnSDI::SDIOutputDevice> const device = system->getOutputDevice();
        if (!device)
            continue;
        ZarnImage::PixelType const expected =
            sdiImagePixelType(int32_t(device->pixelFormat()), device->deviceType());
        boost::shared_ptr<TOVA::TovaZarnImage> image;
        // The device is asked for its format now, while the picture was made for the format at the
        // time of the request. After a change of format the older records find no match and are
        // passed over.
        for (TOVA::Frame const& f : std::as_const(record->sdiFrames))
            if (f.image && f.image->getPixelType() == expected) {
                image = f.image;
                break;
            }
        if (!image) {
            Logger::Instance().log(4, "Couldn't find SDI frame!  Aborting!");
            continue;
        }
        long clipFrame = 0;
        std::string const timecode = sdiTimecode(*record, system->timecodeSource, clipFrame);
        unsigned long size = 0;
        unsigned short* const bytes = image->getDecodeBuffer(size);
        // Only a frame the system reports as displayed is counted as sent.
        if (system->displayFrame(uint32_t(clipFrame), bytes, uint32_t(size), timecode))
            m_sdiFramesSent.fetch_add(1);
    }
    Logger::Instance().log(11, "SDI Upload Thread Ended");
}

} // namespace SCENE
