#pragma once
// One simulated card: the state its calls change, the recorder of those calls, the failures injected into
// them, the frames it was given and its vertical interrupt. Every member is safe to call from any thread.
#include "platform/sdi/ntv2/NTV2Enums.h"
#include "platform/sdi/ntv2/NTV2HDRValues.h"
#include "platform/sdi/sim/SdiFrameRecord.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace SdiSim {

enum class Family
{
    Aja,
    DeckLink
};

// Where vertical interrupts come from. A DeckLink card's synchronous display waits for one interrupt only
// on real time; otherwise it returns at once.
enum class InterruptSource
{
    None,     // nothing interrupts: every wait runs into its time-out
    Tick,     // only SimCard::tick() and SdiSimulation::tick(); a wait blocks until one or its time-out
    OnWait,   // deterministic: every wait is itself one interrupt
    RealTime, // a timer thread at the frame rate of the card's current format
};

struct CardDescription
{
    Family family = Family::Aja;
    std::string name;
    std::string serial;
    int outputs = 1; // video outputs; a DeckLink card without any offers no output interface
    // What the card can do; empty lists mean everything the layer knows.
    std::vector<NTV2VideoFormat> videoFormats;
    std::vector<NTV2FrameBufferFormat> frameBufferFormats;
    std::vector<uint32_t> displayModes; // four-character codes
    std::vector<uint32_t> pixelFormats; // four-character codes
    bool hdr = false;                   // HDMI HDR out, HDR metadata
    bool configuration = true;          // DeckLink configuration interface
    bool attributes = true;             // DeckLink profile attributes
    std::string driverVersion = "1.0.0";
    uint32_t frameBuffers = 16; // autocirculate buffers on the card
};

// Settings every card of a simulation shares.
struct CardOptions
{
    InterruptSource interrupt = InterruptSource::RealTime;
    int waitTimeoutMs = 50;
    bool keepFrameBytes = true;
    size_t frameHistory = 8; // frames kept per card, the oldest dropped first
    std::string dumpFolder;  // raw frame and JSON record per frame when set
};

struct CallRecord
{
    std::string call;
    std::string arguments;
    bool ok = true;
    int64_t result = 0; // the HRESULT of DeckLink calls; 0 or 1 (failed) for NTV2 calls
};

// One injected failure: the next `times` calls named `call` fail (all of them when times < 0).
struct InjectedFailure
{
    std::string card; // serial; empty for every card
    std::string call;
    int times = -1;
    int64_t result = static_cast<int64_t>(0x80000008); // general failure
};

// "a, b, c" from any values that stream.
template <typename... Args> std::string callArguments(Args const&... args)
{
    std::ostringstream out;
    out << std::boolalpha;
    char const* separator = "";
    ((out << separator << args, separator = ", "), ...);
    return out.str();
}

// The recorder and failure list of a card, or of the simulation for calls made before any card is known.
class CallLog
{
public:
    void record(std::string call, std::string arguments, bool ok, int64_t result = 0);
    // The injected result for this call, if it is to fail; counts the failure down.
    std::optional<int64_t> takeFailure(std::string const& call);
    void injectFailure(InjectedFailure failure);
    void clearFailures();
    std::vector<CallRecord> calls() const;
    std::vector<CallRecord> callsNamed(std::string const& call) const;
    void clear();

private:
    mutable std::mutex mMutex;
    std::vector<CallRecord> mCalls;
    std::vector<InjectedFailure> mFailures;
};

// Per-channel state of an NTV2 card.
struct AjaChannelState
{
    NTV2Mode mode = NTV2_MODE_INVALID;
    NTV2FrameBufferFormat frameBufferFormat = NTV2_FBF_10BIT_YCBCR;
    uint32_t outputFrame = 0;
    uint32_t pciAccessFrame = 0;
    NTV2RP188Mode rp188Mode = NTV2_RP188_INPUT;
    NTV2RegisterWriteMode registerWriteMode = NTV2_REGWRITE_SYNCTOFRAME;
    NTV2AutoCirculateState autoCirculate = NTV2_AUTOCIRCULATE_DISABLED;
    uint32_t bufferCapacity = 0;
    uint32_t bufferLevel = 0;
    uint64_t framesTransferred = 0;
    uint64_t framesPlayed = 0;
    uint64_t framesRepeated = 0; // interrupts while running with nothing buffered
};

