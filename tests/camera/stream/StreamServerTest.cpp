#include "camera/stream/StreamServer.h"

#include "SessionProbe.h"
#include "camera/stream/Camera.h"
#include "camera/stream/StreamRecorder.h"
#include "imaging/core/CpuMemoryPool.h"
#include "k7q/ClipReader.h"
#include "platform/k7qsdk/writer/Synth.h"
#include "support/FailingDisk.h"
#include "support/K7QFixture.h"
#include "support/TempDir.h"
#include "tools/camera-sim/CameraSimStream.h"

#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using K7QStreamServer::StreamServer;
using Packets = std::vector<CameraSimStream::Packet>;
using StreamReply = CameraSimStream::Reply;

template <typename F> bool waitFor(F done, int ms = 60000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ServerFixture : ::testing::Test
{
    ZarnImageProcessing::CpuMemoryPool pool{256ul << 20};
    boost::shared_ptr<K7QStreamServer::Camera> camera =
        boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.1", 1);
    pellix::test::TempDir temp;
    std::string output = temp.path() + "/out";
    std::unique_ptr<StreamServer> server;
    std::atomic<int> finished{0};
    std::atomic<int> aborted{0};
    std::string cameraAddress = "127.0.0.1";

    void SetUp() override
    {
        fs::create_directories(output);
        server = std::make_unique<StreamServer>(&pool, camera, 0);
        ASSERT_TRUE(server->isListening());
        server->setOutputPath(output);
        server->connectOnRecordFinished([this] { ++finished; });
        server->connectOnAbortRecord([this] { ++aborted; });
        server->start();
    }

    CameraSimStream streamCamera() { return CameraSimStream(server->port(), cameraAddress); }

    static CameraSimStream::Packet k7qStart(size_t bytes = 13, uint32_t serial = 0)
    {
        CameraSimStream::Packet p(bytes, 0);
        std::memcpy(p.data(), "ZRNF", 4);
        p[11] = uint8_t(serial);
        return p;
    }

    // The folder of the clip recorded, once it has its final name.
    std::string finalClip() const
    {
        std::string clip;
        for (const auto& e : fs::directory_iterator(output))
            if (e.path().extension() == ".VDF" && e.path().filename().string()[0] != '.')
                clip = e.path().string();
        return clip;
    }

    std::string recordedClip()
    {
        std::string clip;
        waitFor([&] {
            clip = finalClip();
            return !clip.empty() && !server->getRecordedFileList().empty();
        });
        return clip;
    }

    // The camera starts its K7Q stream and the user presses Record.
    void startRecording(CameraSimStream& cam, k7q::StreamEncoder& encoder)
    {
        cam.send(encoder.startPacket());
        ASSERT_EQ(cam.reply(), (CameraSimStream::Reply{2, 0}));
        server->startRecord();
    }
};

using StreamServerTest = ServerFixture;

TEST_F(StreamServerTest, AnswersSerialsGapsAndDuplicates)
{
    CameraSimStream cam = streamCamera();
    struct Step
    {
        uint32_t serial;
        bool ack;
        std::vector<StreamReply> replies;
    };
    // After a start the expected serial is 0; a gap names the last serial in order until it is filled.
    const std::vector<std::vector<Step>> runs = {
        {{1, false, {{4, 0xFFFFFFFFu}}}},
        {{0, true, {{2, 0}}},
         {1, false, {}},
         {2, false, {}},
         {3, false, {}},
         {4, false, {}},
         {5, false, {}},
         {6, false, {}},
         {8, false, {{4, 6}}},
         {9, false, {{4, 6}}},
         {10, true, {{4, 6}}},
         {7, true, {{2, 7}}},
         {8, false, {}},
         {5, true, {{2, 5}}},
         {6, false, {}},
         {9, true, {{2, 9}}},
         {10, true, {{2, 10}}}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        cam.send(k7qStart());
        ASSERT_EQ(cam.reply(), (StreamReply{2, 0})) << "run " << r;
        for (const Step& step : runs[r]) {
            cam.send(CameraSimStream::dataPacket(step.serial, step.ack));
            EXPECT_EQ(cam.replies(), step.replies) << "run " << r << " serial " << step.serial;
        }
    }
}

TEST_F(StreamServerTest, ShortStartPacketsStartAK7QStreamAndForeignSendersGetNothing)
{
    CameraSimStream cam = streamCamera();
    for (size_t bytes = 12; bytes <= 17; ++bytes) {
        // A stream-type byte of 2 would make an 18-byte start a file start, refused for its empty name.
        CameraSimStream::Packet start = k7qStart(bytes, 3);
        if (bytes > 12)
            start[12] = 2;
        cam.send(start);
        ASSERT_EQ(cam.reply(), (StreamReply{2, 3})) << bytes;
        cam.send(CameraSimStream::dataPacket(0, true));
        EXPECT_EQ(cam.reply(), (StreamReply{2, 0})) << bytes;
    }
    CameraSimStream foreign(server->port(), "127.0.0.2");
    foreign.send(k7qStart());
    foreign.send(CameraSimStream::dataPacket(0, true));
    EXPECT_TRUE(foreign.replies(300).empty());
    // The camera is still served after the foreign datagrams.
    cam.send(k7qStart());
    EXPECT_EQ(cam.reply(), (StreamReply{2, 0}));
}

TEST_F(StreamServerTest, ATakenPortIsReportedAndTheServerStillStartsAndStops)
{
    StreamServer second(&pool, camera, server->port());
    EXPECT_FALSE(second.isListening());
    second.start();
    second.stop();
}

TEST_F(StreamServerTest, StartRecordWithoutAnOutputFolderThrows)
{
    server->setOutputPath("");
    EXPECT_THROW(server->startRecord(), K7QStreamServer::StreamException);
}

TEST_F(StreamServerTest, RecordsFromOneFileHeaderToTheNextThroughLostPackets)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> lost;
        size_t window;
    };
    for (const Case& c : {Case{"in order", {}, 0}, Case{"two lost", {5, 9}, 0}, Case{"windowed", {}, 16}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(output);
        fs::create_directories(output);
        server->setOutputPath(output);
        finished = 0;
        const k7q::ClipSpec spec = pellix::test::tinySpec();
        k7q::StreamEncoder encoder(spec);
        CameraSimStream cam = streamCamera();
        ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
        const uint64_t frames = 4;
        const Packets clip = pellix::test::clipStream(encoder, spec, frames);
        Packets sent;
        for (const auto& p : clip)
            if (std::find(c.lost.begin(), c.lost.end(), CameraSimStream::serialOf(p)) == c.lost.end())
                sent.push_back(p);
        ASSERT_TRUE(c.window ? cam.sendWindowed(sent, c.window) : cam.sendReliably(sent, &clip));
        server->stopRecord();
        ASSERT_TRUE(cam.sendReliably(encoder.cameraFile()));
        ASSERT_TRUE(waitFor([&] { return finished == 1; }));
        const std::string folder = recordedClip();
        ASSERT_FALSE(folder.empty());
        pellix::test::expectClipFrames(folder, spec, frames);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(aborted, 0);
    }
}

Packets burst(k7q::StreamEncoder& encoder, const k7q::ClipSpec& spec, uint64_t first, uint64_t frames)
{
    Packets out = encoder.cameraFile();
    for (uint64_t f = first; f < first + frames; ++f) {
        const std::vector<uint16_t> mosaic = pellix::test::fixtureMosaic(spec, 0, f);
        k7q::Frame frame;
        frame.mosaic[0] = mosaic.data();
        const Packets ps = encoder.frame(frame, false, f + 1 == first + frames);
        out.insert(out.end(), ps.begin(), ps.end());
    }
    return out;
}

TEST_F(StreamServerTest, EachBurstBecomesAClipInBurstModeWithClipPerBurst)
{
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam = streamCamera();
    server->setRecordMode(2);
    server->setClipPerBurstEnabled(true);
    ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
    ASSERT_TRUE(cam.sendReliably(burst(encoder, spec, 0, 2)));
    ASSERT_TRUE(cam.sendReliably(burst(encoder, spec, 2, 3)));
    server->stopRecord();
    ASSERT_TRUE(cam.sendReliably(encoder.cameraFile()));
    ASSERT_TRUE(waitFor([&] { return finished == 1 && server->getRecordedFileList().size() == 2; }));
    std::vector<std::string> clips;
    ASSERT_TRUE(waitFor([&] {
        clips.clear();
        for (const auto& name : namesIn(output))
            if (name[0] != '.')
                clips.push_back(output + "/" + name);
        return clips.size() == 2;
    }));
    pellix::test::expectClipFrames(clips[0], spec, 2, 0);
    pellix::test::expectClipFrames(clips[1], spec, 3, 2);
    EXPECT_EQ(aborted, 0);
}

TEST_F(StreamServerTest, CallsFromAnotherThreadDuringAClipLeaveItWhole)
{
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam = streamCamera();
    ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
    std::atomic<bool> done{false};
    std::thread gui([&] {
        while (!done) {
            (void)server->getRecordedFileList();
            server->setKftpUUID("u");
            server->setRecordMode(0);
            server->startRecord();
        }
    });
    const bool sent = cam.sendReliably(pellix::test::clipStream(encoder, spec, 6));
    done = true;
    gui.join();
    ASSERT_TRUE(sent);
    server->stopRecord();
    ASSERT_TRUE(cam.sendReliably(encoder.cameraFile()));
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    const std::string clip = recordedClip();
    pellix::test::expectClipFrames(clip, spec, 6);
    // A clip folder that has gone is skipped, not thrown over.
    fs::remove_all(clip);
    EXPECT_TRUE(server->getRecordedFileList().empty());
}

// A take that ends before its stop, as the camera starts its stream again or falls silent: the clip keeps
// what arrived, and the window (through the abort) and the log name the take and say why.
TEST_F(StreamServerTest, ATakeCutShortLeavesAClosedClipOfWhatArrivedAndIsNamed)
{
    struct Case
    {
        const char* what;
        std::function<void(CameraSimStream&, k7q::StreamEncoder&)> cut;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"the stream starts again",
         [](CameraSimStream& cam, k7q::StreamEncoder& encoder) {
             cam.send(encoder.startPacket());
             EXPECT_EQ(cam.reply(), (StreamReply{2, 0}));
         },
         "the camera started its stream again before the take's stop"},
        {"the camera falls silent", [](CameraSimStream&, k7q::StreamEncoder&) {},
         "nothing came from the camera for 5 s"},
    };
    pellix::test::CapturedStreamLog log;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    CameraSimStream cam = streamCamera();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k7q::StreamEncoder encoder(spec);
        ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
        ASSERT_TRUE(cam.sendReliably(pellix::test::clipStream(encoder, spec, 3)));
        c.cut(cam, encoder);
        ++round;
        ASSERT_TRUE(
            waitFor([&] { return aborted == round && server->getRecordedFileList().size() == size_t(round); },
                    60000));
        const std::string folder = fs::path(server->getRecordedFileList().back()).parent_path().string();
        pellix::test::expectClipFrames(folder, spec, 3);
        const std::string why = "The take " + fs::path(folder).stem().string() + " ended early: " + c.why;
        EXPECT_EQ(server->lastAbortReason(), why);
        EXPECT_TRUE(log->has(3, why));
    }
}

