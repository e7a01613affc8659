/*
 * Checks how UnzipFile extracts, walks and reads zip archives, and what it refuses. The tests
 * build an archive in a temporary folder, with minizip or python, then open it and extract into an
 * output folder beside it, so that an entry escaping that folder can be looked for. Broken
 * archives start as sound ones whose bytes are patched afterwards. A refusal is judged by the
 * false result, by the target file being absent and often by counting log messages. LogCapture has
 * to exist before the step whose messages it counts, which for a missing archive is the
 * constructor.
 */
#include "prefs/UnzipFile.h"

#include "prefs/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

struct Entry
{
    std::string name;
    std::string data;
    // A Unix file mode stored with the entry; 0 for none.
    unsigned mode = 0;
};

// Writes the entries stored (not deflated), so that a test can find and change their bytes afterwards.
void writeZip(std::string const& path, std::vector<Entry> const& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (Entry const& entry : entries) {
        zip_fileinfo info{};
        info.external_fa = uLong(entry.mode) << 16;
        // Method 0 stores the bytes unchanged. The 3 in the high byte marks the entry as made on
        // Unix, so that the upper half of its attributes counts as a file mode; entries without a
        // mode leave that byte 0.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                          -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          entry.mode ? (3 << 8) | 20 : 20, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), unsigned(entry.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A missing file reads as an empty string too, so tests for an empty or absent file have to ask
// the file system.
std::string readAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(std::string const& path, std::string const& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// Sets the uncompressed size that the archive's local and central headers declare for its entries.
void declareSize(std::string const& path, std::uint32_t size)
{
    std::string data = readAll(path);
    auto patch = [&](char const* signature, std::size_t offset) {
        // Patches each match of the signature, so the entry data must not contain one. The size
        // goes in low byte first: 100 becomes 64 00 00 00 in hex.
        for (std::size_t at = data.find(signature); at != std::string::npos; at = data.find(signature, at + 4))
            for (int i = 0; i < 4; ++i)
                data[at + offset + std::size_t(i)] = char((size >> (8 * i)) & 0xff);
    };
    // 22 and 24 are the offsets of the uncompressed size in the two kinds of header. Both are
    // changed so that they agree with each other; the compressed size stays true.
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    writeAll(path, data);
}

class UnzipFileTest : public ::testing::Test
{
protected:
    // Declared first because the initializers of the two paths below use it. The output path ends
    // in a slash, so tests append entry names directly.
    pellix::test::TempDir dir;
    std::string const archive = dir.file("a.zip");
    std::string const out = dir.file("out") + "/";

    void SetUp() override { fs::create_directories(out); }
};

} // namespace

TEST_F(UnzipFileTest, ExtractsFoldersFilesAndEmptyFiles)
{
    // "deep/er/c.bin" has no entries for its folders, so extraction has to create them itself.
    writeZip(archive, {{"A/", ""}, {"A/b.txt", "hello"}, {"empty.txt", ""}, {"deep/er/c.bin", std::string(5000, 'c')}});
    UnzipFile zip(archive);
    ASSERT_TRUE(zip.UnzipTo(out));
    EXPECT_TRUE(fs::is_directory(out + "A"));
    EXPECT_EQ(readAll(out + "A/b.txt"), "hello");
    ASSERT_TRUE(fs::is_regular_file(out + "empty.txt"));
    EXPECT_EQ(fs::file_size(out + "empty.txt"), 0u);
    EXPECT_EQ(readAll(out + "deep/er/c.bin"), std::string(5000, 'c'));
    for (auto const& item : fs::recursive_directory_iterator(out))
        EXPECT_EQ(item.path().string().find(".part-"), std::string::npos) << item.path();
}

// An archive as python's zipfile writes it, with the Unix modes a build tree has: programs and libraries keep
// their execute bits, nothing gains setuid or group and other write, folders are open to all whatever the
// umask, and entries written on another system are plain files.
TEST_F(UnzipFileTest, StoredUnixModesAreAppliedMaskedTo0755)
{
    std::string const script = dir.file("make.py");
    writeAll(script, R"(import sys, zipfile
def add(z, name, mode, data=b'', system=3):
    info = zipfile.ZipInfo(name)
    info.create_system = system
    info.external_attr = mode << 16
    z.writestr(info, data)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    add(z, 'app/bin/', 0o40777)
    add(z, 'app/bin/prog', 0o100755, b'#!/bin/sh\necho ran\n')
    add(z, 'app/lib/libx.so', 0o100775, b'ELF')
    add(z, 'app/bin/setuid', 0o106777, b'x')
    add(z, 'app/readme', 0o100444, b'r')
    add(z, 'app/windows.txt', 0, b'w', system=0)
    add(z, 'app/empty', 0o100755)
    add(z, 'app/bin/typeless', 0o755, b'#!/bin/sh\necho ran\n')
    add(z, 'app/bin/typeless-open', 0o4777, b'o')
    add(z, 'app/typeless.txt', 0o444, b't')
)");
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + archive + "'").c_str()), 0);
    // Under this umask new files and folders would lose all group and other bits. It applies to
    // the whole process, so it is put back before the first assertion that could end the test.
    mode_t const previous = ::umask(077);
    UnzipFile zip(archive);
    bool const ok = zip.UnzipTo(out);
    ::umask(previous);
    ASSERT_TRUE(ok);
    auto mode = [&](std::string const& name) {
        struct stat status{};
        EXPECT_EQ(::stat((out + name).c_str(), &status), 0) << name;
        // Drops the file type but keeps the setuid, setgid and sticky bits: a file left setuid
        // would show as 04755 and not match 0755.
        return status.st_mode & 07777;
    };
    // "app" and "app/lib" have no entries of their own, so the rule for folders must hold for
    // implied ones too.
    EXPECT_EQ(mode("app"), 0755u);
    EXPECT_EQ(mode("app/bin"), 0755u);
    EXPECT_EQ(mode("app/lib"), 0755u);
    EXPECT_EQ(mode("app/bin/prog"), 0755u);
    EXPECT_EQ(mode("app/lib/libx.so"), 0755u);
    EXPECT_EQ(mode("app/bin/setuid"), 0755u);
    // Modes are raised as well as cut: 0444 gains owner write and becomes 0644, while 0775 above
    // loses group write and becomes 0755.
    EXPECT_EQ(mode("app/readme"), 0644u);
    EXPECT_EQ(mode("app/windows.txt"), 0644u);
    EXPECT_EQ(mode("app/empty"), 0755u);
    // Permission bits with no file type, as many release scripts store them.
    EXPECT_EQ(mode("app/bin/typeless"), 0755u);
    EXPECT_EQ(mode("app/bin/typeless-open"), 0755u);
    EXPECT_EQ(mode("app/typeless.txt"), 0644u);
    EXPECT_EQ(std::system(("'" + out + "app/bin/typeless' > /dev/null").c_str()), 0);
    EXPECT_EQ(fs::file_size(out + "app/empty"), 0u);
    EXPECT_EQ(std::system(("'" + out + "app/bin/prog' > /dev/null").c_str()), 0);
}

