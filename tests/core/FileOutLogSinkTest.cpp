/*
 * Runs the log sink against real files in a temporary folder made afresh for each test. Building a
 * sink on a folder prunes old logs and opens a new one, so the tests lay out the folder first,
 * build the sink, then read names or content back from disk. The static name builder and a sink
 * given no folder are checked apart from that.
 */
#include "core/FileOutLogSink.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

void touch(fs::path const& path, int ageInMinutes)
{
    std::ofstream(path) << "old log\n";
    // Set after the write, since writing would move the time to now. The unnamed stream is already
    // closed at the end of its statement.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(ageInMinutes));
}

std::set<std::string> namesIn(fs::path const& folder)
{
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class FileOutLogSinkTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    fs::path root() const { return fs::path(dir.path().toStdString()); }

    QTemporaryDir dir;
};

TEST_F(FileOutLogSinkTest, NewStartKeepsTheNineNewestPrefixedFilesAndLeavesOthers)
{
    fs::path const logs = root() / "Logs";
    fs::create_directories(logs);
    // Twelve earlier logs, "PLX-old-00" the oldest.
    for (int i = 0; i < 12; ++i) {
        // Ages fall from 100 minutes for 00 to 89 for 11, so time order and name order agree.
        touch(logs / ("PLX-old-" + std::string(i < 10 ? "0" : "") + std::to_string(i)), 100 - i);
    }
    // This file and the next are older than every prefixed log, so pruning that ignored the prefix
    // would remove them first.
    touch(logs / "other.txt", 500);
    touch(logs / "ZVP-old", 600);

    FileOutLogSink sink(logs.string(), "PLX-");

    std::set<std::string> const names = namesIn(logs);
    for (char const* gone : {"PLX-old-00", "PLX-old-01", "PLX-old-02"}) {
        EXPECT_EQ(names.count(gone), 0u) << gone;
    }
    for (int i = 3; i < 12; ++i) {
        std::string const kept = "PLX-old-" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        EXPECT_EQ(names.count(kept), 1u) << kept;
    }
    EXPECT_EQ(names.count("other.txt"), 1u);
    EXPECT_EQ(names.count("ZVP-old"), 1u);

    std::size_t prefixed = 0;
    for (std::string const& name : names) {
        prefixed += name.rfind("PLX-", 0) == 0 ? 1 : 0;
    }
    // Nine kept logs, 03 to 11, plus the one the sink has just opened.
    EXPECT_EQ(prefixed, 10u);

    std::string const file = fs::path(sink.getFilename()).filename().string();
    EXPECT_TRUE(std::regex_match(file, std::regex(R"(PLX-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{3,6}\.log)")))
        << file;
    EXPECT_EQ(names.count(file), 1u);
}

TEST_F(FileOutLogSinkTest, MissingFolderIsCreatedWithItsParents)
{
    fs::path const logs = root() / "a" / "b" / "Logs";
    FileOutLogSink sink(logs.string(), "PLX-");
    EXPECT_TRUE(fs::is_directory(logs));
    EXPECT_EQ(fs::path(sink.getFilename()).parent_path(), logs);
    sink.log(8, "line\r\n", "[prefix]");
    // The sink is still open here, so a buffered line must reach the file before it is read.
    sink.flush();
    std::ifstream in(sink.getFilename(), std::ios::binary);
    std::string const content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "[prefix]line\r\n");
}

TEST_F(FileOutLogSinkTest, TrailingSeparatorIsNotDoubled)
{
    std::string const folder = root().string();
    for (std::string const& given : {folder, folder + "/"}) {
        std::string const name = FileOutLogSink::getNextLogFilename(given, "PLX-");
        EXPECT_EQ(name.rfind(folder + "/PLX-", 0), 0u) << name;
        EXPECT_EQ(name.find("//"), std::string::npos) << name;
    }
}

TEST_F(FileOutLogSinkTest, FolderThatCannotBeCreatedThrows)
{
    // A regular file stands where a parent folder is needed, so creation fails whatever the user's
    // permissions, even for root.
    touch(root() / "plain-file", 0);
    EXPECT_THROW(FileOutLogSink::getNextLogFilename((root() / "plain-file" / "Logs").string(), "PLX-"),
                 std::runtime_error);
}

TEST_F(FileOutLogSinkTest, GetNextFilenameUsesTheSinksPrefix)
{
    // An empty folder gives a sink with no file, yet it keeps its prefix for getNextFilename().
    FileOutLogSink sink("", "K7QTether-");
    EXPECT_EQ(sink.getFilename(), "");
    std::string name;
    EXPECT_TRUE(sink.getNextFilename(root().string(), name));
    EXPECT_EQ(fs::path(name).filename().string().rfind("K7QTether-", 0), 0u) << name;
    // A sink without a stream drops lines quietly.
    sink.log(8, "dropped\r\n", "");
    sink.flush();
}

} // namespace
