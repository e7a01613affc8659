/*
 * Checks the DeckLink output device, its format tables and its HDR frame wrapper against a
 * simulated card. A test that needs a device describes the card in JSON, configures the simulation
 * with it and then opens the device through the DeckLink iterator, so the configuration has to
 * come first. Settings enter through setupDevice and pictures through displayFrame. Results are
 * read back from the card's recorded state, its last frame or the captured log lines. Failures are
 * injected on the card by call name, to see what the device reports and which state it keeps.
 */
#include "viewer/sdi/DeckLinkDevice.h"
#include "viewer/sdi/DeckLinkFormats.h"
#include "viewer/sdi/DeckLinkHDR.h"

#include "frames/sdi/DeviceSettings.h"
#include "platform/sdi/decklink/DeckLinkAPI.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include "viewer/sdi/SdiLogLines.h"
#include "viewer/sdi/SimulatedCards.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ZarnSDI;

namespace {

// The extra text lands inside the card's JSON object straight after the hdr entry, so it must
// start with a comma, as in , "attributes": false. Neither argument is escaped, so a quote or
// backslash in the name would break the JSON.
std::string deckLinkCard(char const* name, char const* extra = "")
{
    // keepFrameBytes has to be true here because a test compares the shown picture byte for byte
    // with the one it sent.
    return std::string(R"({"cards": [{"family": "decklink", "name": ")") + name +
           R"(", "serial": "DL1", "hdr": true)" + extra +
           R"(}], "interrupt": "wait", "keepFrameBytes": true, "frameHistory": 4})";
}

// Looks the card up by the serial that deckLinkCard writes, so the two literals must change
// together.
std::shared_ptr<SdiSim::SimCard> configureDeckLink(std::string const& json)
{
    return configureSimulatedCard(json, "DL1");
}

// The first card's device, made the way discovery makes it.
std::unique_ptr<Blackmagic::DeckLinkDevice> openDevice()
{
    // The checks in this helper are EXPECT and not ASSERT, because a fatal assertion returns void
    // and cannot be used in a function that returns a value.
    IDeckLinkIterator* const iterator = CreateDeckLinkIteratorInstance();
    EXPECT_TRUE(iterator);
    if (!iterator) {
        return nullptr;
    }
    IDeckLink* deckLink = nullptr;
    EXPECT_EQ(iterator->Next(&deckLink), S_OK);
    iterator->Release();
    char const* name = nullptr;
    deckLink->GetDisplayName(&name);
    // The name is copied before DeckLinkReleaseString gives the SDK's string back; reading it
    // afterwards would touch released memory.
    std::string const text = name ? name : "";
    DeckLinkReleaseString(name);
    IDeckLinkOutput* output = nullptr;
    IDeckLinkConfiguration* configuration = nullptr;
    // QueryInterface hands out a reference of its own, so the output and configuration stay valid
    // after deckLink is released. Those two references go to the device and are not released here.
    EXPECT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, reinterpret_cast<void**>(&output)), S_OK);
    deckLink->QueryInterface(IID_IDeckLinkConfiguration, reinterpret_cast<void**>(&configuration));
    deckLink->Release();
    return std::make_unique<Blackmagic::DeckLinkDevice>(output, configuration, text);
}

// The defaults give 1080p at 23.98 with 10-bit RGB, a frame of 7680 * 1080 bytes, which is the
// size that the tests calling this without arguments send. The map is typed: numbers must be
// int32_t and flags bool, since setupDevice does not convert one into the other.
boost::shared_ptr<DeviceSettings> deckLinkSettings(int format = Format1080p2398,
                                                   int pixelType = PixelRgb10Bit)
{
    auto settings = boost::make_shared<DeviceSettings>();
    settings->type = DeviceSettings::DeviceBlackMagic;
    settings->values = {{"output_channel", int32_t(0)},
                        {"output_format", int32_t(format)},
                        {"pixel_type", int32_t(pixelType)},
                        {"smpte_restricted", false},
                        {"psf", false},
                        {"hdr", false}};
    return settings;
}

