#include "k7q/ClipReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using k7q::ClipReader;
using k7q::LoadStatus;
using pellix::test::TempDir;

// Runs the generator with small clips; answers the path it prints, empty when it fails.
std::string generate(const std::string& out, const std::vector<std::string>& args)
{
    const char* binary = std::getenv("K7QSAMPLEGEN_BINARY");
    EXPECT_NE(binary, nullptr);
    if (!binary)
        return {};
    std::string command = std::string("'") + binary + "' --out '" + out +
                          "' --size 128x64 --frames 1 --audio none --noise 0";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string printed;
    std::array<char, 512> buffer{};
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
    EXPECT_EQ(clipUuid(generate(dir.file("again"), {})), uuids.front());
}

} // namespace