struct AjaState
{
    int openCount = 0;
    NTV2TaskMode taskMode = NTV2_DISABLE_TASKS;
    std::optional<std::pair<uint32_t, int32_t>> streamOwner; // application code, process id
    NTV2VideoFormat videoFormat = NTV2_FORMAT_1080p_2398;
    NTV2Standard standard = NTV2_STANDARD_1080p;
    std::map<uint32_t, NTV2Standard> sdiOutputStandards;
    NTV2AudioRate audioRate = NTV2_AUDIO_48K;
    uint32_t audioChannels = 2;
    std::array<AjaChannelState, NTV2_MAX_NUM_CHANNELS> channels{};
    bool hdmiHdr = false;
    bool hdmiConstantLuminance = false;
    std::optional<NTV2HDRValues> hdrValues;
};

struct DeckLinkState
{
    bool outputEnabled = false;
    uint32_t displayMode = 0;
    uint32_t outputFlags = 0;
    std::map<uint32_t, bool> flags;             // configuration flags by id
    std::map<uint32_t, int64_t> ints;           // configuration integers by id
    std::map<void const*, size_t> frameBuffers; // buffers of the frames the output created
};

class SimCard
{
public:
    SimCard(CardDescription description, CardOptions options, uint32_t deviceId);
    ~SimCard();
    SimCard(SimCard const&) = delete;
    SimCard& operator=(SimCard const&) = delete;

    CardDescription const& description() const { return mDescription; }
    std::string const& serial() const { return mDescription.serial; }
    uint32_t deviceId() const { return mDeviceId; }

    bool canDoVideoFormat(NTV2VideoFormat format) const;
    bool canDoFrameBufferFormat(NTV2FrameBufferFormat format) const;
    bool canDoDisplayMode(uint32_t mode) const;
    bool canDoPixelFormat(uint32_t format) const;

    CallLog& log() { return mLog; }
    std::vector<CallRecord> calls() const { return mLog.calls(); }
    std::vector<CallRecord> callsNamed(std::string const& call) const { return mLog.callsNamed(call); }
    void injectFailure(std::string call, int times = -1, int64_t result = static_cast<int64_t>(0x80000008));

    // The card state, changed under the card's lock.
    template <typename F> auto withAja(F&& change)
    {
        std::lock_guard lock(mMutex);
        return change(mAja);
    }
    template <typename F> auto withDeckLink(F&& change)
    {
        std::lock_guard lock(mMutex);
        return change(mDeckLink);
    }
    AjaState ajaState() const;
    DeckLinkState deckLinkState() const;

    // Keeps a frame (its bytes copied or hashed) and dumps it when a dump folder is set.
    void recordFrame(FrameRecord frame, uint8_t const* bytes, size_t size);
    std::vector<FrameRecord> frames() const;
    std::optional<FrameRecord> lastFrame() const;
    uint64_t frameCount() const;
    void clearFrames();

    void setInterruptSource(InterruptSource source);
    InterruptSource interruptSource() const;
    // One vertical interrupt: each running autocirculate channel plays one buffered frame.
    void tick();
    // Waits for `count` interrupts; false when the time-out came first.
    bool waitForVerticalInterrupt(uint32_t count);
    uint64_t interruptCount() const;
    // Threads blocked in a wait, so that a test can tick once they are.
    int waitingThreads() const;

private:
    void tickLocked();
    void startTickerLocked();
    void stopTicker();
    std::chrono::nanoseconds framePeriodLocked() const;

    CardDescription const mDescription;
    CardOptions const mOptions;
    uint32_t const mDeviceId;
    CallLog mLog;

    mutable std::mutex mMutex;
    std::condition_variable_any mInterrupt;
    AjaState mAja;
    DeckLinkState mDeckLink;
    InterruptSource mSource;
    uint64_t mInterrupts = 0;
    int mWaiting = 0;
    std::deque<FrameRecord> mFrames;
    uint64_t mFrameCount = 0;
    std::jthread mTicker; // last: stopped before the state it ticks goes away
};

} // namespace SdiSim
