// What a stamp tells its readers: a LUT table stands only while the whole stamp is equal (the status change
// time catches a rewrite that keeps size and time); a file this program saved is another's once its place,
// size or modification time changed, not its permissions.
#include "core/FileStamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

void write(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sets the modification time back to what `stamp` read, as a program that keeps file times does.
void keepTime(QString const& path, FileStamp const& stamp)
{
    struct timespec times[2];
    times[0].tv_sec = stamp.modifiedNs / 1000000000;
    times[0].tv_nsec = stamp.modifiedNs % 1000000000;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The file system's clock is coarse: waits until a file written now gets a later status change time than
// `ns`, so that an act after it is seen in the times.
void letTheClockMoveOn(QString const& dir, qint64 ns)
{
    QString const probe = dir + QStringLiteral("/probe");
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        write(probe, "x");
        if (FileStamp::of(probe).changedNs > ns)
            return;
    }
    FAIL() << "the file system's time did not move on";
}

} // namespace

TEST(FileStampTest, WhatEachChangeOfAFileMeansToTheWholeStampAndToTheSameWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const path = dir.filePath(QStringLiteral("show.cube"));
    QString const other = dir.filePath(QStringLiteral("show.cube.new"));

    struct Case
    {
        char const* change;
        std::function<void()> act;
        bool sameWrite;
    };
    FileStamp before;
    Case const cases[] = {
        {"nothing", [] {}, true},
        {"its permissions", [&] { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); }, true},
        {"its bytes rewritten in place, the time kept",
         [&] {
             write(path, "0.2 0.2 0.2\n");
             keepTime(path, before);
         },
         true},
        {"a new file moved over its name, bytes and time kept",
         [&] {
             write(other, "0.2 0.2 0.2\n");
             keepTime(other, before);
             ASSERT_TRUE(
                 ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
         },
         false},
        {"its removal", [&] { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.change);
        write(path, "0.1 0.1 0.1\n");
        before = FileStamp::of(path);
        ASSERT_TRUE(before.exists);
        ASSERT_TRUE(before.regular);
        letTheClockMoveOn(dir.path(), before.changedNs);
        c.act();
        FileStamp const after = FileStamp::of(path);
        EXPECT_EQ(after.sameWrite(before), c.sameWrite);
        bool const touched = std::string(c.change) != "nothing";
        EXPECT_EQ(after == before, !touched);
        EXPECT_EQ(after.text() == before.text(), !touched);
    }
}

TEST(FileStampTest, AFolderIsThereButNotARegularFileAndAMissingPathHasNoText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileStamp const folder = FileStamp::of(dir.path());
    EXPECT_TRUE(folder.exists);
    EXPECT_FALSE(folder.regular);
    FileStamp const missing = FileStamp::of(dir.filePath(QStringLiteral("gone.cube")));
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.text().empty());
    EXPECT_FALSE(FileStamp::of(QString()).exists);
    EXPECT_EQ(FileStamp::of(dir.filePath(QStringLiteral("gone.cube"))), FileStamp::of(std::string()));
}