TEST_F(StreamServerTest, DestroyingTheServerMidClipClosesTheClip)
{
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    {
        CameraSimStream cam = streamCamera();
        ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
        ASSERT_TRUE(cam.sendReliably(pellix::test::clipStream(encoder, spec, 2)));
    }
    server.reset();
    const std::string clip = finalClip();
    ASSERT_FALSE(clip.empty());
    pellix::test::expectClipFrames(clip, spec, 2);
}

std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// A session to a camera at interface 2, whose files come through the stream, and the server over it. A
// retrieval started here waits for the file the case pushes by hand from the camera's address; the camera
// has already said it is sent.
struct PushFixture : ServerFixture
{
    std::unique_ptr<CameraSimulator> sim;

    // What a case changes in the camera before it starts.
    virtual void shape(CameraSimScenario&) {}

    void SetUp() override
    {
        CameraSimScenario scenario = tetherScenario("127.0.0.2");
        scenario.cameraInterface = 2;
        shape(scenario);
        sim = std::make_unique<CameraSimulator>(scenario);
        ASSERT_TRUE(sim->start());
        camera =
            boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.2", int(sim->port()));
        cameraAddress = "127.0.0.2";
        ASSERT_NO_FATAL_FAILURE(ServerFixture::SetUp());
        camera->connect();
        ASSERT_TRUE(waitFor([&] { return camera->isConnected() && camera->tetheredQueriesAnswered(); }))
            << "the camera did not connect";
    }
    void TearDown() override
    {
        server.reset();
        camera.reset();
        sim.reset();
    }

