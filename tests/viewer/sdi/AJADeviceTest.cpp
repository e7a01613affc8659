/*
 * Runs the AJA output device against a simulated card and checks what the card recorded. The
 * format tests need no card: they compare the conversion functions with tables and with the
 * simulation's own row lengths. The device tests describe a card in JSON, open an AJADevice on it,
 * and read the card's state, calls and frames back. The usual order is setupDevice, which programs
 * the card and starts it on two black frames, then enableVideoOut, which stops it again, and then
 * displayFrame, whose first call restarts playback and which waits while eight frames are
 * buffered.
 */
#include "viewer/sdi/AJADevice.h"
#include "viewer/sdi/AJAFormats.h"

#include "frames/sdi/DeviceSettings.h"
#include "platform/sdi/ntv2/NTV2Formats.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include "viewer/sdi/SdiLogLines.h"
#include "viewer/sdi/SimulatedCards.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace ZarnSDI;

namespace {

std::string ajaCard(char const* interrupt, char const* extra = "")
{
    // The extra text goes inside the card's object, so it must begin with a comma, as in , "hdr":
    // true. The short wait timeout keeps the test without interrupts quick, and the history of 64
    // is more than the 30 frames that the longest recording check reads back.
    return std::string(R"({"cards": [{"family": "aja", "name": "Kona 5", "serial": "AJ100", "outputs": 2)") +
           extra + R"(}], "interrupt": ")" + interrupt + R"(", "waitTimeoutMs": 5, "keepFrameBytes": false,
           "frameHistory": 64})";
}

std::shared_ptr<SdiSim::SimCard> configureAja(std::string const& json)
{
    // The serial number must be the one written by ajaCard, since the card is looked up by it.
    return configureSimulatedCard(json, "AJ100");
}

// The defaults discovery gives a new AJA card.
boost::shared_ptr<DeviceSettings> ajaDefaults()
{
    auto settings = boost::make_shared<DeviceSettings>();
    settings->type = DeviceSettings::DeviceKona;
    settings->serialNumber = "AJ100";
    // The integer casts matter because a value is read by its stored type. Format 3 is read as
    // Format1080p2398 and pixel type 0 as PixelRgb10Bit. The psf and restricted-range settings are
    // left out, which the fallback test depends on.
    settings->values = {{"output_channel", int32_t(0)},
                        {"output_format", int32_t(3)},
                        {"pixel_type", int32_t(0)},
                        {"burn_in_timecode", false},
                        {"hdr", false},
                        {"hdr_eotf", int32_t(2)},
                        {"hdr_primaries", int32_t(1)},
                        {"hdr_min_luma", int32_t(5)},
                        {"hdr_max_luma", int32_t(4000)},
                        {"hdr_max_cll", int32_t(10000)},
                        {"hdr_max_fall", int32_t(400)}};
    return settings;
}

std::string timecodeText(int frame)
{
    char text[16];
    // Counts 24 frames to the second from 01:00:00:00, so frame 25 gives 01:00:01:01. The seconds
    // wrap after 1440 frames without carrying into the minutes, far beyond what these tests send.
    // The eleven characters and the end mark fit in 16.
    std::snprintf(text, sizeof text, "01:00:%02d:%02d", frame / 24 % 60, frame % 24);
    return text;
}

uint32_t bufferLevel(SdiSim::SimCard& card)
{
    // Asks the card each time, so the result is the level at the moment of the call.
    return card.ajaState().channels[0].bufferLevel;
}

} // namespace

