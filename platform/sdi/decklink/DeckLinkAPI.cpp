// The entry points of the DeckLink card interface and the simulated objects behind them: iterator, card,
// output, configuration, attributes, frames and time codes, each reference-counted and recording its calls
// on its card.
#include "platform/sdi/decklink/DeckLinkAPI.h"

#include "platform/sdi/sim/SdiSimulation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

using SdiSim::callArguments;
using SdiSim::SimCard;

namespace {

// Set while a card reads a frame it was given, so that its own reads are neither recorded nor failed.
thread_local bool tCardReading = false;

// Sets the flag for one scope and clears it on every way out, early returns included. Scopes must
// not nest on a thread: the end of the inner one would clear the flag while the outer one is still
// reading.
struct CardReading
{
    CardReading() { tCardReading = true; }
    ~CardReading() { tCardReading = false; }
    CardReading(CardReading const&) = delete;
    CardReading& operator=(CardReading const&) = delete;
};

// The name a QueryInterface call is logged under. An identifier not listed is logged as "unknown",
// which has no effect on the answer to the query itself.
char const* interfaceName(REFIID iid)
{
    static std::pair<DeckLinkIID, char const*> const names[] = {
        {IID_IUnknown, "IUnknown"},
        {IID_IDeckLinkIterator, "IDeckLinkIterator"},
        {IID_IDeckLinkAPIInformation, "IDeckLinkAPIInformation"},
        {IID_IDeckLink, "IDeckLink"},
        {IID_IDeckLinkOutput, "IDeckLinkOutput"},
        {IID_IDeckLinkConfiguration, "IDeckLinkConfiguration"},
        {IID_IDeckLinkProfileAttributes, "IDeckLinkProfileAttributes"},
        {IID_IDeckLinkVideoFrame, "IDeckLinkVideoFrame"},
        {IID_IDeckLinkMutableVideoFrame, "IDeckLinkMutableVideoFrame"},
        {IID_IDeckLinkVideoFrameMetadataExtensions, "IDeckLinkVideoFrameMetadataExtensions"},
        {IID_IDeckLinkTimecode, "IDeckLinkTimecode"},
        {IID_IDeckLinkVideoFrameAncillary, "IDeckLinkVideoFrameAncillary"},
    };
    for (auto const& [id, name] : names) {
        if (id == iid) {
            return name;
        }
    }
    return "unknown";
}

// Runs a call unless it is made to fail, and records it with its result.
template <typename Body>
HRESULT loggedCall(SdiSim::CallLog& log, char const* call, std::string arguments, Body&& body)
{
    HRESULT result = S_OK;
    // Asked for before the body runs: a call made to fail changes no state and leaves the caller's
    // out parameters untouched.
    if (auto const injected = log.takeFailure(call)) {
        result = static_cast<HRESULT>(*injected);
    } else {
        result = body();
    }
    // Recorded after the body, so calls that the body logs itself come earlier in the log. S_FALSE
    // counts as a success here, as SUCCEEDED tests only for failure codes.
    log.record(call, std::move(arguments), SUCCEEDED(result), result);
    return result;
}

// loggedCall on the log of one card; calls that belong to no card go through
// SimIterator::systemCall instead.
template <typename Body> HRESULT cardCall(SimCard& card, char const* call, std::string arguments, Body&& body)
{
    return loggedCall(card.log(), call, std::move(arguments), std::forward<Body>(body));
}

// Reference counting shared by the simulated objects. The count starts at 1, and that first
// reference belongs to whoever receives the new object, so code that hands out a `new` object adds
// none. With several interfaces, as in SimIterator, one count serves them all.
template <typename... Interfaces> class RefCounted : public Interfaces...
{
public:
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        // The result is kept in a local because the object, and its counter with it, may be gone
        // by the time of the return.
        ULONG const left = --mReferences;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    // Protected, so that outside code has to end an object through Release and not with delete.
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> mReferences{1};
};

// Hands out an existing object as a further reference, which the receiver must release. The
// pointer is stored as the type passed in, so an object with several interfaces has to be cast to
// the wanted one first.
template <typename Interface> HRESULT answer(Interface* object, void** out)
{
    object->AddRef();
    *out = object;
    return S_OK;
}

// Copies a text, terminator included, into memory from malloc, because DeckLinkReleaseString gives
// it back with free. Null when there is no memory.
char* copyText(std::string const& text)
{
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

// A fixed copy of one time code with its user bits. It does not change when the frame it came from
// is given another, and its calls are not logged.
class SimTimecode final : public RefCounted<IDeckLinkTimecode>
{
public:
    SimTimecode(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t frames, DeckLinkTimecodeFlags flags,
                DeckLinkTimecodeUserBits userBits)
        : mHours(hours), mMinutes(minutes), mSeconds(seconds), mFrames(frames), mFlags(flags),
          mUserBits(userBits)
    {
    }

    // The out pointer is cleared before the identifier is looked at, so a refused query leaves
    // null and not an old value. The other QueryInterface methods here do the same.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) {
            return E_INVALIDARG;
        }
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDeckLinkTimecode) {
            return answer(this, object);
        }
        return E_NOINTERFACE;
    }
    HRESULT GetComponents(uint8_t* hours, uint8_t* minutes, uint8_t* seconds, uint8_t* frames) override
    {
        // All four pointers are checked before the first is written, so a refused call writes
        // nothing.
        if (!hours || !minutes || !seconds || !frames) {
            return E_INVALIDARG;
        }
        *hours = mHours;
        *minutes = mMinutes;
        *seconds = mSeconds;
        *frames = mFrames;
        return S_OK;
    }
    DeckLinkTimecodeFlags GetFlags() override { return mFlags; }
    HRESULT GetTimecodeUserBits(DeckLinkTimecodeUserBits* userBits) override
    {
        if (!userBits) {
            return E_INVALIDARG;
        }
        *userBits = mUserBits;
        return S_OK;
    }

