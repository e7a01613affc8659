// Full project cycles over generated clips: new, save, Save As, open, close, validation rows, archive
// copies, the legacy route and the save check.
#include "ProjectUiTestSupport.h"
#include "support/ChildRun.h"
#include "support/FailingDisk.h"
#include "support/QuietFork.h"
#include "support/XvfbDisplay.h"

#include "project/ProjectBundleFactory.h"
#include "project/ProjectLoader.h"
#include "project/ProjectSaver.h"
#include "project/ProjectZipBundle.h"
#include "ui/project/ZarnTovaProjectManager.h"

#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

using namespace projectui;

namespace {

class ZarnTovaProjectTest : public ProjectUiTest
{
protected:
    ZarnTovaProjectTest() : m_panel(factory()), m_manager(m_projectSettings, &m_panel, factory()) {}

    // A project with clips, saved as a bundle at the given path.
    ZarnTovaProjectPtr savedProject(QString const& file, int clips = 2)
    {
        ZarnTovaProjectPtr const project = factory()->createProject();
        m_panel.openProject(project);
        addClips(project, clips);
        ModalScript script;
        script.chooseFile(file);
        EXPECT_TRUE(project->saveAs());
        EXPECT_EQ(project->getPath(), file);
        return project;
    }

    TestBinPanel m_panel;
    ZarnTovaProjectManager m_manager;
};

TEST_F(ZarnTovaProjectTest, NewProjectsAreNumberedWithTwoDigitsAtLeast)
{
    EXPECT_EQ(ZarnTovaProjectFactory::projectName(1), QStringLiteral("Project 01"));
    EXPECT_EQ(ZarnTovaProjectFactory::projectName(9), QStringLiteral("Project 09"));
    EXPECT_EQ(ZarnTovaProjectFactory::projectName(10), QStringLiteral("Project 10"));
    EXPECT_EQ(ZarnTovaProjectFactory::projectName(100), QStringLiteral("Project 100"));
    ZarnTovaProjectPtr const first = factory()->createProject();
    ZarnTovaProjectPtr const second = factory()->createProject();
    EXPECT_EQ(first->getName(), QStringLiteral("Project 01"));
    EXPECT_EQ(second->getName(), QStringLiteral("Project 02"));
    EXPECT_TRUE(first->getPath().isEmpty());
    EXPECT_FALSE(first->isModified());
    // QLM2 for new projects by default.
    EXPECT_EQ(first->getModel()->getColorVersion(), 3);
    EXPECT_EQ(first->getModel()->getRoot()->getProjectSettings()->colorScienceVersion, 3);
}

TEST_F(ZarnTovaProjectTest, SaveWithoutPathAsksForANameAndTheBundleReadsBack)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    m_panel.openProject(project);
    addClips(project, 2);
    ASSERT_TRUE(project->isModified());
    QSignalSpy names(project.get(), &ZarnTovaProject::nameChanged);
    QSignalSpy saved(project.get(), &ZarnTovaProject::projectSaved);

    ModalScript script;
    QString caption;
    script.chooseFile(path(QStringLiteral("Day1")), &caption);
    m_manager.save();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(caption, QStringLiteral("Save Project As"));

    QString const file = path(QStringLiteral("Day1.plx"));
    EXPECT_EQ(project->getPath(), file);
    EXPECT_EQ(project->getName(), QStringLiteral("Day1"));
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(m_manager.getRecentProjectFilenames(), QStringList() << file);
    // The list is on disk at once.
    TovaSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("project_io/recent_projects")).toStringList(), QStringList()
                                                                                               << file);

    QStringList const entries = zipEntries(file);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(entries.filter(QRegularExpression(QStringLiteral("^Day1\\.plx/index2?\\.xml$"))).size() == 1)
        << entries.join(' ').toStdString();
    EXPECT_EQ(entries.filter(QRegularExpression(QStringLiteral("\\.VMK$"))).size(), 2)
        << entries.join(' ').toStdString();

    // Open it again: the clean project closes without a question, the loaded one becomes active.
    m_manager.load(file);
    ZarnTovaProjectPtr const reopened = m_panel.getActiveProject();
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, project);
    EXPECT_EQ(reopened->getName(), QStringLiteral("Day1"));
    EXPECT_EQ(reopened->getPath(), file);
    EXPECT_EQ(rootEntryNames(reopened), rootEntryNames(project));
    EXPECT_EQ(rootEntryNames(reopened).size(), 2);
    EXPECT_FALSE(reopened->isModified());
    EXPECT_EQ(m_manager.getRecentProjectFilenames(), QStringList() << file);
}

TEST_F(ZarnTovaProjectTest, SaveAsAddsThePlxSuffixCaseSensitively)
{
    struct Case
    {
        char const* answer;
        char const* saved;
    };
    for (Case const c : {Case{"Day1", "Day1.plx"}, Case{"Day2.", "Day2.plx"},
                         Case{"Day3.PLX", "Day3.PLX.plx"}, Case{"Day4.plx", "Day4.plx"}}) {
        ZarnTovaProjectPtr const project = factory()->createProject();
        addClips(project, 1);
        ModalScript script;
        script.chooseFile(path(QString::fromLatin1(c.answer)));
        EXPECT_TRUE(project->saveAs()) << c.answer;
        EXPECT_EQ(project->getPath(), path(QString::fromLatin1(c.saved)));
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromLatin1(c.saved)))) << c.saved;
        EXPECT_FALSE(zipEntries(project->getPath()).isEmpty());
    }
    // The last save leads the list; each save went in front once.
    EXPECT_EQ(m_manager.getRecentProjectFilenames().size(), 4);
    EXPECT_EQ(m_manager.getRecentProjectFilenames().first(), path(QStringLiteral("Day4.plx")));
}

// Save As onto another project's file, however the name reaches it: the name without its suffix, a link to
// it, a path through ".." or "//". The question comes once; No leaves the other project byte for byte, and
// Yes replaces it.
TEST_F(ZarnTovaProjectTest, SaveAsOntoAnotherProjectsFileAsksHoweverTheNameReachesIt)
{
    QString const other = path(QStringLiteral("Other.plx"));
    savedProject(other, 1);
    QByteArray const theirs = [&] {
        QFile file(other);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ASSERT_FALSE(theirs.isEmpty());
    QDir().mkpath(path(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(other, path(QStringLiteral("Link.plx"))));
    for (QString const& typed :
         {path(QStringLiteral("Other")), path(QStringLiteral("Link.plx")),
          path(QStringLiteral("sub/../Other.plx")), path(QStringLiteral("sub//../Other"))}) {
        SCOPED_TRACE(typed.toStdString());
        for (bool const replace : {false, true}) {
            ZarnTovaProjectPtr const project = factory()->createProject();
            addClips(project, 2);
            ModalScript script;
            script.chooseFile(typed);
            script.answer(QStringLiteral("Save Project As"),
                          replace ? QStringLiteral("Yes") : QStringLiteral("No"));
            EXPECT_EQ(project->saveAs(), replace);
            EXPECT_TRUE(script.done()) << "nothing was asked";
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll() == theirs, !replace);
            file.close();
            if (replace) {
                // Put back for the next row.
                ASSERT_TRUE(QFile::remove(other));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(theirs), theirs.size());
            }
        }
    }
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Link.plx"))).isSymLink());
}

