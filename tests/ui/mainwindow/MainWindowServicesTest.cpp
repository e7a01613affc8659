// The services the main window's construction and start-up must leave running, found in the real window:
// each one listed by name, and the sidecar autosave followed from a clip's edit to its sidecar and back.
#include "MainWindowFixture.h"

#include "TangentHubSimulator.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "core/ScopedLoggerState.h"
#include "look/ClipLookSettings.h"
#include "look/grading/ColorCorrection.h"
#include "support/ChildRun.h"
#include "support/K7QFixture.h"
#include "support/SanitizerSkips.h"
#include "support/XvfbDisplay.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConRuntimeSim.h"
#include "ui/surfaces/UserInterfaceDevice.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace mainwindowtest;
using ZarnUiDevice::UserInterfaceDeviceHandler;

class MainWindowServicesTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TovaSettings().setValue(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), surfacesOn);
    }
    // The program shuts the surfaces down when it quits; the suite has no quit.
    void TearDown() override
    {
        UserInterfaceDeviceHandler::Instance().shutdown();
        MainWindowTest::TearDown();
    }

    static std::vector<int> deviceIds()
    {
        std::vector<int> ids;
        for (auto* device : UserInterfaceDeviceHandler::Instance().devices())
            ids.push_back(device->getId());
        return ids;
    }

    bool surfacesOn = true;
    ScopedLoggerState loggerState;
    EuConRuntimeSim euCon;
    TangentHubSimulator hub;
};