private:
    uint8_t const mHours, mMinutes, mSeconds, mFrames;
    DeckLinkTimecodeFlags const mFlags;
    DeckLinkTimecodeUserBits const mUserBits;
};

// A frame made by a card's output: its buffer is known to the card, which only shows such frames.
class SimVideoFrame final : public RefCounted<IDeckLinkMutableVideoFrame>
{
public:
    // The sizes must have been checked by the caller, as CreateVideoFrame does. They are widened
    // before the multiplication, which keeps a large frame from overflowing 32 bits, and the
    // picture starts as zero bytes.
    SimVideoFrame(std::shared_ptr<SimCard> card, int32_t width, int32_t height, int32_t rowBytes,
                  DeckLinkPixelFormat pixelFormat, DeckLinkFrameFlags flags)
        : mCard(std::move(card)), mWidth(width), mHeight(height), mRowBytes(rowBytes),
          mPixelFormat(pixelFormat), mFlags(flags), mBuffer(size_t(rowBytes) * size_t(height), 0)
    {
        // Enters the buffer's address and size with the card; SimOutput::show looks a frame up by
        // that address before it accepts it.
        mCard->withDeckLink([this](SdiSim::DeckLinkState& state) {
            state.frameBuffers[mBuffer.data()] = mBuffer.size();
            return true;
        });
    }