TEST_F(ZarnTovaProjectTest, ASaveCutsAnOverlongStoredRecentListToTen)
{
    for (int i = 0; i < 13; ++i)
        m_projectSettings->recentProjects << path(QStringLiteral("old%1.plx").arg(i));
    ZarnTovaProjectPtr const project = factory()->createProject();
    addClips(project, 1);
    ModalScript script;
    script.chooseFile(path(QStringLiteral("New")));
    ASSERT_TRUE(project->saveAs());
    QStringList const recent = m_manager.getRecentProjectFilenames();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent.first(), path(QStringLiteral("New.plx")));
    EXPECT_EQ(recent.last(), path(QStringLiteral("old8.plx")));
}

TEST_F(ZarnTovaProjectTest, SaveAsStartsBesideTheNewestRecentProject)
{
    QDir().mkpath(path(QStringLiteral("projects")));
    m_projectSettings->recentProjects << path(QStringLiteral("projects/Old.plx"));
    ZarnTovaProjectPtr const project = factory()->createProject();
    QString start;
    ModalScript script;
    script.chooseFile(QString(), nullptr, &start);
    EXPECT_FALSE(project->saveAs());
    EXPECT_EQ(start, path(QStringLiteral("projects")));
    EXPECT_TRUE(project->getPath().isEmpty());
}

TEST_F(ZarnTovaProjectTest, CloseAsksAboutChangesAndStaysOpenUnlessTheyAreSavedOrDiscarded)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    m_panel.openProject(project);
    EXPECT_TRUE(project->close()); // clean: no question

    addClips(project, 1);
    {
        ModalScript script;
        script.answer(QString(), QStringLiteral("Cancel"));
        EXPECT_FALSE(project->close());
        ASSERT_TRUE(script.done());
        EXPECT_NE(script.seen()[0].text.indexOf(QStringLiteral("The project Project 01 has been modified.")),
                  -1);
    }
    {
        // Save, then cancel the name: nothing was written, so the project stays open.
        ModalScript script;
        script.answer(QString(), QStringLiteral("Save")).chooseFile(QString());
        EXPECT_FALSE(project->close());
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(project->isModified());
    }
    {
        ModalScript script;
        script.answer(QString(), QStringLiteral("Save")).chooseFile(path(QStringLiteral("Kept")));
        EXPECT_TRUE(project->close());
        EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Kept.plx"))));
    }
    addClips(project, 1);
    {
        ModalScript script;
        script.answer(QString(), QStringLiteral("Discard"));
        EXPECT_TRUE(project->close());
    }
}

TEST_F(ZarnTovaProjectTest, NewAndCloseKeepAFreshProjectOpenAndAlwaysAnnounceIt)
{
    ZarnTovaProjectPtr const first = factory()->createProject();
    m_panel.openProject(first);
    QSignalSpy announced(&m_manager, &ZarnTovaProjectManager::newProjectLoadedSig);
    m_manager.newProject();
    EXPECT_EQ(announced.count(), 1);
    ZarnTovaProjectPtr const second = m_panel.getActiveProject();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    addClips(second, 1);
    ModalScript script;
    script.answer(QString(), QStringLiteral("Cancel"));
    m_manager.close();
    EXPECT_EQ(announced.count(), 2);
    EXPECT_EQ(m_panel.getActiveProject(), second);

    // Quitting: the cancelled question keeps the application running.
    ModalScript quit;
    quit.answer(QString(), QStringLiteral("Cancel"));
    EXPECT_FALSE(m_manager.closeForExit());
    EXPECT_EQ(m_panel.getActiveProject(), second);
}

TEST_F(ZarnTovaProjectTest, MissingFileShowsTheBoxAndEmitsNothing)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    QSignalSpy loaded(project.get(), &ZarnTovaProject::projectLoaded);
    QSignalSpy failed(project.get(), &ZarnTovaProject::projectLoadError);
    ModalScript script;
    script.answer(QStringLiteral("Error Loading Project"), QStringLiteral("OK"));
    QString const missing = path(QStringLiteral("Gone.plx"));
    project->load(missing);
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen()[0].text, QStringLiteral("The file \"%1\" was not found.").arg(missing));
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(project->getName(), QStringLiteral("Gone"));
}

// A file that cannot give a project names why in one line of the box: a link that leads back to itself,
// an empty file, a file cut short.
TEST_F(ZarnTovaProjectTest, AProjectFileThatGivesNothingSaysWhyOnce)
{
    QString const loop = path(QStringLiteral("Loop.plx"));
    ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    QString const empty = path(QStringLiteral("Empty.plx"));
    QString const cut = path(QStringLiteral("Cut.plx"));
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    savedProject(cut, 1);
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    struct Case
    {
        QString file;
        QString said;
    };
    for (Case const& c :
         {Case{loop,
               QStringLiteral("The file \"%1\" cannot be opened: it is a symbolic link that leads back to "
                              "itself.")
                   .arg(loop)},
          Case{empty, QStringLiteral("The project file %1 is empty.").arg(empty)},
          Case{cut, QStringLiteral("The project file %1 is cut short: its list of contents is missing.")
                        .arg(cut)}}) {
        SCOPED_TRACE(c.file.toStdString());
        ZarnTovaProjectPtr const project = factory()->createProject();
        ModalScript script;
        script.answer(QStringLiteral("Error Loading Project"), QStringLiteral("OK"));
        project->load(c.file);
        ASSERT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].text, c.said);
    }
}

// Two windows with one project: the second save over the file the first changed asks first, and either
// answer keeps both windows' work somewhere; a window's own saves never ask.
TEST_F(ZarnTovaProjectTest, ASaveOverAFileChangedSinceItWasReadAsksFirst)
{
    QString const file = path(QStringLiteral("Shared.plx"));
    savedProject(file, 1);
    auto const clipsIn = [](QString const& plx) {
        return zipEntries(plx).filter(QStringLiteral(".VMK")).size();
    };
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "save as");
        ZarnTovaProjectPtr const a = factory()->createProject();
        ZarnTovaProjectPtr const b = factory()->createProject();
        a->load(file);
        b->load(file);
        int const before = clipsIn(file);
        addClips(a, 1);
        {
            ModalScript quiet;
            ASSERT_TRUE(a->save());
            addClips(a, 1);
            ASSERT_TRUE(a->save());
            EXPECT_TRUE(quiet.seen().empty());
        }
        ASSERT_EQ(clipsIn(file), before + 2);
        addClips(b, 3);
        QString const other = path(QStringLiteral("Other%1.plx").arg(int(overwrite)));
        ModalScript script;
        if (overwrite) {
            script.answer(QStringLiteral("Project Changed on Disk"), QStringLiteral("Overwrite"));
        } else {
            script.answer(QStringLiteral("Project Changed on Disk"), QStringLiteral("Save As..."));
            script.chooseFile(other);
        }
        ASSERT_TRUE(b->save());
        ASSERT_TRUE(script.done());
        EXPECT_EQ(script.seen()[0].text,
                  QStringLiteral(
                      "The project file \"%1\" was changed on disk after this window opened or saved it, "
                      "by another window or program.\n\nOverwrite it with this window's project, losing "
                      "those changes, or save this project under another name?")
                      .arg(file));
        EXPECT_FALSE(b->isModified());
        if (overwrite) {
            EXPECT_EQ(clipsIn(file), before + 3);
            EXPECT_EQ(b->getPath(), file);
        } else {
            EXPECT_EQ(clipsIn(file), before + 2);
            EXPECT_EQ(clipsIn(other), before + 3);
            EXPECT_EQ(b->getPath(), other);
        }
    }
}

