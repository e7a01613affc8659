/*
 * Plays frames out through an AJA card using NTV2 autocirculate, which cycles through frame
 * buffers on the card. setupDevice reads the settings and init programs the card and sends two
 * black frames; displayFrame then takes each picture. While d->playing is false a frame goes
 * through the queue and play, which starts the card; afterwards frames go straight to transfer.
 * Methods that lock mMutex call one another while holding it, so it must be recursive, whereas
 * init, play, transfer and the autocirculate helpers take no lock and rely on their caller's.
 */
#include "viewer/sdi/AJADevice.h"

#include "viewer/sdi/AJAFormats.h"

#include "core/Logger.h"
#include "frames/sdi/DeviceSettings.h"
#include "frames/sdi/SDIFrame.h"
#include "platform/sdi/ntv2/AutoCirculateRecords.h"
#include "platform/sdi/ntv2/CNTV2Card.h"
#include "platform/sdi/ntv2/CRP188.h"
#include "platform/sdi/ntv2/NTV2Formats.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <unistd.h>
#include <vector>

namespace AJA {

namespace {

// "PLX", first character highest.
constexpr uint32_t kApplicationCode = uint32_t('P') << 16 | uint32_t('L') << 8 | uint32_t('X');
constexpr uint32_t kAutoCirculateOptions = 15;
constexpr uint32_t kAutoCirculateEndFrame = 65535;
// The log text in transfer spells out 100 as well, so both have to change together.
constexpr uint64_t kTransfersPerReport = 100;
// Upper bound on the queued frames play sends before it starts the card. displayFrame calls play
// once the queue holds one frame, so that start sends min(1, 4) = 1.
constexpr size_t kFramesPerStart = 4;

// Shared by all devices of the process: exchange returns false to the first constructor alone, so
// the version event is submitted once even with several boards.
std::atomic<bool> driverVersionReported{false};

// A settings value with a fallback: an unreadable one stores the fallback and logs why.
template <typename T>
T valueOr(DeviceSettings const& settings, char const* key, T fallback, char const* message)
{
    try {
        return settings.get<T>(key);
    } catch (DeviceSettings::ValueError const& error) {
        Logger::Instance().log(Logger::LevelWarning, message, error.what());
        return fallback;
    }
}

} // namespace

// The card handle and the state behind AJADevice. The NTV2 records are reused between calls, so a
// value set for one transfer stays in force until it is overwritten.
struct AJADevice::Private
{
    uint16_t boardNumber = 0;
    CNTV2Card card;
    // Atomic: the upload thread reads both to wait for room on the card without the device lock.
    std::atomic<NTV2Channel> channel{NTV2_CHANNEL1};
    NTV2VideoFormat videoFormat = NTV2_FORMAT_1080p_2398;
    NTV2FrameBufferFormat frameBufferFormat = NTV2_FBF_10BIT_YCBCR;
    // Derived from videoFormat; setVideoFormat updates the two together.
    NTV2Standard standard = GetNTV2StandardFromVideoFormat(NTV2_FORMAT_1080p_2398);
    RP188_STRUCT timecodeRegister;
    AUTOCIRCULATE_TRANSFER transferRecord;
    AUTOCIRCULATE_STATUS statusRecord;
    // The task mode found when the card was opened, put back by the destructor.
    NTV2TaskMode savedTaskMode = NTV2_STANDARD_TASKS;
    // Frames that arrive while autocirculate is not running; play empties it from the front,
    // keeping their order.
    std::deque<boost::shared_ptr<ZarnSDI::SDIFrame>> frameQueue;
    // Time of the successful transfers since the last report. transferCount is its divisor, so
    // both are reset together.
    std::chrono::nanoseconds transferTimeTotal{0};
    uint64_t transferCount = 0;
    // Says that output was switched on and initialised, whereas playing says that play has started
    // the card. After enableVideoOut and before the next frame, enabled is true and playing false.
    bool enabled = false;
    std::atomic<bool> playing{false};
    bool burnIn = false;
    bool restrictedRange = false;
    bool psf = false;
    bool hdrOn = false;
    int outputChannels = 0;
    int eotfIndex = 2;
    int primariesIndex = 1;
    int minLuminance = 5;
    int maxLuminance = 4000;
    int maxCll = 10000;
    int maxFall = 400;
};

AJADevice::AJADevice(uint16_t boardNumber, int outputChannels) : d(std::make_unique<Private>())
{
    Logger::Instance().log(Logger::LevelVerbose, "AJA Device Object Created.");
    d->boardNumber = boardNumber;
    d->outputChannels = outputChannels;
    d->card.Open(boardNumber);
    std::string const version = d->card.GetDriverVersionString();
    Logger::Instance().log(Logger::LevelInfo, "AJA Driver Version %s", version.c_str());
    if (!driverVersionReported.exchange(true)) {
        Logger::Instance().submitEvent(AnalyticsEventCategory::SdiOutput, "AJA Driver Version", version, 0);
    }
    // Has to be read before SetEveryFrameServices below replaces the mode.
    d->card.GetEveryFrameServices(d->savedTaskMode);
    d->card.AcquireStreamForApplication(kApplicationCode, int32_t(::getpid()));
    d->card.SetEveryFrameServices(NTV2_STANDARD_TASKS);
}

// Undoes the constructor while the card is still open: playback stops first, then the stream is
// released and the saved task mode restored, and Close comes last because the other calls need the
// handle.
AJADevice::~AJADevice()
{
    std::lock_guard lock(mMutex);
    stopAutoCirculate();
    d->card.ReleaseStreamForApplication(kApplicationCode, int32_t(::getpid()));
    d->card.SetEveryFrameServices(d->savedTaskMode);
    d->card.Close();
    d->frameQueue.clear();
}

// Asks the card for its state first and leaves a disabled autocirculate alone. It acts on
// d->channel, so it must run before that field is changed.
void AJADevice::stopAutoCirculate()
{
    if (d->card.AutoCirculateGetStatus(d->channel, d->statusRecord) && !d->statusRecord.IsDisabled()) {
        d->card.AutoCirculateStop(d->channel, false);
        d->playing = false;
    }
}

// Gives init and enableVideoOut the same arguments, with no audio system attached. This only
// prepares the channel; AutoCirculateStart in play sets it running.
bool AJADevice::initAutoCirculate()
{
    return d->card.AutoCirculateInitForOutput(d->channel, 0, NTV2_AUDIOSYSTEM_INVALID, kAutoCirculateOptions,
                                              1, 0, kAutoCirculateEndFrame);
}

// Applies the settings of a Kona device and ignores null or other types. The values read through
// valueOr fall back to a default; the channel, pixel type, output format and burn-in flag have
// none, so a ValueError from them leaves this method before init runs.
void AJADevice::setupDevice(boost::shared_ptr<DeviceSettings> const& settings)
{
    std::lock_guard lock(mMutex);
    if (!settings || settings->type != DeviceSettings::DeviceKona) {
        return;
    }
    Logger::Instance().log(Logger::LevelVerbose, "Setting up AJA device.");
    // Remembered here because the setters below switch output off and on again, and a failed
    // restart clears d->enabled.
    bool const wasEnabled = d->enabled;
    DeviceSettings const& s = *settings;
    // Must precede setVideoFormat, which picks the NTV2 format from the output format and d->psf
    // together.
    d->psf = valueOr(s, "psf", false, "Exception setting up PsF format: %s");
    // The channel comes first because setPixelFormat programs the frame buffer of whichever
    // channel is current.
    setChannel(s.get<int32_t>("output_channel"));
    setPixelFormat(ZarnSDI::PixelType(s.get<int32_t>("pixel_type")));
    setVideoFormat(ZarnSDI::OutputFormat(s.get<int32_t>("output_format")));
    d->burnIn = s.get<bool>("burn_in_timecode");
    d->restrictedRange = valueOr(s, "smpte_restricted", false, "Exception setting up SMPTE Restricted: %s");
    d->hdrOn = valueOr(s, "hdr", false, "Exception setting up HDR: %s");
    d->eotfIndex = valueOr(s, "hdr_eotf", int32_t(2), "Exception setting up HDR EOTF: %s");
    d->primariesIndex = valueOr(s, "hdr_primaries", int32_t(1), "Exception setting up HDR Primaries: %s");
    d->minLuminance = valueOr(s, "hdr_min_luma", int32_t(5), "Exception setting up HDR Min Luminance: %s");
    d->maxLuminance = valueOr(s, "hdr_max_luma", int32_t(4000), "Exception setting up HDR Max Luminance: %s");
    d->maxCll = valueOr(s, "hdr_max_cll", int32_t(10000), "Exception setting up HDR MaxCLL: %s");
    d->maxFall = valueOr(s, "hdr_max_fall", int32_t(400), "Exception setting up HDR MaxFALL: %s");
    init();
    if (wasEnabled) {
        enableVideoOut();
    }
}

// Programs the card from the stored formats, then prepares autocirculate and shows black. The mode
// and frame buffer format go to the selected channel, while the video format and standard are set
// through NTV2_CHANNEL1.
void AJADevice::init()
{
    auto& card = d->card;
    stopAutoCirculate();
    card.SetMode(d->channel, NTV2_MODE_DISPLAY, true);
    card.SetVideoFormat(d->videoFormat, true, false, NTV2_CHANNEL1);
    card.SetFrameBufferFormat(d->channel, d->frameBufferFormat, true, 0, 0);
    card.SetPCIAccessFrame(d->channel, 0, false);
    card.SetAudioRate(NTV2_AUDIO_48K, NTV2_AUDIOSYSTEM_1);
    card.SetNumberAudioChannels(2, NTV2_AUDIOSYSTEM_1);
    bool progressive = false;
    card.SetRegisterWriteMode(card.IsProgressiveStandard(progressive, NTV2_CHANNEL1)
                                  ? NTV2_REGWRITE_SYNCTOFIELD
                                  : NTV2_REGWRITE_SYNCTOFRAME,
                              NTV2_CHANNEL1);
    card.SetStandard(d->standard, NTV2_CHANNEL1);
    card.SetSDIOutputStandard(0, d->standard);
    card.SetSDIOutputStandard(1, d->standard);
    card.SetOutputFrame(d->channel, 0);
    // Without a prepared autocirculate no frame can be sent, so the black frames and the restart
    // of the output are skipped.
    if (!initAutoCirculate()) {
        Logger::Instance().log(Logger::LevelSevere, "Error initializing the AJA output device");
        return;
    }
    // Freshly initialised autocirculate is not running: the black frame below starts it.
    d->playing = false;
    card.SetRP188Mode(d->channel, NTV2_RP188_OUTPUT);
    d->transferRecord.SetBuffers(nullptr, 0, nullptr, 0, nullptr, 0);
    d->transferRecord.SetFrameRepeatCount(1);
    d->transferRecord.SetFrameBufferFormat(d->frameBufferFormat);
    d->transferRecord.SetFrameBufferOrientation(0);

    // frameSize is signed; the clamp keeps a negative result from turning into a huge size_t.
    std::vector<uint8_t> const black(size_t(std::max(frameSize(), 0)), 0);
    // The first black frame finds playing false, so it is queued and starts the card; the second
    // then takes the direct path through transfer.
    displayFrame(0, black.data(), uint32_t(black.size()), "00:00:00:00");
    displayFrame(1, black.data(), uint32_t(black.size()), "00:00:00:00");
    // An output that was on is cycled, which leaves playing false, so the next real frame starts
    // the card again.
    if (d->enabled) {
        disableVideoOut();
        enableVideoOut();
    }
    // Drops the record's pointer to the black buffer, which is freed on return.
    d->transferRecord.SetBuffers(nullptr, 0, nullptr, 0, nullptr, 0);
}

// Takes the stream again, since disableVideoOut released it, and repeats the channel set-up before
// preparing autocirculate. On success enabled is true, but nothing plays until a frame arrives.
void AJADevice::enableVideoOut()
{
    std::lock_guard lock(mMutex);
    auto& card = d->card;
    card.AcquireStreamForApplication(kApplicationCode, int32_t(::getpid()));
    card.SetMode(d->channel, NTV2_MODE_DISPLAY, true);
    card.SetVideoFormat(d->videoFormat, true, false, NTV2_CHANNEL1);
    card.SetFrameBufferFormat(d->channel, d->frameBufferFormat, true, 0, 0);
    // Initialising stops a running autocirculate; the next frame is queued and starts it again.
    d->playing = false;
    if (initAutoCirculate()) {
        Logger::Instance().log(Logger::LevelVerbose, "Enabled AJA video out");
        d->enabled = true;
    } else {
        Logger::Instance().log(Logger::LevelVerbose, "Unable to start video out on AJA device.");
        d->enabled = false;
    }
}

// Stops playback before giving up the stream. The formats and settings stay stored, so
// enableVideoOut can resume with them.
void AJADevice::disableVideoOut()
{
    std::lock_guard lock(mMutex);
    stopAutoCirculate();
    d->card.ReleaseStreamForApplication(kApplicationCode, int32_t(::getpid()));
    d->enabled = false;
    Logger::Instance().log(Logger::LevelVerbose, "AJA Video Out Disabled");
}

// Asks about the given combination by device ID, using the psf argument and not the stored
// setting; neither the card nor the stored formats change.
bool AJADevice::supportsVideoFormat(ZarnSDI::OutputFormat format, ZarnSDI::PixelType pixelType, bool psf)
{
    std::lock_guard lock(mMutex);
    NTV2FrameBufferFormat const bufferFormat = zarnSdiPixelTypeToAJABufferformat(pixelType);
    NTV2DeviceID const id = d->card.GetDeviceID();
    return NTV2DeviceCanDoFrameBufferFormat(id, bufferFormat) &&
           NTV2DeviceCanDoVideoFormat(id, zarnSdiVideoFormatToAJAVideoFormat(format, psf));
}

ZarnSDI::PixelType AJADevice::pixelFormat() const
{
    std::lock_guard lock(mMutex);
    return ajaBufferFormatToZarnSdiPixelType(d->frameBufferFormat);
}

void AJADevice::setPixelFormat(ZarnSDI::PixelType pixelType)
{
    std::lock_guard lock(mMutex);
    bool const wasEnabled = d->enabled;
    // Output is stopped while the buffer layout changes, as the size of a frame depends on it.
    if (wasEnabled) {
        disableVideoOut();
    }
    try {
        // The conversion throws before the assignment, so an unknown type keeps the old format,
        // and the output is still switched back on below.
        d->frameBufferFormat = zarnSdiPixelTypeToAJABufferformat(pixelType);
        d->card.SetFrameBufferFormat(d->channel, d->frameBufferFormat, true, 0, 0);
        d->transferRecord.SetFrameBufferFormat(d->frameBufferFormat);
    } catch (InvalidPixelTypeException const&) {
        // An unknown pixel type changes nothing.
    }
    if (wasEnabled) {
        enableVideoOut();
    }
}

ZarnSDI::OutputFormat AJADevice::videoFormat() const
{
    std::lock_guard lock(mMutex);
    return ntv2VideoFormatToZarnSdiOutputFormat(d->videoFormat);
}

// Stores and programs the format but does not restart autocirculate; in setupDevice the init that
// follows does so. frameSize depends on the format, so callers of displayFrame must size their
// buffers anew.
void AJADevice::setVideoFormat(ZarnSDI::OutputFormat format)
{
    std::lock_guard lock(mMutex);
    d->videoFormat = zarnSdiVideoFormatToAJAVideoFormat(format, d->psf);
    d->standard = GetNTV2StandardFromVideoFormat(d->videoFormat);
    d->card.SetVideoFormat(d->videoFormat, true, false, NTV2_CHANNEL1);
    d->card.SetStandard(d->standard, NTV2_CHANNEL1);
    d->card.SetSDIOutputStandard(0, d->standard);
    d->card.SetSDIOutputStandard(1, d->standard);
}

int32_t AJADevice::channel() const
{
    std::lock_guard lock(mMutex);
    return int32_t(GetIndexForNTV2Channel(d->channel));
}

void AJADevice::setChannel(int32_t index)
{
    std::lock_guard lock(mMutex);
    bool const wasEnabled = d->enabled;
    // Stopping has to come before the assignment below, since it addresses the card by d->channel
    // and would otherwise reach the new channel while the old one kept running.
    if (wasEnabled) {
        disableVideoOut();
    }
    d->channel = GetNTV2ChannelForIndex(uint32_t(index));
    d->card.SetMode(d->channel, NTV2_MODE_DISPLAY, true);
    if (wasEnabled) {
        enableVideoOut();
    }
}

// Accepts a picture of exactly frameSize() bytes and returns false for another size. It does not
// consult d->enabled, which lets init send its black frames while output is off.
bool AJADevice::displayFrame(uint32_t frameNumber, void const* bytes, uint32_t size,
                             std::string const& timecode)
{
    std::lock_guard lock(mMutex);
    // Both sides are widened to 64 bits so that the unsigned and signed sizes compare by value.
    if (int64_t(size) != int64_t(frameSize())) {
        Logger::Instance().log(Logger::LevelInfo, "Invalid buffer size. ");
        return false;
    }
    ZarnSDI::SDITimecode const parsed(timecode);
    // While playing, the result is that of the transfer itself, so false can also mean that the
    // card had no room in time.
    if (d->playing) {
        return transfer(frameNumber, bytes, size, parsed);
    }
    Logger::Instance().log(Logger::LevelVerbose, "AJADevice::displayFrame() fn: %lu buffSize: %lu",
                           static_cast<unsigned long>(frameNumber), static_cast<unsigned long>(size));
    d->frameQueue.push_back(boost::make_shared<ZarnSDI::SDIFrame>(frameNumber, bytes, size, parsed));
    if (d->frameQueue.size() == 1) {
        play();
    }
    return true;
}

// Fills the card before starting it, so that a picture is there when output begins. An empty queue
// leaves the card and d->playing untouched.
void AJADevice::play()
{
    if (d->frameQueue.empty()) {
        return;
    }
    size_t const count = std::min(d->frameQueue.size(), kFramesPerStart);
    for (size_t i = 0; i < count; ++i) {
        auto const frame = d->frameQueue.front();
        d->frameQueue.pop_front();
        transfer(frame->frameNumber(), frame->imageBuffer(), frame->bufferSize(), frame->timecode());
    }
    if (!d->card.AutoCirculateStart(d->channel)) {
        Logger::Instance().log(Logger::LevelVerbose, "Autocirculate failed to start");
    }
    d->playing = true;
}

// Returns true once fewer than kMaxBufferedFrames frames are waiting on the card, and false if it
// is still full at the deadline. The level is tested first, so free room counts even after the
// deadline.
bool AJADevice::waitForRoom(NTV2Channel channel, std::chrono::steady_clock::time_point deadline)
{
    // The card paces the sender; the wait is bounded so that a card that stopped playing cannot hold the
    // upload thread for good.
    auto bufferLevel = [&] {
        // A local record, not d->statusRecord, because the upload thread may be here without the
        // device lock.
        AUTOCIRCULATE_STATUS status;
        d->card.AutoCirculateGetStatus(channel, status);
        return status.bufferLevel;
    };
    while (bufferLevel() >= kMaxBufferedFrames) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Sleeps until the next output frame, when the card can have consumed a buffer, instead of
        // polling in a tight loop.
        d->card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1);
    }
    return true;
}