    // Puts the file on the camera and retrieves it into `local`; true once the camera has stated its size
    // and the retrieval waits for the stream.
    bool retrieve(const std::string& cameraPath, const std::vector<uint8_t>& bytes, const std::string& local)
    {
        sim->putFile(cameraPath, std::string(bytes.begin(), bytes.end()));
        camera->queueFileTransfers({{cameraPath, local, KFTP_TYPE_RETRIEVE, false}});
        camera->startFileTransfers();
        return waitFor([&] {
            K7QStreamServer::generic_file_transfer_info running;
            return camera->activeTetheredRetrieval(running) && running.cameraPath == cameraPath &&
                   running.statedSize == int64_t(bytes.size());
        });
    }
    // The last record of that camera path.
    K7QStreamServer::generic_file_transfer_info record(const std::string& cameraPath) const
    {
        K7QStreamServer::generic_file_transfer_info found;
        for (const auto& t : camera->fileTransfers())
            if (t.cameraPath == cameraPath)
                found = t;
        return found;
    }
    bool ended(const std::string& cameraPath) const
    {
        const auto state = record(cameraPath).state;
        return state == K7QStreamServer::TRANSFER_COMPLETE || state == K7QStreamServer::TRANSFER_ERROR ||
               state == K7QStreamServer::TRANSFER_CANCELED;
    }
};

using StreamServerPushTest = PushFixture;

TEST_F(StreamServerPushTest, APushedFileLandsWholeInItsRetrievalsPlace)
{
    struct Case
    {
        std::string cameraPath;
        std::string pushedName; // as the camera names it in its start
        size_t size;
        int64_t fragment;
    };
    const std::vector<Case> cases = {
        {"/DCIM/c.bin", "a/b/c.bin", 70000, 4096},
        {"/DCIM/one.bin", "one.bin", 900, 65536},
        {"/DCIM/empty.bin", "empty.bin", 0, 4096},
    };
    CameraSimStream cam = streamCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraPath);
        const std::vector<uint8_t> bytes = randomBytes(c.size, unsigned(c.size));
        const std::string local = temp.path() + "/pulled" + c.cameraPath;
        ASSERT_TRUE(retrieve(c.cameraPath, bytes, local));
        cam.send(CameraSimStream::fileStart(2, int64_t(c.size), c.fragment, c.pushedName));
        ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
        ASSERT_TRUE(cam.sendReliably(CameraSimStream::fileFragments(bytes, c.fragment)));
        ASSERT_TRUE(waitFor([&] { return ended(c.cameraPath); }));
        EXPECT_EQ(record(c.cameraPath).state, K7QStreamServer::TRANSFER_COMPLETE)
            << record(c.cameraPath).reason;
        EXPECT_EQ(readAll(local), bytes);
    }
    // Its folder was made for it, and holds the files alone.
    EXPECT_EQ(namesIn(temp.path() + "/pulled/DCIM"),
              (std::vector<std::string>{"c.bin", "empty.bin", "one.bin"}));
    EXPECT_TRUE(namesIn(output).empty());

    // A 3D LUT is the camera's own push: it goes beside the takes, and away when streaming ends.
    const std::vector<uint8_t> lut = randomBytes(5000, 5);
    cam.send(CameraSimStream::fileStart(3, int64_t(lut.size()), 2048, "look.cube"));
    ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
    ASSERT_TRUE(cam.sendReliably(CameraSimStream::fileFragments(lut, 2048)));
    ASSERT_TRUE(waitFor(
        [&] { return fs::exists(output + "/.look.cube") && readAll(output + "/.look.cube") == lut; }));
    server->streamingEnded();
    EXPECT_TRUE(namesIn(output).empty());
}

