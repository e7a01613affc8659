// A control surface's knob turned on a clip opened from the browser, and at once another clip shown: the
// turn reaches the sidecar of the clip it was made on, a turn going on after the switch reaches the next
// clip's, and each undo step puts back its own clip's sidecar. A turn made the moment another clip is asked
// for, before its sidecar has been read, reaches that clip once its look is there, or the clip before if it
// came first: never a look no clip holds.
#include "MainWindowClips.h"

#include "TangentHubSimulator.h"
#include "clip/ClipFactory.h"
#include "clip/kinds/LazyClip.h"
#include "core/Application.h"
#include "look/ClipLookSettings.h"
#include "platform/os/FileHandover.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "timeline/TimeLine_Core.h"
#include "ui/mainwindow/MainMenu.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"
#include "ui/timeline/timeline_win.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QUndoGroup>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

namespace mainwindowtest {
namespace {

using S = TangentHubSimulator;

class MainWindowSurfaceSwitchTest : public MainWindowClipsTest
{
protected:
    void SetUp() override
    {
        MainWindowClipsTest::SetUp();
        TovaSettings().setValue(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), true);
        // The launcher hands files over through the runtime folder: this case's own.
        environment.set("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir.file("runtime")));
        QDir().mkpath(QString::fromStdString(dir.file("runtime")));
        QFile::setPermissions(QString::fromStdString(dir.file("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The program shuts the surfaces down when it quits; the suite has no quit.
    void TearDown() override
    {
        ZarnUiDevice::UserInterfaceDeviceHandler::Instance().shutdown();
        MainWindowClipsTest::TearDown();
    }

    // The white balance a fresh clip reads from the sidecar beside the media.
    static float savedKelvin(QString const& media)
    {
        auto const fresh = ClipFactory::clipWithoutVmk(media, 0);
        fresh->setAutoSaveEnabled(false);
        if (QFileInfo::exists(fresh->getVmkPath(QString())) && !fresh->loadVmk())
            return -1.0f;
        return fresh->getLookSettings()->Kelvin().get();
    }
    static bool comesToBeSaved(QString const& media, float value)
    {
        return QTest::qWaitFor([&] { return qAbs(savedKelvin(media) - value) < 1e-2f; }, 60000);
    }
    // A sidecar beside the media, as another session of this program left it, with that white balance.
    static void writeSidecar(QString const& media, float kelvin)
    {
        auto const clip = ClipFactory::clipWithoutVmk(media, 0);
        ASSERT_TRUE(clip);
        clip->setAutoSaveEnabled(false);
        clip->getLookSettings()->Kelvin().set(kelvin);
        ASSERT_TRUE(clip->saveToVmk());
        ASSERT_FLOAT_EQ(savedKelvin(media), kelvin);
    }
    // A turn of the Kelvin knob on the hub, as it comes, whatever the window shows.
    bool sendTurn(float increment)
    {
        return hub.send(S::frame(
            {S::parameterChange(uint32_t(PLXActionEventHandler::PLXActionEvent_Color_Kelvin), increment)}));
    }
    static QWidget* keys(WiredWindow& w)
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
    }
    // A turn of the Kelvin knob on the hub; true once the clip in the viewer took it.
    bool turn(WiredWindow& w, float increment)
    {
        Clipptr_t const clip = w.viewer->getCurrentClip();
        // Until the grading controller holds the look the clip read from its sidecar, a turn goes to the
        // look it held before.
        ColorCorrection* const controller = Access::colorCorrection(*w.window);
        if (!QTest::qWaitFor([&] { return controller->getLookSettings() == clip->getLookSettings(); }, 60000))
            return false;
        float const before = clip->getLookSettings()->Kelvin().get();
        if (!sendTurn(increment))
            return false;
        return QTest::qWaitFor([&] { return clip->getLookSettings()->Kelvin().get() != before; }, 60000);
    }

    TangentHubSimulator hub;
};

TEST_F(MainWindowSurfaceSwitchTest, AKnobTurnJustBeforeAnotherClipIsShownReachesTheSidecarItWasMadeOn)
{
    enum class Way
    {
        BrowserDoubleClick,
        LauncherHandOver
    };
    struct Case
    {
        char const* name;
        Way way;
        bool turnGoesOn; // the knob still turning once the next clip shows
    } const cases[] = {
        {"browser double click", Way::BrowserDoubleClick, false},
        {"K7QLauncher hand-over", Way::LauncherHandOver, false},
        {"steady turn across a browser double click", Way::BrowserDoubleClick, true},
    };
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    // What the launcher hands over reaches the window as a file-open event of the application.
    zarn::os::FileHandoverListener handover(QStringLiteral("PellixPro"), QCoreApplication::instance());
    ASSERT_TRUE(handover.listen()) << handover.errorString().toStdString();
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    ASSERT_TRUE(hub.waitForClient(5000));
    ASSERT_TRUE(hub.send(S::frame({S::initiateComms(1, {{5, 1}})})));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_TRUE(hub.readFrame(5000)) << "answer " << answer;
    QUndoGroup* const undo = Application::get()->getUndoGroup();

    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const where = QStringLiteral("card%1").arg(index++);
        QString const first = rawClip(where);
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = 2;
        QString const next =
            QString::fromStdString(pellix::test::makeK7QClip(folder(where).toStdString(), spec, 24));
        ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, first));
        Clipptr_t const firstClip = w.viewer->getCurrentClip();
        // The next clip's row is found before the turn, so that the double click follows it at once.
        FileBrowserTableView* table = nullptr;
        QRect cell;
        ASSERT_NO_FATAL_FAILURE(showInFileBrowser(w, next, table, cell));

        float const firstWas = firstClip->getLookSettings()->Kelvin().get();
        ASSERT_TRUE(turn(w, 100.0f));
        float const turned = firstClip->getLookSettings()->Kelvin().get();
        QProcess launcher;
        if (c.way == Way::BrowserDoubleClick) {
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        } else {
            launcher.setProcessChannelMode(QProcess::MergedChannels);
            launcher.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/K7QLauncher"), {next});
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(next);
            },
            60000));
        Clipptr_t const nextClip = w.viewer->getCurrentClip();
        float const nextWas = nextClip->getLookSettings()->Kelvin().get();
        float nextTurned = nextWas;
        if (c.turnGoesOn) {
            ASSERT_TRUE(turn(w, 50.0f));
            nextTurned = nextClip->getLookSettings()->Kelvin().get();
        }
        if (c.way == Way::LauncherHandOver) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.state() == QProcess::NotRunning; }, 60000));
            EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAll().toStdString();
        }
        EXPECT_FLOAT_EQ(firstClip->getLookSettings()->Kelvin().get(), turned);
        EXPECT_TRUE(comesToBeSaved(first, turned)) << savedKelvin(first);
        EXPECT_TRUE(comesToBeSaved(next, nextTurned)) << savedKelvin(next);

        // Each undo step puts back the sidecar of the clip it was made on, the one shown or not.
        if (c.turnGoesOn) {
            undo->undo();
            EXPECT_TRUE(comesToBeSaved(next, nextWas)) << savedKelvin(next);
            EXPECT_TRUE(comesToBeSaved(first, turned)) << savedKelvin(first);
        }
        undo->undo();
        EXPECT_TRUE(comesToBeSaved(first, firstWas)) << savedKelvin(first);
    }
}

