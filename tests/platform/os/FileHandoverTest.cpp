/*
 * Checks how one program hands a file path to another over a local socket, and what happens when
 * the other is absent, busy or sent nonsense. A listener lives on the test's thread and answers
 * only while that thread processes events; senders block for the answer, so they run on threads of
 * their own. Paths that were accepted arrive as file open events in a FileOpenSink, which may be
 * later than the sender's answer, so the tests wait for the sink separately. Two tests put a shell
 * script on PATH to stand for the program that would be started.
 */
#include "platform/os/FileHandover.h"

#include "support/FileOpenSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QtEndian>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace zarn::os;

namespace {

using pellix::test::FileOpenSink;
using pellix::test::processUntil;

class FileHandoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object has to exist before a listener can be served by the event loop.
        pellix::test::coreApplication("test_platform_os");
        home.redirectHome();
    }

    // The sender blocks until the listener answers, so it runs on another thread while this one serves.
    bool sendWhileServing(QString const& program, QString const& path)
    {
        // The async policy is needed: a deferred call would run inside get(), on the thread that
        // should serve it, and wait_for would not report it ready. Capturing by reference is fine
        // because get() returns before the arguments go away.
        auto sent = std::async(std::launch::async, [&] { return sendFileToRunningProgram(program, path); });
        // A wait of zero seconds only asks for the state, so the loop keeps processing events
        // between two looks.
        processUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return sent.get();
    }

    // Belongs to the fixture, so it outlasts the listeners, which are locals of the test bodies.
    pellix::test::TempDir home;
};

TEST_F(FileHandoverTest, FilesFromSeveralSendersAllReachTheReceiver)
{
    FileOpenSink sink;
    FileHandoverListener listener(QStringLiteral("ZarnPlayer"), &sink);
    ASSERT_TRUE(listener.listen()) << listener.errorString().toStdString();

    // Only the user may connect.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(handoverSocketPath("ZarnPlayer")).constData(), &info), 0);
    // The mask keeps the bits of group and others: mode 0600 gives 0, while 0660 would leave 0060.
    EXPECT_EQ(info.st_mode & 0077, 0u);

    constexpr int kSenders = 8;
    std::atomic<int> accepted{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i) {
        // The index is taken by value, since the loop changes it while the threads run; the
        // counter is atomic because all of them raise it.
        senders.emplace_back([i, &accepted] {
            // Both markers take the number, so sender 3 sends "/media/Bänd 3/A003.k7q". The space
            // and the umlaut check that the path survives its encoding.
            QString const path = QStringLiteral("/media/Bänd %1/A00%1.k7q").arg(i);
            if (sendFileToRunningProgram(QStringLiteral("ZarnPlayer"), path))
                ++accepted;
        });
    }
    // Both conditions must hold before the joins: join stops this thread from serving, and a
    // sender still waiting for its answer would then get none.
    processUntil([&] { return sink.files.size() == kSenders && accepted == kSenders; });
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(accepted.load(), kSenders);
    ASSERT_EQ(sink.files.size(), kSenders);
    // The senders race, so their order in the sink is not fixed.
    for (int i = 0; i < kSenders; ++i)
        EXPECT_TRUE(sink.files.contains(QStringLiteral("/media/Bänd %1/A00%1.k7q").arg(i)));

    // Another program's name reaches nobody.
    EXPECT_FALSE(sendWhileServing(QStringLiteral("PellixPro"), QStringLiteral("/media/A001.k7q")));
}

TEST_F(FileHandoverTest, OnlyOneListenerPerNameAndAStaleSocketIsReplaced)
{
    FileOpenSink sink;
    {
        // The first listener holds the name, so the second is refused and says why. Both end with
        // this block, which leaves the name free for the next part.
        FileHandoverListener first(QStringLiteral("PellixPro"), &sink);
        ASSERT_TRUE(first.listen());
        FileHandoverListener second(QStringLiteral("PellixPro"), &sink);
        EXPECT_FALSE(second.listen());
        EXPECT_FALSE(second.errorString().isEmpty());
    }

    // A program that ended without cleaning up leaves its socket file behind.
    QByteArray const path = QFile::encodeName(handoverSocketPath("PellixPro"));
    // Binding creates the socket file, and closing the descriptor does not remove it. That leaves
    // a file at the path with nobody behind it.
    int const fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));

    FileHandoverListener next(QStringLiteral("PellixPro"), &sink);
    ASSERT_TRUE(next.listen()) << next.errorString().toStdString();
    EXPECT_TRUE(sendWhileServing(QStringLiteral("PellixPro"), QStringLiteral("/media/B002.k7q")));
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{QStringLiteral("/media/B002.k7q")});
}