// A push is taken only for the retrieval in progress, by its name and at the size the camera stated: any
// other is not acknowledged, writes nothing, and ends that retrieval in error saying why.
TEST_F(StreamServerPushTest, APushThatIsNotTheFileAskedForIsRefusedAndNamed)
{
    struct Case
    {
        const char* what;
        std::string pushedName;
        int64_t pushedSize; // -1: the stated size
        bool compressed;
        std::string reason;
    };
    const std::vector<uint8_t> bytes = randomBytes(6000, 9);
    const std::vector<Case> cases = {
        {"another file", "OTHER.K7Q", -1, false, "the camera sent \"OTHER.K7Q\" in its place"},
        {"short", "A.K7Q", 1000, false, "the camera sent 1000 bytes of the 6000 it stated"},
        {"long", "A.K7Q", 6001, false, "the camera sent 6001 bytes of the 6000 it stated"},
        {"compressed", "A.K7Q", -1, true, "the camera sent it compressed, which was not asked for"},
    };
    CameraSimStream cam = streamCamera();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cameraPath = "/DCIM/" + std::to_string(++round) + "/A.K7Q";
        const std::string local = temp.path() + "/pulled/" + std::to_string(round) + "/A.K7Q";
        ASSERT_TRUE(retrieve(cameraPath, bytes, local));
        CameraSimStream::Packet start = CameraSimStream::fileStart(
            2, c.pushedSize < 0 ? int64_t(bytes.size()) : c.pushedSize, 4096, c.pushedName);
        start[33] = c.compressed ? 1 : 0;
        cam.send(start);
        cam.send(CameraSimStream::fileFragments(bytes, 4096).front());
        EXPECT_TRUE(cam.replies().empty());
        ASSERT_TRUE(waitFor([&] { return ended(cameraPath); }));
        EXPECT_EQ(record(cameraPath).state, K7QStreamServer::TRANSFER_ERROR);
        EXPECT_EQ(record(cameraPath).reason, c.reason);
        EXPECT_FALSE(fs::exists(temp.path() + "/pulled/" + std::to_string(round)));
    }
    // With no retrieval in progress nothing is taken, and nothing lands where the last one went.
    cam.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), 4096, "A.K7Q"));
    EXPECT_TRUE(cam.replies().empty());
    EXPECT_FALSE(fs::exists(temp.path() + "/pulled"));
    EXPECT_TRUE(namesIn(output).empty());
}

// A camera file retrieval names its clip's folder as the place of its data: the file pushed for it lands
// there, while the next take still goes to the folder the user chose, and a LUT with it.
TEST_F(StreamServerPushTest, ARetrievalsFolderTakesItsFileButNeverATake)
{
    const std::string pulled = temp.path() + "/card/A001/A001_C003_0102AB.VDF";
    const std::vector<uint8_t> bytes = randomBytes(5000, 3);
    ASSERT_TRUE(retrieve("/A001/A001_C003_0102AB.VDF/A001_C003_0102AB_001.K7Q", bytes,
                         pulled + "/A001_C003_0102AB_001.K7Q"));
    EXPECT_EQ(server->outputPath(), output);
    CameraSimStream cam = streamCamera();
    cam.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), 4096, "A001_C003_0102AB_001.K7Q"));
    ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
    ASSERT_TRUE(cam.sendReliably(CameraSimStream::fileFragments(bytes, 4096)));
    const std::string file = pulled + "/A001_C003_0102AB_001.K7Q";
    ASSERT_TRUE(waitFor([&] { return fs::exists(file) && readAll(file).size() == bytes.size(); }));
    EXPECT_EQ(readAll(file), bytes);

    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
    ASSERT_TRUE(cam.sendReliably(pellix::test::clipStream(encoder, spec, 2)));
    server->stopRecord();
    ASSERT_TRUE(cam.sendReliably(encoder.cameraFile()));
    const std::string take = recordedClip();
    ASSERT_FALSE(take.empty());
    EXPECT_EQ(fs::path(take).parent_path().string(), output);
    EXPECT_EQ(namesIn(pulled), (std::vector<std::string>{"A001_C003_0102AB_001.K7Q"}));

    const std::vector<uint8_t> lut = randomBytes(900, 4);
    cam.send(CameraSimStream::fileStart(3, int64_t(lut.size()), 4096, "look.cube"));
    ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
    ASSERT_TRUE(cam.sendReliably(CameraSimStream::fileFragments(lut, 4096)));
    ASSERT_TRUE(waitFor([&] { return fs::exists(output + "/.look.cube"); }));
    EXPECT_EQ(namesIn(pulled), (std::vector<std::string>{"A001_C003_0102AB_001.K7Q"}));
}

