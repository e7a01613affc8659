/*
 * Launches small shell scripts dressed up as app bundles and checks the argument they receive, how
 * long the call waits, and what is logged on failure. The script leaves its argument and pid in
 * files in the test's temporary folder, which the tests read back once the launch call has
 * returned or the process is gone. Lower time limits prove that the call waited, upper ones that
 * it did not hang.
 */
#include "ui/app/BundleLauncher.h"

#include "core/CapturedLog.h"
#include "ui/app/PlxTestApplication.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <signal.h>

namespace {

class BundleLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(plxApplication(), nullptr);
        ASSERT_TRUE(dir.isValid());
    }

    // A bundle "Companion.app" whose program writes its argument and its pid, then runs the body.
    QString makeBundle(QString const& body)
    {
        QString const bundle = dir.filePath(QStringLiteral("Companion.app"));
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        QFile program(bundle + QStringLiteral("/Contents/MacOS/Companion"));
        EXPECT_TRUE(program.open(QIODevice::WriteOnly));
        // The three-argument arg() fills the places in one pass, so a percent sign in a path or in
        // the body is not replaced again. The files are written before the body runs, so they are
        // there even if the program is stopped later.
        program.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\necho $$ > '%2'\n%3\n")
                          .arg(argumentFile(), pidFile(), body)
                          .toUtf8());
        // Closing writes out the buffered text and must come before the launch: Linux refuses to
        // execute a file that is still open for writing.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return bundle;
    }

    QString readFile(QString const& path)
    {
        QFile file(path);
        // A missing file reads as an empty string, and trimming drops the newline that echo adds.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QString argumentFile() const { return dir.filePath(QStringLiteral("argument")); }
    QString pidFile() const { return dir.filePath(QStringLiteral("pid")); }

    QTemporaryDir dir;
};

TEST_F(BundleLauncherTest, KindFlagChoosesTheArgumentAndTheCallWaitsForTheQuit)
{
    struct Case
    {
        int kind;
        char const* argument;
    };
    QString const bundle = makeBundle(QStringLiteral("sleep 0.3"));
    // 1 and 5 share the lowest bit, which 0 lacks; the 5 shows that kind is tested as a flag and
    // not compared with 1.
    for (auto const& c : {Case{1, "video"}, Case{5, "video"}, Case{0, "audio"}}) {
        // Otherwise the second "video" case could pass on the file left by the first.
        QFile::remove(argumentFile());
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_TRUE(run_bundle_and_wait_for_termination(bundle.toUtf8().constData(), c.kind));
        EXPECT_GE(elapsed.elapsed(), 300);
        EXPECT_EQ(readFile(argumentFile()), QString::fromLatin1(c.argument)) << c.kind;
        // It returns once the program is gone, not long after.
        EXPECT_LT(elapsed.elapsed(), 5000);
    }
}

TEST_F(BundleLauncherTest, PlainExecutableRunsAndTheSerialNumberFollowsIt)
{
    // The short sleep keeps the program alive long enough for its pid to be looked up after
    // run_program returns.
    QString const bundle = makeBundle(QStringLiteral("sleep 0.2"));
    QString const program = bundle + QStringLiteral("/Contents/MacOS/Companion");
    zarn::os::ProcessSerialNumber serialNumber;
    ASSERT_EQ(run_program(program.toUtf8().constData(), &serialNumber, 0), 0);
    std::int64_t pid = 0;
    EXPECT_EQ(zarn::os::getProcessPID(serialNumber, pid), 0);
    EXPECT_GT(pid, 0);
    QElapsedTimer elapsed;
    elapsed.start();
    // Events are handled between the polls, so work that waits on the event loop can go on. The
    // loop also ends after 60 seconds, which is why the result is checked once more below.
    while (zarn::os::getProcessPID(serialNumber, pid) != zarn::os::ProcessNotFound &&
           elapsed.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(zarn::os::getProcessPID(serialNumber, pid), zarn::os::ProcessNotFound);
    EXPECT_EQ(readFile(argumentFile()), QStringLiteral("audio"));
}

TEST_F(BundleLauncherTest, UnlaunchableBundlesFailAtOnceAndAreLogged)
{
    CapturedLog log;
    QString const missing = dir.filePath(QStringLiteral("Missing.app"));
    EXPECT_FALSE(run_bundle_and_wait_for_termination(missing.toUtf8().constData(), 1));
    // The same -43 must show up twice: in the failed path lookup and in the message that names the
    // bundle.
    EXPECT_TRUE(log.contains("FSPathMakeRef failed with error -43"));
    EXPECT_TRUE(log.contains("Failed to run program " + missing.toStdString() + ". Error status: -43"));

    // A folder that holds no program.
    QString const empty = dir.filePath(QStringLiteral("Empty.app"));
    QDir().mkpath(empty);
    EXPECT_FALSE(run_bundle_and_wait_for_termination(empty.toUtf8().constData(), 0));
    EXPECT_TRUE(log.contains("LSOpenItemsWithRole failed with error"));

    zarn::os::ProcessSerialNumber serialNumber;
    EXPECT_NE(run_program(nullptr, &serialNumber, 0), 0);
}

TEST_F(BundleLauncherTest, ProgramThatDoesNotQuitIsStoppedAtTheTimeLimit)
{
    CapturedLog log;
    // exec replaces the shell and keeps its pid, so the pid file names the sleeping process
    // itself.
    QString const bundle = makeBundle(QStringLiteral("exec sleep 60"));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(run_bundle_and_wait_for_termination(bundle.toUtf8().constData(), 1, 400));
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_TRUE(log.contains("did not quit within 400 ms"));
    bool ok = false;
    int const pid = readFile(pidFile()).toInt(&ok);
    // A failed conversion gives 0, and kill(0, 0) addresses the test's own process group, so the
    // pid must be known to be real first.
    ASSERT_TRUE(ok);
    // Signal 0 sends nothing and just asks whether the process exists. An ended process that
    // nobody has collected still counts, so it must have been reaped as well as stopped.
    EXPECT_NE(::kill(pid, 0), 0);
}

} // namespace
