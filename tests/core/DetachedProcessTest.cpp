// Programs started to run on by themselves: what they are handed arrives as it is, they are no children of
// ours and sit in a session apart, and starts from several threads while others allocate all end.
#include "core/DetachedProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace {

class DetachedProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Writes where it runs, its pid, its session and its arguments, one to a NUL-ended field, into
        // the file its first argument names; the file appears whole.
        program = dir.filePath("report me");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "out=$1; shift\n"
                     "printf '%s\\0' \"$PWD\" \"$$\" \"$(cut -d' ' -f6 /proc/$$/stat)\" \"$@\" > \"$out.part\"\n"
                     "mv \"$out.part\" \"$out\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // What the file holds once it is there.
    static QByteArray waitForFile(QString const& path)
    {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(path) && clock.elapsed() < 30000)
            QThread::msleep(5);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The report's fields.
    static QList<QByteArray> waitForReport(QString const& path)
    {
        QList<QByteArray> fields = waitForFile(path).split('\0');
        fields.removeLast();
        return fields;
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(DetachedProcessTest, ArgumentsArriveAsTheyAreInTheFolderGivenAndTheProgramIsNoChildOfOurs)
{
    QString const folder = dir.filePath("work folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString const out = dir.filePath("report");
    QStringList const arguments{"plain", "two words", "", "'quoted'", "\"double\"", "$(touch injected)",
                                "`touch injected`", "*", "a;b|c&d", "line\nbreak", "-n", "\\back"};
    qint64 pid = 0;
    ASSERT_TRUE(DetachedProcess::start(program, QStringList{out} + arguments, folder, &pid));
    QList<QByteArray> const fields = waitForReport(out);
    ASSERT_EQ(fields.size(), 3 + arguments.size());
    EXPECT_EQ(QString::fromUtf8(fields[0]), folder);
    EXPECT_EQ(fields[1].toLongLong(), pid);
    // A session apart from ours, which a terminal's hang-up does not reach.
    EXPECT_NE(fields[2].toLongLong(), 0);
    EXPECT_NE(fields[2].toLongLong(), ::getsid(0));
    for (int i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(fields[3 + i]), arguments[i]) << i;
    EXPECT_FALSE(QFile::exists(folder + "/injected"));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/injected"));
    int status = 0;
    EXPECT_EQ(::waitpid(pid_t(pid), &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(DetachedProcessTest, AProgramFoundOnThePathStartsAndOneThatCannotRunIsRefused)
{
    QString const out = dir.filePath("by-name");
    // Written aside and moved: the redirection makes the file before anything is in it.
    EXPECT_TRUE(DetachedProcess::start("sh", {"-c", "echo ran > \"$0.part\" && mv \"$0.part\" \"$0\"", out}));
    EXPECT_EQ(waitForFile(out), "ran\n");

    QString const plain = dir.filePath("not executable");
    QFile text(plain);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("#!/bin/sh\n");
    text.close();
    struct Case
    {
        QString program;
        QString folder;
    };
    for (Case const& c : {Case{dir.filePath("missing"), QString()}, Case{dir.path(), QString()},
                          Case{plain, QString()}, Case{"no-such-program-anywhere", QString()},
                          Case{program, dir.filePath("no such folder")}}) {
        qint64 pid = -1;
        EXPECT_FALSE(DetachedProcess::start(c.program, {dir.filePath("never")}, c.folder, &pid))
            << c.program.toStdString();
        EXPECT_EQ(pid, 0);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("never")));
}

// Threads that start programs while others allocate and free all the time: every start ends and every
// program runs. A start that runs code of ours between its fork and its exec can stop for good on a lock
// some other thread held at the fork.
TEST_F(DetachedProcessTest, StartsFromSeveralThreadsWhileOthersAllocateAllEnd)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> churn;
    for (int i = 0; i < 4; ++i)
        churn.emplace_back([&stop] {
            while (!stop) {
                // Blocks the size of frames, which the allocators hand out under a lock of their own.
                std::vector<std::unique_ptr<char[]>> blocks;
                for (int n = 1; n < 16; ++n)
                    blocks.emplace_back(new char[std::size_t(n) * 97 * 1024]);
            }
        });
    constexpr int Threads = 4, Each = 8;
    std::atomic<int> started{0};
    std::vector<std::thread> starters;
    for (int t = 0; t < Threads; ++t)
        starters.emplace_back([&, t] {
            for (int i = 0; i < Each; ++i)
                if (DetachedProcess::start(program, {dir.filePath(QString("run-%1-%2").arg(t).arg(i))}))
                    ++started;
        });
    for (std::thread& thread : starters)
        thread.join();
    stop = true;
    for (std::thread& thread : churn)
        thread.join();
    EXPECT_EQ(started.load(), Threads * Each);
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < Each; ++i)
            EXPECT_FALSE(waitForReport(dir.filePath(QString("run-%1-%2").arg(t).arg(i))).isEmpty()) << t << i;
}

} // namespace