TEST_F(StreamServerPushTest, ACorruptFragmentIsAskedForAgainAndTheFileComesOutWhole)
{
    const std::vector<uint8_t> bytes = randomBytes(10000, 7);
    const std::string local = temp.path() + "/f.bin";
    ASSERT_TRUE(retrieve("/f.bin", bytes, local));
    const int64_t fragment = 3000;
    const Packets good = CameraSimStream::fileFragments(bytes, fragment);
    Packets bad = good;
    // Three packets per fragment: the second fragment is serials 3 to 5; spoil its last packet.
    bad[5][12 + 100] ^= 0xFF;
    CameraSimStream cam = streamCamera();
    cam.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), fragment, "f.bin"));
    ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
    for (size_t i = 0; i < 6; ++i)
        cam.send(bad[i]);
    EXPECT_EQ(cam.replies(), (std::vector<StreamReply>{{5, 2}}));
    cam.send(bad[6]);
    EXPECT_EQ(cam.replies(), (std::vector<StreamReply>{{4, 2}}));
    Packets rest(good.begin() + 3, good.end());
    ASSERT_TRUE(cam.sendReliably(rest, &good));
    ASSERT_TRUE(waitFor([&] { return ended("/f.bin"); }));
    EXPECT_EQ(record("/f.bin").state, K7QStreamServer::TRANSFER_COMPLETE);
    EXPECT_EQ(readAll(local), bytes);
    EXPECT_EQ(namesIn(temp.path()), (std::vector<std::string>{"f.bin", "out"}));
}

TEST_F(StreamServerTest, BadFileStartsAreRefusedAndWriteNothing)
{
    struct Case
    {
        const char* what;
        int64_t size;
        int64_t fragment;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"no fragment size", 100, 0, "x.bin"},
        {"fragment above 16 MiB", 100, (16ll << 20) + 1, "x.bin"},
        {"negative size", -1, 4096, "x.bin"},
        {"size above 2^40", (1ll << 40) + 1, 4096, "x.bin"},
        {"empty name", 100, 4096, ""},
        {"name of folders only", 100, 4096, "a/.."},
        {"no retrieval running", 100, 4096, "x.bin"},
    };
    CameraSimStream cam = streamCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam.send(CameraSimStream::fileStart(2, c.size, c.fragment, c.name));
        cam.send(CameraSimStream::dataPacket(0, true, std::vector<uint8_t>{'K', 'F', 'T', 'H'}));
        EXPECT_TRUE(cam.replies().empty());
    }
    EXPECT_TRUE(namesIn(output).empty());
    // A good start afterwards is served.
    cam.send(CameraSimStream::fileStart(3, 10, 4096, "ok.cube"));
    EXPECT_EQ(cam.reply(), (StreamReply{2, 0}));
}

} // namespace

namespace {

// The frames of the clip in `clip`, read back through our clip reader; -1 when it cannot be read.
long long framesOf(const std::string& clip)
{
    if (clip.empty())
        return -1;
    for (const auto& e : fs::directory_iterator(clip)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 8 && name.compare(name.size() - 8, 8, "_001.K7Q") == 0) {
            k7q::ClipReader reader;
            return reader.open(e.path().string()) == k7q::LoadStatus::Ok ? (long long)reader.frameCount()
                                                                         : -1;
        }
    }
    return -1;
}

// While a take records, a retrieval asked for waits in the queue, and a file the camera pushes anyway is
// refused without a reply: the take goes on and holds every frame. Once the take is stopped the
// retrieval runs and its file comes whole.
TEST_F(StreamServerPushTest, ATakeKeepsTheStreamFromRetrievalsAndPushes)
{
    pellix::test::CapturedStreamLog log;
    const k7q::ClipSpec spec = pellix::test::tinySpec();
    k7q::StreamEncoder encoder(spec);
    CameraSimStream cam = streamCamera();
    ASSERT_NO_FATAL_FAILURE(startRecording(cam, encoder));
    ASSERT_TRUE(cam.sendReliably(pellix::test::clipStream(encoder, spec, 2)));
    ASSERT_TRUE(camera->tetheredRetrievalsHeld());

    const std::vector<uint8_t> bytes = randomBytes(9000, 12);
    const std::string local = temp.path() + "/pulled/A.K7Q";
    sim->putFile("/DCIM/A.K7Q", std::string(bytes.begin(), bytes.end()));
    camera->queueFileTransfers({{"/DCIM/A.K7Q", local, KFTP_TYPE_RETRIEVE, false}});
    camera->startFileTransfers();
    ASSERT_TRUE(
        waitFor([&] { return log->count("waits until the take recording through the stream ends") == 1; }));
    EXPECT_EQ(record("/DCIM/A.K7Q").state, K7QStreamServer::TRANSFER_PENDING);
    EXPECT_FALSE(sim->waitFor("S", "KFTPRETR", 0)) << "the camera was asked for the file during the take";

    cam.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), 4096, "A.K7Q"));
    EXPECT_TRUE(cam.replies().empty());
    EXPECT_TRUE(
        log->has(3, "Refused the file \"A.K7Q\" pushed by the camera: the camera sent it while the take "));
    ASSERT_TRUE(cam.sendReliably(pellix::test::clipStream(encoder, spec, 2)));
    server->stopRecord();
    ASSERT_TRUE(cam.sendReliably(encoder.cameraFile()));
    EXPECT_EQ(framesOf(recordedClip()), 4);
    EXPECT_EQ(aborted, 0);

    // The take has ended: the retrieval goes on and its push is taken.
    ASSERT_TRUE(waitFor([&] {
        K7QStreamServer::generic_file_transfer_info running;
        return camera->activeTetheredRetrieval(running) && running.statedSize == int64_t(bytes.size());
    }));
    EXPECT_FALSE(camera->tetheredRetrievalsHeld());
    cam.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), 4096, "A.K7Q"));
    ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
    ASSERT_TRUE(cam.sendReliably(CameraSimStream::fileFragments(bytes, 4096)));
    ASSERT_TRUE(waitFor([&] { return ended("/DCIM/A.K7Q"); }));
    EXPECT_EQ(record("/DCIM/A.K7Q").state, K7QStreamServer::TRANSFER_COMPLETE)
        << record("/DCIM/A.K7Q").reason;
    EXPECT_EQ(readAll(local), bytes);
}