    // Not logged, unlike the queries on the card and its output. The metadata interface is not
    // offered, so HDR values can reach the card only through another frame object that does offer
    // it.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) {
            return E_INVALIDARG;
        }
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDeckLinkVideoFrame || iid == IID_IDeckLinkMutableVideoFrame) {
            return answer(this, object);
        }
        return E_NOINTERFACE;
    }
    long GetWidth() override { return mWidth; }
    long GetHeight() override { return mHeight; }
    long GetRowBytes() override { return mRowBytes; }
    DeckLinkPixelFormat GetPixelFormat() override { return mPixelFormat; }
    DeckLinkFrameFlags GetFlags() override
    {
        // The flags can change after creation and need the lock; the sizes and the pixel format
        // are constant and are read without it.
        std::lock_guard lock(mMutex);
        return mFlags;
    }
    // Hands out the frame's own memory and adds no reference, so the pointer is good only while
    // the frame lives.
    HRESULT GetBytes(void** buffer) override
    {
        return frameCall("GetBytes", {}, [&] {
            if (!buffer) {
                return E_INVALIDARG;
            }
            *buffer = mBuffer.data();
            return S_OK;
        });
    }
    // Gives a new object that the caller must release. With no time code of this format the answer
    // is S_FALSE with a null pointer, which still passes SUCCEEDED, so callers have to test the
    // pointer as well.
    HRESULT GetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode** timecode) override
    {
        return frameCall("GetTimecode", callArguments(SdiSim::fourCCString(format)), [&] {
            if (!timecode) {
                return E_INVALIDARG;
            }
            *timecode = nullptr;
            std::lock_guard lock(mMutex);
            auto const it = mTimecodes.find(format);
            if (it == mTimecodes.end()) {
                return S_FALSE;
            }
            // The user bits are looked up separately when the object is made; if none were set for
            // this format, the lookup adds an entry of zero.
            auto const& value = it->second;
            *timecode = new SimTimecode(value.hours, value.minutes, value.seconds, value.frames, value.flags,
                                        mUserBits[format]);
            return S_OK;
        });
    }
    // Without ancillary data the answer is S_FALSE and null; otherwise the caller gets a reference
    // of its own.
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        return frameCall("GetAncillaryData", {}, [&] {
            if (!ancillary) {
                return E_INVALIDARG;
            }
            std::lock_guard lock(mMutex);
            *ancillary = mAncillary;
            if (!mAncillary) {
                return S_FALSE;
            }
            // Added while the lock is held, so that SetAncillaryData on another thread cannot
            // release the object in between.
            mAncillary->AddRef();
            return S_OK;
        });
    }
    HRESULT SetFlags(DeckLinkFrameFlags flags) override
    {
        return frameCall("SetFlags", callArguments(flags), [&] {
            std::lock_guard lock(mMutex);
            mFlags = flags;
            return S_OK;
        });
    }
    HRESULT SetTimecode(DeckLinkTimecodeFormat format, IDeckLinkTimecode* timecode) override
    {
        return frameCall("SetTimecode", callArguments(SdiSim::fourCCString(format)), [&] {
            // A null time code removes the stored one. User bits sit in their own map and stay.
            if (!timecode) {
                std::lock_guard lock(mMutex);
                mTimecodes.erase(format);
                return S_OK;
            }
            TimecodeValue value;
            // The caller's object is read before mMutex is taken, so none of its code runs under
            // this frame's lock. Its failure is passed on and the stored time code stays as it
            // was.
            HRESULT const result =
                timecode->GetComponents(&value.hours, &value.minutes, &value.seconds, &value.frames);
            if (FAILED(result)) {
                return result;
            }
            value.flags = timecode->GetFlags();
            return storeTimecode(format, value);
        });
    }
    HRESULT SetTimecodeFromComponents(DeckLinkTimecodeFormat format, uint8_t hours, uint8_t minutes,
                                      uint8_t seconds, uint8_t frames, DeckLinkTimecodeFlags flags) override
    {
        return frameCall("SetTimecodeFromComponents",
                         callArguments(SdiSim::fourCCString(format), int(hours), int(minutes), int(seconds),
                                       int(frames), flags),
                         [&] {
                             // Takes the same range checks as a time code given as an object.
                             return storeTimecode(format, {hours, minutes, seconds, frames, flags});
                         });
    }
    HRESULT SetAncillaryData(IDeckLinkVideoFrameAncillary* ancillary) override
    {
        return frameCall("SetAncillaryData", {}, [&] {
            std::lock_guard lock(mMutex);
            // The new reference is taken before the old one is dropped: setting the same object
            // again could otherwise destroy it in between. Null just lets go of the present one.
            if (ancillary) {
                ancillary->AddRef();
            }
            if (mAncillary) {
                mAncillary->Release();
            }
            mAncillary = ancillary;
            return S_OK;
        });
    }
    HRESULT SetTimecodeUserBits(DeckLinkTimecodeFormat format, DeckLinkTimecodeUserBits userBits) override
    {
        return frameCall("SetTimecodeUserBits", callArguments(SdiSim::fourCCString(format), userBits), [&] {
            // The same two formats that storeTimecode takes. The bits may be set before there is a
            // time code for the format; GetTimecode joins the two.
            if (format != DeckLinkTimecodeRP188 && format != DeckLinkTimecodeVITC) {
                return E_INVALIDARG;
            }
            std::lock_guard lock(mMutex);
            mUserBits[format] = userBits;
            return S_OK;
        });
    }

private:
    // The parts of a stored time code. User bits are left out because they are set by a call of
    // their own.
    struct TimecodeValue
    {
        uint8_t hours = 0, minutes = 0, seconds = 0, frames = 0;
        DeckLinkTimecodeFlags flags = DeckLinkTimecodeFlagDefault;
    };

    // Runs from the last Release. The lock is not needed, as no other reference is left.
    ~SimVideoFrame() override
    {
        if (mAncillary) {
            mAncillary->Release();
        }
        // The address is taken off the card's list while the buffer still exists, since members
        // are destroyed after this body. Later memory at the same address is therefore not
        // mistaken for a frame of this card.
        mCard->withDeckLink(
            [this](SdiSim::DeckLinkState& state) { return state.frameBuffers.erase(mBuffer.data()); });
    }

    // Logs the call on the card, except while the card itself is reading on this thread: then the
    // body runs directly, with no record and no injected failure. The flag is per thread, so calls
    // from other threads are logged as usual.
    template <typename Body> HRESULT frameCall(char const* call, std::string arguments, Body&& body)
    {
        if (tCardReading) {
            return body();
        }
        return cardCall(*mCard, call, std::move(arguments), std::forward<Body>(body));
    }

    // Takes mMutex itself, so callers must not hold it. The ranges are checked first: 23:59:59:59
    // is stored, while an hour of 24 or a frame number of 60 is refused and the old value stays.
    // The frame limit is the same for all frame rates.
    HRESULT storeTimecode(DeckLinkTimecodeFormat format, TimecodeValue value)
    {
        if ((format != DeckLinkTimecodeRP188 && format != DeckLinkTimecodeVITC) || value.hours >= 24 ||
            value.minutes >= 60 || value.seconds >= 60 || value.frames >= 60) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mMutex);
        mTimecodes[format] = value;
        return S_OK;
    }

    // Shared ownership keeps the card alive as long as one of its frames is, even after the output
    // that made it is released.
    std::shared_ptr<SimCard> const mCard;
    int32_t const mWidth;
    int32_t const mHeight;
    int32_t const mRowBytes;
    DeckLinkPixelFormat const mPixelFormat;
    // Guards the flags, both maps and the ancillary pointer. The picture bytes are not covered:
    // callers write them through the pointer from GetBytes.
    std::mutex mMutex;
    DeckLinkFrameFlags mFlags;
    // Must never be resized: its address is registered with the card and handed out by GetBytes.
    std::vector<uint8_t> mBuffer;
    std::map<DeckLinkTimecodeFormat, TimecodeValue> mTimecodes;
    std::map<DeckLinkTimecodeFormat, DeckLinkTimecodeUserBits> mUserBits;
    // Holds one reference of its own when set, dropped on replacement or with the frame.
    IDeckLinkVideoFrameAncillary* mAncillary = nullptr;
};