TEST_F(ZarnTovaProjectTest, UnreadableFilesFailWithTheErrorBoxAndNeverBecomeActive)
{
    // A plain-XML legacy file is not recognised and fails on the bundle route; a marked file takes the
    // legacy route.
    QFile plain(path(QStringLiteral("Plain.xml")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("<?xml version=\"1.0\"?><project/>");
    plain.close();
    QFile marked(path(QStringLiteral("Marked.bin")));
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    marked.write("PLXnot really base64");
    marked.close();
    EXPECT_FALSE(ZarnTovaProject::isLegacyFile(plain.fileName()));
    EXPECT_TRUE(ZarnTovaProject::isLegacyFile(marked.fileName()));

    ZarnTovaProjectPtr const active = factory()->createProject();
    for (QString const& file : {plain.fileName(), marked.fileName()}) {
        m_panel.openProject(active);
        ModalScript script;
        script.answer(QStringLiteral("Error Loading Project"), QStringLiteral("OK"));
        m_manager.load(file);
        EXPECT_TRUE(script.done()) << file.toStdString();
        EXPECT_FALSE(m_panel.getActiveProject()) << file.toStdString();
        EXPECT_TRUE(m_manager.getRecentProjectFilenames().isEmpty());
    }
}

// A FIFO or a device given as a project is refused with the box before it is opened. Opening one would
// hold the window's thread for good, so the loads run in a child that is killed after 20 s: a hang fails
// the case instead of the suite.
TEST_F(ZarnTovaProjectTest, AProjectThatIsNotARegularFileIsRefusedBeforeItIsOpened)
{
    QString const fifo = path(QStringLiteral("P.plx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString const device = path(QStringLiteral("Zero.plx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    QString const said = path(QStringLiteral("said.txt"));
    pid_t const child = pellix::test::quietFork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QStringList lines;
        for (QString const& file : {fifo, device}) {
            ZarnTovaProjectPtr const active = factory()->createProject();
            m_panel.openProject(active);
            ModalScript script;
            script.answer(QStringLiteral("Error Loading Project"), QStringLiteral("OK"));
            m_manager.load(file);
            lines << (script.seen().empty() ? QStringLiteral("no box") : script.seen()[0].text)
                  << (m_panel.getActiveProject() ? "active" : "none")
                  << QString::number(m_manager.getRecentProjectFilenames().size());
        }
        QFile out(said);
        bool const written = out.open(QIODevice::WriteOnly) && out.write(lines.join('\n').toUtf8()) > 0;
        out.close();
        ::_exit(written ? 0 : 3);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 2000 && !ended; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "the load hung on a file that is not a regular one";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QFile in(said);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QStringList const lines = QString::fromUtf8(in.readAll()).split('\n');
    ASSERT_EQ(lines.size(), 6) << lines.join('|').toStdString();
    for (int i : {0, 1}) {
        QString const file = i == 0 ? fifo : device;
        EXPECT_EQ(lines[3 * i],
                  QStringLiteral("The project \"%1\" cannot be opened: it is not a regular file.").arg(file));
        EXPECT_EQ(lines[3 * i + 1], "none");
        EXPECT_EQ(lines[3 * i + 2], "0");
    }
}

// A save that its process's SIGKILL stops at one step: while it writes its entries, or once its archive
// is complete but before it takes the file's name.
class KilledSaveBundle : public ZarnProject::ProjectZipBundle
{
public:
    enum Stage
    {
        WhileWriting,
        BeforeRename
    };
    KilledSaveBundle(QString const& path, Stage stage) : ProjectZipBundle(path, false), m_stage(stage) {}
    bool AddFile(QByteArray const& data, QString const& path) override
    {
        if (m_stage == WhileWriting && ++m_added == 3)
            ::raise(SIGKILL);
        return ProjectZipBundle::AddFile(data, path);
    }
    bool PostSave() override
    {
        closeArchive();
        ::raise(SIGKILL);
        return false;
    }

private:
    Stage m_stage;
    int m_added = 0;
};

// After a save killed with SIGKILL, a fresh open offers the killed save's archive when it is whole and
// newer than the file, and opens what the user chooses; the next good save removes what the killed save
// left (its archive) and the ".bak" copy of the older file the taken save replaced. The killed save itself
// copied nothing: the file it was to replace was never written.
TEST_F(ZarnTovaProjectTest, AKilledSaveIsOfferedAtTheNextOpenWhenWholeAndTheNextSaveClearsItAway)
{
    struct Case
    {
        char const* name;
        KilledSaveBundle::Stage stage;
        char const* answer; // to the question, none when none may come
        int clips;          // in the project opened
    };
    Case const cases[] = {
        {"whole, taken", KilledSaveBundle::BeforeRename, "Yes", 3},
        {"whole, refused", KilledSaveBundle::BeforeRename, "No", 1},
        {"cut short", KilledSaveBundle::WhileWriting, nullptr, 1},
    };
    int run = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const name = QStringLiteral("Killed%1.plx").arg(++run);
        QString const file = path(name);
        savedProject(file, 1);
        QByteArray const old = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The save that is killed holds three clips.
        ZarnTovaProjectPtr const changed = factory()->createProject();
        addClips(changed, 3);
        QThread::msleep(20); // the killed save's archive is newer than the file, as it is in life
        pid_t const child = pellix::test::quietFork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ZarnProject::ProjectSaver saver;
            saver.save(ZarnProject::ProjectBundlePtr(new KilledSaveBundle(file, c.stage)), name,
                       changed->getModel()->getLazyRoot());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        auto const left = [&] {
            return QDir(m_dir.path())
                .entryList({QStringLiteral(".") + name + QStringLiteral(".saving-*"),
                            name + QStringLiteral(".bak*")},
                           QDir::Files | QDir::Hidden, QDir::Name);
        };
        ASSERT_EQ(left().size(), 1) << left().join(',').toStdString();
        EXPECT_TRUE(left().front().startsWith(QStringLiteral(".") + name + QStringLiteral(".saving-")))
            << left().front().toStdString();
        QByteArray const killed = [&] {
            QFile f(m_dir.filePath(left().front()));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // A newer save the user did not open is kept in sight beside the file, as the box says.
        QString const stem = QFileInfo(name).completeBaseName() + QStringLiteral("-Interrupted_");
        auto const aside = [&] {
            return QDir(m_dir.path()).entryList({stem + QStringLiteral("*.plx")}, QDir::Files);
        };

        {
            ModalScript script;
            if (c.answer)
                script.answer(QStringLiteral("Newer Save Found"), QString::fromLatin1(c.answer));
            m_manager.load(file);
            EXPECT_TRUE(script.done());
            if (c.answer) {
                ASSERT_EQ(script.seen().size(), 1u);
                EXPECT_TRUE(script.seen()[0].text.contains(
                    QStringLiteral("A save of \"%1\" was interrupted").arg(name)))
                    << script.seen()[0].text.toStdString();
                EXPECT_TRUE(
                    script.seen()[0].text.contains(QStringLiteral("No opens the file as it is and keeps "
                                                                  "the newer save beside it as \"%1")
                                                       .arg(stem)))
                    << script.seen()[0].text.toStdString();
            }
        }
        bool const refused = c.answer && QByteArray(c.answer) == "No";
        // A save cut short can never be opened: it goes with the open, not only with a save that may never
        // come.
        if (c.stage == KilledSaveBundle::WhileWriting) {
            EXPECT_TRUE(left().isEmpty()) << left().join(',').toStdString();
        }
        ASSERT_EQ(aside().size(), refused ? 1 : 0) << aside().join(',').toStdString();
        QString const keptAside = refused ? m_dir.filePath(aside().front()) : QString();
        if (refused) {
            QFile f(keptAside);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), killed);
        }
        ZarnTovaProjectPtr const opened = m_panel.getActiveProject();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->getPath(), file);
        EXPECT_EQ(rootEntryNames(opened).size(), c.clips);
        if (c.clips == 3) {
            // Taken: the older file waits beside it as its box said.
            QFile kept(file + QStringLiteral(".bak"));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), old);
        }
        if (c.clips == 1) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), old) << "the file the user kept is untouched";
        }

        // The next save that succeeds leaves the project file alone beside its clips.
        addClips(opened, 1);
        ASSERT_TRUE(opened->save());
        EXPECT_TRUE(left().isEmpty()) << left().join(',').toStdString();
        EXPECT_EQ(zipEntries(file).isEmpty(), false);
        // Nothing is offered any more.
        ModalScript quiet;
        m_manager.load(file);
        ASSERT_TRUE(m_panel.getActiveProject());
        EXPECT_EQ(rootEntryNames(m_panel.getActiveProject()).size(), c.clips + 1);
        // The newer save kept aside outlives the save and opens as the project it holds.
        EXPECT_EQ(aside().size(), refused ? 1 : 0) << aside().join(',').toStdString();
        if (refused) {
            m_manager.load(keptAside);
            ASSERT_TRUE(m_panel.getActiveProject());
            EXPECT_EQ(rootEntryNames(m_panel.getActiveProject()).size(), 3);
        }
    }
}

