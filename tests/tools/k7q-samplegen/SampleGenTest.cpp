/*
 * Runs the sample generator as a separate program and checks the clips it writes by reading them
 * back with ClipReader. The UUID and HDR tests go through generate(), which makes one small frame
 * and hands back the printed path for the reader to open. The CPU test starts the generator
 * itself, because it needs the process id to count threads while frames are being made. The
 * program's path comes from the K7QSAMPLEGEN_BINARY environment variable, without which the tests
 * fail.
 */
#include "k7q/ClipReader.h"
#include "k7q/ImageBlockDecoder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; posix_spawnp below needs it to pass the
// environment on.
extern char** environ;

namespace {

using k7q::ClipReader;
using k7q::LoadStatus;
using pellix::test::TempDir;

// Runs the generator with small clips; answers the path it prints, empty when it fails.
std::string generate(const std::string& out, const std::vector<std::string>& args)
{
    const char* binary = std::getenv("K7QSAMPLEGEN_BINARY");
    // ASSERT_NE cannot stand in a function that returns a value, so the check is an EXPECT
    // followed by a return of its own.
    EXPECT_NE(binary, nullptr);
    if (!binary)
        return {};
    // The shell splits this line, so paths and arguments stand in single quotes and must not
    // contain one themselves.
    std::string command =
        std::string("'") + binary + "' --out '" + out + "' --size 128x64 --frames 1 --audio none --noise 0";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string printed;
    std::array<char, 512> buffer{};
    // Reads to the end of the output before pclose, so the generator is not cut off while it still
    // prints. A line longer than 511 characters arrives in pieces, which the appending joins
    // again.
    while (std::fgets(buffer.data(), int(buffer.size()), pipe))
        printed += buffer.data();
    EXPECT_EQ(pclose(pipe), 0) << command;
    while (!printed.empty() && (printed.back() == '\n' || printed.back() == '\r'))
        printed.pop_back();
    return printed;
}

std::string clipUuid(const std::string& path)
{
    ClipReader reader;
    EXPECT_EQ(reader.open(path), LoadStatus::Ok) << path;
    const k7q::MetadataItem* item = reader.clipMetadata().find("clip_uuid");
    // A clip without the item gives an empty string, which the caller rejects before comparing, so
    // two missing UUIDs cannot pass as equal ones.
    return item ? item->asString() : std::string();
}

TEST(SampleGen, EachClipHasItsOwnUuidAndARunMadeAgainWritesTheSameOne)
{
    TempDir dir;
    struct Case
    {
        const char* folder;
        std::vector<std::string> args;
    };
    // The later cases each change one thing against the first: the clip part of the name, the
    // camera part, or the start timecode. Any one of them must be enough for a new UUID.
    const Case cases[] = {
        {"first", {}},
        {"next-clip", {"--name", "A001_C002_0101AB"}},
        {"other-camera", {"--name", "B001_C001_0101AB"}},
        {"later", {"--tc", "11:00:00:00"}},
    };
    std::vector<std::string> uuids;
    for (const Case& c : cases) {
        const std::string uuid = clipUuid(generate(dir.file(c.folder), c.args));
        ASSERT_FALSE(uuid.empty()) << c.folder;
        for (const std::string& seen : uuids)
            EXPECT_NE(uuid, seen) << c.folder;
        uuids.push_back(uuid);
    }
    // Same arguments but another folder, so the UUID must not depend on where the clip is written.
    EXPECT_EQ(clipUuid(generate(dir.file("again"), {})), uuids.front());
}

// Pinned to two of the CPUs this process has, the generator makes its frames on no more workers than that,
// whatever the machine holds.
TEST(SampleGen, PinnedToTwoCpusItStartsNoMoreWorkersThanThat)
{
    const char* binary = std::getenv("K7QSAMPLEGEN_BINARY");
    ASSERT_NE(binary, nullptr);
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
    std::string cpus;
    int pinned = 0;
    // Picks from the CPUs this process may use, since CPU 0 need not be among them. An own set of
    // 4 to 7 gives "4,5". With a single CPU allowed, pinned ends at 1 and the limit below shrinks
    // to two threads.
    for (int cpu = 0; cpu < CPU_SETSIZE && pinned < 2; ++cpu)
        if (CPU_ISSET(cpu, &own)) {
            if (pinned++ > 0)
                cpus += ',';
            cpus += std::to_string(cpu);
        }
    TempDir dir;
    const std::string out = dir.file("pinned");
    // The run is much larger than generate()'s, so that the sampling below has time to see
    // workers. argv points into these strings, so args must not change or go away before the
    // spawn.
    std::vector<std::string> args = {"taskset", "-c",        cpus,       binary, "--out",   out,
                                     "--size",  "1920x1080", "--frames", "12",   "--audio", "none"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to /dev/null, while errors still reach the test's log.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Returns an error number instead of setting errno; 0 means that the process was started.
    const int spawned = posix_spawnp(&pid, "taskset", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    // taskset becomes the generator in the same process; its threads are counted until it ends.
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::size_t most = 0;
    int status = 0;
    // WNOHANG answers 0 while the process runs. Its pid cannot be given to another process until
    // waitpid has collected it, so the tasks path stays right throughout the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        std::error_code error;
        std::size_t count = 0;
        // The process may end in the middle of the walk. The error_code forms then stop the loop
        // instead of throwing, and a count cut short cannot raise the maximum.
        for (auto it = std::filesystem::directory_iterator(tasks, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            ++count;
        most = std::max(most, count);
        ::usleep(2000);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LE(most, std::size_t(pinned) + 1) << "the main thread and one worker a CPU";
    // Without this lower bound the test would pass when sampling saw nothing but the main thread.
    EXPECT_GT(most, 1u) << "no worker was seen";
}

// The dual-exposure sample's two mosaics, 0 to 1 of their black-to-white range.
std::vector<float> trackLevels(ClipReader& reader, unsigned track, uint32_t& width, uint32_t& height)
{
    std::vector<uint8_t> block;
    EXPECT_EQ(reader.readImageBlock(track, 0, block), k7q::DecodeStatus::Ok);
    k7q::DecodedBlockInfo info;
    // Has room for exactly the 128x64 samples that generate() asks for; another --size there needs
    // a change here.
    std::vector<uint16_t> mosaic(128 * 64);
    EXPECT_EQ(k7q::decodeImageBlock(block.data(), block.size(), mosaic.data(), mosaic.size(), &info),
              k7q::DecodeStatus::Ok);
    width = info.geometry.width;
    height = info.geometry.height;
    const float black = float(2048u), white = float(65535u);
    std::vector<float> levels(mosaic.size());
    for (size_t i = 0; i < mosaic.size(); ++i)
        levels[i] = (float(mosaic[i]) - black) / (white - black);
    return levels;
}

// The HDR sample has highlights where the blends act: over a band its A exposure runs from black past its
// white, which the X exposure, darker by the stops the clip records, holds whole.
TEST(SampleGen, TheHdrSampleHasHighlightsEveryBlendActsOn)
{
    TempDir dir;
    const std::string path = generate(dir.file("hdr"), {"--hdr"});
    ASSERT_FALSE(path.empty());
    ClipReader reader;
    ASSERT_EQ(reader.open(path), LoadStatus::Ok);
    ASSERT_EQ(reader.imageTrackCount(), 2u);
    uint32_t width = 0, height = 0;
    const std::vector<float> a = trackLevels(reader, 0, width, height);
    const std::vector<float> x = trackLevels(reader, 1, width, height);
    ASSERT_EQ(width, 128u);
    const k7q::MetadataItem* stops = reader.clipMetadata().find("hdr_stops_over");
    ASSERT_NE(stops, nullptr);
    // A stop is a factor of two: with 3 stops the scale is 8, and an X level of 0.0625 stands for
    // 0.5 on A's scale.
    const float scale = std::exp2(stops->asFloat());
    // The blend hands over from A to X between 0.35 and 1.2 of A's white, as its amount moves it.
    int inWindow[3] = {0, 0, 0};
    int clipped = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Levels end at 1, so this counts the samples that sit exactly at A's white.
        clipped += a[i] >= 1.0f ? 1 : 0;
        inWindow[0] += a[i] >= 0.35f && a[i] < 0.6f ? 1 : 0;
        inWindow[1] += a[i] >= 0.6f && a[i] < 0.85f ? 1 : 0;
        inWindow[2] += a[i] >= 0.85f && a[i] < 1.0f ? 1 : 0;
        // A clipped sample no longer tells how bright the scene was, so it cannot be compared with
        // X. At a level of 0.5 the tolerance is 0.002 + 0.005 = 0.007.
        if (a[i] > 0.05f && a[i] < 1.0f) {
            EXPECT_NEAR(x[i] * scale, a[i], 0.002f + 0.01f * a[i]) << i;
        }
    }
    // More than 128 samples in each third, one row's worth, and below more than 512 clipped ones,
    // four rows' worth.
    for (int part : inWindow)
        EXPECT_GT(part, int(width)) << "too few highlights for the blends";
    EXPECT_GT(clipped, int(width) * 4) << "no highlights that only X holds";
    EXPECT_LT(*std::max_element(x.begin(), x.end()), 0.9f) << "X clips as well";
}

} // namespace