// The term i * 7 alone repeats every 256 bytes, so rows would look alike; i / 4096 adds one for
// every 4096 bytes. With rows of 5120 bytes, row 0 starts with 0 and row 1 with 1 (5120 * 7 is a
// multiple of 256, plus 5120 / 4096 = 1), so swapped or repeated rows show up in a comparison.
std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(i * 7 + i / 4096);
    }
    return bytes;
}

} // namespace

// Pins the pixel format mapping in both directions, then the row sizes that the frame size check
// builds on.
TEST(DeckLinkFormats, PixelFormatsAndRowBytes)
{
    EXPECT_EQ(Blackmagic::zarnSdiPixelTypeToBlackmagicPixelFormat(PixelRgb10Bit),
              DeckLinkPixelFormat10BitRGB);
    EXPECT_EQ(Blackmagic::zarnSdiPixelTypeToBlackmagicPixelFormat(PixelRgb8Bit), DeckLinkPixelFormat8BitBGRA);
    EXPECT_EQ(Blackmagic::zarnSdiPixelTypeToBlackmagicPixelFormat(PixelYuv422_10Bit),
              DeckLinkPixelFormat10BitYUV);
    EXPECT_EQ(Blackmagic::zarnSdiPixelTypeToBlackmagicPixelFormat(PixelYuv422_8Bit),
              DeckLinkPixelFormat8BitYUV);
    // Values outside the tables fall back to 8-bit RGB in both directions instead of failing.
    EXPECT_EQ(Blackmagic::zarnSdiPixelTypeToBlackmagicPixelFormat(PixelType(9)), DeckLinkPixelFormat8BitBGRA);
    EXPECT_EQ(Blackmagic::blackmagicPixelFormatToZarnSdiPixelType(fourCC("ABCD")), PixelRgb8Bit);
    EXPECT_EQ(Blackmagic::blackmagicPixelFormatToZarnSdiPixelType(DeckLinkPixelFormat8BitYUV),
              PixelYuv422_8Bit);
    EXPECT_EQ(Blackmagic::bytesPerPixel(DeckLinkPixelFormat8BitYUV), 2);
    // This 4 is not a factor for row sizes. 10-bit YUV packs 6 pixels into 16 bytes, so a row of
    // 1920 pixels takes 1920 / 6 * 16 = 5120 bytes, not 7680.
    EXPECT_EQ(Blackmagic::bytesPerPixel(DeckLinkPixelFormat10BitYUV), 4);

    using Blackmagic::rowBytesForDisplayMode;
    EXPECT_EQ(rowBytesForDisplayMode(DeckLinkMode1080p25, DeckLinkPixelFormat10BitYUV), 5120);
    // 10-bit RGB takes 4 bytes a pixel: 1920 * 4 = 7680, 1280 * 4 = 5120 and 2048 * 4 = 8192.
    EXPECT_EQ(rowBytesForDisplayMode(DeckLinkMode1080p25, DeckLinkPixelFormat10BitRGB), 7680);
    EXPECT_EQ(rowBytesForDisplayMode(DeckLinkMode720p50, DeckLinkPixelFormat10BitRGB), 5120);
    EXPECT_EQ(rowBytesForDisplayMode(DeckLinkMode720p50, DeckLinkPixelFormat8BitYUV), 2560);
    EXPECT_EQ(rowBytesForDisplayMode(DeckLinkMode2K2398, DeckLinkPixelFormat10BitRGB), 8192);
    // What the card expects of a row, for every pixel format at every width of the table.
    for (int format = 0; format < kOutputFormatCount; ++format) {
        // Two formats have no DeckLink mode and arrive here as DeckLinkModeUnknown. They are still
        // compared, at the fallback width of 1920.
        DeckLinkDisplayMode const mode =
            Blackmagic::zarnSdiVideoFormatToBlackmagicDisplayMode(OutputFormat(format));
        for (auto const pixel : {DeckLinkPixelFormat10BitRGB, DeckLinkPixelFormat8BitBGRA,
                                 DeckLinkPixelFormat10BitYUV, DeckLinkPixelFormat8BitYUV}) {
            EXPECT_EQ(uint32_t(rowBytesForDisplayMode(mode, pixel)),
                      SdiSim::deckLinkRowBytes(pixel, uint32_t(Blackmagic::widthForDisplayMode(mode))));
        }
    }
}

