// The services the main window's construction and start-up must leave running, found in the real window:
// each one listed by name, the sidecar autosave followed from a clip's edit to its sidecar and back, a knob of
// each surface reaching the grade, and the usage events of the start at a local collection host.
#include "MainWindowFixture.h"

#include "EuConSurfaceSimulator.h"
#include "TangentHubSimulator.h"
#include "clip/AutoSaveVmkManager.h"
#include "clip/Clip.h"
#include "clip/ClipFactory.h"
#include "clip/K7QMarker.h"
#include "core/ScopedLoggerState.h"
#include "grading/ColorCorrection.h"
#include "look/ClipLookSettings.h"
#include "prefs/keys/ZarnPreferenceKeys.h"
#include "support/ChildRun.h"
#include "support/HttpTestServer.h"
#include "support/K7QFixture.h"
#include "support/SanitizerSkips.h"
#include "support/XvfbDisplay.h"
#include "surfaces/ExternalDevicesEnabledConfigKey.h"
#include "surfaces/PLXActionEventHandler.h"
#include "surfaces/eucon/EuConRuntimeSim.h"
#include "surfaces/UserInterfaceDevice.h"
#include "ui/surfaces/UserInterfaceDeviceHandler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using namespace mainwindowtest;
using ZarnUiDevice::UserInterfaceDeviceHandler;

// Every window case builds on this fixture. The derived fixtures change only surfacesOn, and they
// do so in their constructors, because googletest constructs the fixture before it calls SetUp,
// where the value is read.
class MainWindowServicesTest : public MainWindowTest
{
protected:
    // The preference has to be stored before a test body builds its window, since the start-up
    // under test depends on it.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TovaSettings().setValue(QLatin1String(ZarnUiDevice::ExternalDevicesEnabledConfigKey), surfacesOn);
    }
    // The program shuts the surfaces down when it quits; the suite has no quit.
    void TearDown() override
    {
        // The window is a local of the test body and is already gone here, while euCon and hub are
        // fixture members and live until the fixture is destroyed. The devices are therefore shut
        // down with their simulators still present. The handler is a singleton, so a device left
        // in it would carry over into the next case.
        UserInterfaceDeviceHandler::Instance().shutdown();
        MainWindowTest::TearDown();
    }

    static std::vector<int> deviceIds()
    {
        // The ids come in the handler's own order, and the result is empty when no device was
        // started.
        std::vector<int> ids;
        for (auto* device : UserInterfaceDeviceHandler::Instance().devices())
            ids.push_back(device->getId());
        return ids;
    }

    // A generated clip, shown in the viewer as opening it does.
    boost::shared_ptr<TOVA::Clip> showClip(WiredWindow& w)
    {
        // The clip is generated in the test's own directory. A null result means it did not load,
        // so callers assert on it before use.
        QString const folder = QString::fromStdString(dir.file("card"));
        QDir().mkpath(folder);
        std::string const path = pellix::test::makeK7QClip(folder.toStdString(), pellix::test::tinySpec(), 4);
        boost::shared_ptr<TOVA::Clip> const clip = ClipFactory::clip(QString::fromStdString(path), 0);
        if (!clip || !clip->is_loaded())
            return {};
        // The grading side is handed the clip directly, without the file browser, so that a knob
        // action arriving later has a clip to change.
        Access::colorCorrection(*w.window)->onClipChanged(clip);
        return clip;
    }

    // Must be set before SetUp runs; an assignment in a test body comes too late to reach the
    // preference.
    bool surfacesOn = true;
    ScopedLoggerState loggerState;
    EuConRuntimeSim euCon;
    TangentHubSimulator hub;
};

// xmllint's complaint about a file, empty when it is well formed.
QString xmllintErrors(QString const& path)
{
    // With --noout a well-formed file prints nothing, and --nonet keeps xmllint from fetching
    // anything. If the program cannot be started, waitForFinished also returns false, so that case
    // is reported and not taken for a good file.
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (!lint.waitForFinished(600000))
        return QStringLiteral("xmllint did not finish");
    // The exit status is looked at first because the exit code has no meaning after a crash.
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromLocal8Bit(lint.readAllStandardError());
    return QString();
}