// Answers questions about what the card can do. It keeps no state besides the card, so objects
// made by separate queries give the same answers.
class SimAttributes final : public RefCounted<IDeckLinkProfileAttributes>
{
public:
    explicit SimAttributes(std::shared_ptr<SimCard> card) : mCard(std::move(card)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) {
            return E_INVALIDARG;
        }
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDeckLinkProfileAttributes) {
            return answer(this, object);
        }
        return E_NOINTERFACE;
    }
    HRESULT GetFlag(DeckLinkAttributeId id, bool* value) override
    {
        return cardCall(*mCard, "IDeckLinkProfileAttributes::GetFlag",
                        callArguments(SdiSim::fourCCString(id)), [&] {
                            // HDR support is the one flag known here; any other identifier is
                            // refused, which a caller must not take for "false".
                            if (!value || id != DeckLinkAttributeSupportsHDRMetadata) {
                                return E_INVALIDARG;
                            }
                            *value = mCard->description().hdr;
                            return S_OK;
                        });
    }
    HRESULT GetInt(DeckLinkAttributeId id, int64_t* value) override
    {
        return cardCall(*mCard, "IDeckLinkProfileAttributes::GetInt", callArguments(SdiSim::fourCCString(id)),
                        [&] {
                            // The one number known is the set of output connections, a bit mask
                            // with the same three bits for each simulated card.
                            if (!value || id != DeckLinkAttributeVideoOutputConnections) {
                                return E_INVALIDARG;
                            }
                            *value = DeckLinkVideoConnectionSDI | DeckLinkVideoConnectionHDMI |
                                     DeckLinkVideoConnectionOpticalSDI;
                            return S_OK;
                        });
    }

private:
    std::shared_ptr<SimCard> const mCard;
};

// Reads and changes the settings of a card. They live in the card's state and not in this object,
// so a value set here outlasts it and is seen by any other configuration object of the same card.
class SimConfiguration final : public RefCounted<IDeckLinkConfiguration>
{
public:
    explicit SimConfiguration(std::shared_ptr<SimCard> card) : mCard(std::move(card)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) {
            return E_INVALIDARG;
        }
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDeckLinkConfiguration) {
            return answer(this, object);
        }
        return E_NOINTERFACE;
    }
    HRESULT SetFlag(DeckLinkConfigurationId id, bool value) override
    {
        return cardCall(*mCard, "IDeckLinkConfiguration::SetFlag",
                        callArguments(SdiSim::fourCCString(id), value), [&] {
                            // An unknown flag is refused before the state is touched, so the map
                            // holds none but the settings isFlag names.
                            if (!isFlag(id)) {
                                return E_INVALIDARG;
                            }
                            return mCard->withDeckLink([&](SdiSim::DeckLinkState& state) {
                                state.flags[id] = value;
                                return S_OK;
                            });
                        });
    }
    HRESULT GetFlag(DeckLinkConfigurationId id, bool* value) override
    {
        return cardCall(*mCard, "IDeckLinkConfiguration::GetFlag", callArguments(SdiSim::fourCCString(id)),
                        [&] {
                            if (!value || !isFlag(id)) {
                                return E_INVALIDARG;
                            }
                            return mCard->withDeckLink([&](SdiSim::DeckLinkState& state) {
                                // A flag that was never set reads as false. The lookup uses find,
                                // so reading adds no entry.
                                auto const it = state.flags.find(id);
                                *value = it != state.flags.end() && it->second;
                                return S_OK;
                            });
                        });
    }
    HRESULT SetInt(DeckLinkConfigurationId id, int64_t value) override
    {
        return cardCall(*mCard, "IDeckLinkConfiguration::SetInt",
                        callArguments(SdiSim::fourCCString(id), value), [&] {
                            // One connection at a time, or none.
                            bool const connection = value == DeckLinkVideoConnectionUnspecified ||
                                                    value == DeckLinkVideoConnectionSDI ||
                                                    value == DeckLinkVideoConnectionHDMI ||
                                                    value == DeckLinkVideoConnectionOpticalSDI;
                            // Whole values are compared, not bits: SDI and HDMI combined equal
                            // none of the four and are refused.
                            if (id != DeckLinkConfigVideoOutputConnection || !connection) {
                                return E_INVALIDARG;
                            }
                            return mCard->withDeckLink([&](SdiSim::DeckLinkState& state) {
                                state.ints[id] = value;
                                return S_OK;
                            });
                        });
    }
    HRESULT GetInt(DeckLinkConfigurationId id, int64_t* value) override
    {
        return cardCall(
            *mCard, "IDeckLinkConfiguration::GetInt", callArguments(SdiSim::fourCCString(id)), [&] {
                if (!value || id != DeckLinkConfigVideoOutputConnection) {
                    return E_INVALIDARG;
                }
                return mCard->withDeckLink([&](SdiSim::DeckLinkState& state) {
                    // Until a connection has been chosen, the card reports SDI.
                    auto const it = state.ints.find(id);
                    *value = it == state.ints.end() ? int64_t(DeckLinkVideoConnectionSDI) : it->second;
                    return S_OK;
                });
            });
    }

