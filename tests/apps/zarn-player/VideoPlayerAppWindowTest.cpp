/*
 * Drives the standalone player's window with real Qt events and checks what a user would see:
 * title, recent clips, message boxes, full screen, snapshots, the metadata window and the
 * hand-over of a clip to the main program. Cases on the fixture begin with the shared application
 * and a removed preferences file, then build small K7Q clips on disk and load them. The viewer may
 * get its clip only after loadFile() has returned, so a case pumps the event loop with
 * processUntil() before it uses that clip. One case runs only in a child process on a private
 * display, and a plain test outside the fixture starts that child for each screen size.
 */
#include "apps/zarn-player/VideoPlayerAppWindow.h"
#include "apps/zarn-player/RecentFilesHandler.h"
#include "apps/zarn-player/StandalonePlayerPreferences.h"
#include "apps/zarn-player/ZarnPlayerStartup.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "export/catcher/ExportJobCatcher.h"
#include "prefs/SnapshotSettings.h"
#include "ui/browser/MetadataWindow.h"
#include "ui/browser/MetadataWindowTableModel.h"

#include "PlayerTestSupport.h"
#include "core/Logger.h"
#include "core/ScopedLoggerState.h"
#include "effects/ZarnImageEffectFactory.h"
#include "effects/ZarnImageEffectStack.h"
#include "frames/TimelineContext.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "look/K7QClipLookSettings.h"
#include "look/LookPresetSidecar.h"
#include "platform/os/FileHandover.h"
#include "support/CapturingLogSink.h"
#include "support/FileOpenSink.h"
#include "support/K7QFixture.h"
#include "support/ModalScript.h"
#include "support/ScreenRun.h"
#include "ui/viewer/VideoWindow.h"
#include "ui/widgets/TovaPushButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileOpenEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>

namespace {

using pellix::test::FileOpenSink;

// PellixPro's listener as another program has it: on a loop of its own, so that the player may wait for it.
class ListenerThread : public QThread
{
public:
    // The receiver is borrowed, not owned, and has to outlive this thread. The hand-over case
    // declares its sink before the thread, so the sink is destroyed after it.
    explicit ListenerThread(QObject* receiver) : m_receiver(receiver) {}
    ~ListenerThread() override
    {
        // Ends the exec() loop in run(); wait() then holds the destructor until run() has
        // returned, because run() uses this object's members and a QThread must not be destroyed
        // while it runs. If listening failed, run() has no loop to end.
        quit();
        wait();
    }
    // Returns only once run() has settled m_state, so a caller that gets true can send a file at
    // once and find the listener in place.
    bool startListening()
    {
        start();
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a spurious wake-up as well as a notify that came before this wait
        // began.
        m_ready.wait(lock, [this] { return m_state != 0; });
        return m_state == 1;
    }

protected:
    void run() override
    {
        // Built in run() and not in the constructor, so that it listens on this thread. The test's
        // own thread may be blocked in the sender's wait and could not answer.
        zarn::os::FileHandoverListener listener(QStringLiteral("PellixPro"), m_receiver);
        bool const listening = listener.listen();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_state = listening ? 1 : 2;
        }
        // The lock is already released here, so the woken thread can take the mutex straight away.
        m_ready.notify_all();
        if (listening)
            exec();
    }

private:
    QObject* m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    // 0 while listen() has not reported yet, 1 when it listens, 2 when it failed. Written and read
    // under m_mutex; startListening() waits for it to leave 0.
    int m_state = 0;
};

class VideoPlayerAppWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        playertest::app();
        // Without this a last directory or snapshot setting stored by an earlier case would be the
        // starting state of the next one.
        QFile::remove(TovaSettings::App_Preferences_Path);
    }

    // The name is that of a folder under the test home, not of the clip. The clip's own file name
    // comes from the support code, which is why cases compare titles with
    // QFileInfo(clip).baseName().
    QString makeClip(QString const& name, uint64_t frames = 8)
    {
        QString const folder = QString::fromStdString(playertest::home().file(name.toStdString()));
        QDir().mkpath(folder);
        return QString::fromStdString(
            pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), frames));
    }

    // Reads through a QSettings of its own, so it reports what reached the file and not what the
    // window holds in memory. Despite the key's name the value is the whole path of the chosen
    // file, as the dialog case expects.
    static QString lastDir()
    {
        QSettings stored(TovaSettings::App_Preferences_Path, QSettings::IniFormat);
        return stored.value("open_clip/last_dir").toString();
    }
};