// Record pressed, and the camera ends its streaming run without ever starting the take: the pulls are not
// left waiting for a take that never comes.
TEST_F(StreamServerPushTest, ARecordTheCameraNeverStartedHoldsNoPull)
{
    server->startRecord();
    EXPECT_TRUE(camera->tetheredRetrievalsHeld());
    server->streamingEnded();
    EXPECT_FALSE(camera->tetheredRetrievalsHeld());
    EXPECT_TRUE(retrieve("/DCIM/B.K7Q", randomBytes(100, 2), temp.path() + "/pulled/B.K7Q"));
}

// The camera's own record button pressed while it pushes a file: its take, started by the stream alone,
// holds every frame; the push it broke off ends saying why, and the retrieval queued behind it waits for
// the take and then comes whole.
struct CameraButtonFixture : PushFixture
{
    void shape(CameraSimScenario& s) override
    {
        s.recordStream.width = 128;
        s.recordStream.height = 64;
        s.recordStream.frames = 12;
        s.recordStream.fps = 24;
        s.transfers.pushFragment = 16384;
        s.transfers.pushFragmentDelayMs = 20;
    }
};

TEST_F(CameraButtonFixture, ATakeFromTheCamerasButtonBreaksOffItsPushAndThePullBehindItFollows)
{
    sim->pushTo(server->port());
    sim->recordTo(server->port());
    const std::vector<uint8_t> big = randomBytes(1 << 20, 21);
    const std::vector<uint8_t> small = randomBytes(5000, 22);
    sim->putFile("/DCIM/BIG.K7Q", std::string(big.begin(), big.end()));
    sim->putFile("/DCIM/SMALL.K7Q", std::string(small.begin(), small.end()));
    std::atomic<int> bigPercent{0};
    boost::signals2::scoped_connection progress =
        camera->kftpTransferStatusUpdated.connect([&](const K7QStreamServer::kftp_transfer_status_info_t& s) {
            if (s.fileName == "BIG.K7Q" && s.error == KFTP_ERROR_NONE)
                bigPercent = s.percent;
        });
    const std::string pulled = temp.path() + "/pulled";
    camera->queueFileTransfers({{"/DCIM/BIG.K7Q", pulled + "/BIG.K7Q", KFTP_TYPE_RETRIEVE, false},
                                {"/DCIM/SMALL.K7Q", pulled + "/SMALL.K7Q", KFTP_TYPE_RETRIEVE, false}});
    camera->startFileTransfers();
    ASSERT_TRUE(waitFor([&] { return bigPercent >= 5; })) << "the push never began";
    sim->pressRecord();
    ASSERT_TRUE(waitFor([&] { return ended("/DCIM/BIG.K7Q"); }));
    EXPECT_EQ(record("/DCIM/BIG.K7Q").state, K7QStreamServer::TRANSFER_ERROR);
    EXPECT_EQ(
        record("/DCIM/BIG.K7Q").reason,
        "the camera stopped sending it to stream its picture (the preview or a take started on the camera)");
    // The camera says its recording has ended; the window then ends the streaming run.
    ASSERT_TRUE(waitFor([&] { return sim->value("RECORD_STATE_BASE") == "0"; }));
    server->streamingEnded();
    EXPECT_EQ(framesOf(recordedClip()), 12);
    ASSERT_TRUE(waitFor([&] { return ended("/DCIM/SMALL.K7Q"); }));
    EXPECT_EQ(record("/DCIM/SMALL.K7Q").state, K7QStreamServer::TRANSFER_COMPLETE)
        << record("/DCIM/SMALL.K7Q").reason;
    EXPECT_EQ(readAll(pulled + "/SMALL.K7Q"), small);
    EXPECT_EQ(namesIn(pulled), (std::vector<std::string>{"SMALL.K7Q"}));
}

