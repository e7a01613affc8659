// Two files watched in one folder while another program works there: each change is told naming the file
// that changed only, a notification that changed neither (a file made beside them) tells nothing, and a file
// replaced by a rename is still watched.
#include "core/FileChangeWatch.h"
#include "core/WidgetApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void write(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs the event loop until `done` holds, at most a minute.
template <typename Done> bool waitFor(Done const& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(FileChangeWatchTest, EachChangeNamesTheFileThatChangedAndARenameKeepsItWatched)
{
    ASSERT_NE(widgetApplication(), nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const kept = dir.filePath(QStringLiteral("kept.cube"));
    QString const revised = dir.filePath(QStringLiteral("revised.cube"));
    write(kept, "kept\n");
    write(revised, "first\n");
    FileChangeWatch watch;
    watch.setFiles({kept, revised, kept});
    EXPECT_EQ(watch.files().size(), 2);
    QStringList told;
    // The size of the revised file at each telling that names it: what the watch had seen by then.
    QList<qint64> seenSizes;
    QObject::connect(&watch, &FileChangeWatch::changed, [&](QStringList const& files) {
        told << files;
        if (files.contains(revised))
            seenSizes << QFileInfo(revised).size();
    });
    auto const seen = [&](QByteArray const& bytes) {
        return waitFor([&] { return seenSizes.contains(qint64(bytes.size())); });
    };

    // A file made beside them, then one rewritten.
    write(dir.filePath(QStringLiteral("beside.txt")), "x");
    QByteArray const second = "second, longer\n";
    write(revised, second);
    ASSERT_TRUE(seen(second));
    // A new file moved over the name, then a rewrite in place of what the rename left there, which only the
    // file's own watch sees.
    QByteArray const third = "third, longer still\n";
    write(revised + QStringLiteral(".new"), third);
    ASSERT_EQ(std::rename(QFile::encodeName(revised + QStringLiteral(".new")).constData(),
                          QFile::encodeName(revised).constData()),
              0);
    ASSERT_TRUE(seen(third));
    QByteArray const fourth = "fourth, after the rename, the longest\n";
    write(revised, fourth);
    EXPECT_TRUE(seen(fourth)) << "the renamed file is no longer watched";
    EXPECT_FALSE(told.contains(kept)) << told.join(QLatin1Char(' ')).toStdString();

    // The same files again keep their stamps: a change between the two calls is told.
    write(kept, "kept, revised\n");
    watch.setFiles({revised, kept});
    EXPECT_TRUE(waitFor([&] { return told.contains(kept); }));
    // A file no longer watched is not told of.
    watch.setFiles({kept});
    EXPECT_EQ(watch.files(), QStringList{kept});
    int const afterUnwatch = told.count(revised);
    write(revised, "fifth\n");
    write(kept, "kept, revised again\n");
    EXPECT_TRUE(waitFor([&] { return told.count(kept) >= 2; }));
    EXPECT_EQ(told.count(revised), afterUnwatch);
}
