/*
 * Drives the CNTV2Card interface against simulated cards and compares what the calls return with
 * what the simulation recorded. Each test first describes its cards in JSON, then opens one by
 * index, and looks at the same card from behind by its serial. For output a channel is put into
 * display mode, given its formats and initialised; after that frames are transferred, playback is
 * started, and interrupts take frames out of the buffers one by one. The configuration decides
 * where interrupts come from: a wait itself, a tick by the test, real time, or nowhere.
 */
#include "SdiTestSupport.h"

#include "platform/sdi/ntv2/CNTV2Card.h"
#include "platform/sdi/ntv2/NTV2Formats.h"

#include <chrono>
#include <thread>

namespace {

// The extra text lands inside the card's object, right after "outputs", so it has to begin with a
// comma, as in the call that adds "hdr". The interrupt source and the 20 ms time-out stand outside
// the card and hold for the whole configuration.
std::string oneCard(char const* interrupt, char const* extra = "")
{
    return std::string(R"({"cards": [{"family": "aja", "name": "Card", "serial": "A1", "outputs": 2)") +
           extra + R"(}], "interrupt": ")" + interrupt + R"(", "waitTimeoutMs": 20})";
}

// Channel 1 ready for autocirculate output as the output device prepares it.
void prepareOutput(CNTV2Card& card, NTV2VideoFormat format = NTV2_FORMAT_1080p_2398,
                   NTV2FrameBufferFormat buffer = NTV2_FBF_10BIT_YCBCR)
{
    // Display mode comes first because the initialisation below is refused without it. A failed
    // ASSERT leaves just this helper, and the test that called it goes on.
    ASSERT_TRUE(card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY));
    ASSERT_TRUE(card.SetVideoFormat(format));
    ASSERT_TRUE(card.SetFrameBufferFormat(NTV2_CHANNEL1, buffer));
    ASSERT_TRUE(card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535));
}

// Returns the number of frames waiting to be played. EXPECT is used because ASSERT cannot leave a
// function that returns a value.
uint32_t bufferLevel(CNTV2Card& card)
{
    AUTOCIRCULATE_STATUS status;
    EXPECT_TRUE(card.AutoCirculateGetStatus(NTV2_CHANNEL1, status));
    return status.bufferLevel;
}

// Sends one frame to channel 1 and returns the card's answer, so tests can check refusals as well.
// An empty vector gives a transfer of zero bytes.
bool transfer(CNTV2Card& card, std::vector<uint8_t> const& bytes, std::optional<RP188_STRUCT> timecode = {})
{
    AUTOCIRCULATE_TRANSFER record;
    record.SetVideoBuffer(bytes.data(), uint32_t(bytes.size()));
    if (timecode) {
        // Stored under the index of the channel the frame goes to; without a time code the record
        // stays as it was constructed.
        record.SetOutputTimeCode(*timecode, NTV2ChannelToTimecodeIndex(NTV2_CHANNEL1));
    }
    return card.AutoCirculateTransfer(NTV2_CHANNEL1, record);
}

} // namespace

// Calls before Open and an index beyond the one listed card must fail. The open count goes to 1
// and back to 0, which shows that Close gives the card up.
TEST(CNTV2Card, OpensOnlyListedCardsAndReportsTheirIdentity)
{
    sditest::configure(oneCard("wait", R"(, "driverVersion": "4.5.6")"));
    CNTV2Card card;
    EXPECT_FALSE(card.IsOpen());
    EXPECT_FALSE(card.SetMode(NTV2_CHANNEL1, NTV2_MODE_DISPLAY)); // not open
    EXPECT_FALSE(card.Open(1));
    ASSERT_TRUE(card.Open(0));
    EXPECT_EQ(card.GetDriverVersionString(), "4.5.6");
    EXPECT_EQ(card.GetDisplayName(), "Card");
    std::string serial;
    EXPECT_TRUE(card.GetSerialNumberString(serial));
    EXPECT_EQ(serial, "A1");
    EXPECT_EQ(card.GetDeviceID(), sditest::card("A1")->deviceId());
    EXPECT_EQ(sditest::card("A1")->ajaState().openCount, 1);
    EXPECT_TRUE(card.Close());
    EXPECT_EQ(sditest::card("A1")->ajaState().openCount, 0);
}

