// Saves from the assembled window onto a project file behind a link or of a private mode, and of a project
// opened from a folder: Ctrl+S and File > Save Project As..., each step in a process of its own, the file
// read back by Python's zipfile and opened and saved again in a fresh process.
#include "MainWindowFixture.h"
#include "ProjectOpenSteps.h"

#include "core/FileStamp.h"
#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "support/ChildRun.h"
#include "support/SyncedSoundRecords.h"
#include "support/ZipEntries.h"
#include "ui/mainwindow/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace mainwindowtest;

char const* const kSaveChild = "PELLIX_PROJECT_SAVE_CHILD";
char const* const kSaveStep = "PELLIX_PROJECT_SAVE_STEP";
char const* const kSaveOpen = "PELLIX_PROJECT_SAVE_OPEN";
char const* const kSaveTarget = "PELLIX_PROJECT_SAVE_TARGET";

QString saveVariable(char const* name)
{
    return QString::fromUtf8(std::getenv(name));
}

// The file a name leads to; a new one counts as changed.
bool changedSince(QString const& file, FileStamp const& before)
{
    return !(FileStamp::of(file) == before);
}

// The name typed into the save dialog over a file that may be there, its replacement confirmed, as a user
// does.
void typeSaveName(pellix::test::ModalScript& script, QString const& name)
{
    script.then([name](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!edit)
            return false;
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    });
    if (QFileInfo::exists(name))
        script.answer(QStringLiteral("Save Project As"), QStringLiteral("Yes"));
}