private:
    // The one list of flags for both SetFlag and GetFlag, so what can be set can also be read.
    static bool isFlag(DeckLinkConfigurationId id)
    {
        return id == DeckLinkConfigLowLatencyVideoOutput || id == DeckLinkConfigOutput1080pAsPsF ||
               id == DeckLinkConfigRec2020Output;
    }

    std::shared_ptr<SimCard> const mCard;
};

// What the card reads through a frame it is given to show.
struct ShownFrame
{
    // What gets stored for the frame: its sizes, format, flags, time code and HDR values.
    SdiSim::FrameRecord record;
    // Borrowed from the frame, so it may be used only as long as the caller keeps that frame.
    uint8_t const* bytes = nullptr;
};

// Collects what the card sees of a frame, through the public interface alone, so it also works for
// frame objects a caller wrote. A frame without readable bytes fails; a missing time code or
// missing HDR metadata just leaves its part of the record as it was.
HRESULT readShownFrame(IDeckLinkVideoFrame& frame, ShownFrame& shown)
{
    // Lasts to the end of the function and keeps the calls below out of the log when the frame is
    // a SimVideoFrame.
    CardReading const reading;
    auto& record = shown.record;
    // A negative size from a foreign frame object becomes 0 instead of a huge unsigned number.
    record.width = uint32_t(std::max(0L, frame.GetWidth()));
    record.height = uint32_t(std::max(0L, frame.GetHeight()));
    record.rowBytes = uint32_t(std::max(0L, frame.GetRowBytes()));
    record.pixelCode = frame.GetPixelFormat();
    record.format = SdiSim::fourCCString(record.pixelCode);
    record.layout = SdiSim::deckLinkPixelLayout(record.pixelCode);
    record.flags = frame.GetFlags();
    void* bytes = nullptr;
    if (FAILED(frame.GetBytes(&bytes)) || !bytes) {
        return E_FAIL;
    }
    shown.bytes = static_cast<uint8_t const*>(bytes);

    IDeckLinkTimecode* timecode = nullptr;
    // The pointer is tested too, because "no time code" is S_FALSE and passes SUCCEEDED. Only the
    // RP188 one is read; a VITC time code does not reach the record.
    if (SUCCEEDED(frame.GetTimecode(DeckLinkTimecodeRP188, &timecode)) && timecode) {
        uint8_t h = 0, m = 0, s = 0, f = 0;
        if (SUCCEEDED(timecode->GetComponents(&h, &m, &s, &f))) {
            // Large enough for any four bytes: 255 in each place makes 12 digits, three separators
            // and the terminator, 16 in all. A usual text is "01:02:03:04", with ";" before the
            // frames for drop-frame counting.
            char text[16];
            bool const drop = timecode->GetFlags() & DeckLinkTimecodeIsDropFrame;
            std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", h, m, s, drop ? ';' : ':', f);
            record.timecode = text;
        }
        // Released whether or not its components could be read.
        timecode->Release();
    }

    // The flag decides: metadata on a frame that does not carry it is not looked at. A frame with
    // the flag but without the interface is still accepted, with no HDR part in its record.
    if (record.flags & DeckLinkFrameContainsHDRMetadata) {
        IDeckLinkVideoFrameMetadataExtensions* metadata = nullptr;
        if (SUCCEEDED(frame.QueryInterface(IID_IDeckLinkVideoFrameMetadataExtensions,
                                           reinterpret_cast<void**>(&metadata))) &&
            metadata) {
            SdiSim::HdrRecord hdr;
            // The interface gives 64-bit numbers and the record holds 32 bits here, so the value
            // passes through a local and is taken over only if the call succeeded.
            int64_t colorspace = 0;
            metadata->GetInt(DeckLinkFrameMetadataHDREotf, &hdr.eotf);
            if (SUCCEEDED(metadata->GetInt(DeckLinkFrameMetadataColorspace, &colorspace))) {
                hdr.colorspace = uint32_t(colorspace);
            }
            // Pairs each identifier with its place in `hdr`, so a further value needs one more row
            // and no more code.
            std::pair<DeckLinkFrameMetadataId, double*> const floats[] = {
                {DeckLinkFrameMetadataHDRRedX, &hdr.redX},
                {DeckLinkFrameMetadataHDRRedY, &hdr.redY},
                {DeckLinkFrameMetadataHDRGreenX, &hdr.greenX},
                {DeckLinkFrameMetadataHDRGreenY, &hdr.greenY},
                {DeckLinkFrameMetadataHDRBlueX, &hdr.blueX},
                {DeckLinkFrameMetadataHDRBlueY, &hdr.blueY},
                {DeckLinkFrameMetadataHDRWhiteX, &hdr.whiteX},
                {DeckLinkFrameMetadataHDRWhiteY, &hdr.whiteY},
                {DeckLinkFrameMetadataHDRMaxMasteringLuminance, &hdr.maxMasteringLuminance},
                {DeckLinkFrameMetadataHDRMinMasteringLuminance, &hdr.minMasteringLuminance},
                {DeckLinkFrameMetadataHDRMaxCLL, &hdr.maxContentLightLevel},
                {DeckLinkFrameMetadataHDRMaxFALL, &hdr.maxFrameAverageLightLevel},
            };
            for (auto const& [id, value] : floats) {
                // The result is not checked: one value the frame cannot give does not make it
                // fail.
                metadata->GetFloat(id, value);
            }
            record.hdr = hdr;
            metadata->Release();
        }
    }
    return S_OK;
}

