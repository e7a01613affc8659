// Open Clip and Open Folder over generated clips: the file dialogs, the scan and the new bin.
#include "ProjectUiTestSupport.h"

#include "clip/scan/FileFetcherThread.h"
#include "ui/project/OpenClipHandler.h"
#include "ui/project/OpenFolderDialog.h"
#include "ui/project/OpenFolderHandler.h"

#include <QAction>
#include <QFile>
#include <QTimer>

using namespace projectui;

namespace {

// Drives the Open Clip and Open Folder handlers through their modal dialogs and checks what
// reaches the bin panel, the stored settings and the undo stack. A test first writes clips or
// plain files to disk, then queues its answers in a ModalScript and last starts the handler, since
// the dialog blocks until the script answers it. Two tests run the folder scan directly through
// OpenFolderDialog, and one checks the file-name rule on its own. The constructor puts a new
// project in the panel, and the tests compare that project's root entries before and after.
class OpenClipFolderTest : public ProjectUiTest
{
protected:
    OpenClipFolderTest() : m_panel(factory())
    {
        m_project = factory()->createProject();
        m_panel.openProject(m_project);
    }

    // A clip below `folder`; answers the path of its first segment.
    QString clipIn(QString const& folder)
    {
        k7q::ClipSpec spec = pellix::test::tinySpec();
        // Each call takes the next number, so clips made in one test have different specs.
        spec.clip = m_nextClip++;
        return QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), spec, 2));
    }

    TestBinPanel m_panel;
    ZarnTovaProjectPtr m_project;
};

TEST_F(OpenClipFolderTest, OpenClipAddsTheLoadedClipAndRemembersIt)
{
    QString const clip = clipIn(path(QStringLiteral("shoot")));
    OpenClipHandler handler;
    QAction action(nullptr);
    handler.connectTo(&action, &m_panel);

    QString caption;
    QString start;
    {
        // The scope ends this script before the second one is created, so the two are not alive
        // together when a dialog opens.
        ModalScript script;
        script.chooseFile(clip, &caption, &start);
        action.trigger();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(caption, QStringLiteral("Open Clip"));
    // No last clip is stored yet, so the dialog is expected to fall back to the home directory.
    EXPECT_EQ(start, QDir::homePath());
    ASSERT_EQ(m_panel.addedClips.size(), 1);
    EXPECT_TRUE(m_panel.addedClips[0]->is_loaded());
    EXPECT_EQ(rootEntryNames(m_project).size(), 1);
    TovaSettings settings;
    // Despite its name the key holds the path of the clip itself; the folder is derived from it
    // when the next dialog opens.
    EXPECT_EQ(settings.value(QStringLiteral("open_clip/last_dir")).toString(), clip);

    // The next dialog starts at the clip opened last.
    ModalScript script;
    // No file is chosen this time, so the start folder can be read while the count of added clips
    // must stay at one.
    script.chooseFile(QString(), nullptr, &start);
    action.trigger();
    EXPECT_EQ(start, QFileInfo(clip).absolutePath());
    EXPECT_EQ(m_panel.addedClips.size(), 1);
}

TEST_F(OpenClipFolderTest, AClipThatDoesNotLoadIsReportedAndNotRemembered)
{
    // The name has a clip's ending but the content is 512 bytes of 'x', so it is the loading that
    // fails.
    QString const bad = path(QStringLiteral("broken/B001.K7Q"));
    QDir().mkpath(path(QStringLiteral("broken")));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(512, 'x'));
    file.close();
    OpenClipHandler handler;
    handler.connectTo(nullptr, &m_panel);
    ModalScript script;
    // The two steps are answered in this order: the file dialog picks the bad file, then the error
    // box is closed with OK.
    script.chooseFile(bad).answer(QStringLiteral("Open Clip Error"), QStringLiteral("OK"));
    handler.showOpenDialog();
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(script.seen()[0].text.startsWith(QStringLiteral("Error loading clip: ")))
        << script.seen()[0].text.toStdString();
    EXPECT_TRUE(m_panel.addedClips.isEmpty());
    TovaSettings settings;
    EXPECT_FALSE(settings.contains(QStringLiteral("open_clip/last_dir")));
}

