/*
 * Drives one DeckLink output through a single reusable frame. setupDevice takes over the saved
 * settings and builds that frame to fit the chosen display mode and pixel format; displayFrame
 * then copies each picture into it, stamps the time code and sends it synchronously. HDR values
 * are first collected in members and reach the frame only through setHdrFormat. Operations that
 * touch the device state take the same mutex and call one another while holding it, so it has to
 * be a recursive one.
 */
#include "viewer/sdi/DeckLinkDevice.h"

#include "viewer/sdi/DeckLinkFormats.h"
#include "viewer/sdi/DeckLinkHDR.h"

#include "core/Logger.h"
#include "frames/sdi/DeviceSettings.h"
#include "frames/sdi/SDITimecode.h"
#include "platform/sdi/decklink/DeckLinkDisplayModes.h"

#include <cstring>

namespace Blackmagic {

namespace {

// Asks the card to output the time code both as VITC and as RP188; displayFrame supplies it in the
// RP188 form.
constexpr DeckLinkVideoOutputFlags kOutputFlags = DeckLinkVideoOutputVITC | DeckLinkVideoOutputRP188;

// Reads an optional switch. A ValueError is logged and counts as false, so one bad entry does not
// abort the set-up; other exceptions still reach the caller.
bool flagOr(DeviceSettings const& settings, char const* key, char const* message)
{
    try {
        return settings.get<bool>(key);
    } catch (DeviceSettings::ValueError const& error) {
        Logger::Instance().log(Logger::LevelWarning, message, error.what());
        return false;
    }
}

// Output connection of each channel index: SDI, HDMI, optical SDI.
constexpr DeckLinkVideoConnection kConnections[] = {DeckLinkVideoConnectionSDI, DeckLinkVideoConnectionHDMI,
                                                    DeckLinkVideoConnectionOpticalSDI};

// CIE 1931 xy coordinates of the three colour primaries, as HDR static metadata describes a
// mastering display.
struct Chromaticities
{
    double redX, redY, greenX, greenY, blueX, blueY;
};

constexpr Chromaticities kBt2020{0.708, 0.292, 0.17, 0.797, 0.131, 0.046};
constexpr Chromaticities kDciP3{0.68, 0.32, 0.265, 0.69, 0.15, 0.06};

} // namespace

// Takes over the caller's references to both interfaces, which the destructor releases. The output
// must not be null, while the configuration may be. No frame is created here, so setupDevice has
// to run before displayFrame can send anything.
DeckLinkDevice::DeckLinkDevice(IDeckLinkOutput* output, IDeckLinkConfiguration* configuration,
                               std::string name)
    : mOutput(output), mConfiguration(configuration), mName(std::move(name)),
      mDisplayMode(DeckLinkMode1080p2398)
{
    Logger::Instance().log(Logger::LevelVerbose, "DeckLink device created");
    if (mConfiguration) {
        mConfiguration->SetFlag(DeckLinkConfigLowLatencyVideoOutput, true);
        mConfiguration->SetFlag(DeckLinkConfigOutput1080pAsPsF, false);
    }
    if (FAILED(mOutput->QueryInterface(IID_IDeckLinkProfileAttributes,
                                       reinterpret_cast<void**>(&mAttributes))) ||
        !mAttributes) {
        // The attributes interface is optional: without it the device still works and
        // isHdrAvailable answers false.
        mAttributes = nullptr;
        Logger::Instance().log(Logger::LevelVerbose, "Setting up DeckLink Attributes failed.");
    }
}

DeckLinkDevice::~DeckLinkDevice()
{
    std::lock_guard lock(mMutex);
    // Output stops first, while the frame and the interfaces are still held. The call locks mMutex
    // a second time on this thread.
    disableVideoOut();
    if (mCachedFrame) {
        mCachedFrame->Release();
        mCachedFrame = nullptr;
    }
    if (mConfiguration) {
        mConfiguration->Release();
    }
    if (mAttributes) {
        mAttributes->Release();
    }
    mOutput->Release();
}

void DeckLinkDevice::setupDevice(boost::shared_ptr<DeviceSettings> const& settings)
{
    std::lock_guard lock(mMutex);
    if (!settings || settings->type != DeviceSettings::DeviceBlackMagic) {
        return;
    }
    Logger::Instance().log(Logger::LevelVerbose, "Setting up DeckLink device.");
    // Remembered before the output is stopped, because disableVideoOut clears mEnabled. The
    // display mode is handed over only in EnableVideoOutput, so a running output has to be stopped
    // and started again to change it.
    bool const wasEnabled = mEnabled;
    if (wasEnabled) {
        disableVideoOut();
    }
    DeviceSettings const& s = *settings;
    // These three entries have no fallback, unlike the switches read through flagOr: an exception
    // from get leaves this method.
    setPixelFormat(ZarnSDI::PixelType(s.get<int32_t>("pixel_type")));
    setChannel(s.get<int32_t>("output_channel"));
    setVideoFormat(ZarnSDI::OutputFormat(s.get<int32_t>("output_format")));
    // Has to follow the pixel and video format, since the size and row length of the frame are
    // computed from both.
    resetCachedFrame();
    if (wasEnabled) {
        enableVideoOut();
    }
    mRestrictedRange = flagOr(s, "smpte_restricted", "Exception setting SMPTE Restricted: %s");
    mPsF = flagOr(s, "psf", "Exception setting PsF format: %s");
    mHdrOn = flagOr(s, "hdr", "Exception setting up HDR: %s");
    if (mConfiguration) {
        mConfiguration->SetFlag(DeckLinkConfigOutput1080pAsPsF, mPsF);
    }
}

// Replaces the reusable frame with one for the current mode and pixel format. It takes no lock
// itself, so the caller must hold mMutex. HDR values written to the old frame are not carried
// over; setHdrFormat and setHdrEnabled have to be called again for the new one.
void DeckLinkDevice::resetCachedFrame()
{
    int32_t const width = widthForDisplayMode(mDisplayMode);
    int32_t const height = heightForDisplayMode(mDisplayMode);
    int32_t const rowBytes = rowBytesForDisplayMode(mDisplayMode, mPixelFormat);
    IDeckLinkMutableVideoFrame* frame = nullptr;
    if (FAILED(mOutput->CreateVideoFrame(width, height, rowBytes, mPixelFormat, DeckLinkFrameFlagDefault,
                                         &frame)) ||
        !frame) {
        // The previous frame, if there is one, stays in use, and displayFrame goes on checking
        // buffers against its size.
        Logger::Instance().log(Logger::LevelWarning, "CreateVideoFrame failed");
        return;
    }
    if (mCachedFrame) {
        mCachedFrame->Release();
    }
    mCachedFrame = new DeckLinkHDR(frame);
    // Drops the reference obtained from CreateVideoFrame; the wrapper has to hold its own to keep
    // the frame alive.
    frame->Release();
    Logger::Instance().log(
        Logger::LevelVerbose, "Frame Width: %d, Frame Height: %d, Row Bytes: %d, Buffer Size: %d",
        int(mCachedFrame->GetWidth()), int(mCachedFrame->GetHeight()), int(mCachedFrame->GetRowBytes()),
        int(mCachedFrame->GetHeight() * mCachedFrame->GetRowBytes()));
}

void DeckLinkDevice::enableVideoOut()
{
    std::lock_guard lock(mMutex);
    HRESULT const result = mOutput->EnableVideoOutput(mDisplayMode, kOutputFlags);
    if (SUCCEEDED(result)) {
        Logger::Instance().log(Logger::LevelVerbose, "Enabled DeckLink video out.");
        mEnabled = true;
    } else {
        Logger::Instance().log(Logger::LevelVerbose, "Unable to start video out on DeckLink device: %d",
                               int(result));
        mEnabled = false;
    }
}

void DeckLinkDevice::disableVideoOut()
{
    std::lock_guard lock(mMutex);
    // If the card refuses to stop, mEnabled keeps its value, so isEnabled still reports a running
    // output.
    if (FAILED(mOutput->DisableVideoOutput())) {
        return;
    }
    Logger::Instance().log(Logger::LevelVerbose, "DeckLink video out disabled.");
    mEnabled = false;
}

// Asks about any connection, not just the selected channel, and ignores the last argument. A
// failed query means unsupported, even for the cards excepted below.
bool DeckLinkDevice::supportsVideoFormat(ZarnSDI::OutputFormat format, ZarnSDI::PixelType pixelType, bool)
{
    std::lock_guard lock(mMutex);
    DeckLinkDisplayMode actualMode = DeckLinkModeUnknown;
    bool supported = true;
    if (FAILED(mOutput->DoesSupportVideoMode(
            DeckLinkVideoConnectionUnspecified, zarnSdiVideoFormatToBlackmagicDisplayMode(format),
            zarnSdiPixelTypeToBlackmagicPixelFormat(pixelType), DeckLinkNoVideoConversion,
            DeckLinkSupportedVideoModeDefault, &actualMode, &supported))) {
        return false;
    }
    // These cards send the small formats although they do not say so.
    bool const miniMonitor = mName.find("Mini Monitor") != std::string::npos;
    // The range test relies on the numeric order of the OutputFormat enumerators, so inserting or
    // reordering values there changes which formats are let through.
    return supported || (miniMonitor && format >= ZarnSDI::Format720p50 && format <= ZarnSDI::Format1080p25);
}

ZarnSDI::PixelType DeckLinkDevice::pixelFormat() const
{
    std::lock_guard lock(mMutex);
    return blackmagicPixelFormatToZarnSdiPixelType(mPixelFormat);
}

// Stores the card's own code, which pixelFormat translates back. The reusable frame keeps its old
// layout until resetCachedFrame runs; the same holds for setVideoFormat.
void DeckLinkDevice::setPixelFormat(ZarnSDI::PixelType pixelType)
{
    std::lock_guard lock(mMutex);
    mPixelFormat = zarnSdiPixelTypeToBlackmagicPixelFormat(pixelType);
}

ZarnSDI::OutputFormat DeckLinkDevice::videoFormat() const
{
    std::lock_guard lock(mMutex);
    return blackmagicDisplayModeToZarnSdiOutputFormat(mDisplayMode);
}

void DeckLinkDevice::setVideoFormat(ZarnSDI::OutputFormat format)
{
    std::lock_guard lock(mMutex);
    mDisplayMode = zarnSdiVideoFormatToBlackmagicDisplayMode(format);
}

int32_t DeckLinkDevice::channel() const
{
    std::lock_guard lock(mMutex);
    return mChannel;
}

void DeckLinkDevice::setChannel(int32_t index)
{
    std::lock_guard lock(mMutex);
    // An index outside kConnections is ignored and the current channel stays.
    if (index < 0 || index > 2) {
        return;
    }
    if (mConfiguration) {
        mConfiguration->SetInt(DeckLinkConfigVideoOutputConnection, 0);
        if (FAILED(mConfiguration->SetInt(DeckLinkConfigVideoOutputConnection, kConnections[index]))) {
            Logger::Instance().log(Logger::LevelInfo, "Failed to change output method");
            return;
        }
    }
    // Reached only when the card has accepted the connection, or when there is no configuration
    // interface and the index is merely remembered.
    mChannel = index;
}

// Sends one picture and returns true only if the card took it. The mutex is held during the
// synchronous display call, so settings changes from other threads wait until it returns.
bool DeckLinkDevice::displayFrame(uint32_t, void const* bytes, uint32_t size, std::string const& timecode)
{
    std::lock_guard lock(mMutex);
    if (!mCachedFrame) {
        return false;
    }
    // Computed in 64 bits and compared for equality, because the copy below uses the caller's
    // size: 1080 rows of 5120 bytes accept exactly 5,529,600 bytes. A picture of another format is
    // refused, neither cropped nor padded.
    int64_t const frameBytes = int64_t(mCachedFrame->GetRowBytes()) * mCachedFrame->GetHeight();
    if (!bytes || int64_t(size) != frameBytes) {
        Logger::Instance().log(Logger::LevelInfo, "Invalid buffer size. ");
        return false;
    }
    ZarnSDI::SDITimecode const parsed(timecode);
    // A time code that cannot be set is only logged; the picture still goes out.
    if (FAILED(mCachedFrame->SetTimecodeFromComponents(DeckLinkTimecodeRP188, parsed.hours, parsed.minutes,
                                                       parsed.seconds, parsed.frames,
                                                       DeckLinkTimecodeFlagDefault))) {
        Logger::Instance().log(Logger::LevelWarning, "Failed to set timecode on frame");
    }
    void* buffer = nullptr;
    if (FAILED(mCachedFrame->GetBytes(&buffer)) || !buffer) {
        Logger::Instance().log(Logger::LevelError, "Failed to retrieve image buffer from %s", mName.c_str());
        return false;
    }
    Logger::Instance().log(Logger::LevelVerbose, "Displaying frame via DeckLink");
    Logger::Instance().flush();
    std::memcpy(buffer, bytes, size);
    HRESULT const result =
        mOutput->DisplayVideoFrameSync(static_cast<IDeckLinkMutableVideoFrame*>(mCachedFrame));
    // Stricter than SUCCEEDED: a success code other than S_OK is also reported as a failure,
    // without a cause from the switch below.
    if (result == S_OK) {
        return true;
    }
    Logger::Instance().log(Logger::LevelError, "Failed to display frame on %s", mName.c_str());
    switch (result) {
    case E_INVALIDARG:
        Logger::Instance().log(Logger::LevelError, "The frame attributes are invalid");
        break;
    case E_ACCESSDENIED:
        Logger::Instance().log(Logger::LevelError, "Access denied when attempting to upload frame");
        break;
    case E_FAIL:
        Logger::Instance().log(Logger::LevelError, "General failure uploading frame");
        break;
    default:
        break;
    }
    return false;
}

// Derives a stable number from the name by mixing in one byte at a time, with unsigned arithmetic
// that wraps at 64 bits. An empty name gives "0" and "A" gives 65 + 2654435769 = "2654435834".
// Equal names give equal serials, and a change to the arithmetic changes the serials of devices
// already known by them.
std::string DeckLinkDevice::serialForName(std::string const& name)
{
    uint64_t seed = 0;
    for (char const c : name) {
        // Forces sign extension, so the result does not depend on whether plain char is signed on
        // the platform: byte 0xE9 becomes -23 and enters the sum as 0xFFFFFFFFFFFFFFE9.
        uint64_t const byte = uint64_t(int64_t(static_cast<signed char>(c)));
        seed ^= byte + 0x9E3779B9ull + (seed << 6) + (seed >> 2);
    }
    return std::to_string(seed);
}

std::string DeckLinkDevice::productSerial()
{
    return serialForName(mName);
}

bool DeckLinkDevice::smpteRestrictedRange() const
{
    std::lock_guard lock(mMutex);
    return mRestrictedRange;
}

bool DeckLinkDevice::usePsF() const
{
    std::lock_guard lock(mMutex);
    return mPsF;
}

bool DeckLinkDevice::useHdr() const
{
    std::lock_guard lock(mMutex);
    return mHdrOn;
}

bool DeckLinkDevice::isHdrAvailable() const
{
    std::lock_guard lock(mMutex);
    if (!mAttributes) {
        return false;
    }
    // The flag is looked at only after the query has succeeded, so an old value in the member is
    // not mistaken for an answer.
    return SUCCEEDED(mAttributes->GetFlag(DeckLinkAttributeSupportsHDRMetadata, &mHdrMetadataSupported)) &&
           mHdrMetadataSupported;
}

void DeckLinkDevice::setUsePsF(bool psf)
{
    std::lock_guard lock(mMutex);
    mPsF = psf;
}

// The switch lives on the current frame: without a frame the call has no effect, and a frame built
// later does not inherit it.
void DeckLinkDevice::setHdrEnabled(bool enabled)
{
    std::lock_guard lock(mMutex);
    if (mCachedFrame) {
        mCachedFrame->hdrOn = enabled;
    }
}

// Copies the collected HDR values to the frame. Call it after the setters and again after
// resetCachedFrame. It can be const because it changes the frame behind the pointer.
void DeckLinkDevice::setHdrFormat() const
{
    std::lock_guard lock(mMutex);
    if (!mCachedFrame) {
        return;
    }
    DeckLinkHDR& frame = *mCachedFrame;
    frame.eotf = uint8_t(mEotfIndex);
    frame.primaries = mPrimariesIndex;
    // The cast keeps the low 16 bits, so the four light levels must lie within 0 to 65535; 70000
    // would arrive as 4464.
    frame.minLuminance = uint16_t(mMinLuminance);
    frame.maxLuminance = uint16_t(mMaxLuminance);
    frame.maxCll = uint16_t(mMaxCll);
    frame.maxFall = uint16_t(mMaxFall);
    // Any index other than PrimariesBt2020 gets the P3 coordinates.
    Chromaticities const& primaries = frame.primaries == ZarnSDI::PrimariesBt2020 ? kBt2020 : kDciP3;
    frame.redX = primaries.redX;
    frame.redY = primaries.redY;
    frame.greenX = primaries.greenX;
    frame.greenY = primaries.greenY;
    frame.blueX = primaries.blueX;
    frame.blueY = primaries.blueY;
    // Records whether the card answered the query, not what it answered; the answer itself goes to
    // mRec2020Output. Without a configuration interface this is false.
    frame.rec2020Answered =
        mConfiguration && SUCCEEDED(mConfiguration->GetFlag(DeckLinkConfigRec2020Output, &mRec2020Output));
}

// Defines a locked setter and getter for one HDR value. The setter only stores it, unchecked; the
// frame sees it at the next setHdrFormat.
#define DECKLINK_DEVICE_INT_ACCESSORS(Name, member)                                                          \
    void DeckLinkDevice::set##Name(int value)                                                                \
    {                                                                                                        \
        std::lock_guard lock(mMutex);                                                                        \
        member = value;                                                                                      \
    }                                                                                                        \
    int DeckLinkDevice::get##Name() const                                                                    \
    {                                                                                                        \
        std::lock_guard lock(mMutex);                                                                        \
        return member;                                                                                       \
    }

DECKLINK_DEVICE_INT_ACCESSORS(HdrEotfIndex, mEotfIndex)
DECKLINK_DEVICE_INT_ACCESSORS(HdrPrimariesIndex, mPrimariesIndex)
DECKLINK_DEVICE_INT_ACCESSORS(HdrMinLumaAmount, mMinLuminance)
DECKLINK_DEVICE_INT_ACCESSORS(HdrMaxLumaAmount, mMaxLuminance)
DECKLINK_DEVICE_INT_ACCESSORS(HdrMaxCllAmount, mMaxCll)
DECKLINK_DEVICE_INT_ACCESSORS(HdrMaxFallAmount, mMaxFall)

#undef DECKLINK_DEVICE_INT_ACCESSORS

bool DeckLinkDevice::isEnabled() const
{
    std::lock_guard lock(mMutex);
    // Follows the card's replies: set when EnableVideoOutput succeeds, cleared when it fails or
    // when a stop succeeds.
    return mEnabled;
}

} // namespace Blackmagic