TEST_F(MainWindowServicesTest, EveryServiceOfTheConstructionAndStartUpRuns)
{
    // The hub has to listen before the window starts, as the window is the side that connects. The
    // port is fixed, so a second run on the same machine at the same time fails here.
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    WiredWindow w;
    w.start();

    struct Service
    {
        // Each check is a std::function because the lambdas differ in type and capture; those that
        // capture refer to w and hub, which outlive the table.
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
             // The spy must exist before the dispatch, or the signal could pass unrecorded. Posted
             // events are then delivered by hand, as no event loop runs at this point. Asking for
             // exactly one signal also catches an action that arrives twice.
             QSignalSpy spy(w.window.get(), &TovaMainWindow::plxActionEventOccurred);
             PLXActionEventHandler::Instance().dispatchActionEvent(
                 PLXActionEventHandler::PLXActionEvent_Color_Kelvin, 0, 0.0, true);
             QCoreApplication::sendPostedEvents();
             return spy.count() == 1;
         }},
        {"camera stream server", [&] { return w->getStreamServer() && w->getStreamServer()->isListening(); }},
        {"hub connection", [&] { return hub.waitForClient(5000); }},
    };
    // Failures are collected, so one run names every service that is down and not just the first.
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
    // The two answers to the greeting are read and dropped, so that the next frame read is the
    // display text.
    for (int answer = 0; answer < 2; ++answer)
        ASSERT_TRUE(hub.readFrame(5000)) << "answer " << answer;
    // What the panel's display shows: the one double-height line of the greeting.
    std::string const line = " Pellix Pro ";
    // The leading length counts what follows it: four 32-bit numbers, 16 bytes, plus the text. The
    // line has 12 characters with its spaces, so the frame starts with 28 and the text's own
    // length is 12.
    EXPECT_EQ(hub.readFrame(5000), S::u32(uint32_t(16 + line.size())) + S::u32(0x86) + S::u32(1) +
                                       S::u32(uint32_t(line.size())) + line + S::u32(1));

    boost::shared_ptr<TOVA::Clip> const clip = showClip(w);
    ASSERT_TRUE(clip);
    // The starting value is read from the clip, so the check does not rest on a particular
    // default.
    float const before = clip->getLookSettings()->ExposureAdjust().get();

    ASSERT_TRUE(hub.send(S::frame(
        {S::parameterChange(uint32_t(PLXActionEventHandler::PLXActionEvent_Color_Exposure_Adjust), 1.0f)})));
    QElapsedTimer waited;
    waited.start();
    // qWait runs the event loop, without which the window could not handle the message. A timeout
    // is not reported here; the value is then unchanged and the strict comparison below fails.
    while (clip->getLookSettings()->ExposureAdjust().get() == before && waited.elapsed() < 60000)
        QTest::qWait(20);
    EXPECT_GT(clip->getLookSettings()->ExposureAdjust().get(), before);
}