// Waits for room, fills the shared transfer record and hands it to the card. displayFrame holds
// mMutex meanwhile, so other locking calls can be held up for about kTransferWaitLimit when the
// card is full.
bool AJADevice::transfer(uint32_t, void const* bytes, uint32_t size, ZarnSDI::SDITimecode timecode)
{
    using Clock = std::chrono::steady_clock;
    auto& card = d->card;
    Logger::Instance().log(Logger::LevelVerbose, "Transferring frame to AJA device.");

    if (!waitForRoom(d->channel, Clock::now() + kTransferWaitLimit)) {
        Logger::Instance().log(Logger::LevelError, "Timed out waiting for the AJA device to take a frame.");
        return false;
    }

    d->transferRecord.SetVideoBuffer(bytes, size);
    // The timecode format follows the video format, so that the frame count is encoded for the
    // right rate.
    CRP188 const rp188(timecode.frames, timecode.seconds, timecode.minutes, timecode.hours,
                       nvt2VideoFormatToTimecodeFormat(d->videoFormat));
    NTV2TCIndex const timecodeIndex = NTV2ChannelToTimecodeIndex(d->channel, false, false);
    if (rp188.GetRP188Reg(d->timecodeRegister)) {
        d->transferRecord.SetOutputTimeCode(d->timecodeRegister, timecodeIndex);
    } else {
        Logger::Instance().log(Logger::LevelVerbose, "Timecode not initialized");
        // An empty register, so that the previous frame's time code does not go out with this one.
        d->transferRecord.SetOutputTimeCode(RP188_STRUCT{}, timecodeIndex);
    }
    d->transferRecord.SetDesiredFrame(-1);

    // Timing starts after waitForRoom, so the reported average covers the copy to the card and not
    // the pacing.
    auto const start = Clock::now();
    bool const ok = card.AutoCirculateTransfer(d->channel, d->transferRecord);
    auto const spent = Clock::now() - start;
    // Leaves before the totals are touched, so a failed transfer does not distort the average.
    if (!ok) {
        Logger::Instance().log(Logger::LevelSevere, "Error transferring frame to AJA device.");
        return false;
    }
    d->transferTimeTotal += spent;
    if (++d->transferCount >= kTransfersPerReport) {
        // Nanoseconds per transfer, turned into milliseconds for the log: 250,000,000 ns over 100
        // transfers gives 2,500,000, logged as 2.5 ms.
        auto const average = d->transferTimeTotal.count() / int64_t(d->transferCount);
        Logger::Instance().log(Logger::LevelVerbose, "Avg transfer time over 100 frames: %f ms",
                               double(average) / 1e6);
        d->transferTimeTotal = std::chrono::nanoseconds{0};
        d->transferCount = 0;
    }
    return true;
}

