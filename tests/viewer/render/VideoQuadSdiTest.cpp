// The quad's SDI path over simulated cards: requests carry a second frame in the card's own size and pixel
// type, the upload thread hands it over with its time code, and switching output off returns promptly.
#include "support/CapturingLogSink.h"
#include "VideoQuadTestSupport.h"

#include "viewer/sdi/SDIDiscovery.h"

#include "frames/TimelineContext.h"
#include "frames/sdi/SDIContext.h"
#include "frames/sdi/SDIOutputDevice.h"
#include "frames/sdi/SDIOutputSettings.h"
#include "frames/sdi/SDIOutputSystem.h"
#include "platform/sdi/sim/SdiSimulation.h"

#include "core/ApplicationStats.h"
#include "core/Logger.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace SCENE;
using namespace ZarnSDI;
using pellix::test::DrawLoop;
using pellix::test::eventually;
using pellix::test::FakeEngine;

namespace {

// The one card of the simulation, set up for the format and pixel type; `options` are the simulation's
// settings after the card list.
boost::shared_ptr<ZarnSDI::SDIOutputDevice>
onlyDevice(char const* family, DeviceSettings::DeviceType type, ZarnSDI::OutputFormat format,
           ZarnSDI::PixelType pixel, char const* serial = "Q1",
           char const* options = R"("interrupt": "wait", "keepFrameBytes": false, "frameHistory": 512)")
{
    std::string error;
    std::string const json = std::string(R"({"cards": [{"family": ")") + family +
                             R"(", "name": "Card", "serial": ")" + serial + R"(", "outputs": 1}], )" +
                             options + "}";
    EXPECT_TRUE(SdiSim::SdiSimulation::instance().configureFromJson(json, &error)) << error;
    auto settings = boost::make_shared<SDIOutputSettings>();
    InitializeSDI(settings);
    auto const devices = TimelineContext::shared()->sdiContext->getSDIOutputDeviceList();
    TimelineContext::shared()->sdiContext->setSDIOutputDeviceList({});
    if (devices.size() != 1)
        return {};
    auto const record = settings->getDeviceWithSerial(devices.at(0)->productSerial());
    EXPECT_EQ(record->type, type);
    record->values["output_format"] = int32_t(format);
    record->values["pixel_type"] = int32_t(pixel);
    devices.at(0)->setupDevice(record);
    devices.at(0)->setPixelFormat(pixel);
    return devices.at(0);
}

TEST(VideoQuadSdi, EveryOutputFormatAsksForItsOwnRaster)
{
    struct
    {
        int format, width, height;
    } const cases[] = {{0, 1280, 720},   {3, 1920, 1080},  {10, 1920, 1080}, {11, 2048, 1080},
                       {15, 2048, 1556}, {19, 3840, 2160}, {22, 3840, 2160}, {24, 3840, 2160},
                       {25, 4096, 2160}, {28, 7680, 4320}, {34, 8192, 4320}, {39, 8192, 4320},
                       {40, -1, -1},     {-1, -1, -1}};
    for (auto const& c : cases) {
        int w = 0, h = 0;
        sdiOutputFrameSize(c.format, w, h);
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.format;
    }
}

TEST(VideoQuadSdi, CardsGetFramesOfTheirOwnSizeAndPixelTypeWithTimeCodes)
{
    struct Case
    {
        char const* family;
        DeviceSettings::DeviceType type;
        ZarnSDI::PixelType pixel;
        ZarnImage::PixelType image;
    } const cases[] = {
        {"aja", DeviceSettings::DeviceKona, ZarnSDI::PixelRgb10Bit, ZarnImage::RGB10},
        {"decklink", DeviceSettings::DeviceBlackMagic, ZarnSDI::PixelRgb8Bit, ZarnImage::BGRA8},
        {"decklink", DeviceSettings::DeviceBlackMagic, ZarnSDI::PixelRgb10Bit, ZarnImage::R210},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " pixel type " + std::to_string(int(c.pixel)));
        auto const device = onlyDevice(c.family, c.type, ZarnSDI::Format1080p24, c.pixel);
        ASSERT_TRUE(device);
        auto system = boost::make_shared<SDIOutputSystem>();
        system->setOutputDevice(device);
        system->timecodeSource = SDIOutputSystem::TimecodeAbsolute;
        FakeEngine quad;
        quad.frames = 12;
        quad.setSdiSystem(system);
        quad.setTimeline(boost::make_shared<TIMELINE::TimeLine_Core>(false), 0, false);
        system->setEnabled(true);
        ASSERT_TRUE(quad.isSdiRunning());
        quad.setShowCropGuides(true);
        EXPECT_FALSE(quad.requestedParams().showCropGuides) << "no crop guides while SDI runs";
        {
            // Played at the card's 24 frames a second, and looped: a card slower than the drawing loses
            // the oldest frames waiting for it.
            quad.setLoop(true);
            DrawLoop draw(quad, std::chrono::milliseconds(42));
            quad.startCache();
            ASSERT_TRUE(eventually([&] { return !draw.shown().empty(); }, 60000))
                << "requests " << quad.source.requests().size() << " state " << int(quad.cacheState())
                << " list " << quad.displayListSize() << " total " << quad.timelineTotal();
            quad.setSceneState(Playing);
            EXPECT_TRUE(eventually([&] { return quad.sdiFramesSent() >= 5; }))
                << "sent " << quad.sdiFramesSent() << " dropped " << quad.sdiFramesDropped();
        }
        auto const start = std::chrono::steady_clock::now();
        system->setEnabled(false);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
            << "disabling cannot hang";
        EXPECT_FALSE(quad.isSdiRunning());
        quad.stopCache();

        auto const requests = quad.source.requests();
        ASSERT_FALSE(requests.empty());
        ASSERT_EQ(requests.back().outputs.size(), 2u);
        EXPECT_EQ(requests.back().outputs[1].width, 1920);
        EXPECT_EQ(requests.back().outputs[1].height, 1080);
        EXPECT_EQ(requests.back().outputs[1].pixelType, c.image);

        auto const card = SdiSim::SdiSimulation::instance().card("Q1");
        ASSERT_TRUE(card);
        auto const frames = card->frames();
        ASSERT_FALSE(frames.empty());
        for (auto const& frame : frames) {
            EXPECT_EQ(frame.width, 1920u);
            EXPECT_EQ(frame.height, 1080u);
            EXPECT_EQ(frame.size, size_t(frame.rowBytes) * frame.height);
            ASSERT_TRUE(frame.timecode.has_value());
            EXPECT_EQ(*frame.timecode, "00:00:00:00") << "no clip at the frame";
        }
    }
}