// Two objects open the same card, so what one sets the other has to see.
TEST(CNTV2Card, TaskModeAndStreamOwnership)
{
    sditest::configure(oneCard("wait"));
    CNTV2Card card;
    CNTV2Card other;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(other.Open(0));
    NTV2TaskMode mode = NTV2_TASK_MODE_INVALID;
    ASSERT_TRUE(card.GetEveryFrameServices(mode));
    EXPECT_EQ(mode, NTV2_DISABLE_TASKS);
    EXPECT_TRUE(card.SetEveryFrameServices(NTV2_STANDARD_TASKS));
    ASSERT_TRUE(other.GetEveryFrameServices(mode));
    EXPECT_EQ(mode, NTV2_STANDARD_TASKS);

    EXPECT_TRUE(card.AcquireStreamForApplication(0x504C58, 100));
    EXPECT_TRUE(card.AcquireStreamForApplication(0x504C58, 100)); // again by its owner
    // The owner is the pair of both numbers: the same first number with 200 for 100 is someone
    // else, who may neither take the stream nor release it.
    EXPECT_FALSE(other.AcquireStreamForApplication(0x504C58, 200));
    EXPECT_FALSE(other.ReleaseStreamForApplication(0x504C58, 200));
    // One release is enough after two acquisitions by the same owner, as the next line shows.
    EXPECT_TRUE(card.ReleaseStreamForApplication(0x504C58, 100));
    EXPECT_TRUE(other.AcquireStreamForApplication(0x504C58, 200));
}

TEST(CNTV2Card, EightTransfersFillEightBuffersAndOneInterruptPlaysOne)
{
    sditest::configure(oneCard("wait"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    prepareOutput(card);
    // The size of a 1080p frame in 10-bit YCbCr: 6 pixels take 16 bytes, so a row of 1920 takes
    // 5120, times 1080 rows.
    std::vector<uint8_t> const frame(5'529'600, 0);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(transfer(card, frame)) << i;
    }
    EXPECT_EQ(bufferLevel(card), 8u);
    ASSERT_TRUE(card.AutoCirculateStart(NTV2_CHANNEL1));
    // Starting plays nothing by itself; the level falls with the first interrupt.
    EXPECT_EQ(bufferLevel(card), 8u);
    // With the source "wait" the call brings its own interrupt, so it succeeds and takes exactly
    // one frame: 8 becomes 7.
    EXPECT_TRUE(card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1));
    EXPECT_EQ(bufferLevel(card), 7u);

    AUTOCIRCULATE_STATUS status;
    ASSERT_TRUE(card.AutoCirculateGetStatus(NTV2_CHANNEL1, status));
    EXPECT_EQ(status.state, NTV2_AUTOCIRCULATE_RUNNING);
    // The count of transfers is a total and does not fall when a frame is played: 8 transferred
    // less 1 played leaves the 7 in the buffers.
    EXPECT_EQ(status.framesTransferred, 8u);
    EXPECT_EQ(status.framesPlayed, 1u);
    EXPECT_EQ(status.bufferCapacity, 16u);
}

TEST(CNTV2Card, ATickWakesAWaiterAndPlaysOneFrame)
{
    // The time-out is long here, so that only the tick can end the wait.
    sditest::configure(R"({"cards": [{"family": "aja", "serial": "A1"}], "interrupt": "tick",
                           "waitTimeoutMs": 600000})");
    auto const sim = sditest::card("A1");
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    prepareOutput(card);
    std::vector<uint8_t> const frame(5'529'600, 1);
    ASSERT_TRUE(transfer(card, frame));
    ASSERT_TRUE(card.AutoCirculateStart(NTV2_CHANNEL1));
    // A plain bool will do, because it is read after join, which orders the write before the read.
    bool woken = false;
    std::thread waiter([&] { woken = card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1); });
    // The tick must come after the waiter has begun to wait. A tick before that would not wake it,
    // and the wait would last for the full ten minutes.
    while (sim->waitingThreads() == 0) {
        std::this_thread::yield();
    }
    // Waiting alone plays nothing; the frame is still there until the tick.
    EXPECT_EQ(bufferLevel(card), 1u);
    SdiSim::SdiSimulation::instance().tick();
    waiter.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(bufferLevel(card), 0u);
    EXPECT_EQ(sim->interruptCount(), 1u);
}