TEST(AJAFormats, PixelTypesAndFrameBufferFormats)
{
    struct Row
    {
        PixelType type;
        NTV2FrameBufferFormat format;
    };
    // Each pair is checked in both directions, so no two pixel types may share a buffer format.
    Row const rows[] = {{PixelRgb10Bit, NTV2_FBF_10BIT_DPX},
                        {PixelRgb8Bit, NTV2_FBF_24BIT_BGR},
                        {PixelYuv422_10Bit, NTV2_FBF_10BIT_YCBCR},
                        {PixelYuv422_8Bit, NTV2_FBF_8BIT_YCBCR}};
    for (auto const& row : rows) {
        EXPECT_EQ(AJA::zarnSdiPixelTypeToAJABufferformat(row.type), row.format);
        EXPECT_EQ(AJA::ajaBufferFormatToZarnSdiPixelType(row.format), row.type);
    }
    // The first value past the four pixel types must throw. ADD_FAILURE is reached only if it does
    // not, and the message is compared letter by letter, so a changed text has to be changed here
    // too.
    try {
        AJA::zarnSdiPixelTypeToAJABufferformat(PixelType(4));
        ADD_FAILURE();
    } catch (AJA::InvalidPixelTypeException const& e) {
        EXPECT_STREQ(e.what(), "Invalid Pixel Type.  Supported Pixel types are 8Bit BGRA and 10Bit DPX");
    }
    try {
        AJA::ajaBufferFormatToZarnSdiPixelType(NTV2_FBF_INVALID);
        ADD_FAILURE();
    } catch (AJA::InvalidPixelTypeException const& e) {
        EXPECT_STREQ(e.what(), "Unkonwn pixel type");
    }
}

TEST(AJAFormats, FrameSizesAt1080)
{
    // Ten-bit YCbCr packs 48 pixels into 128 bytes: 1920 / 48 × 128 = 5120 bytes a row, times 1080
    // rows. The others are plain products of 1920 × 1080 with 3, 4 and 2 bytes a pixel.
    EXPECT_EQ(AJA::frameSizeForPixelType(PixelYuv422_10Bit, NTV2_FORMAT_1080p_2398), 5529600);
    EXPECT_EQ(AJA::frameSizeForPixelType(PixelRgb8Bit, NTV2_FORMAT_1080p_2398), 6220800);
    EXPECT_EQ(AJA::frameSizeForPixelType(PixelRgb10Bit, NTV2_FORMAT_1080p_2398), 8294400);
    EXPECT_EQ(AJA::frameSizeForPixelType(PixelYuv422_8Bit, NTV2_FORMAT_1080p_2398), 4147200);
    // The card's own row length agrees for every layout.
    for (auto const format :
         {NTV2_FBF_10BIT_DPX, NTV2_FBF_24BIT_BGR, NTV2_FBF_10BIT_YCBCR, NTV2_FBF_8BIT_YCBCR}) {
        // The widths 1280, 2048 and 4096 are not multiples of 48, so the ten-bit YCbCr rows need
        // padding here, which 1920 = 40 × 48 does not.
        for (auto const video : {NTV2_FORMAT_720p_5000, NTV2_FORMAT_2K_2398, NTV2_FORMAT_4x2048x1080p_2500}) {
            EXPECT_EQ(
                uint32_t(AJA::frameSizeForPixelType(AJA::ajaBufferFormatToZarnSdiPixelType(format), video)),
                SdiSim::ntv2RowBytes(format, GetDisplayWidth(video)) * GetDisplayHeight(video));
        }
    }
}