TEST_F(OpenClipFolderTest, OpenFolderFillsOneBinFromTheTreeAsOneUndoStep)
{
    QString const top = path(QStringLiteral("Day 1"));
    QStringList expected;
    expected << clipIn(top);
    // Nine folders down, the clip's own folder is the tenth level: found. One more level is too deep.
    QString deep = top;
    // Level runs from 1 to 9, so deep ends as Day 1/L1/.../L9, which is ten folders when Day 1
    // itself is counted.
    for (int level = 1; level <= 9; ++level)
        deep += QStringLiteral("/L%1").arg(level);
    expected << clipIn(deep);
    // This path is not added to expected, so a scan that went one level too far would fail the
    // list comparison below.
    clipIn(deep + QStringLiteral("/L10"));
    // Lower-case endings count too; other files do not.
    QString const lower = clipIn(top + QStringLiteral("/lower"));
    // QString::replace changes the string it is called on, so it works on a copy and lower still
    // names the file to rename.
    QString const renamed = QString(lower).replace(QStringLiteral(".K7Q"), QStringLiteral(".k7q"));
    ASSERT_TRUE(QFile::rename(lower, renamed));
    expected << renamed;
    QFile note(top + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();

    OpenFolderHandler handler;
    QAction action(nullptr);
    handler.connectTo(&action, &m_panel);
    QString caption;
    ModalScript script;
    script.chooseFile(top, &caption);
    action.trigger();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(caption, QStringLiteral("Open Folder"));

    EXPECT_EQ(m_panel.binName, QStringLiteral("Day 1"));
    QStringList found = m_panel.binFiles;
    // Both lists are sorted because the order in which the scan finds files is not part of what is
    // checked.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
    // A single command must hold both the bin and its files, so the one undo below takes the whole
    // folder out again.
    ASSERT_EQ(m_project->getUndoStack()->count(), 1);
    EXPECT_EQ(m_project->getUndoStack()->text(0), QStringLiteral("Open Folder"));
    EXPECT_TRUE(rootEntryNames(m_project).contains(QStringLiteral("Day 1")));
    TovaSettings settings;
    // Comparing as QDir ignores different spellings of the same directory, such as a trailing
    // slash.
    EXPECT_EQ(QDir(settings.value(QStringLiteral("open_folder/last_dir")).toString()), QDir(top));
    m_project->getUndoStack()->undo();
    EXPECT_FALSE(rootEntryNames(m_project).contains(QStringLiteral("Day 1")));
}

// A folder of nothing the scan loads says so and adds no bin and no project; when it skipped image
// sequences (numbered TIFF frames two folders down), the box says where those open.
TEST_F(OpenClipFolderTest, OpenFolderOnNothingLoadableSaysSoAndAddsNoBin)
{
    QString const notes = path(QStringLiteral("notes"));
    QString const frames = path(QStringLiteral("frames"));
    QString const shot = frames + QStringLiteral("/reel/shot");
    QDir().mkpath(notes);
    QDir().mkpath(shot);
    for (int frame = 1001; frame <= 1003; ++frame) {
        QFile file(shot + QStringLiteral("/shot.%1.tif").arg(frame));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because the fourth byte is a NUL, at which QByteArray would
        // otherwise stop reading the literal.
        file.write(QByteArray("II*\0", 4));
    }
    // Both folders get the same file that cannot be loaded, so the frames are the one thing that
    // can change the message.
    for (QString const& folder : {notes, frames}) {
        QFile note(folder + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    }
    QStringList const before = rootEntryNames(m_project);

    struct Case
    {
        QString folder;
        QString text;
    } const cases[] = {
        {notes, QStringLiteral("Nothing to open was found in ") + QDir::toNativeSeparators(notes)},
        {frames, QStringLiteral("Nothing to open was found in ") + QDir::toNativeSeparators(frames) +
                     QStringLiteral(". Still sequences (TIFF, DPX) open from the file browser.")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        OpenFolderHandler handler;
        handler.connectTo(nullptr, &m_panel);
        ModalScript script;
        script.chooseFile(c.folder).answer(QStringLiteral("Open Folder"), QStringLiteral("OK"));
        handler.showOpenDialog();
        ASSERT_TRUE(script.done());
        EXPECT_EQ(script.seen().back().text, c.text);
        EXPECT_TRUE(m_panel.binName.isEmpty());
        EXPECT_EQ(rootEntryNames(m_project), before);
        // A count of zero also rules out an empty step that the user could undo without any
        // effect.
        EXPECT_EQ(m_project->getUndoStack()->count(), 0);
    }
}

TEST_F(OpenClipFolderTest, TheScanDialogShowsTheLastFileRelativeAndStartsEmptyEachTime)
{
    QString const top = path(QStringLiteral("a/b"));
    QString const clip = clipIn(top + QStringLiteral("/c"));
    OpenFolderDialog dialog(OpenFolderHandler::ScanDepth);
    EXPECT_TRUE(dialog.exec(top));
    EXPECT_EQ(dialog.getFilesToLoad(), QStringList() << clip);
    // Cutting off top leaves the slash in front, so a clip below top/c is shown as ./c/ and the
    // rest of its path.
    EXPECT_EQ(dialog.foundText(), QLatin1Char('.') + clip.mid(top.length()));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Opening Folder ") + top);

    QDir().mkpath(path(QStringLiteral("empty")));
    // The dialog is reused on purpose: the clip from the first scan must be gone. True means that
    // the scan ran to its end, not that it found something.
    EXPECT_TRUE(dialog.exec(path(QStringLiteral("empty"))));
    EXPECT_TRUE(dialog.getFilesToLoad().isEmpty());

    // The placeholder is checked on a dialog that has not found a file before.
    OpenFolderDialog fresh(OpenFolderHandler::ScanDepth);
    EXPECT_TRUE(fresh.exec(path(QStringLiteral("empty"))));
    EXPECT_EQ(fresh.foundText(), QStringLiteral("None yet..."));
}

TEST_F(OpenClipFolderTest, ACancelledScanReportsNothingIntoTheNextOne)
{
    QString const big = path(QStringLiteral("big"));
    // 300 folders with 8 files each make 2400 loadable names, enough work for the cancel to arrive
    // before the scan is through.
    for (int i = 0; i < 300; ++i) {
        QString const folder = big + QStringLiteral("/d%1").arg(i);
        QDir().mkpath(folder);
        for (int c = 0; c < 8; ++c) {
            QFile file(folder + QStringLiteral("/A%1_C%2_001.K7Q").arg(i).arg(c));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    QDir().mkpath(path(QStringLiteral("empty")));
    OpenFolderDialog dialog(OpenFolderHandler::ScanDepth);
    // A zero timer fires once the event loop inside exec runs, so the cancel reaches a dialog that
    // is already open.
    QTimer::singleShot(0, &dialog, &OpenFolderDialog::cancel);
    EXPECT_FALSE(dialog.exec(big));
    // The same dialog scans again at once. Files the cancelled scan had still to report must not
    // show up in this result.
    EXPECT_TRUE(dialog.exec(path(QStringLiteral("empty"))));
    EXPECT_TRUE(dialog.getFilesToLoad().isEmpty());
}

TEST_F(OpenClipFolderTest, CancelledFolderChoiceKeepsTheLastFolder)
{
    OpenFolderHandler handler;
    handler.connectTo(nullptr, &m_panel);
    ModalScript script;
    script.chooseFile(QString());
    handler.showOpenDialog();
    EXPECT_TRUE(script.done());
    TovaSettings settings;
    // Nothing was stored before the dialog, so a cancelled choice must leave the key absent rather
    // than write an empty value.
    EXPECT_FALSE(settings.contains(QStringLiteral("open_folder/last_dir")));
    EXPECT_TRUE(m_panel.binName.isEmpty());
}

TEST_F(OpenClipFolderTest, OnlyTheFirstSegmentOfAClipIsLoadable)
{
    EXPECT_TRUE(FileFetcherThread::isLoadable(QStringLiteral("A001_C001_0101AB_001.K7Q")));
    EXPECT_TRUE(FileFetcherThread::isLoadable(QStringLiteral("a001_c001_001.k7q")));
    EXPECT_FALSE(FileFetcherThread::isLoadable(QStringLiteral("A001_C001_0101AB_002.K7Q")));
    // This name does not end in a segment number such as _001, and it still counts as loadable.
    EXPECT_TRUE(FileFetcherThread::isLoadable(QStringLiteral("A001.0000123F.K7Q")));
    EXPECT_FALSE(FileFetcherThread::isLoadable(QStringLiteral("notes.txt")));
}

} // namespace