// xmllint's complaint about a file, empty when it is well formed.
QString xmllintErrors(QString const& path)
{
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (!lint.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromLocal8Bit(lint.readAllStandardError());
    return QString();
}

TEST_F(MainWindowServicesTest, EveryServiceOfTheConstructionAndStartUpRuns)
{
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    WiredWindow w;
    w.start();

    struct Service
    {
        char const* name;
        std::function<bool()> running;
    } const services[] = {
        {"sidecar autosave manager", [] { return AutoSaveVmkManager::Instance() != nullptr; }},
        {"EuCon surface", [] { return UserInterfaceDeviceHandler::Instance().getDevice(2) != nullptr; }},
        {"panel through the hub",
         [] { return UserInterfaceDeviceHandler::Instance().getDevice(3) != nullptr; }},
        {"surface error receiver",
         [&] { return UserInterfaceDeviceHandler::Instance().errorReceiver() == w.window.get(); }},
        {"control-surface actions reach the window",
         [&] {
             QSignalSpy spy(w.window.get(), &TovaMainWindow::plxActionEventOccurred);
             PLXActionEventHandler::Instance().dispatchActionEvent(
                 PLXActionEventHandler::PLXActionEvent_Color_Kelvin, 0, 0.0, true);
             QCoreApplication::sendPostedEvents();
             return spy.count() == 1;
         }},
        {"camera stream server", [&] { return w->getStreamServer() && w->getStreamServer()->isListening(); }},
        {"hub connection", [&] { return hub.waitForClient(5000); }},
    };
    QStringList missing;
    for (Service const& service : services)
        if (!service.running())
            missing << QString::fromLatin1(service.name);
    EXPECT_TRUE(missing.isEmpty()) << "not running: " << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(MainWindowServicesTest, AKnobTurnOnThePanelReachesTheGradeOfTheClipInTheViewer)
{
    using S = TangentHubSimulator;
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    WiredWindow w;
    w.start();
    ASSERT_TRUE(hub.waitForClient(5000));
    ASSERT_TRUE(hub.send(S::frame({S::initiateComms(1, {{5, 1}})})));
    for (int answer = 0; answer < 3; ++answer)
        ASSERT_TRUE(hub.readFrame(5000)) << "answer " << answer;

    QString const folder = QString::fromStdString(dir.file("card"));
    QDir().mkpath(folder);
    boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(
        QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 4)),
        0);
    ASSERT_TRUE(clip && clip->is_loaded());
    Access::colorCorrection(*w.window)->onClipChanged(clip);
    float const before = clip->getLookSettings()->ExposureAdjust().get();

    ASSERT_TRUE(hub.send(S::frame(
        {S::parameterChange(uint32_t(PLXActionEventHandler::PLXActionEvent_Color_Exposure_Adjust), 1.0f)})));
    QElapsedTimer waited;
    waited.start();
    while (clip->getLookSettings()->ExposureAdjust().get() == before && waited.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_GT(clip->getLookSettings()->ExposureAdjust().get(), before);
}

class MainWindowSurfacesOffTest : public MainWindowServicesTest
{
protected:
    MainWindowSurfacesOffTest() { surfacesOn = false; }
};

TEST_F(MainWindowSurfacesOffTest, SwitchedOffInThePreferencesNoSurfaceStarts)
{
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    WiredWindow w;
    w.start();
    EXPECT_EQ(deviceIds(), std::vector<int>());
    EXPECT_FALSE(hub.waitForClient(300));
    EXPECT_NE(AutoSaveVmkManager::Instance(), nullptr);
}

class MainWindowSidecarTest : public MainWindowServicesTest
{
protected:
    MainWindowSidecarTest() { surfacesOn = false; }
};

TEST_F(MainWindowSidecarTest, AMarkerAndAGradeReachTheClipsSidecarAndComeBackOnReopening)
{
    WiredWindow w;
    w.start();
    QString const folder = QString::fromStdString(dir.file("card"));
    QDir().mkpath(folder);
    QString const path =
        QString::fromStdString(pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 4));

    // The clip as the open command makes it; the edits as the marker tool and the grading controller
    // announce them.
    boost::shared_ptr<TOVA::Clip> clip = ClipFactory::clip(path, 0);
    ASSERT_TRUE(clip && clip->is_loaded());
    QString const sidecar = clip->getVmkPath(QString());
    ASSERT_FALSE(QFileInfo::exists(sidecar));
    clip->addMarker(MarkerFactory::makeMarker(2, 4, QStringLiteral("take <1> & \"best\""),
                                              QStringLiteral("first line\nsecond line"), QString()));
    clip->markersChanged();
    clip->getLookSettings()->ExposureAdjust().set(1.25f);
    clip->colorCorrectionChanged();

    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(sidecar) && waited.elapsed() < 5000)
        QTest::qWait(50);
    ASSERT_TRUE(QFileInfo::exists(sidecar)) << sidecar.toStdString();
    EXPECT_GE(waited.elapsed(), 900) << "saved before a second of quiet";
    EXPECT_EQ(xmllintErrors(sidecar), QString());

    clip.reset();
    boost::shared_ptr<TOVA::Clip> const reopened = ClipFactory::clip(path, 0);
    ASSERT_TRUE(reopened && reopened->is_loaded());
    EXPECT_FLOAT_EQ(reopened->getLookSettings()->ExposureAdjust().get(), 1.25f);
    bool found = false;
    for (auto const& marker : reopened->getMarkers())
        if (marker->getName() == QStringLiteral("take <1> & \"best\"")) {
            found = true;
            EXPECT_EQ(marker->getFrameNumber(), 2);
            EXPECT_EQ(marker->getComment(), QStringLiteral("first line\nsecond line"));
            EXPECT_EQ(marker->getRating(), 4);
        }
    EXPECT_TRUE(found) << "the marker did not come back";
}

// The same cases in the program as it runs on an X server: a child of this suite on a private display.
TEST(MainWindowServicesXvfbRun, TheServiceCasesPassOnAPrivateDisplay)
{
    PELLIX_SKIP_WINDOW_ON_DISPLAY();
    if (!qEnvironmentVariableIsEmpty("PELLIX_XVFB_CHILD"))
        GTEST_SKIP() << "already on the private display";
    plxApplication();
    pellix::test::XvfbDisplay display;
    if (!display.running())
        GTEST_SKIP() << "Xvfb cannot be started here";
    pellix::test::ChildRun const run = pellix::test::runCaseOnDisplay(
        display.display(), "PELLIX_XVFB_CHILD",
        QStringLiteral("MainWindowServicesTest.*:MainWindowSurfacesOffTest.*:MainWindowSidecarTest.*"));
    std::string const output = run.output.toStdString();
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 4 tests.")) << output;
}

} // namespace
