// A control surface's knob turned on a clip opened from the browser, and at once another clip shown: the
// turn reaches the sidecar of the clip it was made on, a turn going on after the switch reaches the next
// clip's, and each undo step puts back its own clip's sidecar.
#include "MainWindowClips.h"

#include "TangentHubSimulator.h"
#include "clip/ClipFactory.h"
#include "core/Application.h"
#include "look/ClipLookSettings.h"
#include "platform/os/FileHandover.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QUndoGroup>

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
        if (!hub.send(S::frame({S::parameterChange(
                uint32_t(PLXActionEventHandler::PLXActionEvent_Color_Kelvin), increment)})))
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

} // namespace
} // namespace mainwindowtest