// Every save road of the window over a file: Ctrl+S of a project opened through a link or of mode 600,
// Save As onto an existing link or file of mode 600, and an autosave of a private project. The link stays a
// link and the file it leads to holds the new project, read back by a fresh open; the file keeps its mode,
// and the vault's copy of a private project is private too.
TEST_F(ZarnTovaProjectTest, EverySaveWritesWhereALinkLeadsAndKeepsTheFilesMode)
{
    enum class Road
    {
        CtrlS,
        SaveAs,
        AutoSave
    };
    struct Case
    {
        char const* name;
        Road road;
        bool throughLink;
        mode_t mode;
    };
    Case const cases[] = {
        {"Ctrl+S through a link", Road::CtrlS, true, 0640},
        {"Ctrl+S of mode 600", Road::CtrlS, false, 0600},
        {"Save As onto a link", Road::SaveAs, true, 0600},
        {"Save As onto a file of mode 600", Road::SaveAs, false, 0600},
        {"autosave of a project of mode 600", Road::AutoSave, false, 0600},
    };
    int run = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const folder = path(QStringLiteral("links%1").arg(++run));
        QString const elsewhere = path(QStringLiteral("real%1").arg(run));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        QString const file = elsewhere + QStringLiteral("/Day.plx");
        QString const named = c.throughLink ? folder + QStringLiteral("/Day.plx") : file;
        // The file the save goes onto: a project of one clip, of the case's mode, maybe behind a link.
        savedProject(file, 1);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        if (c.throughLink) {
            ASSERT_EQ(::symlink(QFile::encodeName(file).constData(), QFile::encodeName(named).constData()),
                      0);
        }
        QString written = file;
        if (c.road == Road::SaveAs) {
            ZarnTovaProjectPtr const other = factory()->createProject();
            m_panel.openProject(other);
            addClips(other, 3);
            ModalScript script;
            // The name typed over a file that is there, and its replacement confirmed, as a user does.
            script.then([&named](QWidget* widget) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
                if (!edit)
                    return false;
                edit->setText(named);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                return true;
            });
            script.answer(QStringLiteral("Save Project As"), QStringLiteral("Yes"));
            EXPECT_TRUE(other->saveAs());
            // The dialog may hand back where the link leads once it has listed the folder.
            EXPECT_TRUE(other->getPath() == named || other->getPath() == file)
                << other->getPath().toStdString();
        } else {
            m_manager.load(named);
            ZarnTovaProjectPtr const opened = m_panel.getActiveProject();
            ASSERT_TRUE(opened && opened->getPath() == named);
            addClips(opened, 2);
            if (c.road == Road::CtrlS) {
                EXPECT_TRUE(opened->save());
            } else {
                EXPECT_TRUE(opened->autoSave());
                QFileInfoList const vault =
                    QDir(ZarnTovaProject::autoSaveFolder())
                        .entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Time);
                ASSERT_FALSE(vault.isEmpty());
                written = vault.first().absoluteFilePath();
            }
        }
        struct stat own
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(named).constData(), &own), 0);
        EXPECT_EQ(S_ISLNK(own.st_mode), c.throughLink) << "the link was replaced by a file";
        struct stat held
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &held), 0);
        EXPECT_EQ(held.st_mode & 07777, c.mode) << std::oct << (held.st_mode & 07777);
        // Nothing was left beside the link; the file reads back with what the save held.
        if (c.throughLink) {
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{QStringLiteral("Day.plx")});
        }
        // A fresh read of the file holds what the save held.
        ZarnProject::ProjectLoader loader;
        loader.loadZip(c.road == Road::AutoSave ? written : named);
        ASSERT_TRUE(loader.getProjectRoot()) << loader.getErrorMessages().join('\n').toStdString();
        EXPECT_EQ(loader.getProjectRoot()->toBinClip()->getContents().size(), 3);
        EXPECT_TRUE(loader.getWarningMessages().isEmpty())
            << loader.getWarningMessages().join('\n').toStdString();
    }
}

