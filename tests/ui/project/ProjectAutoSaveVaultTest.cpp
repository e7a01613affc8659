// Autosave into the vault, its purge, a kill in the middle of a write, Restore, and the busy guard.
#include "ProjectUiTestSupport.h"

#include "clip/kinds/ClipBase.h"
#include "support/FileOpenSink.h"
#include "support/ZipEntries.h"
#include "ui/project/ZarnTovaProjectManager.h"
#include "ui/widgets/TovaDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>

#include <sys/file.h>

using namespace projectui;

namespace {

// Runs autosaves against a vault folder on disk and checks which files stay, what Restore offers
// and how overlapping saves are held back. The visible *.xml files are listed newest first, so
// first() is the latest autosave; a bundle still being written has a hidden name and is not in the
// list. Most tests change a project with modifiedProject, save it, then look at the vault or
// answer the dialogs through a ModalScript queued beforehand. One test starts this same program
// again as a child process and kills it in the middle of its autosave.
QFileInfoList vaultEntries()
{
    return QDir(ZarnTovaProject::autoSaveFolder())
        .entryInfoList(QStringList() << QStringLiteral("*.xml"), QDir::Files, QDir::Time);
}

// A stand-in file in the vault, dated the given number of minutes ago.
void makeOldAutoSave(QString const& name, int minutesAgo)
{
    QDir().mkpath(ZarnTovaProject::autoSaveFolder());
    QFile file(ZarnTovaProject::autoSaveFolder() + QLatin1Char('/') + name);
    // A failed ASSERT returns from this helper and not from the calling test, which then runs on
    // with the file missing or wrongly dated.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.flush(); // a later flush would date the file again
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                 QFileDevice::FileModificationTime));
}

class ProjectAutoSaveVaultTest : public ProjectUiTest
{
protected:
    ProjectAutoSaveVaultTest() : m_panel(factory()), m_manager(m_projectSettings, &m_panel, factory()) {}

    // The project becomes the panel's active one, and the added clips make it modified; the
    // manager's autosave writes nothing for a clean project. Different clip counts let a test tell
    // later which project was restored.
    ZarnTovaProjectPtr modifiedProject(int clips = 1)
    {
        ZarnTovaProjectPtr const project = factory()->createProject();
        m_panel.openProject(project);
        addClips(project, clips);
        return project;
    }

    // Declared before m_manager, which is built with its address. Members are destroyed in reverse
    // order, so the panel outlives the manager.
    TestBinPanel m_panel;
    ZarnTovaProjectManager m_manager;
};