TEST(AJAFormats, VideoFormatsBothWays)
{
    EXPECT_EQ(AJA::zarnSdiVideoFormatToAJAVideoFormat(Format1080p25, true), NTV2_FORMAT_1080psf_2500_2);
    EXPECT_EQ(AJA::ntv2VideoFormatToZarnSdiOutputFormat(NTV2_FORMAT_1080psf_2500_2), Format1080p25);
    // A request for PsF is not always honoured: this format stays progressive. In the other
    // direction the segmented variant still maps to the same output format.
    EXPECT_EQ(AJA::zarnSdiVideoFormatToAJAVideoFormat(Format4xHD25, true), NTV2_FORMAT_4x1920x1080p_2500);
    EXPECT_EQ(AJA::ntv2VideoFormatToZarnSdiOutputFormat(NTV2_FORMAT_4x1920x1080psf_2500), Format4xHD25);
    EXPECT_EQ(AJA::zarnSdiVideoFormatToAJAVideoFormat(Format720p5994, true), NTV2_FORMAT_720p_5994);
    EXPECT_EQ(AJA::zarnSdiVideoFormatToAJAVideoFormat(Format4K24, true), NTV2_FORMAT_4x2048x1080psf_2400);
    EXPECT_EQ(AJA::zarnSdiVideoFormatToAJAVideoFormat(Format2K15, false), NTV2_FORMAT_2K_1500);
    EXPECT_EQ(AJA::ntv2VideoFormatToZarnSdiOutputFormat(NTV2_FORMAT_UNKNOWN), FormatUnknown);
    for (int format = 0; format <= 41; ++format) {
        // These numbers have no NTV2 counterpart: 11 to 14, 22 to 24, and everything from 28 on.
        // The loop runs past the gaps so that an unmapped number must give NTV2_FORMAT_UNKNOWN and
        // not a neighbouring format.
        bool const none = (format >= 11 && format <= 14) || (format >= 22 && format <= 24) || format >= 28;
        for (bool const psf : {false, true}) {
            NTV2VideoFormat const video = AJA::zarnSdiVideoFormatToAJAVideoFormat(OutputFormat(format), psf);
            EXPECT_EQ(video == NTV2_FORMAT_UNKNOWN, none) << format;
            if (!none) {
                // Segmented and progressive variants come back as one output format, so the way
                // back loses the PsF choice; the device has to remember it separately.
                EXPECT_EQ(AJA::ntv2VideoFormatToZarnSdiOutputFormat(video), format) << format;
                // Only the formats 3 to 7, 19, 20 and 25 to 27 have a segmented variant. For the
                // rest the flag is ignored and a progressive format is returned.
                EXPECT_EQ(SdiSim::ntv2IsSegmented(video),
                          psf && ((format >= 3 && format <= 7) || format == 19 || format == 20 ||
                                  (format >= 25 && format <= 27)))
                    << format;
            }
        }
    }
}

TEST(AJAFormats, TimecodeFormatFollowsTheRate)
{
    struct Row
    {
        NTV2VideoFormat video;
        TimecodeFormat timecode;
    };
    // Rates of 23.98 and 15 count in 24 fps timecode, while 29.97 and 59.94 get the DF formats.
    // Whether the picture is segmented makes no difference, and an unknown format gives an unknown
    // timecode.
    Row const rows[] = {
        {NTV2_FORMAT_1080p_2398, TimecodeFormat24fps},
        {NTV2_FORMAT_4x2048x1080psf_2400, TimecodeFormat24fps},
        {NTV2_FORMAT_2K_1500, TimecodeFormat24fps},
        {NTV2_FORMAT_1080psf_2500_2, TimecodeFormat25fps},
        {NTV2_FORMAT_4x1920x1080psf_2500, TimecodeFormat25fps},
        {NTV2_FORMAT_1080p_3000, TimecodeFormat30fps},
        {NTV2_FORMAT_1080psf_2997_2, TimecodeFormat30fpsDF},
        {NTV2_FORMAT_720p_5000, TimecodeFormat50fps},
        {NTV2_FORMAT_1080p_6000_B, TimecodeFormat60fps},
        {NTV2_FORMAT_720p_5994, TimecodeFormat60fpsDF},
        {NTV2_FORMAT_UNKNOWN, TimecodeFormatUnknown},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(AJA::nvt2VideoFormatToTimecodeFormat(row.video), row.timecode) << row.video;
    }
}

TEST(AJADevice, ClaimsTheCardAndGivesItBack)
{
    auto const card = configureAja(ajaCard("wait", R"(, "driverVersion": "16.2.0")"));
    // The log capture begins before the device is made, because the driver version is logged by
    // the constructor.
    sditest::SdiLogLines log;
    {
        // The inner scope ends the device's life, so that the checks below see what its destructor
        // leaves on the card.
        AJA::AJADevice device(0, 2);
        EXPECT_TRUE(log.contains("AJA Driver Version 16.2.0"));
        auto const state = card->ajaState();
        EXPECT_EQ(state.taskMode, NTV2_STANDARD_TASKS);
        // Checked as an assertion because the next line reads the optional's content, which must
        // not be done when it is empty.
        ASSERT_TRUE(state.streamOwner);
        EXPECT_EQ(state.streamOwner->first, 0x504C58u);
        EXPECT_EQ(device.productName(), "AJA Kona 5");
        EXPECT_EQ(device.productSerial(), "AJ100");
        EXPECT_EQ(device.numberOfOutputChannels(), 2);
        EXPECT_EQ(device.deviceType(), 0);
    }
    auto const state = card->ajaState();
    // The destructor does not put back an earlier task mode but turns the tasks off. It also gives
    // up the stream, and an open count of 0 shows that each open was matched by a close.
    EXPECT_EQ(state.taskMode, NTV2_DISABLE_TASKS);
    EXPECT_FALSE(state.streamOwner);
    EXPECT_EQ(state.openCount, 0);
}

