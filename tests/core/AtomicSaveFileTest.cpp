// A save that falls short of its bytes fails and keeps the old file, whichever writer fills the file; one
// that fits replaces it whole.
#include "core/AtomicSaveFile.h"

#include "support/FailingDisk.h"
#include "support/TempDir.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

using pellix::test::FailingDisk;

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each way a saver fills the file: the bytes at once, or a stream writer checked before the commit.
struct Filler
{
    char const* name;
    std::function<bool(AtomicSaveFile&, QByteArray const&)> fill;
};

std::vector<Filler> fillers()
{
    return {
        {"whole bytes",
         [](AtomicSaveFile& file, QByteArray const& bytes) { return file.write(bytes) == bytes.size(); }},
        {"text stream",
         [](AtomicSaveFile& file, QByteArray const& bytes) {
             QTextStream stream(&file);
             stream << QString::fromLatin1(bytes);
             stream.flush();
             return stream.status() == QTextStream::Ok;
         }},
        {"data stream",
         [](AtomicSaveFile& file, QByteArray const& bytes) {
             QDataStream stream(&file);
             stream.writeRawData(bytes.constData(), bytes.size());
             return stream.status() == QDataStream::Ok;
         }},
        {"xml writer",
         [](AtomicSaveFile& file, QByteArray const& bytes) {
             QXmlStreamWriter writer(&file);
             writer.writeCharacters(QString::fromLatin1(bytes));
             return !writer.hasError();
         }},
    };
}

// The filler's result is ignored on purpose: commit alone must refuse a short file.
bool saveThrough(Filler const& filler, QString const& path, QByteArray const& bytes)
{
    AtomicSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    filler.fill(file, bytes);
    return file.commit();
}

TEST(AtomicSaveFileTest, ShortWriteFailsAndKeepsTheOldFile)
{
    // Above the 64-byte limit but below any buffer, so the only sign of the fault is a short count.
    for (int const size : {100, 20000}) {
        for (Filler const& filler : fillers()) {
            SCOPED_TRACE(filler.name);
            SCOPED_TRACE(size);
            QByteArray const bytes(size, 'n');
            for (FailingDisk kind : {FailingDisk::FileSizeLimit, FailingDisk::FullTmpfs}) {
                pellix::test::TempDir dir;
                int const code = pellix::test::runOnFailingDisk(kind, dir.path(), [&] {
                    return pellix::test::failedSaveKeepsOld(
                        kind, dir.path(), QByteArray("old file\n"),
                        [&](QString const& path) { return saveThrough(filler, path, bytes); });
                });
                if (code == 77)
                    continue; // no rights to mount a private tmpfs
                EXPECT_EQ(code, pellix::test::SaveHeld);
            }
        }
    }
}

TEST(AtomicSaveFileTest, WriteThatFitsReplacesTheFileWhole)
{
    for (Filler const& filler : fillers()) {
        SCOPED_TRACE(filler.name);
        pellix::test::TempDir dir;
        QString const path = QString::fromStdString(dir.file("file"));
        int const code = pellix::test::runOnFailingDisk(FailingDisk::FileSizeLimit, dir.path(), [&] {
            pellix::test::startFailing(FailingDisk::FileSizeLimit, dir.path());
            return saveThrough(filler, path, QByteArray("fits")) ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(readAll(path).endsWith("fits"));
        EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"file"});
    }
}

TEST(AtomicSaveFileTest, ErrorsAndCancelKeepTheOldFile)
{
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("file"));
    ASSERT_TRUE(AtomicSaveFile::save(path, "old"));

    // A folder that does not exist: a clear error, nothing written.
    QString error;
    EXPECT_FALSE(AtomicSaveFile::save(QString::fromStdString(dir.file("none/file")), "new", &error));
    EXPECT_FALSE(error.isEmpty());

    {
        AtomicSaveFile cancelled(path);
        ASSERT_TRUE(cancelled.open());
        EXPECT_EQ(cancelled.write("new"), 3);
        cancelled.cancelWriting();
        EXPECT_FALSE(cancelled.commit());
    }
    {
        AtomicSaveFile dropped(path);
        ASSERT_TRUE(dropped.open());
        dropped.write("new");
    }
    EXPECT_EQ(readAll(path), "old");

    // A header patched after the body, as a streaming writer does.
    AtomicSaveFile patched(path);
    ASSERT_TRUE(patched.open());
    patched.write("xxxx body");
    ASSERT_TRUE(patched.seek(0));
    patched.write("head");
    EXPECT_EQ(patched.size(), 9);
    ASSERT_TRUE(patched.commit());
    EXPECT_EQ(readAll(path), "head body");
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"file"});
}

TEST(AtomicSaveFileTest, ThreadsSavingOneFileLeaveOneWholeVersion)
{
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("file"));
    std::vector<std::thread> threads;
    for (char const fill : {'a', 'b', 'c', 'd'}) {
        threads.emplace_back([&path, fill] {
            for (int i = 0; i < 20; ++i)
                AtomicSaveFile::save(path, QByteArray(64 * 1024, fill));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QByteArray const bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 64 * 1024);
    EXPECT_EQ(bytes.count(bytes.front()), bytes.size());
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"file"});
}

} // namespace