// A size as a disk-full message gives it ("12.0 MB", "3.5 KB", "17 bytes"), in bytes; -1 when it is none.
double sizeInBytes(const std::string& text)
{
    std::smatch m;
    if (!std::regex_match(text, m, std::regex(R"(([0-9]+(?:\.[0-9]+)?) (bytes?|KB|MB))")))
        return -1;
    const double unit = m[2] == "MB" ? 1024.0 * 1024.0 : m[2] == "KB" ? 1024.0 : 1.0;
    return std::stod(m[1]) * unit;
}

enum FullDiskOutcome
{
    FullDiskHeld = 0,
    FullDiskNoCamera = 2,
    FullDiskNoPiece = 3,
    FullDiskNotEnded = 4,
    FullDiskNotInError = 5,
    FullDiskWrongReason = 6,
    FullDiskWrittenAtStart = 7,
    FullDiskFileKept = 8
};

struct FullDiskCase
{
    const char* name;
    bool push;    // through the stream (interface 2), else over the control connection
    bool partWay; // the disk fills once a piece is on it, else the file never fits
};

// One row on a fresh private 8 MiB disk, in the child runOnFailingDisk made: its exit code is the first check
// that failed, and the reason given goes to standard error.
int pullOntoAFullDisk(const std::string& disk, const FullDiskCase& c)
{
    pellix::test::CapturedStreamLog log;
    CameraSimScenario scenario = tetherScenario("127.0.0.2");
    scenario.cameraInterface = c.push ? 2 : 1;
    // Slow enough that the disk fills while the file comes.
    scenario.transfers.fragmentDelayMs = 1;
    scenario.transfers.pushFragment = 16384;
    scenario.transfers.pushFragmentDelayMs = 2;
    CameraSimulator sim(scenario);
    auto camera = boost::make_shared<K7QStreamServer::Camera>("Pellix test", "1.0", "127.0.0.2",
                                                              sim.start() ? int(sim.port()) : 1);
    ZarnImageProcessing::CpuMemoryPool pool(64ul << 20);
    StreamServer server(&pool, camera, 0);
    server.start();
    sim.pushTo(server.port());
    camera->connect();
    if (!waitFor([&] { return camera->isConnected() && camera->tetheredQueriesAnswered(); }))
        return FullDiskNoCamera;
    const int64_t size = c.partWay ? (4 << 20) : (12 << 20);
    const std::vector<uint8_t> bytes = randomBytes(size_t(size), 31);
    sim.putFile("/DCIM/A.K7Q", std::string(bytes.begin(), bytes.end()));
    const std::string folder = disk + "/pulled";
    camera->queueFileTransfers({{"/DCIM/A.K7Q", folder + "/A.K7Q", KFTP_TYPE_RETRIEVE, false}});
    camera->startFileTransfers();
    int64_t piece = 0;
    if (c.partWay) {
        // Another writer takes the rest of the disk once a piece of the file is on it.
        waitFor([&] {
            boost::system::error_code error;
            for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
                piece = std::max<int64_t>(piece, int64_t(fs::file_size(it->path(), error)));
            return piece > 0;
        });
        if (piece == 0)
            return FullDiskNoPiece;
        pellix::test::startFailing(pellix::test::FailingDisk::FullTmpfs, disk);
    }
    if (!waitFor([&] { return camera->allQueuedFileTransfersComplete(); }))
        return FullDiskNotEnded;
    const auto queue = camera->fileTransfers();
    if (queue.size() != 1 || queue[0].state != K7QStreamServer::TRANSFER_ERROR)
        return FullDiskNotInError;
    const std::string reason = queue[0].reason;
    std::fprintf(stderr, "%s: %s\n", c.name, reason.c_str());
    const std::string head = "there is not enough space on the disk of " + folder + ": A.K7Q needs ";
    if (!c.partWay) {
        // Refused as the camera states its size, before any of it is written.
        if (reason != head + "12.0 MB, 8.0 MB are free")
            return FullDiskWrongReason;
        if (c.push && !log->has(3, "Refused the file \"A.K7Q\" pushed by the camera: " + reason))
            return FullDiskWrittenAtStart;
    } else {
        // What of it the disk took, the room it had left then and what was missing add up to the file.
        std::smatch m;
        const std::regex form(
            head + R"(4\.0 MB; (.+) of it were written when the disk was full, (.+) free, (.+) missing)");
        if (!std::regex_match(reason, m, form))
            return FullDiskWrongReason;
        const double written = sizeInBytes(m[1]), room = sizeInBytes(m[2]), missing = sizeInBytes(m[3]);
        if (written < double(piece) || written >= double(size) || room < 0 || room > 65536 || missing <= 0 ||
            std::abs(written + room + missing - double(size)) > 0.15 * 1024 * 1024)
            return FullDiskWrongReason;
    }
    boost::system::error_code error;
    for (fs::recursive_directory_iterator it(disk, error), end; it != end; it.increment(error))
        if (fs::is_regular_file(it->path()) && it->path().filename() != "filler")
            return FullDiskFileKept;
    return FullDiskHeld;
}

