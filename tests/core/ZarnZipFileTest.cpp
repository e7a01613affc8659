/*
 * Runs the zip writer and reader on small archives in a temporary folder. What the writer produced
 * is listed through minizip directly, and the reader is then tried on good, missing, cut and
 * altered archives and on names that point outside the target folder. Writers live in blocks of
 * their own, so that they are destroyed before their archive is opened for reading.
 */
#include "core/ZarnZipFile.h"
#include "core/CapturedLog.h"
#include "core/ZarnUnzipFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unzip.h>

#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <vector>

namespace {

// One archive entry as minizip reports it. The method is zip's own number, 0 for stored and 8 for
// deflated.
struct Entry
{
    std::string name;
    int method;
    unsigned second;
};

// What minizip itself reads from an archive, independent of our reader.
std::vector<Entry> listEntries(QString const& path)
{
    std::vector<Entry> entries;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    // An archive that cannot be opened lists like an empty one, so the tests compare the number of
    // entries first.
    if (!zip)
        return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        // Entry names must stay below 512 bytes, since minizip adds the closing zero only if there
        // is room for it.
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        entries.push_back({name, int(info.compression_method), info.tmu_date.tm_sec});
    }
    unzClose(zip);
    return entries;
}

void writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// gtest builds a new fixture for each test, so each has its own folder and the short archive names
// cannot clash.
class ZipTest : public ::testing::Test
{
protected:
    QString path(QString const& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(ZipTest, AddingToAnExistingArchiveKeepsItsEntriesAndAllowsDuplicates)
{
    {
        ZarnZipFile zip(path("a.zip"));
        EXPECT_TRUE(zip.AddFile(QByteArray("one"), "x"));
    }
    {
        // The default mode opens the existing archive for appending, and the second "x" is added
        // beside the first instead of replacing it.
        ZarnZipFile zip(path("a.zip"));
        EXPECT_TRUE(zip.AddFile(QByteArray("two"), "x"));
    }
    auto const entries = listEntries(path("a.zip"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "x");
    EXPECT_EQ(entries[1].name, "x");

    // CreateNew never appends.
    {
        ZarnZipFile zip(path("a.zip"), ZarnZipFile::OpenMode::CreateNew);
        EXPECT_TRUE(zip.AddFile(QByteArray("three"), "y"));
    }
    EXPECT_EQ(listEntries(path("a.zip")).size(), 1u);
}

TEST_F(ZipTest, CompressionMethodsNamesAndDates)
{
    QString const source = path("c.txt");
    writeFile(source, QByteArray(4000, 'c'));
    // An odd second is stored as the even one below it.
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so month 4 is May.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 6;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 31;
    // With -1, mktime itself works out whether daylight saving applies, so the local time stays
    // 10:20:31 in whatever zone the test runs.
    t.tm_isdst = -1;
    utimbuf times{std::mktime(&t), std::mktime(&t)};
    ASSERT_EQ(utime(QFile::encodeName(source).constData(), &times), 0);

    QString const zipPath = path("logs.zip");
    {
        ZarnZipFile zip(zipPath);
        EXPECT_TRUE(zip.AddFile(source));                // its own path, leading "/" removed
        EXPECT_TRUE(zip.AddFile(QByteArray("b"), "/a")); // bytes keep the name unchanged
        // The switch affects only the adds that follow: the first entry still reads back as method
        // 8, the last two as 0.
        zip.SetUseCompression(false);
        EXPECT_TRUE(zip.AddFile(source, "//s/c.txt"));
        // From here a file is stored under the archive's base name: logs.zip and c.txt give
        // "logs/c.txt".
        zip.FlattenPaths();
        EXPECT_TRUE(zip.AddFile(source));
        // A missing source is refused without leaving an entry, so the count below is 4 for five
        // calls.
        EXPECT_FALSE(zip.AddFile(path("missing.txt")));
        EXPECT_EQ(zip.GetFilename(), zipPath);
    }
    auto const entries = listEntries(zipPath);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(QString::fromStdString(entries[0].name), source.mid(1));
    EXPECT_EQ(entries[0].method, 8);
    // Zip stores seconds halved: 31 / 2 is 15, which reads back as 30.
    EXPECT_EQ(entries[0].second, 30u);
    EXPECT_EQ(entries[1].name, "/a");
    EXPECT_EQ(entries[2].name, "s/c.txt");
    EXPECT_EQ(entries[2].method, 0);
    EXPECT_EQ(entries[3].name, "logs/c.txt");
    EXPECT_EQ(entries[3].method, 0);
}

TEST_F(ZipTest, ReaderFindsReadsAndAppends)
{
    {
        ZarnZipFile zip(path("r.zip"));
        zip.AddFile(QByteArray("alpha"), "a");
        zip.AddFile(QByteArray(5000, 'b'), "dir/b");
        zip.AddFile(QByteArray("second a"), "a");
    }
    ZarnUnzipFile unzip(path("r.zip"));
    ASSERT_TRUE(unzip.isOpen());
    EXPECT_EQ(unzip.GetCurrentFileName(), "a");
    ASSERT_TRUE(unzip.GotoFile("dir/b"));
    // A failed lookup leaves the current entry alone, and names are matched by case, so the reader
    // still stands on "dir/b" afterwards.
    EXPECT_FALSE(unzip.GotoFile("missing"));
    EXPECT_FALSE(unzip.GotoFile("DIR/B"));
    EXPECT_EQ(unzip.GetCurrentFileName(), "dir/b");
    // Reading appends to the array, and each read starts the entry again: 1 + 5000 + 5000 bytes
    // after two calls.
    QByteArray data("x");
    ASSERT_TRUE(unzip.ReadCurrentFile(data));
    ASSERT_TRUE(unzip.ReadCurrentFile(data));
    EXPECT_EQ(data, "x" + QByteArray(5000, 'b') + QByteArray(5000, 'b'));
    // The first of two entries of one name is found.
    ASSERT_TRUE(unzip.GotoFile("a"));
    data.clear();
    unzip.ReadCurrentFile(data);
    EXPECT_EQ(data, "alpha");
    EXPECT_EQ(unzip.unzLocateFile(std::string(4096, 'n').c_str(), 1), UNZ_PARAMERROR);
    // The archive has three entries, so two steps succeed after the first and the next one finds
    // the end.
    EXPECT_TRUE(unzip.GotoFirstFile());
    EXPECT_TRUE(unzip.GotoNextFile());
    EXPECT_TRUE(unzip.GotoNextFile());
    EXPECT_FALSE(unzip.GotoNextFile());

    // The cap can be lowered on an open reader; 100 is below the 5000 bytes of "dir/b", so the
    // entry is still found but not read.
    unzip.setMaxEntrySize(100);
    ASSERT_TRUE(unzip.GotoFile("dir/b"));
    EXPECT_FALSE(unzip.ReadCurrentFile(data));
}

TEST_F(ZipTest, MissingArchiveLogsAtOpenAndClose)
{
    // Declared outside the block so that it is still listening when the reader's destructor logs
    // its closing error.
    CapturedLog const log;
    {
        ZarnUnzipFile unzip(path("none.zip"));
        EXPECT_FALSE(unzip.GotoFirstFile());
        EXPECT_TRUE(unzip.GetCurrentFileName().isNull());
        QByteArray data;
        EXPECT_FALSE(unzip.ReadCurrentFile(data));
        EXPECT_FALSE(unzip.UnzipTo(path("out")));
        EXPECT_EQ(unzip.unzLocateFile("a", 1), UNZ_PARAMERROR);
    }
    EXPECT_TRUE(log.contains("Could not open zip file"));
    EXPECT_TRUE(log.contains("Error closing zip"));
}

TEST_F(ZipTest, UnzipToWritesBelowTheFolderAndOverwrites)
{
    {
        ZarnZipFile zip(path("e.zip"));
    }
    ZarnUnzipFile empty(path("e.zip"));
    // Extracting nothing counts as success and does not even create the target folder.
    EXPECT_TRUE(empty.UnzipTo(path("empty-out")));
    EXPECT_FALSE(QFileInfo::exists(path("empty-out")));

    {
        ZarnZipFile zip(path("t.zip"));
        zip.AddFile(QByteArray("f"), "sub/dir/f.txt");
        zip.AddFile(QByteArray("top"), "top.txt");
    }
    QDir().mkpath(path("out"));
    // The old text is longer than "top", so overwriting without truncating would leave a tail that
    // the last comparison catches.
    writeFile(path("out/top.txt"), "old content that is longer");
    ZarnUnzipFile unzip(path("t.zip"));
    ASSERT_TRUE(unzip.UnzipTo(path("out")));
    QFile f(path("out/sub/dir/f.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "f");
    QFile top(path("out/top.txt"));
    ASSERT_TRUE(top.open(QIODevice::ReadOnly));
    EXPECT_EQ(top.readAll(), "top");
}

// Hostile names never write outside the target, and extraction stops at the first of them.
TEST_F(ZipTest, UnzipToRefusesNamesThatLeaveTheFolder)
{
    QDir().mkpath(path("outside"));
    QDir().mkpath(path("target"));
    // The target holds two links, one to a folder outside and one to a file outside, so names
    // without any ".." can lead out as well.
    ASSERT_EQ(symlink(QFile::encodeName(path("outside")).constData(),
                      QFile::encodeName(path("target/link")).constData()),
              0);
    writeFile(path("outside/victim"), "keep");
    ASSERT_EQ(symlink(QFile::encodeName(path("outside/victim")).constData(),
                      QFile::encodeName(path("target/leaf")).constData()),
              0);
    struct Case
    {
        // From inside target, "../e" and "a/../../e" both resolve to e beside it, which is where
        // the check below looks. "link/new/e" would create outside/new.
        char const* name;
    } const cases[] = {{"../e"},       {"/e"},   {"a/../../e"}, {"link/victim"},
                       {"link/new/e"}, {"leaf"}, {"a\\..\\e"},  {"."}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const zipPath = path("bad.zip");
        // The writer appends to an existing archive. Without this removal the first case's name
        // would stay in front and every later case would only test that one again.
        QFile::remove(zipPath);
        {
            ZarnZipFile zip(zipPath);
            zip.AddFile(QByteArray("evil"), QString::fromLatin1(c.name));
            // A harmless second entry: if it turns up in the target, extraction went on after the
            // refusal.
            zip.AddFile(QByteArray("after"), "after.txt");
        }
        CapturedLog const log;
        ZarnUnzipFile unzip(zipPath);
        EXPECT_FALSE(unzip.UnzipTo(path("target")));
        EXPECT_TRUE(log.contains("Error opening output file for current file"));
        EXPECT_FALSE(QFileInfo::exists(path("e")));
        EXPECT_FALSE(QFileInfo::exists(path("outside/new")));
        EXPECT_FALSE(QFileInfo::exists(path("target/after.txt")));
        QFile victim(path("outside/victim"));
        ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
        EXPECT_EQ(victim.readAll(), "keep");
    }
}

// Cut or damaged archives give false, never a crash or a hang.
TEST_F(ZipTest, DamagedArchivesFailCleanly)
{
    {
        ZarnZipFile zip(path("good.zip"));
        // Stored without compression, the 3000 bytes appear literally in the archive, which is how
        // their offset is found further down.
        zip.SetUseCompression(false);
        zip.AddFile(QByteArray(3000, 'a'), "r/a.VMK");
        zip.SetUseCompression(true);
        zip.AddFile(QByteArray(3000, 'b'), "r/index.xml");
    }
    QFile good(path("good.zip"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray const bytes = good.readAll();
    // The cuts run from an empty file to one that lacks only its last 30 bytes, enough to break
    // the end record, which takes at least 22.
    for (int cut : {0, 10, 100, bytes.size() / 2, bytes.size() - 30}) {
        writeFile(path("cut.zip"), bytes.left(cut));
        ZarnUnzipFile unzip(path("cut.zip"));
        QByteArray data;
        EXPECT_FALSE(unzip.GotoFile("r/index.xml") && unzip.ReadCurrentFile(data)) << cut;
        EXPECT_FALSE(unzip.UnzipTo(path("cut-out"))) << cut;
    }
    // A failed read leaves what the caller's array held, and nothing of the damaged entry.
    int const storedAt = bytes.indexOf(QByteArray(3000, 'a'));
    ASSERT_GT(storedAt, 0);
    for (int at = 0; at < bytes.size(); at += 7) {
        QByteArray flipped = bytes;
        // XOR with a nonzero value changes the byte whatever it held, so each round really differs
        // from the good archive.
        flipped[at] = char(flipped[at] ^ 0x5A);
        writeFile(path("flip.zip"), flipped);
        ZarnUnzipFile unzip(path("flip.zip"));
        QByteArray data = "kept";
        // A flip in the headers or the directory may hide the entry or keep the archive from
        // opening; not finding it is an accepted outcome.
        if (!unzip.GotoFile("r/a.VMK"))
            continue;
        bool const read = unzip.ReadCurrentFile(data);
        // A flip inside stored or deflated content fails the CRC check when the entry is closed.
        if (at >= storedAt && at < storedAt + 3000) {
            EXPECT_FALSE(read) << at;
        }
        // A flip outside the content may go unnoticed by the read, but then the whole entry must
        // have been appended.
        EXPECT_EQ(data, read ? "kept" + QByteArray(3000, 'a') : QByteArray("kept")) << at;
    }
    // Entries over the size cap are refused the same way.
    ZarnUnzipFile capped(path("good.zip"));
    // One byte below the entry's 3000. The entry is deflated to far less, so the cap is measured
    // against the unpacked size.
    capped.setMaxEntrySize(2999);
    QByteArray data = "kept";
    ASSERT_TRUE(capped.GotoFile("r/index.xml"));
    EXPECT_FALSE(capped.ReadCurrentFile(data));
    EXPECT_EQ(data, "kept");
}

} // namespace