std::string AJADevice::productName()
{
    std::lock_guard lock(mMutex);
    return "AJA " + d->card.GetDisplayName();
}

std::string AJADevice::productSerial()
{
    std::lock_guard lock(mMutex);
    std::string serial;
    // A failed read yields an empty string, whatever the call may have left in serial.
    if (!d->card.GetSerialNumberString(serial)) {
        serial.clear();
    }
    return serial;
}

bool AJADevice::smpteRestrictedRange() const
{
    std::lock_guard lock(mMutex);
    return d->restrictedRange;
}

bool AJADevice::usePsF() const
{
    std::lock_guard lock(mMutex);
    return d->psf;
}

bool AJADevice::useHdr() const
{
    std::lock_guard lock(mMutex);
    return d->hdrOn;
}

bool AJADevice::isHdrAvailable() const
{
    std::lock_guard lock(mMutex);
    return NTV2DeviceCanDoHDMIHDROut(d->card.GetDeviceID());
}

// Only stores the flag; it reaches the card with the next setVideoFormat, which chooses the format
// from it.
void AJADevice::setUsePsF(bool psf)
{
    std::lock_guard lock(mMutex);
    d->psf = psf;
}

// Acts on the card directly and leaves d->hdrOn as setupDevice read it, so useHdr does not follow
// this call.
void AJADevice::setHdrEnabled(bool enabled)
{
    std::lock_guard lock(mMutex);
    d->card.EnableHDMIHDR(enabled);
}