// Neither source gives an interrupt here, as nobody calls tick, so the wait has to end by its
// time-out and return false.
TEST(CNTV2Card, AWaitWithoutInterruptsReturnsAfterItsTimeOut)
{
    for (char const* source : {"none", "tick"}) {
        sditest::configure(oneCard(source));
        CNTV2Card card;
        ASSERT_TRUE(card.Open(0));
        auto const start = std::chrono::steady_clock::now();
        EXPECT_FALSE(card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1)) << source;
        // Just the lower bound is checked, since a busy machine may take longer than 20 ms.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20)) << source;
        auto const waits = sditest::card("A1")->callsNamed("WaitForOutputVerticalInterrupt");
        // The failed wait is recorded too. One entry in the second round as well shows that a new
        // configuration starts with an empty record.
        ASSERT_EQ(waits.size(), 1u);
        EXPECT_FALSE(waits[0].ok);
    }
}

TEST(CNTV2Card, RealTimeInterruptsPlayTheBufferedFrames)
{
    sditest::configure(oneCard("realtime"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    prepareOutput(card, NTV2_FORMAT_720p_6000, NTV2_FBF_8BIT_YCBCR);
    // 8-bit YCbCr takes two bytes per pixel, 1,843,200 for a frame.
    std::vector<uint8_t> const frame(1280 * 720 * 2, 0);
    ASSERT_TRUE(transfer(card, frame));
    ASSERT_TRUE(transfer(card, frame));
    ASSERT_TRUE(card.AutoCirculateStart(NTV2_CHANNEL1));
    // The interrupts come on their own; wait (without a time limit of ours) until both frames went out.
    while (bufferLevel(card) > 0) {
        // The result is left aside: a wait that ran out of time just leads to another look at the
        // level, which alone ends the loop.
        card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1, 1);
    }
    AUTOCIRCULATE_STATUS status;
    ASSERT_TRUE(card.AutoCirculateGetStatus(NTV2_CHANNEL1, status));
    EXPECT_EQ(status.framesPlayed, 2u);
}

// Walks through the states of a channel: not initialised, prepared, full and stopped. In each one
// the calls that do not fit must be refused without spoiling the later ones.
TEST(CNTV2Card, AutocirculateRefusesCallsOutOfOrder)
{
    sditest::configure(oneCard("wait", R"(, "frameBuffers": 3)"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    // Far less than a whole frame, yet it is accepted further down, so the size is not what makes
    // the first transfer fail.
    std::vector<uint8_t> const frame(16, 0);
    EXPECT_FALSE(transfer(card, frame)); // not initialised
    EXPECT_FALSE(card.AutoCirculateStart(NTV2_CHANNEL1));
    // Output needs the channel in display mode.
    EXPECT_FALSE(
        card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535));
    prepareOutput(card);
    EXPECT_FALSE(transfer(card, {})); // no bytes
    // Playback has not started, so nothing drains the three buffers the card is configured with,
    // and the fourth transfer finds no room.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(transfer(card, frame));
    }
    EXPECT_FALSE(transfer(card, frame)); // every buffer of the card is full
    // Stopping discards the three waiting frames and disables the channel, so the transfer at the
    // end is refused like the one before initialisation.
    EXPECT_TRUE(card.AutoCirculateStop(NTV2_CHANNEL1));
    AUTOCIRCULATE_STATUS status;
    ASSERT_TRUE(card.AutoCirculateGetStatus(NTV2_CHANNEL1, status));
    EXPECT_TRUE(status.IsDisabled());
    EXPECT_EQ(status.bufferLevel, 0u);
    EXPECT_FALSE(transfer(card, frame));
}

TEST(CNTV2Card, KeepsWhatEachTransferedFrameIs)
{
    sditest::configure(oneCard("wait"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    prepareOutput(card, NTV2_FORMAT_1080p_2500, NTV2_FBF_10BIT_DPX);
    std::vector<uint8_t> frame(1920 * 1080 * 4, 0);
    // One byte that is not zero makes the comparison of contents and hash more than a comparison
    // of blank frames.
    frame[17] = 42;
    RP188_STRUCT reg;
    // The arguments run from frames to hours, the reverse of the text: 12, 34, 56, 7 is read back
    // as "07:56:34:12".
    ASSERT_TRUE(CRP188(12, 34, 56, 7, TimecodeFormat25fps).GetRP188Reg(reg));
    ASSERT_TRUE(transfer(card, frame, reg));
    ASSERT_TRUE(transfer(card, frame)); // without time code

    auto const frames = sditest::card("A1")->frames();
    ASSERT_EQ(frames.size(), 2u);
    auto const& first = frames[0];
    EXPECT_EQ(first.sequence, 1u);
    EXPECT_EQ(first.card, "A1");
    EXPECT_EQ(first.call, "AutoCirculateTransfer");
    EXPECT_EQ(first.size, frame.size());
    EXPECT_EQ(first.bytes, frame);
    EXPECT_EQ(first.hash, SdiSim::frameHash(frame.data(), frame.size()));
    EXPECT_EQ(first.width, 1920u);
    EXPECT_EQ(first.height, 1080u);
    // A 10-bit DPX pixel takes four bytes: 1920 · 4 = 7680.
    EXPECT_EQ(first.rowBytes, 7680u);
    EXPECT_EQ(first.format, "10BIT_DPX");
    EXPECT_EQ(first.pixelCode, uint32_t(NTV2_FBF_10BIT_DPX));
    EXPECT_EQ(first.layout, SdiSim::PixelLayout::Dpx10);
    EXPECT_EQ(first.channel, 0);
    EXPECT_EQ(first.timecode, "07:56:34:12");
    EXPECT_FALSE(first.hdr);
    // The time code belongs to one transfer; the second frame must not inherit it from the first.
    EXPECT_FALSE(frames[1].timecode);
}

// With a history of two, the first of three frames is dropped and the numbering goes on, so the
// oldest one kept has sequence 2. The total still counts all three.
TEST(CNTV2Card, KeepsOnlyHashesAndTheLatestFramesWhenSoSet)
{
    sditest::configure(R"({"cards": [{"family": "aja", "serial": "A1"}], "interrupt": "wait",
                           "keepFrameBytes": false, "frameHistory": 2})");
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    prepareOutput(card);
    for (uint8_t value : {1, 2, 3}) {
        std::vector<uint8_t> const frame(64, value);
        ASSERT_TRUE(transfer(card, frame));
    }
    auto const frames = sditest::card("A1")->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].sequence, 2u);
    // No bytes are kept, so the hash is what is left to tell one frame's contents from another's.
    EXPECT_TRUE(frames[0].bytes.empty());
    std::vector<uint8_t> const last(64, 3);
    EXPECT_EQ(frames[1].hash, SdiSim::frameHash(last.data(), last.size()));
    EXPECT_EQ(sditest::card("A1")->frameCount(), 3u);
}