mode_t modeOf(QString const& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool isLink(QString const& path)
{
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The names of the entries of the project file, read by another reader.
QStringList entryNames(QString const& file)
{
    QStringList names;
    for (pellix::test::ZipEntry const& entry : pellix::test::zipEntries(file))
        names << entry.name;
    return names;
}

class MainWindowProjectSaveTest : public MainWindowTest
{
protected:
    static void runStep(QString const& step, QString const& open, QString const& target = QString())
    {
        pellix::test::ChildRun const run = pellix::test::runCaseInChild(
            kSaveChild, QStringLiteral("MainWindowProjectSaveTest.OneStepInTheWindow"),
            {{QString::fromLatin1(kSaveStep), step},
             {QString::fromLatin1(kSaveOpen), open},
             {QString::fromLatin1(kSaveTarget), target}});
        ASSERT_TRUE(run.finished) << step.toStdString();
        EXPECT_EQ(run.exitCode, 0) << step.toStdString() << ":\n" << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    }

    // A project of a clip in its bin and a sequence of it with its sound.
    QString makeProject(QString const& folder, QString const& name)
    {
        QString const file = folder + QLatin1Char('/') + name;
        QString const sound = folder + QStringLiteral("/sound/S012_T003.WAV");
        pellix::test::writePipWav(sound, {5, 17, 40}, 25);
        EXPECT_TRUE(pellix::test::saveSyncedProject(file, folder + "/card", sound, 25, 25, 2140, true));
        return file;
    }

    QString caseFolder(char const* name) const
    {
        QString const folder =
            QString::fromStdString(dir.path()) + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(folder);
        return folder;
    }
};

} // namespace

TEST_F(MainWindowProjectSaveTest, OneStepInTheWindow)
{
    if (!std::getenv(kSaveChild))
        GTEST_SKIP() << "a step of the cases below";
    QString const open = saveVariable(kSaveOpen);
    QString const step = saveVariable(kSaveStep);
    QString const target = saveVariable(kSaveTarget);
    WiredWindow w;
    w.start();
    ASSERT_NO_FATAL_FAILURE(openProjectInWindow(w, open, nullptr));
    w->show();
    QApplication::setActiveWindow(w.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    QString const written = step == QLatin1String("ctrl-s") ? open : target;
    FileStamp const before = FileStamp::of(written);
    pellix::test::ModalScript script;
    if (step == QLatin1String("save-as")) {
        typeSaveName(script, target);
        Access::menuBar(*w.window)->saveProjectAsAction->trigger();
    } else {
        if (step == QLatin1String("folder")) {
            script.answer(QStringLiteral("Project Opened From a Folder"), QStringLiteral("Save As..."));
            typeSaveName(script, target);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(), Qt::Key_S,
                        Qt::ControlModifier);
    }
    ASSERT_TRUE(
        pellix::test::processUntil([&] { return script.done() && changedSince(written, before); }, 60000))
        << step.toStdString() << " wrote nothing";
    EXPECT_TRUE(script.unexpected().empty());
    // A saved project quits without a question.
    EXPECT_TRUE(w->close());
}

// Ctrl+S of a project opened through a link or of mode 600, Save As onto a link and Ctrl+S of a project
// opened from a folder: the link stays a link, the file it leads to holds the project and keeps its mode,
// nothing is left beside the link, and a fresh process opens what was saved and saves it again the same way.
TEST_F(MainWindowProjectSaveTest, EverySaveOfTheWindowKeepsTheLinkAndTheMode)
{
    if (std::getenv(kSaveChild))
        GTEST_SKIP() << "the child's own run";
    struct Case
    {
        char const* name;
        char const* step;
        bool throughLink;
        mode_t mode;
    };
    for (Case const& c :
         {Case{"ctrl-s-link", "ctrl-s", true, 0640}, Case{"ctrl-s-600", "ctrl-s", false, 0600},
          Case{"save-as-link", "save-as", true, 0600}, Case{"folder", "folder", false, 0644}}) {
        SCOPED_TRACE(c.name);
        QString const folder = caseFolder(c.name);
        QString const real = folder + QStringLiteral("/real");
        QString const links = folder + QStringLiteral("/links");
        QDir().mkpath(real);
        QDir().mkpath(links);
        QString const file = makeProject(real, QStringLiteral("Day.plx"));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        int const sidecars = int(entryNames(file).filter(QStringLiteral(".VMK")).size());
        ASSERT_GT(sidecars, 0);
        QString const named = c.throughLink ? links + QStringLiteral("/Day.plx") : file;
        if (c.throughLink) {
            ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(named).constData()),
                      0);
        }
        QString open = named;
        QString target;
        if (QByteArray(c.step) == "save-as") {
            open = makeProject(folder, QStringLiteral("Other.plx"));
            target = named;
        } else if (QByteArray(c.step) == "folder") {
            // The same project as a folder, as another tool or an older save leaves one.
            open = folder + QStringLiteral("/Shoot");
            ZarnProject::ProjectLoader loader;
            loader.loadZip(file);
            ASSERT_TRUE(loader.getProjectRoot());
            ZarnProject::ProjectSaver saver;
            saver.save(ZarnProject::ProjectBundleFactory::makeDirectoryBundle(), open,
                       loader.getProjectRoot());
            ASSERT_FALSE(saver.foundError());
            target = folder + QStringLiteral("/Shoot.plx");
        }
        QStringList folderFiles;
        for (QDirIterator it(folder + QStringLiteral("/Shoot"), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            folderFiles << it.next();
        runStep(QString::fromLatin1(c.step), open, target);

        QString const saved = target.isEmpty() ? named : target;
        QString const holder = c.throughLink ? file : saved;
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "saved" : "saved again in a fresh process");
            EXPECT_EQ(isLink(named), c.throughLink) << "the link was replaced by a file";
            EXPECT_EQ(modeOf(holder), c.mode) << std::oct << modeOf(holder);
            if (c.throughLink) {
                EXPECT_EQ(QDir(links).entryList(QDir::Files | QDir::Hidden | QDir::System),
                          QStringList{QStringLiteral("Day.plx")});
            }
            QStringList const names = entryNames(holder);
            QString const root = QFileInfo(saved).fileName();
            EXPECT_TRUE(names.contains(root + QStringLiteral("/index.xml"))) << names.join(' ').toStdString();
            EXPECT_EQ(names.filter(QStringLiteral(".VMK")).size(), sidecars) << names.join(' ').toStdString();
            if (pass == 0)
                runStep(QStringLiteral("ctrl-s"), saved);
        }
        QStringList folderAfter;
        for (QDirIterator it(folder + QStringLiteral("/Shoot"), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            folderAfter << it.next();
        EXPECT_EQ(folderAfter, folderFiles) << "the folder project was written";
    }
}