TEST_F(ProjectAutoSaveVaultTest, PurgeKeepsTheNineNewestBesideTheNewFile)
{
    // The ages run from 100 minutes for old0 down to 89 for old11, so a higher number means a
    // newer file.
    for (int i = 0; i < 12; ++i)
        makeOldAutoSave(QStringLiteral("old%1.xml").arg(i), 100 - i); // old0 is the oldest
    ZarnTovaProjectPtr const project = modifiedProject();
    QSignalSpy aboutToSave(project.get(), &ZarnTovaProject::projectAboutToBeSaved);
    QSignalSpy saved(project.get(), &ZarnTovaProject::projectSaved);
    EXPECT_TRUE(project->autoSave());

    QFileInfoList const entries = vaultEntries();
    // Twelve old files and the new one make 13. The nine newest old ones stay beside the new one,
    // which gives 10, so old0, old1 and old2 are the ones to go.
    ASSERT_EQ(entries.size(), 10);
    QStringList names;
    for (QFileInfo const& entry : entries)
        names << entry.fileName();
    for (char const* gone : {"old0.xml", "old1.xml", "old2.xml"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(gone))) << gone;
    QRegularExpression const uuidName(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.xml$"));
    // The old files are all dated at least 89 minutes back, so the first name is that of the file
    // just written.
    EXPECT_TRUE(uuidName.match(names.first()).hasMatch()) << names.first().toStdString();
    // A zip bundle in spite of its name.
    EXPECT_FALSE(zipEntries(entries.first().absoluteFilePath()).isEmpty());

    // The project itself is untouched by an autosave.
    EXPECT_TRUE(project->getPath().isEmpty());
    EXPECT_EQ(project->getName(), QStringLiteral("Project 01"));
    // The project must stay modified, because the changes are still in no file of the user's own.
    EXPECT_TRUE(project->isModified());
    // An autosave announces itself like a save but does not report projectSaved, so a listener
    // must not expect the two signals in pairs.
    EXPECT_EQ(aboutToSave.count(), 1);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(m_manager.getRecentProjectFilenames().isEmpty());
}

TEST_F(ProjectAutoSaveVaultTest, NineOrFewerAreKeptAndAMissingVaultIsCreated)
{
    ZarnTovaProjectPtr const project = modifiedProject();
    // Without this check, a folder left from earlier would let the test pass with nothing created.
    ASSERT_FALSE(QFileInfo::exists(ZarnTovaProject::autoSaveFolder()));
    m_manager.autoSave();
    EXPECT_EQ(vaultEntries().size(), 1);
    // Eight old files and the first autosave are nine, exactly the number kept, so the second
    // autosave brings the vault to 10 and removes none.
    for (int i = 0; i < 8; ++i)
        makeOldAutoSave(QStringLiteral("old%1.xml").arg(i), 50 + i);
    m_manager.autoSave();
    EXPECT_EQ(vaultEntries().size(), 10);
}

TEST_F(ProjectAutoSaveVaultTest, CleanProjectsAndOpenModalDialogsWriteNothing)
{
    ZarnTovaProjectPtr const clean = factory()->createProject();
    m_panel.openProject(clean);
    m_manager.autoSave();
    EXPECT_TRUE(vaultEntries().isEmpty());

    ZarnTovaProjectPtr const project = modifiedProject();
    TovaDialog dialog(nullptr);
    // Starts as true so that the check below fails if the step never runs.
    bool wrote = true;
    ModalScript script;
    // Returning false tells the script that this is not the dialog it waits for. The autosave is
    // tried while the dialog is open, and reject() then lets exec return.
    script.then([&](QWidget* modal) {
        if (modal != &dialog)
            return false;
        wrote = project->autoSave();
        dialog.reject();
        return true;
    });
    dialog.exec();
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(vaultEntries().isEmpty());
}

// A clip whose sidecar write never ends: the autosave is in the middle of its bundle while it waits.
class StuckClip : public TOVA::ClipBase
{
public:
    explicit StuckClip(QString const& marker) : ClipBase(QStringLiteral("/media/stuck.K7Q")), m_marker(marker)
    {
    }
    QString name() const override { return QStringLiteral("stuck"); }
    int getClipType() const override { return 2; }
    // The marker file is made first and the wait follows, so once the marker exists the autosave
    // is known to be inside this call.
    bool saveToVmk(QByteArray& bytes) override
    {
        bytes = "<vmk/>";
        QFile marker(m_marker);
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
        // 120 seconds is twice as long as the parent waits for the marker, so the child is still
        // in here when the kill comes.
        QThread::sleep(120);
        return true;
    }

private:
    QString m_marker;
};

// Run by the test below in a process of its own, which it kills mid-autosave.
TEST_F(ProjectAutoSaveVaultTest, ChildAutoSavesUntilKilled)
{
    // The variable is set by the parent test alone. In an ordinary run of all tests it is empty
    // and this one is skipped, otherwise it would wait in StuckClip and then fail.
    QByteArray const vault = qgetenv("PELLIX_TEST_VAULT_HOME");
    if (vault.isEmpty())
        GTEST_SKIP() << "run by KillDuringAutoSaveLeavesNothingToRestore";
    // Set before the autosave works out its folder, so the child writes into the vault that the
    // parent looks at.
    qputenv("XDG_DATA_HOME", vault);
    ZarnTovaProjectPtr const project = modifiedProject(2);
    boost::shared_ptr<TOVA::LazyClip> const stuck(
        new TOVA::LazyClip(boost::shared_ptr<TOVA::Clip>(
                               new StuckClip(QString::fromLocal8Bit(vault) + QStringLiteral("/marker"))),
                           0));
    project->getUndoStack()->push(new InsertItemsCommand(
        project->getModel(), project->getModel()->getRootIndex(), {stuck}, QStringLiteral("Add Clips")));
    project->autoSave();
    // Reached only if autoSave returns, which means that the kill did not come in time.
    ADD_FAILURE() << "the autosave was expected to be killed";
}

TEST_F(ProjectAutoSaveVaultTest, KillDuringAutoSaveLeavesNothingToRestore)
{
    QString const home = path(QStringLiteral("data"));
    QDir().mkpath(home);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PELLIX_TEST_VAULT_HOME"), home);
    // A killed process cannot clean up after itself, so its temporary files are sent into this
    // test's own directory.
    environment.insert(QStringLiteral("TMPDIR"), m_dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same test program, narrowed by the filter to the one test that waits to be
    // killed.
    child.start(
        QCoreApplication::applicationFilePath(),
        QStringList() << QStringLiteral("--gtest_filter=ProjectAutoSaveVaultTest.ChildAutoSavesUntilKilled"));
    ASSERT_TRUE(child.waitForStarted(30000));
    QElapsedTimer clock;
    clock.start();
    // The loop ends when the marker appears, after 60 seconds, or when the child has ended early;
    // the check after it lets only the first case go on.
    while (!QFileInfo::exists(home + QStringLiteral("/marker")) && clock.elapsed() < 60000 &&
           child.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(home + QStringLiteral("/marker")));
    child.kill(); // SIGKILL
    // Once the process has ended, the system has released any file locks it held, so the autosave
    // further down does not take its file for one in use.
    ASSERT_TRUE(child.waitForFinished(600000));

    // The half-written bundle exists only under a name Restore never lists.
    EXPECT_TRUE(vaultEntries().isEmpty());
    ModalScript script;
    script.answer(QStringLiteral("No Projects To Restore"), QStringLiteral("OK"));
    m_manager.restoreProject();
    ASSERT_TRUE(script.done());
    EXPECT_EQ(script.seen()[0].text, QStringLiteral("There are no projects in the autosave vault."));
    // The next autosave clears the hidden file the killed one left, which nothing else would.
    QDir const vault(ZarnTovaProject::autoSaveFolder());
    QStringList const hidden{QStringLiteral(".*.xml.saving-*")};
    // Exactly one hidden file proves that the kill hit a write in progress. QDir::Hidden is needed
    // because names with a leading dot are otherwise left out.
    ASSERT_EQ(vault.entryList(hidden, QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(modifiedProject()->autoSave());
    EXPECT_TRUE(vault.entryList(hidden, QDir::Files | QDir::Hidden).isEmpty())
        << vault.entryList(hidden, QDir::Files | QDir::Hidden).join(' ').toStdString();
    // Only the new autosave is visible, so the half-written bundle was removed and not given a
    // proper name.
    EXPECT_EQ(vaultEntries().size(), 1);
}

// What killed autosaves left in the vault, settled by the next autosave: one that wrote the whole project
// takes its name and is restored like any other; one cut short goes; one a running save holds stays.
TEST_F(ProjectAutoSaveVaultTest, AKilledAutoSaveThatWroteTheWholeProjectBecomesRestorable)
{
    QString const vault = ZarnTovaProject::autoSaveFolder();
    ZarnTovaProjectPtr const first = modifiedProject(3);
    ASSERT_TRUE(first->autoSave());
    QFileInfoList const made = vaultEntries();
    ASSERT_EQ(made.size(), 1);
    // One digit short on purpose: hiddenName adds the last one. With '1' and "a1b2c3d4" it gives
    // .0a1b2c3d-0000-4000-8000-000000000001.xml.saving-a1b2c3d4 inside the vault.
    QString const uuid = QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000");
    auto const hiddenName = [&](char last, char const* random) {
        return vault + QStringLiteral("/.") + uuid + QLatin1Char(last) + QStringLiteral(".xml.saving-") +
               QString::fromLatin1(random);
    };
    // Whole: the archive as a killed save left it, before its rename.
    QString const whole = hiddenName('1', "a1b2c3d4");
    // Renaming a finished autosave gives a complete archive under a hidden name and leaves the
    // vault with no visible entry.
    ASSERT_TRUE(QFile::rename(made.first().absoluteFilePath(), whole));
    QString const cut = hiddenName('2', "b1b2c3d4");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes begin like a zip file but have no directory at the end, so they cannot be read
        // as an archive. The space after \x04 also ends the hex escape, which would otherwise take
        // in the c of "cut".
        file.write("PK\x03\x04 cut short");
    }
    QString const held = hiddenName('3', "c1b2c3d4");
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::WriteOnly));
    // A flock lock belongs to the opened file, so the autosave sees it as held even though it runs
    // in the same process. The holder must stay open until the checks are done.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);

    EXPECT_TRUE(modifiedProject(1)->autoSave());
    QStringList left = QDir(vault).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_TRUE(left.contains(uuid + QStringLiteral("1.xml"))) << left.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(whole));
    EXPECT_FALSE(QFileInfo::exists(cut));
    EXPECT_TRUE(QFileInfo::exists(held));
    // The two are the recovered file ending in 1.xml and the autosave just made; the held file
    // stays hidden.
    EXPECT_EQ(vaultEntries().size(), 2);

    // Restore lists it, and it opens with the clips it held.
    m_panel.openProject(factory()->createProject());
    ModalScript script;
    script.then([&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>();
        if (dialog->windowTitle() != QStringLiteral("Restore Project") || !list)
            return false;
        // Column 1 holds the file's path. The recovered file is picked by the end of that path,
        // because its place in the list depends on its date.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(1).endsWith(uuid + QStringLiteral("1.xml")))
                list->setCurrentItem(list->topLevelItem(i));
        findButton(dialog, QStringLiteral("Restore"))->click();
        return true;
    });
    m_manager.restoreProject();
    EXPECT_TRUE(script.done());
    ASSERT_TRUE(m_panel.getActiveProject());
    // Three clips identify the recovered project, as the autosave made after it held one.
    EXPECT_EQ(rootEntryNames(m_panel.getActiveProject()).size(), 3);
}