// Ctrl+S on a project opened from a folder, which is never written in place: the box says so and offers
// Save As, which saves a project file; Cancel saves nothing. The folder is left as it was either way.
TEST_F(ZarnTovaProjectTest, CtrlSOnAFolderProjectOffersSaveAs)
{
    for (bool const saveAs : {true, false}) {
        SCOPED_TRACE(saveAs ? "Save As..." : "Cancel");
        QString const folder = path(saveAs ? QStringLiteral("Shoot") : QStringLiteral("Shoot2"));
        {
            ZarnTovaProjectPtr const made = factory()->createProject();
            addClips(made, 2);
            ZarnProject::ProjectSaver saver;
            saver.save(ZarnProject::ProjectBundleFactory::makeDirectoryBundle(), folder,
                       made->getModel()->getLazyRoot());
            ASSERT_FALSE(saver.foundError());
        }
        auto const listing = [&] {
            QStringList files;
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next() +
                             QString::number(QFileInfo(it.filePath()).lastModified().toMSecsSinceEpoch());
            files.sort();
            return files;
        };
        QStringList const before = listing();
        m_panel.openProject(factory()->createProject());
        m_manager.load(folder);
        ZarnTovaProjectPtr const opened = m_panel.getActiveProject();
        ASSERT_TRUE(opened && opened->getPath() == folder)
            << (opened ? opened->getPath().toStdString() : "none");
        addClips(opened, 1);
        QString const file = folder + QStringLiteral("-file.plx");
        ModalScript script;
        script.answer(QStringLiteral("Project Opened From a Folder"),
                      saveAs ? QStringLiteral("Save As...") : QStringLiteral("Cancel"));
        if (saveAs)
            script.chooseFile(file);
        EXPECT_EQ(opened->save(), saveAs);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.contains(QStringLiteral("Save Project As")))
            << script.seen()[0].text.toStdString();
        EXPECT_FALSE(script.seen()[0].text.contains(QStringLiteral("not a regular file")));
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(opened->getPath(), saveAs ? file : folder);
        EXPECT_EQ(opened->isModified(), !saveAs);
        if (saveAs) {
            ModalScript quiet;
            m_manager.load(file);
            ASSERT_TRUE(m_panel.getActiveProject());
            EXPECT_EQ(rootEntryNames(m_panel.getActiveProject()).size(), 3);
        }
    }
}

TEST_F(ZarnTovaProjectTest, RecentListHoldsEachPathOnceAndTenAtMost)
{
    QStringList files;
    for (int i = 0; i < 11; ++i) {
        files << path(QStringLiteral("P%1.plx").arg(i));
        savedProject(files.last(), 0);
    }
    QStringList expected;
    for (int i = 10; i >= 1; --i)
        expected << files[i];
    EXPECT_EQ(m_manager.getRecentProjectFilenames(), expected);

    m_manager.load(files[5]);
    m_manager.load(files[5]);
    EXPECT_EQ(m_manager.getRecentProjectFilenames().first(), files[5]);
    EXPECT_EQ(m_manager.getRecentProjectFilenames().count(files[5]), 1);
    EXPECT_EQ(m_manager.getRecentProjectFilenames().size(), 10);
}

TEST_F(ZarnTovaProjectTest, DesktopRequestsOpenProjectFilesOnly)
{
    QString const file = path(QStringLiteral("Desk.PLX"));
    savedProject(path(QStringLiteral("Desk.plx")), 1);
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("Desk.plx")), file));
    m_panel.openProject(factory()->createProject());
    PlxApplication* app = modelWidgetsApp();
    emit app->openFileRequested(makeNumberedClip(root() + "/media", 40));
    EXPECT_EQ(m_panel.getActiveProject()->getName(), QStringLiteral("Project 02"));
    emit app->openFileRequested(file);
    ASSERT_TRUE(m_panel.getActiveProject());
    EXPECT_EQ(m_panel.getActiveProject()->getPath(), file);
}

TEST_F(ZarnTovaProjectTest, OpenProjectStartsInTheHomeOrTheNewestProjectsFolder)
{
    QString start;
    {
        ModalScript script;
        script.chooseFile(QString(), nullptr, &start);
        m_manager.load();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(start, QDir::homePath());
    }
    QString const file = path(QStringLiteral("Start.plx"));
    savedProject(file, 1);
    m_panel.openProject(factory()->createProject());
    QString caption;
    ModalScript script;
    script.chooseFile(file, &caption, &start);
    m_manager.load();
    EXPECT_EQ(caption, QStringLiteral("Open Project"));
    EXPECT_EQ(start, m_dir.path());
    EXPECT_EQ(m_panel.getActiveProject()->getPath(), file);
}