TEST_F(UnzipFileTest, EntriesThatLeaveTheFolderAreRefused)
{
    struct Case
    {
        Entry entry;
        char const* escapee; // where a written file would land, below the test folder
    };
    // From the output folder, "a/../../x" enters a, comes back and then climbs one level, so it
    // lands beside that folder just as "../x" does. "/x" would land at the file system root, which
    // is not checked. The last entry is a symlink by its mode, with its data as the target.
    Case const cases[] = {
        {{"../x", "evil"}, "x"},
        {{"a/../../x", "evil"}, "x"},
        {{"/x", "evil"}, nullptr},
        {{"link", "../", 0120777}, "link"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.entry.name);
        writeZip(archive, {c.entry, {"after.txt", "later"}});
        LogCapture log;
        UnzipFile zip(archive);
        EXPECT_FALSE(zip.UnzipTo(out));
        // The harmless entry comes second, so its absence shows that extraction stops at the
        // refused one.
        EXPECT_FALSE(fs::exists(out + "after.txt"));
        if (c.escapee) {
            // symlink_status does not follow links, so a link whose target is missing would still
            // be found.
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file(c.escapee))));
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(out + "link")));
        EXPECT_EQ(log.count("it would leave the destination folder", 4), 1);
    }
}

TEST_F(UnzipFileTest, AFolderThatIsASymlinkOutIsNotFollowed)
{
    fs::create_directories(dir.file("elsewhere"));
    // The entry name "sub/x" is harmless as text; the way out appears only when the folder on disk
    // is examined.
    fs::create_directory_symlink(dir.file("elsewhere"), out + "sub");
    writeZip(archive, {{"sub/x", "evil"}});
    UnzipFile zip(archive);
    EXPECT_FALSE(zip.UnzipTo(out));
    EXPECT_FALSE(fs::exists(dir.file("elsewhere/x")));
}