TEST(VideoQuadSdi, AStalledCardKeepsTheQueueAtItsCapAndGetsTheNewestFramesWhenItRecovers)
{
    // Interrupts only on tick(): without ticks the card plays nothing, its buffers fill and every
    // transfer waits until it gives up.
    auto const device = onlyDevice(
        "aja", DeviceSettings::DeviceKona, ZarnSDI::Format720p50, ZarnSDI::PixelRgb10Bit, "S1",
        R"("interrupt": "tick", "waitTimeoutMs": 20, "keepFrameBytes": true, "frameHistory": 4096)");
    ASSERT_TRUE(device);
    auto const card = SdiSim::SdiSimulation::instance().card("S1");
    ASSERT_TRUE(card);

    auto system = boost::make_shared<SDIOutputSystem>();
    system->setOutputDevice(device);
    FakeEngine quad;
    quad.frames = 100000;
    quad.source.stampFrames = true;
    quad.setSdiSystem(system);
    quad.setTimeline(boost::make_shared<TIMELINE::TimeLine_Core>(false), 0, false);
    system->setEnabled(true);
    auto const droppedBefore = Logger::Instance().stats().value(85);
    auto sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);
    {
        // Played at 24 frames a second, as the scene paces it.
        DrawLoop draw(quad, std::chrono::milliseconds(42));
        quad.startCache();
        ASSERT_TRUE(eventually([&] { return !draw.shown().empty(); }, 60000));
        quad.setSceneState(Playing);

        size_t largest = 0;
        auto const stallEnds = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < stallEnds) {
            largest = std::max(largest, quad.sdiQueueSize());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(largest, VideoQuadEngine::kMaxSdiQueue) << "full, never more";
        EXPECT_GT(quad.sdiFramesDropped(), 60u) << "about 120 frames played, a few taken";
        EXPECT_EQ(Logger::Instance().stats().value(85) - droppedBefore, quad.sdiFramesDropped());
        Logger::Instance().removeAllSinks();
        {
            // One line per run of drops, not one per drop (a run ends when the card takes the last frame
            // waiting, which a loaded machine may let happen during the stall).
            std::lock_guard<std::mutex> lock(sink->mutex);
            auto const lines = std::count_if(sink->lines.begin(), sink->lines.end(), [](auto const& line) {
                return line.second.find("SDI output falls behind") != std::string::npos;
            });
            EXPECT_GE(lines, 1);
            EXPECT_LE(uint64_t(lines) * 10, quad.sdiFramesDropped());
        }

        // The card plays again at 50 frames a second, faster than the viewer feeds it.
        uint64_t const sentBefore = card->frameCount();
        uint64_t const playedAtRecovery = quad.displayedFrame();
        card->setInterruptSource(SdiSim::InterruptSource::RealTime);
        ASSERT_TRUE(eventually([&] { return card->frameCount() >= sentBefore + 30; }, 60000));
        system->setEnabled(false);

        std::vector<uint64_t> resumed;
        for (SdiSim::FrameRecord const& frame : card->frames())
            if (frame.sequence > sentBefore && frame.bytes.size() >= sizeof(uint64_t)) {
                uint64_t stamp = 0;
                std::memcpy(&stamp, frame.bytes.data(), sizeof stamp);
                resumed.push_back(stamp);
            }
        ASSERT_GE(resumed.size(), 30u);
        // Fresh frames, not the backlog of the stall: at most the queue and the frame whose transfer was
        // waiting for the card (half a second, 12 frames) behind; and each after the one before.
        EXPECT_GE(resumed.front() + VideoQuadEngine::kMaxSdiQueue + 12 + 3, playedAtRecovery);
        EXPECT_TRUE(std::is_sorted(resumed.begin(), resumed.end()));
        EXPECT_EQ(std::adjacent_find(resumed.begin(), resumed.end()), resumed.end()) << "no frame twice";
    }
    quad.stopCache();
}

} // namespace