// A file the disk cannot take, pulled over the control connection or pushed through the stream: one that
// never fits is refused before any of it is written, naming its size and the room there is; one the disk
// stops taking part way says what of it was written, the room left then and what was missing, not the room
// it had before. Nothing of it is left either way.
TEST(StreamServerFullDisk, APullOrAPushTheDiskCannotTakeSaysWhatOfItWasWrittenAndWhatWasMissing)
{
    const FullDiskCase cases[] = {
        {"a pull that never fits", false, false},
        {"a push that never fits", true, false},
        {"a pull the disk stops taking part way", false, true},
        {"a push the disk stops taking part way", true, true},
    };
    for (const FullDiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        pellix::test::TempDir temp;
        const int code = pellix::test::runOnFailingDisk(
            pellix::test::FailingDisk::FullTmpfs, temp.path(),
            [&] { return pullOntoAFullDisk(temp.path(), c); }, "8m");
        if (code == 77)
            GTEST_SKIP() << "no rights to mount a tmpfs";
        EXPECT_EQ(code, FullDiskHeld) << "the child's outcome (see its output)";
    }
}

// A push into a clip folder not there yet, broken off by the next start, leaves nothing behind, the folder
// made for it neither, and its retrieval ends saying why.
TEST_F(StreamServerPushTest, AnInterruptedPushLeavesNothingBehind)
{
    const std::vector<uint8_t> bytes = randomBytes(20000, 3);
    const std::string clipFolder = output + "/A001/A001_C002.VDF";
    const std::string local = clipFolder + "/half.bin";
    ASSERT_TRUE(retrieve("/half.bin", bytes, local));
    const Packets packets = CameraSimStream::fileFragments(bytes, 4096);
    CameraSimStream cam = streamCamera();
    cam.send(CameraSimStream::fileStart(2, int64_t(bytes.size()), 4096, "half.bin"));
    ASSERT_EQ(cam.reply(), (StreamReply{2, 0}));
    ASSERT_TRUE(cam.sendReliably(Packets(packets.begin(), packets.begin() + 12)));
    // The written fragments sit in a hidden part file until the transfer completes.
    ASSERT_TRUE(waitFor([&] { return fs::exists(clipFolder + "/.half.bin.part"); }));
    EXPECT_FALSE(fs::exists(local));
    cam.send(ServerFixture::k7qStart());
    EXPECT_EQ(cam.reply(), (StreamReply{2, 0}));
    EXPECT_TRUE(waitFor([&] { return namesIn(output).empty(); }));
    ASSERT_TRUE(waitFor([&] { return ended("/half.bin"); }));
    EXPECT_EQ(record("/half.bin").state, K7QStreamServer::TRANSFER_ERROR);
    EXPECT_EQ(
        record("/half.bin").reason,
        "the camera stopped sending it to stream its picture (the preview or a take started on the camera)");
}

// The camera-sim program as the camera: its exit code, once it has ended.
int runCameraSim(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(CAMERA_SIM_PROGRAM)};
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(CAMERA_SIM_PROGRAM, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StreamServerTest, TheSimulatorProgramStreamsAClipThroughLostAndReorderedSerialsAndPushesALut)
{
    server->startRecord();
    const std::string port = std::to_string(server->port());
    const std::string pushed = temp.path() + "/a/b/c.bin";
    fs::create_directories(temp.path() + "/a/b");
    std::vector<uint8_t> bytes(10000);
    std::mt19937 random(5);
    for (auto& b : bytes)
        b = uint8_t(random());
    std::ofstream(pushed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ASSERT_EQ(runCameraSim({"--stream",
                            port,
                            "--size",
                            "128x64",
                            "--frames",
                            "4",
                            "--fps",
                            "0",
                            "--window",
                            "8",
                            "--drop",
                            "9",
                            "--drop",
                            "30",
                            "--reorder",
                            "17",
                            "--lens",
                            "40,25,1200",
                            "--push-lut",
                            pushed,
                            "--fragment",
                            "4096",
                            "--corrupt-fragment",
                            "1"}),
              0);
    // The push that follows the stream closes the clip.
    const std::string clip = recordedClip();
    ASSERT_FALSE(clip.empty());

    k7q::ClipSpec spec;
    spec.width = 128;
    spec.height = 64;
    std::string segment;
    for (const auto& e : fs::directory_iterator(clip))
        if (e.path().extension() == ".K7Q")
            segment = e.path().string();
    k7q::ClipReader reader;
    ASSERT_EQ(reader.open(segment), k7q::LoadStatus::Ok);
    ASSERT_EQ(reader.frameCount(), 4u);
    std::vector<uint16_t> mosaic(128 * 64);
    for (uint64_t f = 0; f < 4; ++f) {
        ASSERT_EQ(reader.readMosaic(0, f, mosaic.data(), mosaic.size()), k7q::DecodeStatus::Ok);
        const auto expected = k7q::synth::undevelop(k7q::synth::moving(128, 64, f), spec, {}, f);
        EXPECT_EQ(mosaic, expected) << "frame " << f;
    }
    ASSERT_TRUE(waitFor([&] {
        return fs::exists(output + "/.c.bin") && readAll(output + "/.c.bin").size() == bytes.size();
    }));
    EXPECT_EQ(readAll(output + "/.c.bin"), bytes);
}

TEST_F(StreamServerTest, TheSimulatorProgramFromAnotherAddressIsNotAnswered)
{
    EXPECT_EQ(runCameraSim({"--stream", std::to_string(server->port()), "--from", "127.0.0.2", "--size",
                            "64x32", "--frames", "1"}),
              1);
    EXPECT_EQ(runCameraSim({"--stream", "x"}), 2);
}

} // namespace