// A turn made the moment another clip is asked for, with no wait: by a double click in the browser, a
// hand-over from K7QLauncher, Right or Left on a sequence. The clip asked for has a sidecar of its own, read
// as it opens. The turn reaches one of the two clips, the one shown when it came or the one being opened
// once its look is there, and is in that clip's sidecar and nowhere else; Ctrl+Z puts that sidecar back.
TEST_F(MainWindowSurfaceSwitchTest, AKnobTurnMadeAsAnotherClipOpensReachesAClipAndItsSidecar)
{
    enum class Way
    {
        BrowserDoubleClick,
        LauncherHandOver,
        TimelineRight,
        TimelineLeft
    };
    struct Case
    {
        char const* name;
        Way way;
        bool clipBefore; // a clip is shown when the turn comes, else the window has shown none yet
    } const cases[] = {
        {"browser double click, no clip shown before", Way::BrowserDoubleClick, false},
        {"browser double click", Way::BrowserDoubleClick, true},
        {"K7QLauncher hand-over", Way::LauncherHandOver, true},
        {"Right onto the next slug", Way::TimelineRight, true},
        {"Left onto the slug before", Way::TimelineLeft, true},
    };
    constexpr uint64_t kSlugFrames = 24;
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    zarn::os::FileHandoverListener handover(QStringLiteral("PellixPro"), QCoreApplication::instance());
    ASSERT_TRUE(handover.listen()) << handover.errorString().toStdString();
    WiredWindow w;
    ASSERT_TRUE(w.startShownActive());
    ASSERT_TRUE(hub.waitForClient(5000));
    ASSERT_TRUE(hub.send(S::frame({S::initiateComms(1, {{5, 1}})})));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_TRUE(hub.readFrame(5000)) << "answer " << answer;
    ColorCorrection* const controller = Access::colorCorrection(*w.window);
    timeline_win* const timeline = Access::timelineWindow(*w.window);
    ASSERT_NE(timeline, nullptr);

    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const where = QStringLiteral("atonce%1").arg(index++);
        bool const onSequence = c.way == Way::TimelineRight || c.way == Way::TimelineLeft;
        QString first = rawClip(where);
        k7q::ClipSpec spec = pellix::test::tinySpec();
        spec.clip = 2;
        QString next = QString::fromStdString(
            pellix::test::makeK7QClip(folder(where).toStdString(), spec, int(kSlugFrames)));
        ASSERT_NO_FATAL_FAILURE(writeSidecar(next, 4321.0f));
        if (c.way == Way::TimelineLeft)
            std::swap(first, next);
        boost::shared_ptr<TIMELINE::TimeLine_Core> sequence;
        FileBrowserTableView* table = nullptr;
        QRect cell;
        if (onSequence) {
            // The two clips on a new sequence, the viewer on the last frame of the first slug or the first of
            // the second.
            QTest::keySequence(w.window.get(), QKeySequence(QStringLiteral("Ctrl+N")));
            QCoreApplication::processEvents();
            QString const left = c.way == Way::TimelineRight ? first : next;
            QString const right = c.way == Way::TimelineRight ? next : first;
            timeline->appendClipsAndNotify(
                {boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(left, 2), 2),
                 boost::make_shared<TOVA::LazyClip>(ClipFactory::clip(right, 2), 2)});
            sequence = timeline->getTimeLine();
            ASSERT_TRUE(sequence);
            uint64_t const start = c.way == Way::TimelineRight ? kSlugFrames - 1 : kSlugFrames;
            w.viewer->setSource(TIMELINE::frame_t(sequence, start));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    Clipptr_t const shown = w.viewer->getCurrentClip();
                    return w.viewer->getFrame().frame == start && shown &&
                           QFileInfo(shown->path()) == QFileInfo(first) &&
                           controller->getCurrentClip() == shown &&
                           controller->getLookSettings() == shown->getLookSettings();
                },
                60000));
            QApplication::setActiveWindow(w.window.get());
        } else {
            if (c.clipBefore) {
                ASSERT_NO_FATAL_FAILURE(openFromFileBrowser(w, first));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        Clipptr_t const shown = w.viewer->getCurrentClip();
                        return controller->getLookSettings() == shown->getLookSettings();
                    },
                    60000));
            } else {
                ASSERT_FALSE(w.viewer->getCurrentClip());
            }
            ASSERT_NO_FATAL_FAILURE(showInFileBrowser(w, next, table, cell));
        }
        // Without a clip before, the first clip stands for nothing: it is never shown.
        Clipptr_t const firstClip = c.clipBefore ? w.viewer->getCurrentClip() : ClipFactory::clip(first, 0);
        ASSERT_TRUE(firstClip);
        float const firstWas = firstClip->getLookSettings()->Kelvin().get();
        float const nextWas = savedKelvin(next);

        QProcess launcher;
        switch (c.way) {
        case Way::BrowserDoubleClick:
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
            break;
        case Way::LauncherHandOver:
            launcher.setProcessChannelMode(QProcess::MergedChannels);
            launcher.start(QStringLiteral(TEST_PROGRAM_FOLDER) + QStringLiteral("/K7QLauncher"), {next});
            break;
        case Way::TimelineRight:
            QTest::keyClick(keys(w), Qt::Key_Right);
            break;
        case Way::TimelineLeft:
            QTest::keyClick(keys(w), Qt::Key_Left);
            break;
        }
        ASSERT_TRUE(sendTurn(50.0f));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                Clipptr_t const shown = w.viewer->getCurrentClip();
                return shown && QFileInfo(shown->path()) == QFileInfo(next) &&
                       controller->getCurrentClip() == shown &&
                       controller->getLookSettings() == shown->getLookSettings();
            },
            60000));
        Clipptr_t const nextClip = w.viewer->getCurrentClip();
        if (c.way == Way::LauncherHandOver) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.state() == QProcess::NotRunning; }, 60000));
            EXPECT_EQ(launcher.exitCode(), 0) << launcher.readAll().toStdString();
        }
        // The turn is in the look of one of the two clips.
        auto const kelvin = [](Clipptr_t const& clip) { return clip->getLookSettings()->Kelvin().get(); };
        bool const reached = QTest::qWaitFor(
            [&] { return kelvin(firstClip) != firstWas || kelvin(nextClip) != nextWas; }, 20000);
        ASSERT_TRUE(reached) << "the turn reached neither clip: " << kelvin(firstClip) << ", "
                             << kelvin(nextClip);
        bool const onFirst = kelvin(firstClip) != firstWas;
        EXPECT_FLOAT_EQ(kelvin(firstClip), onFirst ? firstWas + 50.0f : firstWas);
        EXPECT_FLOAT_EQ(kelvin(nextClip), onFirst ? nextWas : nextWas + 50.0f);
        if (!c.clipBefore) {
            EXPECT_FALSE(onFirst) << "the turn went to a clip never shown";
        }
        // A browser clip's grade is kept in its sidecar; a slug's in its sequence, the slug's own look.
        if (!onSequence) {
            EXPECT_TRUE(comesToBeSaved(first, kelvin(firstClip))) << savedKelvin(first);
            EXPECT_TRUE(comesToBeSaved(next, kelvin(nextClip))) << savedKelvin(next);
        }

        // Ctrl+Z puts back the clip the turn reached, and its sidecar, and leaves the other.
        QTest::keySequence(keys(w), QKeySequence(QStringLiteral("Ctrl+Z")));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return kelvin(firstClip) == firstWas && kelvin(nextClip) == nextWas; }, 60000))
            << kelvin(firstClip) << ", " << kelvin(nextClip);
        if (!onSequence) {
            EXPECT_TRUE(comesToBeSaved(first, firstWas)) << savedKelvin(first);
            EXPECT_TRUE(comesToBeSaved(next, nextWas)) << savedKelvin(next);
        }
    }
}

} // namespace
} // namespace mainwindowtest