TEST_F(ZarnTovaProjectTest, ArchivePathsFollowTheStampAndCountOnWhenTaken)
{
    QString const file = path(QStringLiteral("Day1.plx"));
    ZarnTovaProjectPtr const project = savedProject(file, 0);
    EXPECT_EQ(project->getArchivePath(QStringLiteral("/p/Day1-Legacy_x"), QStringLiteral(".plx"), 0),
              QStringLiteral("/p/Day1-Legacy_x.plx"));
    EXPECT_EQ(project->getArchivePath(QStringLiteral("/p/Day1-Legacy_x"), QStringLiteral(".plx"), 1),
              QStringLiteral("/p/Day1-Legacy_x_1.plx"));
    QRegularExpression const pattern(
        QStringLiteral("^%1/Day1-Legacy_\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{3}(_\\d+)?\\.plx$")
            .arg(QRegularExpression::escape(QDir(m_dir.path()).canonicalPath())));
    QSet<QString> archives;
    for (int i = 0; i < 5; ++i) {
        QString const archive = project->archiveProjectFile(QStringLiteral("Legacy"));
        EXPECT_TRUE(project->archiveSucceeded());
        EXPECT_TRUE(pattern.match(archive).hasMatch()) << archive.toStdString();
        EXPECT_FALSE(zipEntries(archive).isEmpty());
        archives.insert(archive);
    }
    EXPECT_EQ(archives.size(), 5);

    // A copy whose stamped name is taken (another copy in the same millisecond) gets _1 before the
    // suffix: every name of the next few seconds is taken beforehand.
    QString const folder = QDir(m_dir.path()).canonicalPath();
    QDateTime const now = QDateTime::currentDateTime();
    for (int ms = 0; ms < 3000; ++ms) {
        QFile taken(folder + QStringLiteral("/Day1-Legacy_") +
                    now.addMSecs(ms).toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss-zzz")) +
                    QStringLiteral(".plx"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    }
    QString const counted = project->archiveProjectFile(QStringLiteral("Legacy"));
    EXPECT_TRUE(counted.endsWith(QStringLiteral("_1.plx"))) << counted.toStdString();
    EXPECT_TRUE(project->archiveSucceeded());
}

// Bundles edited as an older or newer version would have written them.
class ValidationTest : public ZarnTovaProjectTest
{
protected:
    enum Edit
    {
        NoColourVersion,
        NewerSettings
    };

    // Saves a legacy-colour project into a folder bundle, edits its root index and, unless asFolder,
    // packs it into a zip bundle at <name>.plx.
    QString editedBundle(QString const& name, Edit edit, bool asFolder)
    {
        m_generalSettings->setNewProjectsColorVersion(ZarnTovaGeneralSettings::NewProjectsLegacy);
        ZarnTovaProjectPtr const project = factory()->createProject();
        addClips(project, 1);
        QString const folder = path(name + QStringLiteral(".folder"));
        QDir().mkpath(folder);
        ZarnProject::ProjectSaver saver;
        saver.save(ZarnProject::ProjectBundleFactory::makeDirectoryBundle(), folder,
                   project->getModel()->getLazyRoot());
        EXPECT_FALSE(saver.foundError()) << saver.getErrorMessages().join('\n').toStdString();
        QFile index(folder + QStringLiteral("/index.xml"));
        EXPECT_TRUE(index.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(index.readAll());
        index.close();
        if (edit == NoColourVersion) {
            xml.remove(QRegularExpression(
                QStringLiteral(
                    "<color_science_version[^>]*/>|<color_science_version.*?</color_science_version>"),
                QRegularExpression::DotMatchesEverythingOption));
        } else {
            xml.replace(QStringLiteral("<timeline_view"), QStringLiteral("<future_grading/><timeline_view"));
        }
        EXPECT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write(xml.toUtf8());
        index.close();
        m_generalSettings->setNewProjectsColorVersion(ZarnTovaGeneralSettings::NewProjectsQlm2);
        if (asFolder)
            return folder;
        QString const file = path(name + QStringLiteral(".plx"));
        ZarnProject::ProjectBundlePtr const zip =
            ZarnProject::ProjectBundleFactory::makeZipBundle(file, false);
        EXPECT_TRUE(zip->PreSave());
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString const entry = it.next();
            QFile source(entry);
            EXPECT_TRUE(source.open(QIODevice::ReadOnly));
            EXPECT_TRUE(zip->AddFile(source.readAll(), QFileInfo(file).fileName() + QLatin1Char('/') +
                                                           QDir(folder).relativeFilePath(entry)));
        }
        EXPECT_TRUE(zip->PostSave());
        return file;
    }

    QStringList archivesOf(QString const& base) const
    {
        return QDir(m_dir.path()).entryList(QStringList() << base + QStringLiteral("-*"), QDir::Files);
    }
};

TEST_F(ValidationTest, IndexWithoutColourVersionFollowsTheUpgradeChoice)
{
    struct Case
    {
        int choice;
        char const* answer; // to the upgrade question, or null when none is asked
        int version;
        bool archived;
        bool savedAgain;
    };
    int n = 0;
    for (Case const c : {Case{ZarnTovaGeneralSettings::UpgradeLeaveAsIs, nullptr, 2, false, true},
                         Case{ZarnTovaGeneralSettings::UpgradeAlways, nullptr, 3, true, false},
                         Case{ZarnTovaGeneralSettings::UpgradePrompt, "Yes", 3, true, false},
                         Case{ZarnTovaGeneralSettings::UpgradePrompt, "No", 2, false, true}}) {
        QString const name = QStringLiteral("Old%1").arg(++n);
        QString const file = editedBundle(name, NoColourVersion, false);
        m_generalSettings->setUpgradeProjectsColorVersion(c.choice);
        m_panel.openProject(factory()->createProject());
        ModalScript script;
        if (c.answer)
            script.answer(QStringLiteral("Warning, Legacy Project"), QString::fromLatin1(c.answer));
        m_manager.load(file);
        EXPECT_TRUE(script.done()) << n;
        EXPECT_TRUE(script.unexpected().empty()) << n;
        if (c.answer) {
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(script.seen()[0].text,
                      name + QStringLiteral(" is a legacy project.  \n\nWould you like to upgrade ") + name +
                          QStringLiteral(" to QLM2?"));
        }
        ZarnTovaProjectPtr const loaded = m_panel.getActiveProject();
        ASSERT_TRUE(loaded) << n;
        EXPECT_EQ(loaded->getModel()->getColorVersion(), c.version) << n;
        EXPECT_EQ(archivesOf(name).size(), c.archived ? 1 : 0) << n;
        if (c.archived) {
            EXPECT_TRUE(archivesOf(name)[0].startsWith(name + QStringLiteral("-Legacy_")));
        }
        // Saved again in place at once, with its colour version this time.
        QString const index = zipEntryText(file, name + QStringLiteral(".plx/index.xml"));
        EXPECT_EQ(index.contains(QStringLiteral("color_science_version")), c.savedAgain) << n;
    }
}

TEST_F(ValidationTest, NewerSettingsAskBeforeLoadingAndArchiveTheFile)
{
    QString const file = editedBundle(QStringLiteral("Newer"), NewerSettings, false);
    {
        m_panel.openProject(factory()->createProject());
        ModalScript script;
        script.answer(QStringLiteral("Warning, project was created by a newer version of PELLIX Pro"),
                      QStringLiteral("No"));
        m_manager.load(file);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith(QStringLiteral("Warning Newer contains settings")));
        EXPECT_FALSE(m_panel.getActiveProject());
        EXPECT_TRUE(archivesOf(QStringLiteral("Newer")).isEmpty());
        EXPECT_TRUE(m_manager.getRecentProjectFilenames().isEmpty());
    }
    m_panel.openProject(factory()->createProject());
    ModalScript script;
    script
        .answer(QStringLiteral("Warning, project was created by a newer version of PELLIX Pro"),
                QStringLiteral("Yes"))
        .answer(QStringLiteral("Warning, Downgrading Saved Project"), QStringLiteral("No"))
        .answer(QStringLiteral("Warning, Downgrading Saved Project"), QStringLiteral("Yes"));
    m_manager.load(file);
    ZarnTovaProjectPtr const loaded = m_panel.getActiveProject();
    ASSERT_TRUE(loaded);
    QStringList const archives = archivesOf(QStringLiteral("Newer"));
    ASSERT_EQ(archives.size(), 1);
    EXPECT_TRUE(archives[0].startsWith(QStringLiteral("Newer-Uncompatible_")));

    // Saving would lose the newer settings: asked until the user agrees, then never again.
    addClips(loaded, 1);
    EXPECT_FALSE(loaded->save());
    EXPECT_TRUE(loaded->save());
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(loaded->save());
    addClips(loaded, 1);
    EXPECT_TRUE(loaded->autoSave());
    EXPECT_TRUE(script.unexpected().empty());
}

TEST_F(ValidationTest, NeverAgreedNewerSettingsAreNotAutosaved)
{
    QString const file = editedBundle(QStringLiteral("Keep"), NewerSettings, false);
    m_panel.openProject(factory()->createProject());
    ModalScript script;
    script.answer(QStringLiteral("Warning, project was created by a newer version of PELLIX Pro"),
                  QStringLiteral("Yes"));
    m_manager.load(file);
    ZarnTovaProjectPtr const loaded = m_panel.getActiveProject();
    ASSERT_TRUE(loaded);
    addClips(loaded, 1);
    EXPECT_FALSE(loaded->autoSave());
    EXPECT_FALSE(QFileInfo::exists(ZarnTovaProject::autoSaveFolder()) &&
                 !QDir(ZarnTovaProject::autoSaveFolder()).entryList(QStringList() << "*.xml").isEmpty());
}

TEST_F(ValidationTest, AFolderProjectCannotBeArchivedAndAsksToGoOn)
{
    m_generalSettings->setUpgradeProjectsColorVersion(ZarnTovaGeneralSettings::UpgradeAlways);
    QString const folder = editedBundle(QStringLiteral("Dir"), NoColourVersion, true);
    {
        m_panel.openProject(factory()->createProject());
        ModalScript script;
        script.answer(QStringLiteral("Warning, project archive failed"), QStringLiteral("No"));
        m_manager.load(folder);
        EXPECT_TRUE(script.done());
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].text.startsWith(QStringLiteral("Failed to archive Dir to Dir-Legacy_")));
        EXPECT_FALSE(m_panel.getActiveProject());
    }
    m_panel.openProject(factory()->createProject());
    ModalScript script;
    // Going on asks for the save in place, which a zip bundle cannot make over a folder: the error is
    // shown and the folder stays as it was.
    script.answer(QStringLiteral("Warning, project archive failed"), QStringLiteral("Yes"))
        .answer(QStringLiteral("Error Saving Project"), QStringLiteral("OK"));
    m_manager.load(folder);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected().empty());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/index.xml")).isFile());
    ZarnTovaProjectPtr const loaded = m_panel.getActiveProject();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getModel()->getColorVersion(), 3);
    EXPECT_EQ(rootEntryNames(loaded).size(), 1);
}