TEST(AJADevice, SetUpProgramsTheCardAndPrimesItWithBlack)
{
    auto const card = configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    device.setupDevice(ajaDefaults());
    EXPECT_EQ(device.videoFormat(), Format1080p2398);
    EXPECT_EQ(device.pixelFormat(), PixelRgb10Bit);
    EXPECT_EQ(device.frameSize(), 8294400);
    // Set-up alone already starts the output: the card is running on the black frames before
    // enableVideoOut has been called.
    EXPECT_TRUE(device.isPlaying());
    auto const state = card->ajaState();
    EXPECT_EQ(state.videoFormat, NTV2_FORMAT_1080p_2398);
    EXPECT_EQ(state.channels[0].frameBufferFormat, NTV2_FBF_10BIT_DPX);
    EXPECT_EQ(state.channels[0].rp188Mode, NTV2_RP188_OUTPUT);
    EXPECT_EQ(state.channels[0].autoCirculate, NTV2_AUTOCIRCULATE_RUNNING);
    auto const frames = card->frames();
    // Exactly two frames are queued, each of full size with a zero timecode: 1920 × 1080 × 4 =
    // 8294400 bytes.
    ASSERT_EQ(frames.size(), 2u);
    for (auto const& frame : frames) {
        EXPECT_EQ(frame.timecode, "00:00:00:00");
        EXPECT_EQ(frame.size, 8294400u);
        EXPECT_EQ(frame.format, "10BIT_DPX");
    }
}

TEST(AJADevice, EveryFrameCarriesItsTimecodeAsTheCardRecordsIt)
{
    auto const card = configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    auto settings = ajaDefaults();
    settings->values["pixel_type"] = int32_t(PixelYuv422_8Bit);
    device.setupDevice(settings);
    // Enabling resets the output, so the device is enabled but not playing until the first frame
    // is sent.
    device.enableVideoOut();
    ASSERT_TRUE(device.isEnabled());
    EXPECT_FALSE(device.isPlaying());
    // Drops the black frames from the recording, so that entry i below is frame i of the loop.
    card->clearFrames();

    std::vector<uint8_t> const frame(size_t(device.frameSize()), 0x40);
    // Thirty frames are more than the card buffers, so the sender has to wait on the way, and they
    // pass frame 24, where the timecode's second changes.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(device.displayFrame(uint32_t(i), frame.data(), uint32_t(frame.size()), timecodeText(i)))
            << i;
        // The level is checked after every frame, since a sender that went over the limit only for
        // a moment would not show at the end.
        EXPECT_LE(bufferLevel(*card), AJA::AJADevice::kMaxBufferedFrames);
    }
    auto const recorded = card->frames();
    ASSERT_EQ(recorded.size(), 30u);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(recorded[size_t(i)].timecode, timecodeText(i)) << i;
        EXPECT_EQ(recorded[size_t(i)].format, "8BIT_YCBCR");
    }
    // The first displayFrame started the card again without a separate call.
    EXPECT_EQ(card->ajaState().channels[0].autoCirculate, NTV2_AUTOCIRCULATE_RUNNING);
    // The card paced the sender: it waited for interrupts once eight frames were buffered.
    EXPECT_FALSE(card->callsNamed("WaitForOutputVerticalInterrupt").empty());
}

TEST(AJADevice, RefusesAFrameOfTheWrongSize)
{
    auto const card = configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    device.setupDevice(ajaDefaults());
    card->clearFrames();
    sditest::SdiLogLines log;
    // One byte too many is allocated, so that both the longer and the shorter length passed below
    // stay within the vector.
    std::vector<uint8_t> const frame(size_t(device.frameSize()) + 1, 0);
    EXPECT_FALSE(device.displayFrame(5, frame.data(), uint32_t(frame.size()), "00:00:00:05"));
    // The vector's size less 2 is one byte short of a frame. With one byte over and one under both
    // refused, only the exact size can pass.
    EXPECT_FALSE(device.displayFrame(5, frame.data(), uint32_t(frame.size() - 2), "00:00:00:05"));
    EXPECT_EQ(log.count("Invalid buffer size. "), 2);
    EXPECT_TRUE(card->frames().empty());
}