// The video output of a card. Whether it is enabled, and in which mode, is kept in the card's
// state, so several output objects of one card share it. The expected order is EnableVideoOutput,
// then CreateVideoFrame and DisplayVideoFrameSync, though frames can be made before the output is
// enabled.
class SimOutput final : public RefCounted<IDeckLinkOutput>
{
public:
    explicit SimOutput(std::shared_ptr<SimCard> card) : mCard(std::move(card)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // Logged with the interface's name, so the log shows what a program asked for even when it
        // was refused.
        return cardCall(*mCard, "IDeckLinkOutput::QueryInterface", callArguments(interfaceName(iid)), [&] {
            if (!object) {
                return E_INVALIDARG;
            }
            *object = nullptr;
            if (iid == IID_IUnknown || iid == IID_IDeckLinkOutput) {
                return answer(this, object);
            }
            // Offered only if the card's description has attributes. The new object's first
            // reference goes to the caller, hence no AddRef.
            if (iid == IID_IDeckLinkProfileAttributes && mCard->description().attributes) {
                *object = static_cast<IDeckLinkProfileAttributes*>(new SimAttributes(mCard));
                return S_OK;
            }
            return E_NOINTERFACE;
        });
    }
    HRESULT DoesSupportVideoMode(DeckLinkVideoConnection connection, DeckLinkDisplayMode mode,
                                 DeckLinkPixelFormat pixelFormat, DeckLinkVideoConversion conversion,
                                 DeckLinkSupportedFlags flags, DeckLinkDisplayMode* actualMode,
                                 bool* supported) override
    {
        return cardCall(
            *mCard, "DoesSupportVideoMode",
            callArguments(connection, SdiSim::fourCCString(mode), SdiSim::fourCCString(pixelFormat),
                          SdiSim::fourCCString(conversion), flags),
            [&] {
                // The answer is in `supported`: an unsupported mode still returns S_OK. Mode and
                // pixel format decide it, while connection, conversion and flags are only logged.
                // `actualMode` may be null.
                if (!supported) {
                    return E_INVALIDARG;
                }
                *supported = mCard->canDoDisplayMode(mode) && mCard->canDoPixelFormat(pixelFormat);
                if (actualMode) {
                    *actualMode = *supported ? mode : DeckLinkModeUnknown;
                }
                return S_OK;
            });
    }
    HRESULT EnableVideoOutput(DeckLinkDisplayMode mode, DeckLinkVideoOutputFlags flags) override
    {
        return cardCall(*mCard, "EnableVideoOutput", callArguments(SdiSim::fourCCString(mode), flags), [&] {
            // A mode the card cannot do is reported as a bad argument, even when the output is
            // already enabled.
            if (!mCard->canDoDisplayMode(mode)) {
                return E_INVALIDARG;
            }
            return mCard->withDeckLink([&](SdiSim::DeckLinkState& state) {
                // The test and the change are made in one visit to the state. A second enable is
                // refused until DisableVideoOutput, so the mode cannot change under a running
                // output.
                if (state.outputEnabled) {
                    return E_ACCESSDENIED;
                }
                state.outputEnabled = true;
                state.displayMode = mode;
                state.outputFlags = flags;
                return S_OK;
            });
        });
    }
    HRESULT DisableVideoOutput() override
    {
        return cardCall(*mCard, "DisableVideoOutput", {}, [&] {
            return mCard->withDeckLink([](SdiSim::DeckLinkState& state) {
                // Also succeeds when the output was not enabled. The display mode stays in the
                // state, but show does not use it while the output is off.
                state.outputEnabled = false;
                return S_OK;
            });
        });
    }
    HRESULT CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, DeckLinkPixelFormat pixelFormat,
                             DeckLinkFrameFlags flags, IDeckLinkMutableVideoFrame** frame) override
    {
        return cardCall(*mCard, "CreateVideoFrame",
                        callArguments(width, height, rowBytes, SdiSim::fourCCString(pixelFormat), flags),
                        [&] {
                            if (!frame) {
                                return E_INVALIDARG;
                            }
                            *frame = nullptr;
                            // The width is tested before it is converted to unsigned for the row
                            // size. Rows may be longer than the pixel format needs, but not
                            // shorter. A refused call leaves `frame` null.
                            if (width <= 0 || height <= 0 || !mCard->canDoPixelFormat(pixelFormat) ||
                                uint32_t(rowBytes) < SdiSim::deckLinkRowBytes(pixelFormat, uint32_t(width))) {
                                return E_INVALIDARG;
                            }
                            *frame = new SimVideoFrame(mCard, width, height, rowBytes, pixelFormat, flags);
                            return S_OK;
                        });
    }
    // Shows one frame and keeps it as a record. The call is logged first and the picture recorded
    // after it, and a frame that was refused or made to fail is not recorded at all.
    HRESULT DisplayVideoFrameSync(IDeckLinkVideoFrame* frame) override
    {
        ShownFrame shown;
        HRESULT const result =
            cardCall(*mCard, "DisplayVideoFrameSync", {}, [&] { return show(frame, shown); });
        if (SUCCEEDED(result)) {
            // Worked out before the record is moved from in the next statement; inside that call
            // the order would not be certain.
            size_t const size = size_t(shown.record.rowBytes) * shown.record.height;
            mCard->recordFrame(std::move(shown.record), shown.bytes, size);
        }
        return result;
    }

