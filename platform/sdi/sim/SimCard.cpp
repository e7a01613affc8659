/*
 * Keeps the state of one simulated card: its call log and failures, the recent frames and the
 * vertical interrupts that drive playback. Interrupts come from tick(), from a waiting call or
 * from a ticker thread, and all go through tickLocked, which advances the running channels and
 * wakes the waiters. One mutex guards the card's changing state, while the log has its own.
 * Methods ending in Locked expect the card's mutex to be held, and stopTicker must run without it.
 */
#include "platform/sdi/sim/SimCard.h"

#include "platform/sdi/decklink/DeckLinkDisplayModes.h"
#include "platform/sdi/ntv2/NTV2Formats.h"
#include "platform/sdi/sim/SdiFrameDump.h"

#include <algorithm>
#include <chrono>

namespace SdiSim {

void CallLog::record(std::string call, std::string arguments, bool ok, int64_t result)
{
    std::lock_guard lock(mMutex);
    mCalls.push_back({std::move(call), std::move(arguments), ok, result});
}

std::optional<int64_t> CallLog::takeFailure(std::string const& call)
{
    std::lock_guard lock(mMutex);
    // The oldest match is used, one per call. With times 2 the first call leaves 1 and the second
    // erases the entry; a negative count is never lowered, so it hides later entries for the same
    // call.
    for (auto it = mFailures.begin(); it != mFailures.end(); ++it) {
        if (it->call != call) {
            continue;
        }
        int64_t const result = it->result;
        if (it->times > 0 && --it->times == 0) {
            mFailures.erase(it);
        }
        return result;
    }
    return std::nullopt;
}

void CallLog::injectFailure(InjectedFailure failure)
{
    // A stored zero would never be counted down and so would fail every call, hence it is dropped
    // here.
    if (failure.times == 0) {
        return;
    }
    std::lock_guard lock(mMutex);
    mFailures.push_back(std::move(failure));
}

void CallLog::clearFailures()
{
    std::lock_guard lock(mMutex);
    mFailures.clear();
}

std::vector<CallRecord> CallLog::calls() const
{
    std::lock_guard lock(mMutex);
    return mCalls;
}

std::vector<CallRecord> CallLog::callsNamed(std::string const& call) const
{
    std::lock_guard lock(mMutex);
    std::vector<CallRecord> named;
    std::copy_if(mCalls.begin(), mCalls.end(), std::back_inserter(named),
                 [&call](CallRecord const& record) { return record.call == call; });
    return named;
}

// Injected failures stay in force; clearFailures removes those.
void CallLog::clear()
{
    std::lock_guard lock(mMutex);
    mCalls.clear();
}

SimCard::SimCard(CardDescription description, CardOptions options, uint32_t deviceId)
    : mDescription(std::move(description)), mOptions(std::move(options)), mDeviceId(deviceId),
      mSource(mOptions.interrupt)
{
    // The ticker thread needs this mutex, so it cannot touch the card until the constructor lets
    // go.
    std::lock_guard lock(mMutex);
    if (mSource == InterruptSource::RealTime) {
        startTickerLocked();
    }
}

SimCard::~SimCard()
{
    stopTicker();
}

namespace {

template <typename T> bool listed(std::vector<T> const& list, T value)
{
    // An empty list restricts nothing, so the callers first test that the value is known at all.
    return list.empty() || std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

bool SimCard::canDoVideoFormat(NTV2VideoFormat format) const
{
    return GetDisplayWidth(format) > 0 && listed(mDescription.videoFormats, format);
}

bool SimCard::canDoFrameBufferFormat(NTV2FrameBufferFormat format) const
{
    return format >= 0 && format < NTV2_FBF_INVALID && listed(mDescription.frameBufferFormats, format);
}

bool SimCard::canDoDisplayMode(uint32_t mode) const
{
    return deckLinkDisplayModeInfo(mode).has_value() && listed(mDescription.displayModes, mode);
}

bool SimCard::canDoPixelFormat(uint32_t format) const
{
    return deckLinkPixelLayout(format) != PixelLayout::Unknown && listed(mDescription.pixelFormats, format);
}

void SimCard::injectFailure(std::string call, int times, int64_t result)
{
    mLog.injectFailure({serial(), std::move(call), times, result});
}

AjaState SimCard::ajaState() const
{
    std::lock_guard lock(mMutex);
    return mAja;
}

DeckLinkState SimCard::deckLinkState() const
{
    std::lock_guard lock(mMutex);
    return mDeckLink;
}

// The card, size, hash and sequence are filled in here over whatever the caller set; the other
// fields are kept as given.
void SimCard::recordFrame(FrameRecord frame, uint8_t const* bytes, size_t size)
{
    frame.card = serial();
    frame.size = size;
    frame.hash = frameHash(bytes, size);
    if (mOptions.keepFrameBytes) {
        frame.bytes.assign(bytes, bytes + size);
    }
    {
        // The lock covers only the numbering, so that hashing before it and dumping after it do
        // not delay interrupts or waiters.
        std::lock_guard lock(mMutex);
        frame.sequence = ++mFrameCount;
    }
    if (!mOptions.dumpFolder.empty()) {
        dumpFrame(mOptions.dumpFolder, frame, bytes, size);
    }
    std::lock_guard lock(mMutex);
    mFrames.push_back(std::move(frame));
    // At least one frame stays even with a history of 0, so lastFrame has something to return.
    while (mFrames.size() > std::max<size_t>(mOptions.frameHistory, 1)) {
        mFrames.pop_front();
    }
}

std::vector<FrameRecord> SimCard::frames() const
{
    std::lock_guard lock(mMutex);
    return {mFrames.begin(), mFrames.end()};
}

std::optional<FrameRecord> SimCard::lastFrame() const
{
    std::lock_guard lock(mMutex);
    if (mFrames.empty()) {
        return std::nullopt;
    }
    return mFrames.back();
}

uint64_t SimCard::frameCount() const
{
    std::lock_guard lock(mMutex);
    return mFrameCount;
}

void SimCard::clearFrames()
{
    // The frame count is left alone, so sequence numbers carry on: after 5 frames and a clear, the
    // next is 6.
    std::lock_guard lock(mMutex);
    mFrames.clear();
}

void SimCard::setInterruptSource(InterruptSource source)
{
    // This comes before the lock because the ticker must retake the mutex to finish; joining it
    // with the mutex held would hang.
    stopTicker();
    std::lock_guard lock(mMutex);
    mSource = source;
    if (source == InterruptSource::RealTime) {
        startTickerLocked();
    }
    // Wakes the waiters so that they notice the new source and give up instead of sitting out
    // their time-out.
    mInterrupt.notify_all();
}

InterruptSource SimCard::interruptSource() const
{
    std::lock_guard lock(mMutex);
    return mSource;
}

void SimCard::tick()
{
    std::lock_guard lock(mMutex);
    tickLocked();
}

void SimCard::tickLocked()
{
    ++mInterrupts;
    for (auto& channel : mAja.channels) {
        if (channel.autoCirculate != NTV2_AUTOCIRCULATE_RUNNING) {
            continue;
        }
        // With 2 frames buffered, two interrupts play them and the third counts as a repeat.
        if (channel.bufferLevel > 0) {
            --channel.bufferLevel;
            ++channel.framesPlayed;
        } else {
            ++channel.framesRepeated;
        }
    }
    mInterrupt.notify_all();
}

bool SimCard::waitForVerticalInterrupt(uint32_t count)
{
    std::unique_lock lock(mMutex);
    // The time-out applies to each interrupt, not to the whole call: 3 interrupts at 50 ms may
    // take up to 150 ms. A count of 0 succeeds at once.
    for (uint32_t i = 0; i < count; ++i) {
        if (mSource == InterruptSource::OnWait) {
            tickLocked();
            continue;
        }
        uint64_t const target = mInterrupts + 1;
        InterruptSource const source = mSource;
        // Raised under the mutex that the wait then releases, so whoever sees this count and ticks
        // afterwards cannot be missed.
        ++mWaiting;
        bool const interrupted =
            mInterrupt.wait_for(lock, std::chrono::milliseconds(mOptions.waitTimeoutMs),
                                [&] { return mInterrupts >= target || mSource != source; });
        --mWaiting;
        // A change of source also ends the wait, but fails it unless the interrupt arrived as
        // well.
        if (!interrupted || mInterrupts < target) {
            return false;
        }
    }
    return true;
}

uint64_t SimCard::interruptCount() const
{
    std::lock_guard lock(mMutex);
    return mInterrupts;
}

int SimCard::waitingThreads() const
{
    std::lock_guard lock(mMutex);
    return mWaiting;
}

std::chrono::nanoseconds SimCard::framePeriodLocked() const
{
    // Used when the current format or mode has no known rate. It gives 1001 / 24000 s, or
    // 41,708,333 ns after truncation.
    FrameRate rate{24000, 1001};
    if (mDescription.family == Family::Aja) {
        auto const formatRate = ntv2FrameRate(mAja.videoFormat);
        if (formatRate.numerator > 0) {
            rate = formatRate;
        }
    } else if (auto const mode = deckLinkDisplayModeInfo(mDeckLink.displayMode)) {
        rate = {mode->rateNumerator, mode->rateDenominator};
    }
    return std::chrono::nanoseconds(int64_t(1'000'000'000) * rate.denominator / rate.numerator);
}

// No earlier ticker may still be running: assigning over it would join it while the caller holds
// the mutex it needs.
void SimCard::startTickerLocked()
{
    mTicker = std::jthread([this](std::stop_token stop) {
        std::unique_lock lock(mMutex);
        auto next = std::chrono::steady_clock::now() + framePeriodLocked();
        while (!stop.stop_requested()) {
            // Only the stop request ends this wait early; other wake-ups keep the period.
            mInterrupt.wait_until(lock, stop, next, [] { return false; });
            if (stop.stop_requested()) {
                break;
            }
            tickLocked();
            // Adding to the planned time rather than to the present keeps delays from piling up,
            // and a late ticker catches up. The period is read anew, so a format change takes
            // effect from here.
            next += framePeriodLocked();
        }
    });
}

void SimCard::stopTicker()
{
    // False when no ticker was started or it was already joined, so repeated calls do nothing.
    if (mTicker.joinable()) {
        mTicker.request_stop();
        mTicker.join();
    }
}

} // namespace SdiSim