// Each message breaks one rule of the format, a four-byte length followed by that many bytes of
// path, and must be answered with "R". A valid request afterwards shows that the listener still
// works.
TEST_F(FileHandoverTest, MalformedMessagesAreRefusedAndTheListenerGoesOn)
{
    FileOpenSink sink;
    FileHandoverListener listener(QStringLiteral("ZarnPlayer"), &sink);
    ASSERT_TRUE(listener.listen());

    struct Case
    {
        char const* name;
        // The length that is announced, independent of the size of the body.
        quint32 length;
        QByteArray body;
    };
    // The second case announces 65537 bytes but sends one, so the refusal has to come from the
    // length alone. The third gives its size explicitly, because a QByteArray made from the bare
    // literal would end at the NUL.
    std::vector<Case> const cases = {
        {"empty path", 0, {}},
        {"length over the limit", 64 * 1024 + 1, QByteArray("x")},
        {"path with a NUL", 5, QByteArray("/a\0bc", 5)},
    };
    for (Case const& c : cases) {
        auto answer = std::async(std::launch::async, [&c] {
            QLocalSocket socket;
            socket.connectToServer(handoverSocketPath("ZarnPlayer"));
            if (!socket.waitForConnected(60000))
                return QByteArray("no connection");
            QByteArray message(4, '\0');
            // The length goes out with its highest byte first: 5 becomes 00 00 00 05.
            qToBigEndian<quint32>(c.length, message.data());
            socket.write(message + c.body);
            socket.waitForBytesWritten(3000);
            // This thread runs no event loop, so it blocks for data itself. The loop ends with the
            // first byte, or when a wait fails because time ran out or the connection closed.
            while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(3000)) {
            }
            return socket.readAll();
        });
        processUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        EXPECT_EQ(answer.get(), QByteArray("R")) << c.name;
    }
    // An event posted by mistake would be delivered here, before the sink is checked for being
    // empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.files.isEmpty());

    EXPECT_TRUE(sendWhileServing(QStringLiteral("ZarnPlayer"), QStringLiteral("/media/C003.k7q")));
    processUntil([&] { return !sink.files.isEmpty(); });
    EXPECT_EQ(sink.files, QStringList{QStringLiteral("/media/C003.k7q")});
}

TEST_F(FileHandoverTest, WithNoListenerTheProgramOnPathIsStartedWithTheFile)
{
    QString const bin = QString::fromStdString(home.file("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QString const record = QString::fromStdString(home.file("arguments.txt"));
    QFile script(bin + "/FakePlayer");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The argument is written under another name and then renamed, so the record does not appear
    // before it is complete. The quotes around $1 keep the path with its space in one piece.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n").arg(record).toUtf8());
    // Closing writes out what is still buffered, so the script is complete before it is started.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Copied into a string, since setenv may invalidate the pointer from getenv. The old
    // directories stay behind the new one because the script itself needs mv.
    std::string const oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.toStdString() + ":" + oldPath).c_str(), 1);
    HandoverResult const started = openFileWithProgram(QStringLiteral("FakePlayer"), QStringLiteral("/media/D 004.k7q"));
    HandoverResult const missing = openFileWithProgram(QStringLiteral("NoSuchProgram"), QStringLiteral("/media/D004.k7q"));
    ::setenv("PATH", oldPath.c_str(), 1);

    EXPECT_EQ(started, HandoverResult::Started);
    EXPECT_EQ(missing, HandoverResult::Failed);
    // The script runs as a process of its own and may finish after openFileWithProgram has
    // returned.
    ASSERT_TRUE(processUntil([&] { return QFile::exists(record); }));
    QFile result(record);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("/media/D 004.k7q"));
}

// A program that listens but does not answer within the wait (busy here: its event loop is not served) is
// not started a second time beside it, and the file it read too late is not opened behind the sender's back.
TEST_F(FileHandoverTest, AListenerThatDoesNotAnswerIsNeitherStartedAgainNorOpensTheFileLate)
{
    QString const bin = QString::fromStdString(home.file("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    QString const record = QString::fromStdString(home.file("started.txt"));
    QFile script(bin + "/BusyProgram");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // No rename is needed here: the test checks that this record never appears.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FileOpenSink sink;
    FileHandoverListener listener(QStringLiteral("BusyProgram"), &sink);
    ASSERT_TRUE(listener.listen());
    std::string const oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.toStdString() + ":" + oldPath).c_str(), 1);
    // The call blocks the thread that would serve the listener, so the connection is made but no
    // answer can come. The result has to be Refused, not Started, although a program of that name
    // is on PATH.
    HandoverResult const result =
        openFileWithProgram(QStringLiteral("BusyProgram"), QStringLiteral("/media/late.k7q"));
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(result, HandoverResult::Refused);

    // Once served, it reads the late request and then a new one, in that order: only the new one opens.
    ASSERT_TRUE(sendWhileServing(QStringLiteral("BusyProgram"), QStringLiteral("/media/next.k7q")));
    ASSERT_TRUE(processUntil([&] { return !sink.files.isEmpty(); }));
    // The late path was read first, so it would stand before this one if it had been opened.
    EXPECT_EQ(sink.files, QStringList{QStringLiteral("/media/next.k7q")});
    EXPECT_FALSE(QFile::exists(record));
}

} // namespace