// A save of a new name (the caller holds it) writes a hidden part file and puts it under the name only
// whole; the commit never replaces a file that took the name meanwhile, and a cancelled, dropped or
// refused save leaves nothing. A part file a killed writer left is written over by the next one.
TEST(AtomicSaveFileTest, ANewNameAppearsOnlyWholeAndNeverReplacesAFileThatCameMeanwhile)
{
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("movie.mov"));
    auto files = [&] {
        return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
    };
    {
        AtomicSaveFile first(path);
        ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        EXPECT_EQ(first.write("whole"), 5);
        EXPECT_FALSE(QFileInfo::exists(path)) << "a name with an unfinished file";
        ASSERT_TRUE(first.commit());
    }
    EXPECT_EQ(readAll(path), "whole");
    EXPECT_EQ(files(), QStringList{"movie.mov"});

    // The name is there now: the open fails and the file stays as it was.
    AtomicSaveFile late(path);
    EXPECT_FALSE(late.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    EXPECT_TRUE(late.nameTaken());
    EXPECT_TRUE(late.errorString().contains(path)) << late.errorString().toStdString();
    EXPECT_EQ(readAll(path), "whole");

    // A file that takes the name while the save is written stays; the save fails, naming it.
    QString const raced = QString::fromStdString(dir.file("raced.mov"));
    {
        AtomicSaveFile save(raced);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        save.write("mine");
        ASSERT_TRUE(AtomicSaveFile::save(raced, "theirs"));
        EXPECT_FALSE(save.commit());
        EXPECT_TRUE(save.nameTaken());
    }
    EXPECT_EQ(readAll(raced), "theirs");

    QString const other = QString::fromStdString(dir.file("other.mov"));
    {
        AtomicSaveFile cancelled(other);
        ASSERT_TRUE(cancelled.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        cancelled.write("part");
        cancelled.cancelWriting();
    }
    {
        AtomicSaveFile dropped(other);
        ASSERT_TRUE(dropped.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        dropped.write("part");
    }
    EXPECT_EQ(files(), (QStringList{"movie.mov", "raced.mov"}));

    // What a killed writer left in the part file is not part of the next save.
    ASSERT_TRUE(AtomicSaveFile::save(QString::fromStdString(dir.file(".other.mov.part")), "left by a killed run"));
    {
        AtomicSaveFile again(other);
        ASSERT_TRUE(again.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        again.write("new");
        ASSERT_TRUE(again.commit());
    }
    EXPECT_EQ(readAll(other), "new");
    EXPECT_EQ(files(), (QStringList{"movie.mov", "other.mov", "raced.mov"}));
}

// Two writers of one new name at once: the later one is refused while the first writes, and never touches
// its bytes. A name taken by the commit keeps the whole file for another name or for dropping.
TEST(AtomicSaveFileTest, ASecondWriterOfANewNameNeverSharesTheFirstOnesFile)
{
    pellix::test::TempDir dir;
    QString const path = QString::fromStdString(dir.file("A001.mov"));
    auto files = [&] {
        return QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden);
    };
    {
        AtomicSaveFile first(path);
        ASSERT_TRUE(first.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        ASSERT_EQ(first.write("first, "), 7);
        AtomicSaveFile second(path);
        EXPECT_FALSE(second.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        EXPECT_TRUE(second.nameTaken());
        EXPECT_TRUE(second.errorString().contains(path)) << second.errorString().toStdString();
        ASSERT_EQ(first.write("whole"), 5);
        ASSERT_TRUE(first.commit());
    }
    EXPECT_EQ(readAll(path), "first, whole");
    EXPECT_EQ(files(), QStringList{"A001.mov"});

    QString const raced = QString::fromStdString(dir.file("A002.mov"));
    QString const next = QString::fromStdString(dir.file("A002_1.mov"));
    {
        AtomicSaveFile save(raced);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        save.write("mine");
        ASSERT_TRUE(AtomicSaveFile::save(raced, "theirs"));
        ASSERT_FALSE(save.commit());
        EXPECT_TRUE(save.nameTaken());
        save.setFileName(next);
        ASSERT_TRUE(save.commit()) << save.errorString().toStdString();
        EXPECT_FALSE(save.nameTaken());
    }
    EXPECT_EQ(readAll(raced), "theirs");
    EXPECT_EQ(readAll(next), "mine");
    {
        AtomicSaveFile save(QString::fromStdString(dir.file("A003.mov")));
        ASSERT_TRUE(save.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        save.write("mine");
        ASSERT_TRUE(AtomicSaveFile::save(save.fileName(), "theirs"));
        ASSERT_FALSE(save.commit());
        save.cancelWriting();
    }
    EXPECT_EQ(files(), (QStringList{"A001.mov", "A002.mov", "A002_1.mov", "A003.mov"}));
}

// The hidden names beside a long name stay within the longest name the file system takes: a new name saves
// whenever the name itself fits, and two long names that differ only at the end keep parts of their own.
TEST(AtomicSaveFileTest, ANewNameSavesAtEveryLengthTheFileSystemTakes)
{
    pellix::test::TempDir dir;
    QString const folder = QString::fromStdString(dir.path());
    int const max = int(::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX));
    ASSERT_GT(max, 20);
    for (int shorter : {0, 5, 20}) {
        SCOPED_TRACE(shorter);
        QString const stem = QString(max - shorter - 4, QLatin1Char('n'));
        QString const path = folder + QLatin1Char('/') + stem + QStringLiteral(".mov");
        QString const twin = folder + QLatin1Char('/') + stem.left(stem.size() - 1) + QStringLiteral("m.mov");
        AtomicSaveFile save(path);
        AtomicSaveFile other(twin);
        ASSERT_TRUE(save.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << save.errorString().toStdString();
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << other.errorString().toStdString();
        save.write("one");
        other.write("two");
        ASSERT_TRUE(save.commit()) << save.errorString().toStdString();
        ASSERT_TRUE(other.commit()) << other.errorString().toStdString();
        EXPECT_EQ(readAll(path), "one");
        EXPECT_EQ(readAll(twin), "two");
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 6);
}