// Sends the stored HDR values to the card in one go. The setters below only store, so a changed
// value takes effect when this is called again.
void AJADevice::setHdrFormat() const
{
    std::lock_guard lock(mMutex);
    NTV2HDRValues values;
    // Any index other than PrimariesBt2020 selects DCI-P3. The defaults also fill the luminance
    // fields, so they must be loaded before the stored values are written over them.
    if (d->primariesIndex != ZarnSDI::PrimariesBt2020) {
        values.setHDRDefaultsForDCIP3();
    } else {
        values.setHDRDefaultsForBT2020();
    }
    values.electroOpticalTransferFunction = uint8_t(d->eotfIndex);
    values.maxMasteringLuminance = uint16_t(d->maxLuminance);
    // Passed on as stored (thousandths of cd/m²), as the saved settings expect.
    values.minMasteringLuminance = uint16_t(d->minLuminance);
    values.maxContentLightLevel = uint16_t(d->maxCll);
    values.maxFrameAverageLightLevel = uint16_t(d->maxFall);
    d->card.SetHDRData(values);
    d->card.SetHDMIHDRConstantLuminance(false);
}

// Generates a locked setter and getter for one integer of Private. The values are neither
// range-checked nor sent to the card here, and setHdrFormat narrows them to 8 or 16 bits.
#define AJA_DEVICE_INT_ACCESSORS(Name, field)                                                                \
    void AJADevice::set##Name(int value)                                                                     \
    {                                                                                                        \
        std::lock_guard lock(mMutex);                                                                        \
        d->field = value;                                                                                    \
    }                                                                                                        \
    int AJADevice::get##Name() const                                                                         \
    {                                                                                                        \
        std::lock_guard lock(mMutex);                                                                        \
        return d->field;                                                                                     \
    }