private:
    // Checks a frame the way a card would, from cheap to costly: a frame at all, output enabled,
    // readable, right size for the mode, known buffer. `shown` may be partly filled when this
    // fails, so it is of use only after a success.
    HRESULT show(IDeckLinkVideoFrame* frame, ShownFrame& shown)
    {
        if (!frame) {
            return E_INVALIDARG;
        }
        // Both values are taken in one visit, so the mode belongs to the output state that was
        // tested.
        auto const [enabled, mode] = mCard->withDeckLink([](SdiSim::DeckLinkState& state) {
            return std::pair{state.outputEnabled, state.displayMode};
        });
        if (!enabled) {
            return E_ACCESSDENIED;
        }
        if (HRESULT const read = readShownFrame(*frame, shown); FAILED(read)) {
            return read;
        }
        auto& record = shown.record;
        record.call = "DisplayVideoFrameSync";
        auto const info = SdiSim::deckLinkDisplayModeInfo(mode);
        // The picture must fit the enabled mode exactly: a 1280 by 720 frame is refused in a 1920
        // by 1080 mode. Sizes and format are checked again here because the frame object may not
        // come from CreateVideoFrame.
        if (!info || record.width != info->width || record.height != info->height ||
            !mCard->canDoPixelFormat(record.pixelCode) ||
            record.rowBytes < SdiSim::deckLinkRowBytes(record.pixelCode, record.width)) {
            return E_INVALIDARG;
        }
        // Only frames this card's output made are shown: their buffers are known to hold the picture.
        size_t const size = size_t(record.rowBytes) * record.height;
        bool const known = mCard->withDeckLink([&](SdiSim::DeckLinkState& state) {
            // Looked up by the exact start of the buffer, not by the frame object, so a caller's
            // own frame that passes on the bytes of a card's frame is accepted. The buffer must be
            // as large as claimed: 1080 rows of 5120 bytes need 5529600.
            auto const it = state.frameBuffers.find(shown.bytes);
            return it != state.frameBuffers.end() && it->second >= size;
        });
        if (!known) {
            return E_INVALIDARG;
        }
        // With the real-time source the call blocks on the card's vertical interrupt, which paces
        // a caller that shows frame after frame. Other sources let it return at once. Refused
        // frames have left before this and do not wait.
        if (mCard->interruptSource() == SdiSim::InterruptSource::RealTime) {
            mCard->waitForVerticalInterrupt(1);
        }
        return S_OK;
    }

    ~SimOutput() override = default;

    std::shared_ptr<SimCard> const mCard;
};

