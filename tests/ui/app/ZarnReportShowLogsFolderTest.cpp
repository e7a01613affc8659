// Help > Show Log File: the log's folder goes to the desktop's file manager, and where nothing can show it
// the user is told why, in a box that does not block the window.
#include "ui/app/ZarnReportShowLogsFolder.h"

#include "core/FileOutLogSink.h"
#include "core/Logger.h"
#include "core/ScopedEnvironment.h"
#include "core/ScopedLoggerState.h"
#include "ui/app/PlxTestApplication.h"
#include "ui/widgets/TovaMessageBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ShowLogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(plxApplication(), nullptr);
        // Only the programs this test puts on the path, and no session bus unless a case names one.
        m_environment.set("PATH", m_bin.path().toUtf8());
        m_environment.set("DBUS_SESSION_BUS_ADDRESS", QByteArray());
        m_environment.set("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        window = std::make_unique<QWidget>();
        action = reporter.createShowLogsFolderAction(window.get());
    }
    void TearDown() override
    {
        window.reset();
    }
    // A stand-in for a desktop program: a script that writes its arguments to a file and exits with `code`.
    QString program(QString const& name, int code)
    {
        QString const path = m_bin.filePath(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.args'\nexit %2\n").arg(path).arg(code).toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path + QStringLiteral(".args");
    }
    QString writeLog()
    {
        Logger::Instance().addFileOutSink(boost::make_shared<FileOutLogSink>(m_logs.path().toStdString(), "PLX-"));
        Logger::Instance().log(1, "a line");
        Logger::Instance().flush();
        return QString::fromStdString(Logger::Instance().getFilename());
    }
    TovaMessageBox* shownBox()
    {
        for (TovaMessageBox* box : window->findChildren<TovaMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
    static QString argumentsIn(QString const& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()).trimmed() : QString();
    }

    QTemporaryDir m_bin, m_runtime, m_logs;
    ScopedEnvironment m_environment;
    ScopedLoggerState m_restore;
    std::unique_ptr<QWidget> window; // made once the application is
    ZarnReportShowLogsFolder reporter;
    QAction* action = nullptr;
};

} // namespace

TEST_F(ShowLogFileTest, WithoutALogFileTheUserIsToldThereIsNone)
{
    action->trigger();
    TovaMessageBox* const box = shownBox();
    ASSERT_TRUE(box) << "the menu entry did nothing visible";
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Show Log File"));
    EXPECT_EQ(box->text(), QStringLiteral("This session writes its log to no file, so there is none to show."));
}

TEST_F(ShowLogFileTest, WithNeitherAFileManagerServiceNorXdgOpenTheBoxNamesTheFile)
{
    QString const log = writeLog();
    ASSERT_TRUE(QFileInfo::exists(log));
    action->trigger();
    TovaMessageBox* const box = shownBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("The log file cannot be shown. No file manager can show it here: the "
                                          "desktop offers no file manager service and xdg-open is not "
                                          "installed. The file is %1")
                               .arg(QDir::toNativeSeparators(QFileInfo(log).absoluteFilePath())));
}

// The session bus answers, and the file manager service shows the file or is not there. Without it the
// folder goes to xdg-open, and only with no xdg-open either does the user get a box.
TEST_F(ShowLogFileTest, ABusWithoutAFileManagerFallsBackToXdgOpenOrSaysWhy)
{
    QString const log = writeLog();
    m_environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    struct Case
    {
        char const* name;
        int dbusExit;
        bool xdgOpen;
        bool box;
    } const cases[] = {{"the service shows it", 0, true, false},
                       {"no service, xdg-open opens the folder", 1, true, false},
                       {"no service and no xdg-open", 1, false, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_bin.filePath("xdg-open"));
        QString const asked = program("dbus-send", c.dbusExit);
        QString const opened = c.xdgOpen ? program("xdg-open", 0) : QString();
        QFile::remove(asked);
        if (!opened.isEmpty())
            QFile::remove(opened);
        action->trigger();
        // The stand-in's shell makes the file before it writes the line: the line is the answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !argumentsIn(asked).isEmpty(); }, 60000));
        EXPECT_TRUE(argumentsIn(asked).contains("org.freedesktop.FileManager1.ShowItems"));
        if (c.box) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shownBox() != nullptr; }, 60000));
            EXPECT_TRUE(shownBox()->text().startsWith("The log file cannot be shown."));
            delete shownBox();
        } else if (c.dbusExit != 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !argumentsIn(opened).isEmpty(); }, 60000));
            EXPECT_EQ(argumentsIn(opened), QFileInfo(log).absolutePath());
        }
        QTest::qWait(200);
        EXPECT_EQ(shownBox(), nullptr);
    }
}