AJA_DEVICE_INT_ACCESSORS(HdrEotfIndex, eotfIndex)
AJA_DEVICE_INT_ACCESSORS(HdrPrimariesIndex, primariesIndex)
AJA_DEVICE_INT_ACCESSORS(HdrMinLumaAmount, minLuminance)
AJA_DEVICE_INT_ACCESSORS(HdrMaxLumaAmount, maxLuminance)
AJA_DEVICE_INT_ACCESSORS(HdrMaxCllAmount, maxCll)
AJA_DEVICE_INT_ACCESSORS(HdrMaxFallAmount, maxFall)

#undef AJA_DEVICE_INT_ACCESSORS

int AJADevice::numberOfOutputChannels() const
{
    std::lock_guard lock(mMutex);
    return d->outputChannels;
}

// Bytes of one frame in the current pixel and video format, or 0 when the buffer format has no
// matching pixel type. displayFrame compares against it and init sizes its black picture by it.
int32_t AJADevice::frameSize() const
{
    std::lock_guard lock(mMutex);
    try {
        return frameSizeForPixelType(ajaBufferFormatToZarnSdiPixelType(d->frameBufferFormat), d->videoFormat);
    } catch (InvalidPixelTypeException const&) {
        return 0;
    }
}

bool AJADevice::isEnabled() const
{
    std::lock_guard lock(mMutex);
    return d->enabled;
}

// True from the moment play has run until autocirculate is stopped or initialised again; isEnabled
// can be true while this is still false.
bool AJADevice::isPlaying() const
{
    std::lock_guard lock(mMutex);
    return d->playing;
}

} // namespace AJA