// One card as the iterator hands it out. Its other interfaces are separate objects, made anew for
// each query and tied together by the shared card.
class SimDeckLink final : public RefCounted<IDeckLink>
{
public:
    explicit SimDeckLink(std::shared_ptr<SimCard> card) : mCard(std::move(card)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return cardCall(*mCard, "IDeckLink::QueryInterface", callArguments(interfaceName(iid)), [&] {
            if (!object) {
                return E_INVALIDARG;
            }
            *object = nullptr;
            auto const& description = mCard->description();
            if (iid == IID_IUnknown || iid == IID_IDeckLink) {
                return answer(this, object);
            }
            // A card described without outputs has no output interface; callers get E_NOINTERFACE
            // and have to pass over it. Configuration and attributes depend on the description in
            // the same way.
            if (iid == IID_IDeckLinkOutput && description.outputs > 0) {
                *object = static_cast<IDeckLinkOutput*>(new SimOutput(mCard));
                return S_OK;
            }
            if (iid == IID_IDeckLinkConfiguration && description.configuration) {
                *object = static_cast<IDeckLinkConfiguration*>(new SimConfiguration(mCard));
                return S_OK;
            }
            if (iid == IID_IDeckLinkProfileAttributes && description.attributes) {
                *object = static_cast<IDeckLinkProfileAttributes*>(new SimAttributes(mCard));
                return S_OK;
            }
            return E_NOINTERFACE;
        });
    }
    // The text is a copy the caller owns and must give back with DeckLinkReleaseString, not with
    // delete.
    HRESULT GetDisplayName(char const** name) override
    {
        return cardCall(*mCard, "GetDisplayName", {}, [&] {
            if (!name) {
                return E_INVALIDARG;
            }
            *name = copyText(mCard->description().name);
            return *name ? S_OK : E_OUTOFMEMORY;
        });
    }

private:
    std::shared_ptr<SimCard> const mCard;
};

// Walks over the simulated cards and also reports the version of the interface. Its calls belong
// to no single card, so they go to the simulation's system log.
class SimIterator final : public RefCounted<IDeckLinkIterator, IDeckLinkAPIInformation>
{
public:
    // The list is taken once, so an iterator keeps to the cards that were there when it was made.
    // To see others, make a new one.
    SimIterator() : mCards(SdiSim::SdiSimulation::instance().cards(SdiSim::Family::DeckLink)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        return systemCall("IDeckLinkIterator::QueryInterface", callArguments(interfaceName(iid)), [&] {
            if (!object) {
                return E_INVALIDARG;
            }
            *object = nullptr;
            if (iid == IID_IUnknown || iid == IID_IDeckLinkIterator) {
                // The cast picks one of the two bases: each has its own address within the object,
                // and IUnknown would be ambiguous without a choice.
                return answer(static_cast<IDeckLinkIterator*>(this), object);
            }
            if (iid == IID_IDeckLinkAPIInformation) {
                return answer(static_cast<IDeckLinkAPIInformation*>(this), object);
            }
            return E_NOINTERFACE;
        });
    }
    HRESULT Next(IDeckLink** deckLink) override
    {
        return systemCall("IDeckLinkIterator::Next", {}, [&] {
            if (!deckLink) {
                return E_INVALIDARG;
            }
            *deckLink = nullptr;
            // At the end the answer is S_FALSE with a null pointer, and it stays so on further
            // calls; an iterator cannot be started over. With no cards the first call already ends
            // the walk.
            if (mNext >= mCards.size()) {
                return S_FALSE;
            }
            *deckLink = new SimDeckLink(mCards[mNext++]);
            return S_OK;
        });
    }
    HRESULT GetInt(DeckLinkAPIInformationId id, int64_t* value) override
    {
        return systemCall("IDeckLinkAPIInformation::GetInt", callArguments(SdiSim::fourCCString(id)), [&] {
            // The version is the one number known here; it comes from the simulation, so that
            // different versions can be played through.
            if (!value || id != DeckLinkAPIVersion) {
                return E_INVALIDARG;
            }
            *value = SdiSim::SdiSimulation::instance().deckLinkApiVersion();
            return S_OK;
        });
    }

private:
    template <typename Body> static HRESULT systemCall(char const* call, std::string arguments, Body&& body)
    {
        return loggedCall(SdiSim::SdiSimulation::instance().systemLog(), call, std::move(arguments),
                          std::forward<Body>(body));
    }

    std::vector<std::shared_ptr<SimCard>> const mCards;
    // Index of the card to hand out next. It has no lock, so an iterator is for one thread at a
    // time.
    size_t mNext = 0;
};

} // namespace

// The way into the interface: a caller gets an iterator whose first reference it owns, or null
// when the interface is absent or made to fail.
IDeckLinkIterator* CreateDeckLinkIteratorInstance()
{
    auto& simulation = SdiSim::SdiSimulation::instance();
    // An injected failure is asked for only if the interface is present, so it is not used up by a
    // call that would have failed anyway.
    bool const present = simulation.deckLinkApiPresent() &&
                         !simulation.systemLog().takeFailure("CreateDeckLinkIteratorInstance");
    // Recorded in either case, so the log also shows attempts that found nothing. An injected
    // failure appears as E_FAIL, whatever its own code was.
    simulation.systemLog().record("CreateDeckLinkIteratorInstance", {}, present, present ? S_OK : E_FAIL);
    return present ? static_cast<IDeckLinkIterator*>(new SimIterator) : nullptr;
}

// Counterpart of copyText, for texts such as the one from GetDisplayName. The cast is needed
// because free takes a pointer to non-const; null does nothing.
void DeckLinkReleaseString(char const* text)
{
    std::free(const_cast<char*>(text));
}