TEST(DeckLinkFormats, DisplayModesAndTheirSizes)
{
    using namespace Blackmagic;
    EXPECT_EQ(zarnSdiVideoFormatToBlackmagicDisplayMode(Format2KHD15), DeckLinkModeUnknown);
    EXPECT_EQ(zarnSdiVideoFormatToBlackmagicDisplayMode(Format2K15), DeckLinkModeUnknown);
    EXPECT_EQ(zarnSdiVideoFormatToBlackmagicDisplayMode(FormatUnknown), DeckLinkModeUnknown);
    EXPECT_EQ(zarnSdiVideoFormatToBlackmagicDisplayMode(Format1080p2398), DeckLinkMode1080p2398);
    EXPECT_EQ(zarnSdiVideoFormatToBlackmagicDisplayMode(Format8KDCI30), DeckLinkMode8KDCI30);
    DeckLinkDisplayMode const mode16 = zarnSdiVideoFormatToBlackmagicDisplayMode(Format2K2398);
    EXPECT_EQ(widthForDisplayMode(mode16), 2048);
    EXPECT_EQ(heightForDisplayMode(mode16), 1556);
    // An unknown mode answers with 1920 by 1080 and not with zero, so a caller cannot detect it by
    // its size.
    EXPECT_EQ(widthForDisplayMode(DeckLinkModeUnknown), 1920);
    EXPECT_EQ(heightForDisplayMode(fourCC("zzzz")), 1080);
    EXPECT_EQ(pixelCountForDisplayMode(DeckLinkMode8KDCI24), 8192 * 4320);
    // An interlaced mode is reported as the progressive format of the same number, so 1080i50
    // comes back as 1080p50 and the interlacing is lost.
    EXPECT_EQ(blackmagicDisplayModeToZarnSdiOutputFormat(DeckLinkMode1080i50), Format1080p50);
    EXPECT_EQ(blackmagicDisplayModeToZarnSdiOutputFormat(DeckLinkMode1080i5994), Format1080p5994);
    EXPECT_EQ(blackmagicDisplayModeToZarnSdiOutputFormat(DeckLinkMode1080i60), Format1080p60);
    EXPECT_EQ(blackmagicDisplayModeToZarnSdiOutputFormat(DeckLinkModeUnknown), FormatUnknown);
    EXPECT_EQ(blackmagicDisplayModeToZarnSdiOutputFormat(fourCC("zzzz")), FormatUnknown);
    for (int format = 0; format < kOutputFormatCount; ++format) {
        DeckLinkDisplayMode const mode = zarnSdiVideoFormatToBlackmagicDisplayMode(OutputFormat(format));
        if (mode == DeckLinkModeUnknown) {
            // Only these two formats may lack a mode. A format added to the enumeration without a
            // mapping fails here.
            EXPECT_TRUE(format == 11 || format == 15) << format;
            continue;
        }
        // Going from format to mode and back must return the same format, so no two formats with a
        // mode may share one.
        EXPECT_EQ(blackmagicDisplayModeToZarnSdiOutputFormat(mode), format);
        // The card layer's own table of pictures agrees.
        auto const info = SdiSim::deckLinkDisplayModeInfo(mode);
        ASSERT_TRUE(info) << format;
        EXPECT_EQ(uint32_t(widthForDisplayMode(mode)), info->width) << format;
        EXPECT_EQ(uint32_t(heightForDisplayMode(mode)), info->height) << format;
    }
}