TEST_F(VideoPlayerAppWindowTest, LoadingNamesTheWindowAfterTheClipAndKeysStepThroughIt)
{
    VideoPlayerAppWindow window;
    window.show();
    // Key shortcuts go to the active window, and no window manager is relied on to activate this
    // one.
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER");

    // An empty path must change nothing: neither the title nor the list of recent clips.
    window.loadFile(QString());
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER");
    EXPECT_TRUE(window.recentClips()->recentPaths().empty());

    // The title stops at the first dot, even for a file the viewer cannot open.
    window.loadFile(playertest::home().file("missing/A001_C002.0001.k7q").c_str());
    // "A001_C002.0001.k7q" gives "A001_C002".
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER - A001_C002");
    // A still sequence by the name the bins give it: all ahead of its frame number.
    window.loadFile(playertest::home().file("missing/my clip.v2.0001.tif").c_str());
    // The first dot does not decide here: "my clip.v2.0001.tif" loses its extension and the frame
    // number 0001, and the dot in "my clip.v2" stays.
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER - my clip.v2");

    QString const clip = makeClip("keys", 8);
    window.loadFile(clip);
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER - " + QFileInfo(clip).baseName());
    // The newest entry is at the front; the missing files loaded above may stand behind it.
    EXPECT_EQ(window.recentClips()->recentPaths().front(), clip);
    VideoWindow* const viewer = window.viewer();
    ASSERT_TRUE(playertest::processUntil([&] { return viewer->getCurrentClip() != nullptr; }));
    // The box about the missing file had the keys, and the clip that opened closed it; without a window
    // manager nothing hands them back.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&window);
    // Read and not assumed to be zero, so the checks below are relative to wherever the viewer
    // starts.
    int64_t const start = viewer->getClipFrameNumber();

    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_TRUE(playertest::processUntil([&] { return viewer->getClipFrameNumber() == start + 1; }));
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_TRUE(playertest::processUntil([&] { return viewer->getClipFrameNumber() == start; }));

    QTest::keyClick(&window, Qt::Key_Space);
    // More than one frame ahead, so that a single step, such as the Right key makes, does not pass
    // for playback.
    EXPECT_TRUE(playertest::processUntil([&] { return viewer->getClipFrameNumber() > start + 1; }));
    QTest::keyClick(&window, Qt::Key_Space);
}

