#pragma once

// The records and codes the video quad shares with its threads and with the viewer.

#include "frames/Frame.h"
#include "frames/Mode.h"
#include "viewer/render/SceneTypes.h"

#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class OutputTransformSettings;

namespace TIMELINE {
class TimeLine_Core;
}
namespace TOVA {
class Clip;
class IImageCache;
} // namespace TOVA

namespace SCENE {

// The precache's work of a turn.
enum CacheState : int32_t
{
    CacheKeepUp = 0,
    CacheInstantUpdate = 1,
    CacheIdle = 2,
    CacheWait = 5,
    CacheBuildBufferQueue = 6,
    CacheCheckBufferQueue = 7,
};

// 0 is 2D; the others are stereo presentations (the viewer's view-mode menu).
using DisplayMode = int32_t;
using ChannelMode = int32_t;
using AspectRatioMode = int32_t;
// 1 the default frame, 3 the left eye, 4 the right eye.
using FrameType = int32_t;

// The monitor output transform applied to requested frames.
struct OutputTransformValues
{
    bool enabled = true;
    int colorSpace = 1;
    int gamma = 1005;
    int midGreyPercent = 18;
    int hdrPeakNits = 10000;

    bool operator==(OutputTransformValues const&) const = default;
};

// Everything the user interface can set on the quad.
struct VideoQuadConfigurationParameters
{
    SceneState sceneState = Stopped;
    std::array<float, 4> backgroundColor{0, 0, 0, 1};
    DisplayMode displayMode = 0;
    ChannelMode channelMode = 0;
    PlayMode playMode = PlayMode1;
    double playRate = double(24.0f / 1.01f);
    TOVA::Mode clipMode = TOVA::ModeEighth;
    bool loop = false;
    bool useShader = false;
    bool showDuospan = true;
    bool showCropGuides = false;
    bool showFalseColor = false;
    bool showVideoClipping = false;
    bool usePrecache = true;
    bool allowDroppingFrames = false;
    float fps = 0;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    uint64_t frame = 0;
    FrameType activeFrameType = 1;
    boost::shared_ptr<TOVA::IImageCache> imageCache;
    AspectRatioMode aspectRatioMode = 0;
    float aspectRatioValue = 1.0f;
    double ramPercent = 0.5;
    bool forceReload = false;
    OutputTransformValues outputTransform;
};

// What a timeline frame shows, wherever an edit moves it: the clip, its frame and the key of the look,
// colour blend and framing it renders with. A frame of no clip (a gap, a clip not loaded, a burn-in that
// prints the position) has no source: it is known only where it stands.
struct FrameSourceKey
{
    // Held, so that a freed clip's address never names another clip.
    boost::shared_ptr<TOVA::Clip> clip;
    long clipFrame = -1;
    // Shared by the frames of one look: a long timeline holds thousands of frames.
    boost::shared_ptr<std::string const> look;
    // The changes of the clip's look counted so far, and their count before the look was read: a frame
    // rendered since may show a look that changed after it was asked for.
    boost::shared_ptr<std::atomic<uint64_t> const> lookChanges;
    uint64_t lookStamp = 0;

    bool valid() const { return clip && clipFrame >= 0 && look; }
    // No change of the look since it was read.
    bool lookStands() const { return !lookChanges || lookChanges->load() == lookStamp; }
    bool operator==(FrameSourceKey const& other) const
    {
        return clip == other.clip && clipFrame == other.clipFrame && lookStamp == other.lookStamp &&
               (look == other.look || (look && other.look && *look == *other.look));
    }
    bool operator!=(FrameSourceKey const& other) const { return !(*this == other); }
};

// One requested timeline position with its viewer and SDI frames.
struct FrameDisplayInfo
{
    uint64_t frame = 0;
    boost::shared_ptr<TIMELINE::TimeLine_Core> timeline;
    // Once on the display list the lists are only read, through const access: the drawing, the SDI upload
    // and the precache read the same record under no common lock, and a non-const access (first(), a
    // range-for) detaches a shared list, freeing the storage another thread walks.
    TOVA::FrameList frames;
    TOVA::FrameList sdiFrames;
    uint64_t memorySize = 0;
    bool immediate = false;
    FrameSourceKey source;
    // The engine's count of full reloads when the frame was rendered.
    uint64_t generation = 0;
    // The look the frame was asked with, as counted before the request (also where the position's source
    // moved while it was made).
    boost::shared_ptr<std::atomic<uint64_t> const> lookChanges;
    uint64_t lookStamp = 0;

    // The look it was asked with is still the clip's: a frame of a look gone is never shown as it stands.
    bool lookStands() const { return !lookChanges || lookChanges->load() == lookStamp; }

    // Settled: no frame still decodes. Good: settled and every decode succeeded.
    bool isSettled() const;
    bool isGood() const;
    void abortDecode();
};
using FrameDisplayInfoPtr = boost::shared_ptr<FrameDisplayInfo>;

// The frames ready to show, with the bytes they hold summed as they come and go: the precache asks for the
// sum before every request, and a small timeline holds thousands of frames (in blocks, not a node each).
class FrameDisplayList
{
public:
    using List = std::deque<FrameDisplayInfoPtr>;

    void push_back(FrameDisplayInfoPtr const& entry)
    {
        m_bytes += entry->memorySize;
        m_list.push_back(entry);
    }
    void pop_front()
    {
        m_bytes -= m_list.front()->memorySize;
        m_list.pop_front();
    }
    void clear()
    {
        m_list.clear();
        m_bytes = 0;
    }
    template <class Pred> void remove_if(Pred&& gone)
    {
        auto const from = std::remove_if(m_list.begin(), m_list.end(), [&](FrameDisplayInfoPtr const& e) {
            if (!gone(e))
                return false;
            m_bytes -= e->memorySize;
            return true;
        });
        m_list.erase(from, m_list.end());
    }
    FrameDisplayInfoPtr const& front() const { return m_list.front(); }
    FrameDisplayInfoPtr const& back() const { return m_list.back(); }
    bool empty() const { return m_list.empty(); }
    size_t size() const { return m_list.size(); }
    List::const_iterator begin() const { return m_list.begin(); }
    List::const_iterator end() const { return m_list.end(); }
    List const& list() const { return m_list; }
    uint64_t bytes() const { return m_bytes; }

private:
    List m_list;
    uint64_t m_bytes = 0;
};

// The step a play mode adds to the next requested index.
int playModeStep(PlayMode mode);
inline bool isReversePlay(PlayMode mode)
{
    return mode >= PlayMode4 && mode <= PlayMode6;
}
// The stereo compositing mode a frame request gets for a display mode; -1 keeps the request's default.
int stereoCompositingMode(DisplayMode mode);
// The display text of a decode mode.
QString clipModeText(TOVA::Mode mode);
// The picture size of an SDI output format as the card sends it (every format its own raster); -1 × -1
// (native) for an unknown format.
void sdiOutputFrameSize(int32_t format, int& width, int& height);
// The factor of the image-cache window for a decode mode.
uint64_t cacheWindowFactor(TOVA::Mode mode);

} // namespace SCENE