TEST(DeckLinkDevice, SerialIsTheHashOfTheName)
{
    // The literal pins the hash itself, not just its stability within a run. Settings records are
    // looked up by serial, so a different hash would no longer match serials that were stored
    // before.
    EXPECT_EQ(Blackmagic::DeckLinkDevice::serialForName("abc"), "11093821970193");
    EXPECT_EQ(Blackmagic::DeckLinkDevice::serialForName(""), "0");
    EXPECT_EQ(Blackmagic::DeckLinkDevice::serialForName("DeckLink Duo 2"),
              Blackmagic::DeckLinkDevice::serialForName("DeckLink Duo 2"));
    EXPECT_NE(Blackmagic::DeckLinkDevice::serialForName("DeckLink Duo 2"),
              Blackmagic::DeckLinkDevice::serialForName("DeckLink Duo 3"));
}

TEST(DeckLinkDevice, SetUpMakesTheFrameAndShowsFramesWithTheirTimecode)
{
    auto const card = configureDeckLink(deckLinkCard("DeckLink 8K Pro"));
    auto const device = openDevice();
    EXPECT_EQ(device->productName(), "DeckLink 8K Pro");
    // The serial comes from the name alone; the DL1 in the card's JSON has no part in it. Cards
    // with equal names therefore get equal serials.
    EXPECT_EQ(device->productSerial(), Blackmagic::DeckLinkDevice::serialForName("DeckLink 8K Pro"));
    EXPECT_EQ(device->deviceType(), 1);
    EXPECT_EQ(device->numberOfOutputChannels(), 2);
    uint8_t const byte = 0;
    EXPECT_FALSE(device->displayFrame(0, &byte, 1, "00:00:00:00")); // no frame before set-up

    // Set-up stores the format and makes the frame, while enableVideoOut starts the output; the
    // test needs both before a picture can be shown.
    device->setupDevice(deckLinkSettings(Format1080p25, PixelYuv422_10Bit));
    EXPECT_EQ(device->videoFormat(), Format1080p25);
    EXPECT_EQ(device->pixelFormat(), PixelYuv422_10Bit);
    device->enableVideoOut();
    ASSERT_TRUE(device->isEnabled());
    EXPECT_EQ(card->deckLinkState().outputFlags, 6u);
    EXPECT_TRUE(card->deckLinkState().flags.at(DeckLinkConfigLowLatencyVideoOutput));

    // Exactly one frame of 1080p in 10-bit YUV: 5120 bytes a row times 1080 rows is 5529600 bytes.
    auto const bytes = pattern(5120 * 1080);
    ASSERT_TRUE(device->displayFrame(7, bytes.data(), uint32_t(bytes.size()), "01:02:03:04"));
    auto const shown = card->lastFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->timecode, "01:02:03:04");
    // The card reports the pixel format as its four-character code, here the one for 10-bit YUV.
    EXPECT_EQ(shown->format, "v210");
    EXPECT_EQ(shown->width, 1920u);
    EXPECT_EQ(shown->rowBytes, 5120u);
    EXPECT_EQ(shown->bytes, bytes);
    EXPECT_FALSE(shown->hdr);
    EXPECT_EQ(shown->flags, 0u);
}