TEST_F(ProjectAutoSaveVaultTest, RestoreListsNewestFirstAndTheRestoredProjectHasNoPath)
{
    // Three autosaves with one, two and three clips, the last one newest.
    for (int clips = 1; clips <= 3; ++clips) {
        ZarnTovaProjectPtr const project = modifiedProject(clips);
        ASSERT_TRUE(project->autoSave());
        QFileInfoList const entries = vaultEntries();
        QFile newest(entries.first().absoluteFilePath());
        // ReadWrite keeps the content, while WriteOnly alone would empty the bundle before it is
        // dated.
        ASSERT_TRUE(newest.open(QIODevice::ReadWrite));
        // The sum gives -3000, -2400 and -1800 seconds, so the files are 50, 40 and 30 minutes
        // old. Dating them back also keeps the next autosave first in the list.
        ASSERT_TRUE(newest.setFileTime(QDateTime::currentDateTime().addSecs(-3600 + 600 * clips),
                                       QFileDevice::FileModificationTime));
    }
    QFileInfoList const vault = vaultEntries();
    ASSERT_EQ(vault.size(), 3);
    // The last project of the loop has three clips and is still active. Replacing it makes sure
    // that the count below can come only from a restore.
    m_panel.openProject(factory()->createProject());

    QStringList listed;
    QString current;
    ModalScript script;
    script.then([&](QWidget* dialog) {
        if (dialog->windowTitle() != QStringLiteral("Restore Project"))
            return false;
        auto* list = dialog->findChild<QTreeWidget*>();
        // The checks and clicks in here run while restoreProject is still blocked in its dialog,
        // so the results are copied to locals and compared afterwards.
        for (int row = 0; list && row < list->topLevelItemCount(); ++row) {
            listed << list->topLevelItem(row)->text(1);
            EXPECT_TRUE(list->topLevelItem(row)->text(0).startsWith(QStringLiteral("Autosaved at ")));
        }
        if (list && list->currentItem())
            current = list->currentItem()->text(1);
        findButton(dialog, QStringLiteral("Restore"))->click();
        return true;
    });
    m_manager.restoreProject();
    ASSERT_TRUE(script.done());
    QStringList expected;
    for (QFileInfo const& entry : vault)
        expected << entry.absoluteFilePath();
    EXPECT_EQ(listed, expected);
    // The newest entry is already selected when the dialog opens, so clicking Restore without a
    // choice takes that one.
    EXPECT_EQ(current, expected.first());

    ZarnTovaProjectPtr const restored = m_panel.getActiveProject();
    ASSERT_TRUE(restored);
    EXPECT_EQ(rootEntryNames(restored).size(), 3);
    EXPECT_TRUE(restored->getPath().isEmpty());
    // The newest autosave came from the third project created, and its name returns with it
    // instead of the vault's file name.
    EXPECT_EQ(restored->getName(), QStringLiteral("Project 03"));
    EXPECT_TRUE(restored->isModified());
    EXPECT_TRUE(m_manager.getRecentProjectFilenames().isEmpty());

    // Save asks for a name instead of writing into the vault.
    QString caption;
    ModalScript save;
    // The box is left without a file, so nothing is saved and its caption alone shows which way
    // the save went.
    save.chooseFile(QString(), &caption);
    m_manager.save();
    EXPECT_EQ(caption, QStringLiteral("Save Project As"));
    EXPECT_EQ(vaultEntries().size(), 3);
}

