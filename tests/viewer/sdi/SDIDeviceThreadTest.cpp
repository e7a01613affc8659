// Frames flow on an upload thread while the GUI thread changes the pixel type and sets the device up
// again; every frame the card takes must match the format it was taken in. Run under ThreadSanitizer too.
#include "viewer/sdi/AJADevice.h"
#include "viewer/sdi/DeckLinkDevice.h"
#include "viewer/sdi/DeckLinkFormats.h"
#include "viewer/sdi/SDIDiscovery.h"

#include "frames/TimelineContext.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "platform/sdi/ntv2/NTV2Formats.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ZarnSDI;

namespace {

// The frame bytes are not kept, since these tests compare only sizes, and the history of 512
// frames leaves many to check. A failed ASSERT returns from this function only; the test that
// called it goes on.
void configure(char const* family)
{
    std::string error;
    std::string const json = std::string(R"({"cards": [{"family": ")") + family +
                             R"(", "name": "Card", "serial": "C1", "outputs": 1}],
        "interrupt": "wait", "keepFrameBytes": false, "frameHistory": 512})";
    ASSERT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(json, &error)) << error;
}

// Runs discovery, which fills both the settings and the device list of the shared context, and
// sets up the one device found from its own record.
boost::shared_ptr<SDIOutputDevice> discoverOnlyDevice(DeviceSettings::DeviceType type)
{
    auto settings = boost::make_shared<SDIOutputSettings>();
    InitializeSDI(settings);
    auto const devices = TimelineContext::shared()->sdiContext->getSDIOutputDeviceList();
    // The list was copied above, so clearing it leaves the caller with the device and leaves
    // nothing in the shared context for the next test.
    TimelineContext::shared()->sdiContext->setSDIOutputDeviceList({});
    EXPECT_EQ(devices.size(), 1u);
    auto const record = settings->getDeviceWithSerial(devices.at(0)->productSerial());
    EXPECT_EQ(record->type, type);
    record->values["output_format"] = int32_t(Format720p50);
    devices.at(0)->setupDevice(record);
    return devices.at(0);
}

// Sends frames until told to stop, each sized for the format it reads just before.
struct UploadThread
{
    UploadThread(SDIOutputSystem& system, std::function<uint32_t()> frameSize)
        : thread([&system, frameSize, this] {
              // Big enough for each pixel type at 720p, as the largest take 4 bytes a pixel: 1280
              // * 720 * 4 = 3686400. A smaller size passed below reads only the front of it.
              std::vector<uint8_t> const bytes(1280 * 720 * 4, 0x55);
              for (uint32_t frame = 0; !stop; ++frame) {
                  // The format can change between reading the size and showing the frame. Such a
                  // frame may be refused, which is expected here, so only accepted frames are
                  // counted.
                  if (system.displayFrame(frame, bytes.data(), frameSize(), "00:00:01:00")) {
                      ++accepted;
                  }
                  // A real sender waits for its next picture between frames.
                  std::this_thread::yield();
              }
          })
    {
    }
    ~UploadThread()
    {
        // The flag must be set before the join, or the loop would not end. The join must happen
        // here, because destroying a joinable std::thread terminates the program.
        stop = true;
        thread.join();
    }

    std::atomic<bool> stop{false};
    std::atomic<int> accepted{0};
    // Must stay the last member. Members are initialised in order of declaration, and the thread
    // reads stop and accepted as soon as it starts.
    std::thread thread;
};

// Neighbours differ in frame size, 2 bytes a pixel for 8-bit YUV against 4 for RGB, so a size left
// over from the previous type does not fit the next one.
auto const kPixelTypes = {PixelYuv422_8Bit, PixelRgb10Bit, PixelYuv422_10Bit, PixelRgb8Bit};

// The card showed frames, each of them whole (one frame of its own format and pixel type).
void expectWholeFramesOnCard(char const* name)
{
    auto const card = SdiSim::SdiSimulation::instance().card(name);
    for (auto const& frame : card->frames()) {
        // Each frame is measured by the row size and height recorded with it: 720p in 8-bit YUV
        // must be 2560 * 720 = 1843200 bytes.
        EXPECT_EQ(frame.size, size_t(frame.rowBytes) * frame.height) << frame.format;
    }
    // Without this check the loop would also pass when no frame had arrived.
    EXPECT_FALSE(card->frames().empty());
}

} // namespace

TEST(SDIDeviceThreads, AjaFramesFlowWhileTheGuiThreadReconfigures)
{
    configure("aja");
    auto const device = discoverOnlyDevice(DeviceSettings::DeviceKona);
    auto* const aja = dynamic_cast<AJA::AJADevice*>(device.get());
    ASSERT_TRUE(aja);
    SDIOutputSystem system;
    system.setOutputDevice(device);
    system.setEnabled(true);
    auto settings = boost::make_shared<DeviceSettings>();
    settings->type = DeviceSettings::DeviceKona;
    settings->values = {{"output_channel", int32_t(0)},
                        {"output_format", int32_t(Format720p50)},
                        {"pixel_type", int32_t(PixelRgb10Bit)},
                        {"burn_in_timecode", false}};
    {
        // The inner block ends the upload thread before the output is disabled and the card's
        // frames are read. The system is held by reference, so it must outlive the thread.
        UploadThread upload(system, [aja] { return uint32_t(aja->frameSize()); });
        for (int round = 0; round < 6; ++round) {
            for (auto const type : kPixelTypes) {
                device->setPixelFormat(type);
                std::this_thread::yield();
            }
            // Each round ends on the record's 10-bit RGB, whatever type the inner loop set last.
            device->setupDevice(settings);
        }
        // The rounds may finish before many frames get through. The format no longer changes now,
        // so sizes and frames agree while the count rises to 50.
        while (upload.accepted < 50) {
            std::this_thread::yield();
        }
    }
    system.setEnabled(false);
    expectWholeFramesOnCard("C1");
}

TEST(SDIDeviceThreads, DeckLinkFramesFlowWhileTheGuiThreadReconfigures)
{
    configure("decklink");
    auto const device = discoverOnlyDevice(DeviceSettings::DeviceBlackMagic);
    SDIOutputSystem system;
    system.setOutputDevice(device);
    system.setEnabled(true);
    auto settings = boost::make_shared<DeviceSettings>();
    settings->type = DeviceSettings::DeviceBlackMagic;
    settings->values = {{"output_channel", int32_t(0)}, {"output_format", int32_t(Format720p50)}};
    {
        // The size follows what the device reports, as the upload path asks it for every frame.
        UploadThread upload(system, [device] {
            // The two values are read one after the other, not as a pair. The format is 720p50
            // throughout, so only the pixel type can change in between.
            auto const format = Blackmagic::zarnSdiPixelTypeToBlackmagicPixelFormat(device->pixelFormat());
            auto const mode = Blackmagic::zarnSdiVideoFormatToBlackmagicDisplayMode(device->videoFormat());
            return uint32_t(Blackmagic::rowBytesForDisplayMode(mode, format) *
                            Blackmagic::heightForDisplayMode(mode));
        });
        for (int round = 0; round < 6; ++round) {
            for (auto const type : kPixelTypes) {
                device->setPixelFormat(type);
                // The record starts without a pixel type, so it is filled in before setupDevice
                // reads it. The flags it also lacks fall back to false.
                settings->values["pixel_type"] = int32_t(type);
                device->setupDevice(settings);
                std::this_thread::yield();
            }
        }
        while (upload.accepted < 50) {
            std::this_thread::yield();
        }
    }
    system.setEnabled(false);
    expectWholeFramesOnCard("C1");
}