// A buffer must match the frame size exactly, in both directions: one byte too many is refused
// just like one too few.
TEST(DeckLinkDevice, RefusesABufferThatIsNotOneFrame)
{
    auto const card = configureDeckLink(deckLinkCard("DeckLink 8K Pro"));
    auto const device = openDevice();
    device->setupDevice(deckLinkSettings(Format720p50, PixelYuv422_8Bit));
    device->enableVideoOut();
    sditest::SdiLogLines log;
    // 8-bit YUV takes 2 bytes a pixel, so a 720p frame is 1280 * 2 * 720 = 1843200 bytes.
    size_t const frame = 2560 * 720;
    // One buffer, a byte longer than the frame, serves all three calls, so no size passed below
    // exceeds the memory behind it.
    auto const longer = pattern(frame + 1);
    EXPECT_FALSE(device->displayFrame(1, longer.data(), uint32_t(longer.size()), "00:00:00:01"));
    EXPECT_FALSE(device->displayFrame(1, longer.data(), uint32_t(frame - 1), "00:00:00:01"));
    EXPECT_EQ(log.count("Invalid buffer size. "), 2);
    // Refused buffers are stopped in the device and do not reach the card.
    EXPECT_EQ(card->frameCount(), 0u);
    EXPECT_TRUE(device->displayFrame(1, longer.data(), uint32_t(frame), "00:00:00:01"));
}

TEST(DeckLinkDevice, HdrValuesAreReadByTheCardThroughTheFrame)
{
    auto const card = configureDeckLink(deckLinkCard("DeckLink 8K Pro"));
    auto const device = openDevice();
    device->setupDevice(deckLinkSettings());
    device->enableVideoOut();
    ASSERT_TRUE(device->isHdrAvailable());
    // HDR is switched on after the output has started, and the next frame carries it without
    // another set-up.
    device->setHdrFormat();
    device->setHdrEnabled(true);
    auto const bytes = pattern(7680 * 1080);
    ASSERT_TRUE(device->displayFrame(1, bytes.data(), uint32_t(bytes.size()), "00:00:00:01"));
    auto shown = card->lastFrame();
    ASSERT_TRUE(shown && shown->hdr);
    EXPECT_EQ(shown->flags, uint32_t(DeckLinkFrameContainsHDRMetadata));
    EXPECT_EQ(shown->hdr->eotf, 2);
    // The colour space and the mastering primaries are separate values: the card reads Rec. 2020
    // here while red x is 0.68, not the 0.708 that PrimariesBt2020 gives below.
    EXPECT_EQ(shown->hdr->colorspace, DeckLinkColorspaceRec2020);
    EXPECT_DOUBLE_EQ(shown->hdr->maxMasteringLuminance, 4000);
    EXPECT_DOUBLE_EQ(shown->hdr->minMasteringLuminance, 0.005);
    EXPECT_DOUBLE_EQ(shown->hdr->maxContentLightLevel, 10000);
    EXPECT_DOUBLE_EQ(shown->hdr->maxFrameAverageLightLevel, 400);
    EXPECT_DOUBLE_EQ(shown->hdr->redX, 0.68);
    EXPECT_DOUBLE_EQ(shown->hdr->blueY, 0.06);
    EXPECT_DOUBLE_EQ(shown->hdr->whiteX, 0.3127);
    EXPECT_DOUBLE_EQ(shown->hdr->whiteY, 0.329);

    device->setHdrPrimariesIndex(PrimariesBt2020);
    device->setHdrEotfIndex(EotfHlg);
    // The minimum is given in thousandths, so 50 reads back as 0.05, while the maximum of 1000
    // reads back unchanged.
    device->setHdrMinLumaAmount(50);
    device->setHdrMaxLumaAmount(1000);
    // The setters run first and setHdrFormat follows, so the next frame carries all the new values
    // together.
    device->setHdrFormat();
    ASSERT_TRUE(device->displayFrame(2, bytes.data(), uint32_t(bytes.size()), "00:00:00:02"));
    shown = card->lastFrame();
    ASSERT_TRUE(shown && shown->hdr);
    EXPECT_EQ(shown->hdr->eotf, 3);
    EXPECT_DOUBLE_EQ(shown->hdr->redX, 0.708);
    EXPECT_DOUBLE_EQ(shown->hdr->greenY, 0.797);
    EXPECT_DOUBLE_EQ(shown->hdr->blueX, 0.131);
    EXPECT_DOUBLE_EQ(shown->hdr->minMasteringLuminance, 0.05);
    EXPECT_DOUBLE_EQ(shown->hdr->maxMasteringLuminance, 1000);

    // Switching HDR off takes effect with the next frame and needs neither setHdrFormat nor a new
    // set-up.
    device->setHdrEnabled(false);
    ASSERT_TRUE(device->displayFrame(3, bytes.data(), uint32_t(bytes.size()), "00:00:00:03"));
    EXPECT_FALSE(card->lastFrame()->hdr);

    // A new set-up makes a new frame, which starts with HDR off.
    device->setHdrEnabled(true);
    device->setupDevice(deckLinkSettings());
    ASSERT_TRUE(device->displayFrame(4, bytes.data(), uint32_t(bytes.size()), "00:00:00:04"));
    EXPECT_FALSE(card->lastFrame()->hdr);
}