TEST(AJADevice, AWaitWithoutInterruptsGivesUpAfterItsLimit)
{
    // Without interrupts the simulated card never takes a frame off its buffer, so the level only
    // rises. Set-up still succeeds, because two black frames are below the limit.
    auto const card = configureAja(ajaCard("none"));
    AJA::AJADevice device(0, 2);
    device.setupDevice(ajaDefaults());
    ASSERT_TRUE(device.isPlaying());
    std::vector<uint8_t> const frame(size_t(device.frameSize()), 0);
    sditest::SdiLogLines log;
    // Two black frames are on the card; six more fit before the limit of eight.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(device.displayFrame(uint32_t(i), frame.data(), uint32_t(frame.size()), timecodeText(i)));
    }
    EXPECT_EQ(bufferLevel(*card), 8u);
    // The seventh frame finds the buffer full. The wait ends at its limit, the call returns false,
    // and the frame is not queued, so the level stays at eight.
    EXPECT_FALSE(device.displayFrame(6, frame.data(), uint32_t(frame.size()), timecodeText(6)));
    EXPECT_TRUE(log.contains("Timed out waiting for the AJA device to take a frame."));
    EXPECT_EQ(bufferLevel(*card), 8u);
}

TEST(AJADevice, EnablingAgainRestartsPlayback)
{
    auto const card = configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    device.setupDevice(ajaDefaults());
    device.enableVideoOut();
    std::vector<uint8_t> const frame(size_t(device.frameSize()), 0);
    ASSERT_TRUE(device.displayFrame(1, frame.data(), uint32_t(frame.size()), "00:00:00:01"));
    ASSERT_TRUE(device.isPlaying());
    // Set-up and the first frame have started the card already, so later starts are counted from
    // here.
    auto const starts = card->callsNamed("AutoCirculateStart").size();

    device.enableVideoOut();
    EXPECT_FALSE(device.isPlaying());
    // The channel is set up but not yet running; it is the next frame that starts it, and with
    // exactly one more start call.
    EXPECT_EQ(card->ajaState().channels[0].autoCirculate, NTV2_AUTOCIRCULATE_INITIALIZING);
    ASSERT_TRUE(device.displayFrame(2, frame.data(), uint32_t(frame.size()), "00:00:00:02"));
    EXPECT_EQ(card->callsNamed("AutoCirculateStart").size(), starts + 1);
    EXPECT_EQ(card->ajaState().channels[0].autoCirculate, NTV2_AUTOCIRCULATE_RUNNING);
    // Seventeen more frames go beyond the limit of eight, so they succeed only if the restarted
    // card really takes frames off its buffer.
    for (int i = 3; i < 20; ++i) {
        EXPECT_TRUE(device.displayFrame(uint32_t(i), frame.data(), uint32_t(frame.size()), timecodeText(i)));
    }
}