TEST_F(UnzipFileTest, AnEntryDeclaringFourGigabytesIsRefusedBeforeAnythingIsRead)
{
    writeZip(archive, {{"big.bin", "small"}});
    // Declares 4294967280 bytes for 5 real ones. The value stays below 0xFFFFFFFF, which in a zip
    // header would refer to a zip64 size instead.
    declareSize(archive, 0xFFFFFFF0u);
    LogCapture log;
    UnzipFile zip(archive);
    EXPECT_FALSE(zip.UnzipTo(out));
    EXPECT_FALSE(fs::exists(out + "big.bin"));
    EXPECT_EQ(log.count("is more than the limit"), 1);
}

TEST_F(UnzipFileTest, AnEntryLongerThanItDeclaresIsRefused)
{
    writeZip(archive, {{"grow.bin", std::string(4096, 'g')}});
    // The entry holds 4096 bytes but now promises 100. Not even the first 100 may be left behind.
    declareSize(archive, 100);
    UnzipFile zip(archive);
    EXPECT_FALSE(zip.UnzipTo(out));
    EXPECT_FALSE(fs::exists(out + "grow.bin"));
}

TEST_F(UnzipFileTest, ACorruptEntryFailsItsChecksumAndLeavesNoFile)
{
    writeZip(archive, {{"data.txt", "payload-payload"}});
    std::string bytes = readAll(archive);
    // Works because the data is stored uncompressed. It turns the "l" of the first "payload" into
    // "L", so the length still fits and the checksum is what fails.
    bytes[bytes.find("payload") + 3] ^= 0x20;
    writeAll(archive, bytes);

    LogCapture log;
    UnzipFile zip(archive);
    ASSERT_TRUE(zip.GotoFirstFile());
    std::vector<char> buffer(zip.GetCurrentFileSize());
    // The checksum can be judged once all the data has been read, hence a failure logged on
    // closing the entry.
    EXPECT_FALSE(zip.ReadCurrentFile(buffer.data(), buffer.size()));
    EXPECT_EQ(log.count("Error closing current file in zip", 4), 1);
    ASSERT_TRUE(zip.GotoFirstFile());
    EXPECT_FALSE(zip.UnzipTo(out));
    EXPECT_EQ(log.count("Error reading current file data.txt from zip", 4), 1);
    EXPECT_FALSE(fs::exists(out + "data.txt"));
}

TEST_F(UnzipFileTest, WalkingAndReadingEntries)
{
    writeZip(archive, {{"one", "1111"}, {"two", "22"}});
    UnzipFile zip(archive);
    EXPECT_EQ(zip.GetFilename(), archive);
    ASSERT_TRUE(zip.GotoFirstFile());
    EXPECT_EQ(zip.GetCurrentFileName(), "one");
    EXPECT_EQ(zip.GetCurrentFileSize(), 4u);
    // Reading the size leaves the archive usable.
    ASSERT_TRUE(zip.GotoNextFile());
    EXPECT_EQ(zip.GetCurrentFileName(), "two");
    EXPECT_FALSE(zip.GotoNextFile());
    EXPECT_FALSE(zip.GotoFile("ONE"));
    ASSERT_TRUE(zip.GotoFile("one"));
    char small[2];
    // Two bytes cannot hold the four of "one", so the read is refused. The entry stays current,
    // and the next read succeeds without another GotoFile.
    EXPECT_FALSE(zip.ReadCurrentFile(small, sizeof(small)));
    char exact[4];
    EXPECT_TRUE(zip.ReadCurrentFile(exact, sizeof(exact)));
    EXPECT_EQ(std::string(exact, 4), "1111");
}

TEST_F(UnzipFileTest, AMissingArchiveIsLoggedOnceAndFailsLater)
{
    LogCapture log;
    // The constructor reports the failure by a log message alone; the calls after it must return
    // failure or an empty name.
    UnzipFile zip(dir.file("missing.zip"));
    EXPECT_EQ(log.count("Could not open zip file", 1), 1);
    EXPECT_FALSE(zip.UnzipTo(out));
    EXPECT_EQ(log.count("Error getting global info from zip", 4), 1);
    EXPECT_FALSE(zip.GotoFirstFile());
    EXPECT_EQ(zip.GetCurrentFileName(), "");
}