// Tests the wrapper without a device around it: it answers the metadata itself, passes the frame's
// own properties through and counts its references.
TEST(DeckLinkHDR, AnswersItsMetadataAndForwardsTheFrame)
{
    configureDeckLink(deckLinkCard("DeckLink 8K Pro"));
    IDeckLinkIterator* const iterator = CreateDeckLinkIteratorInstance();
    IDeckLink* deckLink = nullptr;
    ASSERT_EQ(iterator->Next(&deckLink), S_OK);
    iterator->Release();
    IDeckLinkOutput* output = nullptr;
    ASSERT_EQ(deckLink->QueryInterface(IID_IDeckLinkOutput, reinterpret_cast<void**>(&output)), S_OK);
    deckLink->Release();
    IDeckLinkMutableVideoFrame* frame = nullptr;
    ASSERT_EQ(output->CreateVideoFrame(1280, 720, 5120, DeckLinkPixelFormat10BitRGB, 0, &frame), S_OK);

    auto* const hdr = new Blackmagic::DeckLinkHDR(frame);
    // The wrapper must hold its own reference to the frame. Once this one is dropped, the getters
    // below still reach the frame through the wrapper.
    frame->Release();
    EXPECT_EQ(hdr->GetWidth(), 1280);
    EXPECT_EQ(hdr->GetRowBytes(), 5120);
    EXPECT_EQ(hdr->GetPixelFormat(), DeckLinkPixelFormat10BitRGB);
    EXPECT_EQ(hdr->GetFlags(), 0u);

    IDeckLinkVideoFrameMetadataExtensions* metadata = nullptr;
    ASSERT_EQ(
        hdr->QueryInterface(IID_IDeckLinkVideoFrameMetadataExtensions, reinterpret_cast<void**>(&metadata)),
        S_OK);
    // Starts as a non-null pointer so that the check below proves that a failed QueryInterface
    // clears it.
    void* none = &none;
    EXPECT_EQ(hdr->QueryInterface(IID_IDeckLinkOutput, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    int64_t value = 0;
    // The member alone is not enough: while HDR is off the answer stays Rec. 709, even with this
    // set to true.
    hdr->rec2020Answered = true;
    EXPECT_EQ(metadata->GetInt(DeckLinkFrameMetadataColorspace, &value), S_OK);
    EXPECT_EQ(value, int64_t(DeckLinkColorspaceRec709)); // HDR off
    EXPECT_EQ(metadata->GetInt(fourCC("what"), &value), E_INVALIDARG);
    double number = 0;
    // Unlike the colour space, the luminance values are answered with HDR off too, with the same
    // defaults a device starts from.
    EXPECT_EQ(metadata->GetFloat(DeckLinkFrameMetadataHDRMaxMasteringLuminance, &number), S_OK);
    EXPECT_DOUBLE_EQ(number, 4000);
    EXPECT_EQ(metadata->GetFloat(DeckLinkFrameMetadataHDRMinMasteringLuminance, &number), S_OK);
    EXPECT_DOUBLE_EQ(number, 0.005);
    EXPECT_EQ(metadata->GetFloat(DeckLinkFrameMetadataHDRMaxCLL, &number), S_OK);
    EXPECT_DOUBLE_EQ(number, 10000);
    EXPECT_EQ(metadata->GetFloat(DeckLinkFrameMetadataHDRMaxFALL, &number), S_OK);
    EXPECT_DOUBLE_EQ(number, 400);
    bool flag = false;
    // The item is known, but it is not a flag, so the getter for flags refuses it.
    EXPECT_EQ(metadata->GetFlag(DeckLinkFrameMetadataHDREotf, &flag), E_INVALIDARG);
    // The wrapper starts with one reference and QueryInterface added the second. This release
    // leaves 1 and the next leaves 0, after which neither pointer may be used.
    EXPECT_EQ(metadata->Release(), 1u);
    EXPECT_EQ(hdr->Release(), 0u);
    output->Release();
}

// For a Mini Monitor, formats 0 to 5 are offered even when the card does not list them; beyond
// those, the card's own list of modes decides.
TEST(DeckLinkDevice, OffersWhatTheCardSupportsAndMiniMonitorsTheSmallFormats)
{
    // The codes are 1080p at 29.97 and 1080p at 25, the only modes this card lists.
    configureDeckLink(deckLinkCard("DeckLink Mini Monitor 4K", R"(, "displayModes": ["Hp29", "Hp25"])"));
    auto const device = openDevice();
    for (int format = 0; format <= 5; ++format) {
        EXPECT_TRUE(device->supportsVideoFormat(OutputFormat(format), PixelRgb10Bit, false)) << format;
    }
    EXPECT_TRUE(device->supportsVideoFormat(Format1080p2997, PixelRgb10Bit, true));
    EXPECT_FALSE(device->supportsVideoFormat(Format1080p30, PixelRgb10Bit, false));
    // This format has no DeckLink mode at all, so no card can offer it.
    EXPECT_FALSE(device->supportsVideoFormat(Format2K15, PixelRgb10Bit, false));

    // The same question to a card that is not a Mini Monitor shows that the extra formats depend
    // on the model: 720p50 is not in its list and is refused.
    configureDeckLink(deckLinkCard("DeckLink Duo", R"(, "displayModes": ["Hp25"])"));
    auto const other = openDevice();
    EXPECT_FALSE(other->supportsVideoFormat(Format720p50, PixelRgb10Bit, false));
    EXPECT_TRUE(other->supportsVideoFormat(Format1080p25, PixelRgb10Bit, false));
}

TEST(DeckLinkDevice, ChannelsChooseTheOutputConnection)
{
    auto const card = configureDeckLink(deckLinkCard("DeckLink 8K Pro"));
    auto const device = openDevice();
    device->setChannel(1);
    EXPECT_EQ(device->channel(), 1);
    // The channel is translated before it reaches the card: channel 1 writes 2 and channel 2
    // writes 4.
    EXPECT_EQ(card->deckLinkState().ints.at(DeckLinkConfigVideoOutputConnection), 2);
    // Channels outside the range are ignored, so the device stays on 1 instead of moving to the
    // nearest valid channel.
    device->setChannel(3);
    device->setChannel(-1);
    EXPECT_EQ(device->channel(), 1);
    device->setChannel(2);
    EXPECT_EQ(card->deckLinkState().ints.at(DeckLinkConfigVideoOutputConnection), 4);

    sditest::SdiLogLines log;
    card->injectFailure("IDeckLinkConfiguration::SetInt", 2);
    device->setChannel(0);
    // The stored channel changes only if the card took the new connection, so after the failure it
    // still names the connection in use.
    EXPECT_EQ(device->channel(), 2);
    EXPECT_TRUE(log.contains("Failed to change output method"));
}

TEST(DeckLinkDevice, FailuresOfTheCardAreReported)
{
    auto const card = configureDeckLink(deckLinkCard("DeckLink 8K Pro", R"(, "attributes": false)"));
    // The log has to exist before the device is opened, because the message about the attributes
    // is written while the device is being made. It collects lines for the whole test, so each
    // check looks for a different message.
    sditest::SdiLogLines log;
    auto const device = openDevice();
    EXPECT_TRUE(log.contains("Setting up DeckLink Attributes failed."));
    // The JSON says the card can do HDR, but without attributes the device cannot ask, and the
    // answer is no.
    EXPECT_FALSE(device->isHdrAvailable());

    // The failed frame does not make setupDevice throw. The device is left without a frame, so
    // even a buffer of the right size is refused below.
    card->injectFailure("CreateVideoFrame", 1);
    device->setupDevice(deckLinkSettings());
    EXPECT_TRUE(log.contains("CreateVideoFrame failed"));
    device->enableVideoOut();
    auto const bytes = pattern(7680 * 1080);
    EXPECT_FALSE(device->displayFrame(1, bytes.data(), uint32_t(bytes.size()), "00:00:00:01"));

    device->setupDevice(deckLinkSettings());
    // The second set-up succeeds, and the output is on without another call to enableVideoOut.
    ASSERT_TRUE(device->isEnabled());
    card->injectFailure("DisableVideoOutput", 1);
    device->disableVideoOut();
    // The card refused to stop, so the device still counts as enabled and the call can be
    // repeated; the second attempt succeeds.
    EXPECT_TRUE(device->isEnabled());
    device->disableVideoOut();
    EXPECT_FALSE(device->isEnabled());

    card->injectFailure("EnableVideoOutput", 1);
    device->enableVideoOut();
    EXPECT_FALSE(device->isEnabled());
    EXPECT_TRUE(log.contains("Unable to start video out on DeckLink device: "));

    device->enableVideoOut();
    // The third argument is the result the failing call returns. This code adds the access message
    // to the general one.
    card->injectFailure("DisplayVideoFrameSync", 1, int64_t(E_ACCESSDENIED));
    EXPECT_FALSE(device->displayFrame(2, bytes.data(), uint32_t(bytes.size()), "00:00:00:02"));
    EXPECT_TRUE(log.contains("Failed to display frame on DeckLink 8K Pro"));
    EXPECT_TRUE(log.contains("Access denied when attempting to upload frame"));
}

TEST(DeckLinkDevice, SetUpReadsItsFlagsWithFallbacks)
{
    auto const card = configureDeckLink(deckLinkCard("DeckLink 8K Pro"));
    auto const device = openDevice();
    sditest::SdiLogLines log;
    auto settings = deckLinkSettings();
    // One flag is missing and another has the wrong type. Both fall back to false with a log line,
    // and set-up carries on to the remaining values.
    settings->values.erase("smpte_restricted");
    settings->values["psf"] = true;
    settings->values["hdr"] = int32_t(1);
    device->setupDevice(settings);
    EXPECT_FALSE(device->smpteRestrictedRange());
    EXPECT_TRUE(device->usePsF());
    EXPECT_FALSE(device->useHdr());
    EXPECT_TRUE(log.contains("Exception setting SMPTE Restricted: "));
    EXPECT_TRUE(log.contains("Exception setting up HDR: "));
    EXPECT_TRUE(card->deckLinkState().flags.at(DeckLinkConfigOutput1080pAsPsF));

    auto wrongType = deckLinkSettings();
    wrongType->type = DeviceSettings::DeviceKona;
    wrongType->values["output_format"] = int32_t(Format720p50);
    device->setupDevice(wrongType);
    // A record for another kind of device is ignored as a whole, so the format stays at 1080p23.98
    // and does not become 720p50.
    EXPECT_EQ(device->videoFormat(), Format1080p2398);

    auto broken = deckLinkSettings();
    broken->values["pixel_type"] = std::string("v210");
    // The pixel type has no fallback, unlike the flags: a value of the wrong type throws out of
    // setupDevice to the caller.
    EXPECT_THROW(device->setupDevice(broken), DeviceSettings::ValueError);
}