TEST(AJADevice, HdmiHdrValuesReachTheCard)
{
    auto const card = configureAja(ajaCard("wait", R"(, "hdr": true)"));
    AJA::AJADevice device(0, 2);
    device.setupDevice(ajaDefaults());
    ASSERT_TRUE(device.isHdrAvailable());
    // The setters give the device its values, setHdrFormat passes them to the card as one set, and
    // setHdrEnabled then switches the HDMI signalling on.
    device.setHdrPrimariesIndex(PrimariesBt2020);
    device.setHdrEotfIndex(EotfHlg);
    device.setHdrMinLumaAmount(50);
    device.setHdrMaxLumaAmount(1000);
    device.setHdrMaxCllAmount(70000); // kept to its low 16 bits
    device.setHdrMaxFallAmount(300);
    device.setHdrFormat();
    device.setHdrEnabled(true);

    auto const state = card->ajaState();
    EXPECT_TRUE(state.hdmiHdr);
    EXPECT_FALSE(state.hdmiConstantLuminance);
    ASSERT_TRUE(state.hdrValues);
    // The colour primaries are compared with the NTV2 library's own BT.2020 defaults, so no
    // coordinates need to be written here.
    NTV2HDRValues bt2020;
    bt2020.setHDRDefaultsForBT2020();
    EXPECT_EQ(state.hdrValues->redPrimaryX, bt2020.redPrimaryX);
    EXPECT_EQ(state.hdrValues->whitePointY, bt2020.whitePointY);
    EXPECT_EQ(state.hdrValues->electroOpticalTransferFunction, 3);
    EXPECT_EQ(state.hdrValues->minMasteringLuminance, 50);
    EXPECT_EQ(state.hdrValues->maxMasteringLuminance, 1000);
    // The card's field has 16 bits: 70000 − 65536 = 4464 arrives there. The device keeps the full
    // 70000, as the getter shows below.
    EXPECT_EQ(state.hdrValues->maxContentLightLevel, uint16_t(70000));
    EXPECT_EQ(state.hdrValues->maxFrameAverageLightLevel, 300);
    EXPECT_EQ(device.getHdrMaxCllAmount(), 70000);

    // Changing the primaries has to be followed by setHdrFormat again for the card to get the new
    // values.
    device.setHdrPrimariesIndex(PrimariesDciP3D65);
    device.setHdrFormat();
    NTV2HDRValues p3;
    p3.setHDRDefaultsForDCIP3();
    EXPECT_EQ(card->ajaState().hdrValues->redPrimaryX, p3.redPrimaryX);

    device.enableVideoOut();
    std::vector<uint8_t> const frame(size_t(device.frameSize()), 0);
    ASSERT_TRUE(device.displayFrame(1, frame.data(), uint32_t(frame.size()), "00:00:00:01"));
    // Each part is tested before the next line reads it, since there may be no last frame or no
    // HDR data with it. The data travels with the frame as well as in the card's state.
    ASSERT_TRUE(card->lastFrame() && card->lastFrame()->hdr);
    EXPECT_EQ(card->lastFrame()->hdr->eotf, 3);
    device.setHdrEnabled(false);
    EXPECT_FALSE(card->ajaState().hdmiHdr);
    EXPECT_FALSE(device.useHdr());
}

TEST(AJADevice, SetUpReadsItsSettingsWithFallbacks)
{
    auto const card = configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    sditest::SdiLogLines log;

    // Settings for another make of card are ignored as a whole. The log is cleared first because
    // the constructor has already called the card.
    auto other = ajaDefaults();
    other->type = DeviceSettings::DeviceBlackMagic;
    card->log().clear();
    device.setupDevice(other);
    EXPECT_TRUE(card->calls().empty());

    auto settings = ajaDefaults();
    // Text where a number is expected cannot be read, so the device logs it and falls back to
    // 4000. The number that ajaDefaults had here is overwritten, so the 4000 checked below is the
    // device's own fallback.
    settings->values["hdr_max_luma"] = std::string("bright");
    settings->values["output_format"] = int32_t(Format1080p25);
    settings->values["pixel_type"] = int32_t(PixelYuv422_10Bit);
    settings->values["psf"] = true;
    device.setupDevice(settings);
    // The missing setting is reported once, not twice, which also shows that the ignored settings
    // above were never read.
    EXPECT_EQ(log.count("Exception setting up SMPTE Restricted: "), 1);
    EXPECT_EQ(log.count("Exception setting up HDR Max Luminance: "), 1);
    EXPECT_EQ(log.count("Exception setting up PsF format: "), 0);
    EXPECT_FALSE(device.smpteRestrictedRange());
    EXPECT_TRUE(device.usePsF());
    EXPECT_EQ(device.getHdrMaxLumaAmount(), 4000);
    // The PsF flag changes only the card's format. The device still reports Format1080p25.
    EXPECT_EQ(card->ajaState().videoFormat, NTV2_FORMAT_1080psf_2500_2);
    EXPECT_EQ(device.videoFormat(), Format1080p25);
    EXPECT_EQ(device.frameSize(), 5529600);

    auto broken = ajaDefaults();
    // The output channel has no fallback: without it the error reaches the caller of setupDevice.
    broken->values.erase("output_channel");
    EXPECT_THROW(device.setupDevice(broken), DeviceSettings::ValueError);
}