TEST_F(VideoPlayerAppWindowTest, AClipThatCannotBeOpenedSaysWhyAndTheClipBeforeStays)
{
    VideoPlayerAppWindow window;
    window.show();
    QString const good = makeClip("shown", 4);
    window.loadFile(good);
    VideoWindow* const viewer = window.viewer();
    ASSERT_TRUE(playertest::processUntil([&] { return viewer->getCurrentClip() != nullptr; }));
    // No box before the failures start, so the one counted in the loop below must come from them.
    EXPECT_EQ(window.findChildren<QMessageBox*>().size(), 0);

    QString const folder = QString::fromStdString(playertest::home().file("unopened"));
    QDir().mkpath(folder);
    struct Case
    {
        char const* name;
        QByteArray bytes; // none: the file does not exist
        // A reason with a leading space is the tail of a sentence that starts with the file's
        // path; the reason for the missing file is a sentence of its own.
        char const* reason;
    };
    // Three ways to fail: no file, 4096 bytes without a valid header, and a file of length zero.
    Case const cases[] = {
        {"A009_C001_0101AB_001.K7Q", QByteArray(), "The file does not exist."},
        {"A009_C002_0101AB_001.K7Q", QByteArray(4096, 'x'),
         " is not a K7Q clip: it has no valid K7Q file header."},
        {"A009_C003_0101AB_001.K7Q", QByteArray(""), " is not a K7Q clip: it has no valid K7Q file header."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = folder + '/' + c.name;
        // isNull() and not isEmpty(): QByteArray() is null and creates no file, while
        // QByteArray("") is empty but not null and creates a file without content.
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        window.loadFile(path);
        // One box, not modal, that a later failure rewrites; the viewer keeps the clip it showed.
        QList<QMessageBox*> const boxes = window.findChildren<QMessageBox*>();
        // Still one box on the second and third pass, so the window reuses it and does not stack a
        // new one for each failure.
        ASSERT_EQ(boxes.size(), 1);
        QMessageBox* const box = boxes.front();
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->text(), QStringLiteral("The clip \"%1\" could not be opened.").arg(c.name));
        // One sentence that names the file with its folder and the reason.
        QString const reason =
            c.bytes.isNull() ? QString::fromLatin1(c.reason) : path + QString::fromLatin1(c.reason);
        // The text opens with the reason and a line break and closes with the path. For the
        // 4096-byte file it therefore holds the path twice: inside the sentence and on its own at
        // the end.
        EXPECT_TRUE(box->informativeText().startsWith(reason + "\n")) << box->informativeText().toStdString();
        EXPECT_TRUE(box->informativeText().endsWith(path)) << box->informativeText().toStdString();
        ASSERT_TRUE(viewer->getCurrentClip());
        EXPECT_EQ(viewer->getCurrentClip()->path(), good);
        // A path that failed to open still goes to the front of the recent clips.
        EXPECT_EQ(window.recentClips()->recentPaths().front(), path);
    }
    // A clip that opens takes the word back.
    QPointer<QMessageBox> const box = window.findChild<QMessageBox*>();
    window.loadFile(good);
    // Hidden or already deleted are both fine at this point; the QPointer makes the test for
    // either valid.
    EXPECT_FALSE(box && box->isVisible());
    // processEvents() would leave deferred deletions pending at this loop level, so they are
    // delivered by hand. The null pointer afterwards shows that the box was deleted and not merely
    // hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

// A clip whose own sidecar is there but cut short plays as it was shot: the player says so in a box that
// names the sidecar and why, as the main program's status does, and takes the word back for a clip that
// reads whole.
TEST_F(VideoPlayerAppWindowTest, AClipWhoseSidecarDoesNotReadSaysItIsShownAsShot)
{
    QString const damaged = makeClip("damaged", 4);
    QString sidecar;
    {
        // The block releases the clip object before its sidecar is damaged and the window loads
        // the clip again.
        auto const clip = ClipFactory::clip(damaged, 0);
        ASSERT_TRUE(clip && clip->is_loaded());
        // Gives the clip a look that differs from how it was shot, so the sidecar has something to
        // lose.
        clip->getLookSettings()->ExposureCompensation().set(-2.0f);
        ASSERT_TRUE(clip->saveToVmk()) << clip->getVmkErrorMessage().toStdString();
        sidecar = clip->getVmkPaths().value(0);
    }
    QFile file(sidecar);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const whole = file.readAll();
    // QFile::open() fails on a file that is still open, so it is closed between the read and the
    // rewrite.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first half stays: the sidecar exists but ends midway, which is a different case from a
    // clip that has none.
    file.write(whole.left(whole.size() / 2));
    file.close();

    VideoPlayerAppWindow window;
    window.show();
    window.loadFile(damaged);
    // Looked up by object name, since the window can own other message boxes, and without pumping
    // events first: the box must be there when loadFile() returns.
    auto* const box = window.findChild<QMessageBox*>(QStringLiteral("sidecarFaultMessage"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->text(), QStringLiteral("The clip \"%1\" is shown as it was shot, without its look.")
                               .arg(QFileInfo(damaged).fileName()));
    EXPECT_TRUE(
        box->informativeText().contains(QStringLiteral("its sidecar %1 cannot be read: ").arg(sidecar)))
        << box->informativeText().toStdString();
    ASSERT_TRUE(playertest::processUntil([&] { return window.viewer()->getCurrentClip() != nullptr; }));
    EXPECT_EQ(window.viewer()->getCurrentClip()->path(), damaged);

    // Loading the next clip may delete the box, after which the bare pointer would dangle; the
    // QPointer turns null instead.
    QPointer<QMessageBox> const said = box;
    window.loadFile(makeClip("whole", 4));
    EXPECT_FALSE(said && said->isVisible());
}

// A clip whose sidecar names a creative LUT that is gone plays graded without it, where the main program
// shows the LUT "(cannot be read)" and a render refuses it: the player says so in a box naming the LUT and
// why, opened or dropped on it, and takes the word back for a clip whose look is whole.
TEST_F(VideoPlayerAppWindowTest, AClipWhoseLookNamesALutThatCannotBeReadSaysItIsShownWithoutIt)
{
    // Folders of this run's own: the program's home is one for all its cases and runs.
    static int runs = 0;
    // The counter is static, so a repeated run in the same process gets "lutless2" after
    // "lutless1" and meets no sidecar from the run before.
    ++runs;
    QString const lutless = makeClip(QStringLiteral("lutless%1").arg(runs), 4);
    QString const gone =
        QString::fromStdString(playertest::home().file("luts")) + QStringLiteral("/gone.cube");
    {
        auto const graded = ClipFactory::clipWithoutVmk(lutless, 0);
        ASSERT_TRUE(graded && graded->is_loaded());
        // With auto-save off, the sidecar is written by the explicit saveToVmk() below, when both
        // LUT settings are in place.
        graded->setAutoSaveEnabled(false);
        auto const look = boost::dynamic_pointer_cast<K7QClipLookSettings>(graded->getLookSettings());
        ASSERT_TRUE(look);
        // The path alone does not make the look apply the LUT; the switch on the next line does,
        // and the expected message speaks of a LUT that the look applies.
        look->setCreativeLutPath(gone);
        look->EnableCreativeLUT().set(true);
        ASSERT_TRUE(graded->saveToVmk()) << graded->getVmkErrorMessage().toStdString();
    }
    QString const whole = makeClip(QStringLiteral("lookwhole%1").arg(runs), 4);

    VideoPlayerAppWindow window;
    window.show();
    // Shared by the opened and the dropped clip. An ASSERT in a lambda leaves only the lambda, so
    // the callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the whole case.
    auto const expectWord = [&] {
        auto* const box = window.findChild<QMessageBox*>(QStringLiteral("lookLutFaultMessage"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        EXPECT_EQ(box->text(), QStringLiteral("The clip \"%1\" is shown without a LUT its look applies.")
                                   .arg(QFileInfo(lutless).fileName()));
        EXPECT_TRUE(box->informativeText().contains(
            QStringLiteral("its creative LUT %1 cannot be read: the file does not exist").arg(gone)))
            << box->informativeText().toStdString();
    };
    window.loadFile(lutless);
    ASSERT_NO_FATAL_FAILURE(expectWord());
    ASSERT_TRUE(playertest::processUntil([&] { return window.viewer()->getCurrentClip() != nullptr; }));
    EXPECT_EQ(window.viewer()->getCurrentClip()->path(), lutless);

    // Its snapshot is refused, as a render is, and the snapshot's box says why.
    QString const snapshots =
        QString::fromStdString(playertest::home().file("lutless-snapshots" + std::to_string(runs)));
    ASSERT_TRUE(QDir().mkpath(snapshots));
    // This is the window's own settings object, so the values set here apply to the next snapshot
    // without a visit to the preferences dialog.
    auto const snapshot = window.preferences()->snapshotSettings();
    snapshot->directory = snapshots;
    snapshot->format = SnapshotSettings::TIFF;
    // With the prompt on, saveSnapshot() could stop in a file dialog that nobody answers here.
    snapshot->promptForFilename = false;
    window.viewer()->saveSnapshot(window.viewer()->getCurrentClip(), 1);
    QMessageBox* refused = nullptr;
    ASSERT_TRUE(playertest::processUntil(
        [&] {
            // Searches all top-level widgets and not the window's children, so the check does not
            // depend on which widget owns the failure box.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget);
                    box && box->isVisible() && box->objectName() == QLatin1String("snapshotFailureMessage"))
                    refused = box;
            return refused != nullptr;
        },
        60000));
    EXPECT_TRUE(
        refused->informativeText().contains(QStringLiteral("its creative LUT %1 cannot be read").arg(gone)))
        << refused->informativeText().toStdString();
    refused->close();
    // No file of any kind, so a refused snapshot does not leave a partial one behind either.
    EXPECT_TRUE(QDir(snapshots).entryList(QDir::Files).isEmpty());

    QPointer<QMessageBox> said = window.findChild<QMessageBox*>(QStringLiteral("lookLutFaultMessage"));
    window.loadFile(whole);
    EXPECT_FALSE(said && said->isVisible());

    // A drop hands over clip objects where loadFile() takes a path. This second way in must raise
    // the same message and take it back for a whole clip.
    window.onClipsDropped({ClipFactory::clip(lutless, 0)}, nullptr);
    ASSERT_NO_FATAL_FAILURE(expectWord());
    // Fetched anew, because the box found earlier may have been deleted when the whole clip
    // opened.
    said = window.findChild<QMessageBox*>(QStringLiteral("lookLutFaultMessage"));
    window.onClipsDropped({ClipFactory::clip(whole, 0)}, nullptr);
    EXPECT_FALSE(said && said->isVisible());
}

TEST_F(VideoPlayerAppWindowTest, OpenDialogStoresTheChosenFileAndACancelLeavesIt)
{
    QString const clip = makeClip("dialog", 4);
    VideoPlayerAppWindow window;
    window.show();

    {
        // The script has to be armed before openClip(), which does not return until its modal
        // dialog is answered. An empty file name stands for a cancel.
        pellix::test::ModalScript script;
        QString caption;
        script.chooseFile(QString(), &caption);
        window.openClip();
        EXPECT_EQ(caption, "Select .K7Q File");
        // Shows that the dialog really came up; otherwise the unchanged settings below would prove
        // nothing.
        EXPECT_TRUE(script.done());
    }
    EXPECT_TRUE(lastDir().isEmpty());
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER");

    {
        pellix::test::ModalScript script;
        script.chooseFile(clip);
        window.openClip();
        EXPECT_TRUE(script.done());
    }
    // The full path is stored, not just its folder.
    EXPECT_EQ(lastDir(), clip);
    EXPECT_EQ(window.windowTitle(), "ZARN PLAYER - " + QFileInfo(clip).baseName());

    {
        pellix::test::ModalScript script;
        QString start;
        script.chooseFile(QString(), nullptr, &start);
        window.openClip();
        // The stored value is a file, and the dialog opens in the folder that holds it.
        EXPECT_EQ(start, QFileInfo(clip).absolutePath());
    }
    // A cancel after an earlier choice must not clear or replace that choice.
    EXPECT_EQ(lastDir(), clip);
}

TEST_F(VideoPlayerAppWindowTest, FullScreenHidesTheOtherWindowsAndCtrlFBringsThemBack)
{
    VideoPlayerAppWindow window;
    window.show();
    // A top-level window without a parent, so it would not be hidden or shown merely as a child of
    // the player.
    QWidget other;
    other.setWindowTitle("Metadata");
    other.show();
    QApplication::setActiveWindow(&window);

    window.fullscreenAction()->setChecked(true);
    // Activated again, since the change to full screen and the hiding of the other window can move
    // the focus.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.menuBar()->isHidden());
    EXPECT_FALSE(other.isVisible());

    // The menu bar is hidden, so its entry's shortcut cannot fire: the exit shortcut takes Ctrl+F.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(window.fullscreenAction()->isChecked());
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.menuBar()->isHidden());
    EXPECT_TRUE(other.isVisible());

    // Back and forth again through the menu entry's shortcut; hiding took the focus away.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window.isFullScreen());
    // The direct call is another way out of full screen and must bring the other windows back just
    // as the shortcut does.
    window.endFullscreen();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(other.isVisible());
}

// The menu's keys work in full screen as outside it, though the menu bar is hidden there: Ctrl+M opens the
// Metadata window, and Ctrl+F still leaves full screen, once.
TEST_F(VideoPlayerAppWindowTest, TheMenusKeysWorkInFullScreen)
{
    VideoPlayerAppWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    // Full screen comes first, so the second pass also covers the keys after full screen has been
    // left.
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full screen" : "window");
        window.fullscreenAction()->setChecked(full);
        QApplication::setActiveWindow(&window);
        ASSERT_EQ(window.isFullScreen(), full);
        // Hidden beforehand, so that its being visible after the key press can only be the key's
        // doing.
        window.metadataWindow()->hide();
        QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(window.metadataWindow()->isVisible());
        window.metadataWindow()->hide();
    }
    window.fullscreenAction()->setChecked(true);
    QApplication::setActiveWindow(&window);
    // Created after full screen was entered, so it counts only what Ctrl+F causes.
    QSignalSpy toggled(window.fullscreenAction(), &QAction::toggled);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(window.isFullScreen());
    // If both the menu entry's shortcut and the exit shortcut answered the same key press, the
    // action would toggle twice and the window would end up in full screen again.
    EXPECT_EQ(toggled.count(), 1);
}

TEST_F(VideoPlayerAppWindowTest, OpenInMainProgramHandsTheClipOverAndEndsThePlayer)
{
    // Declaration order matters: the window is destroyed first, then the listener thread, and last
    // the sink that the thread delivers to.
    FileOpenSink sink;
    ListenerThread plx(&sink);
    ASSERT_TRUE(plx.startListening());
    QString const clip = makeClip("handover", 4);
    VideoPlayerAppWindow window;
    window.show();

    // Without a clip only the request is logged.
    window.onOpenInPLXAction();
    // The timeline context is still running, so a request without a clip has not begun to end the
    // player.
    EXPECT_FALSE(TimelineContext::shared()->isShutDown());

    window.loadFile(clip);
    ASSERT_TRUE(playertest::processUntil([&] { return window.viewer()->getCurrentClip() != nullptr; }));
    // Posted so that it runs inside exec() below. Called directly, its request to quit would come
    // before there was a loop to end, and exec() would go on running.
    QTimer::singleShot(0, &window, &VideoPlayerAppWindow::onOpenInPLXAction);
    // A limit of 20 seconds for a hand-over that never finishes; 99 cannot be mistaken for the 0
    // of a normal end.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    // The sender waits for the listener on this thread's loop; it answers from the event loop.
    int const code = QApplication::exec();
    EXPECT_EQ(code, 0);
    // The loop can end before the file has reached the sink, so events are pumped until it
    // arrives.
    playertest::processUntil([&] { return !sink.files.isEmpty(); });
    // Exactly one entry: the clip is handed over once, and the earlier request without a clip sent
    // nothing.
    EXPECT_EQ(sink.files, QStringList{clip});
}

// The viewer's snapshots go through the window's job catcher to its batch monitor, which writes them one
// after the other.
TEST_F(VideoPlayerAppWindowTest, TwoSnapshotsInQuickSuccessionBothWriteTheirTiffFiles)
{
    QString const folder = QString::fromStdString(playertest::home().file("snapshots"));
    // Images left by an earlier run would upset the count of two below.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    VideoPlayerAppWindow window;
    auto const snapshot = window.preferences()->snapshotSettings();
    snapshot->directory = folder;
    snapshot->format = SnapshotSettings::TIFF;
    snapshot->quality = SnapshotSettings::Quarter;
    snapshot->promptForFilename = false;

    QString const clip = makeClip("snapshot", 8);
    window.loadFile(clip);
    VideoWindow* const viewer = window.viewer();
    ASSERT_TRUE(playertest::processUntil([&] { return viewer->getCurrentClip() != nullptr; }));
    std::vector<BatchJob::JobStatus> finished;
    // Connected before the first snapshot, so that no job's status change is missed.
    QObject::connect(window.jobCatcher(), &ExportJobCatcher::addBatchJob, [&](BatchJobPtr job) {
        QObject::connect(job.get(), &BatchJob::statusChanged, &window,
                         [&](int, BatchJob::JobStatus, BatchJob::JobStatus now) {
                             // Relies on the order of the enum: Aborted and the values from there
                             // on are taken as end states, and Finished has to be among them for
                             // the wait below to complete.
                             if (now >= BatchJob::Aborted)
                                 finished.push_back(now);
                         });
    });
    viewer->saveSnapshot(viewer->getCurrentClip(), 1);
    // Requested without waiting for the first, so both jobs are pending together.
    viewer->saveSnapshot(viewer->getCurrentClip(), 5);
    auto tiffs = [&] {
        return QDir(folder).entryList({QStringLiteral("*.tif"), QStringLiteral("*.tiff")}, QDir::Files);
    };
    // Waits for the jobs' statuses and not for the files, since a file can appear in the folder
    // before it is completely written.
    ASSERT_TRUE(playertest::processUntil([&] { return finished.size() == 2; }, 60000)) << finished.size();
    // An aborted job would also have counted towards the two, so the statuses themselves are
    // compared.
    EXPECT_EQ(finished, (std::vector<BatchJob::JobStatus>{BatchJob::Finished, BatchJob::Finished}));
    QStringList const files = tiffs();
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    for (QString const& name : files) {
        QProcess info;
        info.start(QStringLiteral("tiffinfo"), {QDir(folder).filePath(name)});
        // Needs the tiffinfo program on the search path: if it cannot be started,
        // waitForFinished() returns false and the case stops here.
        ASSERT_TRUE(info.waitForFinished(600000));
        QString const text = QString::fromLocal8Bit(info.readAllStandardOutput());
        EXPECT_EQ(info.exitCode(), 0) << name.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Image Width:"))) << text.toStdString();
    }
}

// With "Prompt For Filename" the snapshot button asks where the still goes and writes it there; a cancel
// writes nothing.
TEST_F(VideoPlayerAppWindowTest, ASnapshotThatPromptsAsksForTheFileAndWritesIt)
{
    QString const folder = QString::fromStdString(playertest::home().file("prompted"));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    VideoPlayerAppWindow window;
    window.show();
    auto const snapshot = window.preferences()->snapshotSettings();
    snapshot->directory = folder;
    snapshot->format = SnapshotSettings::TIFF;
    snapshot->quality = SnapshotSettings::Quarter;
    // This is what makes the camera button open a file dialog before it saves.
    snapshot->promptForFilename = true;

    QString const clip = makeClip("prompt", 4);
    window.loadFile(clip);
    VideoWindow* const viewer = window.viewer();
    ASSERT_TRUE(playertest::processUntil([&] { return viewer->getCurrentClip() != nullptr; }));
    std::vector<BatchJob::JobStatus> finished;
    QObject::connect(window.jobCatcher(), &ExportJobCatcher::addBatchJob, [&](BatchJobPtr job) {
        QObject::connect(job.get(), &BatchJob::statusChanged, &window,
                         [&](int, BatchJob::JobStatus, BatchJob::JobStatus now) {
                             if (now >= BatchJob::Aborted)
                                 finished.push_back(now);
                         });
    });
    auto* const button = viewer->findChild<QPushButton*>(QStringLiteral("pushButton_camera"));
    ASSERT_TRUE(button);
    auto tiffs = [&] {
        return QDir(folder).entryList({QStringLiteral("*.tif"), QStringLiteral("*.tiff")}, QDir::Files);
    };

    {
        pellix::test::ModalScript script;
        QString caption;
        // The empty choice cancels the dialog. The script is ready before click(), which is held
        // up while the dialog is open.
        script.chooseFile(QString(), &caption);
        button->click();
        EXPECT_TRUE(script.done());
        EXPECT_EQ(caption, "Choose Snapshot Filename");
    }
    // Lets work queued by the click run, so that an unwanted file would have had a chance to
    // appear.
    QCoreApplication::processEvents();
    EXPECT_TRUE(tiffs().isEmpty());

    QString const chosen = folder + QStringLiteral("/chosen.tif");
    {
        pellix::test::ModalScript script;
        script.chooseFile(chosen);
        button->click();
        EXPECT_TRUE(script.done());
    }
    ASSERT_TRUE(playertest::processUntil([&] { return !finished.empty(); }, 60000));
    // One status in all: the cancelled prompt did not start a job that merely ended later.
    EXPECT_EQ(finished, (std::vector<BatchJob::JobStatus>{BatchJob::Finished}));
    QStringList const files = tiffs();
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    // Only the start of the name is fixed, which leaves room for an addition between "chosen" and
    // the extension.
    EXPECT_TRUE(files.front().startsWith(QStringLiteral("chosen"))) << files.front().toStdString();
    QProcess info;
    info.start(QStringLiteral("tiffinfo"), {QDir(folder).filePath(files.front())});
    ASSERT_TRUE(info.waitForFinished(600000));
    EXPECT_EQ(info.exitCode(), 0);
    QString const text = QString::fromLocal8Bit(info.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Image Width:"))) << text.toStdString();
}

// View > "Metadata" (Ctrl+M) shows the window that follows the viewer's clip; closing it keeps it for the
// next time.
TEST_F(VideoPlayerAppWindowTest, TheMetadataWindowFollowsTheViewersClip)
{
    VideoPlayerAppWindow window;
    window.show();
    ASSERT_TRUE(window.metadataAction());
    EXPECT_EQ(window.metadataAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    QString const clip = makeClip("metadata", 4);
    window.loadFile(clip);
    ASSERT_TRUE(playertest::processUntil([&] { return window.viewer()->getCurrentClip() != nullptr; }));
    MetadataWindow* const metadata = window.metadataWindow();
    // The window fills in its chooser through events of its own, so having the clip in the viewer
    // is not enough yet.
    ASSERT_TRUE(playertest::processUntil([&] {
        return metadata->clipChooser()->count() == 1 &&
               metadata->clipChooser()->itemText(0) == QFileInfo(clip).baseName();
    }));
    window.metadataAction()->trigger();
    EXPECT_TRUE(metadata->isVisible());
    EXPECT_GT(metadata->model()->rowCount(), 0);
    // Turns null if closing deletes the window, where the bare pointer would dangle unnoticed.
    QPointer<MetadataWindow> const kept(metadata);
    metadata->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(kept);
    // The viewer's signal is the other way in besides the menu entry, and it must show the same
    // window object again.
    emit window.viewer()->openMetadataViewer();
    EXPECT_TRUE(metadata->isVisible());
}

// Ctrl+M as the user opens it on a desk's and a laptop's screen under a window manager: the window comes up
// inside the screen and clear of the player's menus, which stay usable.
TEST_F(VideoPlayerAppWindowTest, TheMetadataWindowOpensClearOfThePlayersMenus)
{
    // The variable is set by the screen test further down for its child process. In an ordinary
    // run the case is skipped, as it needs a window manager that frames and places windows.
    if (qEnvironmentVariableIsEmpty("PELLIX_PLAYER_SCREEN_CHILD"))
        GTEST_SKIP() << "only run on the private display";
    VideoPlayerAppWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The two rectangles differ once the window manager has added its frame. The result is dropped
    // on purpose: after 5 seconds without a frame the case goes on with what it has.
    static_cast<void>(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 5000));
    // Leaves time for the window manager to finish moving the framed window before positions are
    // compared.
    QTest::qWait(300);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_M, Qt::ControlModifier);
    MetadataWindow* const metadata = window.metadataWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(metadata));
    static_cast<void>(
        QTest::qWaitFor([&] { return metadata->frameGeometry() != metadata->geometry(); }, 5000));
    QTest::qWait(300);
    QMenuBar const* const menus = window.findChild<QMenuBar*>();
    ASSERT_TRUE(menus);
    // The menu bar's rectangle is mapped to screen coordinates, because frameGeometry() of a
    // top-level window is given in those.
    QRect const menuArea(menus->mapToGlobal(QPoint(0, 0)), menus->size());
    // Includes the title bar and borders, which could cover the menus even when the contents do
    // not.
    QRect const frame = metadata->frameGeometry();
    EXPECT_FALSE(frame.intersects(menuArea))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " over the menus at " << menuArea.x() << "," << menuArea.y() << " " << menuArea.width() << "x"
        << menuArea.height();
    EXPECT_TRUE(window.screen()->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

// The launching half of the case above. It stands outside the fixture and lets runCasesOnScreen()
// run that case on each display, with the variable set that lifts its skip.
TEST(VideoPlayerAppWindowScreenTest, TheMetadataWindowOpensClearOfTheMenusOnALaptopAndADesk)
{
    playertest::app();
    // Keeps a child process from starting children of its own.
    if (!qEnvironmentVariableIsEmpty("PELLIX_PLAYER_SCREEN_CHILD"))
        GTEST_SKIP() << "already on the private display";
    // Width, height and colour depth of the private display.
    for (char const* screen : {"1366x768x24", "1920x1080x24"}) {
        SCOPED_TRACE(screen);
        // The case is selected by its name as text, so renaming the test means changing this
        // string too.
        pellix::test::runCasesOnScreen(
            screen, "PELLIX_PLAYER_SCREEN_CHILD",
            QStringLiteral("VideoPlayerAppWindowTest.TheMetadataWindowOpensClearOfThePlayersMenus"));
    }
}

} // namespace

// Holding the viewer's reset button shows the clip without its grade; letting go brings the whole look
// back, its effects too, which the look-preset sidecar the player's start installs keeps meanwhile.
TEST_F(VideoPlayerAppWindowTest, HoldingTheResetButtonAndLettingGoKeepsTheClipsEffects)
{
    // Starts from an empty registration, so that the sidecar in use below comes from
    // installPlayerHooks() and not from an earlier case.
    LookPresetSidecar::registerSidecar({});
    installPlayerHooks();
    ScopedLoggerState const loggerState;
    auto const sink = boost::make_shared<pellix::test::CapturingSink>();
    Logger::Instance().addSink(sink);

    VideoPlayerAppWindow window;
    window.show();
    window.loadFile(makeClip("reset", 4));
    VideoWindow* const viewer = window.viewer();
    auto* const grading = window.findChild<ColorCorrection*>();
    ASSERT_NE(grading, nullptr);
    // The grade follows the clip the viewer shows.
    ASSERT_TRUE(playertest::processUntil(
        [&] { return viewer->getCurrentClip() && grading->getCurrentClip() == viewer->getCurrentClip(); }));
    boost::shared_ptr<ClipLookSettings> const look = viewer->getCurrentClip()->getLookSettings();
    ASSERT_TRUE(look);
    look->getEffectStack()->addEffect(
        ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.levels.v1")));
    look->getEffectStack()->addEffect(
        ZarnImageEffectFactory::createImageEffect(QStringLiteral("com.zarn.effect.filmlook.v1")));
    // Compares effect ids and not objects, since the look that comes back may hold newly made
    // effects. The order counts as well.
    auto const classes = [&] {
        QList<int> kinds;
        for (auto const& effect : look->getEffectStack()->getEffects())
            kinds << int(effect->getEffectId());
        return kinds;
    };
    QList<int> const graded = classes();
    // At least two and not exactly two: the clip's stack may have held effects before these were
    // added.
    ASSERT_GE(graded.size(), 2);

    for (char const* name : {"resetToDefaultButton", "resetToMetaButton"}) {
        SCOPED_TRACE(name);
        auto* const button = viewer->findChild<TovaPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        // Press and release are sent separately, because the state while the button is held is
        // half of what is checked.
        QTest::mousePress(button, Qt::LeftButton);
        EXPECT_TRUE(classes().isEmpty()) << "held, the reset shows the clip without its effects";
        QTest::mouseRelease(button, Qt::LeftButton);
        EXPECT_EQ(classes(), graded) << "let go, the effects are lost";
    }
    // The effects alone could come back while the sidecar still complained, so the log is checked
    // as well.
    for (char const* said : {"Unable to save look preset", "Trying to apply an empty look preset"})
        EXPECT_FALSE(sink->contains(said)) << said;
}