// An autosave that a zip tool left damaged (a clip's sidecar held twice), restored: the box promises the
// file as it is now as ".bak", by its whole name, and that copy stays through the restored project's Save As and
// through the purges of the autosaves after it.
TEST_F(ProjectAutoSaveVaultTest, ARestoredDamagedAutoSaveKeepsTheBackupItsBoxPromised)
{
    ZarnTovaProjectPtr const project = modifiedProject(2);
    ASSERT_TRUE(project->autoSave());
    QString const damaged = vaultEntries().first().absoluteFilePath();
    std::vector<pellix::test::ZipEntry> entries = pellix::test::zipEntries(damaged);
    auto const sidecar =
        std::find_if(entries.begin(), entries.end(), [](pellix::test::ZipEntry const& entry) {
            return entry.name.endsWith(QStringLiteral(".VMK"));
        });
    ASSERT_NE(sidecar, entries.end());
    // Adding a vector's own element is allowed, but the vector may move its storage, so sidecar
    // must not be used after this line.
    entries.push_back(*sidecar);
    // An ASSERT that fails inside the helper ends only the helper; this wrapper stops the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(pellix::test::writeZipEntries(damaged, entries));
    // Read after the damage and before the restore, since the backup must match the damaged file
    // and not the bundle first written.
    QByteArray const bytes = [&] {
        QFile file(damaged);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    m_panel.openProject(factory()->createProject());

    QString promise;
    ModalScript script;
    script.then([](QWidget* dialog) {
        if (dialog->windowTitle() != QStringLiteral("Restore Project"))
            return false;
        findButton(dialog, QStringLiteral("Restore"))->click();
        return true;
    });
    // The second step waits for the warning, which comes up after the click on Restore. The text
    // of all labels is joined because it does not matter which one names the backup.
    script.then([&](QWidget* dialog) {
        if (dialog->windowTitle() != QStringLiteral("Warning Loading Project"))
            return false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            promise += label->text();
        findButton(dialog, QStringLiteral("OK"))->click();
        return true;
    });
    m_manager.restoreProject();
    ASSERT_TRUE(script.done());
    QString const backup = damaged + QStringLiteral(".bak");
    // Named where it is: the vault's file names are no project's, and the copy is made at the restore.
    ASSERT_TRUE(promise.contains(QDir::toNativeSeparators(backup))) << promise.toStdString();
    EXPECT_FALSE(promise.contains(QStringLiteral("first save"))) << promise.toStdString();

    ZarnTovaProjectPtr const restored = m_panel.getActiveProject();
    ASSERT_TRUE(restored);
    ModalScript save;
    save.chooseFile(path(QStringLiteral("Restored.plx")));
    ASSERT_TRUE(restored->saveAs());
    // Eleven autosaves are more than the ten files a purge leaves, so a backup counted among them
    // as an old file would be gone by the end. The clip added each time keeps the project
    // modified.
    for (int i = 0; i < 11; ++i) {
        addClips(restored, 1);
        ASSERT_TRUE(restored->autoSave());
    }
    QFile kept(backup);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "the promised backup is gone";
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole archives.
    EXPECT_TRUE(kept.readAll() == bytes);
}

TEST_F(ProjectAutoSaveVaultTest, FileCommandsWaitWhileAProjectSaves)
{
    ZarnTovaProjectPtr const project = modifiedProject();
    QString const other = path(QStringLiteral("Other.plx"));
    // Both flags start with the opposite of what is expected, so a signal that never comes fails
    // the test.
    bool quitAllowed = true;
    bool busyDuringSave = false;
    // The calls run inside saveAs, at the moment the save is announced. Each must be turned away:
    // the checks below look for an empty vault, the same active project and a refused exit.
    QObject::connect(project.get(), &ZarnTovaProject::projectAboutToBeSaved, [&] {
        busyDuringSave = m_manager.isBusy();
        quitAllowed = m_manager.closeForExit();
        m_manager.autoSave();
        m_manager.load(other);
        m_manager.close();
    });
    ModalScript script;
    script.chooseFile(path(QStringLiteral("Busy")));
    EXPECT_TRUE(project->saveAs());
    EXPECT_TRUE(busyDuringSave);
    EXPECT_FALSE(quitAllowed);
    EXPECT_TRUE(vaultEntries().isEmpty());
    EXPECT_EQ(m_panel.getActiveProject(), project);
    // The guard must be lifted once the save is over, or the program could not be closed any more.
    EXPECT_FALSE(m_manager.isBusy());
    EXPECT_TRUE(m_manager.closeForExit());
}

// Ctrl+S (or Save As) while an autosave writes reaches the project's save, which waits for the autosave
// and then runs: a project with a file writes it, read back from disk with its new clip; an untitled one
// asks for its name with the Save As box.
TEST_F(ProjectAutoSaveVaultTest, ASaveAskedWhileAnAutoSaveWritesRunsOnceItEnds)
{
    for (bool const titled : {true, false}) {
        SCOPED_TRACE(titled ? "a project with a file" : "an untitled project");
        ZarnTovaProjectPtr const project = modifiedProject();
        QString const file = path(titled ? QStringLiteral("Titled.plx") : QStringLiteral("Untitled.plx"));
        if (titled) {
            ModalScript script;
            script.chooseFile(file);
            ASSERT_TRUE(project->saveAs());
            // The Save As left the project unmodified, so new clips are needed to give the later
            // save something to write.
            addClips(project, 2);
        }
        ASSERT_TRUE(project->isModified());
        // The count is taken before the autosave; for an untitled project it is zero, as there is
        // no file yet. The final check needs more entries than this, which the added clips
        // provide.
        qint64 const before = titled ? zipEntries(file).size() : 0;
        bool asked = false;
        bool answered = true;
        QMetaObject::Connection const during =
            QObject::connect(project.get(), &ZarnTovaProject::projectAboutToBeSaved, [&] {
                // Only the first signal asks for a save. Should that save raise the signal again,
                // this keeps it from asking a second time.
                if (asked)
                    return;
                asked = true;
                // The save cannot run here and answers false, but the request is kept and carried
                // out after the autosave.
                answered = project->save();
            });
        ModalScript script;
        QString caption;
        if (!titled)
            script.chooseFile(file, &caption);
        ASSERT_TRUE(project->autoSave());
        QObject::disconnect(during);
        EXPECT_TRUE(asked);
        EXPECT_FALSE(answered) << "a save ran inside the autosave";
        // An autosave leaves the project modified, so the flag can clear only through the real
        // save. That save runs from the event loop, which is why events are processed here for up
        // to 60 seconds.
        ASSERT_TRUE(pellix::test::processUntil([&] { return !project->isModified(); }, 60000))
            << "the save asked for never ran";
        EXPECT_TRUE(script.done());
        if (!titled) {
            EXPECT_EQ(caption, QStringLiteral("Save Project As"));
        }
        EXPECT_EQ(project->getPath(), QFileInfo(file).canonicalFilePath());
        EXPECT_GT(qint64(zipEntries(file).size()), before);
    }
}

} // namespace