TEST_F(MainWindowServicesTest, AKnobTurnOnTheEuConSurfaceChangesTheExposureOfTheClipInTheViewer)
{
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    EuConSurfaceSimulator surface;
    ASSERT_TRUE(surface.listen());
    // The port is known only once the surface listens, and the variable must be set before the
    // window starts, which fixes the order of these steps.
    environment.set("EUCON_SURFACE_PORT", QByteArray::number(surface.port()));
    WiredWindow w;
    w.start();
    ASSERT_TRUE(surface.waitForClient(5000));
    // The surface shows the factory page: six knob names, then the trackball and wheel displays.
    std::vector<std::string> shown;
    // A line that does not come within five seconds is left out, so the count asserted below shows
    // the loss and also guards the access to shown[5].
    for (int text = 0; text < 18; ++text)
        if (auto const line = surface.readLine(5000))
            shown.push_back(*line);
    ASSERT_EQ(shown.size(), 18u);
    // Index 5 is the sixth knob counted from zero, the same 5 that stands in the text line and in
    // the event sent below.
    EXPECT_EQ(shown[5], "TEXT MC Color\t-1\t5\tExposure");

    boost::shared_ptr<TOVA::Clip> const clip = showClip(w);
    ASSERT_TRUE(clip);
    float const before = clip->getLookSettings()->ExposureCompensation().get();

    // The sixth knob, turned 50 steps up from where the surface starts; the factory sensitivity is 100.
    ASSERT_TRUE(surface.event("MC Color", 43, 3, 5, 0, 0, 0, 0, 32767 + 50));
    QElapsedTimer waited;
    waited.start();
    while (clip->getLookSettings()->ExposureCompensation().get() == before && waited.elapsed() < 60000)
        QTest::qWait(20);
    // 50 steps at a sensitivity of 100 give 50 / 100 = 0.5. The wait ends at the first change, so
    // the whole turn has to arrive as one step; the tolerance only covers float rounding.
    EXPECT_NEAR(clip->getLookSettings()->ExposureCompensation().get(), before + 0.5f, 1e-4f);
}

// The hits the collection host received while the window started, each as its decoded form fields.
std::vector<std::map<std::string, std::string>> hitsOf(pellix::test::HttpTestServer const& server)
{
    // All requests are parsed afresh on each call, so a caller that polls sees the hits that came
    // in since.
    std::vector<std::map<std::string, std::string>> hits;
    for (auto const& request : server.requests()) {
        std::map<std::string, std::string> fields;
        // The body is split before anything is decoded, so an encoded ampersand inside a value
        // does not cut it in two.
        for (QString const& pair : QString::fromStdString(request.body).split('&')) {
            int const eq = pair.indexOf('=');
            // Pairs without a key are dropped, while an empty value is kept. Only the first equals
            // sign separates, so a=b=c gives b=c for a. Plus signs become spaces before the
            // percent decoding, so a+b%2Bc reads "a b+c" and an encoded plus survives.
            if (eq > 0)
                fields[pair.left(eq).toStdString()] =
                    QUrl::fromPercentEncoding(pair.mid(eq + 1).replace('+', ' ').toLatin1()).toStdString();
        }
        hits.push_back(fields);
    }
    return hits;
}