TEST(AJADevice, FailedAutocirculateLeavesOutputOff)
{
    auto const card = configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    // The failure is planted after the device is made, so only set-up and what follows can meet
    // it.
    card->injectFailure("AutoCirculateInitForOutput");
    sditest::SdiLogLines log;
    // Set-up does not throw on this failure. It logs it and sends no black frames, so a caller has
    // to look at isPlaying or isEnabled.
    device.setupDevice(ajaDefaults());
    EXPECT_TRUE(log.contains("Error initializing the AJA output device"));
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(card->frameCount(), 0u);
    device.enableVideoOut();
    EXPECT_FALSE(device.isEnabled());
    EXPECT_TRUE(log.contains("Unable to start video out on AJA device."));
}

TEST(AJADevice, FormatSupportFollowsTheCard)
{
    configureAja(ajaCard("wait", R"(, "videoFormats": ["1080p_2398", "1080psf_2500_2", "4x1920x1080p_2500"],
                                   "frameBufferFormats": ["10BIT_DPX", "10BIT_YCBCR"])"));
    AJA::AJADevice device(0, 2);
    EXPECT_TRUE(device.supportsVideoFormat(Format1080p2398, PixelRgb10Bit, false));
    EXPECT_FALSE(device.supportsVideoFormat(Format1080p2398, PixelRgb8Bit, false));
    // The answer depends on the PsF flag too: the card lists 1080p at 23.98 but not its segmented
    // variant.
    EXPECT_FALSE(device.supportsVideoFormat(Format1080p2398, PixelRgb10Bit, true));
    EXPECT_TRUE(device.supportsVideoFormat(Format1080p25, PixelYuv422_10Bit, true));
    // PsF is asked for but this format has only the progressive mapping, which is on the card's
    // list, so the answer is yes.
    EXPECT_TRUE(device.supportsVideoFormat(Format4xHD25, PixelYuv422_10Bit, true));
    // Numbers without an NTV2 format are unsupported and give false, whereas an invalid pixel type
    // below throws.
    for (int format : {11, 14, 22, 24, 28, 39, 40}) {
        EXPECT_FALSE(device.supportsVideoFormat(OutputFormat(format), PixelRgb10Bit, false)) << format;
    }
    EXPECT_THROW(device.supportsVideoFormat(Format1080p2398, PixelType(4), false),
                 AJA::InvalidPixelTypeException);
    // Unlike supportsVideoFormat, the setter accepts an invalid pixel type without throwing, and
    // the device then works with ten-bit YCbCr.
    device.setPixelFormat(PixelType(7));
    EXPECT_EQ(device.pixelFormat(), PixelYuv422_10Bit);
}

TEST(AJADevice, ReportsTheAverageTransferTimeEveryHundredFrames)
{
    configureAja(ajaCard("wait"));
    AJA::AJADevice device(0, 2);
    auto settings = ajaDefaults();
    settings->values["pixel_type"] = int32_t(PixelYuv422_8Bit);
    settings->values["output_format"] = int32_t(Format720p50);
    device.setupDevice(settings);
    sditest::SdiLogLines log;
    std::vector<uint8_t> const frame(size_t(device.frameSize()), 0);
    // Two black frames were transferred already.
    for (int i = 0; i < 97; ++i) {
        ASSERT_TRUE(device.displayFrame(uint32_t(i), frame.data(), uint32_t(frame.size()), "00:00:00:00"));
    }
    EXPECT_EQ(log.count("Avg transfer time over 100 frames: "), 0);
    ASSERT_TRUE(device.displayFrame(98, frame.data(), uint32_t(frame.size()), "00:00:00:00"));
    EXPECT_EQ(log.count("Avg transfer time over 100 frames: "), 1);
    // Another 99 bring the total to 199, so the second report is not due yet. The frame numbers
    // start again at 0 here, and the device takes them all the same.
    for (int i = 0; i < 99; ++i) {
        ASSERT_TRUE(device.displayFrame(uint32_t(i), frame.data(), uint32_t(frame.size()), "00:00:00:00"));
    }
    EXPECT_EQ(log.count("Avg transfer time over 100 frames: "), 1);
}