// A card without the "hdr" entry refuses the HDR calls. One with it keeps the values and attaches
// them to the frames transferred afterwards, where they are compared in physical units.
TEST(CNTV2Card, HdmiHdrNeedsACardThatDoesIt)
{
    NTV2HDRValues values;
    values.setHDRDefaultsForBT2020();
    values.maxMasteringLuminance = 4000;
    values.minMasteringLuminance = 5;
    values.maxContentLightLevel = 10000;
    values.maxFrameAverageLightLevel = 400;

    sditest::configure(oneCard("wait"));
    CNTV2Card plain;
    ASSERT_TRUE(plain.Open(0));
    EXPECT_FALSE(NTV2DeviceCanDoHDMIHDROut(plain.GetDeviceID()));
    EXPECT_FALSE(plain.SetHDRData(values));
    EXPECT_FALSE(plain.EnableHDMIHDR(true));

    sditest::configure(oneCard("wait", R"(, "hdr": true)"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    EXPECT_TRUE(NTV2DeviceCanDoHDMIHDROut(card.GetDeviceID()));
    ASSERT_TRUE(card.SetHDRData(values));
    ASSERT_TRUE(card.SetHDMIHDRConstantLuminance(false));
    ASSERT_TRUE(card.EnableHDMIHDR(true));
    prepareOutput(card);
    // The metadata is set and enabled before this transfer, as the frame is checked for what the
    // card held when it arrived.
    ASSERT_TRUE(transfer(card, std::vector<uint8_t>(128, 0)));
    auto const frame = sditest::card("A1")->lastFrame();
    // Both the frame and its HDR part may be absent, so they are tested in this order before
    // anything is read through them.
    ASSERT_TRUE(frame && frame->hdr);
    EXPECT_EQ(frame->hdr->eotf, 2);
    // HDR metadata counts chromaticities in steps of 0.00002, so 0.3127 is 15635 steps. The
    // tolerance is half a step.
    EXPECT_NEAR(frame->hdr->redX, 0.708, 1e-5);
    EXPECT_NEAR(frame->hdr->greenY, 0.797, 1e-5);
    EXPECT_NEAR(frame->hdr->whiteX, 0.3127, 1e-5);
    EXPECT_DOUBLE_EQ(frame->hdr->maxMasteringLuminance, 4000);
    EXPECT_DOUBLE_EQ(frame->hdr->minMasteringLuminance, 0.0005); // the register counts 0.0001 cd/m²
    EXPECT_DOUBLE_EQ(frame->hdr->maxContentLightLevel, 10000);
    EXPECT_DOUBLE_EQ(frame->hdr->maxFrameAverageLightLevel, 400);
}

// The lists in the configuration bind the capability queries, which take a device id, as well as
// the setters of the open card.
TEST(CNTV2Card, CardsDoOnlyTheFormatsTheyAreListedWith)
{
    sditest::configure(oneCard(
        "wait", R"(, "videoFormats": ["1080p_2500"], "frameBufferFormats": ["10BIT_DPX", "8BIT_YCBCR"])"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    auto const id = card.GetDeviceID();
    EXPECT_TRUE(NTV2DeviceCanDoVideoFormat(id, NTV2_FORMAT_1080p_2500));
    EXPECT_FALSE(NTV2DeviceCanDoVideoFormat(id, NTV2_FORMAT_1080p_2398));
    EXPECT_FALSE(NTV2DeviceCanDoVideoFormat(id, NTV2_FORMAT_UNKNOWN));
    EXPECT_TRUE(NTV2DeviceCanDoFrameBufferFormat(id, NTV2_FBF_10BIT_DPX));
    EXPECT_FALSE(NTV2DeviceCanDoFrameBufferFormat(id, NTV2_FBF_10BIT_YCBCR));
    EXPECT_FALSE(NTV2DeviceCanDoVideoFormat(id + 1000, NTV2_FORMAT_1080p_2500)); // no such model
    EXPECT_FALSE(card.SetVideoFormat(NTV2_FORMAT_1080p_2398));
    EXPECT_TRUE(card.SetVideoFormat(NTV2_FORMAT_1080p_2500));
    EXPECT_FALSE(card.SetFrameBufferFormat(NTV2_CHANNEL1, NTV2_FBF_24BIT_BGR));
    EXPECT_FALSE(card.SetSDIOutputStandard(2, NTV2_STANDARD_1080p)); // two outputs: 0 and 1
    EXPECT_TRUE(card.SetSDIOutputStandard(1, NTV2_STANDARD_1080p));
    auto const state = sditest::card("A1")->ajaState();
    // The refused 1080p_2398 left no trace; the state holds the format from the call that
    // succeeded.
    EXPECT_EQ(state.videoFormat, NTV2_FORMAT_1080p_2500);
    EXPECT_EQ(state.standard, NTV2_STANDARD_1080p);
}

// Settings made through the card must show in the simulation's state, and values outside the
// card's range must be refused.
TEST(CNTV2Card, ProgressiveStandardAndCardSettingsAreKept)
{
    sditest::configure(oneCard("wait"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    bool progressive = false;
    ASSERT_TRUE(card.SetVideoFormat(NTV2_FORMAT_1080psf_2398));
    ASSERT_TRUE(card.IsProgressiveStandard(progressive));
    EXPECT_FALSE(progressive);
    // The answer follows the standard and not just the video format: after the segmented format
    // gave false, setting the 1080p standard alone turns it to true.
    ASSERT_TRUE(card.SetStandard(NTV2_STANDARD_1080p));
    ASSERT_TRUE(card.IsProgressiveStandard(progressive));
    EXPECT_TRUE(progressive);
    EXPECT_TRUE(card.SetRegisterWriteMode(NTV2_REGWRITE_SYNCTOFIELD));
    EXPECT_TRUE(card.SetPCIAccessFrame(NTV2_CHANNEL2, 0, false));
    EXPECT_FALSE(card.SetOutputFrame(NTV2_CHANNEL1, 16)); // beyond the card's 16 buffers
    EXPECT_TRUE(card.SetOutputFrame(NTV2_CHANNEL1, 0));
    EXPECT_TRUE(card.SetAudioRate(NTV2_AUDIO_48K, NTV2_AUDIOSYSTEM_1));
    EXPECT_TRUE(card.SetNumberAudioChannels(2, NTV2_AUDIOSYSTEM_1));
    EXPECT_FALSE(card.SetAudioRate(NTV2_AUDIO_48K, NTV2_AUDIOSYSTEM_INVALID));
    EXPECT_TRUE(card.SetRP188Mode(NTV2_CHANNEL1, NTV2_RP188_OUTPUT));
    EXPECT_FALSE(card.SetMode(NTV2_CHANNEL_INVALID, NTV2_MODE_DISPLAY));
    auto const state = sditest::card("A1")->ajaState();
    // Index 0 is NTV2_CHANNEL1.
    EXPECT_EQ(state.channels[0].rp188Mode, NTV2_RP188_OUTPUT);
    EXPECT_EQ(state.channels[0].registerWriteMode, NTV2_REGWRITE_SYNCTOFIELD);
    EXPECT_EQ(state.audioChannels, 2u);
}

TEST(CNTV2Card, InjectedFailuresGiveFalseAndAreRecorded)
{
    sditest::configure(oneCard("wait"));
    auto const sim = sditest::card("A1");
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    // Runs before the failures are set, so its own initialisation succeeds and becomes the first
    // of the three recorded below.
    prepareOutput(card);
    // With a count of 1 the next transfer fails and the one after it works. Without a count, as on
    // the next line, both later calls fail.
    sim->injectFailure("AutoCirculateTransfer", 1);
    sim->injectFailure("AutoCirculateInitForOutput");
    std::vector<uint8_t> const frame(64, 0);
    EXPECT_FALSE(transfer(card, frame));
    EXPECT_TRUE(transfer(card, frame));
    EXPECT_FALSE(
        card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535));
    EXPECT_FALSE(
        card.AutoCirculateInitForOutput(NTV2_CHANNEL1, 0, NTV2_AUDIOSYSTEM_INVALID, 15, 1, 0, 65535));

    auto const transfers = sim->callsNamed("AutoCirculateTransfer");
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_FALSE(transfers[0].ok);
    // The channel, counted from 0, and the number of bytes.
    EXPECT_EQ(transfers[0].arguments, "0, 64");
    EXPECT_TRUE(transfers[1].ok);
    EXPECT_EQ(sim->frameCount(), 1u); // the failed transfer kept no frame
    auto const inits = sim->callsNamed("AutoCirculateInitForOutput");
    ASSERT_EQ(inits.size(), 3u);
    // Enumeration values are recorded as numbers here; the third one is the
    // NTV2_AUDIOSYSTEM_INVALID that prepareOutput passes.
    EXPECT_EQ(inits[0].arguments, "0, 0, 2, 15, 1, 0, 65535");
    EXPECT_TRUE(inits[0].ok);
    EXPECT_FALSE(inits[2].ok);
}

// The record is the simulation's account of how a program used the card, so the order of the calls
// and the text of their arguments both matter.
TEST(CNTV2Card, RecordsEveryCallWithItsArgumentsInOrder)
{
    sditest::configure(oneCard("wait"));
    CNTV2Card card;
    ASSERT_TRUE(card.Open(0));
    card.SetVideoFormat(NTV2_FORMAT_1080p_2500, true, false, NTV2_CHANNEL1);
    card.SetFrameBufferFormat(NTV2_CHANNEL2, NTV2_FBF_24BIT_BGR, true, 0, 0);
    card.SetSDIOutputStandard(1, NTV2_STANDARD_1080p);
    auto const calls = sditest::card("A1")->calls();
    // Open counts as a call of its own, ahead of the three setters.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].call, "Open");
    EXPECT_EQ(calls[1].call, "SetVideoFormat");
    // Formats are recorded by name without their prefix, channels as numbers from 0, and arguments
    // left at their defaults would be part of the text too.
    EXPECT_EQ(calls[1].arguments, "1080p_2500, true, false, 0");
    EXPECT_EQ(calls[2].arguments, "1, 24BIT_BGR, true, 0, 0");
    EXPECT_EQ(calls[3].arguments, "1, 2");
}