// Starts and closes the window with usage statistics going to a local host; the events it sent.
std::vector<std::map<std::string, std::string>> startEvents(bool verbose)
{
    // Declared first so that it outlives the window and the analytics clean-up, both of which may
    // still send to it.
    pellix::test::HttpTestServer server;
    server.route("/collect", 200, "");
    {
        TovaSettings settings;
        settings.setValue("analytics/analytics_host", QString::fromStdString(server.url("/collect")));
        settings.setValue("analytics/analytics_account", "UA-TEST-1");
        settings.setValue(ZarnPreferences::loggingGroup + '/' + ZarnPreferences::logVerbose, verbose);
    }
    {
        // The inner block destroys the window before the analytics are closed, so hits sent while
        // it closes are counted too.
        WiredWindow w;
        w.start();
    }
    Logger::Instance().cleanupAnalytics();
    // The hit with sc=end serves as the sign that the session's hits are in. Each field is tested
    // with count first, because at throws on a missing key.
    auto sessionEnded = [&] {
        for (auto const& hit : hitsOf(server))
            if (hit.count("sc") && hit.at("sc") == "end")
                return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    // After a minute the function goes on with what has arrived, and the callers' comparisons show
    // what is lacking.
    while (!sessionEnded() && waited.elapsed() < 60000)
        QTest::qWait(20);
    // Only hits with an ec field are kept, which lets ofCategory read that field without testing
    // for it.
    std::vector<std::map<std::string, std::string>> events;
    for (auto const& hit : hitsOf(server))
        if (hit.count("ec"))
            events.push_back(hit);
    return events;
}

// Action and label of each event of the category.
std::vector<std::pair<std::string, std::string>>
ofCategory(std::vector<std::map<std::string, std::string>> const& events, std::string const& category)
{
    // An absent action or label becomes an empty string, so a pair with an empty label does not
    // tell whether the field was missing or blank.
    std::vector<std::pair<std::string, std::string>> found;
    for (auto const& event : events)
        if (event.at("ec") == category)
            found.emplace_back(event.count("ea") ? event.at("ea") : "",
                               event.count("el") ? event.at("el") : "");
    return found;
}

using Events = std::vector<std::pair<std::string, std::string>>;

TEST_F(MainWindowServicesTest, TheStartReportsTheSurfacesEnabledAsAUsageEvent)
{
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    auto const events = startEvents(false);
    // Whole lists are compared, so a repeated event fails as well. The outer parentheses keep the
    // macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(ofCategory(events, "Control Surface"), (Events{{"Enabled", "yes"}}));
    EXPECT_EQ(ofCategory(events, "Log Level"), Events{});
}

class MainWindowSurfacesOffTest : public MainWindowServicesTest
{
protected:
    // Assigned in the body because an initializer list cannot name a member of the base class.
    MainWindowSurfacesOffTest() { surfacesOn = false; }
};

TEST_F(MainWindowSurfacesOffTest, SwitchedOffInThePreferencesNoSurfaceStarts)
{
    ASSERT_TRUE(hub.listen()) << "port 64246 is taken";
    WiredWindow w;
    w.start();
    EXPECT_EQ(deviceIds(), std::vector<int>());
    // Showing that nobody connects always costs the full wait, hence the short one. The hub does
    // listen, so an attempt would have succeeded.
    EXPECT_FALSE(hub.waitForClient(300));
    // The autosave manager does not depend on the surfaces preference.
    EXPECT_NE(AutoSaveVmkManager::Instance(), nullptr);
}

TEST_F(MainWindowSurfacesOffTest, TheStartReportsTheSurfacesOffAndADebugLoggingStart)
{
    auto const events = startEvents(true);
    EXPECT_EQ(ofCategory(events, "Control Surface"), (Events{{"Enabled", "no"}}));
    EXPECT_EQ(ofCategory(events, "Log Level"), (Events{{"Started With Debug Logging Enabled", ""}}));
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
    // A sidecar already present would end the wait below at once and prove nothing about the save.
    ASSERT_FALSE(QFileInfo::exists(sidecar));
    // The name holds characters that XML must escape and the comment a line break, so both the
    // writing and the reading back are put to the test. The 2 and the 4 return below as frame
    // number and rating.
    clip->addMarker(MarkerFactory::makeMarker(2, 4, QStringLiteral("take <1> & \"best\""),
                                              QStringLiteral("first line\nsecond line"), QString()));
    clip->markersChanged();
    clip->getLookSettings()->ExposureAdjust().set(1.25f);
    clip->colorCorrectionChanged();

    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(sidecar) && waited.elapsed() < 60000)
        QTest::qWait(50);
    ASSERT_TRUE(QFileInfo::exists(sidecar)) << sidecar.toStdString();
    // The clock starts after the last edit is announced, a little later than the save's own delay,
    // so the bound leaves 100 ms below the full second.
    EXPECT_GE(waited.elapsed(), 900) << "saved before a second of quiet";
    EXPECT_EQ(xmllintErrors(sidecar), QString());

    // The edited clip is let go first, so the checks below look at one made by a second call to
    // the factory.
    clip.reset();
    boost::shared_ptr<TOVA::Clip> const reopened = ClipFactory::clip(path, 0);
    ASSERT_TRUE(reopened && reopened->is_loaded());
    EXPECT_FLOAT_EQ(reopened->getLookSettings()->ExposureAdjust().get(), 1.25f);
    // Without this flag the loop would pass silently if no marker had the expected name.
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
    // The child is started with this variable set, so it does not start a display and a child of
    // its own.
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
    // Checked before the exit code, which says nothing about a child that did not finish.
    ASSERT_TRUE(run.finished) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
    // The filter selects 4 + 2 + 1 = 7 cases. A case skipped in the child leaves the exit code at
    // 0 but lowers this count, so the number must follow when a case is added or removed.
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 7 tests.")) << output;
}

} // namespace