TEST_F(ZarnTovaProjectTest, TheFirstSaveOverALegacyFileArchivesItFirst)
{
    QString const file = path(QStringLiteral("Old.plx"));
    QFile legacy(file);
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write("PLXlegacy project bytes");
    legacy.close();
    ZarnTovaProjectPtr const project = factory()->createProject();
    // The legacy reader is reached through its route; here the project stands as if it had read the file.
    {
        ModalScript script;
        script.answer(QStringLiteral("Error Loading Project"), QStringLiteral("OK"));
        project->load(file);
    }
    ASSERT_EQ(project->getPath(), file);
    addClips(project, 1);
    EXPECT_TRUE(project->save());
    QStringList const archives =
        QDir(m_dir.path()).entryList(QStringList() << QStringLiteral("Old-Legacy_*.plx"), QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    QFile copy(path(archives[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("PLXlegacy project bytes"));
    EXPECT_FALSE(zipEntries(file).isEmpty());
    // Later saves write the bundle only.
    addClips(project, 1);
    EXPECT_TRUE(project->save());
    EXPECT_EQ(
        QDir(m_dir.path()).entryList(QStringList() << QStringLiteral("Old-Legacy_*.plx"), QDir::Files).size(),
        1);
}

TEST_F(ZarnTovaProjectTest, ASaveErrorShowsTheBoxAndKeepsTheChanges)
{
    ZarnTovaProjectPtr const project = factory()->createProject();
    addClips(project, 1);
    QSignalSpy errors(project.get(), &ZarnTovaProject::projectSaveError);
    QSignalSpy saved(project.get(), &ZarnTovaProject::projectSaved);
    ModalScript script;
    script.answer(QStringLiteral("Error Saving Project"), QStringLiteral("OK"));
    EXPECT_FALSE(project->saveTo(ZarnTovaProject::SaverPtr(new ZarnProject::ProjectSaver),
                                 path(QStringLiteral("no/such/folder/P.plx"))));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(project->isModified());
    EXPECT_TRUE(m_manager.getRecentProjectFilenames().isEmpty());
}

// A Save As or Ctrl+S that fails on a full or read-only disk: the box says why in words, and the project
// keeps the name, path and modified mark of the file that holds its work, so that the next Ctrl+S lands
// there. Each case runs in a child with a private tmpfs as the target's folder.
TEST_F(ZarnTovaProjectTest, AFailedSaveSaysWhyAndKeepsTheProjectWhereItsWorkIs)
{
    enum class Disk
    {
        Full,
        ReadOnly
    };
    struct Case
    {
        char const* name;
        Disk disk;
        bool overExisting; // Ctrl+S over a project in the folder, else Save As into it
        char const* box;   // the step that failed, when only one can
        char const* reason;
    };
    QString const small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    QString const fullText =
        QStringLiteral("there is not enough space on the disk of %1: the project needs ").arg(small);
    QString const readOnlyText = QStringLiteral("the folder %1 is on a read-only disk.").arg(small);
    for (Case const& c :
         {Case{"full, Save As", Disk::Full, false, "", "full"},
          // The file is never copied first: what runs out of room is the new file's.
          Case{"full, over a project", Disk::Full, true, "", "full"},
          Case{"read-only, Save As", Disk::ReadOnly, false, "Can't create the project file", "read-only"},
          Case{"read-only, over a project", Disk::ReadOnly, true, "Can't create the project file",
               "read-only"}}) {
        SCOPED_TRACE(c.name);
        QString const work = path(QStringLiteral("Work.plx"));
        QFile::remove(work);
        QString const said = path(QStringLiteral("said.txt"));
        QFile::remove(said);
        // The child's clips are numbered apart from those of the cases before it, whose count it never
        // handed back.
        m_nextClip += 50;
        int const code =
            pellix::test::runOnFailingDisk(pellix::test::FailingDisk::FullTmpfs, small.toStdString(), [&] {
                QString const inSmall = small + QStringLiteral("/Old.plx");
                ZarnTovaProjectPtr const project = savedProject(c.overExisting ? inSmall : work, 3);
                QByteArray const before = [&] {
                    QFile file(project->getPath());
                    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                }();
                addClips(project, 2);
                if (c.disk == Disk::Full)
                    pellix::test::startFailing(pellix::test::FailingDisk::FullTmpfs, small.toStdString());
                else if (::mount(nullptr, small.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                                 nullptr) != 0)
                    return 77;
                QString const oldPath = project->getPath();
                QString const oldName = project->getName();
                ModalScript script;
                if (!c.overExisting)
                    script.chooseFile(small + QStringLiteral("/P2"));
                script.answer(QStringLiteral("Error Saving Project"), QStringLiteral("OK"));
                bool const saved = c.overExisting ? project->save() : project->saveAs();
                QStringList lines;
                lines << (saved ? "saved" : "failed") << (script.done() ? "answered" : "not answered")
                      << (script.seen().empty() ? QString() : script.seen().back().text);
                lines << (project->getPath() == oldPath ? "same path" : project->getPath())
                      << (project->getName() == oldName ? "same name" : project->getName())
                      << (project->isModified() ? "modified" : "clean")
                      << project->getModel()
                             ->data(project->getModel()->getRootIndex(), Qt::DisplayRole)
                             .toString();
                QFile file(oldPath);
                lines << (file.open(QIODevice::ReadOnly) && file.readAll() == before ? "old kept"
                                                                                     : "old changed");
                QStringList left = QDir(small).entryList(QDir::Files | QDir::Hidden);
                left.removeAll(QStringLiteral("filler"));
                left.removeAll(QStringLiteral("Old.plx"));
                lines << left.join(' ');
                if (!c.overExisting) {
                    // Ctrl+S goes to the file that holds the work.
                    m_manager.save();
                    lines << (project->isModified() ? "modified" : "clean")
                          << QString::number(zipEntries(oldPath).filter(QStringLiteral(".VMK")).size());
                }
                QFile out(said);
                if (!out.open(QIODevice::WriteOnly))
                    return 3;
                out.write(lines.join('\n').toUtf8());
                return 0;
            });
        if (code == 77)
            GTEST_SKIP() << "a private tmpfs cannot be mounted or made read-only here";
        ASSERT_EQ(code, 0);
        QFile file(said);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList const lines = QString::fromUtf8(file.readAll()).split('\n');
        ASSERT_GE(lines.size(), 9) << lines.join('|').toStdString();
        EXPECT_EQ(lines[0], "failed");
        EXPECT_EQ(lines[1], "answered");
        QString const box = lines[2];
        if (*c.box) {
            EXPECT_TRUE(box.startsWith(QString::fromLatin1(c.box) + ": ")) << box.toStdString();
        }
        if (QByteArray(c.reason) == "full") {
            EXPECT_TRUE(box.contains(fullText)) << box.toStdString();
            EXPECT_TRUE(box.endsWith(" are free.")) << box.toStdString();
        } else {
            EXPECT_TRUE(box.endsWith(readOnlyText)) << box.toStdString();
        }
        EXPECT_EQ(lines[3], "same path");
        EXPECT_EQ(lines[4], "same name");
        EXPECT_EQ(lines[5], "modified");
        EXPECT_TRUE(lines[6].endsWith(" *")) << lines[6].toStdString();
        EXPECT_EQ(lines[7], "old kept");
        EXPECT_EQ(lines[8], "") << "left in the folder: " << lines[8].toStdString();
        if (!c.overExisting) {
            ASSERT_EQ(lines.size(), 11);
            EXPECT_EQ(lines[9], "clean");
            EXPECT_EQ(lines[10], "5");
        }
    }
}

// Ctrl+S on a project: the save turns the window's loop, so its timers run, and the autosave or another
// save that a timer starts meanwhile is turned away; the file is whole and the project clean unless an edit
// landed during the save.
TEST_F(ZarnTovaProjectTest, TheLoopTurnsDuringASaveAndASecondSaveWaitsItsTurn)
{
    QString const file = path(QStringLiteral("Turns.plx"));
    ZarnTovaProjectPtr const project = savedProject(file, 3);
    addClips(project, 2);
    ASSERT_TRUE(project->isModified());
    QSignalSpy saved(project.get(), &ZarnTovaProject::projectSaved);

    bool turned = false;
    bool autoSaved = true;
    bool savedAgain = true;
    QTimer::singleShot(0, [&] {
        turned = true;
        autoSaved = project->autoSave();
        savedAgain = project->save();
    });
    EXPECT_TRUE(project->save());
    EXPECT_TRUE(turned);
    EXPECT_FALSE(autoSaved);
    EXPECT_FALSE(savedAgain);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(zipEntries(file).filter(QRegularExpression(QStringLiteral("\\.VMK$"))).size(), 5)
        << zipEntries(file).join(' ').toStdString();
    // An edit that lands during the save (one no key or click made) leaves the project modified, since the
    // file may lack it.
    addClips(project, 1);
    QTimer::singleShot(0, [&] { addClips(project, 1); });
    EXPECT_TRUE(project->save());
    EXPECT_TRUE(project->isModified());
    // Once it is done, the next save goes ahead.
    addClips(project, 1);
    EXPECT_TRUE(project->save());
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(zipEntries(file).filter(QRegularExpression(QStringLiteral("\\.VMK$"))).size(), 8);
}

constexpr char KeysChildVariable[] = "PELLIX_PROJECT_UI_KEYS_CHILD";

// The private display's run of the case below: a key typed on the display while the save runs reaches its
// field only after the save, so no edit can land between the save's items.
TEST_F(ZarnTovaProjectTest, KeysTypedDuringASaveOnThePrivateDisplay)
{
    if (!qEnvironmentVariableIsSet(KeysChildVariable))
        GTEST_SKIP() << "run by KeysTypedDuringASaveArriveAfterIt";
    QString const file = path(QStringLiteral("Keys.plx"));
    ZarnTovaProjectPtr const project = savedProject(file, 3);
    addClips(project, 2);
    QLineEdit field;
    field.show();
    field.activateWindow();
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                      QString::number(field.winId())}),
        0);
    QElapsedTimer clock;
    clock.start();
    while (!field.hasFocus() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(field.hasFocus());

    bool typed = false;
    QString atSaveEnd = QStringLiteral("?");
    QTimer::singleShot(0, [&] {
        typed =
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("x")}) == 0;
        // Long enough for the display's events to be queued before the save's later turns.
        QThread::msleep(300);
    });
    QObject::connect(project.get(), &ZarnTovaProject::projectSaved, &field,
                     [&] { atSaveEnd = field.text(); });
    EXPECT_TRUE(project->save());
    EXPECT_TRUE(typed);
    EXPECT_EQ(atSaveEnd, QString());
    clock.restart();
    while (field.text().isEmpty() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(field.text(), QStringLiteral("x"));
}

TEST_F(ZarnTovaProjectTest, KeysTypedDuringASaveArriveAfterIt)
{
    if (qEnvironmentVariableIsSet(KeysChildVariable))
        GTEST_SKIP() << "the private display's own run";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is missing";
    pellix::test::XvfbDisplay xvfb;
    if (!xvfb.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    auto const run = pellix::test::runCaseOnDisplay(
        xvfb.display(), KeysChildVariable,
        QStringLiteral("ZarnTovaProjectTest.KeysTypedDuringASaveOnThePrivateDisplay"),
        // A line edit needs no OpenGL: without the driver loaded, nothing it keeps to the exit is left.
        {{QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none")}});
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << output;
}

} // namespace
